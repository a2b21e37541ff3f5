// The whole program on a fresh installation folder: the frame's date dialog, the appointment
// module opened from the frame, a day filled through the grid and offered for saving when the
// program ends, and shown again after a restart.
#include <QDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

#include "app/CMainFrame.h"
#include "app/CPIMApp.h"
#include "app/CUserLogin.h"
#include "app/Credentials.h"
#include "app/WorkerThreads.h"
#include "calendar/CApptView.h"
#include "calendar/CDateDlg.h"
#include "data/CurrentIds.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "support/ProgramFixture.h"
#include "ui/AppState.h"
#include "ui/CMSFlexGrid.h"
#include "ui/CMsacal70.h"

using namespace mv::gui;

namespace {

constexpr int kAppointments = 32795;
constexpr int kDateDialog = 32796;
constexpr int kNotepad = 32794;
constexpr int kExit = 57665;

// Clicks a day by its number in Qt's own calendar table. Row 0 holds the weekday names, so the
// scan starts at row 1 and stops at the first match. A page also shows days of the neighbouring
// months: a 30 can match the previous month's tail first, while 16 occurs once on a page.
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

// visualItemRect gives viewport coordinates, so the cell is scrolled into view first; otherwise
// the click could land outside the visible grid.
void clickCell(CMSFlexGrid* g, int r, int c) {
    g->scrollToItem(g->item(r, c));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(r, c)).center());
}

}  // namespace

class TestApptProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Test mode sends the standard paths to a separate location, so the run leaves the user's
        // own settings and data alone.
        QStandardPaths::setTestModeEnabled(true);
        mv::app::SetCredentialCost(mv::app::CredentialCost::Minimum);
        QVERIFY(ResourceBundle::load(QStringLiteral(MV_BUNDLE_DIR)));
    }
    void cleanupTestCase() { ResourceBundle::unload(); }

    void dateDialogAndADayKeptOverARestart();
};

void TestApptProgram::dateDialogAndADayKeptOverARestart() {
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ScriptedMessageService& messages = fixture.messages;
    ShellStartupServices& services = InstallShellStartup();
    const QString registry = fixture.prepareFirstRun(QStringLiteral("CMainFrame-appt-test"));
    fixture.answerLogin(QStringLiteral("alice"), QStringLiteral("pw1"));

    // Carried from the first run into the second, to show that the restart finds the same record.
    long dayId = 0;
    {
        CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
        QVERIFY(app.InitInstance());
        // The date dialog opens on today from the launcher; it changes nothing.
        QDate shown;
        // The handler has to be in place before the command runs, because the dialog opens inside
        // execute(). It reads the date while the dialog still exists.
        fixture.dialogs.onExec(QStringLiteral("180"), [&](QDialog& d) {
            shown = static_cast<CDateDlg&>(d).Calendar()->selectedDate();
            d.accept();
            return int(QDialog::Accepted);
        });
        QVERIFY(app.Router().isEnabled(kDateDialog));
        QVERIFY(app.Router().execute(kDateDialog));
        QCOMPARE(shown, QDate::currentDate());

        QVERIFY(app.Router().execute(kAppointments));
        auto* view = dynamic_cast<CApptView*>(ActiveModuleView);
        QVERIFY(view);
        QVERIFY(view->IsEmpty());
        // A module with a calendar of its own has no date dialog.
        QVERIFY(!app.Router().isEnabled(kDateDialog));

        messages.clear();
        // The answer is set before the click, since the message is raised while the click is being
        // handled.
        messages.setNextAnswer(IDOK);
        clickDay(view->Calendar(), 16);
        QCOMPARE(EditMode, EditAdding);
        // The click on cell (4, 1) below opens this dialog; the text typed into its field ends up
        // in that same cell.
        fixture.dialogs.onExec(QStringLiteral("354"), [](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("890"))->setText(QStringLiteral("Dentist"));
            d.accept();
            return int(QDialog::Accepted);
        });
        clickCell(view->Grid(), 4, 1);
        messages.setNextAnswer(IDOK);
        QVERIFY(app.Router().execute(RecordCmd::Save));
        QCOMPARE(view->List()->itemCount(), 1);
        dayId = CurrentApptID;

        // A change, then a module switch: the question, and OK keeps it.
        OwnerName = QStringLiteral("Ada Byrne");
        clickCell(view->Grid(), 5, 0);
        messages.clear();
        messages.setNextAnswer(IDOK);
        QVERIFY(app.Router().execute(kNotepad));
        // (The empty notepad then shows its hint.)
        QVERIFY(messages.count() >= 1);
        // Checks the first message, not the last, because the notepad may add its own after the
        // question.
        QCOMPARE(messages.log().first().id, 51468u);

        // Back, a change, and the program is ended: the question again.
        QVERIFY(app.Router().execute(kAppointments));
        // The module switch changed the active view, so the pointer is fetched again instead of
        // reused.
        view = dynamic_cast<CApptView*>(ActiveModuleView);
        QVERIFY(view);
        QCOMPARE(CurrentApptID, dayId);
        clickCell(view->Grid(), 6, 0);
        messages.clear();
        messages.setNextAnswer(IDOK);
        QVERIFY(app.Router().execute(kExit));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().id, 51468u);
        services.Shutdown();
        app.ExitInstance();
    }

    // These globals outlive the CPIMApp object within one process. Clearing them makes the second
    // run depend on stored data: the names in the grid cannot come from OwnerName.
    UserLogin.Reset();
    CurrentApptID = 0;
    OwnerName.clear();
    {
        CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
        QVERIFY(app.InitInstance());
        QVERIFY(app.Router().execute(kAppointments));
        auto* view = dynamic_cast<CApptView*>(ActiveModuleView);
        QVERIFY(view);
        // Still one entry: the two later changes were saved into the same record, not added as new
        // ones.
        QCOMPARE(view->List()->itemCount(), 1);
        QCOMPARE(CurrentApptID, dayId);
        QCOMPARE(view->Grid()->item(4, 1)->text(), QStringLiteral("Dentist"));
        QCOMPARE(view->Grid()->item(5, 1)->text(), QStringLiteral("Ada Byrne"));
        QCOMPARE(view->Grid()->item(6, 1)->text(), QStringLiteral("Ada Byrne"));
        QCOMPARE(view->Calendar()->GetDay(), 16);
        services.Shutdown();
        app.ExitInstance();
    }
}

QTEST_MAIN(TestApptProgram)
#include "tst_appt_program.moc"
