// The data layer against sqlite3 doing the same work directly, in one run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "common/NoteRows.h"
#include "common/RatioReporter.h"
#include "data/CCounterSet.h"
#include "data/CPIMSet.h"
#include "data/CalendarSet.h"
#include "data/Schema.h"
#include "data/Seed.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/LocalTime.h"

using mv::db::Database;
using mv::db::RecordSet;

namespace {

// MV_BENCH_SMALL: a small run for CI.
const int kEntries = mv::bench::Size(100000, 2000);
const int kNotes = mv::bench::Size(100000, 2000);
// Fixture halves this between the two relation tables: 50000 gives 25000 primary and 25000
// secondary links.
const int kLinks = mv::bench::Size(50000, 1000);

// The category filter of a notepad view with a primary and a secondary chosen.
const QString kNoteFilter = QStringLiteral(
    "[cID] IN (SELECT Secondary_Relation.ownerID FROM Secondary_Relation WHERE [primaryID] = 5 "
    "AND [secondaryID] = 9 AND [dialogID] = 2) AND [cID] IN (SELECT Primary_Relation.ownerID "
    "FROM Primary_Relation WHERE [primaryID] = 5 AND [dialogID] = 2)");

// The database file that both sides of each comparison read. dir owns the temporary folder and
// removes it with the file when the static fixture is destroyed at exit, so path stays usable for
// the whole run.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture() {
        path = dir.filePath(QStringLiteral("qorvel.mdb"));
        mv::data::MakeDatabaseFile(path);
        // Filled by sqlite3 itself on the same file: the fastest way in, and no part of what
        // is measured.
        sqlite3* h = nullptr;
        // MakeDatabaseFile has to run first: without SQLITE_OPEN_CREATE this open fails on a file
        // that does not exist.
        sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        // One transaction spans the contact rows; without it sqlite3 would commit after each
        // insert.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        QString ins = QStringLiteral("INSERT INTO AB VALUES (?");
        // One placeholder is already there and the loop adds 34, which makes 35. An INSERT without
        // a column list needs a value for every column, so this count, the bind loop below and the
        // AB table have to change together.
        for (int i = 1; i < 35; ++i) ins += QStringLiteral(", ?");
        ins += u')';
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, ins.toUtf8().constData(), -1, &st, nullptr);
        for (int r = 0; r < kEntries; ++r) {
            sqlite3_bind_int(st, 1, 1000 + r);
            // Parameters count from 1 and the id took the first. Columns 2 to 7 get the name, 9
            // and 11 the integer 0, and the rest "555". SQLITE_STATIC is enough because the
            // literals outlive the statement.
            for (int c = 2; c <= 35; ++c) {
                if (c == 9 || c == 11)
                    sqlite3_bind_int(st, c, 0);
                else
                    sqlite3_bind_text(st, c, c < 8 ? "Somebody Name" : "555", -1, SQLITE_STATIC);
            }
            sqlite3_step(st);
            // A stepped statement must be reset before it can be bound again for the next row.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        InsertNotes(h, kNotes, "'{\\rtf1 body}'");
        // Every other note filed under primary 5, half of those also under secondary 9.
        InsertLinks(h, "INSERT INTO Primary_Relation VALUES (?, 5, 2)", kLinks / 2, 1000, 2);
        InsertLinks(h, "INSERT INTO Secondary_Relation VALUES (?, 5, 9, 2)", kLinks / 2, 1000, 4);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
};

Fixture& fixture() {
    // Built at the first call and shared by all later ones.
    static Fixture f;
    return f;
}

// A connection of its own for each raw benchmark; the caller closes it.
sqlite3* openRaw() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture().path.toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    return db;
}

// Reads every column of the current row into strings and numbers, as a record set does.
long readRow(sqlite3_stmt* st) {
    // Integers count by value and text by length, so each column feeds the result and none of the
    // reads can be dropped. A row of 1000, "555" and 0 gives 1000 + 3 + 0 = 1003.
    long sum = 0;
    const int cols = sqlite3_column_count(st);
    for (int c = 0; c < cols; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_INTEGER) {
            sum += sqlite3_column_int(st, c);
        } else {
            // A NULL column arrives here as a null pointer with length 0 and becomes an empty
            // string.
            const QString s =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                  sqlite3_column_bytes(st, c));
            sum += s.size();
        }
    }
    return sum;
}

void BM_CPIMSetScan(benchmark::State& state) {
    Database db;
    db.OpenFile(fixture().path);
    for (auto _ : state) {
        // Made and opened inside the loop, so the cost of starting the query is timed, as the
        // prepare is in BM_RawABScan.
        CPIMSet rs(&db);
        rs.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [AB]"));
        long n = 0;
        while (!rs.IsEOF()) {
            n += rs.m_cID;
            rs.MoveNext();
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_RawABScan(benchmark::State& state) {
    sqlite3* db = openRaw();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM [AB]", -1, &st, nullptr);
        long n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) n += readRow(st);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(n);
    }
    sqlite3_close(db);
}

void BM_CalendarSetFilteredRequery(benchmark::State& state) {
    Database db;
    db.OpenFile(fixture().path);
    CalendarSet rs(&db);
    // Filter and sort are set before Open, and all three stay outside the timed loop.
    rs.m_strFilter = kNoteFilter;
    rs.m_strSort = QStringLiteral("[date]");
    rs.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [NotePad]"));
    for (auto _ : state) {
        // The pass before left the set at its end; Requery runs the query again, so each iteration
        // walks the rows from the first.
        rs.Requery();
        long n = 0;
        while (!rs.IsEOF()) {
            n += rs.m_cID;
            rs.MoveNext();
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_RawFilteredQuery(benchmark::State& state) {
    sqlite3* db = openRaw();
    // The same filter and order as the record set's, built and translated once before the loop, so
    // only prepare, step and read are timed.
    const QByteArray sql =
        mv::db::TranslateAccess(QStringLiteral("SELECT * FROM [NotePad] WHERE (") + kNoteFilter +
                                QStringLiteral(") ORDER BY [date]"))
            .toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        long n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) n += readRow(st);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(n);
    }
    sqlite3_close(db);
}

void BM_GetNextId(benchmark::State& state) {
    Database db;
    db.OpenFile(fixture().path);
    CCounterSet counters(&db);
    counters.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
    for (auto _ : state) benchmark::DoNotOptimize(counters.GetNextId(7, true));
    // A rate is divided by the measured time, which is wall-clock time here because of
    // UseRealTime: 2000 ids in 4 seconds show as 500.
    state.counters["ids_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// The iterations and repetitions become part of the reported name, as in
// "BM_CPIMSetScan/iterations:5/repeats:5". Changing them here means changing the pair in main too.
BENCHMARK(BM_CPIMSetScan)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_RawABScan)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_CalendarSetFilteredRequery)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5);
BENCHMARK(BM_RawFilteredQuery)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
// Each id is a committed write: a small run takes a few.
BENCHMARK(BM_GetNextId)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(mv::bench::Size(2000, 20))
    ->UseRealTime();

int main(int argc, char** argv) {
    mv::db::PinLocalTimeZone();  // as the program does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Filled before any benchmark starts, so the first one does not have to build the file.
    fixture();
    // Each pair holds the measured run, its sqlite3 baseline and the target ratio: 30 ms against
    // 20 ms is exactly 1.5. BM_GetNextId is in no pair and is only reported.
    RatioReporter reporter(
        {{"BM_CPIMSetScan/iterations:5/repeats:5", "BM_RawABScan/iterations:5/repeats:5", 1.5},
         {"BM_CalendarSetFilteredRequery/iterations:10/repeats:5",
          "BM_RawFilteredQuery/iterations:10/repeats:5", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
