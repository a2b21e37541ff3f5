// The diary (module 7), the things to do (module 8) and the communications of the current
// address-book entry (module 6) through their real views: what differs from the notepad (table,
// statements, counter, globals, titles, Undo, the year event while adding, the owner), the add,
// change, delete, find and sort cycle, the save question before leaving, a category change and
// find, and the to-do reminder for a thing to do saved through the view.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/WorkerThreads.h"
#include "categories/CCategoryManager.h"
#include "data/CurrentIds.h"
#include "journals/CCallView.h"
#include "journals/CDiaryView.h"
#include "journals/CNotepadView.h"
#include "journals/CToDoView.h"
#include "journals/EmptyHint.h"
#include "platform/db/Database.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/FindDialog.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "support/CategoryManagers.h"
#include "support/ClockFakes.h"
#include "support/Fixtures.h"
#include "support/Rows.h"
#include "ui/AppState.h"
#include "ui/CMsacal70.h"
#include "ui/CRichText.h"

using namespace mv::gui;

namespace {

// Rows and the fixed clock both get their times through this, written with a space or with a T
// between date and time.
constexpr auto at = mv::test::At;
// These ids go to the view's onCommand, and the first also to commandEnabled, so the tests use the
// view's command path without a menu.
constexpr int kUndo = 57643;
constexpr int kFind = 57636;
// The current address-book entry of the communications, and another entry.
constexpr long kOwner = 501;
constexpr long kOtherOwner = 502;

QString str(int id) { return ResourceBundle::LoadString(id); }

// What a journal module is in these tests: its view and the names it uses.
struct Journal {
    int module;
    QString table;
    // This is the row of the Counters table that holds the module's next id, not an id itself.
    long counter;
    QString header;
    int nameString;
    int printCommand;
    // The pointers lead to the module's globals. Through them a test sets the id a view starts on
    // and reads what the view wrote, without knowing which module it runs.
    long* currentId;
    QString* currentTitle;
    QDateTime* currentDate;
    QString* sort;
    // Returns a new view that nobody owns yet; Fixture::open puts it under its unique_ptr.
    std::function<CJournalView*()> make;
    // From here on the fields have defaults. The initializer lists in journal() may stop after
    // make, and the communications alone spell out these last three.
    QString dateColumn = QStringLiteral("date");
    QString memoColumn = QStringLiteral("memo");
    bool owned = false;  // the records belong to the current address-book entry

    // Gives [date], or [callDate] for the communications, which is the form the sort globals hold.
    QString dateSort() const { return QLatin1Char('[') + dateColumn + QLatin1Char(']'); }
    // The window title while record id with that title is shown, and in the empty state.
    QString shownTitle(long id, const QString& title) const {
        // The multi-argument arg() fills all places in one pass, so a percent sign in a title or
        // name is not taken for another place. Communications show the owner where the other
        // modules show the title: record 203 of Ana Šimić ends in "203, Ana Šimić".
        return QStringLiteral("%1 %2 %3, %4")
            .arg(str(nameString), str(59673), QString::number(id), owned ? OwnerName : title);
    }
    QString emptyTitle() const {
        return QStringLiteral("%1: %2").arg(str(nameString), owned ? OwnerName : str(59679));
    }
    QString deleteStatement(long id) const {
        // Communications are deleted by id and owner together. Id 201 gives "[cID] = 201 AND
        // [ownerID] = 501", while the other tables need the id alone.
        return owned ? QStringLiteral("DELETE * FROM Calls WHERE ([cID] = %1 AND [ownerID] = %2)")
                           .arg(id)
                           .arg(kOwner)
                     : QStringLiteral("DELETE * FROM %1 WHERE [cID] = %2").arg(table).arg(id);
    }
};

// The lists are positional, so their values must keep the field order of Journal. A new field
// belongs after make and needs a default, or all four lists have to change.
Journal journal(int module) {
    if (module == CDiaryView::kModuleId)
        return {module,
                QStringLiteral("Diary"),
                10,
                QStringLiteral("Diary Calendar Subject"),
                59668,
                33079,
                &CurrentDiaryID,
                &CurrentDiaryTitle,
                &CurrentDiaryDate,
                &DiarySort,
                [] { return new CDiaryView; }};
    if (module == CToDoView::kModuleId)
        return {module,
                QStringLiteral("Todo"),
                11,
                QStringLiteral("Things To Do Calendar Subject"),
                59664,
                33087,
                &CurrentToDoID,
                &CurrentToDoTitle,
                &CurrentToDoDate,
                &ToDoSort,
                [] { return new CToDoView; }};
    if (module == CCallView::kModuleId)
        return {module,
                QStringLiteral("Calls"),
                9,
                QStringLiteral("Communications Calendar Subject"),
                59667,
                33076,
                &CurrentCallID,
                &CurrentCallTitle,
                &CurrentCallDate,
                &CallSort,
                [] { return new CCallView; },
                QStringLiteral("callDate"),
                QStringLiteral("callNote"),
                true};
    // Whatever is none of the three modules above ends up here. The undo and year tests use the
    // notepad as the module that behaves differently.
    return {module,
            QStringLiteral("NotePad"),
            7,
            QStringLiteral("Notepad Calendar Subject"),
            59666,
            33032,
            &CurrentNotepadID,
            &CurrentNotepadTitle,
            &CurrentNotepadDate,
            &NotepadSort,
            [] { return new CNotepadView; }};
}

// A database from the shipped schema and seed with categories of the journal's module
// (primary 5 "Work" with secondary 20 "Calls"), the managers loaded, and a frame. A view opened
// with no current primary selects the built-in primary 1, under which rows are filed. The
// address book holds two entries; the first is current.
struct Fixture : mv::test::ViewFixture {
    Journal j;
    int hints = 0;
    // As a member of the derived struct the view is destroyed before the base fixture, so the
    // database and the frame still exist while it goes away.
    std::unique_ptr<CJournalView> view;

    explicit Fixture(int module) : j(journal(module)) {
        // The categories are inserted before LoadCategoryManagers runs, so that the managers find
        // 5 and 20 when they load.
        mv::test::InsertPrimary(db, 5, module, QStringLiteral("Work"));
        mv::test::InsertSecondary(db, 5, 20, module, QStringLiteral("Calls"));
        // Counts the requests to show the hint and ignores those to hide it. The starter captures
        // this, so the teardown replaces it with an empty one before the fixture is gone.
        SetEmptyHintStarter([this](EmptyHintRecord r) { hints += r.show ? 1 : 0; });
        teardown.add([] { SetEmptyHintStarter({}); });
        mv::test::LoadCategoryManagers(teardown);
        // All four style globals get the same value, whichever module the test runs, so no list
        // starts in a style left by an earlier test.
        NotepadListStyle = DiaryListStyle = ToDoListStyle = CallListStyle = 1;
        db.Execute(QStringLiteral("INSERT INTO AB ([cID], [NameF], [NameL]) VALUES (?, ?, ?)"),
                   {qlonglong(kOwner), QStringLiteral("Ana"), QStringLiteral("Šimić")});
        db.Execute(QStringLiteral("INSERT INTO AB ([cID], [NameF], [NameL]) VALUES (?, ?, ?)"),
                   {qlonglong(kOtherOwner), QStringLiteral("Bo"), QStringLiteral("Lind")});
        // The id and the name are set together because the view uses both: the id restricts the
        // records and the name goes into the window title. The teardown clears both for the next
        // test.
        CurrentEntryID = kOwner;
        OwnerName = QStringLiteral("Ana Šimić");
        teardown.add([] {
            CurrentEntryID = 0;
            OwnerName.clear();
        });
        // The mouse clicks of the helpers are aimed at cell rectangles, which need a window that
        // is shown and large enough.
        frame.window.resize(900, 700);
        frame.window.show();
    }

    // A row filed under the built-in primary 1 of the module.
    // In the communications, a record of the current entry unless another owner is given.
    void row(long id, const char* when, const QString& title,
             const QString& memo = QStringLiteral("'plain'"), long owner = kOwner) {
        // Calls has the owner as its second column and so takes five values instead of four. For
        // the other tables the owner argument has no effect. The memo is stored with its single
        // quotes: 'plain' in the table appears as plain in the body.
        if (j.owned)
            db.Execute(QStringLiteral("INSERT INTO [Calls] VALUES (?, ?, ?, ?, ?)"),
                       {qlonglong(id), qlonglong(owner), at(when), title, memo});
        else
            db.Execute(QStringLiteral("INSERT INTO [%1] VALUES (?, ?, ?, ?)").arg(j.table),
                       {qlonglong(id), at(when), title, memo});
        mv::test::FilePrimary(db, id, 1, j.module);
    }
    void setCategories(long p, long s) {
        // Changes the manager's current ids and nothing else. An open view follows when it is
        // requeried; otherwise the ids must be set before open(). A zero drops that part of the
        // filter.
        CCategoryManager* m = CategoryManagerForModule(j.module);
        m->CurrentPrimaryID = p;
        m->CurrentSecondaryID = s;
    }

    CJournalView* open() {
        // The new view is built before reset deletes the previous one. Any pointer from an earlier
        // open() is invalid afterwards.
        view.reset(j.make());
        // The view is made the active one before CreateView runs, and it is sized and shown last,
        // so that clicks find cells already laid out.
        ActiveModuleView = view.get();
        view->CreateView(j.module);
        view->setGeometry(0, 0, 880, 680);
        view->show();
        return view.get();
    }

    QVariant value(const QString& column, long id) {
        // Column and table are spliced into the statement because names cannot be bound; the id is
        // bound.
        return db.QueryValue(
            QStringLiteral("SELECT [%1] FROM [%2] WHERE [cID] = ?").arg(column, j.table),
            {qlonglong(id)});
    }
    QVariant value(const char* column, long id) { return value(QString::fromLatin1(column), id); }
    long counter() {
        // Read before a save, this is the id the new record will get. The save then raises the
        // stored value by one.
        return db
            .QueryValue(
                QStringLiteral("SELECT [value] FROM Counters WHERE [index] = %1").arg(j.counter))
            .toLongLong();
    }
    QList<unsigned> asked() const {
        QList<unsigned> ids;
        // Gives the ids in the order the messages appeared, counting from the last
        // messages.clear().
        for (const auto& e : messages.log()) ids << e.id;
        return ids;
    }
    QStringList column0() const {
        // Lists the first column from top to bottom, so one comparison checks both which records
        // are listed and their order.
        QStringList out;
        for (int i = 0; i < view->List()->itemCount(); ++i) out << view->List()->itemText(i, 0);
        return out;
    }
    QStringList writes() const {
        // Keeps the statements that change data and drops the SELECTs, so a test can fix the exact
        // writes without depending on how often the view reads. The log reaches back to the last
        // ClearStatementLog.
        QStringList out;
        for (const QString& s : db.StatementLog())
            if (s.startsWith(QLatin1String("UPDATE")) || s.startsWith(QLatin1String("INSERT")) ||
                s.startsWith(QLatin1String("DELETE")))
                out << s;
        return out;
    }

    void clickRow(int row) {
        QAbstractItemView* v = view->List()->activeView();
        const QRect r = v->visualRect(v->model()->index(row, 0));
        // A failed QVERIFY leaves this helper but not the test that called it; the test goes on
        // and fails again at its own checks.
        QVERIFY(r.isValid());
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Clicks the cell of that day of the shown month (days 13 to 20 appear once on a page).
    void clickDay(int day) {
        // The table is found by the object name Qt gives the inner view of its calendar widget.
        auto* table =
            view->Calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(table);
        // Row 0 holds the weekday names, so the search starts at row 1. The first cell with the
        // number wins. A page also shows days of the neighbouring months, so a 30 could be met
        // first as a day of the month before.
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
    // The keys go in at the cursor, which stands after the shown title: " edited" typed on "Early"
    // gives "Early edited".
    void typeTitle(const QString& text) { QTest::keyClicks(view->TitleEdit(), text); }
    // Types text into the open find dialog and presses Find Next.
    void findNext(const QString& text, bool down = true) {
        // The dialog exists after the find command and is gone once a search has failed, so this
        // must be called between the two.
        FindDialog* dlg = view->FindDlg();
        QVERIFY(dlg);
        dlg->findChild<QLineEdit*>(QStringLiteral("findWhat"))->setText(text);
        // The direction is set on each call, so an earlier upward search does not carry over.
        dlg->findChild<QRadioButton*>(down ? QStringLiteral("down") : QStringLiteral("up"))
            ->setChecked(true);
        dlg->findChild<QPushButton*>(QStringLiteral("findNext"))->click();
    }
    // Nothing moves the cursor first, so the text goes in front of a body just shown: "x" typed on
    // "plain" gives "xplain".
    void typeBody(const QString& text) { QTest::keyClicks(view->Body(), text); }
};

void addModules() {
    // The column name and type must match the QFETCH(int, module) of the tests. The notepad is
    // left out; the tests that compare with it have data functions of their own.
    QTest::addColumn<int>("module");
    QTest::newRow("diary") << CDiaryView::kModuleId;
    QTest::newRow("to-do") << CToDoView::kModuleId;
    QTest::newRow("communications") << CCallView::kModuleId;
}

}  // namespace

class TestDiaryToDo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(ResourceBundle::registerFile(QStringLiteral(MV_RES_BUNDLE)), MV_RES_BUNDLE);
    }

    void listTitlesAndCurrentRow_data() { addModules(); }
    void listTitlesAndCurrentRow();
    void emptyStateAndPrintRule_data() { addModules(); }
    void emptyStateAndPrintRule();
    void addFromDayClick_data() { addModules(); }
    void addFromDayClick();
    void changeSavesInPlace_data() { addModules(); }
    void changeSavesInPlace();
    void deleteRunsItsStatements_data() { addModules(); }
    void deleteRunsItsStatements();
    void columnClickSorts_data() { addModules(); }
    void columnClickSorts();
    void findTitleAndBody_data() { addModules(); }
    void findTitleAndBody();
    void saveQuestionBeforeLeavingCategoryAndFind_data();
    void saveQuestionBeforeLeavingCategoryAndFind();
    void communicationsOfTheCurrentEntryOnly();
    void undoFollowsTheTitleToo_data();
    void undoFollowsTheTitleToo();
    void yearChangeWhileAddingAsksNothing_data();
    void yearChangeWhileAddingAsksNothing();
    void todoReminderForAThingSavedThroughTheView_data();
    void todoReminderForAThingSavedThroughTheView();
};

void TestDiaryToDo::listTitlesAndCurrentRow() {
    QFETCH(int, module);
    Fixture f(module);
    // The rows go in against their date order. That 32 is listed above 31 shows that the list
    // sorts by date, not by id or by insertion.
    f.row(31, "2024-03-05 10:00:00", QStringLiteral("Second"));
    f.row(32, "2024-03-04 09:00:00", QString());
    *f.j.currentId = 32;  // a new view starts on the current id when it is listed
    CJournalView* v = f.open();
    ListView* list = v->List();
    QCOMPARE(list->columnHeading(0), f.j.header);
    QCOMPARE(list->columnWidth(0), 400);
    QCOMPARE(*f.j.sort, f.j.dateSort());
    // The columns are title, id, day, month, year and weekday. 4 March 2024 was a Monday. The
    // empty title is listed as "untitled", but the global and the window title keep it empty.
    QStringList row0;
    for (int c = 0; c < 6; ++c) row0 << list->itemText(0, c);
    QCOMPARE(row0, (QStringList{"untitled", "32", "04", "March", "2024", "Monday"}));
    QCOMPARE(list->firstSelectedItem(), 0);
    QCOMPARE(*f.j.currentTitle, QString());
    QCOMPARE(f.frame.window.windowTitle(), f.j.shownTitle(32, QString()));

    // The click has to move the globals, the window title and the position pane together, since
    // other code reads the globals.
    f.clickRow(1);
    QCOMPARE(*f.j.currentId, 31L);
    QCOMPARE(*f.j.currentTitle, QStringLiteral("Second"));
    QCOMPARE(f.j.currentDate->date(), QDate(2024, 3, 5));
    QCOMPARE(f.frame.window.windowTitle(), f.j.shownTitle(31, QStringLiteral("Second")));
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("2 of 2"));

    // The current id of another module means nothing here: the last row.
    Fixture g(module);
    g.row(33, "2024-03-01 09:00:00", QStringLiteral("A"));
    g.row(34, "2024-03-02 09:00:00", QStringLiteral("B"));
    // Had the view taken this id, it would select 33 in row 0. It selects row 1, which holds 34.
    CurrentNotepadID = 33;
    g.open();
    QCOMPARE(g.view->List()->firstSelectedItem(), 1);
    QCOMPARE(*g.j.currentId, 34L);
}

void TestDiaryToDo::emptyStateAndPrintRule() {
    QFETCH(int, module);
    Fixture f(module);
    CJournalView* v = f.open();
    // With no record the view must settle in EditNone, show the hint once and name the empty state
    // in the title.
    QVERIFY(v->IsEmpty());
    QCOMPARE(EditMode, EditNone);
    QCOMPARE(f.hints, 1);
    QCOMPARE(f.frame.window.windowTitle(), f.j.emptyTitle());
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("0 of 0"));
    // The answer has three values: true and false decide the command, and nullopt leaves it to
    // someone else. The print command of another module must give nullopt, not false.
    QCOMPARE(v->commandEnabled(f.j.printCommand), std::optional<bool>(false));
    // The notepad's print command is not this view's to decide.
    QCOMPARE(v->commandEnabled(CNotepadView::kPrintCommand), std::nullopt);

    // Adding the first entry: still nothing to print.
    f.messages.setNextAnswer(IDOK);
    // The click asks before it starts the new entry, so the answer is queued ahead of it. The save
    // below asks a question of its own and needs a second answer.
    f.clickDay(15);
    // A new entry has no id yet, so the title carries string 51497 in the place of the number.
    QCOMPARE(f.frame.window.windowTitle(),
             QStringLiteral("%1 %2 %3").arg(str(f.j.nameString), str(59673), str(51497)));
    QCOMPARE(v->commandEnabled(f.j.printCommand), std::optional<bool>(false));
    f.typeTitle(QStringLiteral("First"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(EditMode, EditBrowsing);
    QCOMPARE(v->commandEnabled(f.j.printCommand), std::optional<bool>(true));

    // Broadcast 6 empties the view under the module's own name.
    v->OnBroadcast(Broadcast::CategoryReset);
    // The id goes back to 0 and printing is off again, although a record was saved a moment ago:
    // both follow what the view shows.
    QCOMPARE(*f.j.currentId, 0L);
    QCOMPARE(f.frame.window.windowTitle(), f.j.emptyTitle());
    QCOMPARE(v->commandEnabled(f.j.printCommand), std::optional<bool>(false));
}

void TestDiaryToDo::addFromDayClick() {
    QFETCH(int, module);
    Fixture f(module);
    f.row(41, "2024-06-03 09:00:00", QStringLiteral("Old"));
    // row() filed the record under primary 1. It also needs these links to 5 and 20, or the view
    // would not list it under the categories set below.
    mv::test::FileSecondary(f.db, 41, 5, 20, module);
    mv::test::FilePrimary(f.db, 41, 5, module);
    f.setCategories(5, 20);
    CJournalView* v = f.open();
    QCOMPARE(f.column0(), QStringList{"Old"});
    // Taken before the save, because the save both uses this number and moves the counter on.
    const long id = f.counter();

    f.messages.setNextAnswer(IDOK);
    // The shown record is of 3 June 2024, so the calendar stands on that month and day 14 means 14
    // June 2024.
    f.clickDay(14);
    QCOMPARE(EditMode, EditAdding);
    f.typeTitle(QStringLiteral("Call the bank"));
    f.typeBody(QStringLiteral("before noon"));
    // Cleared after the click and the typing, so the log holds the statements of the save alone.
    f.db.ClearStatementLog();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    // 59678 was asked by the click on the day, 51467 by the save.
    QCOMPARE(f.asked(), (QList<unsigned>{59678, 51467}));

    // The id from the module's counter, the links carry the module's id, then the row.
    const QStringList w = f.writes();
    // The order matters as well as the number. With a counter at 12, the first statement sets 13
    // and the three inserts after it use 12.
    QCOMPARE(w.size(), 4);
    QCOMPARE(w[0], QStringLiteral("UPDATE Counters SET [value] = %1 WHERE [index] = %2")
                       .arg(id + 1)
                       .arg(f.j.counter));
    QCOMPARE(w[1], QStringLiteral("INSERT INTO Secondary_Relation VALUES (%1, 5, 20, %2)")
                       .arg(id)
                       .arg(module));
    QCOMPARE(w[2],
             QStringLiteral("INSERT INTO Primary_Relation VALUES (%1, 5, %2)").arg(id).arg(module));
    QVERIFY2(w[3].startsWith(QStringLiteral("INSERT INTO [%1]").arg(f.j.table)), qPrintable(w[3]));

    QCOMPARE(f.value("title", id).toString(), QStringLiteral("Call the bank"));
    QCOMPARE(f.value(f.j.dateColumn, id).toDateTime().date(), QDate(2024, 6, 14));
    QVERIFY(f.value(f.j.memoColumn, id).toString().contains(QStringLiteral("before noon")));
    // A communication is filed under the current entry.
    if (f.j.owned) QCOMPARE(f.value("ownerID", id).toLongLong(), qlonglong(kOwner));
    // Nothing of the other journals was touched.
    for (const QString& t : {QStringLiteral("NotePad"), QStringLiteral("Diary"),
                             QStringLiteral("Todo"), QStringLiteral("Calls")})
        QCOMPARE(f.db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(t)).toInt(),
                 t == f.j.table ? 2 : 0);
    QCOMPARE(*f.j.currentId, id);
    QCOMPARE(*f.j.currentTitle, QStringLiteral("Call the bank"));
    // The new entry of 14 June sorts behind the old one of 3 June, which is why it is row 1 and "2
    // of 2".
    QCOMPARE(f.column0(), (QStringList{"Old", "Call the bank"}));
    QCOMPARE(v->List()->firstSelectedItem(), 1);
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("2 of 2"));
    QCOMPARE(f.frame.window.windowTitle(), f.j.shownTitle(id, QStringLiteral("Call the bank")));
}

void TestDiaryToDo::changeSavesInPlace() {
    QFETCH(int, module);
    Fixture f(module);
    f.row(51, "2024-02-01 09:00:00", QStringLiteral("Early"));
    f.row(52, "2024-02-02 09:00:00", QStringLiteral("Late"));
    CJournalView* v = f.open();
    // The view opens on the last record. Going to the first one leaves a next record for the move
    // below.
    f.clickRow(0);
    f.typeTitle(QStringLiteral(" edited"));
    f.typeBody(QStringLiteral(" more"));
    f.db.ClearStatementLog();
    // A move offers the changed entry for saving first.
    f.messages.setNextAnswer(IDOK);
    v->onCommand(ID_RECORD_NEXT);
    // A changed record is offered under 51468, while a new one gets 51467; the two questions must
    // not be mixed up.
    QCOMPARE(f.asked(), (QList<unsigned>{51468}));
    QCOMPARE(f.value("title", 51).toString(), QStringLiteral("Early edited"));
    QVERIFY(f.value(f.j.memoColumn, 51).toString().contains(QStringLiteral("more")));
    QCOMPARE(f.value("title", 52).toString(), QStringLiteral("Late"));
    QCOMPARE(f.column0(), (QStringList{"Early edited", "Late"}));
    // The list and the edit are checked apart: row 0 must show the saved title while the edit
    // already shows the next record.
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Late"));
    QCOMPARE(*f.j.currentId, 52L);
    // One row written, no new id, no links.
    const QStringList w = f.writes();
    // A change writes the row alone. A second statement here would mean that the counter or the
    // links were touched too.
    QCOMPARE(w.size(), 1);
    QVERIFY2(w[0].startsWith(QStringLiteral("UPDATE [%1]").arg(f.j.table)), qPrintable(w[0]));

    // A refused save drops the changes.
    f.typeTitle(QStringLiteral("!"));
    // Cancel refuses the save, not the move. "Late!" is dropped, the table keeps "Late", and the
    // view still goes to the first record.
    f.messages.setNextAnswer(IDCANCEL);
    v->onCommand(ID_RECORD_FIRST);
    QCOMPARE(f.value("title", 52).toString(), QStringLiteral("Late"));
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Early edited"));
}

void TestDiaryToDo::deleteRunsItsStatements() {
    QFETCH(int, module);
    Fixture f(module);
    f.row(61, "2024-09-01 09:00:00", QStringLiteral("Stays"));
    f.row(62, "2024-09-02 09:00:00", QStringLiteral("Goes"));
    // The link hangs under primary 1, which the view selects on opening, because the delete
    // statement names that primary.
    mv::test::FileSecondary(f.db, 62, 1, 20, module);
    // The same id in the notepad is another record: its filing stays.
    mv::test::FilePrimary(f.db, 62, 1, 2);
    CJournalView* v = f.open();
    // No id was given, so the view opened on the last row, and that is the record the delete acts
    // on.
    QCOMPARE(*f.j.currentId, 62L);
    f.db.ClearStatementLog();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Delete);
    // One confirmation covers the links and the record together.
    QCOMPARE(f.asked(), (QList<unsigned>{51450}));
    // The entry's filings of this module, then the entry; the list loses its row in place.
    QCOMPARE(f.writes(),
             (QStringList{QStringLiteral("DELETE * FROM Secondary_Relation WHERE [ownerID] = 62 "
                                         "AND [primaryID] = 1 AND [dialogID] = %1")
                              .arg(module),
                          QStringLiteral("DELETE * FROM Primary_Relation WHERE ([ownerID] = 62 "
                                         "AND [dialogID] = %1)")
                              .arg(module),
                          f.j.deleteStatement(62)}));

    // Counts the links of one record in one module. Looking at 62 in this module and in module 2
    // shows that the delete went by both columns and not by the id alone.
    const auto links = [&](const char* table, long owner, int dialog) {
        return f.db
            .QueryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE [ownerID] = %2 AND "
                                       "[dialogID] = %3")
                            .arg(QLatin1String(table))
                            .arg(owner)
                            .arg(dialog))
            .toInt();
    };
    QCOMPARE(links("Primary_Relation", 62, module), 0);
    QCOMPARE(links("Secondary_Relation", 62, module), 0);
    QCOMPARE(links("Primary_Relation", 62, 2), 1);
    QCOMPARE(links("Primary_Relation", 61, module), 1);
    QCOMPARE(f.column0(), QStringList{"Stays"});
    QCOMPARE(*f.j.currentId, 61L);
    QCOMPARE(EditMode, EditBrowsing);

    f.messages.setNextAnswer(IDOK);
    // The second delete command takes the last record. The hint count goes from 0 to 1 here, since
    // the view was never empty before.
    v->onCommand(RecordCmd::DeleteRecord);
    QVERIFY(v->IsEmpty());
    QCOMPARE(EditMode, EditNone);
    QCOMPARE(f.hints, 1);
    QCOMPARE(f.frame.window.windowTitle(), f.j.emptyTitle());
}

void TestDiaryToDo::columnClickSorts() {
    QFETCH(int, module);
    Fixture f(module);
    // The three rows differ in title, id and date so that the orders can be told apart. By date
    // they run Zulu, alpha, Mike; by title and by id they run alpha, Mike, Zulu. The lower-case
    // "alpha" in front shows that case is ignored.
    f.row(73, "2024-03-01 09:00:00", QStringLiteral("Zulu"));
    f.row(71, "2024-03-02 09:00:00", QStringLiteral("alpha"));
    f.row(72, "2024-03-03 09:00:00", QStringLiteral("Mike"));
    CJournalView* v = f.open();
    struct Step {
        int column;
        const char* sort;  // null: the journal's date column
        QStringList titles;
    };
    // Title and id give the same order, so the sort text has to be checked along with the rows.
    // Columns 3 and 5 show parts of the date, yet both sort by the whole date column.
    const Step steps[] = {{0, "[title]", {"alpha", "Mike", "Zulu"}},
                          {1, "[cID]", {"alpha", "Mike", "Zulu"}},
                          {5, nullptr, {"Zulu", "alpha", "Mike"}},
                          {1, "[cID]", {"alpha", "Mike", "Zulu"}},
                          {3, nullptr, {"Zulu", "alpha", "Mike"}}};
    for (const Step& s : steps) {
        // The list's signal is raised directly, so the step does not depend on where a heading
        // lies on the screen.
        emit v->List()->columnClick(s.column);
        QCOMPARE(*f.j.sort, s.sort ? QString::fromLatin1(s.sort) : f.j.dateSort());
        QCOMPARE(f.column0(), s.titles);
    }
    // The sort by id is by number, not by text.
    emit v->List()->columnClick(1);
    QStringList ids;
    for (int i = 0; i < v->List()->itemCount(); ++i) ids << v->List()->itemText(i, 1);
    QCOMPARE(ids, (QStringList{"71", "72", "73"}));
    // The shown entry stays the one shown.
    QCOMPARE(*f.j.currentId, 72L);
    // Record 72 was shown from the start, as the last by date. Sorted by id it is the second row,
    // so the selection follows the record and not the row number.
    QCOMPARE(v->List()->firstSelectedItem(), 1);
}

void TestDiaryToDo::findTitleAndBody() {
    QFETCH(int, module);
    Fixture f(module);
    f.row(101, "2024-04-01 09:00:00", QStringLiteral("Start"));
    // The match differs in case from the text searched for, so the search must ignore case.
    f.row(102, "2024-04-02 09:00:00", QStringLiteral("the NEEDLE"));
    // Another entry's communication, dated between the two matches: never found.
    if (f.j.owned)
        f.row(105, "2024-04-03 09:00:00", QStringLiteral("needle"), QStringLiteral("'needle'"),
              kOtherOwner);
    // The word stands in the stored body alone; a search through the titles would pass this record
    // by.
    f.row(103, "2024-04-04 09:00:00", QStringLiteral("Body"),
          QStringLiteral("'{\\rtf1 a needle here}'"));
    f.row(104, "2024-04-05 09:00:00", QStringLiteral("End"));
    *f.j.currentId = 101;
    CJournalView* v = f.open();
    // The search has to begin on the first record, because this is also where the view must return
    // when nothing more is found.
    QCOMPARE(*f.j.currentId, 101L);
    v->onCommand(kFind);
    QCOMPARE(EditMode, EditFind);
    // Down: a match in a title, then one in a stored body.
    f.findNext(QStringLiteral("needle"));
    QCOMPARE(*f.j.currentId, 102L);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("the NEEDLE"));
    // The same text searched again goes on from 102 and does not find that record a second time.
    f.findNext(QStringLiteral("needle"));
    QCOMPARE(*f.j.currentId, 103L);
    QVERIFY(v->Body()->toPlainText().contains(QStringLiteral("a needle here")));
    QCOMPARE(v->List()->firstSelectedItem(), 2);
    // Four is the count for the communications too: the other owner's record 105 is left out of
    // the total.
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("3 of 4"));
    QCOMPARE(f.frame.window.windowTitle(), f.j.shownTitle(103, QStringLiteral("Body")));
    QVERIFY(f.asked().isEmpty());
    // Up: the title again, then nothing above it; back on the record the search started from.
    f.findNext(QStringLiteral("needle"), false);
    QCOMPARE(*f.j.currentId, 102L);
    f.findNext(QStringLiteral("needle"), false);
    // Nothing lies above 102, so the notice appears, the dialog closes and the view goes back to
    // 101, where the find command was given, not to 102, the last match.
    QCOMPARE(f.asked(), QList<unsigned>{51454});
    QVERIFY(!v->FindDlg());
    QCOMPARE(*f.j.currentId, 101L);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Start"));
    QCOMPARE(EditMode, EditBrowsing);
}

void TestDiaryToDo::saveQuestionBeforeLeavingCategoryAndFind_data() {
    QTest::addColumn<int>("module");
    QTest::addColumn<QString>("action");
    // Three modules times three actions give nine rows, with names such as "to-do, find".
    for (const auto& [name, module] :
         {std::pair{"diary", CDiaryView::kModuleId}, std::pair{"to-do", CToDoView::kModuleId},
          std::pair{"communications", CCallView::kModuleId}})
        for (const char* action : {"leave", "category", "find"})
            QTest::addRow("%s, %s", name, action) << module << QString::fromLatin1(action);
}

// Leaving the view (a module switch, the exit), a category change and find each offer the
// changed record for saving first.
void TestDiaryToDo::saveQuestionBeforeLeavingCategoryAndFind() {
    QFETCH(int, module);
    QFETCH(QString, action);
    Fixture f(module);
    f.row(111, "2024-07-01 09:00:00", QStringLiteral("One"));
    f.row(112, "2024-07-02 09:00:00", QStringLiteral("Two"));
    CJournalView* v = f.open();
    // The last record is the shown one, so the typed text changes 112, and 112 is the one checked
    // at the end.
    QCOMPARE(*f.j.currentId, 112L);
    f.typeTitle(QStringLiteral(" edited"));
    f.messages.setNextAnswer(IDOK);
    if (action == QLatin1String("leave")) {
        // True means that the view may be left. The save is already done when this returns.
        QVERIFY(v->HideControls());
    } else if (action == QLatin1String("category")) {
        // The two steps come in this order because the broadcast empties the view; text not saved
        // by then would be lost.
        QVERIFY(v->SaveBeforeCategoryChange());
        v->OnBroadcast(Broadcast::CategoryReset);
        QVERIFY(v->IsEmpty());
    } else {
        // Find needs no separate save step: the command itself asks first and then enters find
        // mode.
        v->onCommand(kFind);
        QCOMPARE(EditMode, EditFind);
    }
    // The question comes once on each of the three ways, and the edit is in the table afterwards.
    // For a communication the update must also leave the owner as it was.
    QCOMPARE(f.asked(), QList<unsigned>{51468});
    QCOMPARE(f.value("title", 112).toString(), QStringLiteral("Two edited"));
    if (f.j.owned) QCOMPARE(f.value("ownerID", 112).toLongLong(), qlonglong(kOwner));
}

// The communications list, show, save and delete the current entry's records only, and the
// window titles name the entry.
void TestDiaryToDo::communicationsOfTheCurrentEntryOnly() {
    Fixture f(CCallView::kModuleId);
    f.row(201, "2024-05-01 09:00:00", QStringLiteral("Called Ana"));
    f.row(202, "2024-05-02 09:00:00", QStringLiteral("Called Bo"), QStringLiteral("'x'"),
          kOtherOwner);
    f.row(203, "2024-05-03 09:00:00", QStringLiteral("Wrote Ana"));
    // 201 and 202 are both filed under primary 5, and 203 is not. A filter on the category alone
    // would list the other owner's 202 beside 201.
    for (long id : {201L, 202L}) mv::test::FilePrimary(f.db, id, 5, CCallView::kModuleId);
    CJournalView* v = f.open();
    QCOMPARE(f.column0(), (QStringList{"Called Ana", "Wrote Ana"}));
    QCOMPARE(CallSort, QStringLiteral("[callDate]"));
    QCOMPARE(f.frame.window.windowTitle(),
             QStringLiteral("%1 %2 203, Ana Šimić").arg(str(59667), str(59673)));
    QCOMPARE(CurrentCallTitle, QStringLiteral("Wrote Ana"));

    // Whatever the category filter: the entry's own records only.
    f.setCategories(5, 0);
    v->OnBroadcast(Broadcast::Requery);
    QCOMPARE(f.column0(), QStringList{"Called Ana"});
    // The owner comes first in the filter and the category condition is added with AND, so no
    // category can bring in records of another entry.
    QVERIFY(v->GetRecordset()->m_strFilter.startsWith(QStringLiteral("[ownerID] = 501 AND ")));
    // A delete the table leaves undone opens the set again on the entry's records, then
    // requeries it under the category filter.
    f.db.ExecuteSQL(QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON Calls BEGIN SELECT RAISE(IGNORE); END"));
    f.db.ClearStatementLog();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Delete);
    const QStringList log = f.db.StatementLog();
    // The first two statements remove the links, the third tries the delete, the fourth opens the
    // set on the owner alone and the fifth applies the category filter again.
    QCOMPARE(log.size(), 5);
    QCOMPARE(log[2], f.j.deleteStatement(201));
    QCOMPARE(log[3], QStringLiteral("SELECT * FROM [Calls] WHERE ([ownerID] = 501) ORDER BY "
                                    "[callDate]"));
    QVERIFY2(log[4].startsWith(QStringLiteral("SELECT * FROM [Calls] WHERE ([ownerID] = 501 AND "
                                              "[cID] IN (SELECT Primary_Relation.ownerID")),
             qPrintable(log[4]));
    // The record stays, its links are gone: the category lists nothing now.
    QVERIFY(v->IsEmpty());
    QCOMPARE(f.value("title", 202).toString(), QStringLiteral("Called Bo"));

    f.setCategories(0, 0);
    v->OnBroadcast(Broadcast::Requery);
    // Without a category the filter is the owner alone. That brings 201 back into the list even
    // though it has no links left.
    QCOMPARE(v->GetRecordset()->m_strFilter, QStringLiteral("[ownerID] = 501"));
    QCOMPARE(f.column0(), (QStringList{"Called Ana", "Wrote Ana"}));

    // An entry without communications: the empty state, the title naming the entry.
    CurrentEntryID = kOtherOwner + 1;
    // This entry has no communications. The percent sign in its name must reach the title
    // unchanged.
    OwnerName = QStringLiteral("Cy 100%");
    // Opening again deletes the view that v points to, so the checks from here on go through
    // f.view.
    f.open();
    QVERIFY(f.view->IsEmpty());
    QCOMPARE(f.frame.window.windowTitle(), QStringLiteral("%1: Cy 100%").arg(str(59667)));
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("0 of 0"));
}

void TestDiaryToDo::undoFollowsTheTitleToo_data() {
    QTest::addColumn<int>("module");
    // Says whether a change in the title alone enables Undo. The notepad looks at its body alone,
    // the other three at both.
    QTest::addColumn<bool>("titleEnables");
    QTest::newRow("diary") << CDiaryView::kModuleId << true;
    QTest::newRow("to-do") << CToDoView::kModuleId << true;
    QTest::newRow("communications") << CCallView::kModuleId << true;
    QTest::newRow("notepad: the body only") << CNotepadView::kModuleId << false;
}

void TestDiaryToDo::undoFollowsTheTitleToo() {
    QFETCH(int, module);
    QFETCH(bool, titleEnables);
    Fixture f(module);
    f.row(81, "2024-05-01 09:00:00", QStringLiteral("Title"));
    CJournalView* v = f.open();
    // Showing a record must not count as an edit, so Undo starts out disabled.
    QCOMPARE(v->commandEnabled(kUndo), std::optional<bool>(false));
    f.typeTitle(QStringLiteral("d"));
    QCOMPARE(v->commandEnabled(kUndo), std::optional<bool>(titleEnables));
    // The rule asks the edit each time: a cleared modified flag disables it again.
    v->TitleEdit()->setModified(false);
    // Clearing the flag leaves the edit's undo history in place. That is why the Undo further down
    // can still remove the "d".
    QCOMPARE(v->commandEnabled(kUndo), std::optional<bool>(false));
    f.typeBody(QStringLiteral("x"));
    // A typed body enables Undo in all four modules, the notepad included.
    QCOMPARE(v->commandEnabled(kUndo), std::optional<bool>(true));

    // Undo goes to the control that has the focus.
    QApplication::setActiveWindow(&f.frame.window);
    v->TitleEdit()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(v->TitleEdit()));
    v->onCommand(kUndo);
    // "Titled" goes back to "Title" while the body keeps its "x", so one Undo touched one control.
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Title"));
    QCOMPARE(v->Body()->toPlainText(), QStringLiteral("xplain"));
}

void TestDiaryToDo::yearChangeWhileAddingAsksNothing_data() {
    QTest::addColumn<int>("module");
    QTest::addColumn<bool>("asks");
    QTest::newRow("diary") << CDiaryView::kModuleId << false;
    QTest::newRow("to-do") << CToDoView::kModuleId << false;
    QTest::newRow("communications") << CCallView::kModuleId << false;
    QTest::newRow("notepad saves first") << CNotepadView::kModuleId << true;
}

void TestDiaryToDo::yearChangeWhileAddingAsksNothing() {
    QFETCH(int, module);
    QFETCH(bool, asks);
    Fixture f(module);
    // The date puts the calendar on March 2020, so the click below starts an entry for 16 March
    // 2020.
    f.row(91, "2020-03-10 09:00:00", QStringLiteral("Shown"));
    CJournalView* v = f.open();
    CMsacal70* cal = v->Calendar();
    f.messages.setNextAnswer(IDOK);
    f.clickDay(16);
    f.typeTitle(QStringLiteral("Pending"));
    // Drops the question asked by the click, so that the next check sees what the year change asks
    // and nothing else.
    f.messages.clear();

    f.messages.setNextAnswer(IDOK);
    // The month stays at 3 and the year alone changes, because a change of month is treated
    // differently, as the last part of this test shows.
    cal->setCurrentPage(2021, 3);
    if (asks) {
        // The notepad offers the entry for saving at once. Nothing is pending after that, so the
        // remaining checks do not apply to it.
        QCOMPARE(f.asked(), QList<unsigned>{51467});
        return;
    }
    QCOMPARE(f.asked(), QList<unsigned>{});
    QCOMPARE(EditMode, EditAdding);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Pending"));
    // Day and month are kept and the year moves: 16 March 2020 becomes 16 March 2021. The row
    // count of 1 shows that nothing has been written yet.
    QCOMPARE(f.j.currentDate->date(), QDate(2021, 3, 16));
    QCOMPARE(f.db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(f.j.table)).toInt(),
             1);
    // Out of range: the notice, the reset, and the entry still pending.
    cal->setCurrentPage(2038, 3);
    QCOMPARE(f.asked(), QList<unsigned>{51484});
    // The calendar goes back to 2021, the year last accepted, not to 2020, where the entry was
    // begun.
    QCOMPARE(cal->GetYear(), 2021);
    QCOMPARE(EditMode, EditAdding);

    // Saved later, the entry takes the moved year.
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    // The log was not cleared after the notice, so its id still stands before the save question.
    QCOMPARE(f.asked(), (QList<unsigned>{51484, 51467}));
    const long id = *f.j.currentId;
    QCOMPARE(f.value("title", id).toString(), QStringLiteral("Pending"));
    QCOMPARE(f.value(f.j.dateColumn, id).toDateTime().date(), QDate(2021, 3, 16));

    // A month page while adding still offers the pending entry for saving first.
    f.messages.setNextAnswer(IDOK);
    // Starts a second entry on the page of March 2021, which is still the one shown.
    f.clickDay(17);
    f.typeTitle(QStringLiteral("Next"));
    f.messages.clear();
    f.messages.setNextAnswer(IDOK);
    // Same year, next month: this time the question appears, and the entry is in the table before
    // the page has changed.
    cal->setCurrentPage(2021, 4);
    QCOMPARE(f.asked(), QList<unsigned>{51467});
    QCOMPARE(
        f.db.QueryValue(
                QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [title] = 'Next'").arg(f.j.table))
            .toInt(),
        1);
}

void TestDiaryToDo::todoReminderForAThingSavedThroughTheView_data() {
    // The day is clicked in March 2026, the month of the fixed clock, whose today is the 16th.
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("shown");
    QTest::newRow("today") << 16 << true;
    QTest::newRow("yesterday") << 15 << false;
}

void TestDiaryToDo::todoReminderForAThingSavedThroughTheView() {
    QFETCH(int, day);
    QFETCH(bool, shown);
    // The clock is created before the scope that installs it and before the fixture, so it is in
    // force while the view is built and outlives both. The reminder thread gets the same clock.
    auto clock = std::make_shared<mv::test::FixedTimeClock>(at("2026-03-16T08:30:00"));
    mv::core::SeamScope<mv::core::Clock> clockScope(clock.get());
    Fixture f(CToDoView::kModuleId);
    CJournalView* v = f.open();
    QVERIFY(v->IsEmpty());
    QCOMPARE(v->Calendar()->GetDay(), 16);  // the view opens on today

    f.messages.setNextAnswer(IDOK);
    f.clickDay(day);
    f.typeTitle(QStringLiteral("Renew the passport"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{59678, 51467}));
    // The click gives the day and the clock gives the time: day 15 is stored as 15 March 2026,
    // 08:30.
    QCOMPARE(f.value("date", CurrentToDoID).toDateTime(),
             QDateTime(QDate(2026, 3, day), QTime(8, 30)));
    // The questions of the add and the save are removed here, so the count below covers the
    // reminder alone.
    f.messages.clear();
    f.db.ClearStatementLog();

    // Notes the requested waits without waiting, so the test can check the delay of 10000 and
    // still finish at once.
    auto sleeper = std::make_shared<mv::test::InstantSleeper>();
    ReminderThreads threads({clock, std::make_shared<mv::test::MaxRandom>(), sleeper});
    threads.StartTodoReminder();
    // The thread must have ended before its results are read. Processing the events then lets
    // anything it posted to this thread arrive.
    threads.Join();
    QCoreApplication::processEvents();
    QCOMPARE(sleeper->asked, QList<int>{10000});
    // The date goes into the statement as month/day/year between # signs. The entry of the 16th at
    // 08:30 counts as later than #3/16/2026# and is found; the one of the 15th is neither later
    // nor equal.
    QVERIFY(f.db.StatementLog().join(u'\n').contains(
        QStringLiteral("[date] > #3/16/2026# OR [date] = #3/16/2026#")));
    // For yesterday's entry the thread runs and asks the database just the same, but no message
    // may appear.
    QCOMPARE(f.messages.count(), shown ? 1 : 0);
    if (shown) {
        QCOMPARE(f.messages.last().id, 59654u);
        QCOMPARE(f.messages.last().flags, MB_OK | MB_ICONEXCLAMATION);
        QVERIFY(f.messages.last().modeless);
    }
}

QTEST_MAIN(TestDiaryToDo)
#include "tst_diary_todo.moc"
