// The appointment view with many day records, in one run:
// - opening the view against sqlite3 reading the same keys in the same order;
// - showing one day (its 48 slots into the grid) against a budget of 2 ms;
// - adding and deleting a day at 20,000 days against the same at 200: the cost of one change
//   must not grow with the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "calendar/CApptView.h"
#include "categories/CCategoryManager.h"
#include "common/NoteRows.h"
#include "common/RatioReporter.h"
#include "common/ViewBench.h"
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

// Days from 1972 on, every slot filled, each filed under primary 1; the counter hands out ids
// after them.
const mv::bench::FixtureFile& fixture(int days) {
    return mv::bench::CachedFixture(days, [](sqlite3* h, int count) {
        QString sql = QStringLiteral("INSERT INTO Appt VALUES (?, ?");
        for (int k = 0; k < mv::data::kApptSlots; ++k) sql += QStringLiteral(", ?");
        sql += QLatin1Char(')');
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr);
        const QDate first(1972, 1, 1);
        for (int r = 0; r < count; ++r) {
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
        InsertLinks(h, "INSERT INTO Primary_Relation VALUES (?, 1, 3)", count, kFirstId, 1);
        sqlite3_exec(h, "UPDATE Counters SET value = 10000000 WHERE [index] = 6", nullptr, nullptr,
                     nullptr);
    });
}

// The program's state around one open view: the list in its first style, no day shown yet.
struct Session : mv::bench::ViewSession {
    explicit Session(int days) : ViewSession(fixture(days).path, CApptView::kModuleId) {
        ApptListStyle = 1;
        CurrentApptID = 0;
        OwnerName = QStringLiteral("Ada Byrne");
    }
    std::unique_ptr<CApptView> open() { return ViewSession::open<CApptView>(); }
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
    mv::bench::RawKeys(state, fixture(int(state.range(0))).path,
                       mv::db::TranslateAccess(QStringLiteral("SELECT rowid FROM [Appt] WHERE (") +
                                               QLatin1String(kViewFilter) +
                                               QStringLiteral(") ORDER BY [date], rowid"))
                           .toUtf8());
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

}  // namespace

int main(int argc, char** argv) {
    using mv::bench::RunName;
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
    mv::bench::Register("BM_OpenApptView", BM_OpenApptView, many, 3);
    mv::bench::Register("BM_RawApptKeys", BM_RawApptKeys, many, 3);
    pairs.push_back({RunName("BM_OpenApptView", many, 3), RunName("BM_RawApptKeys", many, 3), 2.0});
    mv::bench::Register("BM_ShowDay", BM_ShowDay, many, 200);
    mv::bench::Register("BM_ShowDayBudget", BM_ShowDayBudget, many, 200)->UseManualTime();
    pairs.push_back(
        {RunName("BM_ShowDay", many, 200), RunName("BM_ShowDayBudget", many, 200, 3, true), 1.0});
    for (int n : {few, many}) {
        mv::bench::Register("BM_SaveNewDay", BM_SaveNewDay, n, 20);
        mv::bench::Register("BM_DeleteDay", BM_DeleteDay, n, 20);
    }
    pairs.push_back({RunName("BM_SaveNewDay", many, 20), RunName("BM_SaveNewDay", few, 20), 1.5});
    pairs.push_back({RunName("BM_DeleteDay", many, 20), RunName("BM_DeleteDay", few, 20), 1.5});
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
