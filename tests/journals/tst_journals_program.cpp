// The whole program on a fresh installation folder: first login, the launcher's notepad
// button, a new note with a formatted body, and a restart that shows it again; the diary, the
// things to do and the communications of the current entry opened from the launcher and from
// the frame's commands.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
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
#include "categories/CCategoryManager.h"
#include "data/Seed.h"
#include "journals/CCallView.h"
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

// Button id that openNotepad hands to the launcher's ButtonOf to get the widget it clicks.
constexpr int kNotepadButton = 1324;
// Command run through the router while the whole body is selected; the restarted program must then
// report a bold weight inside that text.
constexpr int kBold = 33099;

// Picks a day the way a user does: it finds Qt's inner table view by its object name, scans the
// cells for the number and clicks the centre of the first match. The tests pass 16 because a
// number from the middle of a month stands once among the day cells of a page, while 1 or 30 may
// also belong to a neighbouring month.
void clickDay(CMsacal70* calendar, int day) {
    auto* table = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    // A failed check in a helper returns from the helper alone. The calling test runs on, and its
    // next comparisons work on a calendar where no day was picked.
    QVERIFY(table);
    QAbstractItemModel* model = table->model();
    // With the weekday names shown, row 0 of Qt's calendar model holds those names, so the days
    // begin in row 1.
    for (int r = 1; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            if (model->data(i).toInt() == day) {
                // An item view takes its mouse events on the viewport, and visualRect answers in
                // viewport coordinates, so the two belong together.
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                  table->visualRect(i).center());
                return;
            }
        }
    // Reached when no cell carries the number, as for day 32.
    QFAIL("day not on the page");
}

// The launcher in front, then its notepad button.
CNotepadView* openNotepad() {
    // The cast checks the precondition as well: if another view is in front, or none, the helper
    // returns null and the caller's QVERIFY(view) fails there.
    auto* launcher = dynamic_cast<CDataCentral*>(ActiveModuleView);
    if (!launcher) return nullptr;
    QTest::mouseClick(launcher->ButtonOf(kNotepadButton), Qt::LeftButton);
    // The button posts the module command; the switch happens when it is delivered.
    QTest::qWaitFor([] { return dynamic_cast<CNotepadView*>(ActiveModuleView) != nullptr; }, 5000);
    // The result of the wait is not looked at, because after five seconds without a switch this
    // cast gives null anyway.
    return dynamic_cast<CNotepadView*>(ActiveModuleView);
}

// The launcher in front, then one of its buttons; the view it opened.
CJournalView* openFromLauncher(int button) {
    auto* launcher = dynamic_cast<CDataCentral*>(ActiveModuleView);
    if (!launcher) return nullptr;
    QTest::mouseClick(launcher->ButtonOf(button), Qt::LeftButton);
    // Any view derived from CJournalView ends the wait. Which module it belongs to is left to the
    // caller, which compares the module id and the concrete class.
    if (!QTest::qWaitFor([] { return dynamic_cast<CJournalView*>(ActiveModuleView) != nullptr; },
                         5000))
        return nullptr;
    return dynamic_cast<CJournalView*>(ActiveModuleView);
}

// A Ctrl chord as the X11 platform delivers it: the key with the control character as its text
// (Ctrl+C carries 0x03).
void chord(QWidget* w, Qt::Key letter) {
    // Qt's letter codes run on from Key_A, so the distance plus one is the control code: Key_V
    // lies 21 after Key_A and gives 22, which is 0x16. The sum holds for letters alone.
    const QString text(QChar(char16_t(letter - Qt::Key_A + 1)));
    // sendKeyEvent takes the text apart from the key, so both can be given; Click sends the press
    // and then the release.
    QTest::sendKeyEvent(QTest::Click, w, letter, text, Qt::ControlModifier);
}

}  // namespace

// The functions share no fields. Each builds its own fixture and program object and then works
// through globals such as ActiveModuleView, EditMode and CurrentDatabase. A usual pass logs in,
// opens a view, starts an entry by clicking a day, saves it through the command router and ends
// with Shutdown followed by ExitInstance.
class TestJournalsProgram : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. Test mode points QStandardPaths at separate folders, so a
    // run keeps away from the user's own settings. The credential cost goes to its minimum because
    // every test row logs in afresh, and the bundle loaded here stays until cleanupTestCase.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        mv::app::SetCredentialCost(mv::app::CredentialCost::Minimum);
        QVERIFY(ResourceBundle::load(QStringLiteral(MV_BUNDLE_DIR)));
    }
    void cleanupTestCase() { ResourceBundle::unload(); }

    void newNoteSurvivesARestart();
    void exitAsksToSaveTheChangedNote_data();
    void exitAsksToSaveTheChangedNote();
    void journalModulesOpenFromLauncherAndFrame_data();
    void journalModulesOpenFromLauncherAndFrame();
    void refusedSaveKeepsTheViewOnLeaving();
    void categoryChangeSavesUnderTheStartedCategory_data();
    void categoryChangeSavesUnderTheStartedCategory();
    void editShortcutsReachTheFocusedControl();
};

// Runs the program twice on one installation. The first run writes the note, the second has to
// find its title, id, day and bold text in what was stored, since the globals that could carry
// them over are reset in between.
void TestJournalsProgram::newNoteSurvivesARestart() {
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ScriptedMessageService& messages = fixture.messages;
    // One call serves both runs; the reference is kept because each run ends with Shutdown on it.
    ShellStartupServices& services = InstallShellStartup();
    // The returned value goes to both program objects, which is how the second start finds what
    // the first one set up.
    const QString registry = fixture.prepareFirstRun(QStringLiteral("CMainFrame-journals-test"));
    // The login answer must be in place before InitInstance, where the login takes place;
    // LoginPending is checked right after that call.
    fixture.answerLogin(QStringLiteral("alice"), QStringLiteral("pw1"));

    // Declared outside the blocks so that the id outlives the first program object and can be
    // compared in the second run.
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
        // The answer is queued before the click because the question comes up inside it. In the
        // empty view the click asks exactly one question, and OK turns the mode to EditAdding.
        messages.setNextAnswer(IDOK);
        clickDay(view->Calendar(), 16);
        QCOMPARE(messages.log().size(), 1);
        QCOMPARE(messages.last().id, 59678u);
        QCOMPARE(EditMode, EditAdding);
        QTest::keyClicks(view->TitleEdit(), QStringLiteral("Plans"));
        QTest::keyClicks(view->Body(), QStringLiteral("bold words"));
        // The bold command works on the selection, so the whole text is selected first.
        view->Body()->selectAll();
        QVERIFY(app.Router().execute(kBold));

        // Saving a new note asks with message 51467. A changed note that is already stored is
        // asked about with 51468, as the exit test below shows.
        messages.setNextAnswer(IDOK);
        QVERIFY(app.Router().execute(RecordCmd::Save));
        QCOMPARE(messages.last().id, 51467u);
        QCOMPARE(view->List()->itemCount(), 1);
        QCOMPARE(view->List()->itemText(0, 0), QStringLiteral("Plans"));
        QCOMPARE(app.MainFrame()->PaneText(RecordPositionPane), QStringLiteral("1 of 1"));
        QCOMPARE(EditMode, EditBrowsing);
        // Read after the save, when the note has its id; the restart must arrive at the same
        // value.
        noteId = CurrentNotepadID;
        QVERIFY(noteId > 0);
        services.Shutdown();
        app.ExitInstance();
    }

    // Clears what the first run left in memory. Without this the id compared below could be the
    // old global rather than one read from the database.
    UserLogin.Reset();
    CurrentNotepadID = 0;
    {
        CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
        QVERIFY(app.InitInstance());
        CNotepadView* view = openNotepad();
        QVERIFY(view);
        QCOMPARE(view->List()->itemCount(), 1);
        // No row is clicked before this check: the view has to open on the stored note by itself.
        QCOMPARE(view->TitleEdit()->text(), QStringLiteral("Plans"));
        QCOMPARE(CurrentNotepadID, noteId);
        QCOMPARE(view->Body()->toPlainText(), QStringLiteral("bold words"));
        QTextCursor c(view->Body()->document());
        // A cursor reports the format of the character before it, so position 3 reads the "l" of
        // "bold".
        c.setPosition(3);
        QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
        // The day alone is compared, because the month is whichever one the calendar showed when
        // the first run clicked.
        QCOMPARE(view->Calendar()->GetDay(), 16);
        QCOMPARE(app.MainFrame()->PaneText(RecordPositionPane), QStringLiteral("1 of 1"));
        services.Shutdown();
        app.ExitInstance();
    }
}

// Crosses two ways of ending the program with two answers. The last column is the title a restart
// must show: OK keeps "Plans more", while Cancel drops the change and leaves "Plans", with the
// program ending in both cases.
void TestJournalsProgram::exitAsksToSaveTheChangedNote_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("kept");
    // QTest compares the type of a cell with the type of its column, so the answer is cast to int.
    QTest::newRow("File > Exit, OK") << false << int(IDOK) << QStringLiteral("Plans more");
    QTest::newRow("File > Exit, Cancel") << false << int(IDCANCEL) << QStringLiteral("Plans");
    QTest::newRow("close box, OK") << true << int(IDOK) << QStringLiteral("Plans more");
    QTest::newRow("close box, Cancel") << true << int(IDCANCEL) << QStringLiteral("Plans");
}

// Stores a note, changes its title without saving, ends the program by the row's route and starts
// it again to see which title was kept.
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
        // Cleared after the set-up questions, so that the count of one below covers the exit
        // alone.
        messages.clear();
        messages.setNextAnswer(answer);
        CMainFrame* frame = app.MainFrame();
        // close() returns true if the close event was accepted, so this also demands that a Cancel
        // answer lets the window go.
        if (closeBox)
            QVERIFY(frame->close());
        else
            QVERIFY(app.Router().execute(57665));
        // Exactly one question, whichever route was taken: the exit command must not ask and then
        // have the closing window ask again.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().id, 51468u);
        QCOMPARE(messages.last().flags, 0x21u);
        // The frame is read after it closed, so the test relies on the close hiding the window and
        // not deleting it.
        QVERIFY(!frame->isVisible());
        services.Shutdown();
        app.ExitInstance();
    }

    // As in the test above, the second start must not profit from globals of the first.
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

// Each row pairs a launcher button with the frame command for the same module and names the table
// its entries go to. The notepad has no row, as it is the place to switch away to.
void TestJournalsProgram::journalModulesOpenFromLauncherAndFrame_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("table");
    QTest::newRow("diary") << 1325 << 33071 << QStringLiteral("Diary");
    QTest::newRow("to-do") << 1319 << 33086 << QStringLiteral("Todo");
    QTest::newRow("communications") << 1322 << 33062 << QStringLiteral("Calls");
}

// Opens a module from the launcher, saves one entry, leaves for the notepad and returns by the
// frame's command, then checks the entry both in the view and in the table.
void TestJournalsProgram::journalModulesOpenFromLauncherAndFrame() {
    QFETCH(int, button);
    QFETCH(int, command);
    QFETCH(QString, table);
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ScriptedMessageService& messages = fixture.messages;
    ShellStartupServices& services = InstallShellStartup();
    const QString registry = fixture.prepareFirstRun(QStringLiteral("CMainFrame-journals-modules"));
    fixture.answerLogin(QStringLiteral("alice"), QStringLiteral("pw1"));

    // Button 1325 gives 7, 1319 gives 8, and whatever is left gives 6, so a further data row needs
    // its own case here.
    const int module = button == 1325 ? 7 : button == 1319 ? 8 : 6;
    CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
    QVERIFY(app.InitInstance());
    if (module == 6) {
        // The communications open only for a current address-book entry.
        QVERIFY(!app.Router().isEnabled(command));
        // The entry is written straight into the table and made current by hand, in place of
        // working through the address book. The id 77 has to come back as ownerID of the saved
        // call.
        CurrentDatabase->ExecuteSQL(
            QStringLiteral("INSERT INTO AB ([cID], [NameF]) VALUES (77, 'Ana')"));
        CurrentEntryID = 77;
        OwnerName = QStringLiteral("Ana");
    }
    // For the communications this is the second half of a pair: the same command was disabled
    // until an entry became current. The diary and the things to do need no entry.
    QVERIFY(app.Router().isEnabled(command));
    CJournalView* view = openFromLauncher(button);
    QVERIFY(view);
    QCOMPARE(view->Module().moduleId, module);
    // openFromLauncher accepts any journal view, so the class is checked here as well as the
    // module id.
    QVERIFY(module == 7   ? dynamic_cast<CDiaryView*>(view) != nullptr
            : module == 8 ? dynamic_cast<CToDoView*>(view) != nullptr
                          : dynamic_cast<CCallView*>(view) != nullptr);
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
    // The switch is complete when execute returns, so no wait is needed, unlike after the
    // launcher's posted command. The pointer from the first visit is not used again.
    auto* again = dynamic_cast<CJournalView*>(ActiveModuleView);
    QVERIFY(again && again->Module().moduleId == module);
    QCOMPARE(again->TitleEdit()->text(), QStringLiteral("Kept"));
    QCOMPARE(again->List()->itemCount(), 1);
    // The table name is put into the text because SQL cannot bind a name as a value. A count of
    // exactly one also rules out a second save on leaving the view.
    QCOMPARE(CurrentDatabase
                 ->QueryValue(
                     QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [title] = 'Kept'").arg(table))
                 .toInt(),
             1);
    if (module == 6) {
        QCOMPARE(CurrentDatabase->QueryValue(QStringLiteral("SELECT [ownerID] FROM Calls")).toInt(),
                 77);
        // The title shows the current call's id and the owner's name, so both globals must have
        // reached the frame.
        QCOMPARE(app.MainFrame()->windowTitle(),
                 QStringLiteral("Communications Record %1, Ana").arg(CurrentCallID));
        // These globals outlive the test; left set, they would give the next one a current entry.
        CurrentEntryID = 0;
        OwnerName.clear();
    }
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

    // The first save must go through, so the trigger that blocks writing is created after it.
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

    // The trigger aborts an UPDATE of NotePad inside SQLite while reading still works, so the save
    // fails in the database itself and the old title can still be queried.
    CurrentDatabase->ExecuteSQL(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON NotePad BEGIN SELECT RAISE(ABORT, 'no'); END"));
    QTest::keyClicks(view->TitleEdit(), QStringLiteral(" more"));
    QTest::keyClicks(view->Body(), QStringLiteral("typed"));
    CMainFrame* frame = app.MainFrame();
    // Taken before the first attempt, so that a caption changed by a half-done switch shows up.
    const QString title = frame->windowTitle();

    // Run after each of the three attempts to leave. As each must end with the same view object,
    // the same typed text and the old stored title, the next attempt starts from an unchanged
    // state.
    const auto refusedAndKept = [&] {
        QCOMPARE(messages.log().size(), 2);
        QCOMPARE(messages.log().first().id, 51468u);  // the save question, answered OK
        QVERIFY(messages.last().id != 51468u);        // then the refusal
        // QCOMPARE wants both sides of one type, hence the cast to the base class.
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
    // The command counts as executed although the switch was stopped, so the result says nothing
    // about the module; refusedAndKept looks at that.
    QVERIFY(app.Router().execute(33071));  // to the diary
    refusedAndKept();

    messages.clear();
    messages.setNextAnswer(IDOK);
    // Here the refusal does show in the result: close() returns false when the close event is
    // ignored.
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
    // The same command as the first attempt, with the same answer; the dropped trigger is the one
    // difference.
    QVERIFY(app.Router().execute(33071));
    QVERIFY(dynamic_cast<CDiaryView*>(ActiveModuleView));
    QCOMPARE(CurrentDatabase->QueryValue(QStringLiteral("SELECT [title] FROM NotePad")).toString(),
             QStringLiteral("Plans more"));
    services.Shutdown();
    app.ExitInstance();
}

// The refused case is paired with OK alone, since Cancel writes nothing that the database could
// refuse.
void TestJournalsProgram::categoryChangeSavesUnderTheStartedCategory_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refused");
    QTest::newRow("OK: saved under the category it was started in") << int(IDOK) << false;
    QTest::newRow("Cancel: dropped") << int(IDCANCEL) << false;
    QTest::newRow("OK, the write refused: the view and the lists stay") << int(IDOK) << true;
}

// A new note is pending under the primary "Default" when the user picks "All Records" in the
// category bar: the note is offered for saving before the category changes, so it is filed
// under "Default", where it was written.
void TestJournalsProgram::categoryChangeSavesUnderTheStartedCategory() {
    QFETCH(int, answer);
    QFETCH(bool, refused);
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ScriptedMessageService& messages = fixture.messages;
    ShellStartupServices& services = InstallShellStartup();
    const QString registry =
        fixture.prepareFirstRun(QStringLiteral("CMainFrame-journals-category"));
    fixture.answerLogin(QStringLiteral("alice"), QStringLiteral("pw1"));

    CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
    QVERIFY(app.InitInstance());
    CNotepadView* view = openNotepad();
    QVERIFY(view);
    // The notepad's manager is asked for by number 2, the value that also stands as dialogID in
    // the relation query below.
    CCategoryManager* manager = CategoryManagerForModule(2);
    QVERIFY(manager);
    QComboBox* primaries = app.MainFrame()->CategoryBar()->PrimaryList;
    QCOMPARE(manager->CurrentPrimaryID, 1);  // a view opens on the built-in "Default"
    // Kept for the refused case, where the combo box must be put back on this entry.
    const int defaultIndex = primaries->currentIndex();
    const int allIndex = primaries->findText(QStringLiteral("All Records"));
    QVERIFY(allIndex >= 0 && allIndex != defaultIndex);

    messages.setNextAnswer(IDOK);
    clickDay(view->Calendar(), 16);
    QCOMPARE(EditMode, EditAdding);
    QTest::keyClicks(view->TitleEdit(), QStringLiteral("Filed"));
    // A pending note is stored by an INSERT, so that is what the trigger stops here.
    if (refused)
        CurrentDatabase->ExecuteSQL(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON NotePad BEGIN SELECT RAISE(ABORT, 'no'); END"));
    messages.clear();
    messages.setNextAnswer(answer);
    // Setting the index from code does not send activated, which Qt keeps for a choice by the
    // user, so the test sends it by hand after moving the index.
    primaries->setCurrentIndex(allIndex);
    emit primaries->activated(allIndex);

    // The first message is compared, not the last, because a refused write adds a second one.
    QCOMPARE(messages.log().first().id, 51467u);
    const auto count = [](const QString& sql) { return CurrentDatabase->QueryValue(sql).toInt(); };
    if (refused) {
        // Nothing written, the note still pending with its text, the category unchanged.
        QCOMPARE(messages.log().size(), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM NotePad")), 0);
        QCOMPARE(EditMode, EditAdding);
        QCOMPARE(view->TitleEdit()->text(), QStringLiteral("Filed"));
        QCOMPARE(manager->CurrentPrimaryID, 1);
        QCOMPARE(primaries->currentIndex(), defaultIndex);
        // This branch returns early and so needs its own shutdown, in the same order as at the
        // end.
        services.Shutdown();
        app.ExitInstance();
        return;
    }
    QCOMPARE(messages.log().size(), 1);
    if (answer == IDOK) {
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM NotePad WHERE [title] = 'Filed'")), 1);
        // The join proves the filing: the relation row must tie the note's id to primary 1. A save
        // made after the change would have found 0 as the current primary.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Primary_Relation AS r JOIN NotePad "
                                      "AS n ON r.[ownerID] = n.[cID] WHERE r.[primaryID] = 1 "
                                      "AND r.[dialogID] = 2 AND n.[title] = 'Filed'")),
                 1);
    } else {
        // Cancel must leave neither the note nor a relation row without a note.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM NotePad")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Primary_Relation")), 0);
    }
    // Then the category changes, and the view empties for it.
    QCOMPARE(manager->CurrentPrimaryID, 0);
    // Holds for both answers: saved or dropped, the note is no longer pending once the category
    // has changed.
    QCOMPARE(EditMode, EditNone);
    QVERIFY(view->IsEmpty());
    QCOMPARE(view->TitleEdit()->text(), QString());
    services.Shutdown();
    app.ExitInstance();
}

// The standard edit keys, pressed in the notepad of the running program, reach the control that
// has the focus; where no control takes them (the list), the frame's one action for each does.
void TestJournalsProgram::editShortcutsReachTheFocusedControl() {
    // Stores a note, checks that the frame's shortcuts do not clash, then sends the chords to the
    // body, the title and the list in turn.
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ScriptedMessageService& messages = fixture.messages;
    ShellStartupServices& services = InstallShellStartup();
    const QString registry =
        fixture.prepareFirstRun(QStringLiteral("CMainFrame-journals-shortcuts"));
    fixture.answerLogin(QStringLiteral("alice"), QStringLiteral("pw1"));

    CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
    QVERIFY(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    CNotepadView* view = openNotepad();
    QVERIFY(view);
    messages.setNextAnswer(IDOK);
    clickDay(view->Calendar(), 16);
    QTest::keyClicks(view->TitleEdit(), QStringLiteral("Plans"));
    messages.setNextAnswer(IDOK);
    QVERIFY(app.Router().execute(RecordCmd::Save));
    QCOMPARE(EditMode, EditBrowsing);
    messages.clear();

    // One enabled action of the frame for each key, or Qt would fire none of them.
    for (const QKeySequence::StandardKey k :
         {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Undo,
          QKeySequence::SelectAll}) {
        // A standard key can have several bindings on a platform, and all of them are compared
        // with the frame's actions.
        const QList<QKeySequence> keys = QKeySequence::keyBindings(k);
        int bound = 0;
        for (QAction* a : frame->findChildren<QAction*>()) {
            // A disabled action takes no shortcut, so it cannot make a key ambiguous.
            if (!a->isEnabled()) continue;
            for (const QKeySequence& key : a->shortcuts())
                if (keys.contains(key)) ++bound;
        }
        QVERIFY2(bound <= 1, qPrintable(QKeySequence(k).toString()));
    }

    // The keys go to the focus widget of the active window, through its shortcut map.
    frame->show();
    // Keyboard focus goes to a widget of the active window, and it may arrive a little later,
    // which is why the checks of focusWidget wait.
    QApplication::setActiveWindow(frame);
    QClipboard* clipboard = QGuiApplication::clipboard();
    CRichText* body = view->Body();
    body->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(body));
    QTest::keyClicks(body, QStringLiteral("alpha beta"));
    // The steps build on each other: the selection made here is copied, then cut, brought back by
    // undo and finally pasted at the end from the clipboard.
    chord(body, Qt::Key_A);
    QCOMPARE(body->textCursor().selectedText(), QStringLiteral("alpha beta"));
    chord(body, Qt::Key_C);
    QCOMPARE(clipboard->text(), QStringLiteral("alpha beta"));
    chord(body, Qt::Key_X);
    QCOMPARE(body->toPlainText(), QString());
    chord(body, Qt::Key_Z);
    QCOMPARE(body->toPlainText(), QStringLiteral("alpha beta"));
    // With the cursor at the end and nothing selected, the paste appends its text and does not
    // replace any.
    body->moveCursor(QTextCursor::End);
    chord(body, Qt::Key_V);
    QCOMPARE(body->toPlainText(), QStringLiteral("alpha betaalpha beta"));

    QLineEdit* title = view->TitleEdit();
    title->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(title));
    // false moves the cursor without selecting, so the paste goes behind "Plans".
    title->end(false);
    chord(title, Qt::Key_V);
    QCOMPARE(title->text(), QStringLiteral("Plansalpha beta"));
    chord(title, Qt::Key_Z);
    QCOMPARE(title->text(), QStringLiteral("Plans"));
    chord(title, Qt::Key_A);
    chord(title, Qt::Key_C);
    // "Plans" on the clipboard shows that the copy came from the title; the body would have given
    // its own text.
    QCOMPARE(clipboard->text(), QStringLiteral("Plans"));
    QVERIFY(messages.log().isEmpty());

    // The list takes no Select All of its own: the frame's command selects the whole body.
    QWidget* list = view->List()->activeView();
    list->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), list);
    app.Router().updateActions();  // as the idle update does between two key presses
    chord(list, Qt::Key_A);
    // The chord was sent to the list, yet the focus ends in the body, which shows that the frame's
    // command ran.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(body));
    // The two texts can be compared directly because the body is one paragraph; a cursor would
    // give a paragraph break as another character than toPlainText does.
    QCOMPARE(body->textCursor().selectedText(), body->toPlainText());

    services.Shutdown();
    app.ExitInstance();
}

// Builds a QApplication before the tests run, as widgets need one.
QTEST_MAIN(TestJournalsProgram)
#include "tst_journals_program.moc"
