// The whole program on a fresh installation folder: first login, the launcher's notepad
// button, a new note with a formatted body, and a restart that shows it again; the diary and
// the things to do opened from the launcher and from the frame's commands.
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>
#include <memory>

#include "app/CDataCentral.h"
#include "app/CMainFrame.h"
#include "app/CPIMApp.h"
#include "app/CUserLogin.h"
#include "app/Credentials.h"
#include "app/WorkerThreads.h"
#include "data/Seed.h"
#include "journals/CDiaryView.h"
#include "journals/CNotepadView.h"
#include "journals/CToDoView.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ListView.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Profile.h"
#include "platform/gui/ResourceBundle.h"
#include "support/ProgramFixture.h"
#include "ui/AppState.h"
#include "ui/CMsacal70.h"
#include "ui/CRichText.h"
#include "ui/FrameHost.h"

using namespace mv::gui;

namespace {

constexpr int kNotepadButton = 1324;
constexpr int kBold = 33099;

void clickDay(CMsacal70* calendar, int day) {
    auto* table = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(table);
    QAbstractItemModel* model = table->model();
    for (int r = 1; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            if (model->data(i).toInt() == day) {
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                  table->visualRect(i).center());
                return;
            }
        }
    QFAIL("day not on the page");
}

// The launcher in front, then its notepad button.
CNotepadView* openNotepad() {
    auto* launcher = dynamic_cast<CDataCentral*>(ActiveModuleView);
    if (!launcher) return nullptr;
    QTest::mouseClick(launcher->ButtonOf(kNotepadButton), Qt::LeftButton);
    // The button posts the module command; the switch happens when it is delivered.
    QTest::qWaitFor([] { return dynamic_cast<CNotepadView*>(ActiveModuleView) != nullptr; }, 5000);
    return dynamic_cast<CNotepadView*>(ActiveModuleView);
}

// The launcher in front, then one of its buttons; the view it opened.
CJournalView* openFromLauncher(int button) {
    auto* launcher = dynamic_cast<CDataCentral*>(ActiveModuleView);
    if (!launcher) return nullptr;
    QTest::mouseClick(launcher->ButtonOf(button), Qt::LeftButton);
    if (!QTest::qWaitFor([] { return dynamic_cast<CJournalView*>(ActiveModuleView) != nullptr; },
                         5000))
        return nullptr;
    return dynamic_cast<CJournalView*>(ActiveModuleView);
}

}  // namespace

class TestJournalsProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        mv::app::SetCredentialCost(mv::app::CredentialCost::Minimum);
        QVERIFY(ResourceBundle::load(QStringLiteral(MV_BUNDLE_DIR)));
    }
    void cleanupTestCase() { ResourceBundle::unload(); }

    void newNoteSurvivesARestart();
    void exitAsksToSaveTheChangedNote_data();
    void exitAsksToSaveTheChangedNote();
    void diaryAndToDoOpenFromLauncherAndFrame_data();
    void diaryAndToDoOpenFromLauncherAndFrame();
    void refusedSaveKeepsTheViewOnLeaving();
};

void TestJournalsProgram::newNoteSurvivesARestart() {
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ScriptedMessageService& messages = fixture.messages;
    ShellStartupServices& services = InstallShellStartup();
    const QString registry = fixture.prepareFirstRun(QStringLiteral("CMainFrame-journals-test"));
    fixture.answerLogin(QStringLiteral("alice"), QStringLiteral("pw1"));

    long noteId = 0;
    {
        CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
        QVERIFY(app.InitInstance());
        QVERIFY(!UserLogin.LoginPending());
        CNotepadView* view = openNotepad();
        QVERIFY(view);
        QVERIFY(view->IsEmpty());
        QCOMPARE(app.MainFrame()->PaneText(RecordPositionPane), QStringLiteral("0 of 0"));

        messages.clear();
        messages.setNextAnswer(IDOK);
        clickDay(view->Calendar(), 16);
        QCOMPARE(messages.log().size(), 1);
        QCOMPARE(messages.last().id, 59678u);
        QCOMPARE(EditMode, EditAdding);
        QTest::keyClicks(view->TitleEdit(), QStringLiteral("Plans"));
        QTest::keyClicks(view->Body(), QStringLiteral("bold words"));
        view->Body()->selectAll();
        QVERIFY(app.Router().execute(kBold));

        messages.setNextAnswer(IDOK);
        QVERIFY(app.Router().execute(RecordCmd::Save));
        QCOMPARE(messages.last().id, 51467u);
        QCOMPARE(view->List()->itemCount(), 1);
        QCOMPARE(view->List()->itemText(0, 0), QStringLiteral("Plans"));
        QCOMPARE(app.MainFrame()->PaneText(RecordPositionPane), QStringLiteral("1 of 1"));
        QCOMPARE(EditMode, EditBrowsing);
        noteId = CurrentNotepadID;
        QVERIFY(noteId > 0);
        services.Shutdown();
        app.ExitInstance();
    }

    UserLogin.Reset();
    CurrentNotepadID = 0;
    {
        CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
        QVERIFY(app.InitInstance());
        CNotepadView* view = openNotepad();
        QVERIFY(view);
        QCOMPARE(view->List()->itemCount(), 1);
        QCOMPARE(view->TitleEdit()->text(), QStringLiteral("Plans"));
        QCOMPARE(CurrentNotepadID, noteId);
        QCOMPARE(view->Body()->toPlainText(), QStringLiteral("bold words"));
        QTextCursor c(view->Body()->document());
        c.setPosition(3);
        QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
        QCOMPARE(view->Calendar()->GetDay(), 16);
        QCOMPARE(app.MainFrame()->PaneText(RecordPositionPane), QStringLiteral("1 of 1"));
        services.Shutdown();
        app.ExitInstance();
    }
}

void TestJournalsProgram::exitAsksToSaveTheChangedNote_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("kept");
    QTest::newRow("File > Exit, OK") << false << int(IDOK) << QStringLiteral("Plans more");
    QTest::newRow("File > Exit, Cancel") << false << int(IDCANCEL) << QStringLiteral("Plans");
    QTest::newRow("close box, OK") << true << int(IDOK) << QStringLiteral("Plans more");
    QTest::newRow("close box, Cancel") << true << int(IDCANCEL) << QStringLiteral("Plans");
}

void TestJournalsProgram::exitAsksToSaveTheChangedNote() {
    QFETCH(bool, closeBox);
    QFETCH(int, answer);
    QFETCH(QString, kept);
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ScriptedMessageService& messages = fixture.messages;
    ShellStartupServices& services = InstallShellStartup();
    const QString registry = fixture.prepareFirstRun(QStringLiteral("CMainFrame-journals-exit"));
    fixture.answerLogin(QStringLiteral("alice"), QStringLiteral("pw1"));

    {
        CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
        QVERIFY(app.InitInstance());
        CNotepadView* view = openNotepad();
        QVERIFY(view);
        messages.setNextAnswer(IDOK);
        clickDay(view->Calendar(), 16);
        QTest::keyClicks(view->TitleEdit(), QStringLiteral("Plans"));
        messages.setNextAnswer(IDOK);
        QVERIFY(app.Router().execute(RecordCmd::Save));
        QCOMPARE(EditMode, EditBrowsing);

        // A change to the shown note, then the program is ended.
        QTest::keyClicks(view->TitleEdit(), QStringLiteral(" more"));
        messages.clear();
        messages.setNextAnswer(answer);
        CMainFrame* frame = app.MainFrame();
        if (closeBox)
            QVERIFY(frame->close());
        else
            QVERIFY(app.Router().execute(57665));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().id, 51468u);
        QCOMPARE(messages.last().flags, 0x21u);
        QVERIFY(!frame->isVisible());
        services.Shutdown();
        app.ExitInstance();
    }

    UserLogin.Reset();
    CurrentNotepadID = 0;
    {
        CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
        QVERIFY(app.InitInstance());
        CNotepadView* view = openNotepad();
        QVERIFY(view);
        QCOMPARE(view->List()->itemCount(), 1);
        QCOMPARE(view->TitleEdit()->text(), kept);
        services.Shutdown();
        app.ExitInstance();
    }
}

void TestJournalsProgram::diaryAndToDoOpenFromLauncherAndFrame_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("table");
    QTest::newRow("diary") << 1325 << 33071 << QStringLiteral("Diary");
    QTest::newRow("to-do") << 1319 << 33086 << QStringLiteral("Todo");
}

void TestJournalsProgram::diaryAndToDoOpenFromLauncherAndFrame() {
    QFETCH(int, button);
    QFETCH(int, command);
    QFETCH(QString, table);
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ScriptedMessageService& messages = fixture.messages;
    ShellStartupServices& services = InstallShellStartup();
    const QString registry = fixture.prepareFirstRun(QStringLiteral("CMainFrame-journals-modules"));
    fixture.answerLogin(QStringLiteral("alice"), QStringLiteral("pw1"));

    CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
    QVERIFY(app.InitInstance());
    QVERIFY(app.Router().isEnabled(command));
    CJournalView* view = openFromLauncher(button);
    QVERIFY(view);
    QCOMPARE(view->Module().moduleId, button == 1325 ? 7 : 8);
    QVERIFY(button == 1325 ? dynamic_cast<CDiaryView*>(view) != nullptr
                           : dynamic_cast<CToDoView*>(view) != nullptr);
    QVERIFY(view->IsEmpty());

    messages.clear();
    messages.setNextAnswer(IDOK);
    clickDay(view->Calendar(), 16);
    QTest::keyClicks(view->TitleEdit(), QStringLiteral("Kept"));
    messages.setNextAnswer(IDOK);
    QVERIFY(app.Router().execute(RecordCmd::Save));
    QCOMPARE(messages.last().id, 51467u);
    QCOMPARE(app.MainFrame()->PaneText(RecordPositionPane), QStringLiteral("1 of 1"));

    // Away to the notepad and back through the frame's command: a new view on the saved entry.
    QVERIFY(app.Router().execute(32794));
    QVERIFY(dynamic_cast<CNotepadView*>(ActiveModuleView));
    QVERIFY(app.Router().execute(command));
    auto* again = dynamic_cast<CJournalView*>(ActiveModuleView);
    QVERIFY(again && again->Module().moduleId == (button == 1325 ? 7 : 8));
    QCOMPARE(again->TitleEdit()->text(), QStringLiteral("Kept"));
    QCOMPARE(again->List()->itemCount(), 1);
    QCOMPARE(CurrentDatabase
                 ->QueryValue(
                     QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [title] = 'Kept'").arg(table))
                 .toInt(),
             1);
    services.Shutdown();
    app.ExitInstance();
}

// The save question on leaving is answered OK but the database refuses the write: a module switch
// stops and the program stays open, with the view and the user's text.
void TestJournalsProgram::refusedSaveKeepsTheViewOnLeaving() {
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ScriptedMessageService& messages = fixture.messages;
    ShellStartupServices& services = InstallShellStartup();
    const QString registry = fixture.prepareFirstRun(QStringLiteral("CMainFrame-journals-refused"));
    fixture.answerLogin(QStringLiteral("alice"), QStringLiteral("pw1"));

    CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
    QVERIFY(app.InitInstance());
    CNotepadView* view = openNotepad();
    QVERIFY(view);
    messages.setNextAnswer(IDOK);
    clickDay(view->Calendar(), 16);
    QTest::keyClicks(view->TitleEdit(), QStringLiteral("Plans"));
    messages.setNextAnswer(IDOK);
    QVERIFY(app.Router().execute(RecordCmd::Save));
    QCOMPARE(EditMode, EditBrowsing);

    CurrentDatabase->ExecuteSQL(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON NotePad BEGIN SELECT RAISE(ABORT, 'no'); END"));
    QTest::keyClicks(view->TitleEdit(), QStringLiteral(" more"));
    QTest::keyClicks(view->Body(), QStringLiteral("typed"));
    CMainFrame* frame = app.MainFrame();
    const QString title = frame->windowTitle();

    const auto refusedAndKept = [&] {
        QCOMPARE(messages.log().size(), 2);
        QCOMPARE(messages.log().first().id, 51468u);  // the save question, answered OK
        QVERIFY(messages.last().id != 51468u);        // then the refusal
        QCOMPARE(ActiveModuleView, static_cast<CMVView*>(view));
        QCOMPARE(frame->PaneView(), static_cast<CMVView*>(view));
        QVERIFY(frame->isVisible() && !view->TitleEdit()->isHidden() && !view->Body()->isHidden());
        QCOMPARE(frame->windowTitle(), title);
        QCOMPARE(view->TitleEdit()->text(), QStringLiteral("Plans more"));
        QCOMPARE(view->Body()->toPlainText(), QStringLiteral("typed"));
        QCOMPARE(EditMode, EditBrowsing);
        QCOMPARE(
            CurrentDatabase->QueryValue(QStringLiteral("SELECT [title] FROM NotePad")).toString(),
            QStringLiteral("Plans"));
    };

    messages.clear();
    messages.setNextAnswer(IDOK);
    QVERIFY(app.Router().execute(33071));  // to the diary
    refusedAndKept();

    messages.clear();
    messages.setNextAnswer(IDOK);
    QVERIFY(!frame->close());
    refusedAndKept();

    messages.clear();
    messages.setNextAnswer(IDOK);
    QVERIFY(app.Router().execute(57665));  // File > Exit
    refusedAndKept();

    // Once the write goes through, the switch goes on with the text saved.
    CurrentDatabase->ExecuteSQL(QStringLiteral("DROP TRIGGER refuse"));
    messages.clear();
    messages.setNextAnswer(IDOK);
    QVERIFY(app.Router().execute(33071));
    QVERIFY(dynamic_cast<CDiaryView*>(ActiveModuleView));
    QCOMPARE(CurrentDatabase->QueryValue(QStringLiteral("SELECT [title] FROM NotePad")).toString(),
             QStringLiteral("Plans more"));
    services.Shutdown();
    app.ExitInstance();
}

QTEST_MAIN(TestJournalsProgram)
#include "tst_journals_program.moc"
