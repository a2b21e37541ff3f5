/*
 * Starts the application shell inside a temporary folder and drives it through its command router,
 * checking start-up, the switching of modules, the bars, stored window placement, launching and
 * form data exchange. init() makes the fixture and registers a recording view for the modules,
 * started() brings up a program with a fresh database, and run() sends a command. Results are read
 * back from the frame, the profile, the scripted message boxes and program-wide variables such as
 * ActiveModuleView and EditMode. The set-up tool is tested as a separate process with its own home
 * folder.
 */
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <stdexcept>

#include "app/CMainFrame.h"
#include "app/CPIMApp.h"
#include "app/CPIMDoc.h"
#include "app/CategoryBarManagers.h"
#include "app/ModuleViews.h"
#include "app/StartupServices.h"
#include "data/CurrentIds.h"
#include "data/Seed.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Launcher.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Profile.h"
#include "platform/gui/ResourceBundle.h"
#include "platform/gui/SingleInstance.h"
#include "support/ProgramFixture.h"
#include "ui/AppState.h"
#include "ui/CFontBar.h"
#include "ui/CMVView.h"
#include "ui/ColorScheme.h"
#include "ui/DDX.h"
#include "ui/StringIds.h"

using namespace mv::gui;

namespace {

// Records what start-up and the first activation call, with the number of boxes shown so far.
struct RecordingStartup : IStartupServices {
    explicit RecordingStartup(ScriptedMessageService& m) : msgs(m) {}
    // The number after @ is how many boxes had been shown by then, so "splash@0" proves that the
    // splash came before the first notice.
    void StartSplash() override { events << QStringLiteral("splash@%1").arg(msgs.count()); }
    bool LoginPending() const override { return pending; }
    void OpenLogin() override { events << QStringLiteral("login"); }
    void StartTodoReminder() override { events << QStringLiteral("todo"); }
    void StartApptReminder() override { events << QStringLiteral("appt"); }
    ScriptedMessageService& msgs;
    QStringList events;
    // On by default, so a start is expected to open the login before the reminders.
    bool pending = true;
};

// Counts on through all tests. An address could not tell a new view from an old one, since memory
// that was freed may be handed out again.
int g_viewSerial = 0;

// The view registered for the modules under test. It draws nothing and instead counts what the
// frame does to it, so a test can tell which view got a call and how often.
class TestView : public CMVView {
public:
    // As a view's first font would: the frame lays its lists out only for a line height.
    TestView() : CMVView(1000), serial(++g_viewSerial) { LineHeight = 16; }
    bool IsEmpty() override { return empty; }
    // The frame calls this on the view it is leaving; true lets the switch go on.
    // switchingMakesViewsAnew() expects exactly one call.
    bool HideControls() override {
        ++hides;
        return true;
    }
    // Keeps the codes in order of arrival. Category changes, the show command and the format
    // commands all reach a view this way.
    void OnBroadcast(int code) override { broadcasts << code; }
    void OnInitialUpdate() override { ++initialUpdates; }
    int serial;
    // Tests set this to play a module without records, which is what the enable rule of the format
    // bar asks about.
    bool empty = false;
    int hides = 0;
    int initialUpdates = 0;
    QList<int> broadcasts;
};

using FakeManagers = mv::test::FakeCategoryBarManagers;

// A module view whose opening fails: its table is not in the database, or something else throws.
class FailingView : public TestView {
public:
    explicit FailingView(bool database) : database(database) {}
    void OnInitialUpdate() override {
        TestView::OnInitialUpdate();
        // The query throws for the unknown table, so the line below is reached only when database
        // is false. It needs CurrentDatabase to be open, which started() sees to.
        if (database) CurrentDatabase->ExecuteSQL(QStringLiteral("SELECT * FROM [NoSuchTable]"));
        throw std::runtime_error("view could not be made");
    }
    bool database;
};

// Gives null when the active view is one of the program's real views, so tests that register a
// real view have to use ActiveModuleView for it.
TestView* Active() { return dynamic_cast<TestView*>(ActiveModuleView); }

// Asks whether the bar was hidden by itself. isVisible() would also be false for a bar that is
// meant to show while the frame around it is not on screen.
bool Shown(QToolBar* bar) { return !bar->isHidden(); }

}  // namespace

// The fixture owns the folder, the profile and the message service, and the application works on
// them. The fixture is therefore made first and dropped last.
class TestAppShell : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<mv::test::ProgramFixture> m_fx;
    // This and the next two pointers refer to parts of m_fx. They hold from init() to cleanup()
    // and are set anew for each test.
    QTemporaryDir* m_dir = nullptr;
    Profile* m_profile = nullptr;
    ScriptedMessageService* m_msgs = nullptr;
    std::unique_ptr<RecordingStartup> m_startup;
    std::unique_ptr<CPIMApp> m_app;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Nothing creates this file beforehand, so its absence after a start proves that no data
    // source was registered.
    QString registryPath() const { return path(QStringLiteral("config/datasources.ini")); }

    CPIMApp& makeApp(const QString& programDir = QStringLiteral(MV_BUNDLE_DIR),
                     QString registry = {}) {
        // The new application is built before the assignment destroys the old one. A test that
        // means to restart the program therefore resets m_app first, or two would exist for a
        // moment.
        m_app = std::make_unique<CPIMApp>(
            CPIMApp::Options{programDir, registry.isEmpty() ? registryPath() : registry});
        return *m_app;
    }

    // A started program on a test database, the launcher in front.
    CPIMApp& started() {
        // The start reads its installation folder from this entry, so it has to be written before
        // InitInstance().
        m_profile->WriteProfileString(QStringLiteral("7.6"), QStringLiteral("Path"), m_dir->path());
        CPIMApp& app = makeApp();
        // The function returns a reference, so the QVERIFY macros, which leave with a plain
        // return, cannot be used here. A failed start ends the whole test program.
        if (!app.InitInstance()) qFatal("start-up failed");
        const QString db = path(QStringLiteral("qorvel.mdb"));
        mv::data::MakeDatabaseFile(db);
        // The database is made and opened after the start and straight from its path, without
        // going through the data source registry.
        app.Document()->Database.OpenFile(db);
        return app;
    }

    // The result tells whether the command ran: a disabled one gives false and does nothing.
    bool run(int command) { return m_app->Router().execute(command); }

private slots:
    void initTestCase() {
        // Sends Qt's standard locations to test folders, so the default installation folder is not
        // the one of the person running the tests.
        QStandardPaths::setTestModeEnabled(true);
        // The process id keeps the names of two test programs running at the same moment apart.
        CMainFrame::SetWindowClassName(
            QStringLiteral("CMainFrame-test-%1").arg(QCoreApplication::applicationPid()));
    }

    void init() {
        m_fx = std::make_unique<mv::test::ProgramFixture>();
        QVERIFY(m_fx->dir.isValid());
        m_dir = &m_fx->dir;
        m_profile = &m_fx->profile;
        m_msgs = &m_fx->messages;
        m_startup = std::make_unique<RecordingStartup>(*m_msgs);
        m_fx->installStartup(m_startup.get());
        // Registrations are program-wide and outlast a test, so they are made again each time;
        // this undoes what a test put in for 2 or 5. Module 3 is left out, and
        // formatBarPerModule() registers it for itself.
        for (int m : {0, 1, 2, 5, 6, 7, 8}) RegisterModuleView(m, [] { return new TestView; });
    }

    void cleanup() {
        // The application goes while the profile and the message service it uses still exist.
        m_app.reset();
        m_fx.reset();
    }

    void firstRunAddsDataSourceOnce() {
        // A stored 1 asks for the first-run set-up. InitInstance() writes 0 once the set-up has
        // succeeded, and that is what keeps it from running twice.
        m_profile->WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Initialize"), 1);
        m_profile->WriteProfileString(QStringLiteral("7.6"), QStringLiteral("Path"), m_dir->path());
        m_profile->WriteProfileString(QStringLiteral("7.6"), QStringLiteral("Name"),
                                      QStringLiteral("Ann Lee"));
        QVERIFY(makeApp().InitInstance());

        // Splash before the notice, the notice once, login and then the two reminders.
        QCOMPARE(m_startup->events, (QStringList{"splash@0", "login", "todo", "appt"}));
        QCOMPARE(m_msgs->count(), 1);
        QCOMPARE(m_msgs->last().id, 51491u);
        QCOMPARE(m_msgs->last().flags, 0x1030u);
        QCOMPARE(m_profile->GetProfileInt("Settings", "Initialize", -1), 0);
        QCOMPARE(InstallFolder, m_dir->path());
        QCOMPARE(UserName, QStringLiteral("Ann Lee"));
        // No company was stored, so the default is used, whereas the name and the folder above
        // come from the profile.
        QCOMPARE(UserCompany, QStringLiteral("My Company"));
        const auto source =
            mv::db::DataSourceRegistry(registryPath()).Lookup(QStringLiteral("QORVEL"));
        // Guards the dereferences below, since Lookup() gives an empty result for an unknown name.
        QVERIFY(source);
        QCOMPARE(source->file, m_dir->path() + QStringLiteral("/qorvel.mdb"));
        QCOMPARE(source->driver, QStringLiteral("Microsoft Access Driver (*.mdb)"));
        QCOMPARE(m_profile->GetProfileString("Initialization", "ClassName"),
                 CMainFrame::WindowClassName());

        // The next start skips the set-up.
        m_app.reset();
        // Leaves only the boxes of the second start to be counted.
        m_msgs->clear();
        QVERIFY(makeApp().InitInstance());
        QCOMPARE(m_msgs->count(), 0);
    }

    void noInitializeNoSetup_data() {
        QTest::addColumn<QString>("value");
        // A null string stands for a key that is not written at all, which differs from storing
        // "0". The third row shows that text which is no number counts as 0.
        QTest::newRow("absent") << QString();
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("not a number") << QStringLiteral("yes");
    }

    void noInitializeNoSetup() {
        QFETCH(QString, value);
        if (!value.isNull())
            m_profile->WriteProfileString(QStringLiteral("Settings"), QStringLiteral("Initialize"),
                                          value);
        QVERIFY(makeApp().InitInstance());
        QCOMPARE(m_msgs->count(), 0);
        // No set-up means no registry file, and the user name and the folder take their defaults
        // because the profile holds neither.
        QVERIFY(!QFile::exists(registryPath()));
        QCOMPARE(UserName, QStringLiteral("My Name"));
        QCOMPARE(InstallFolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    }

    void unwritableRegistryEndsWith51492() {
        // A plain file stands where the registry path needs a folder. Creating the folder then
        // fails for any user, which removing permissions would not ensure for an administrator.
        QFile blocker(path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_profile->WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Initialize"), 1);
        QVERIFY(!makeApp(QStringLiteral(MV_BUNDLE_DIR),
                         path(QStringLiteral("blocker/sub/datasources.ini")))
                     .InitInstance());
        // The notice comes before the attempt, so a failed set-up shows two boxes: 51491 and then
        // the error 51492. The start ends there without a frame.
        QCOMPARE(m_msgs->count(), 2);
        QCOMPARE(m_msgs->log().at(0).id, 51491u);
        QCOMPARE(m_msgs->last().id, 51492u);
        QCOMPARE(m_msgs->last().flags, 0x10u);
        QVERIFY(!m_app->MainFrame());
        // Still 1: the set-up runs again at the next start.
        QCOMPARE(m_profile->GetProfileInt("Settings", "Initialize", -1), 1);
    }

    void missingBundleEndsSilently() {
        // The set-up is asked for on purpose: that its notice does not appear shows that the
        // resource bundle is loaded before anything else. Without it there are no texts to show,
        // hence the silence.
        m_profile->WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Initialize"), 1);
        QVERIFY(!makeApp(path(QStringLiteral("bin"))).InitInstance());
        QCOMPARE(m_msgs->count(), 0);
        QVERIFY(m_startup->events.isEmpty());
        QVERIFY(!m_app->MainFrame());
        // The loaded bundle is shared by the whole process, so this holds only when earlier tests
        // have left none behind.
        QVERIFY(!ResourceBundle::isLoaded());
    }

    void secondStartRaisesTheFirst() {
        CPIMApp& first = makeApp();
        QVERIFY(first.InitInstance());
        first.MainFrame()->showMinimized();
        // The spy is attached before the second start, or the request could arrive unrecorded.
        QSignalSpy raised(first.Instance(), &SingleInstance::raiseRequested);

        // Made directly rather than by makeApp(), which would replace and destroy the first
        // program. It gets the same options, as a user starting the program twice would give it.
        CPIMApp second(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registryPath()});
        QVERIFY(!second.InitInstance());
        QVERIFY(!second.MainFrame());
        // The request comes from the second program through the event loop, so the test has to
        // wait for it.
        QTRY_COMPARE(raised.count(), 1);
        QVERIFY(!first.MainFrame()->isMinimized());
        QCOMPARE(m_msgs->count(), 0);
    }

    void setupToolKeepsTheUsersDatabase() {
        QDir root(path(QStringLiteral("home")));
        QVERIFY(root.mkpath(QStringLiteral("share/templates")));
        // True only when each byte was written, so a half-written file fails the test here and not
        // later in a puzzling comparison.
        auto write = [](const QString& file, const QByteArray& data) {
            QFile f(file);
            return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
        };
        QVERIFY(write(root.filePath("share/qorvel.mdb"), "shipped"));
        QVERIFY(write(root.filePath("share/mvres.rcc"), "bundle"));
        QVERIFY(write(root.filePath("share/templates/nameaddr.rpt"), "v1"));

        // Starts from the real environment, so the tool still finds its libraries, and replaces
        // only the places for user files. Nothing outside the temporary folder is then written.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath("data"));
        // True only if the tool ended by itself within 30 seconds and with exit code 0.
        auto runSetup = [&] {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(MV_SETUP), {QStringLiteral("--share"), root.filePath("share")});
            return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit &&
                   p.exitCode() == 0;
        };
        const QString folder = root.filePath("data/Tarnwick/Tarnwick Morvane");
        // Opened here as a file of its own. The tool writes it from another process, so sync() is
        // needed before each reading and after each change.
        QSettings profile(root.filePath("config/Tarnwick/Tarnwick Morvane.conf"),
                          QSettings::IniFormat);
        // A file that cannot be opened reads as empty, which none of the expected contents is, so
        // an absent copy fails the comparison.
        auto read = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };

        QVERIFY(runSetup());
        profile.sync();
        QCOMPARE(profile.value("7.6/Path").toString(), folder);
        QCOMPARE(profile.value("7.6/Name").toString(), QStringLiteral("My Name"));
        QCOMPARE(profile.value("Settings/Initialize").toString(), QStringLiteral("1"));
        QCOMPARE(read(folder + "/qorvel.mdb"), QByteArray("shipped"));
        QCOMPARE(read(folder + "/templates/nameaddr.rpt"), QByteArray("v1"));
        // The bundle stays in the shared folder; the database and the templates are what the user
        // gets a copy of.
        QVERIFY(!QFile::exists(folder + "/mvres.rcc"));

        // The user's records and a finished first run survive a second install.
        QVERIFY(write(folder + "/qorvel.mdb", "records"));
        profile.setValue("Settings/Initialize", 0);
        profile.sync();
        QVERIFY(write(root.filePath("share/templates/nameaddr.rpt"), "v2"));
        QVERIFY(runSetup());
        profile.sync();
        QCOMPARE(read(folder + "/qorvel.mdb"), QByteArray("records"));
        // Templates are replaced by the newer ones on each set-up, unlike the database and the
        // finished first-run mark, which are kept as they are.
        QCOMPARE(read(folder + "/templates/nameaddr.rpt"), QByteArray("v2"));
        QCOMPARE(profile.value("Settings/Initialize").toString(), QStringLiteral("0"));
    }

    // The installation folder and the database are the user's alone, whatever the umask; an
    // earlier set-up's open modes are tightened, the records left as they are.
    void setupToolMakesThemPrivate() {
        QDir root(path(QStringLiteral("home")));
        QVERIFY(root.mkpath(QStringLiteral("share")));
        QFile shipped(root.filePath("share/qorvel.mdb"));
        QVERIFY(shipped.open(QIODevice::WriteOnly));
        shipped.write("shipped");
        shipped.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath("data"));
        auto runSetup = [&] {
            // The child process inherits the mask, so it is set here and put back afterwards. With
            // 022 a folder made plainly would get 0755 and a file at most 0644, so 0700 and 0600
            // have to be the tool's own doing.
            const mode_t old = umask(022);
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(MV_SETUP), {QStringLiteral("--share"), root.filePath("share")});
            const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit &&
                            p.exitCode() == 0;
            umask(old);
            return ok;
        };
        auto mode = [](const QString& file) {
            struct stat st {};
            // The mask keeps the nine permission bits and drops the file type. -1 for a file that
            // is not there matches no expected mode.
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777)
                                                                         : -1;
        };
        const QString folder = root.filePath("data/Tarnwick/Tarnwick Morvane");
        const QString db = folder + QStringLiteral("/qorvel.mdb");

        QVERIFY(runSetup());
        QCOMPARE(mode(folder), 0700);
        QCOMPARE(mode(db), 0600);

        // Plays an installation left with open modes. Rewriting the file below keeps its mode, so
        // the second run finds 0644 on a database that already holds records.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(db).constData(), 0644) == 0);
        QFile records(db);
        QVERIFY(records.open(QIODevice::WriteOnly | QIODevice::Truncate));
        records.write("records");
        records.close();
        QVERIFY(runSetup());
        QCOMPARE(mode(folder), 0700);
        QCOMPARE(mode(db), 0600);
        QVERIFY(records.open(QIODevice::ReadOnly));
        QCOMPARE(records.readAll(), QByteArray("records"));
    }

    // A frame of 800 by 600 is centred: for 1024 x 768, 512 - 400 gives 112 and 384 - 300 gives
    // 84. A screen 640 wide is filled instead. The drop-down width rises in steps with the
    // screen's width: 250, 300, 350.
    void defaultPlacement_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("placement");
        QTest::addColumn<int>("dropDown");
        QTest::newRow("1024x768") << QSize(1024, 768) << QRect(112, 84, 800, 600) << 350;
        QTest::newRow("800x600") << QSize(800, 600) << QRect(0, 0, 800, 600) << 300;
        // One pixel above 640 the frame is already 800 wide and hangs over the screen's edges. The
        // half is taken first, in whole numbers: 641 / 2 is 320, less 400 is -80.
        QTest::newRow("641 wide") << QSize(641, 480) << QRect(-80, -60, 800, 600) << 300;
        QTest::newRow("640x480") << QSize(640, 480) << QRect(0, 0, 640, 480) << 250;
        QTest::newRow("1280x1024") << QSize(1280, 1024) << QRect(240, 212, 800, 600) << 350;
    }

    void defaultPlacement() {
        QFETCH(QSize, screen);
        QFETCH(QRect, placement);
        QFETCH(int, dropDown);
        QCOMPARE(CMainFrame::DefaultPlacement(screen), placement);
        // The profile holds no placement in this test, so the stored placement falls back to the
        // default one.
        QCOMPARE(CMainFrame::Placement(screen), placement);
        QCOMPARE(CMainFrame::DropDownWidth(screen.width()), dropDown);
    }

    void storedPlacement_data() {
        QTest::addColumn<QStringList>("values");  // x, y, width, height
        QTest::addColumn<QRect>("placement");
        QTest::newRow("all set") << QStringList{"30", "40", "700", "500"}
                                 << QRect(30, 40, 700, 500);
        // A 0 counts as not set, and one such value discards all four, so a window stored at the
        // very left edge opens at the default place.
        QTest::newRow("x is 0") << QStringList{"0", "40", "700", "500"} << QRect(112, 84, 800, 600);
        QTest::newRow("not a number")
            << QStringList{"30", "forty", "700", "500"} << QRect(112, 84, 800, 600);
        // The null string makes the test skip writing this key, which then reads as 0 and has the
        // same effect as the rows above.
        QTest::newRow("height missing")
            << QStringList{"30", "40", "700", QString()} << QRect(112, 84, 800, 600);
    }

    void storedPlacement() {
        QFETCH(QStringList, values);
        QFETCH(QRect, placement);
        const QStringList keys{"x", "y", "width", "height"};
        for (int i = 0; i < 4; ++i)
            if (!values[i].isNull())
                m_profile->WriteProfileString(QStringLiteral("Settings"), keys[i], values[i]);
        // The screen size is fixed here, so the fallback rows can expect the default 112, 84, 800,
        // 600 on any machine.
        QCOMPARE(CMainFrame::Placement(QSize(1024, 768)), placement);
    }

    void placementNotTakenWhileMinimised() {
        CPIMApp& app = makeApp();
        QVERIFY(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        frame->move(30, 40);
        frame->resize(700, 500);
        // The frame takes its size down when the resize event arrives, so the test waits for that
        // before it minimises.
        QTRY_COMPARE(frame->WindowRect.size(), QSize(700, 500));
        frame->setWindowState(Qt::WindowMinimized);
        // Plays the small size a minimised window may be given. WindowRect has to keep the former
        // one, or the program would open that small next time.
        frame->resize(160, 30);
        QCOMPARE(frame->WindowRect.size(), QSize(700, 500));
        QVERIFY(run(57665));  // exit
        QVERIFY(!frame->isVisible());
        // The placement is written to the profile here, after the exit command has hidden the
        // frame, so the profile is read only below this call.
        app.ExitInstance();
        QCOMPARE(m_profile->GetProfileInt("Settings", "width", 0), 700);
        QCOMPARE(m_profile->GetProfileInt("Settings", "height", 0), 500);
        QCOMPARE(m_profile->GetProfileInt("Settings", "x", 0), 30);
        QCOMPARE(m_profile->GetProfileInt("Settings", "y", 0), 40);
    }

    void frameStartsWithLauncher() {
        CPIMApp& app = started();
        CMainFrame* frame = app.MainFrame();
        QVERIFY(ActiveModuleView);
        // Slot 0 of the table belongs to the launcher. The table, the pane and the active view
        // have to name the same object after each switch.
        QCOMPARE(ActiveModuleView, app.ViewTable[0]);
        QCOMPARE(frame->PaneView(), ActiveModuleView);
        QCOMPARE(frame->ShownMenu(), 164);
        QVERIFY(Shown(frame->LauncherToolbar));
        QVERIFY(!Shown(frame->ModuleToolbar()) && !Shown(frame->FormatBar()) &&
                !Shown(frame->CategoryBar()));
        QVERIFY(app.Router().action(CMainFrame::ID_VIEW_TOOLBAR)->isChecked());
        QCOMPARE(frame->windowTitle(), ResourceBundle::LoadString(59672));
        QCOMPARE(frame->PaneWidth(1), 48);
        QCOMPARE(frame->PaneWidth(4), 128);
        QCOMPARE(frame->CategoryBar()->PrimaryList->objectName(), QStringLiteral("159"));
        // Module commands: the launcher's own is off; the appointments open their own view.
        QVERIFY(!app.Router().isEnabled(32792));
        QVERIFY(app.Router().isEnabled(32794));
        QVERIFY(app.Router().isEnabled(32795));
        // This command opens the appointments of one entry, so it stays off until CurrentEntryID
        // is other than 0.
        QVERIFY(!app.Router().isEnabled(33062));
        CurrentEntryID = 4;
        QVERIFY(app.Router().isEnabled(33062));
    }

    void switchingMakesViewsAnew() {
        CPIMApp& app = started();
        CMainFrame* frame = app.MainFrame();
        CMVView* launcher = ActiveModuleView;

        // Text left by the old module, there to show that the switch clears the pane.
        frame->SetPaneText(4, QStringLiteral("3 of 9"));
        QVERIFY(run(32794));  // notepad
        // A guarded pointer that turns null when the view is destroyed, so the test can watch for
        // the deletion without touching freed memory.
        QPointer<TestView> notepad = Active();
        QVERIFY(notepad);
        QCOMPARE(notepad->ModuleId, 2);
        QCOMPARE(notepad->initialUpdates, 1);
        QCOMPARE(app.ViewTable[2], notepad.data());
        QCOMPARE(frame->PaneView(), notepad.data());
        QVERIFY(frame->PaneText(4).isEmpty());
        QCOMPARE(frame->windowTitle(), ResourceBundle::LoadString(59666));
        QCOMPARE(frame->ShownMenu(), 120);
        QVERIFY(!app.Router().isEnabled(32794));
        QVERIFY(app.Router().isEnabled(32792));
        // Taken now, because the view is gone by the time it is compared with its successor.
        const int firstSerial = notepad->serial;

        QVERIFY(run(33071));  // diary
        QCOMPARE(notepad->hides, 1);
        // The slot is emptied at once, while the object itself is deleted later from the event
        // loop; hence the waiting check on the next line.
        QCOMPARE(app.ViewTable[2], nullptr);
        QTRY_VERIFY(!notepad);
        QCOMPARE(Active()->ModuleId, 7);

        QVERIFY(run(32794));  // notepad again: a new object
        QVERIFY(Active()->serial > firstSerial);
        QCOMPARE(Active()->ModuleId, 2);

        QVERIFY(run(32792));  // the launcher is kept
        // Other modules lose their view when they are left. The launcher's lives on and is put in
        // front again.
        QCOMPARE(ActiveModuleView, launcher);
        QCOMPARE(frame->PaneView(), launcher);
        QCOMPARE(app.ViewTable[2], nullptr);
        QCOMPARE(frame->ShownMenu(), 164);
    }

    void failedModuleOpenTakesTheWaitCursorDown_data() {
        QTest::addColumn<bool>("database");
        QTest::newRow("database error") << true;
        QTest::newRow("other exception") << false;
    }

    void failedModuleOpenTakesTheWaitCursorDown() {
        QFETCH(bool, database);
        // The flag is captured by value, since the factory stays registered after this function
        // has returned. init() registers the ordinary view again before the next test.
        RegisterModuleView(2, [database] { return new FailingView(database); });
        started();
        QVERIFY(!QGuiApplication::overrideCursor());
        // Whether the command counts as executed is not tested. What matters is that no wait
        // cursor stays on and that exactly one message is shown.
        run(32794);  // notepad
        QVERIFY(!QGuiApplication::overrideCursor());
        // The error reached the user rather than being swallowed.
        QCOMPARE(m_msgs->count(), 1);
        if (database) QVERIFY(m_msgs->last().text.contains(QStringLiteral("NoSuchTable")));
    }

    void titlesComposedInOnePass() {
        CPIMApp& app = started();
        CMainFrame* frame = app.MainFrame();
        // The name holds a placeholder on purpose: if the title were filled in steps, the %1 in
        // the name would be replaced too. The tags have to come through as plain text.
        OwnerName = QStringLiteral("%1 <b>Lee");
        // Command 33062 is disabled while this is 0, and run() would then return false.
        CurrentEntryID = 9;
        QVERIFY(run(33062));
        QCOMPARE(frame->windowTitle(),
                 ResourceBundle::LoadString(59667) + QStringLiteral(": %1 <b>Lee"));
        QVERIFY(run(32792));
        QCOMPARE(frame->windowTitle(),
                 ResourceBundle::LoadString(59671) + QStringLiteral(": %1 <b>Lee"));
        OwnerName.clear();
        // Without an owner the launcher has a title text of its own, 59672, and not 59671 with an
        // empty name behind the colon.
        QCOMPARE(CMainFrame::ModuleTitle(0), ResourceBundle::LoadString(59672));
    }

    void barsPerModule() {
        CPIMApp& app = started();
        CMainFrame* f = app.MainFrame();
        auto bars = [f] {
            // One digit for each bar, in the order format bar, category bar, module toolbar,
            // launcher toolbar. "0110" thus means a module that shows its category bar and its
            // toolbar.
            return QString("%1%2%3%4")
                .arg(Shown(f->FormatBar()))
                .arg(Shown(f->CategoryBar()))
                .arg(Shown(f->ModuleToolbar()))
                .arg(Shown(f->LauncherToolbar));
        };
        QAction* format = app.Router().action(CMainFrame::ID_VIEW_FORMATBAR);
        QAction* category = app.Router().action(CMainFrame::ID_VIEW_CATEGORYBAR);

        QVERIFY(run(33000));  // address book, first opening
        QCOMPARE(bars(), QStringLiteral("0110"));
        QVERIFY(!format->isChecked() && category->isChecked());
        QVERIFY(!app.Router().isEnabled(CMainFrame::ID_VIEW_FORMATBAR));

        QVERIFY(run(32794));  // notepad
        QCOMPARE(bars(), QStringLiteral("1110"));
        // The choice is kept for this module alone. The notepad still has its format bar hidden
        // after the visits to the security settings and the diary, while the diary opens with its
        // own showing.
        QVERIFY(run(CMainFrame::ID_VIEW_FORMATBAR));  // hide the format bar in the notepad
        QCOMPARE(bars(), QStringLiteral("0110"));
        QVERIFY(!format->isChecked());

        QVERIFY(run(33007));  // security settings: launcher toolbar only
        // The security settings share the launcher's menu and its toolbar, so none of the record
        // bars show.
        QCOMPARE(f->ShownMenu(), 164);
        QCOMPARE(bars(), QStringLiteral("0001"));
        QVERIFY(run(32794));
        QCOMPARE(bars(), QStringLiteral("0110"));

        QVERIFY(run(33071));  // diary keeps its own choice
        QCOMPARE(bars(), QStringLiteral("1110"));
        QVERIFY(run(CMainFrame::ID_VIEW_CATEGORYBAR));
        QCOMPARE(bars(), QStringLiteral("1010"));
        // Hiding the category bar in the diary leaves the to-do list as it was, and coming back to
        // the diary finds it hidden again.
        QVERIFY(run(33086));  // to-do shows its category bar
        QCOMPARE(bars(), QStringLiteral("1110"));
        QVERIFY(run(33071));
        QCOMPARE(bars(), QStringLiteral("1010"));
        QVERIFY(!category->isChecked());
        QVERIFY(run(32794));
        QCOMPARE(bars(), QStringLiteral("0110"));
        QVERIFY(run(33000));  // address book never shows the format bar
        QCOMPARE(bars(), QStringLiteral("0110"));

        // Toggling in the launcher's menu has no record to change.
        QVERIFY(run(32792));
        QCOMPARE(bars(), QStringLiteral("0001"));
        QVERIFY(!app.Router().isEnabled(CMainFrame::ID_VIEW_CATEGORYBAR));
    }

    // The format bar belongs to the four journals: modules 1 and 3 never enable its command,
    // the others do while their view has a record or adds one.
    void formatBarPerModule_data() {
        QTest::addColumn<int>("module");
        QTest::addColumn<bool>("shown");    // on the module's first opening
        QTest::addColumn<bool>("enabled");  // with a record, or adding one on an empty view
        // Whether the bar shows and whether its command is enabled are separate questions: modules
        // 0 and 5 open without the bar although the rule for the command lets it through.
        QTest::newRow("0 launcher") << 0 << false << true;
        QTest::newRow("1 address book") << 1 << false << false;
        QTest::newRow("2 notepad") << 2 << true << true;
        QTest::newRow("3 appointments") << 3 << false << false;
        QTest::newRow("5 security") << 5 << false << true;
        QTest::newRow("6 communications") << 6 << true << true;
        QTest::newRow("7 diary") << 7 << true << true;
        QTest::newRow("8 to-do") << 8 << true << true;
    }

    void formatBarPerModule() {
        QFETCH(int, module);
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        // init() leaves this module out, and the row for the appointments needs a recording view
        // as well.
        RegisterModuleView(3, [] { return new TestView; });
        CPIMApp& app = started();
        // A failed check leaves the function at once, so the guard puts this program-wide mode
        // back on each way out; otherwise the following tests would start in the middle of an
        // edit.
        const auto editNone = qScopeGuard([] { EditMode = EditNone; });
        CurrentEntryID = 4;
        // From a journal, whose format bar shows, unless the journal is the module itself.
        if (module != 7) app.MainFrame()->SwitchModule(7);
        app.MainFrame()->SwitchModule(module);
        QVERIFY(Active());
        QCOMPARE(Active()->ModuleId, module);
        QCOMPARE(Shown(app.MainFrame()->FormatBar()), shown);

        const auto formatBarOn = [&] {
            return app.Router().isEnabled(CMainFrame::ID_VIEW_FORMATBAR);
        };
        EditMode = EditBrowsing;
        QCOMPARE(formatBarOn(), enabled);
        // An empty view has nothing to format, so the command goes off even where the module
        // allows it. Adding a record, below, outweighs the emptiness but does not bring in modules
        // 1 and 3.
        Active()->empty = true;
        QVERIFY(!formatBarOn());
        EditMode = EditAdding;
        QCOMPARE(formatBarOn(), enabled);
    }

    void missingStyleRowsStillSwitch() {
        CPIMApp& app = started();
        // Takes away the colours and the font stored for module 5, the module opened next. The
        // switch has to go through with the default colours and without a message.
        app.Document()->Database.ExecuteSQL(
            QStringLiteral("DELETE * FROM [Colors] WHERE [cID] = 5"));
        app.Document()->Database.ExecuteSQL(
            QStringLiteral("DELETE * FROM [Fonts] WHERE [cID] = 5"));
        QVERIFY(run(33007));
        QCOMPARE(ActiveModuleView->ModuleId, 5);
        QCOMPARE(ColorScheme, DefaultColorScheme());
        QCOMPARE(m_msgs->count(), 0);
    }

    void recordBarsBuiltLaterKeepTheirPlaces() {
        CPIMApp& app = started();
        CMainFrame* f = app.MainFrame();
        // The launcher shows none of them: they are made at the first need.
        QVERIFY(!f->RecordBarsBuilt());
        QFont font(f->font());
        // Any size other than the start font's will do; the difference is what shows later that
        // the bars took the view font.
        font.setPointSize(font.pointSize() + 5);
        f->SetViewFont(font);
        QVERIFY(run(32794));
        QVERIFY(f->RecordBarsBuilt());
        QVERIFY(Shown(f->ModuleToolbar()) && Shown(f->CategoryBar()) && !Shown(f->LauncherToolbar));
        // A view font set before they existed is theirs too.
        for (QComboBox* list : {f->CategoryBar()->PrimaryList, f->CategoryBar()->SecondaryList,
                                f->FormatBar()->FontNameList, f->FormatBar()->FontSizeList})
            QCOMPARE(list->font(), font);
        // The module toolbar in the launcher toolbar's row, before it; the format bar and the
        // category bar each in a row of its own below, in that order.
        QVERIFY(run(32792));
        // The launcher view shows only its own toolbar. The module toolbar is put beside it by
        // hand, since positions can be compared only when both are laid out.
        f->ModuleToolbar()->show();
        // The new layout is done in the event loop, and the coordinates read below would otherwise
        // be the old ones.
        QTest::qWait(20);
        for (QToolBar* bar :
             {f->ModuleToolbar(), f->LauncherToolbar, static_cast<QToolBar*>(f->FormatBar()),
              static_cast<QToolBar*>(f->CategoryBar())})
            QCOMPARE(f->toolBarArea(bar), Qt::TopToolBarArea);
        QCOMPARE(f->ModuleToolbar()->y(), f->LauncherToolbar->y());
        QVERIFY(f->ModuleToolbar()->x() < f->LauncherToolbar->x());
        QVERIFY(!f->toolBarBreak(f->LauncherToolbar));
        QVERIFY(f->toolBarBreak(f->FormatBar()));
        QVERIFY(f->toolBarBreak(f->CategoryBar()));
    }

    void categoryListsFollowTheFrameWidth() {
        CPIMApp& app = started();
        CMainFrame* f = app.MainFrame();
        QVERIFY(run(32794));
        // A negative height, of which the size without the sign counts: the lists become 16 + 6 =
        // 22 high.
        ActiveModuleView->LineHeight = -16;
        f->resize(1000, 700);
        QTest::qWait(20);
        QToolButton* first = nullptr;
        // Takes the first action whose widget is a tool button, as the bar also holds the lists.
        // Its width serves as the unit for the rest.
        for (QAction* a : f->CategoryBar()->actions())
            if ((first = qobject_cast<QToolButton*>(f->CategoryBar()->widgetForAction(a)))) break;
        QVERIFY(first);
        const int b = first->width();
        QVERIFY(b > 0);
        // Each list takes half the frame less three button widths. A frame 1000 wide with buttons
        // of 24 gives 500 - 72 = 428.
        const int listWidth = f->width() / 2 - 3 * b;
        for (QComboBox* list : {f->CategoryBar()->PrimaryList, f->CategoryBar()->SecondaryList}) {
            QCOMPARE(list->size(), QSize(listWidth, 16 + 6));
            // The dropped list reaches about half the screen down.
            const int screenHalf = f->screen()->geometry().height() / 2;
            const int item = list->fontMetrics().height() + 4;
            // The two checks together fix the number of rows at the largest that fits. With half a
            // screen of 400 and rows of 20 it must be 20, since 21 rows would need 420.
            QVERIFY(list->maxVisibleItems() * item <= screenHalf);
            QVERIFY((list->maxVisibleItems() + 1) * item > screenHalf);
        }
        // Every button of the category and format bars takes b by the list height.
        for (QToolBar* bar :
             {static_cast<QToolBar*>(f->CategoryBar()), static_cast<QToolBar*>(f->FormatBar())})
            for (QAction* a : bar->actions())
                if (auto* tb = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                    QCOMPARE(tb->size(), QSize(b, 22));
    }

    // Sizes that a layout must not change: every button of the category and format bars, the
    // four lists, and whether either bar has folded something into its overflow.
    static QStringList barSizes(CMainFrame* f) {
        QStringList out;
        for (QToolBar* bar :
             {static_cast<QToolBar*>(f->CategoryBar()), static_cast<QToolBar*>(f->FormatBar())}) {
            for (QAction* a : bar->actions())
                if (auto* tb = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                    out << QStringLiteral("%1:%2x%3")
                               .arg(a->objectName())
                               .arg(tb->width())
                               .arg(tb->height());
            // This is the name Qt itself gives to the button that opens a toolbar's hidden part.
            // It exists even when everything fits, so its visibility is noted and not its
            // presence.
            for (QWidget* w : bar->findChildren<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
                out << QStringLiteral("overflow:%1").arg(w->isVisible());
        }
        for (QComboBox* list : {f->CategoryBar()->PrimaryList, f->CategoryBar()->SecondaryList,
                                f->FormatBar()->FontNameList, f->FormatBar()->FontSizeList})
            out << QStringLiteral("list:%1x%2:%3")
                       .arg(list->width())
                       .arg(list->height())
                       .arg(list->isVisible());
        return out;
    }

    void barSizesStableUnderLayouts_data() {
        QTest::addColumn<QString>("style");
        QTest::newRow("default") << QString();
        QTest::newRow("Fusion") << QStringLiteral("Fusion");
    }

    void barSizesStableUnderLayouts() {
        QFETCH(QString, style);
        // The name is kept rather than the style object, because setting another style deletes the
        // current one.
        const QString before = QApplication::style()->name();
        if (!style.isEmpty()) QApplication::setStyle(style);
        auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
        CPIMApp& app = started();
        CMainFrame* f = app.MainFrame();
        f->resize(800, 600);
        f->show();
        QVERIFY(run(32794));  // notepad: category and format bars
        QTest::qWait(20);
        const QStringList first = barSizes(f);
        // The first state has to be a good one, or the comparison at the end would only prove that
        // a folded bar stays folded.
        QVERIFY(!first.contains(QStringLiteral("overflow:1")));
        for (QComboBox* list : {f->CategoryBar()->PrimaryList, f->FormatBar()->FontSizeList})
            QVERIFY(list->isVisible());
        // Each round changes the module and the width by one pixel, so the bars are laid out again
        // each time. The last round, 29, is odd and ends in the notepad at 800, just where the
        // first sizes were taken.
        for (int i = 0; i < 30; ++i) {
            QVERIFY(run(i % 2 ? 32794 : 33071));  // notepad, diary
            f->resize(i % 2 ? 800 : 801, 600);
            QTest::qWait(1);
        }
        QCOMPARE(ActiveModuleView->ModuleId, 2);
        QTest::qWait(20);
        QCOMPARE(barSizes(f), first);
    }

    void categoryBarHasBothShowButtons() {
        CPIMApp& app = started();
        CMainFrame* f = app.MainFrame();
        QVERIFY(run(32794));
        f->show();
        // Positions 0 and 3 are both the show command, each a button of its own.
        QList<QToolButton*> shows;
        // The two buttons share a command, so they are found by the command id kept in the
        // action's data. Asking the router for the command's action could give only one.
        for (QAction* a : f->CategoryBar()->actions())
            if (a->data().toInt() == CMainFrame::ID_SHOW_CATEGORY)
                if (auto* tb = qobject_cast<QToolButton*>(f->CategoryBar()->widgetForAction(a)))
                    shows << tb;
        QCOMPARE(shows.size(), 2);
        QVERIFY(shows[0]->defaultAction() != shows[1]->defaultAction());
        const QList<QAction*> order = f->CategoryBar()->actions();
        QCOMPARE(order.indexOf(shows[0]->defaultAction()), 0);
        QCOMPARE(order.indexOf(shows[1]->defaultAction()), 3);
        for (QToolButton* b : shows) {
            // Cleared for each button, so a click that sent the command twice would show as two
            // codes.
            Active()->broadcasts.clear();
            QVERIFY(b->isEnabled());
            QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(Active()->broadcasts, QList<int>{11});
        }
        // Both follow the command's rule.
        EditMode = EditAdding;
        // Changing EditMode does not touch the buttons by itself; updateActions() applies the
        // rules to them.
        app.Router().updateActions();
        QVERIFY(!shows[0]->isEnabled() && !shows[1]->isEnabled());
        EditMode = EditNone;
        app.Router().updateActions();
        QVERIFY(shows[0]->isEnabled() && shows[1]->isEnabled());
    }

    // Every command of the View and Format menus and of the format bar, by module and state.
    void viewAndFormatCommandsFollowTheirRules() {
        ScriptedDialogs dialogs;
        // Declared after the dialogs it points to, so it is taken away before they are.
        DialogsScope dialogScope(&dialogs);
        // An empty factory brings back the program's own view for the module.
        RegisterModuleView(2, {});  // the real notepad
        CPIMApp& app = started();
        CommandRouter& router = app.Router();
        CMainFrame* f = app.MainFrame();
        const QList<int> formats = {33099, 33100, 33101, 33102, 33108, 33109, 33110, 33111, 33112};
        // One digit for each id in the order given, so a wrong rule can be read off by its place.
        // Nine format commands and the apply button make the ten digits compared below.
        auto enabled = [&](const QList<int>& ids) {
            QString out;
            for (int id : ids) out += router.isEnabled(id) ? u'1' : u'0';
            return out;
        };
        const QList<int> view = {59392, 33128, 33129, 33001, 33002};
        const QList<int> bar = {CFontBar::ApplyCommand};

        // The launcher: colours and font are not its own.
        QCOMPARE(enabled({59392, 33129, 33001, 33002}), QStringLiteral("1000"));

        // An empty notepad, not adding: nothing to format.
        QVERIFY(run(32794));
        QVERIFY(ActiveModuleView->IsEmpty());
        QCOMPARE(EditMode, EditNone);
        // The second digit, 33128, is the only one that is off; it turns on below as soon as a
        // record is being added.
        QCOMPARE(enabled(view), QStringLiteral("10111"));
        QCOMPARE(enabled(formats + bar), QString(10, u'0'));
        router.updateActions();
        QVERIFY(!f->FormatBar()->FontNameList->isEnabled());
        // A disabled command is refused even when it is sent directly, and not just greyed in the
        // menu.
        for (int id : formats) QVERIFY(!run(id));
        // Adding a record: the format commands, the apply button and its lists come on.
        EditMode = EditAdding;
        QCOMPARE(enabled(formats + bar), QString(10, u'1'));
        QCOMPARE(enabled(view), QStringLiteral("11111"));
        router.updateActions();
        QVERIFY(f->FormatBar()->FontNameList->isEnabled());
        QVERIFY(f->FormatBar()->FontSizeList->isEnabled());
        EditMode = EditNone;

        // A view that shows a record and binds no format command: the frame forwards them.
        QVERIFY(run(33071));  // diary
        TestView* diary = Active();
        QCOMPARE(enabled(formats + bar), QString(10, u'1'));
        for (int id : formats) QVERIFY(run(id));
        // The codes stand in the order of formats, so 33099 sends 17 and 33108 sends 25. They do
        // not rise with the ids, and a view has to go by this pairing.
        QCOMPARE(diary->broadcasts, (QList<int>{17, 18, 19, 20, 25, 21, 22, 23, 24}));
        // The apply button hands the lists' choice on.
        diary->broadcasts.clear();
        f->FormatBar()->FontNameList->setCurrentIndex(0);
        f->FormatBar()->FontSizeList->setCurrentIndex(f->FormatBar()->FontSizeList->findText("12"));
        router.updateActions();
        // The button belongs to the router's action for the command, so a click goes through the
        // same rule and handler as any other command.
        QWidget* apply = f->FormatBar()->widgetForAction(router.action(CFontBar::ApplyCommand));
        QVERIFY(apply && apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(diary->broadcasts, QList<int>{26});
        // The code tells the view only that something was chosen; the size itself is picked up
        // from this shared variable.
        QCOMPARE(FontBarSize, 12);

        // Colours and font reach their dialogs.
        dialogs.onExec(QStringLiteral("174"), [](QDialog& d) {
            d.reject();
            return int(QDialog::Rejected);
        });
        QVERIFY(run(33001));
        // No font plays a cancelled dialog. Only the fact that the dialog was reached is checked.
        dialogs.queueFont(std::nullopt);
        QVERIFY(run(33002));
        QCOMPARE(dialogs.asked(), (QStringList{"174", "font"}));

        // The address book: no format commands, whatever it shows.
        QVERIFY(run(33000));
        QCOMPARE(enabled(formats + bar), QString(10, u'0'));
        QCOMPARE(enabled(view), QStringLiteral("10111"));
        RegisterModuleView(2, [] { return new TestView; });
    }

    void securityViewTakesTheFocusInItsFirstField() {
        RegisterModuleView(5, {});  // the real security view
        CPIMApp& app = started();
        CMainFrame* f = app.MainFrame();
        f->show();
        // Qt has a focus widget only in the active window, so the frame has to become active
        // before the security view opens.
        QVERIFY(QTest::qWaitForWindowActive(f));
        QVERIFY(run(33007));
        QTRY_VERIFY(QApplication::focusWidget());
        // Controls carry their numeric id as object name, so "1000" is the field with that id.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("1000"));
        RegisterModuleView(5, [] { return new TestView; });
    }

    void categoryBarHandlers() {
        FakeManagers managers;
        // Set before the start, so the program's own managers are not the ones the bar works with.
        SetCategoryBarManagers(&managers);
        CPIMApp& app = started();
        CMainFrame* f = app.MainFrame();
        QVERIFY(run(32794));
        TestView* view = Active();
        // Filling an empty list selects its first item, so both lists now stand at index 0, the
        // selection the frame already knows.
        for (QComboBox* list : {f->CategoryBar()->PrimaryList, f->CategoryBar()->SecondaryList})
            list->addItems({"All", "Work", "Home"});

        // Nothing has changed, so neither the managers nor the view may hear of it.
        f->OnCategoryChange();  // the same selection again
        QVERIFY(managers.calls.isEmpty());
        QVERIFY(view->broadcasts.isEmpty());

        f->CategoryBar()->SecondaryList->setCurrentIndex(2);
        f->OnCategoryChange();
        // The letter tells the list, primary or secondary, then come the module and the chosen
        // index: secondary list of module 2, item 2.
        QCOMPARE(managers.calls, QStringList{"s2:2"});
        QCOMPARE(view->broadcasts, QList<int>{6});

        managers.calls.clear();
        f->CategoryBar()->PrimaryList->setCurrentIndex(1);
        f->OnCategoryChange();
        // A new primary category sets the secondary choice back to 0 and has the secondary list
        // filled anew, as the old choice belonged to the former primary. The view hears of it
        // once; the other 6 below is from the step before.
        QCOMPARE(managers.calls, (QStringList{"p2:1", "s2:0", "r2"}));
        QCOMPARE(view->broadcasts, (QList<int>{6, 6}));

        // The show command has to drop the current record before it tells the view, so any value
        // other than 0 serves here.
        CurrentNotepadID = 12;
        QVERIFY(run(CMainFrame::ID_SHOW_CATEGORY));
        QCOMPARE(CurrentNotepadID, 0L);
        QCOMPARE(view->broadcasts.last(), 11);
        EditMode = EditAdding;
        QVERIFY(!app.Router().isEnabled(CMainFrame::ID_SHOW_CATEGORY));
        EditMode = EditNone;

        managers.calls.clear();
        ReloadCategoryManagers();
        // Each module's managers are initialised and then loaded before the next module's turn.
        // The order is fixed, with 7 ahead of 6.
        QCOMPARE(managers.calls, (QStringList{"i1", "l1", "i2", "l2", "i3", "l3", "i7", "l7", "i6",
                                              "l6", "i8", "l8"}));
    }

    void launchesGoThroughTheLauncher() {
        RecordingLauncher launcher;
        Launcher::setCurrent(&launcher);
        CPIMApp& app = makeApp();
        QVERIFY(app.InitInstance());

        QCOMPARE(app.ShellOpen(QStringLiteral("https://example.org/a b")), 0);
        QCOMPARE(launcher.starts().size(), 1);
        // The address goes out as a single argument with its blank encoded, so it cannot fall
        // apart into two.
        QCOMPARE(launcher.starts().last().args, QStringList{"https://example.org/a%20b"});

        QCOMPARE(app.SendMailTo(QStringLiteral("ann&x@example.org?cc=b@c")), 0);
        QCOMPARE(launcher.starts().size(), 2);
        QCOMPARE(launcher.starts().last().args.size(), 1);
        QVERIFY(launcher.starts().last().args.first().startsWith(QStringLiteral("mailto:")));
        // The address comes from stored data. A question mark left in it would begin the header
        // part of the mail link and add a copy to someone else.
        QVERIFY(!launcher.starts().last().args.first().contains(u'?'));
        QCOMPARE(m_msgs->count(), 0);

        // A target from stored data that is not a web or FTP address is never started.
        // It says so in its own words, not that something could not be started.
        QCOMPARE(app.ShellOpen(QStringLiteral("/bin/sh -c reboot")), 1);
        // Still the two from before: the refused target did not reach the launcher at all.
        QCOMPARE(launcher.starts().size(), 2);
        QCOMPARE(m_msgs->last().id, IDS_LAUNCH_REFUSED);
        QCOMPARE(m_msgs->last().flags, 0x10u);
        QVERIFY(!m_msgs->last().text.isEmpty());
        QVERIFY(m_msgs->last().text != ResourceBundle::LoadString(51460));

        // From here on the launcher reports failure, so accepted targets give the ordinary message
        // 51460 and the result 1, one box for each attempt.
        launcher.setStartsSucceed(false);
        m_msgs->clear();
        QCOMPARE(app.ShellOpen(QStringLiteral("ftp://example.org")), 1);
        QCOMPARE(app.SendMailTo(QStringLiteral("ann@example.org")), 1);
        QCOMPARE(m_msgs->count(), 2);
        QCOMPARE(m_msgs->last().id, 51460u);

        m_msgs->setNextAnswer(IDCANCEL);
        // The user's answer comes back unchanged, and the flags reach the message service as they
        // were given.
        QCOMPARE(app.MessageBoxId(51492, 0x21), IDCANCEL);
        QCOMPARE(m_msgs->last().text, ResourceBundle::LoadString(51492));
        QCOMPARE(m_msgs->last().flags, 0x21u);
    }

    void documentOwnsTheConnection() {
        {
            CPIMDoc doc;
            // The constructor publishes the document and its database in the shared pointers, and
            // the destructor, run at the end of this block, sets both to null. The connection is
            // not open until someone opens a file.
            QCOMPARE(CurrentDocument, &doc);
            QCOMPARE(CurrentDatabase, &doc.Database);
            QVERIFY(!doc.Database.IsOpen());
        }
        QCOMPARE(CurrentDocument, nullptr);
        QCOMPARE(CurrentDatabase, nullptr);
    }

    // Reading skips blanks and tabs in front, takes one sign and stops at the first character that
    // is no digit: "12abc" gives 12 and "1 2" gives 1. With no digits at all the result is 0, not
    // an error.
    void ddxLongSave_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long>("value");
        QTest::newRow("blank then -42") << " -42" << -42L;
        QTest::newRow("digits then letters") << "12abc" << 12L;
        QTest::newRow("letters") << "abc" << 0L;
        QTest::newRow("empty") << "" << 0L;
        QTest::newRow("plus and tab") << "\t+7" << 7L;
        QTest::newRow("sign alone") << "-" << 0L;
        QTest::newRow("blank inside") << "1 2" << 1L;
        QTest::newRow("largest") << "2147483647" << 2147483647L;
        // A number out of range stops at the nearest limit of 32 bits instead of wrapping round,
        // here one above the largest.
        QTest::newRow("beyond the range") << "2147483648" << 2147483647L;
        // The smallest value is written as a difference because 2147483648 does not fit a 32-bit
        // long, and the minus sign is applied only after the number is read.
        QTest::newRow("below the range") << "-99999999999" << -2147483647L - 1;
        // Only the first 30 characters are read: 29 zeros and a 5.
        QTest::newRow("40 characters") << QString(29, u'0') + "5" + QString(10, u'1') << 5L;
    }

    void ddxLongSave() {
        QFETCH(QString, text);
        QFETCH(long, value);
        QWidget form;
        auto* edit = new QLineEdit(&form);
        // DDX_Long looks the control up by its id, written as the object name, so this has to
        // match the 1311 passed below.
        edit->setObjectName(QStringLiteral("1311"));
        edit->setText(text);
        // None of the rows expects 99, so a value that was not stored would show.
        long member = 99;
        // True means saving, from the control into the variable; ddxLongLoad() passes false for
        // the other direction.
        CDataExchange dx(&form, true);
        DDX_Long(&dx, 1311, member);
        QCOMPARE(member, value);
        // The exchange remembers the control it handled last, which is how a failed check can find
        // the field to return to.
        QCOMPARE(dx.m_pPrepared, edit);
    }

    void ddxLongLoad_data() {
        // The text carries no thousands separators, as the last row shows, so what is loaded can
        // be read back by the saving direction.
        QTest::addColumn<long>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << -42L << "-42";
        QTest::newRow("zero") << 0L << "0";
        QTest::newRow("large") << 1234567L << "1234567";
    }

    void ddxLongLoad() {
        QFETCH(long, value);
        QFETCH(QString, text);
        QWidget form;
        auto* edit = new QLineEdit(&form);
        edit->setObjectName(QStringLiteral("1311"));
        CDataExchange dx(&form, false);
        DDX_Long(&dx, 1311, value);
        QCOMPARE(edit->text(), text);
    }
};

QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
