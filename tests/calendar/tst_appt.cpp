// The appointment view (module 3) through its real widgets: the grid's row and hour mapping,
// the list and the day shown, the empty state, a day made, filled, saved, found and deleted,
// the owner's name, cancel and the new-day questions, sorting, the calendar's year guard, the
// enable rules, the date dialog and the appointment reminder for a day saved through the view.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "app/WorkerThreads.h"
#include "calendar/CApptTextDlg.h"
#include "calendar/CApptView.h"
#include "calendar/CDateDlg.h"
#include "categories/CCategoryManager.h"
#include "data/CApptSet.h"
#include "data/CurrentIds.h"
#include "data/Schema.h"
#include "platform/db/Database.h"
#include "platform/gui/FindDialog.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "support/CategoryManagers.h"
#include "support/ClockFakes.h"
#include "support/Fixtures.h"
#include "support/ModuleReports.h"
#include "support/Rows.h"
#include "ui/AppState.h"
#include "ui/CMSFlexGrid.h"
#include "ui/CMsacal70.h"
#include "ui/ColorScheme.h"
#include "ui/EmptyHint.h"

using namespace mv::gui;
using mv::data::ApptSlotColumn;

namespace {

constexpr auto at = mv::test::At;
// The categories, the links and the managers all use this number, and the expected SQL texts below
// spell it out as 3, so a change here needs those literals changed too.
constexpr int kModule = 3;

// Expected texts come from the same bundle the view uses, so a reworded string doesn't break a
// test. The bundle must be registered first, which initTestCase does.
QString str(int id) { return ResourceBundle::LoadString(id); }

// A database from the shipped schema and seed with primary 5 "Work" and secondary 20 "Calls"
// of module 3, the managers loaded, and a frame.
struct Fixture : mv::test::ViewFixture {
    // Counts the requests to show the empty-state hint; a record with show false adds nothing.
    int hints = 0;
    // Declared last, so it is destroyed first, while the members before it and the base fixture
    // with its database and frame still exist.
    std::unique_ptr<CApptView> view;

    Fixture() {
        mv::test::InsertPrimary(db, 5, kModule, QStringLiteral("Work"));
        mv::test::InsertSecondary(db, 5, 20, kModule, QStringLiteral("Calls"));
        // The starter captures this fixture, so the teardown puts an empty one back. Without that,
        // the next request for a hint would call into a destroyed fixture.
        SetEmptyHintStarter([this](EmptyHintRecord r) { hints += r.show ? 1 : 0; });
        teardown.add([] { SetEmptyHintStarter({}); });
        mv::test::LoadCategoryManagers(teardown);
        // The list style is a global that columnClicksAndListStyles changes, so each fixture
        // starts again from style 1, the one the Details command sets.
        ApptListStyle = 1;
        frame.window.resize(900, 700);
        frame.window.show();
    }

    // A day filed under the built-in primary 1; cellTexts by column name.
    void day(long id, const char* when, const QList<QPair<QString, QString>>& cellTexts = {}) {
        // Columns, marks and values grow together, so each mark has its value in the same
        // position. One text for am0900 gives "[cID], [date], [am0900]" with "?, ?, ?" and three
        // values. Column names can't be bound, so they go into the statement text itself.
        QString cols = QStringLiteral("[cID], [date]");
        QString marks = QStringLiteral("?, ?");
        QVariantList values{qlonglong(id), at(when)};
        for (const auto& [column, text] : cellTexts) {
            cols += QStringLiteral(", [%1]").arg(column);
            marks += QStringLiteral(", ?");
            values << text;
        }
        db.Execute(QStringLiteral("INSERT INTO [Appt] (%1) VALUES (%2)").arg(cols, marks), values);
        // Without a link in Primary_Relation a day would not be found under its category. Tests
        // that choose primary 5 add that link themselves.
        mv::test::FilePrimary(db, id, 1, kModule);
    }

    // The view reads the remembered id, date and categories while it opens, so a test sets those
    // globals first. To open a second time, call view.reset() before: the assignment builds the
    // new view while the old one would still exist.
    CApptView* open() {
        view = std::make_unique<CApptView>();
        ActiveModuleView = view.get();
        view->CreateView(kModule);
        view->setGeometry(0, 0, 880, 680);
        view->show();
        return view.get();
    }

    // Reads the stored value past the view, so a check on it proves the save and not just what is
    // on screen.
    QVariant value(const QString& column, long id) {
        return db.QueryValue(QStringLiteral("SELECT [%1] FROM [Appt] WHERE [cID] = ?").arg(column),
                             {qlonglong(id)});
    }
    // Runs a query with a single number as its result. It serves for COUNT(*) and also for reading
    // the id counter; a null result comes back as 0.
    long count(const QString& sql) { return db.QueryValue(sql).toLongLong(); }
    // The message ids in the order they were raised. Tests clear the log before a step so that the
    // list holds that step's questions alone. A message raised with its own text shows up here as
    // id 0.
    QList<unsigned> asked() const {
        QList<unsigned> ids;
        for (const auto& e : messages.log()) ids << e.id;
        return ids;
    }
    // Keeps the order of the statements, so a test can check which write comes first. SELECT and
    // CREATE TRIGGER are filtered out. Clear the statement log before the action, or earlier
    // writes are counted too.
    QStringList writes() const {
        QStringList out;
        for (const QString& s : db.StatementLog())
            if (s.startsWith(QLatin1String("UPDATE")) || s.startsWith(QLatin1String("INSERT")) ||
                s.startsWith(QLatin1String("DELETE")))
                out << s;
        return out;
    }
    // The text on screen; v->Set()->m_slot holds the field behind it. Tests compare both where the
    // two could drift apart.
    QString cell(int r, int c) const { return view->Grid()->item(r, c)->text(); }
    QString row0(int row) const { return view->List()->itemText(row, 0); }

    // A real click, so the list's own selection handling runs and the day is loaded, which
    // SelectRow alone doesn't do. A failed QVERIFY leaves only this helper; the test is marked
    // failed but goes on after the call.
    void clickRow(int row) {
        QAbstractItemView* v = view->List()->activeView();
        const QRect r = v->visualRect(v->model()->index(row, 0));
        QVERIFY(r.isValid());
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }
    void clickCell(int r, int c) {
        CMSFlexGrid* g = view->Grid();
        // The cell's rectangle is in viewport coordinates, so a cell scrolled out of sight would
        // get a click outside the viewport. With 25 rows that can happen for the late hours.
        g->scrollToItem(g->item(r, c));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualItemRect(g->item(r, c)).center());
    }
    // Clicks a grid slot and answers the slot-text dialog with text (or cancels it).
    void typeSlot(int r, int c, const QString& text, bool ok = true) {
        // The handler must be in place before the click, because the click opens the dialog and
        // returns only once it is answered. The lambda copies text and ok. If the click opens
        // nothing, the handler simply never runs.
        dialogs.onExec(QStringLiteral("354"), [=](QDialog& d) {
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("890"));
            // setText obeys the edit's maximum length, so a longer text arrives cut, as
            // slotDialogCancelAndLimit relies on.
            edit->setText(text);
            if (ok)
                d.accept();
            else
                d.reject();
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        clickCell(r, c);
    }
    // Clicks the cell of that day of the shown month (days 13 to 20 appear once on a page).
    void clickDay(int d) {
        // This is the name Qt gives the table inside its calendar widget. Clicking there goes
        // through the same path as a user's click.
        auto* table =
            view->Calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(table);
        QAbstractItemModel* model = table->model();
        // Row 0 holds the weekday names. The first cell with the number wins, which is why the day
        // must not also appear among the neighbouring month's days.
        for (int r = 1; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex i = model->index(r, c);
                if (model->data(i).toInt() == d) {
                    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                      table->visualRect(i).center());
                    return;
                }
            }
        QFAIL("day not on the page");
    }
    void findNext(const QString& text, bool down = true) {
        FindDialog* dlg = view->FindDlg();
        QVERIFY(dlg);
        dlg->findChild<QLineEdit*>(QStringLiteral("findWhat"))->setText(text);
        dlg->findChild<QRadioButton*>(down ? QStringLiteral("down") : QStringLiteral("up"))
            ->setChecked(true);
        auto* button = dlg->findChild<QPushButton*>(QStringLiteral("findNext"));
        // The button is disabled for an empty text, and then nothing is searched. A search that
        // finds nothing closes the dialog, so the pointer must not be used after the click.
        if (button->isEnabled()) button->click();
    }
};

// Row and column of a slot's grid cell, from the column name's hour and minutes.
QPair<int, int> cellOfColumn(const QString& column) {
    // Worked out from the name alone, as a check on CApptView's own mapping. The name carries a
    // 24-hour time after "am" or "pm", and adding 18 moves 6 AM to the first row. For pm2330: (23
    // + 18) % 24 + 1 = 18, column 2. For am0000: 18 + 1 = 19, column 1.
    const int hour = column.mid(2, 2).toInt();
    const int half = column.mid(4, 2) == QLatin1String("30") ? 1 : 0;
    return {(hour + 18) % 24 + 1, half + 1};
}

}  // namespace

// Apart from the date dialog's test, each test builds its own Fixture, so database, messages and
// view start fresh. The module's current id, date, sort and mode are globals shared with the view,
// and tests set or read them directly. A slot named _data supplies the rows for the test of the
// same name.
class TestAppt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(ResourceBundle::registerFile(QStringLiteral(MV_RES_BUNDLE)), MV_RES_BUNDLE);
    }
    // Runs before every test and every data row. dayMadeFilledSavedFoundDeleted leaves a name
    // behind, while ownerNameAlternatesPerRow begins by expecting that an empty name writes
    // nothing.
    void init() { OwnerName.clear(); }

    void gridShowsEverySlotInItsRowAndHour();
    void listCountsTrimmedSlotsAndShowsTheRememberedDay();
    void emptyTableShowsTheEmptyState();
    void dayMadeFilledSavedFoundDeleted();
    void ownerNameAlternatesPerRow();
    void slotDialogCancelAndLimit();
    void editedDaySavesOneRowAndCancelDrops();
    void newDayQuestionsNeverDuplicateADay();
    void changesAreOfferedBeforeLeaving_data();
    void changesAreOfferedBeforeLeaving();
    void deleteUsesTheShownDayAndCancelDropsTheEdit();
    void failedWritesLeaveNothingBehind();
    void failedRequeryKeepsTheShownDay();
    void columnClicksAndListStyles();
    void findRulesAndTheEnd();
    void yearOutOfRangeIsGuarded();
    void monthEventPicksADayOrSavesThePendingDay();
    void enableRules();
    void reportsRunTheSequenceWithTheirQueries_data();
    void reportsRunTheSequenceWithTheirQueries();
    void reportsOnTheRealEngine();
    void broadcastsEmptyThenRequery();
    void layoutColoursAndFont();
    void dateDialogOpensOnTodayAndKeepsItsMargin();
    void apptReminderForADaySavedThroughTheView_data();
    void apptReminderForADaySavedThroughTheView();
};

// Compares three sources for the 48 slots: the helper above, CApptView's mapping in both
// directions and the text really shown in the cell.
void TestAppt::gridShowsEverySlotInItsRowAndHour() {
    // Each slot holds its own column name, so every cell tells which slot it shows.
    Fixture f;
    QList<QPair<QString, QString>> cellTexts;
    for (int k = 0; k < 48; ++k) cellTexts.append({ApptSlotColumn(k), ApptSlotColumn(k)});
    f.day(1, "2026-03-16T09:00:00", cellTexts);
    CApptView* v = f.open();
    // One label row and 24 hours; one hour column and two half hours.
    QCOMPARE(v->Grid()->rowCount(), 25);
    QCOMPARE(v->Grid()->columnCount(), 3);
    QCOMPARE(f.cell(0, 0), str(51494));
    QCOMPARE(f.cell(0, 1), str(51495));
    QCOMPARE(f.cell(0, 2), str(51496));
    const QStringList labels{"6 AM",  "7 AM",  "8 AM",  "9 AM", "10 AM", "11 AM", "12 PM", "1 PM",
                             "2 PM",  "3 PM",  "4 PM",  "5 PM", "6 PM",  "7 PM",  "8 PM",  "9 PM",
                             "10 PM", "11 PM", "12 AM", "1 AM", "2 AM",  "3 AM",  "4 AM",  "5 AM"};
    for (int r = 1; r <= 24; ++r) QCOMPARE(f.cell(r, 0), labels[r - 1]);
    QSet<int> seen;
    for (int k = 0; k < 48; ++k) {
        const auto [r, c] = cellOfColumn(ApptSlotColumn(k));
        QCOMPARE(CApptView::RowOfSlot(k), r);
        QCOMPARE(CApptView::ColOfSlot(k), c);
        QCOMPARE(CApptView::SlotOfCell(r, c), k);
        QCOMPARE(f.cell(r, c), ApptSlotColumn(k));
        // The column is below 3, so r * 3 + c is different for each cell. 48 distinct numbers mean
        // that no two slots share a cell.
        seen.insert(r * 3 + c);
    }
    QCOMPARE(seen.size(), 48);
    // Fixed corners, independent of the helper. The grid's day starts at 6 AM and runs past
    // midnight, so the first half hour, am0000, sits in row 19 and am0530 ends the grid.
    QCOMPARE(f.cell(1, 1), QStringLiteral("am0600"));
    QCOMPARE(f.cell(18, 2), QStringLiteral("pm2330"));
    QCOMPARE(f.cell(19, 1), QStringLiteral("am0000"));
    QCOMPARE(f.cell(24, 2), QStringLiteral("am0530"));
    // The list's first column is the number of filled slots followed by a text from the bundle.
    QCOMPARE(f.row0(0), QStringLiteral("48 %1").arg(str(51499)));
}

void TestAppt::listCountsTrimmedSlotsAndShowsTheRememberedDay() {
    Fixture f;
    // The trailing blanks in "Call  " must not survive loading; the text still counts as a filled
    // slot, so the row shows 2.
    f.day(1, "2026-03-16T08:00:00", {{"am0900", "Dentist"}, {"pm1400", "Call  "}});
    // Only blanks: counted 0, trimmed when shown.
    f.day(2, "2026-03-16T10:00:00", {{"am0900", "   "}});
    f.day(3, "2026-03-17T07:00:00", {{"am0800", "Run"}});
    // Row 0 is not what the view would choose by itself; without a listed id it takes the last
    // row, as the end of this test shows.
    CurrentApptID = 1;
    CApptView* v = f.open();
    QCOMPARE(v->List()->itemCount(), 3);
    QCOMPARE(f.row0(0), QStringLiteral("2 %1").arg(str(51499)));
    QCOMPARE(f.row0(1), QStringLiteral("0 %1").arg(str(51499)));
    // Two day records of the same day, by the time of their last save.
    QCOMPARE(v->List()->itemText(0, 1), QStringLiteral("1"));
    // The columns after the count are id, day, month name, year and weekday.
    QCOMPARE(v->List()->itemText(1, 1), QStringLiteral("2"));
    QCOMPARE(v->List()->itemText(0, 2), QStringLiteral("16"));
    QCOMPARE(v->List()->itemText(0, 3), QStringLiteral("March"));
    QCOMPARE(v->List()->itemText(0, 4), QStringLiteral("2026"));
    QCOMPARE(v->List()->itemText(0, 5), QStringLiteral("Monday"));
    // The remembered day is selected and shown.
    QCOMPARE(v->List()->firstSelectedItem(), 0);
    QCOMPARE(EditMode, EditBrowsing);
    QCOMPARE(CurrentApptTitle, QStringLiteral("03/16/2026, 2 %1").arg(str(51499)));
    QCOMPARE(f.frame.window.windowTitle(),
             QStringLiteral("%1 %2 1, %3").arg(str(59665), str(59673), CurrentApptTitle));
    // Slots are numbered from midnight in half hours, so 2 PM is 2 * 14 = 28, wherever its row is
    // in the grid.
    QCOMPARE(v->Set()->m_slot[2 * 14], QStringLiteral("Call"));  // trimmed in the field
    QCOMPARE(v->Calendar()->GetDay(), 16);

    // A click on another row loads it: its blank slot is trimmed, and a save stores that.
    f.clickRow(1);
    QCOMPARE(CurrentApptID, 2L);
    // Slot 18 is 9 AM, stored as three blanks for this day. The field is empty after loading,
    // though the row in the database still has the blanks.
    QCOMPARE(v->Set()->m_slot[18], QString());
    // A row selected by the view is not loaded.
    v->SelectRow(2);
    // SelectRow moved the selection to row 2, whose id is 3, yet the loaded day stays 2. Code that
    // selects a row must load it separately.
    QCOMPARE(CurrentApptID, 2L);

    // An id that is not listed: the last row.
    f.view.reset();
    CurrentApptID = 99;
    v = f.open();
    QCOMPARE(v->List()->firstSelectedItem(), 2);
    QCOMPARE(CurrentApptID, 3L);
}

void TestAppt::emptyTableShowsTheEmptyState() {
    Fixture f;
    CApptView* v = f.open();
    QVERIFY(v->IsEmpty());
    QCOMPARE(v->List()->itemCount(), 0);
    QCOMPARE(EditMode, EditNone);
    // Opening on an empty table asks for the hint once. Emptying an open view through broadcast 6
    // doesn't, as broadcastsEmptyThenRequery checks.
    QCOMPARE(f.hints, 1);
    QCOMPARE(f.frame.window.windowTitle(), QStringLiteral("%1: %2").arg(str(59665), str(59679)));
    QCOMPARE(f.frame.panes.value(4), QStringLiteral("0 of 0"));
    QCOMPARE(f.cell(1, 0), QStringLiteral("6 AM"));
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 2; ++c) QCOMPARE(f.cell(r, c), QString());
    // A grid click does nothing while no day is shown.
    f.typeSlot(3, 1, QStringLiteral("x"));
    // The click was made and the answer was ready, but the slot dialog never opened.
    QVERIFY(f.dialogs.asked().isEmpty());
    QVERIFY(!v->Modified());
}

void TestAppt::dayMadeFilledSavedFoundDeleted() {
    // The clock gives the time part of a saved day. It is declared before the fixture, so it
    // outlives the view that reads it.
    mv::test::FixedTimeClock clock(at("2026-03-16T08:30:15"));
    mv::core::SeamScope<mv::core::Clock> clockScope(&clock);
    Fixture f;
    f.day(1001, "2026-03-02T08:00:00", {{"am1000", "Standup"}});
    f.day(1002, "2026-03-03T08:00:00", {{"am1000", "Review"}});
    // The current categories do two jobs: they choose which days the view lists, and the new day
    // is filed under them when it is saved.
    CategoryManagerForModule(kModule)->CurrentPrimaryID = 5;
    CategoryManagerForModule(kModule)->CurrentSecondaryID = 20;
    // The day records filed under primary 5 and secondary 20 are listed.
    for (long id : {1001, 1002}) mv::test::FileSecondary(f.db, id, 5, 20, kModule);
    for (long id : {1001, 1002}) mv::test::FilePrimary(f.db, id, 5, kModule);
    CurrentApptDate = at("2026-03-16T08:00:00");
    CApptView* v = f.open();
    QCOMPARE(v->List()->itemCount(), 2);
    // The counter holds the next free id. A save takes this value for the day and writes back one
    // more, which the id and the first statement below confirm.
    const long before = f.count(QStringLiteral("SELECT [value] FROM Counters WHERE [index] = 6"));

    // The question comes up inside the click, so its answer must be queued before it.
    f.messages.setNextAnswer(IDOK);
    f.clickDay(18);
    QCOMPARE(EditMode, EditAdding);
    QCOMPARE(f.asked(), QList<unsigned>{59678});
    QCOMPARE(f.frame.window.windowTitle(),
             QStringLiteral("%1 %2 %3").arg(str(59665), str(59673), str(51497)));
    QCOMPARE(f.frame.panes.value(4), str(51497));
    f.typeSlot(4, 1, QStringLiteral("Dentist"));      // 9 AM
    f.typeSlot(19, 2, QStringLiteral("Night call"));  // 12:30 AM
    OwnerName = QStringLiteral("Ada Byrne");
    // A click in the hour column opens no dialog; it writes OwnerName into the row's next half
    // hour, here 9 PM, since the row has not been used yet.
    f.clickCell(16, 0);  // 9 PM: the owner's name
    QVERIFY(v->Modified());
    QCOMPARE(f.cell(4, 1), QStringLiteral("Dentist"));
    QCOMPARE(f.cell(16, 1), QStringLiteral("Ada Byrne"));

    f.messages.clear();
    f.db.ClearStatementLog();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    // Saving a day that was being added asks 51467; saving changes of a stored day asks 51468.
    // Other tests use this difference to tell which of the two paths ran.
    QCOMPARE(f.asked(), QList<unsigned>{51467});
    const long id = before;
    QCOMPARE(CurrentApptID, id);
    const QStringList w = f.writes();
    // The order matters to failedWritesLeaveNothingBehind: counter, secondary link, primary link,
    // and the day itself last. When the last one fails, three writes have to be undone.
    QCOMPARE(w.size(), 4);
    QCOMPARE(w[0],
             QStringLiteral("UPDATE Counters SET [value] = %1 WHERE [index] = 6").arg(id + 1));
    QCOMPARE(w[1], QStringLiteral("INSERT INTO Secondary_Relation VALUES (%1, 5, 20, 3)").arg(id));
    QCOMPARE(w[2], QStringLiteral("INSERT INTO Primary_Relation VALUES (%1, 5, 3)").arg(id));
    QVERIFY2(w[3].startsWith(QStringLiteral("INSERT INTO [Appt]")), qPrintable(w[3]));
    // One row joined the list; nothing was read again from the whole table.
    QVERIFY(!f.db.StatementLog().join(u'\n').contains(QLatin1String("SELECT rowid FROM [Appt]")));
    QCOMPARE(f.value("am0900", id).toString(), QStringLiteral("Dentist"));
    QCOMPARE(f.value("am0030", id).toString(), QStringLiteral("Night call"));
    QCOMPARE(f.value("pm2100", id).toString(), QStringLiteral("Ada Byrne"));
    // The date comes from the clicked day, 18, and the time from the clock at the save, 08:30:15.
    QCOMPARE(f.value("date", id).toDateTime(), at("2026-03-18T08:30:15"));
    QCOMPARE(v->List()->itemCount(), 3);
    QCOMPARE(v->List()->firstSelectedItem(), 2);
    // Two typed texts and the owner's name make three filled slots.
    QCOMPARE(f.row0(2), QStringLiteral("3 %1").arg(str(51499)));
    QCOMPARE(EditMode, EditBrowsing);
    QVERIFY(!v->Modified());

    // Found from the first row, letter case counting.
    f.messages.clear();
    // The search starts from the selected row, so row 0 is chosen to leave the new day ahead of
    // it.
    f.clickRow(0);
    v->onCommand(57636);
    QCOMPARE(EditMode, EditFind);
    f.findNext(QStringLiteral("night"));
    // "night" doesn't match "Night call". The search reports this and stays on the day it started
    // from.
    QCOMPARE(f.asked(), QList<unsigned>{51454});
    QCOMPARE(CurrentApptID, 1001L);
    f.messages.clear();
    // The dialog closed when the failed search ended, so the command has to open it again.
    v->onCommand(57636);
    f.findNext(QStringLiteral("Night"));
    QVERIFY(f.asked().isEmpty());
    QCOMPARE(CurrentApptID, id);
    QCOMPARE(v->List()->firstSelectedItem(), 2);
    QCOMPARE(EditMode, EditBrowsing);
    v->FindDlg()->findChild<QPushButton*>(QStringLiteral("cancel"))->click();

    // Deleted with its links, in one step; the list loses one row.
    f.db.ClearStatementLog();
    // The expected statements show the order: links first, then the day. The secondary links are
    // removed for the current primary 5 only, the primary links whatever the primary. The log
    // keeps the Access spelling DELETE *, with the ids already filled in.
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::DeleteRecord);
    QCOMPARE(f.writes(),
             (QStringList{QStringLiteral("DELETE * FROM Secondary_Relation WHERE [ownerID] = %1 "
                                         "AND [primaryID] = 5 AND [dialogID] = 3")
                              .arg(id),
                          QStringLiteral("DELETE * FROM Primary_Relation WHERE ([ownerID] = %1 "
                                         "AND [dialogID] = 3)")
                              .arg(id),
                          QStringLiteral("DELETE * FROM Appt WHERE [cID] = %1").arg(id)}));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Appt WHERE [cID] = %1").arg(id)), 0);
    QCOMPARE(v->List()->itemCount(), 2);
    QCOMPARE(EditMode, EditBrowsing);
}

void TestAppt::ownerNameAlternatesPerRow() {
    Fixture f;
    f.day(1, "2026-03-16T08:00:00");
    CApptView* v = f.open();
    // Empty owner: nothing.
    f.clickCell(16, 0);
    QVERIFY(!v->Modified());
    OwnerName = QStringLiteral("Ada");
    // The earlier click with an empty name must not have moved the toggle: the first name still
    // goes into the first half hour.
    f.clickCell(16, 0);
    QCOMPARE(f.cell(16, 1), QStringLiteral("Ada"));
    QCOMPARE(f.cell(16, 2), QString());
    OwnerName = QStringLiteral("Bo");
    f.clickCell(16, 0);
    QCOMPARE(f.cell(16, 2), QStringLiteral("Bo"));
    // Another row has its own toggle.
    f.clickCell(3, 0);
    QCOMPARE(f.cell(3, 1), QStringLiteral("Bo"));
    f.clickCell(16, 0);
    // The third name in row 16 returns to column 1 and overwrites "Ada". The click in row 3 in
    // between didn't disturb the sequence.
    QCOMPARE(f.cell(16, 1), QStringLiteral("Bo"));
    // The toggle starts at 0 and flips with each name written, so three names leave 1 and the next
    // one would go into column 2.
    QCOMPARE(v->OwnerToggle(16), 1);
    // Row 16 is 9 PM, so its two slots are 2 * 21 = 42 and 43.
    QCOMPARE(v->Set()->m_slot[42], QStringLiteral("Bo"));
    QCOMPARE(v->Set()->m_slot[43], QStringLiteral("Bo"));
    QVERIFY(v->Modified());
    // The label row does nothing.
    v->InsertOwnerName(0);
    QCOMPARE(f.cell(0, 1), str(51495));
}

void TestAppt::slotDialogCancelAndLimit() {
    Fixture f;
    f.day(1, "2026-03-16T08:00:00", {{"pm2330", "Late"}});
    CApptView* v = f.open();
    // Row 18, column 2 is pm2330 only; cancelling changes nothing.
    QString shown;
    // Written out here instead of using typeSlot because the text the dialog opens with has to be
    // read before it is cancelled.
    f.dialogs.onExec(QStringLiteral("354"), [&](QDialog& d) {
        shown = d.findChild<QLineEdit*>(QStringLiteral("890"))->text();
        d.reject();
        return int(QDialog::Rejected);
    });
    f.clickCell(18, 2);
    QCOMPARE(shown, QStringLiteral("Late"));
    QVERIFY(!v->Modified());
    QCOMPARE(v->m_strSlotText, QString());  // the dialog's cancel empties it
    // The slot keeps its text although the dialog's string is now empty. Copying that string into
    // the slot without looking at the dialog's result would erase "Late".
    QCOMPARE(v->Set()->m_slot[47], QStringLiteral("Late"));
    // OK with the same text marks the day changed.
    f.typeSlot(18, 2, QStringLiteral("Late"));
    QVERIFY(v->Modified());
    // Slot 46 is the other half of the same row and must stay untouched.
    QCOMPARE(v->Set()->m_slot[46], QString());
    // The edit takes no more than a slot holds, so the save keeps the day's changes.
    f.typeSlot(19, 1, QString(300, u'x'));
    // Of the 300 characters typed, 255 reach the field. The check after the save proves that the
    // same 255 are stored.
    QCOMPARE(v->Set()->m_slot[0].size(), 255);
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), QList<unsigned>{51468});
    QCOMPARE(f.value("am0000", 1).toString(), QString(255, u'x'));
    QCOMPARE(f.value("pm2330", 1).toString(), QStringLiteral("Late"));
    QCOMPARE(CApptTextDlg().Edit()->maxLength(), 255);
}

void TestAppt::editedDaySavesOneRowAndCancelDrops() {
    Fixture f;
    f.day(1, "2026-03-16T08:00:00", {{"am0900", "A"}});
    f.day(2, "2026-03-17T08:00:00", {{"am0900", "B"}});
    CApptView* v = f.open();
    // The last row is loaded, so the edits that follow belong to day 2.
    QCOMPARE(CurrentApptID, 2L);
    f.typeSlot(4, 2, QStringLiteral("B2"));
    f.db.ClearStatementLog();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    const QStringList w = f.writes();
    // A changed day needs a single UPDATE; its id and links already exist and are not written
    // again.
    QCOMPARE(w.size(), 1);
    QVERIFY2(w[0].startsWith(QLatin1String("UPDATE [Appt]")), qPrintable(w[0]));
    QCOMPARE(f.value("am0930", 2).toString(), QStringLiteral("B2"));
    // The count in the list goes from 1 to 2 although the table was not read again: the view
    // updates the one row in place.
    QCOMPARE(f.row0(1), QStringLiteral("2 %1").arg(str(51499)));
    QVERIFY(!f.db.StatementLog().join(u'\n').contains(QLatin1String("SELECT rowid FROM [Appt]")));

    // Cancel with changes: No keeps them, Yes drops them.
    f.messages.clear();
    f.typeSlot(5, 1, QStringLiteral("C"));
    QCOMPARE(v->commandEnabled(RecordCmd::Cancel), std::optional(true));
    f.messages.setNextAnswer(IDNO);
    v->onCommand(RecordCmd::Cancel);
    QCOMPARE(f.cell(5, 1), QStringLiteral("C"));
    f.messages.setNextAnswer(IDYES);
    v->onCommand(RecordCmd::Cancel);
    // Yes loads the stored day again, and 10 AM was empty there.
    QCOMPARE(f.cell(5, 1), QString());
    QCOMPARE(f.asked(), (QList<unsigned>{51451, 51451}));
    QVERIFY(!v->Modified());
    QCOMPARE(EditMode, EditBrowsing);
    // A move with a refused save drops the changes and moves on.
    f.messages.clear();
    f.typeSlot(5, 1, QStringLiteral("D"));
    f.messages.setNextAnswer(IDCANCEL);
    v->onCommand(ID_RECORD_FIRST);
    // The refusal answers only the question of saving. It doesn't stop the move, so the view goes
    // on to day 1 and "D" is lost.
    QCOMPARE(f.asked(), QList<unsigned>{51468});
    QCOMPARE(CurrentApptID, 1L);
    QCOMPARE(f.value("am1000", 2).toString(), QString());
}

void TestAppt::newDayQuestionsNeverDuplicateADay() {
    Fixture f;
    f.day(1, "2026-03-16T08:00:00", {{"am0900", "A"}});
    CurrentApptDate = at("2026-03-16T08:00:00");
    CApptView* v = f.open();
    // Changes of the shown day are offered before a calendar click starts a new day.
    f.typeSlot(4, 2, QStringLiteral("kept"));
    // Answers are used up in the order of the questions, so the save's answer must be queued
    // before the one for the new day.
    f.messages.setNextAnswer(IDOK);      // save the changes
    f.messages.setNextAnswer(IDCANCEL);  // no new day
    f.clickDay(18);
    QCOMPARE(f.asked(), (QList<unsigned>{51468, 59678}));
    QCOMPARE(f.value("am0930", 1).toString(), QStringLiteral("kept"));
    // Back to browsing the held day; a later save writes that day, not a copy.
    QCOMPARE(EditMode, EditBrowsing);
    QCOMPARE(CurrentApptID, 1L);
    f.messages.clear();
    f.typeSlot(5, 1, QStringLiteral("again"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), QList<unsigned>{51468});
    // One row proves that the refused new day left no adding state behind; otherwise this save
    // would have inserted a second one.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Appt")), 1);
    QCOMPARE(f.value("am1000", 1).toString(), QStringLiteral("again"));

    // A second click while a new day is pending offers it, then starts another; both days
    // of the same date are rows of their own.
    f.messages.clear();
    f.messages.setNextAnswer(IDOK);
    f.clickDay(16);
    f.typeSlot(4, 1, QStringLiteral("first"));
    f.messages.setNextAnswer(IDOK);  // save the pending day
    f.messages.setNextAnswer(IDOK);  // start the next
    f.clickDay(16);
    // Start a day, save it, start the next. The save comes between the two new-day questions, so
    // the first pending day is stored before its fields are reused.
    QCOMPARE(f.asked(), (QList<unsigned>{59678, 51467, 59678}));
    QCOMPARE(EditMode, EditAdding);
    QCOMPARE(CurrentApptDate.date(), QDate(2026, 3, 16));
    f.typeSlot(4, 1, QStringLiteral("second"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    // The range takes in any time on 16 March. The three rows are the original day, "first" and
    // "second".
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Appt WHERE [date] >= '2026-03-16' "
                                    "AND [date] < '2026-03-17'")),
             3);
    QCOMPARE(v->List()->itemCount(), 3);
}

void TestAppt::changesAreOfferedBeforeLeaving_data() {
    // The number picks the way out in the test below. Rows 0 and 2 both leave through
    // HideControls; row 2 does so with a day that has not been stored yet.
    QTest::addColumn<int>("how");
    QTest::newRow("module switch") << 0;
    QTest::newRow("category change") << 1;
    QTest::newRow("new day on an empty table") << 2;
    QTest::newRow("before the category bar changes") << 3;
}

void TestAppt::changesAreOfferedBeforeLeaving() {
    QFETCH(int, how);
    Fixture f;
    // Row 2 needs an empty table, so that its day comes from a calendar click. The remembered date
    // then keeps the calendar in March 2026.
    if (how != 2) f.day(1, "2026-03-16T08:00:00");
    CurrentApptDate = at("2026-03-16T08:00:00");
    CApptView* v = f.open();
    if (how == 2) {
        f.messages.setNextAnswer(IDOK);
        f.clickDay(17);
        // Drops the new-day question from the log, leaving only the save question to be compared.
        f.messages.clear();
    }
    f.typeSlot(6, 1, QStringLiteral("Lunch"));
    f.messages.setNextAnswer(IDOK);
    if (how == 1)
        v->OnBroadcast(6);
    else if (how == 3)
        QVERIFY(v->SaveBeforeCategoryChange());
    else
        QVERIFY(v->HideControls());
    // A pending new day asks the adding question, an edited stored day the changing one. The
    // suffix u keeps the type equal to the list's.
    QCOMPARE(f.asked(), QList<unsigned>{how == 2 ? 51467u : 51468u});
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Appt WHERE [am1100] = 'Lunch'")), 1);
}

void TestAppt::deleteUsesTheShownDayAndCancelDropsTheEdit() {
    Fixture f;
    f.day(1, "2026-03-16T08:00:00", {{"am0900", "A"}});
    f.day(2, "2026-03-17T08:00:00", {{"am0900", "B"}});
    // Day 2 now has two primary links, under 1 and 5. The delete further down must remove both.
    mv::test::FilePrimary(f.db, 2, 5, kModule);
    CApptView* v = f.open();
    // Cancel at the question still drops the pending edit; the day stays held.
    f.typeSlot(4, 1, QStringLiteral("changed"));
    f.messages.setNextAnswer(IDCANCEL);
    v->onCommand(RecordCmd::Delete);
    // The edit is discarded before the question is answered, so even a cancelled delete shows the
    // stored "B" again.
    QVERIFY(!v->Modified());
    QCOMPARE(f.cell(4, 1), QStringLiteral("B"));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Appt")), 2);
    // The shown day's links and row go together; the other day keeps both.
    f.clickRow(0);
    // Leaving the row and coming back loads day 2 afresh before it is deleted.
    f.clickRow(1);
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Delete);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Appt WHERE [cID] = 2")), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Primary_Relation WHERE [ownerID] = 2")),
             0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Appt WHERE [cID] = 1")), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Primary_Relation WHERE [ownerID] = 1")),
             1);
    QCOMPARE(v->List()->itemCount(), 1);
    // The neighbour takes over after the delete, and the module's current id follows it.
    QCOMPARE(CurrentApptID, 1L);
    // The last day: the empty state.
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Delete);
    QVERIFY(v->IsEmpty());
    QCOMPARE(EditMode, EditNone);
}

void TestAppt::failedWritesLeaveNothingBehind() {
    Fixture f;
    f.day(1, "2026-03-16T08:00:00", {{"am0900", "A"}});
    CurrentApptDate = at("2026-03-16T08:00:00");
    CApptView* v = f.open();
    const QString counter = QStringLiteral("SELECT [value] FROM Counters WHERE [index] = 6");
    // Taken before the trigger and the attempt, to compare with the counter after the rollback.
    const long before = f.count(counter);
    f.db.Execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Appt BEGIN "
                       "SELECT RAISE(ABORT, 'day refused'); END"));
    f.messages.setNextAnswer(IDOK);
    f.clickDay(18);
    f.typeSlot(4, 1, QStringLiteral("lost"));
    // Clears the new-day question, so the list below holds only the save question and the error.
    f.messages.clear();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    // The second message has no resource id; it carries the database's own error text, hence 0.
    QCOMPARE(f.asked(), (QList<unsigned>{51467, 0}));
    QVERIFY(f.messages.last().text.contains(QLatin1String("day refused")));
    QCOMPARE(f.messages.last().flags, MB_OK | MB_ICONSTOP);
    // The id, the links and the day went back together.
    QCOMPARE(f.count(counter), before);
    // The one remaining link belongs to day 1, made by the fixture.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Primary_Relation WHERE [dialogID] = 3")),
             1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Appt")), 1);
    // The day shown before; the save command then loads the selected row again.
    QCOMPARE(EditMode, EditBrowsing);
    QCOMPARE(CurrentApptID, 1L);
    QCOMPARE(f.cell(4, 1), QStringLiteral("A"));
    QCOMPARE(v->Calendar()->GetDay(), 16);

    // A changed day refused: the stored day is shown again, held.
    f.db.Execute(
        QStringLiteral("CREATE TRIGGER refuse2 BEFORE UPDATE ON Appt BEGIN "
                       "SELECT RAISE(ABORT, 'change refused'); END"));
    // Makes sure that day 1 is loaded and browsed before it is edited. The first trigger stays in
    // force but concerns inserts only.
    f.clickRow(0);
    QCOMPARE(EditMode, EditBrowsing);
    f.typeSlot(4, 1, QStringLiteral("B"));
    f.messages.clear();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{51468, 0}));
    QCOMPARE(f.cell(4, 1), QStringLiteral("A"));
    // The list still counts one slot; its row must not be updated for a write that failed.
    QCOMPARE(f.row0(0), QStringLiteral("1 %1").arg(str(51499)));
    QCOMPARE(EditMode, EditBrowsing);
    QVERIFY(!v->Modified());
}

void TestAppt::failedRequeryKeepsTheShownDay() {
    Fixture f;
    f.day(1, "2026-03-16T08:00:00", {{"am0900", "A"}});
    f.day(2, "2026-03-17T08:00:00", {{"am0900", "B"}});
    CApptView* v = f.open();
    QCOMPARE(CurrentApptID, 2L);
    // With a primary chosen, the requery has to go through Primary_Relation, so renaming that
    // table makes it fail.
    CategoryManagerForModule(kModule)->CurrentPrimaryID = 5;
    f.db.Execute(QStringLiteral("ALTER TABLE Primary_Relation RENAME TO Gone"));
    v->OnBroadcast(11);
    QCOMPARE(f.asked(), QList<unsigned>{51457});
    // The name is restored before the save and the delete, which must succeed on the day that
    // stayed loaded.
    f.db.Execute(QStringLiteral("ALTER TABLE Gone RENAME TO Primary_Relation"));
    // A requery that cleared the list before reading would leave it empty here. The old rows and
    // the old day stay until new ones are available.
    QCOMPARE(v->List()->itemCount(), 2);
    QCOMPARE(f.cell(4, 1), QStringLiteral("B"));
    // Still held: a change saves into the shown day.
    f.typeSlot(4, 2, QStringLiteral("B2"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    // The update reached day 2, so the failed requery didn't lose the record that the fields
    // belong to.
    QCOMPARE(f.value(QStringLiteral("am0930"), 2).toString(), QStringLiteral("B2"));
    // The delete takes the shown day's links and row, and nothing of the other day.
    f.messages.clear();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Delete);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Appt WHERE [cID] = 2")), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Primary_Relation WHERE [ownerID] = 2")),
             0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Appt WHERE [cID] = 1")), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Primary_Relation WHERE [ownerID] = 1")),
             1);
}

void TestAppt::columnClicksAndListStyles() {
    Fixture f;
    // The higher id has the earlier date, so sorting by date lists 5 then 3 and sorting by id
    // lists 3 then 5. With ids in date order the two sorts would look the same.
    f.day(5, "2026-03-16T08:00:00");
    f.day(3, "2026-03-18T08:00:00");
    CApptView* v = f.open();
    f.db.ClearStatementLog();
    // Column 0 (the slot count) has nothing to sort by: nothing happens, later requeries work.
    emit v->List()->columnClick(0);
    // Not even a SELECT was run, so the click is dropped before the sort text is changed and not
    // merely undone afterwards.
    QVERIFY(f.db.StatementLog().isEmpty());
    QCOMPARE(ApptSort, QStringLiteral("[date]"));
    emit v->List()->columnClick(1);
    QCOMPARE(ApptSort, QStringLiteral("[cID]"));
    QCOMPARE(v->List()->itemText(0, 1), QStringLiteral("3"));
    emit v->List()->columnClick(4);
    // Column 4 shows the year, yet the order is by the whole date: both days are in 2026 and day 5
    // comes first.
    QCOMPARE(ApptSort, QStringLiteral("[date]"));
    QCOMPARE(v->List()->itemText(0, 1), QStringLiteral("5"));
    QVERIFY(f.messages.log().isEmpty());

    // The command of the style in use is disabled, and the pair swaps when the style changes.
    QCOMPARE(v->commandEnabled(RecordCmd::Details), std::optional(false));
    v->onCommand(RecordCmd::SmallIcons);
    QCOMPARE(ApptListStyle, 2);
    QCOMPARE(v->List()->viewStyle(), LVS_SMALLICON);
    QCOMPARE(v->commandEnabled(RecordCmd::SmallIcons), std::optional(false));
    v->onCommand(RecordCmd::Details);
    QCOMPARE(ApptListStyle, 1);

    // With one day listed a column click does nothing.
    f.view.reset();
    f.db.Execute(QStringLiteral("DELETE FROM Appt WHERE [cID] = 3"));
    v = f.open();
    emit v->List()->columnClick(1);
    QCOMPARE(ApptSort, QStringLiteral("[date]"));
}

void TestAppt::findRulesAndTheEnd() {
    Fixture f;
    // A slot really holds the word "Text", so a search for it would succeed. The refusal below
    // comes from the rule about the placeholder and not from a missing match.
    f.day(1, "2026-03-16T08:00:00", {{"am0900", "Text"}});
    f.day(2, "2026-03-17T08:00:00", {{"pm1300", "Lunch with Ann"}});
    f.day(3, "2026-03-18T08:00:00", {{"am0900", "lunch"}});
    CApptView* v = f.open();
    // The placeholder and an empty text search for nothing.
    // (The dialog offers no Find Next for an empty text; its notification is sent here.)
    for (const QString& text : {QStringLiteral("Text"), QString()}) {
        // Each pass needs a clean log and a new dialog, since the refused search closes the one it
        // came from.
        f.messages.clear();
        v->onCommand(32782);
        FindReplace record{FR_FINDNEXT | FR_DOWN, text};
        v->OnFindReplace(&record);
        QCOMPARE(f.asked(), QList<unsigned>{51502});
        QCOMPARE(EditMode, EditBrowsing);
        QVERIFY(!v->FindDlg());
    }
    // Upwards from the last row: "Lunch" is in row 1 only (case counts).
    f.messages.clear();
    v->onCommand(57636);
    f.findNext(QStringLiteral("Lunch"), false);
    // Row 2 holds "lunch" in small letters, so the upward search goes on to row 1.
    QCOMPARE(CurrentApptID, 2L);
    QVERIFY(f.asked().isEmpty());
    // On up: nothing more; back to the row the search started from.
    f.findNext(QStringLiteral("Lunch"), false);
    QCOMPARE(f.asked(), QList<unsigned>{51454});
    // The failed search returns to row 2, where the first search began, and not to the last hit in
    // row 1. The start row has to be kept over several finds in the same dialog.
    QCOMPARE(CurrentApptID, 3L);
    QVERIFY(!v->FindDlg());
    QCOMPARE(EditMode, EditBrowsing);
    // Closing the dialog before any search goes back to browsing.
    v->onCommand(57636);
    // New is one of the commands blocked while the dialog is open; the loop below checks that
    // closing it releases them.
    QCOMPARE(v->commandEnabled(RecordCmd::New), std::optional(false));
    v->FindDlg()->findChild<QPushButton*>("cancel")->click();
    QCOMPARE(EditMode, EditBrowsing);
    for (int id : {RecordCmd::New, 57636, RecordCmd::Delete, RecordCmd::Save, ID_RECORD_FIRST})
        QCOMPARE(v->commandEnabled(id), std::optional(true));
    // The match-case box is hidden: the search always counts case.
    v->onCommand(57636);
    QVERIFY(!v->FindDlg()->findChild<QCheckBox*>(QStringLiteral("matchCase"))->isVisible());
}

void TestAppt::yearOutOfRangeIsGuarded() {
    Fixture f;
    f.day(1, "2026-03-16T08:00:00");
    CApptView* v = f.open();
    v->Calendar()->SetYear(2040);
    QCOMPARE(f.asked(), QList<unsigned>{51484});
    // The calendar is set back to the year it had. That change can raise a year event of its own,
    // which is why one event is ignored afterwards.
    QCOMPARE(v->Calendar()->GetYear(), 2026);
    // The next year event is ignored once.
    f.messages.clear();
    v->OnCalendarEvent4();
    QVERIFY(f.asked().isEmpty());
    // A year in range becomes the module's date.
    v->Calendar()->SetYear(2030);
    // SetYear on the calendar is enough; the view's handler passes the accepted year on to the
    // global date.
    QCOMPARE(CurrentApptDate.date().year(), 2030);
    QCOMPARE(v->Calendar()->GetYear(), 2030);
}

void TestAppt::monthEventPicksADayOrSavesThePendingDay() {
    // Makes the random day predictable by giving the largest number allowed. It is installed
    // before the view opens and outlives it.
    mv::test::MaxRandom random;
    mv::core::SeamScope<mv::core::RandomSource> randomScope(&random);
    Fixture f;
    f.day(1, "2026-03-16T08:00:00");
    CurrentApptDate = at("2026-03-16T08:00:00");
    CApptView* v = f.open();
    // Paged to a month without the selected day: a day of it is chosen.
    v->Calendar()->showNextMonth();
    QCOMPARE(v->Calendar()->GetMonth(), 4);
    QCOMPARE(v->Calendar()->GetDay(), 28);
    // One number was drawn, with 27 as its maximum, and it became day 28. Days 1 to 28 exist in
    // every month, February included, so the choice can't give an invalid date.
    QCOMPARE(random.maxima, QList<int>{27});
    // While a new day is pending, paging offers it for saving.
    f.messages.setNextAnswer(IDOK);
    // The page is April by now, so the new day is 16 April.
    f.clickDay(16);
    f.typeSlot(4, 1, QStringLiteral("paged"));
    f.messages.clear();
    f.messages.setNextAnswer(IDOK);
    v->Calendar()->showNextMonth();
    // Paging with a day pending asks the adding question and draws no new day first; after the
    // save the view is back to browsing.
    QCOMPARE(f.asked(), QList<unsigned>{51467});
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Appt WHERE [am0900] = 'paged'")), 1);
    QCOMPARE(EditMode, EditBrowsing);
    QVERIFY(!v->Modified());
}

void TestAppt::enableRules() {
    Fixture f;
    f.day(1, "2026-03-16T08:00:00");
    CApptView* v = f.open();
    for (int id : {33033, 33038, 33039}) QCOMPARE(v->commandEnabled(id), std::optional(true));
    // One day listed: no find; browsing: copy and paste go to the focused control.
    QCOMPARE(v->commandEnabled(57636), std::optional(false));
    // These four need no second day, unlike find, which has nothing to move to when one day is
    // listed.
    for (int id : {57634, 57635, 57637, 57643})
        QCOMPARE(v->commandEnabled(id), std::optional(true));
    QCOMPARE(v->commandEnabled(RecordCmd::Cancel), std::optional(false));
    QCOMPARE(v->commandEnabled(ID_RECORD_NEXT), std::optional(false));
    // The rules read the global mode each time they are asked, so setting it here is enough; no
    // day is really being added.
    EditMode = EditAdding;
    for (int id : {RecordCmd::New, RecordCmd::Delete, ID_RECORD_FIRST, 57636})
        QCOMPARE(v->commandEnabled(id), std::optional(false));
    QCOMPARE(v->commandEnabled(RecordCmd::Save), std::optional(true));
    QCOMPARE(v->commandEnabled(RecordCmd::Cancel), std::optional(true));
    // No report while a day is being added, nor of an empty table.
    for (int id : {33033, 33038, 33039}) QCOMPARE(v->commandEnabled(id), std::optional(false));
    EditMode = EditNone;
    for (int id : {RecordCmd::Save, RecordCmd::Delete, 57634})
        QCOMPARE(v->commandEnabled(id), std::optional(false));
    // Broadcast 6 would offer a pending day for saving, so the mode goes back to browsing before
    // the view is emptied.
    EditMode = EditBrowsing;
    v->OnBroadcast(6);
    QVERIFY(v->IsEmpty());
    for (int id : {33033, 33038, 33039}) QCOMPARE(v->commandEnabled(id), std::optional(false));
}

namespace {

// The end date is excluded and is the first day of the next period. For March it is 4/1, so a day
// saved at 23:00 on the 31st is still in and one at midnight on 1 April is out. The #...# dates
// are in Access form, month first.
const QString kRange =
    QStringLiteral("SELECT * FROM `Appt` Appt WHERE Appt.`date` >= #%1# AND Appt.`date` < #%2#");
// Appended to the range with its leading AND. The dialogID keeps out links of other modules, whose
// owner ids may be the same numbers.
const QString kPrimaryTail = QStringLiteral(
    " AND Appt.`cID` IN (SELECT Primary_Relation.`ownerID` FROM `Primary_Relation` "
    "Primary_Relation WHERE Primary_Relation.`primaryID` = %1 AND Primary_Relation.`dialogID` = "
    "3)");
// Asks for the secondary alone, without its primary, so a day filed under it is found whichever
// primary is current.
const QString kSecondaryTail = QStringLiteral(
    " AND Appt.`cID` IN (SELECT Secondary_Relation.`ownerID` FROM `Secondary_Relation` "
    "Secondary_Relation WHERE Secondary_Relation.`secondaryID` = %1 AND "
    "Secondary_Relation.`dialogID` = 3)");

// 0 leaves that level out of the query. The report tests call this after the view is open, because
// reports read the managers at the time they are run.
void chooseCategories(long p, long s) {
    CCategoryManager* m = CategoryManagerForModule(kModule);
    QVERIFY(m);
    m->CurrentPrimaryID = p;
    m->CurrentSecondaryID = s;
}

// The first field of every CSV row after the header: the days of the report.
QStringList reportedDays(const QByteArray& csv) {
    QStringList days;
    const QList<QByteArray> rows = csv.split('\n');
    // Row 0 is the header. The date contains commas and is therefore quoted: from "Monday, March
    // 5, 2001",... the text up to the next quote is taken. Lines without a leading quote, such as
    // the empty one at the end, are skipped.
    for (qsizetype i = 1; i < rows.size(); ++i)
        if (rows[i].startsWith('"')) days << QString::fromUtf8(rows[i].mid(1).split('"').first());
    return days;
}

}  // namespace

void TestAppt::reportsRunTheSequenceWithTheirQueries_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("when");
    QTest::addColumn<long>("primary");
    QTest::addColumn<long>("secondary");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("query");
    const QString month = QStringLiteral("Monthly Appointments");
    const QString year = QStringLiteral("Yearly Appointments");
    // The day report ignores the categories and the date.
    QTest::newRow("day") << 33033 << "2001-03-16T08:00:00" << 5L << 20L << "Todays Appointments"
                         << "SELECT * FROM `Appt` Appt WHERE Appt.`cID` = 2";
    // December is the month whose end falls in another year: 12/1/1999 up to 1/1/2000.
    QTest::newRow("month, December") << 33038 << "1999-12-31T23:00:00" << 0L << 0L << month
                                     << kRange.arg("12/1/1999", "1/1/2000");
    // The first instant of a month must still give that month, not the one before.
    QTest::newRow("month, primary") << 33038 << "2001-03-01T00:00:00" << 5L << 0L << month
                                    << kRange.arg("3/1/2001", "4/1/2001") + kPrimaryTail.arg(5);
    QTest::newRow("month, secondary") << 33038 << "2001-03-16T08:00:00" << 0L << 9L << month
                                      << kRange.arg("3/1/2001", "4/1/2001") + kSecondaryTail.arg(9);
    // With both levels chosen the secondary condition comes before the primary one. The texts are
    // compared exactly, so this order counts.
    QTest::newRow("month, both") << 33038 << "2001-03-16T08:00:00" << 5L << 20L << month
                                 << kRange.arg("3/1/2001", "4/1/2001") + kSecondaryTail.arg(20) +
                                        kPrimaryTail.arg(5);
    QTest::newRow("year") << 33039 << "2001-03-16T08:00:00" << 0L << 0L << year
                          << kRange.arg("1/1/2001", "1/1/2002");
    QTest::newRow("year, both") << 33039 << "2001-12-31T23:00:00" << 5L << 20L << year
                                << kRange.arg("1/1/2001", "1/1/2002") + kSecondaryTail.arg(20) +
                                       kPrimaryTail.arg(5);
}

void TestAppt::reportsRunTheSequenceWithTheirQueries() {
    QFETCH(int, command);
    QFETCH(QString, when);
    QFETCH(long, primary);
    QFETCH(long, secondary);
    QFETCH(QString, title);
    QFETCH(QString, query);
    Fixture f;
    f.day(1, "2001-03-05T08:00:00");
    f.day(2, "2001-03-16T08:00:00");
    CurrentApptDate = at("2001-03-16T08:00:00");
    // The day report asks for this id, so it must be the loaded day, which is checked after
    // opening.
    CurrentApptID = 2;
    CApptView* v = f.open();
    QCOMPARE(CurrentApptID, 2L);
    mv::test::RecordedReports r;
    // The date and the categories as they are when the report is made.
    CurrentApptDate = at(when.toLatin1().constData());
    chooseCategories(primary, secondary);
    v->onCommand(command);
    QCOMPARE(r.host.opened, QStringList{QStringLiteral("/inst/apptment.rpt")});
    // The whole sequence of engine calls is compared, so a call left out, added or moved fails the
    // test even when the query is right.
    QCOMPARE(r.engine.ordinals(), (QList<int>{9, 54, 57, 62, 76, 17, 11, 63, 10}));
    QCOMPARE(r.query(), query);
    // value(0) gives an empty text when there was no such call, so the check fails instead of
    // reading past the list.
    QVERIFY(r.engine.callsOf({17}).value(0).startsWith(QStringLiteral("17 1 %1 ").arg(title)));
    QCOMPARE(f.messages.count(), 0);
}

void TestAppt::reportsOnTheRealEngine() {
    Fixture f;
    f.day(1, "2001-03-05T09:00:00", {{"pm1230", "Lunch"}});
    // The last hour of March tests the upper end of the month's range from inside, and day 3 at
    // midnight tests it from outside.
    f.day(2, "2001-03-31T23:00:00");
    f.day(3, "2001-04-01T00:00:00");  // the next month's first day
    f.day(4, "2000-12-31T23:00:00");  // the year before
    f.day(5, "2001-11-20T08:00:00");
    // Day 2 filed under secondary 20 too; the report finds it under any primary.
    mv::test::FileSecondary(f.db, 2, 5, 20, kModule);
    CurrentApptDate = at("2001-03-05T09:00:00");
    CurrentApptID = 1;
    CApptView* v = f.open();
    QCOMPARE(CurrentApptID, 1L);
    // This engine opens the database by its file path and reads the rows itself, so the test
    // covers what the query text alone can't show.
    mv::test::RealReports r(f.path, QStringLiteral(MV_TEMPLATES));
    const QString out = f.dir.filePath(QStringLiteral("report.csv"));
    const QString mar5 = QStringLiteral("Monday, March 5, 2001");
    const QString mar31 = QStringLiteral("Saturday, March 31, 2001");

    v->onCommand(33033);
    QCOMPARE(r.title(), QStringLiteral("Todays Appointments"));
    const QByteArray day = r.exported(QStringLiteral("csv"), out);
    // Day 1 is the loaded one. The other four are not in the report, whatever the categories are.
    QCOMPARE(reportedDays(day), QStringList{mar5});
    QVERIFY(day.contains(",Lunch,"));

    chooseCategories(0, 0);
    v->onCommand(33038);
    QCOMPARE(r.title(), QStringLiteral("Monthly Appointments"));
    // Day 3 is left out although it starts just one hour after day 2.
    QCOMPARE(reportedDays(r.exported(QStringLiteral("csv"), out)), (QStringList{mar5, mar31}));
    v->onCommand(33039);
    QCOMPARE(r.title(), QStringLiteral("Yearly Appointments"));
    // Day 4, at 23:00 on 31 December 2000, is missing: the year starts at 1/1/2001.
    QCOMPARE(reportedDays(r.exported(QStringLiteral("csv"), out)),
             (QStringList{mar5, mar31, QStringLiteral("Sunday, April 1, 2001"),
                          QStringLiteral("Tuesday, November 20, 2001")}));
    chooseCategories(0, 20);
    v->onCommand(33039);
    // Only day 2 has a link to secondary 20, and primary 0 doesn't prevent it from being found.
    QCOMPARE(reportedDays(r.exported(QStringLiteral("csv"), out)), QStringList{mar31});

    chooseCategories(1, 0);
    v->onCommand(33038);
    const QString pdf = f.dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(!r.exported(QStringLiteral("pdf"), pdf).isEmpty());
    QProcess text;
    // Needs the pdftotext program on the search path; if it can't be started, the wait below
    // fails. The last argument sends the text to standard output, and -layout keeps the columns in
    // place.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(page.contains(mar5) && page.contains(mar31) && page.contains(QStringLiteral("Lunch")),
             qPrintable(page));
    // Day 3 is filed under primary 1 as well, so only the date range keeps it out.
    QVERIFY(!page.contains(QStringLiteral("April")));
    QCOMPARE(f.messages.count(), 0);
}

void TestAppt::broadcastsEmptyThenRequery() {
    Fixture f;
    f.day(1, "2026-03-16T08:00:00", {{"am0900", "A"}});
    CApptView* v = f.open();
    f.db.ClearStatementLog();
    // Message 6 empties the view and 11 fills it again; with a change of category they come in
    // this order.
    v->OnBroadcast(6);
    QVERIFY(v->IsEmpty());
    QCOMPARE(CurrentApptID, 0L);
    QCOMPARE(v->List()->itemCount(), 0);
    QCOMPARE(f.cell(4, 1), QString());
    QCOMPARE(f.frame.panes.value(4), QStringLiteral("0 of 0"));
    QCOMPARE(EditMode, EditNone);
    QCOMPARE(f.hints, 0);
    // Emptying must not read the day table; the rows are fetched once, by the requery.
    QVERIFY(!f.db.StatementLog().join(u'\n').contains(QLatin1String("[Appt]")));
    v->OnBroadcast(11);
    QVERIFY(!v->IsEmpty());
    QCOMPARE(f.cell(4, 1), QStringLiteral("A"));
    QCOMPARE(EditMode, EditBrowsing);
}

void TestAppt::layoutColoursAndFont() {
    Fixture f;
    f.day(1, "2026-03-16T08:00:00", {{"am0900", "A"}});
    CApptView* v = f.open();
    for (const QSize& size : {QSize(880, 680), QSize(500, 400)}) {
        v->resize(size);
        QCoreApplication::processEvents();
        // The second size is below the view's minimum of 580 by 480 and is raised to it. At 880 by
        // 680 the list is 623 wide and the grid 858 by 642; at the minimum they are 323 and 558 by
        // 442. The calendar keeps its size in both.
        const int cx = qMax(size.width(), 580), cy = qMax(size.height(), 480);
        QCOMPARE(v->Calendar()->geometry(), QRect(4, 4, 228, 220));
        QCOMPARE(v->List()->geometry(), QRect(236, 4, cx - 257, 220));
        QCOMPARE(v->Grid()->geometry(), QRect(4, 228, cx - 22, cy - 38));
    }
    QCOMPARE(v->CalendarSize(), 220);
    QCOMPARE(v->minimumSize(), QSize(580, 480));
    // The slots take the edit colours; the label cells keep the control's.
    QCOMPARE(v->Grid()->palette().color(QPalette::Base), ToQColor(ColorScheme.EditBg));
    QCOMPARE(v->Grid()->palette().color(QPalette::Text), ToQColor(ColorScheme.EditText));
    QCOMPARE(v->Grid()->item(0, 1)->background(), v->Grid()->palette().button());
    // Every cell in the view font's face, without bold.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(v->Grid()->item(r, c)->font().family(), v->FontDescription.Face);
            QVERIFY(!v->Grid()->item(r, c)->font().bold());
        }
    QCOMPARE(v->List()->font(), v->ViewFont());
}

void TestAppt::dateDialogOpensOnTodayAndKeepsItsMargin() {
    // Clock and module date lie 25 years apart, so the checks show which of the two the dialog
    // opens on.
    mv::test::FixedClock clock(QDate(2026, 7, 9));
    mv::core::SeamScope<mv::core::Clock> clockScope(&clock);
    CurrentApptDate = at("2001-01-05T00:00:00");
    CDateDlg dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("180"));
    QCOMPARE(dlg.Calendar()->objectName(), QStringLiteral("1205"));
    QCOMPARE(dlg.Calendar()->selectedDate(), QDate(2026, 7, 9));
    QCOMPARE(dlg.Calendar()->GetDay(), 9);
    dlg.resize(400, 330);
    dlg.show();
    // Ten pixels on each side, compared with the dialog's real size after it is shown.
    QCOMPARE(dlg.Calendar()->geometry(), QRect(10, 10, dlg.width() - 20, dlg.height() - 20));
    dlg.accept();
    // Accepting the dialog doesn't write to the module's date; a caller that wants the chosen day
    // has to take it from the calendar.
    QCOMPARE(CurrentApptDate, at("2001-01-05T00:00:00"));
}

void TestAppt::apptReminderForADaySavedThroughTheView_data() {
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("shown");
    // The days lie around 16 March, the date of the fixed clock, and within the range clickDay can
    // click without ambiguity.
    QTest::newRow("today") << 16 << true;
    QTest::newRow("tomorrow") << 17 << true;
    QTest::newRow("yesterday") << 15 << false;
}

void TestAppt::apptReminderForADaySavedThroughTheView() {
    QFETCH(int, day);
    QFETCH(bool, shown);
    // Shared ownership, because the reminder's threads use the same clock as the view. Both must
    // agree on what today is.
    auto clock = std::make_shared<mv::test::FixedTimeClock>(at("2026-03-16T08:30:00"));
    mv::core::SeamScope<mv::core::Clock> clockScope(clock.get());
    Fixture f;
    CurrentApptDate = clock->now;
    CApptView* v = f.open();
    QVERIFY(v->IsEmpty());
    f.messages.setNextAnswer(IDOK);
    f.clickDay(day);
    f.typeSlot(4, 1, QStringLiteral("Dentist"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{59678, 51467}));
    // The stored time is the clock's 8:30 for each row; only the day differs.
    QCOMPARE(f.value("date", CurrentApptID).toDateTime(),
             QDateTime(QDate(2026, 3, day), QTime(8, 30)));
    f.messages.clear();
    // From here on the log holds the reminder's statements, so the query found below can't come
    // from the view.
    f.db.ClearStatementLog();

    auto sleeper = std::make_shared<mv::test::InstantSleeper>();
    ReminderThreads threads({clock, std::make_shared<mv::test::MaxRandom>(), sleeper});
    threads.StartApptReminder();
    // Waits for the worker to end. The events processed next deliver what it posted to this
    // thread; without them the message might not have arrived when it is counted.
    threads.Join();
    QCoreApplication::processEvents();
    // The thread asked for one pause of 20000; the fake records the request and returns at once,
    // so the test doesn't wait.
    QCOMPARE(sleeper->asked, QList<int>{20000});
    QVERIFY(f.db.StatementLog().join(u'\n').contains(
        QStringLiteral("[date] > #3/16/2026# OR [date] = #3/16/2026#")));
    // Tomorrow's day counts as well as today's, as the two halves of the query say; yesterday's
    // gives no message.
    QCOMPARE(f.messages.count(), shown ? 1 : 0);
    if (shown) {
        QCOMPARE(f.messages.last().id, 59653u);
        QCOMPARE(f.messages.last().flags, MB_OK | MB_ICONEXCLAMATION);
        // The reminder must not block the program while it is shown, unlike the questions of the
        // view.
        QVERIFY(f.messages.last().modeless);
    }
}

QTEST_MAIN(TestAppt)
#include "tst_appt.moc"
