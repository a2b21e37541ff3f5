// The frame's own commands and the about box, through the launcher seam.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <memory>

#include "app/CAboutDlg.h"
#include "app/CDataCentral.h"
#include "app/CMainFrame.h"
#include "app/CPIMApp.h"
#include "app/CPIMDoc.h"
#include "app/ModuleViews.h"
#include "app/StartupServices.h"
#include "categories/CFilterSheet.h"
#include "categories/CategoryIds.h"
#include "data/CurrentIds.h"
#include "data/Seed.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Launcher.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "platform/richtext/Rtf.h"
#include "support/ProgramFixture.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"
#include "ui/StringIds.h"

using namespace mv::gui;

namespace {

// Drives the frame's commands and the about box in a real CPIMApp and checks what they cause:
// program starts, messages, dialogs, captions and broadcasts. For each test, init() sets up the
// fixture, the recording launcher and the view factories; the test writes its profile entries and
// then calls started(), which builds the application and opens a database. Commands then go
// through the application's router by number, and the results are read back from the launcher, the
// fixture and the active view. Globals such as EditMode and CurrentNotepadID are shared with the
// program and outlive a test.
struct QuietStartup : IStartupServices {
    void StartSplash() override {}
    bool LoginPending() const override { return false; }
    void OpenLogin() override {}
    void StartTodoReminder() override {}
    void StartApptReminder() override {}
};

class TestView : public CMVView {
public:
    TestView() : CMVView(1000) { LineHeight = 16; }
    bool IsEmpty() override { return empty; }
    void OnBroadcast(int code) override { broadcasts << code; }
    bool empty = false;
    QList<int> broadcasts;
};

// Gives null while the active view is not a TestView, so a module registered in init() has to be
// opened before the result is dereferenced.
TestView* Active() { return dynamic_cast<TestView*>(ActiveModuleView); }

QString str(unsigned id) { return ResourceBundle::LoadString(int(id)); }

}  // namespace

class TestFrameCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<mv::test::ProgramFixture> m_fx;
    QuietStartup m_startup;
    RecordingLauncher m_launcher;
    std::unique_ptr<LauncherScope> m_launcherScope;
    std::unique_ptr<CPIMApp> m_app;

    // Profile entries a test depends on must be written before this call. The returned reference
    // is valid until cleanup() destroys m_app.
    CPIMApp& started() {
        // Path names the same folder that helpPath() builds on, which is why the help tests expect
        // their document there.
        m_fx->profile.WriteProfileString(QStringLiteral("7.6"), QStringLiteral("Path"),
                                         m_fx->dir.path());
        m_app = std::make_unique<CPIMApp>(CPIMApp::Options{
            QStringLiteral(MV_BUNDLE_DIR), m_fx->dir.filePath(QStringLiteral("sources.ini"))});
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // reference; qFatal ends the whole run instead.
        if (!m_app->InitInstance()) qFatal("start-up failed");
        const QString db = m_fx->dir.filePath(QStringLiteral("qorvel.mdb"));
        mv::data::MakeDatabaseFile(db);
        m_app->Document()->Database.OpenFile(db);
        return *m_app;
    }
    // True means the router carried the command out, not that a program started: 33003 still
    // returns true when nothing can be launched.
    bool run(int command) { return m_app->Router().execute(command); }
    bool enabled(int command) { return m_app->Router().isEnabled(command); }
    QString helpPath() const { return m_fx->dir.filePath(QStringLiteral("qorvel.rtf")); }
    // Keeps each argument as its own list element, so a comparison also proves that a path was
    // passed whole. With no start recorded it gives an empty list, and the comparison fails
    // instead of last() being called on an empty list.
    QStringList lastStart() const {
        if (m_launcher.starts().isEmpty()) return {};
        const auto& s = m_launcher.starts().last();
        return QStringList{s.program} + s.args;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The process id gives each running test process its own window class name, so parallel
        // runs do not share one.
        CMainFrame::SetWindowClassName(
            QStringLiteral("CMainFrame-frame-%1").arg(QCoreApplication::applicationPid()));
    }

    void init() {
        m_fx = std::make_unique<mv::test::ProgramFixture>();
        m_fx->installDialogs();
        m_fx->installStartup(&m_startup);
        // The launcher is a member that lives through all tests, so its recorded starts and
        // settings are reset here.
        m_launcher.clear();
        // The tests expect programs to be found while this list is empty. To have nothing
        // available they list a path such as /nowhere instead.
        m_launcher.setInstalled({});
        m_launcher.setStartsSucceed(true);
        m_launcherScope = std::make_unique<LauncherScope>(&m_launcher);
        // A command that opens one of these modules gets a TestView, which is what lets Active()
        // find it.
        for (int m : {1, 2, 5, 6, 7, 8}) RegisterModuleView(m, [] { return new TestView; });
    }

    void cleanup() {
        // The application goes first, while the launcher scope and the fixture it was started with
        // still exist.
        m_app.reset();
        m_launcherScope.reset();
        m_fx.reset();
    }

    // The help document is a real file that the install step puts into the installation
    // folder; the launcher's help button opens it in the user's viewer.
    void shippedHelpDocumentIsInstalledAndOpened() {
        QFile shipped(QStringLiteral(MV_HELP_DOCUMENT));
        QVERIFY2(shipped.open(QIODevice::ReadOnly), MV_HELP_DOCUMENT);
        const QByteArray rtf = shipped.readAll();
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QTextDocument doc;
        // Latin-1 maps each byte to one character, so no byte of the file is lost before parsing.
        QVERIFY(mv::richtext::fromRtf(doc, QString::fromLatin1(rtf)));
        QVERIFY(doc.toPlainText().contains(QStringLiteral("Categories")));
        QVERIFY(doc.toPlainText().contains(QStringLiteral("filter sheet")));

        // morvane-setup copies it into the installation folder.
        QDir root(m_fx->dir.filePath(QStringLiteral("home")));
        QVERIFY(root.mkpath(QStringLiteral("share")));
        QVERIFY(QFile::copy(shipped.fileName(), root.filePath("share/qorvel.rtf")));
        // One byte of content is enough for the setup program to finish with exit code 0 here.
        QFile db(root.filePath("share/qorvel.mdb"));
        QVERIFY(db.open(QIODevice::WriteOnly) && db.write("x") == 1);
        db.close();
        // The child keeps the normal environment, but its home, config and data folders point
        // below the fixture's folder, so the setup writes there and not into the user's own files.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath("data"));
        QProcess setup;
        setup.setProcessEnvironment(env);
        setup.start(QStringLiteral(MV_SETUP), {QStringLiteral("--share"), root.filePath("share")});
        // A timeout makes the first half false, so the exit code is read only after the process
        // has ended.
        QVERIFY(setup.waitForFinished(30000) && setup.exitCode() == 0);
        QFile installed(root.filePath("data/Tarnwick/Tarnwick Morvane/qorvel.rtf"));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), rtf);

        QVERIFY(QFile::copy(shipped.fileName(), helpPath()));
        CPIMApp& app = started();
        auto* launcher = dynamic_cast<CDataCentral*>(app.ViewTable[0]);
        QVERIFY(launcher);
        QTest::mouseClick(launcher->ButtonOf(1323), Qt::LeftButton);
        // Lets work queued by the click run before the recorded starts are read.
        QCoreApplication::processEvents();
        QCOMPARE(lastStart(), (QStringList{"/usr/bin/xdg-open", helpPath()}));
        QCOMPARE(m_launcher.starts().size(), 1);
        QCOMPARE(m_fx->messages.count(), 0);
    }

    void helpFallsBackToTheWordProcessor() {
        started();
        // No opener: the help document goes to the word processor, the path one argument.
        m_launcher.setInstalled({QStringLiteral("/usr/bin/abiword")});
        QVERIFY(enabled(33012));
        QVERIFY(run(33012));
        QCOMPARE(lastStart(), (QStringList{"/usr/bin/abiword", helpPath()}));
        // The fallback is not silent: the failed opener gives one message although the word
        // processor then starts.
        QCOMPARE(m_fx->messages.count(), 1);
        QCOMPARE(m_fx->messages.last().id, IDS_CANNOT_OPEN);
        // Nothing there: the message twice.
        m_launcher.setInstalled({QStringLiteral("/nowhere")});
        m_fx->messages.clear();
        QVERIFY(run(33012));
        // One message for the opener and one for the word processor; the log was cleared above, so
        // the count starts from zero.
        QCOMPARE(m_fx->messages.count(), 2);
        for (const auto& e : m_fx->messages.log()) {
            QCOMPARE(e.id, IDS_CANNOT_OPEN);
            QCOMPARE(e.flags, MB_OK | MB_ICONSTOP);
        }
    }

    void programsAndWebPage() {
        m_fx->profile.WriteProfileString(QStringLiteral("Settings"),
                                         QStringLiteral("WebPageAddress"),
                                         QStringLiteral("https://example.org/morvane"));
        started();
        for (int id : {32810, 33029, 33003, 33044}) QVERIFY(enabled(id));
        QVERIFY(run(32810));
        QCOMPARE(lastStart(), (QStringList{"/usr/bin/xdg-open", "https://example.org/morvane"}));
        QVERIFY(run(33029));
        QCOMPARE(m_launcher.starts().size(), 2);
        QVERIFY(run(33003));
        QCOMPARE(lastStart(), QStringList{"/usr/bin/gnome-calculator"});
        QVERIFY(run(33044));
        QCOMPARE(lastStart(), (QStringList{"/usr/bin/libreoffice", "--writer", helpPath()}));
        QCOMPARE(m_fx->messages.count(), 0);
        m_launcher.setInstalled({QStringLiteral("/nowhere")});
        QVERIFY(run(33003));
        QVERIFY(run(33044));
        // These two commands have no second program to try, so each adds one message, unlike the
        // help command's two.
        QCOMPARE(m_fx->messages.count(), 2);
        QCOMPARE(m_fx->messages.last().id, IDS_CANNOT_OPEN);
        QCOMPARE(m_fx->messages.last().flags, 0x10u);
    }

    void filterSheetCommand() {
        started();
        QString caption;
        int page = -1;
        // Runs in place of the modal loop and reads the sheet while it exists. It captures caption
        // and page by reference, so both must outlive every opening of the sheet.
        m_fx->dialogs.onExec(QStringLiteral("CFilterSheet"), [&](QDialog& d) {
            auto& sheet = static_cast<CFilterSheet&>(d);
            caption = sheet.windowTitle();
            page = sheet.Tabs()->currentIndex();
            return 0;
        });
        // The launcher and the security settings have no categories; the options sheet and
        // the date command are not there yet.
        QVERIFY(!enabled(33065));
        QVERIFY(!enabled(33066));
        QVERIFY(run(33007));
        QVERIFY(!enabled(33065));
        QVERIFY(run(32794));
        QVERIFY(enabled(33065) && enabled(33066));
        QVERIFY(!enabled(33127));
        // While a record is being added both sheet commands are refused. The mode is put back
        // afterwards because the later steps need the sheet to open.
        EditMode = EditAdding;
        QVERIFY(!enabled(33065));
        QVERIFY(!run(33066));
        EditMode = EditBrowsing;

        CurrentNotepadID = 42;
        // The %1 in the title must reach the caption unchanged. The expected text is therefore
        // joined with +, since a later arg() call would replace that marker.
        CurrentNotepadTitle = QStringLiteral("Shopping %1");
        QVERIFY(run(33065));
        QCOMPARE(caption, QStringLiteral("Notepad ") + str(IDS_RECORD_WORD) +
                              QStringLiteral(" 42, Shopping %1"));
        QCOMPARE(page, 0);
        // The current id is still 42, yet an empty view must give the no-record text instead of
        // the number.
        Active()->empty = true;
        QVERIFY(run(33066));
        QCOMPARE(
            caption,
            QStringLiteral("Notepad %1 %2").arg(str(IDS_RECORD_WORD), str(IDS_NO_RECORD_SHOWN)));
        QCOMPARE(page, 1);
        // Two openings, not three: the command refused during adding never reached the dialog.
        QCOMPARE(m_fx->dialogs.asked(), (QStringList{"CFilterSheet", "CFilterSheet"}));
        // The communications view names the record by its owner.
        QVERIFY(run(33000));
        CurrentEntryID = 3;
        OwnerName = QStringLiteral("Ann Lee");
        QVERIFY(run(33062));
        // The caption takes its number from the call, 9, and not from the entry, 3; only the name
        // comes from the owner.
        CurrentCallID = 9;
        QVERIFY(run(33065));
        QCOMPARE(caption, QStringLiteral("Communications %1 9, Ann Lee").arg(str(IDS_RECORD_WORD)));
    }

    // One box: a second command brings it back; Cancel only hides it; OK ends it and tells
    // the active view once.
    void aboutBox() {
        m_fx->profile.WriteProfileString(QStringLiteral("7.6"), QStringLiteral("Name"),
                                         QStringLiteral("Ann <b>Lee</b>"));
        CPIMApp& app = started();
        QVERIFY(run(32794));
        TestView* view = Active();
        QVERIFY(enabled(57664));
        QVERIFY(run(57664));
        CAboutDlg* box = app.AboutBox();
        QVERIFY(box && box->isVisible());
        QVERIFY(!box->isModal());
        QCOMPARE(box->objectName(), QStringLiteral("121"));
        QCOMPARE(box->UserNameText()->text(), QStringLiteral("Ann <b>Lee</b>"));
        // With QLabel's default automatic format the tags in the name would be rendered as bold
        // text instead of being shown.
        QCOMPARE(box->UserNameText()->textFormat(), Qt::PlainText);
        QCOMPARE(box->CompanyText()->text(), QStringLiteral("My Company"));
        const QRect m = app.MainFrame()->frameGeometry();
        // Each half is rounded down separately. With a frame at left 100, 800 wide, and a box 301
        // wide, x is 100 + 400 - 150 = 350, while halving the difference of 499 would give 349.
        QCOMPARE(box->pos(), QPoint(m.left() + m.width() / 2 - box->width() / 2,
                                    m.top() + m.height() / 2 - box->height() / 2));
        QVERIFY(run(57664));
        QCOMPARE(app.AboutBox(), box);
        // Counts the actual top-level windows, because AboutBox() returns one pointer and could
        // not reveal a second box.
        int boxes = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            boxes += qobject_cast<CAboutDlg*>(w) ? 1 : 0;
        QCOMPARE(boxes, 1);
        box->reject();
        QVERIFY(!box->isVisible());
        QVERIFY(view->broadcasts.isEmpty());
        QVERIFY(run(57664));
        QCOMPARE(app.AboutBox(), box);
        QVERIFY(box->isVisible());
        QTest::mouseClick(box->OkButton(), Qt::LeftButton);
        // A list of exactly one code shows that OK broadcasts once and that the earlier reject()
        // added nothing.
        QCOMPARE(view->broadcasts, QList<int>{Broadcast::AboutClosed});
        QVERIFY(!app.AboutBox());
        QVERIFY(run(57664));
        // After OK, box serves only as an address to compare with and is not dereferenced.
        QVERIFY(app.AboutBox() && app.AboutBox() != box);
    }
};

// The test class is declared in this source file, so its moc output has to be included here as
// well.
QTEST_MAIN(TestFrameCommands)
#include "tst_frame_commands.moc"
