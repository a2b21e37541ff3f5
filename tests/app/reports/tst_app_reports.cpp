// The application's report commands and their enable rules, the routing of the modules'
// print commands, and the command-line exporter.
#include <QProcess>
#include <QtTest>

#include "app/CPIMApp.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/reportengine/PreviewWindow.h"
#include "platform/reportengine/RecordingPrintEngine.h"
#include "platform/reportengine/ReportEngine.h"
#include "support/ProgramFixture.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

using namespace mv::gui;
namespace re = mv::reportengine;

namespace {

// enabledReportCommands() walks these ids in ascending order, and the expected string lists in the
// tests are written in that same order, so a new id has to go into both at its sorted place.
constexpr int kOpen = 32800, kCloseWindow = 32802, kCloseEngine = 32804, kShowAgain = 32806,
              kPrintSetup = 32807, kExport = 32808, kExport2 = 32809;

// The macro has to expand to a string literal, since QStringLiteral accepts nothing else. The
// build supplies it as the program that commandLineExporter() starts as a separate process.
const QString kReportTool = QStringLiteral(MV_REPORT_TOOL);

// A view that binds two print commands, 33031 of module 1 and 33033 of module 3, and keeps the ids
// it receives. A test sets ModuleId by hand, so one object can play each module in turn.
struct AnyView : CMVView {
    AnyView() : CMVView(0) {
        on({33031, 33033}, [this](int id) { printed << id; });
    }
    bool IsEmpty() override { return false; }
    QList<int> printed;
};

}  // namespace

// Each test gets its own program fixture, recording engine, engine scope and application. They
// depend on each other in the order of declaration, so init() builds them from the top and
// cleanup() takes them down from the bottom.
class TestAppReports : public QObject {
    Q_OBJECT

    std::unique_ptr<mv::test::ProgramFixture> session;
    // It keeps each engine call as text that begins with the call's ordinal, and results[ordinal]
    // queues the values to return. A queued value is used up by one call: in exportReport() a 0
    // queued for 66 fails one export and the next passes 66 again.
    std::unique_ptr<re::RecordingPrintEngine> fake;
    std::unique_ptr<re::PrintEngineScope> scope;
    std::unique_ptr<CPIMApp> app;

    // commandEnabled() gives an empty optional for a command it has no rule for, and such a
    // command counts as enabled here.
    bool enabled(int id) const { return app->commandEnabled(id).value_or(true); }
    QStringList enabledReportCommands() const {
        QStringList out;
        for (int id :
             {kOpen, kCloseWindow, kCloseEngine, kShowAgain, kPrintSetup, kExport, kExport2})
            if (enabled(id)) out << QString::number(id);
        return out;
    }
    // The answer has to be queued before the command runs, because the command asks for the file
    // name while it executes. An empty name plays a cancelled dialog, as in
    // openDialogAndEngineFailure().
    void openReport(const QString& path) {
        session->dialogs.queueFileName(path);
        app->onCommand(kOpen);
    }

private slots:
    // The engine scope is in force before the application exists, so no engine call of the
    // application can miss the recorder. InstallFolder is global and outlives a test, hence each
    // test points it at its own temporary folder.
    void init() {
        session = std::make_unique<mv::test::ProgramFixture>();
        session->installDialogs();
        fake = std::make_unique<re::RecordingPrintEngine>();
        scope = std::make_unique<re::PrintEngineScope>(fake.get());
        app = std::make_unique<CPIMApp>();
        InstallFolder = session->dir.path();
    }
    // The active view goes first: modulePrintCommandsOnlyInTheirModule() leaves the pointer aimed
    // at a local view that is gone by now. The application then ends while its engine, its dialogs
    // and its messages still exist.
    void cleanup() {
        ActiveModuleView = nullptr;
        app.reset();
        scope.reset();
        fake.reset();
        session.reset();
    }

    void commandsFollowTheCurrentJob() {
        QCOMPARE(enabledReportCommands(), (QStringList{"32800", "32807"}));
        // Module reports never enter the engine's list: 32804 stays off.
        mv::reports::RunModuleReport(QStringLiteral("nameaddr.rpt"), QStringLiteral("T"),
                                     QStringLiteral("SELECT 1"));
        // Ordinal 6 opens the engine; openDialogAndEngineFailure() makes it return 0 to get the
        // engine's error. It is called at the first report, and the opens further down do not
        // repeat it.
        QCOMPARE(fake->calls.first(), QStringLiteral("6"));
        QCOMPARE(enabledReportCommands(), (QStringList{"32800", "32807"}));
        fake->calls.clear();

        openReport(QStringLiteral("/r/first.rpt"));
        // Ordinal 9 opens the file, 17 sets up the window with its title and the place 50, 50,
        // 550, 500, and 11 starts the job. The job is number 2 because the module report above has
        // used number 1.
        QCOMPARE(fake->calls, (QStringList{"9 /r/first.rpt",
                                           "17 2 first.rpt 50 50 550 500 0x800f0000 0", "11 2 1"}));
        QCOMPARE(app->ReportTitle, QStringLiteral("first.rpt"));
        QCOMPARE(enabledReportCommands(),
                 (QStringList{"32800", "32802", "32804", "32806", "32807", "32808", "32809"}));
        openReport(QStringLiteral("/r/second.rpt"));
        // Two and not three: the module report is not counted. The second report is now the
        // current job, which is why the calls below carry number 3.
        QCOMPARE(app->ReportEngine().GetJobCount(), 2);
        fake->calls.clear();
        app->onCommand(kShowAgain);
        // There is no 9 here: showing again gives the open job a new window and starts it, without
        // reading the file a second time.
        QCOMPARE(fake->calls,
                 (QStringList{"17 3 second.rpt 50 50 550 500 0x800f0000 0", "11 3 1"}));
        fake->calls.clear();
        app->onCommand(kCloseWindow);
        QCOMPARE(fake->calls, (QStringList{"20 3", "10 3"}));
        // Closing the window closes job 3 as well, and job 2 does not move up to be the current
        // one. So the commands that need a current job go off, while 32804 stays on for the job
        // still in the list.
        QCOMPARE(enabledReportCommands(), (QStringList{"32800", "32804", "32807"}));
        fake->calls.clear();
        app->onCommand(kCloseEngine);
        // The job left in the list is closed before ordinal 7 closes the engine.
        QCOMPARE(fake->calls, (QStringList{"10 2", "7"}));
        QCOMPARE(enabledReportCommands(), (QStringList{"32800", "32807"}));
        QCOMPARE(session->messages.count(), 0);
    }

    // Each row names the ordinal that fails, the calls expected and the number of jobs listed
    // afterwards. Ordinals 36 and 37 fetch the error; the 10 in "37 77 10" equals the nine
    // characters of "cannot do" plus one. In the first row 36 gets job 0, since no job was made.
    void failedOpensGiveTheFormerJobAndTitleBack_data() {
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("jobs");
        QTest::newRow("file") << 9 << QStringList{"9 /r/b.rpt", "36 0", "37 77 10"} << 1;
        QTest::newRow("window") << 17
                                << QStringList{"9 /r/b.rpt",
                                               "17 2 b.rpt 50 50 550 500 0x800f0000 0", "36 2",
                                               "37 77 10"}
                                << 2;
        // A job that cannot start is closed again, so the count returns to 1, whereas a failed
        // window above leaves its job listed and gives 2. The error is fetched before 10 closes
        // the job it belongs to.
        QTest::newRow("start") << 11
                               << QStringList{"9 /r/b.rpt", "17 2 b.rpt 50 50 550 500 0x800f0000 0",
                                              "11 2 1",     "36 2",
                                              "37 77 10",   "10 2"}
                               << 1;
    }
    void failedOpensGiveTheFormerJobAndTitleBack() {
        QFETCH(int, ordinal);
        QFETCH(QStringList, calls);
        QFETCH(int, jobs);
        openReport(QStringLiteral("/r/a.rpt"));
        // The pointer is kept so that the later comparison proves the very same job object is
        // current again, not merely one with the same title.
        CReportJob* first = app->CurrentReportJob;
        QVERIFY(first);
        fake->calls.clear();
        fake->results[ordinal] = {0};
        fake->errorText = QStringLiteral("cannot do");
        openReport(QStringLiteral("/r/b.rpt"));
        QCOMPARE(fake->calls, calls);
        QCOMPARE(app->CurrentReportJob, first);
        QCOMPARE(app->ReportTitle, QStringLiteral("a.rpt"));
        QCOMPARE(app->ReportEngine().GetJobCount(), jobs);
        QCOMPARE(session->messages.count(), 1);
        QCOMPARE(session->messages.last().text, QStringLiteral("cannot do"));
        QCOMPARE(session->messages.last().flags, MB_OK);
    }

    // The engine's failure is reported once and does not keep the file dialog from being asked.
    // With the dialog cancelled no file is opened, so ordinal 9 does not occur.
    void openDialogAndEngineFailure() {
        fake->results[6] = {0};
        fake->errorText = QStringLiteral("no engine");
        session->dialogs.queueFileName(QString());  // cancelled
        app->onCommand(kOpen);
        QCOMPARE(session->messages.count(), 1);
        QCOMPARE(session->messages.last().text, QStringLiteral("no engine"));
        QCOMPARE(fake->callsOf({9}).size(), 0);
        QVERIFY(session->dialogs.asked().last().startsWith(QStringLiteral("open:")));
    }

    void exportReport() {
        openReport(QStringLiteral("/r/a.rpt"));
        fake->calls.clear();
        app->onCommand(kExport2);
        // Ordinal 66 asks for the export options, 67 hands them to the job and 11 runs it. Both
        // export commands take this path.
        QCOMPARE(fake->calls, (QStringList{"66 1 150 clear", "67 1 7", "11 1 1"}));
        fake->calls.clear();
        // A 0 from 66 counts as the user backing out: the export stops there without a message. A
        // 0 from 67, tried next, is an error and is fetched and shown.
        fake->results[66] = {0};
        app->onCommand(kExport);
        QCOMPARE(fake->calls, (QStringList{"66 1 150 clear"}));
        QCOMPARE(session->messages.count(), 0);
        fake->calls.clear();
        fake->results[67] = {0};
        app->onCommand(kExport);
        QCOMPARE(fake->ordinals(), (QList<int>{66, 67, 36, 37}));
        QCOMPARE(session->messages.count(), 1);
    }

    // The set-up dialog is available without an open report and does not even open the engine.
    void printSetupAsksOnly() {
        app->onCommand(kPrintSetup);
        QCOMPARE(session->dialogs.asked(), QStringList{QStringLiteral("PrintSetup")});
        QVERIFY(fake->calls.isEmpty());
    }

    void modulePrintCommandsOnlyInTheirModule() {
        // Pairs of a print command and the module it belongs to. With no active view all of them
        // are off; with one, exactly the pairs of its module are on, so for module 1 both 33031
        // and 33035.
        const QList<QPair<int, int>> commands{{33031, 1}, {33035, 1}, {33033, 3},
                                              {33038, 3}, {33039, 3}, {33032, 2},
                                              {33076, 6}, {33079, 7}, {33087, 8}};
        for (const auto& c : commands) QVERIFY(!enabled(c.first));
        AnyView view;
        ActiveModuleView = &view;
        for (int module : {1, 2, 3, 6, 7, 8}) {
            view.ModuleId = module;
            for (const auto& c : commands) QCOMPARE(enabled(c.first), c.second == module);
        }
        // The application hands the command to the active view's print function.
        view.ModuleId = 1;
        app->onCommand(33031);
        QCOMPARE(view.printed, QList<int>{33031});
    }

    void userChosenTemplateOpensInThePreview() {
        // The recorder's scope ends before the real engine's begins, so the two do not overlap.
        // The engine is a local and is gone before cleanup() resets the application, so the test
        // closes the reports itself while the engine is alive.
        scope.reset();
        re::ReportEngine engine;
        mv::test::TestDatabase t;
        engine.setDatabaseFile(t.path);
        re::PrintEngineScope real(&engine);
        t.db.Execute(
            QStringLiteral("INSERT INTO AB (cID, NameF, NameL, stateID, countryID) "
                           "VALUES (1, 'Ann', 'Baker', 0, 187)"));
        openReport(QStringLiteral(MV_TEMPLATES "/nameaddr.rpt"));
        QCOMPARE(session->messages.count(), 0);
        QCOMPARE(engine.previewWindows().size(), 1);
        re::PreviewWindow* w = engine.previewWindows().first();
        QCOMPARE(w->windowTitle(), QStringLiteral("nameaddr.rpt"));
        QCOMPARE(w->geometry(), QRect(50, 50, 550, 500));
        // One row for the one person inserted above, which shows that the template was run against
        // the database file given to the engine.
        QCOMPARE(w->report()->rows.size(), 1);
        // A file that is not a template: its name and why, and the former job stays current.
        const QString bad = t.dir.filePath(QStringLiteral("notes.rpt"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just text");
        f.close();
        CReportJob* former = app->CurrentReportJob;
        openReport(bad);
        QCOMPARE(session->messages.count(), 1);
        QCOMPARE(session->messages.last().text,
                 QStringLiteral("notes.rpt is not a report template: it is not a JSON object."));
        QCOMPARE(app->CurrentReportJob, former);
        app->onCommand(kCloseEngine);
        // The preview outlives its job and the engine.
        QCOMPARE(engine.previewWindows().size(), 1);
        // Closing the engine left the preview open, so the test has to remove it before its own
        // locals go.
        re::ClosePreviewWindows();
    }

    // Compares the shared copies byte for byte with the templates in the source tree, so an
    // outdated copy fails as well as an absent one.
    void templatesShipBesideTheDatabase() {
        for (const char* name : {"nameaddr.rpt", "apptment.rpt"}) {
            QFile shipped(QStringLiteral(MV_SHARE "/") + QLatin1String(name));
            QFile source(QStringLiteral(MV_TEMPLATES "/") + QLatin1String(name));
            QVERIFY2(shipped.open(QIODevice::ReadOnly), name);
            QVERIFY(source.open(QIODevice::ReadOnly));
            QCOMPARE(shipped.readAll(), source.readAll());
        }
        QVERIFY(QFile::exists(QStringLiteral(MV_SHARE "/qorvel.mdb")));
    }

    void commandLineExporter() {
        mv::test::TestDatabase t;
        t.db.Execute(
            QStringLiteral("INSERT INTO AB (cID, NameF, NameL, Password, stateID, "
                           "countryID) VALUES (1, 'Ann', 'Baker', 'pw-1', 0, 187), "
                           "(2, 'Carl', 'Adams', 'pw-2', 0, 187)"));
        // Person 2, Carl, is filed under primary 5 and person 1, Ann, under secondary 9. No one is
        // in both, which the combined filter below depends on.
        mv::test::FilePrimary(t.db, 2, 5, 1);
        mv::test::FileSecondary(t.db, 1, 7, 9, 1);
        // Gives the exit code, or -1 after a crash. A caller that passes out must have "--out"
        // among the arguments: without it indexOf() gives -1 and the first argument would be read
        // as the result file.
        auto runTool = [&](QStringList args, QByteArray* out = nullptr, QString* err = nullptr) {
            QProcess p;
            p.start(kReportTool, args);
            p.waitForFinished(60000);
            if (err) *err = QString::fromUtf8(p.readAllStandardError());
            if (out) {
                QFile f(args.at(args.indexOf(QStringLiteral("--out")) + 1));
                *out = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        const QString tpl = QStringLiteral(MV_TEMPLATES "/nameaddr.rpt");
        const QString csv = t.dir.filePath(QStringLiteral("a.csv"));
        QByteArray out;
        QCOMPARE(runTool({tpl, t.path, "--format", "csv", "--out", csv}, &out), 0);
        // Each line ends in CR LF, so the count is one heading line plus the rows: 3 for two
        // people, 2 for one, 1 when the filters leave nobody.
        QCOMPARE(out.count("\r\n"), 3);
        QVERIFY(!out.contains("pw-"));
        QCOMPARE(runTool({tpl, t.path, "--format", "csv", "--out", csv, "--primary", "5"}, &out),
                 0);
        QCOMPARE(out.count("\r\n"), 2);
        QVERIFY(out.contains("Carl Adams"));
        // The report's secondary condition does not name the primary.
        QCOMPARE(runTool({tpl, t.path, "--format", "csv", "--out", csv, "--secondary", "9"}, &out),
                 0);
        QCOMPARE(out.count("\r\n"), 2);
        QVERIFY(out.contains("Ann Baker"));
        QCOMPARE(runTool({tpl, t.path, "--format", "csv", "--out", csv, "--secondary", "9",
                          "--primary", "5"},
                         &out),
                 0);
        // Both conditions have to hold together. Carl has the primary but not the secondary, Ann
        // the reverse, so the heading alone is left and the tool still ends with 0.
        QCOMPARE(out.count("\r\n"), 1);
        for (const char* format : {"pdf", "html", "txt"}) {
            const QString file = t.dir.filePath(QStringLiteral("a.") + QLatin1String(format));
            QCOMPARE(runTool({tpl, t.path, "--format", format, "--out", file}, &out), 0);
            QVERIFY(out.size() > 100);
        }
        QString err;
        // Arguments the tool cannot accept end it with 2, here an unknown format and then a
        // primary that is not a plain number. Files it cannot use end it with 1.
        QCOMPARE(runTool({tpl, t.path, "--format", "doc", "--out", csv}, nullptr, &err), 2);
        QCOMPARE(runTool({tpl, t.path, "--format", "csv", "--out", csv, "--primary", "1;x"},
                         nullptr, &err),
                 2);
        // The database is passed in the template's place, and the message has to name the file
        // that was refused.
        QCOMPARE(runTool({t.path, t.path, "--format", "csv", "--out", csv}, nullptr, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("qorvel.mdb is not a report template")),
                 qPrintable(err));
        QCOMPARE(runTool({tpl, t.dir.filePath(QStringLiteral("none.mdb")), "--format", "csv",
                          "--out", csv},
                         nullptr, &err),
                 1);
        QVERIFY(err.contains(QStringLiteral("does not exist")));
    }
};

QTEST_MAIN(TestAppReports)
#include "tst_app_reports.moc"
