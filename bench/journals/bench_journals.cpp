// The notepad view with many notes, in one run:
// - opening the view, showing a category (half the notes) and sorting on a column, each
//   against sqlite3 reading the same keys in the same order;
// - saving a new note and deleting one at 100,000 notes against the same at 1,000: the cost
//   of one change must not grow with the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "categories/CCategoryManager.h"
#include "common/NoteRows.h"
#include "common/RatioReporter.h"
#include "common/ViewBench.h"
#include "data/Seed.h"
#include "journals/CNotepadView.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/LocalTime.h"
#include "platform/gui/FindDialog.h"
#include "platform/gui/ListView.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

using mv::db::Database;

namespace {

constexpr int kNotes = 100000;
constexpr int kFewNotes = 1000;

// Every note is filed under the built-in primary 1, which a newly opened view filters by;
// every other note also under primary 5, the category the benchmark shows.
QString viewFilter(int primary) {
    return QStringLiteral(
               "[cID] IN (SELECT Primary_Relation.ownerID FROM Primary_Relation WHERE "
               "[primaryID] = %1 AND [dialogID] = 2)")
        .arg(primary);
}

// One database for each note count, made at its first use.
const mv::bench::FixtureFile& fixture(int notes) {
    return mv::bench::CachedFixture(notes, [](sqlite3* h, int count) {
        InsertNotes(h, count, "'{\\rtf1 a short body}'");
        // Titles in an order of their own, so that sorting on them moves every row.
        sqlite3_exec(h, "UPDATE NotePad SET title = 'Note ' || ((cID * 7919) % 100003)", nullptr,
                     nullptr, nullptr);
        InsertLinks(h, "INSERT INTO Primary_Relation VALUES (?, 1, 2)", count, 1000, 1);
        InsertLinks(h, "INSERT INTO Primary_Relation VALUES (?, 5, 2)", count / 2, 1000, 2);
        sqlite3_exec(h, "INSERT INTO [Primary] VALUES (5, 2, 'Half')", nullptr, nullptr, nullptr);
        // The counter hands out ids after the notes.
        sqlite3_exec(h, "UPDATE Counters SET value = 10000000 WHERE [index] = 7", nullptr, nullptr,
                     nullptr);
    });
}

// The program's state around one open view of the notepad, its list in its first style.
struct Session : mv::bench::ViewSession {
    explicit Session(int notes) : ViewSession(fixture(notes).path, CNotepadView::kModuleId) {
        NotepadListStyle = 1;
        CurrentNotepadID = 0;
    }
    std::unique_ptr<CNotepadView> open() { return ViewSession::open<CNotepadView>(); }
    void showPrimary(CNotepadView* view, long primary) {
        manager->CurrentPrimaryID = primary;
        view->OnBroadcast(Broadcast::CategoryReset);
        view->OnBroadcast(Broadcast::Requery);
    }
};

void BM_OpenNotepadView(benchmark::State& state) {
    const int notes = int(state.range(0));
    Session s(notes);
    long rows = 0;
    for (auto _ : state) {
        auto view = s.open();
        rows = view->List()->itemCount();
        benchmark::DoNotOptimize(CurrentNotepadID);
        state.PauseTiming();
        ActiveModuleView = nullptr;
        view.reset();
        state.ResumeTiming();
    }
    if (rows != notes) state.SkipWithError("the view did not list every note");
}

// Primary 5 (every other note) is shown; then, untimed, primary 1 again.
void BM_ShowCategory(benchmark::State& state) {
    const int notes = int(state.range(0));
    Session s(notes);
    auto view = s.open();
    long rows = 0;
    for (auto _ : state) {
        s.showPrimary(view.get(), 5);
        rows = view->List()->itemCount();
        state.PauseTiming();
        s.showPrimary(view.get(), 1);
        state.ResumeTiming();
    }
    if (rows != notes / 2) state.SkipWithError("the view did not list the category's notes");
    ActiveModuleView = nullptr;
}

// A click on the subject column sorts by title; then, untimed, a click on the day column
// sorts by date again.
void BM_SortOnColumn(benchmark::State& state) {
    const int notes = int(state.range(0));
    Session s(notes);
    auto view = s.open();
    long rows = 0;
    for (auto _ : state) {
        view->OnColumnClick(0);
        rows = view->List()->itemCount();
        state.PauseTiming();
        view->OnColumnClick(2);
        state.ResumeTiming();
    }
    if (rows != notes || NotepadSort != QStringLiteral("[date]"))
        state.SkipWithError("the view did not sort every note");
    ActiveModuleView = nullptr;
}

// A day clicked, a title typed, the save confirmed: the new note is written, listed and shown.
void BM_SaveNewNote(benchmark::State& state) {
    const int notes = int(state.range(0));
    Session s(notes);
    auto view = s.open();
    const long before = view->List()->itemCount();
    long saved = 0;
    for (auto _ : state) {
        view->OnCalendarClick();
        view->TitleEdit()->setText(QStringLiteral("A new note"));
        view->TitleEdit()->setModified(true);
        view->OnSaveCommand();
        ++saved;
        state.PauseTiming();
        s.messages.clear();
        state.ResumeTiming();
    }
    if (view->List()->itemCount() != before + saved || EditMode != EditBrowsing ||
        view->TitleEdit()->text() != QStringLiteral("A new note"))
        state.SkipWithError("the new notes were not listed and shown");
    ActiveModuleView = nullptr;
}

// The shown note is deleted (the question answered OK).
void BM_DeleteNote(benchmark::State& state) {
    const int notes = int(state.range(0));
    Session s(notes);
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
        state.SkipWithError("the notes were not deleted from the list");
    ActiveModuleView = nullptr;
}

// sqlite3 reading the keys of the view's rows in the view's order: all notes by date, the
// category's by date, all by title.
void rawKeys(benchmark::State& state, int primary, const char* order) {
    mv::bench::RawKeys(
        state, fixture(int(state.range(0))).path,
        mv::db::TranslateAccess(QStringLiteral("SELECT rowid FROM [NotePad] WHERE (") +
                                viewFilter(primary) + QStringLiteral(") ORDER BY ") +
                                QLatin1String(order) + QStringLiteral(", rowid"))
            .toUtf8());
}

void BM_RawNoteKeys(benchmark::State& state) { rawKeys(state, 1, "[date]"); }
void BM_RawCategoryKeys(benchmark::State& state) { rawKeys(state, 5, "[date]"); }
void BM_RawTitleKeys(benchmark::State& state) { rawKeys(state, 1, "[title]"); }

// The text the find benchmarks look for, in the memo of the note before the last by date.
const char* const kNeedle = "needle";

long plantNeedle(int notes) {
    static std::map<int, long> planted;
    if (planted.count(notes)) return planted[notes];
    sqlite3* h = nullptr;
    sqlite3_open_v2(fixture(notes).path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT cID FROM NotePad ORDER BY date DESC, rowid DESC LIMIT 1 OFFSET 1",
                       -1, &st, nullptr);
    long id = sqlite3_step(st) == SQLITE_ROW ? long(sqlite3_column_int64(st, 0)) : 0;
    sqlite3_finalize(st);
    sqlite3_prepare_v2(h, "UPDATE NotePad SET memo = ? WHERE cID = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, "'{\\rtf1 a body with the needle}'", -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, id);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return planted[notes] = id;
}

// From the first note down, the search of the view for a text near the end; the dialog is
// opened and closed untimed.
void findNote(benchmark::State& state, bool matchCase) {
    const int notes = int(state.range(0));
    const long needle = plantNeedle(notes);
    Session s(notes);
    auto view = s.open();
    bool found = true;
    for (auto _ : state) {
        state.PauseTiming();
        view->SelectRow(0);
        view->LoadSelected();
        view->OnFind();
        mv::gui::FindReplace record{
            mv::gui::FR_DOWN | mv::gui::FR_FINDNEXT | (matchCase ? mv::gui::FR_MATCHCASE : 0u),
            QString::fromLatin1(kNeedle)};
        state.ResumeTiming();
        view->OnFindReplace(&record);
        state.PauseTiming();
        found = found && CurrentNotepadID == needle;
        if (view->FindDlg()) view->FindDlg()->destroyWindow();
        state.ResumeTiming();
    }
    if (!found) state.SkipWithError("the search did not find the note");
    ActiveModuleView = nullptr;
}

void BM_FindNote(benchmark::State& state) { findNote(state, false); }
void BM_FindNoteMatchCase(benchmark::State& state) { findNote(state, true); }

// sqlite3 scanning the same rows for the same text.
void BM_RawFindScan(benchmark::State& state) {
    plantNeedle(int(state.range(0)));
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture(int(state.range(0))).path.toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    const char* sql = "SELECT rowid FROM NotePad WHERE instr(title, ?1) > 0 OR instr(memo, ?1) > 0";
    std::vector<sqlite3_int64> keys;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, kNeedle, -1, SQLITE_STATIC);
        keys.clear();
        while (sqlite3_step(st) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(keys.data());
    }
    if (keys.size() != 1) state.SkipWithError("the scan did not find the one note");
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
    using mv::bench::RunName;
    mv::db::PinLocalTimeZone();  // as the program does
    // The view needs a display; a benchmark run has none of its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program starts: its bundle registered, which also names the icon theme the
    // widgets' standard icons come from.
    if (!mv::gui::ResourceBundle::registerFile(QStringLiteral(MV_RES_BUNDLE))) {
        fprintf(stderr, "The resource bundle %s cannot be registered.\n", MV_RES_BUNDLE);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // MV_BENCH_SMALL: small sizes only, for CI.
    const int many = mv::bench::Size(kNotes, 2000);
    const int few = mv::bench::Size(kFewNotes, 100);
    std::vector<RatioReporter::Pair> pairs;
    // The reads first: the changes below add and remove notes.
    // An opening of the few takes milliseconds, and the first one ever also builds what later
    // ones reuse: more repetitions give both sides of that pair a steady median.
    for (int n : {few, many}) {
        const int repeats = n == few ? 9 : 3;
        mv::bench::Register("BM_OpenNotepadView", BM_OpenNotepadView, n, 3, repeats);
        mv::bench::Register("BM_RawNoteKeys", BM_RawNoteKeys, n, 3, repeats);
        pairs.push_back({RunName("BM_OpenNotepadView", n, 3, repeats),
                         RunName("BM_RawNoteKeys", n, 3, repeats), n == few ? 2.0 : 1.5});
    }
    mv::bench::Register("BM_ShowCategory", BM_ShowCategory, many, 3);
    mv::bench::Register("BM_RawCategoryKeys", BM_RawCategoryKeys, many, 3);
    pairs.push_back(
        {RunName("BM_ShowCategory", many, 3), RunName("BM_RawCategoryKeys", many, 3), 1.5});
    mv::bench::Register("BM_SortOnColumn", BM_SortOnColumn, many, 3);
    mv::bench::Register("BM_RawTitleKeys", BM_RawTitleKeys, many, 3);
    pairs.push_back(
        {RunName("BM_SortOnColumn", many, 3), RunName("BM_RawTitleKeys", many, 3), 1.5});
    mv::bench::Register("BM_FindNote", BM_FindNote, many, 5);
    mv::bench::Register("BM_FindNoteMatchCase", BM_FindNoteMatchCase, many, 5);
    mv::bench::Register("BM_RawFindScan", BM_RawFindScan, many, 5);
    pairs.push_back({RunName("BM_FindNote", many, 5), RunName("BM_RawFindScan", many, 5), 1.5});
    pairs.push_back(
        {RunName("BM_FindNoteMatchCase", many, 5), RunName("BM_RawFindScan", many, 5), 1.5});
    for (int n : {few, many}) {
        mv::bench::Register("BM_SaveNewNote", BM_SaveNewNote, n, 5);
        mv::bench::Register("BM_DeleteNote", BM_DeleteNote, n, 5);
    }
    pairs.push_back({RunName("BM_SaveNewNote", many, 5), RunName("BM_SaveNewNote", few, 5), 1.5});
    pairs.push_back({RunName("BM_DeleteNote", many, 5), RunName("BM_DeleteNote", few, 5), 1.5});
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
