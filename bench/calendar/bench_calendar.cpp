// The appointment view with many day records, in one run:
// - opening the view against sqlite3 reading the same keys in the same order;
// - showing one day (its 48 slots into the grid) against a budget of 2 ms;
// - adding and deleting a day at 20,000 days against the same at 200: the cost of one change
//   must not grow with the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calendar/CApptView.h"
#include "categories/CCategoryManager.h"
#include "common/NoteRows.h"
#include "common/RatioReporter.h"
#include "data/CApptSet.h"
#include "data/CurrentIds.h"
#include "data/Schema.h"
#include "data/Seed.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/LocalTime.h"
#include "platform/gui/ListView.h"
#include "platform/gui/MessageService.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

using mv::db::Database;

namespace {

constexpr int kDays = 20000;  // about 55 years of days
constexpr int kFewDays = 200;
constexpr int kFirstId = 1000;

// Every day is filed under the built-in primary 1, which a newly opened view filters by.
const char* const kViewFilter =
    "[cID] IN (SELECT Primary_Relation.ownerID FROM Primary_Relation WHERE [primaryID] = 1 AND "
    "[dialogID] = 3)";

struct Fixture {
    QTemporaryDir dir;
    QString path;
    explicit Fixture(int days) {
        path = dir.filePath(QStringLiteral("qorvel.mdb"));
        mv::data::MakeDatabaseFile(path);
        // Filled by sqlite3 itself on the same file: no part of what is measured.
        sqlite3* h = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        QString sql = QStringLiteral("INSERT INTO Appt VALUES (?, ?");
        for (int k = 0; k < mv::data::kApptSlots; ++k) sql += QStringLiteral(", ?");
        sql += QLatin1Char(')');
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr);
        const QDate first(1972, 1, 1);
        for (int r = 0; r < days; ++r) {
            sqlite3_bind_int(st, 1, kFirstId + r);
            const QByteArray date =
                (first.addDays(r).toString(Qt::ISODate) + QStringLiteral(" 09:00:00")).toUtf8();
            sqlite3_bind_text(st, 2, date.constData(), -1, SQLITE_TRANSIENT);
            // Every slot filled, so that showing a day puts 48 texts into the grid.
            for (int k = 0; k < mv::data::kApptSlots; ++k)
                sqlite3_bind_text(st, 3 + k, "Meeting in room 4", -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        InsertLinks(h, "INSERT INTO Primary_Relation VALUES (?, 1, 3)", days, kFirstId, 1);
        // The counter hands out ids after the days.
        sqlite3_exec(h, "UPDATE Counters SET value = 10000000 WHERE [index] = 6", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
};

Fixture& fixture(int days) {
    static std::map<int, std::unique_ptr<Fixture>> made;
    auto& f = made[days];
    if (!f) f = std::make_unique<Fixture>(days);
    return *f;
}

// The program's state around one open view: the database, module 3's category manager on
// primary 1, every question answered with its default button (OK).
struct Session {
    Database db;
    mv::gui::ScriptedMessageService messages;
    mv::gui::MessageServiceScope scope{&messages};
    explicit Session(int days) {
        db.OpenFile(fixture(days).path);
        CurrentDatabase = &db;
        CCategoryManager* manager = CategoryManagerForModule(CApptView::kModuleId);
        manager->Init(CApptView::kModuleId);
        manager->Load();
        manager->CurrentPrimaryID = 1;
        manager->CurrentSecondaryID = 0;
        ApptListStyle = 1;
        CurrentApptID = 0;
        OwnerName = QStringLiteral("Ada Byrne");
    }
    ~Session() {
        ActiveModuleView = nullptr;
        CurrentDatabase = nullptr;
    }
    std::unique_ptr<CApptView> open() {
        auto view = std::make_unique<CApptView>();
        ActiveModuleView = view.get();
        view->CreateView(CApptView::kModuleId);
        return view;
    }
};

void BM_OpenApptView(benchmark::State& state) {
    const int days = int(state.range(0));
    Session s(days);
    long rows = 0;
    for (auto _ : state) {
        auto view = s.open();
        rows = view->List()->itemCount();
        benchmark::DoNotOptimize(CurrentApptID);
        state.PauseTiming();
        ActiveModuleView = nullptr;
        view.reset();
        state.ResumeTiming();
    }
    if (rows != days) state.SkipWithError("the view did not list every day");
}

// sqlite3 reading the keys of the view's rows in the view's order.
void BM_RawApptKeys(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture(int(state.range(0))).path.toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    const QByteArray sql =
        mv::db::TranslateAccess(QStringLiteral("SELECT rowid FROM [Appt] WHERE (") +
                                QLatin1String(kViewFilter) +
                                QStringLiteral(") ORDER BY [date], rowid"))
            .toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        std::vector<sqlite3_int64> keys;
        while (sqlite3_step(st) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(keys.data());
    }
    sqlite3_close(db);
}

// One day of all 48 filled slots shown: the slots into the grid, the day held for editing,
// the calendar, the title. The set is put on the day untimed, a different day each time.
void BM_ShowDay(benchmark::State& state) {
    const int days = int(state.range(0));
    Session s(days);
    auto view = s.open();
    long row = 0;
    bool shown = true;
    for (auto _ : state) {
        state.PauseTiming();
        row = (row + 7919) % days;
        view->Set()->MoveFirst();
        view->Set()->Move(row);
        state.ResumeTiming();
        view->ShowDay();
        state.PauseTiming();
        shown = shown && CurrentApptID == kFirstId + row;
        state.ResumeTiming();
    }
    if (!shown) state.SkipWithError("the days were not shown");
    ActiveModuleView = nullptr;
}

// The budget of one ShowDay: 2 ms, as the reference of the pair.
void BM_ShowDayBudget(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(0.002);
}

// A day clicked, the owner's name put into a slot, the save confirmed: the new day is
// written, listed and shown.
void BM_SaveNewDay(benchmark::State& state) {
    const int days = int(state.range(0));
    Session s(days);
    auto view = s.open();
    const long before = view->List()->itemCount();
    long saved = 0;
    for (auto _ : state) {
        view->OnCalendarClick();
        view->InsertOwnerName(4);
        view->OnSaveCommand();
        ++saved;
        state.PauseTiming();
        s.messages.clear();
        state.ResumeTiming();
    }
    if (view->List()->itemCount() != before + saved || EditMode != EditBrowsing ||
        CurrentApptID < 10000000)
        state.SkipWithError("the new days were not listed and shown");
    ActiveModuleView = nullptr;
}

// The shown day is deleted (the question answered OK).
void BM_DeleteDay(benchmark::State& state) {
    const int days = int(state.range(0));
    Session s(days);
    auto view = s.open();
    const long before = view->List()->itemCount();
    long deleted = 0;
    for (auto _ : state) {
        view->OnDelete();
        ++deleted;
        state.PauseTiming();
        s.messages.clear();
        state.ResumeTiming();
    }
    if (view->List()->itemCount() != before - deleted || EditMode != EditBrowsing)
        state.SkipWithError("the days were not deleted from the list");
    ActiveModuleView = nullptr;
}

std::string nameOf(const char* bench, int n, int iterations, bool manual = false) {
    return std::string(bench) + "/" + std::to_string(n) +
           "/iterations:" + std::to_string(iterations) + "/repeats:3" +
           (manual ? "/manual_time" : "");
}

benchmark::internal::Benchmark* add(const char* name, void (*fn)(benchmark::State&), int n,
                                    int iterations) {
    return benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations)
        ->Arg(n)
        ->Repetitions(3);
}

}  // namespace

int main(int argc, char** argv) {
    mv::db::PinLocalTimeZone();  // as the program does
    // The view needs a display; a benchmark run has none of its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // MV_BENCH_SMALL: small sizes only, for CI.
    const int many = mv::bench::Size(kDays, 1000);
    const int few = mv::bench::Size(kFewDays, 100);
    std::vector<RatioReporter::Pair> pairs;
    // The reads first: the changes below add and remove days.
    add("BM_OpenApptView", BM_OpenApptView, many, 3);
    add("BM_RawApptKeys", BM_RawApptKeys, many, 3);
    pairs.push_back({nameOf("BM_OpenApptView", many, 3), nameOf("BM_RawApptKeys", many, 3), 2.0});
    add("BM_ShowDay", BM_ShowDay, many, 200);
    add("BM_ShowDayBudget", BM_ShowDayBudget, many, 200)->UseManualTime();
    pairs.push_back(
        {nameOf("BM_ShowDay", many, 200), nameOf("BM_ShowDayBudget", many, 200, true), 1.0});
    for (int n : {few, many}) {
        add("BM_SaveNewDay", BM_SaveNewDay, n, 20);
        add("BM_DeleteDay", BM_DeleteDay, n, 20);
    }
    pairs.push_back({nameOf("BM_SaveNewDay", many, 20), nameOf("BM_SaveNewDay", few, 20), 1.5});
    pairs.push_back({nameOf("BM_DeleteDay", many, 20), nameOf("BM_DeleteDay", few, 20), 1.5});
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
