// Filing and unfiling every shown record from the filter sheet, against sqlite3 doing the same
// rows in one transaction with one prepared statement.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "categories/CCategoryManager.h"
#include "categories/CFilterSheet.h"
#include "common/NoteRows.h"
#include "common/RatioReporter.h"
#include "data/CurrentIds.h"
#include "data/Seed.h"
#include "journals/CNotepadView.h"
#include "journals/EmptyHint.h"
#include "platform/db/Database.h"
#include "platform/db/LocalTime.h"
#include "platform/gui/MessageService.h"
#include "ui/AppState.h"

namespace {

// Times pressing the filter sheet's buttons on a real notepad view and compares the median of
// three runs with plain sqlite3 statements on the same database file. One session, built by
// whichever benchmark runs first, holds the file, the open connection and the view, and all four
// benchmarks share it. They depend on each other's clean-up: each must leave no links to primary
// 5, since the next starts from that state. Seeding and clearing those links happens with the
// timer paused.
constexpr int kNotes = 100000;

// Every note filed under the built-in primary 1, which the view shows; primary 5 to file under.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    explicit Fixture(int notes) {
        path = dir.filePath(QStringLiteral("qorvel.mdb"));
        // Must come before the open below, which passes no create flag and so needs an existing
        // file with its tables in place.
        mv::data::MakeDatabaseFile(path);
        sqlite3* h = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        InsertNotes(h, notes, "'{\\rtf1 a short body}'");
        // InsertNotes numbers notes from 1000, so the links start there with stride 1: 2000 notes
        // give owners 1000 to 2999, one link each.
        InsertLinks(h, "INSERT INTO Primary_Relation VALUES (?, 1, 2)", notes, 1000, 1);
        sqlite3_exec(h, "INSERT INTO [Primary] VALUES (5, 2, 'Target')", nullptr, nullptr, nullptr);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
};

// Member order matters, as destruction runs in reverse: the scope goes before the message service
// it points to, and the database before the fixture whose temporary directory holds its file.
struct Session {
    Fixture fixture;
    mv::db::Database db;
    mv::gui::ScriptedMessageService messages;
    mv::gui::MessageServiceScope scope{&messages};
    std::unique_ptr<CNotepadView> view;
    explicit Session(int notes) : fixture(notes) {
        db.OpenFile(fixture.path);
        CurrentDatabase = &db;
        // A starter that does nothing, so no empty hint is started during a run.
        SetEmptyHintStarter([](EmptyHintRecord) {});
        CCategoryManager* m = CategoryManagerForModule(CNotepadView::kModuleId);
        m->Init(CNotepadView::kModuleId);
        m->Load();
        m->CurrentPrimaryID = 1;
        NotepadListStyle = 1;
        CurrentNotepadID = 0;
        view = std::make_unique<CNotepadView>();
        // The globals, the category filter and the active view are all set before CreateView fills
        // the view.
        ActiveModuleView = view.get();
        view->CreateView(CNotepadView::kModuleId);
    }
    ~Session() {
        // The view goes first, while the database pointer it may use is still set.
        view.reset();
        ActiveModuleView = nullptr;
        CurrentDatabase = nullptr;
        SetEmptyHintStarter({});
    }
    // Counts links to primary 5 of whatever module; the benchmarks here write them for module 2
    // only, so the count equals the notes filed.
    long filed() {
        return db
            .QueryValue(QStringLiteral("SELECT COUNT(*) FROM Primary_Relation WHERE "
                                       "[primaryID] = 5"))
            .toLongLong();
    }
    // The sheet's primary page on Target with "every shown record" checked; then its button.
    void press(bool remove) {
        // A new sheet for each press, so building it, showing it and finding the row are part of
        // the measured time.
        CFilterSheet sheet(QStringLiteral("bench"), 33065);
        sheet.show();
        CPPCategoryPage* p = sheet.PrimaryPage();
        for (int i = 0; i < p->Categories()->count(); ++i)
            if (p->Categories()->item(i)->text() == QLatin1String("Target"))
                p->Categories()->setCurrentRow(i);
        p->EveryRecord()->setChecked(true);
        if (remove) {
            for (int i = 0; i < p->Filed()->count(); ++i)
                if (p->Filed()->item(i)->text() == QLatin1String("Target"))
                    p->Filed()->setCurrentRow(i);
            // The answer has to be queued before the click, because click() runs the handler
            // before it returns.
            messages.setNextAnswer(mv::gui::IDOK);
            p->Button(1317)->click();
        } else {
            p->Button(1316)->click();
        }
        // The sheet resets the view as it goes; the next round shows it again.
        p->CategoriesChanged = false;
    }
};

// Made at its first use, gone before the application object.
std::unique_ptr<Session> g_session;

// The size counts only on the first call; later calls get the existing session whatever they ask
// for, so every benchmark must be registered with the same n.
Session& session(int notes) {
    if (!g_session) g_session = std::make_unique<Session>(notes);
    return *g_session;
}

void BM_FileEveryShown(benchmark::State& state) {
    Session& s = session(int(state.range(0)));
    for (auto _ : state) {
        s.press(false);
        state.PauseTiming();
        if (s.filed() != state.range(0)) state.SkipWithError("not every note was filed");
        // Without this the next repetition would find every note already filed under primary 5.
        s.db.ExecuteSQL(QStringLiteral("DELETE FROM Primary_Relation WHERE [primaryID] = 5"));
        state.ResumeTiming();
    }
}

void BM_UnfileEveryShown(benchmark::State& state) {
    Session& s = session(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Copies each owner linked to primary 1 into a link to primary 5, so there is one row to
        // remove for every shown note.
        s.db.ExecuteSQL(
            QStringLiteral("INSERT INTO Primary_Relation SELECT ownerID, 5, 2 FROM "
                           "Primary_Relation WHERE [primaryID] = 1"));
        state.ResumeTiming();
        s.press(true);
        state.PauseTiming();
        if (s.filed() != 0) state.SkipWithError("a filing was left");
        state.ResumeTiming();
    }
}

// sqlite3 alone: the shown ids, the ids filed already, then one insert or delete per note in
// one transaction.
void rawEvery(benchmark::State& state, bool remove) {
    Session& s = session(int(state.range(0)));
    // The session's connection is closed while the raw handle works on the file, and reopened at
    // the end for the session's later use.
    s.db.Close();
    sqlite3* h = nullptr;
    sqlite3_open_v2(s.fixture.path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        if (remove)
            sqlite3_exec(h,
                         "INSERT INTO Primary_Relation SELECT ownerID, 5, 2 FROM "
                         "Primary_Relation WHERE primaryID = 1",
                         nullptr, nullptr, nullptr);
        state.ResumeTiming();
        std::vector<int> ids;
        sqlite3_stmt* read = nullptr;
        // The ids are collected in full and the read finalized before the writing transaction
        // begins. Preparing both statements and the commit are timed too.
        sqlite3_prepare_v2(h,
                           "SELECT cID FROM NotePad WHERE cID IN (SELECT ownerID FROM "
                           "Primary_Relation WHERE primaryID = 1 AND dialogID = 2) "
                           "ORDER BY date",
                           -1, &read, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW) ids.push_back(sqlite3_column_int(read, 0));
        sqlite3_finalize(read);
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           remove ? "DELETE FROM Primary_Relation WHERE ownerID = ? AND "
                                    "primaryID = 5 AND dialogID = 2"
                                  : "INSERT INTO Primary_Relation VALUES (?, 5, 2)",
                           -1, &st, nullptr);
        for (int id : ids) {
            sqlite3_bind_int(st, 1, id);
            sqlite3_step(st);
            // A stepped statement must be reset before its parameter can be bound to the next id.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        if (!remove)
            sqlite3_exec(h, "DELETE FROM Primary_Relation WHERE primaryID = 5", nullptr, nullptr,
                         nullptr);
        state.ResumeTiming();
    }
    sqlite3_close(h);
    s.db.OpenFile(s.fixture.path);
}

void BM_RawFileEvery(benchmark::State& state) { rawEvery(state, false); }
void BM_RawUnfileEvery(benchmark::State& state) { rawEvery(state, true); }

// Has to match the name the library builds from the settings in add(), such as
// BM_RawFileEvery/2000/iterations:1/repeats:3. If the iterations or repetitions change in one
// place only, the pair is reported as MISSING and the program exits non-zero.
std::string nameOf(const char* bench, int n) {
    return std::string(bench) + "/" + std::to_string(n) + "/iterations:1/repeats:3";
}

void add(const char* name, void (*fn)(benchmark::State&), int n) {
    benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Arg(n)
        ->Repetitions(3);
}

}  // namespace

int main(int argc, char** argv) {
    mv::db::PinLocalTimeZone();
    // Read when the application object is constructed, so it must be set before that; a platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int n = mv::bench::Size(kNotes, 2000);
    // Ours first: the raw ones close and reopen the session's connection.
    add("BM_FileEveryShown", BM_FileEveryShown, n);
    add("BM_UnfileEveryShown", BM_UnfileEveryShown, n);
    add("BM_RawFileEvery", BM_RawFileEvery, n);
    add("BM_RawUnfileEvery", BM_RawUnfileEvery, n);
    // A ratio above 3.0 is only marked OVER in the output; the exit code changes for missing or
    // failed runs.
    RatioReporter reporter(
        {{nameOf("BM_FileEveryShown", n), nameOf("BM_RawFileEvery", n), 3.0},
         {nameOf("BM_UnfileEveryShown", n), nameOf("BM_RawUnfileEvery", n), 3.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Destroys the view while the application object still exists, as widgets require; left to
    // static destruction, it would outlive app.
    g_session.reset();
    benchmark::Shutdown();
    return reporter.exitCode();
}
