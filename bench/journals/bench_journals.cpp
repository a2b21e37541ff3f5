// Opening the notepad view on 100,000 notes (list filled, current note shown) against sqlite3
// reading the same rows, in one run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "categories/CCategoryManager.h"
#include "common/NoteRows.h"
#include "common/RatioReporter.h"
#include "data/Seed.h"
#include "journals/CNotepadView.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/LocalTime.h"
#include "platform/gui/ListView.h"
#include "ui/AppState.h"

using mv::db::Database;

namespace {

constexpr int kNotes = 100000;

// Every note is filed under the built-in primary 1, which a newly opened view filters by.
const QString kViewFilter = QStringLiteral(
    "[cID] IN (SELECT Primary_Relation.ownerID FROM Primary_Relation WHERE [primaryID] = 1 "
    "AND [dialogID] = 2)");

struct Fixture {
    QTemporaryDir dir;
    QString path;
    explicit Fixture(int notes) {
        path = dir.filePath(QStringLiteral("qorvel.mdb"));
        mv::data::MakeDatabaseFile(path);
        // Filled by sqlite3 itself on the same file: the fastest way in, and no part of what
        // is measured.
        sqlite3* h = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        InsertNotes(h, notes, "'{\\rtf1 a short body}'");
        InsertLinks(h, "INSERT INTO Primary_Relation VALUES (?, 1, 2)", notes, 1000, 1);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
};

// One database per note count, made at its first use.
Fixture& fixture(int notes) {
    static std::map<int, std::unique_ptr<Fixture>> made;
    auto& f = made[notes];
    if (!f) f = std::make_unique<Fixture>(notes);
    return *f;
}

void BM_OpenNotepadView(benchmark::State& state) {
    const int notes = int(state.range(0));
    Database db;
    db.OpenFile(fixture(notes).path);
    CurrentDatabase = &db;
    CCategoryManager* manager = CategoryManagerForModule(CNotepadView::kModuleId);
    manager->Init(CNotepadView::kModuleId);
    manager->Load();
    NotepadListStyle = 1;
    long rows = 0;
    for (auto _ : state) {
        auto view = std::make_unique<CNotepadView>();
        ActiveModuleView = view.get();
        view->CreateView(CNotepadView::kModuleId);
        rows = view->List()->itemCount();
        benchmark::DoNotOptimize(CurrentNotepadID);
        state.PauseTiming();
        ActiveModuleView = nullptr;
        view.reset();
        state.ResumeTiming();
    }
    if (rows != notes) state.SkipWithError("the view did not list every note");
    CurrentDatabase = nullptr;
}

// The same rows, every column read into strings and numbers.
void BM_RawNotepadRows(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture(int(state.range(0))).path.toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    const QByteArray sql =
        mv::db::TranslateAccess(QStringLiteral("SELECT * FROM [NotePad] WHERE (") + kViewFilter +
                                QStringLiteral(") ORDER BY [date]"))
            .toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        long n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_INTEGER) {
                    n += sqlite3_column_int(st, c);
                } else {
                    n +=
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                          sqlite3_column_bytes(st, c))
                            .size();
                }
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(n);
    }
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
    mv::db::PinLocalTimeZone();  // as the program does
    // The view needs a display; a benchmark run has none of its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The target is the 100,000-note pair; the smaller sizes show how the cost grows.
    // MV_BENCH_SMALL: small sizes only, for CI.
    const std::vector<int> sizes =
        mv::bench::Small() ? std::vector<int>{100, 400} : std::vector<int>{1000, 4000, kNotes};
    std::vector<RatioReporter::Pair> pairs;
    for (int n : sizes) {
        benchmark::RegisterBenchmark("BM_OpenNotepadView", BM_OpenNotepadView)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->Arg(n)
            ->Repetitions(3);
        benchmark::RegisterBenchmark("BM_RawNotepadRows", BM_RawNotepadRows)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->Arg(n)
            ->Repetitions(3);
        const std::string args = "/" + std::to_string(n) + "/iterations:3/repeats:3";
        pairs.push_back({"BM_OpenNotepadView" + args, "BM_RawNotepadRows" + args, 3.0});
    }
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
