// The whole program on a fresh installation folder: first login, the address book from the
// launcher and from the frame's command, a new entry with names in other alphabets and a
// communication of it, and a restart that shows both again.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

#include "addressbook/CAddressBookView.h"
#include "addressbook/CPPLookupPage.h"
#include "addressbook/CVeyOptions.h"
#include "app/CDataCentral.h"
#include "app/CMainFrame.h"
#include "app/CPIMApp.h"
#include "app/CUserLogin.h"
#include "app/Credentials.h"
#include "app/WorkerThreads.h"
#include "data/CurrentIds.h"
#include "journals/CCallView.h"
#include "platform/gui/ListView.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "support/ProgramFixture.h"
#include "ui/AppState.h"
#include "ui/CMsacal70.h"
#include "ui/FrameHost.h"

using namespace mv::gui;

namespace {

// 1321 is a button on the launcher view; the two ids in the 33000s are commands given to the
// program's router.
constexpr int kAddressBookButton = 1321;
constexpr int kAddressBookCommand = 33000;
constexpr int kCommunicationsCommand = 33062;

// Null when another kind of view is active or none is, so the result also answers whether the
// module has opened.
CCallView* activeCalls() { return dynamic_cast<CCallView*>(ActiveModuleView); }

// Finds the day by its number in the table inside Qt's calendar widget, which is looked up by Qt's
// internal object name. Row 0 holds the weekday names. The first match wins, and a page also shows
// days of the neighbouring months, so choose a day from the middle of the month: 16 appears once,
// while 30 could be last month's.
void clickDay(CMsacal70* calendar, int day) {
    auto* table = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(table);
    QAbstractItemModel* model = table->model();
    for (int r = 1; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            if (model->data(i).toInt() == day) {
                // Item views take mouse events on their viewport, and visualRect gives its
                // position in the viewport's coordinates.
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                  table->visualRect(i).center());
                return;
            }
        }
    QFAIL("day not on the page");
}

CAddressBookView* activeAddressBook() { return dynamic_cast<CAddressBookView*>(ActiveModuleView); }

// Types text key by key as a keyboard would, letters of any alphabet included.
void typeInto(QWidget* w, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace

// Each test prepares a first-run folder, scripts the login and starts a real CPIMApp, then works
// through the launcher, the router and the active view. The globals ActiveModuleView,
// CurrentEntryID, OwnerName and UserLogin are how the tests see which module and entry the program
// is on.
class TestAddressBookProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Sends the standard locations to Qt's test folders, so a run does not touch the user's
        // own settings. It has to be set before a program instance asks for a path.
        QStandardPaths::setTestModeEnabled(true);
        mv::app::SetCredentialCost(mv::app::CredentialCost::Minimum);
        QVERIFY(ResourceBundle::load(QStringLiteral(MV_BUNDLE_DIR)));
    }
    void cleanupTestCase() { ResourceBundle::unload(); }

    void newEntrySurvivesARestart();
    void optionsSheetFromTheFrame();
};

// Two program instances run one after the other in their own blocks, the first destroyed before
// the second is built. Both get the same registry string, which is how the second finds the data
// of the first.
void TestAddressBookProgram::newEntrySurvivesARestart() {
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ScriptedMessageService& messages = fixture.messages;
    ShellStartupServices& services = InstallShellStartup();
    const QString registry = fixture.prepareFirstRun(QStringLiteral("CMainFrame-addressbook-test"));
    fixture.answerLogin(QStringLiteral("alice"), QStringLiteral("pw1"));

    const QString first = QStringLiteral("Ёлена");
    // Quotes, brackets, #, * and % have a meaning of their own in SQL texts or search patterns;
    // the name must be stored and shown exactly as typed.
    const QString last = QStringLiteral("Müller-東京 \"O'Neil\" [#*%]");
    long entryId = 0;
    {
        CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
        QVERIFY(app.InitInstance());
        QVERIFY(!UserLogin.LoginPending());
        auto* launcher = dynamic_cast<CDataCentral*>(ActiveModuleView);
        QVERIFY(launcher);
        messages.clear();
        QTest::mouseClick(launcher->ButtonOf(kAddressBookButton), Qt::LeftButton);
        // The module need not be open when the click returns, so the test waits up to five seconds
        // for the active view to change.
        QVERIFY(QTest::qWaitFor([] { return activeAddressBook() != nullptr; }, 5000));
        CAddressBookView* view = activeAddressBook();
        QVERIFY(view->IsEmpty());
        QCOMPARE(messages.count(), 0);
        QCOMPARE(app.MainFrame()->PaneText(RecordPositionPane), QStringLiteral("0 of 0"));

        // New asks before it starts an entry, so the answer is set before the command runs.
        messages.setNextAnswer(IDOK);
        QVERIFY(app.Router().execute(RecordCmd::New));
        QCOMPARE(messages.last().id, 51449u);
        typeInto(view->Edit(AddressCtl::NameF), first);
        typeInto(view->Edit(AddressCtl::NameL), last);
        QVERIFY(app.Router().execute(RecordCmd::Save));
        QCOMPARE(EditMode, EditNone);
        // Kept outside the block for the comparison after the restart.
        entryId = CurrentEntryID;
        QVERIFY(entryId > 0);
        QCOMPARE(OwnerName, first + QLatin1Char(' ') + last);
        QCOMPARE(app.MainFrame()->PaneText(RecordPositionPane), QStringLiteral("1 of 1"));
        QVERIFY(app.MainFrame()->windowTitle().endsWith(OwnerName));

        // A communication of the entry, through the frame's command.
        QVERIFY(app.Router().isEnabled(kCommunicationsCommand));
        QVERIFY(app.Router().execute(kCommunicationsCommand));
        CCallView* calls = activeCalls();
        QVERIFY(calls);
        QVERIFY(calls->IsEmpty());
        // No New command is sent here: the click on a day begins the communication, and its answer
        // has to be ready beforehand.
        messages.setNextAnswer(IDOK);
        clickDay(calls->Calendar(), 16);
        typeInto(calls->TitleEdit(), QStringLiteral("Звонок 電話"));
        messages.setNextAnswer(IDOK);
        QVERIFY(app.Router().execute(RecordCmd::Save));
        QCOMPARE(calls->List()->itemCount(), 1);
        QVERIFY(app.MainFrame()->windowTitle().contains(OwnerName));
        // The services are stopped while the program still stands; ExitInstance follows, and the
        // object itself goes at the end of the block.
        services.Shutdown();
        app.ExitInstance();
    }

    // These globals outlive the first instance. Left as they were, the old CurrentEntryID would
    // satisfy the check after the restart even if the second instance had not loaded the entry.
    UserLogin.Reset();
    CurrentEntryID = 0;
    {
        CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
        QVERIFY(app.InitInstance());
        // The frame's own command opens the module as well.
        QVERIFY(app.Router().isEnabled(kAddressBookCommand));
        QVERIFY(app.Router().execute(kAddressBookCommand));
        QVERIFY(QTest::qWaitFor([] { return activeAddressBook() != nullptr; }, 5000));
        CAddressBookView* view = activeAddressBook();
        QCOMPARE(view->Edit(AddressCtl::NameF)->text(), first);
        QCOMPARE(view->Edit(AddressCtl::NameL)->text(), last);
        QCOMPARE(CurrentEntryID, entryId);
        QCOMPARE(app.MainFrame()->PaneText(RecordPositionPane), QStringLiteral("1 of 1"));
        // Its communication is there too.
        QVERIFY(app.Router().execute(kCommunicationsCommand));
        CCallView* calls = activeCalls();
        QVERIFY(calls);
        QCOMPARE(calls->List()->itemCount(), 1);
        QCOMPARE(calls->TitleEdit()->text(), QStringLiteral("Звонок 電話"));
        // Reads the owner from the table itself, so the link between communication and entry is
        // checked apart from what the views show. There is one row in Calls, so no condition is
        // needed.
        QCOMPARE(
            CurrentDatabase->QueryValue(QStringLiteral("SELECT ownerID FROM Calls")).toLongLong(),
            qlonglong(entryId));
        services.Shutdown();
        app.ExitInstance();
    }
}

// The frame's options command, only in the address book: a state added on the sheet's first
// page is in the view's list once the sheet is closed with OK.
void TestAddressBookProgram::optionsSheetFromTheFrame() {
    constexpr int kOptions = 33127;
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ShellStartupServices& services = InstallShellStartup();
    const QString registry = fixture.prepareFirstRun(QStringLiteral("CMainFrame-options-test"));
    fixture.answerLogin(QStringLiteral("alice"), QStringLiteral("pw1"));
    QString caption;
    // Registered before the command runs, because the sheet is modal: execute does not return
    // until it has closed, so everything done on the sheet happens inside this handler.
    fixture.dialogs.onExec(QStringLiteral("CVeyOptions"), [&](QDialog& d) {
        auto& sheet = static_cast<CVeyOptions&>(d);
        // Copied out because the sheet is not there to be asked once the command has returned.
        caption = sheet.windowTitle();
        CPPLookupPage* page = sheet.RegionPage();
        page->NameEdit()->setText(QStringLiteral("Nunavut"));
        // On the states page 1343 is Add; the state is written here, and OK below makes the view
        // refill its list.
        QTest::mouseClick(page->Button(1343), Qt::LeftButton);
        QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
        return sheet.result();
    });

    CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
    QVERIFY(app.InitInstance());
    // The command is off while the launcher is the active view and is checked again once the
    // address book is open.
    QVERIFY(!app.Router().isEnabled(kOptions));
    QVERIFY(app.Router().execute(kAddressBookCommand));
    QVERIFY(QTest::qWaitFor([] { return activeAddressBook() != nullptr; }, 5000));
    CAddressBookView* view = activeAddressBook();
    // Shows that the name is not among the seeded states; otherwise finding it later would prove
    // nothing.
    QCOMPARE(view->StateList()->findText(QStringLiteral("Nunavut")), -1);
    QVERIFY(app.Router().isEnabled(kOptions));
    QVERIFY(app.Router().execute(kOptions));
    QCOMPARE(caption, QStringLiteral("Address Book Options"));
    QVERIFY(view->StateList()->findText(QStringLiteral("Nunavut")) >= 0);
    // Exactly one row: the name reached the table and not just the list, and OK did not write it a
    // second time.
    QCOMPARE(CurrentDatabase
                 ->QueryValue(QStringLiteral("SELECT COUNT(*) FROM States WHERE sName = ?"),
                              {QStringLiteral("Nunavut")})
                 .toLongLong(),
             1LL);
    services.Shutdown();
    app.ExitInstance();
}

QTEST_MAIN(TestAddressBookProgram)
#include "tst_addressbook_program.moc"
