// Record-set reads against sqlite3 doing the same work directly, in one run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "common/RatioReporter.h"
#include "platform/db/Database.h"
#include "platform/db/LocalTime.h"
#include "platform/db/RecordSet.h"

using namespace mv::db;

namespace {

// MV_BENCH_SMALL: a small run for CI.
const int kRows = mv::bench::Size(100000, 2000);
// With cID before them and n after them the table has 35 columns.
constexpr int kTextCols = 33;

class WideSet : public RecordSet {
public:
    // The base class is given the addresses of this object's own members. names is a member for
    // the same reason: BindText gets a bare pointer into each QByteArray, and a temporary's bytes
    // would be gone after the statement.
    explicit WideSet(Database* db) : RecordSet(db) {
        BindLong("cID", &m_cID);
        for (int i = 0; i < kTextCols; ++i) {
            names[i] = QStringLiteral("c%1").arg(i).toLatin1();
            BindText(names[i].constData(), &m_text[i], 255);
        }
        BindLong("n", &m_n);
    }
    QString GetDefaultSQL() const override { return QStringLiteral("[W]"); }
    qint32 m_cID = 0, m_n = 0;
    QString m_text[kTextCols];
    QByteArray names[kTextCols];
};

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture() {
        path = dir.filePath(QStringLiteral("bench.mdb"));
        sqlite3* db = nullptr;
        // Plain sqlite3_open creates the missing file.
        sqlite3_open(path.toUtf8().constData(), &db);
        QString create = QStringLiteral("CREATE TABLE W (cID INTEGER");
        // Gives cID, c0 to c32 and n. The names have to match those WideSet binds, and the order
        // is what the inserts and the raw scan rely on.
        for (int i = 0; i < kTextCols; ++i) create += QStringLiteral(", c%1 TEXT").arg(i);
        create += QStringLiteral(", n INTEGER)");
        sqlite3_exec(db, create.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        QString ins = QStringLiteral("INSERT INTO W VALUES (?");
        // One placeholder plus 34: the id, 33 texts and n.
        for (int i = 0; i < kTextCols + 1; ++i) ins += QStringLiteral(", ?");
        ins += u')';
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ins.toUtf8().constData(), -1, &st, nullptr);
        // Parameters count from 1: the id is 1, c0 to c32 are 2 to 34 and n is 35. The first six
        // texts are 14 characters long, the others one.
        for (int r = 0; r < kRows; ++r) {
            sqlite3_bind_int(st, 1, r + 1);
            for (int i = 0; i < kTextCols; ++i)
                sqlite3_bind_text(st, i + 2, i < 6 ? "Some name text" : "x", -1, SQLITE_STATIC);
            sqlite3_bind_int(st, kTextCols + 2, r);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

Fixture& fixture() {
    // Built at the first call, which each benchmark makes before its timed loop, so filling the
    // table is not measured.
    static Fixture f;
    return f;
}

void BM_RecordSetScan(benchmark::State& state) {
    Database db;
    db.OpenFile(fixture().path);
    for (auto _ : state) {
        // A new set for each iteration: binding the columns and opening the query are timed
        // together with the scan.
        WideSet rs(&db);
        rs.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [W]"));
        long sum = 0;
        while (!rs.IsEOF()) {
            // Row r adds r + 14, the length of c0, so row 7 adds 21. BM_RawSqliteScan sums the
            // same values.
            sum += rs.m_n + rs.m_text[0].size();
            rs.MoveNext();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_RawSqliteScan(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture().path.toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM W", -1, &st, nullptr);
        long sum = 0;
        // Result columns count from 0, unlike parameters: of 35 columns, n is at index 34.
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The same work as the record set: every column into its member.
            qint32 id = sqlite3_column_int(st, 0);
            // Declared inside the loop, so the strings are built and released again for each row.
            QString text[kTextCols];
            for (int i = 0; i < kTextCols; ++i)
                text[i] =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i + 1)),
                                      sqlite3_column_bytes(st, i + 1));
            qint32 n = sqlite3_column_int(st, cols - 1);
            // id & 0 is 0 and leaves the sum alone; it only gives id a use.
            sum += n + text[0].size() + (id & 0);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}

}  // namespace

// These numbers are part of the name that main's pair looks for, so both places must change
// together.
BENCHMARK(BM_RecordSetScan)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_RawSqliteScan)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

int main(int argc, char** argv) {
    mv::db::PinLocalTimeZone();  // as the program does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The same target as the data layer's scan over its own record set.
    RatioReporter reporter({{"BM_RecordSetScan/iterations:5/repeats:5",
                             "BM_RawSqliteScan/iterations:5/repeats:5", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The process result comes from the reporter, so a script can act on the comparison.
    return reporter.exitCode();
}
