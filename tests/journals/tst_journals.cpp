/*
 * Drives the notepad view as a user would and checks it against its database. A test seeds notes
 * and category links, opens a view in a shown frame, then sends clicks, keys, commands or
 * broadcasts and compares the list, fields, panes, stored rows and shared globals such as EditMode
 * and CurrentNotepadID. Questions from the view are answered from a queue, so an answer has to be
 * queued before the action that raises the question, in the order the questions come. The globals
 * are read when a view opens, so a current note or category is set beforehand or followed by a
 * reset and a requery. Slots ending in _data supply the rows for the slot of the same name.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QTableView>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "categories/CCategoryManager.h"
#include "data/CalendarSet.h"
#include "data/CategoryContext.h"
#include "data/CurrentIds.h"
#include "data/ErrorSink.h"
#include "journals/CNotepadView.h"
#include "journals/EmptyHint.h"
#include "platform/db/Database.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "platform/richtext/Rtf.h"
#include "support/CategoryManagers.h"
#include "support/DataFakes.h"
#include "support/Fixtures.h"
#include "support/Rows.h"
#include "ui/AppState.h"
#include "ui/CMsacal70.h"
#include "ui/CRichText.h"
#include "ui/ColorScheme.h"
#include "ui/FrameHost.h"
#include "ui/RecordCommands.h"

using namespace mv::gui;
using mv::db::Database;

namespace {

// The module number for category links, the manager lookup and CreateView. The SQL texts further
// down and the category rows in the fixture spell it out as 2, so a change here has to be made
// there as well.
constexpr int kModule = 2;

// Turns a date text, with or without seconds, into the date-time that is stored and compared.
constexpr auto at = mv::test::At;

// Expected texts come from the resource bundle instead of being written out, so this works only
// after initTestCase has registered the bundle.
QString str(int id) { return ResourceBundle::LoadString(id); }

// A database from the shipped schema and seed, module 2's categories (primary 5 "Books" with
// secondary 20 "Novels", primary 6 "Films", secondary 21 "Urgent" of the built-in primary 1),
// the managers loaded, and a frame to write into. A view opened with no current primary
// selects primary 1.
struct Fixture : mv::test::ViewFixture {
    // Counts the hint records that ask for the hint to be shown; records that hide it leave the
    // number alone.
    int hints = 0;
    // Owns the view, while ActiveModuleView holds a plain pointer to it. As a member of the
    // derived struct it is destroyed before the base, and so before the database and the frame it
    // works with.
    std::unique_ptr<CNotepadView> view;

    // The category rows go in before the managers are loaded, so that the load can find them.
    Fixture() {
        mv::test::InsertPrimary(db, 5, 2, QStringLiteral("Books"));
        mv::test::InsertPrimary(db, 6, 2, QStringLiteral("Films"));
        mv::test::InsertSecondary(db, 5, 20, 2, QStringLiteral("Novels"));
        mv::test::InsertSecondary(db, 1, 21, 2, QStringLiteral("Urgent"));
        // The starter is global and the lambda holds this fixture's address, so the teardown entry
        // that follows takes it out again.
        SetEmptyHintStarter([this](EmptyHintRecord r) { hints += r.show ? 1 : 0; });
        teardown.add([] { SetEmptyHintStarter({}); });
        mv::test::LoadCategoryManagers(teardown);
        // A global that a former test may have changed, so it is set anew for each fixture.
        // listRowsAndColumns relies on it when it expects the report style.
        NotepadListStyle = 1;
        frame.window.resize(900, 700);
        frame.window.show();
    }

    // A note filed under the built-in primary 1, which a newly opened view lists.
    void note(long id, const char* when, const QString& title,
              const QString& memo = QStringLiteral("'plain'"), bool fileDefault = true) {
        // The single quotes in the default memo are part of the stored value. The body shows the
        // text between them: 'plain' appears as plain, see memoLoad_data.
        mv::test::InsertNote(db, id, at(when), title, memo);
        // Without this link the note belongs to no category, and a view on primary 1 leaves it
        // out; categoryFilters uses that for its unfiled note.
        if (fileDefault) filePrimary(id, 1);
    }
    void filePrimary(long owner, long p) { mv::test::FilePrimary(db, owner, p, kModule); }
    // Writes the secondary link alone. In deleteNote, note 91 still has one primary row after this
    // call, the one from note(). A test that wants the note listed under the secondary's primary
    // files that primary separately.
    void fileSecondary(long owner, long p, long s) {
        mv::test::FileSecondary(db, owner, p, s, kModule);
    }
    // Changes the manager and tells no view. Call it before open(), or send CategoryReset and then
    // Requery so that an open view lists by the new pair.
    void setCategories(long p, long s) {
        CCategoryManager* m = CategoryManagerForModule(kModule);
        m->CurrentPrimaryID = p;
        m->CurrentSecondaryID = s;
    }

    // The starting row depends on CurrentNotepadID and on the manager's categories, so set both
    // before this call. ActiveModuleView is set ahead of CreateView, so code reached during
    // creation already finds the new view there.
    CNotepadView* open() {
        view = std::make_unique<CNotepadView>();
        ActiveModuleView = view.get();
        view->CreateView(kModule);
        view->setGeometry(0, 0, 880, 680);
        view->show();
        return view.get();
    }

    // The column name is spliced into the text because a placeholder can stand for a value but not
    // for a name. With no such row the result is null, which saveOnRowClickMarksTheShownRow uses
    // to show that a note is gone.
    QVariant value(const char* column, long id) {
        return db.QueryValue(
            QStringLiteral("SELECT [%1] FROM NotePad WHERE [cID] = ?").arg(QLatin1String(column)),
            {qlonglong(id)});
    }
    // Returns the first field of the result as a number, so it also serves for reading a single
    // value, as counter7 does.
    long count(const QString& sql) { return db.QueryValue(sql).toLongLong(); }
    // Holds the id the next new note will get: a test reads it before the save, finds the note
    // under that number afterwards, and the counter then stands one higher.
    long counter7() {
        return count(QStringLiteral("SELECT [value] FROM Counters WHERE [index] = 7"));
    }
    // The ids of the messages in the order they were shown, plain notices as well as questions,
    // since the start or the last messages.clear().
    QList<unsigned> asked() const {
        QList<unsigned> ids;
        for (const auto& e : messages.log()) ids << e.id;
        return ids;
    }

    // The subject texts from top to bottom, so one comparison checks which notes are listed and in
    // what order.
    QStringList column0() const {
        QStringList out;
        for (int i = 0; i < view->List()->itemCount(); ++i) out << view->List()->itemText(i, 0);
        return out;
    }

    // Sends a real mouse press and release to the centre of the row, so the list's own selection
    // and click handling run, unlike with SelectRow. The row has to be scrolled into view.
    void clickRow(int row) {
        QAbstractItemView* v = view->List()->activeView();
        const QRect r = v->visualRect(v->model()->index(row, 0));
        // A failed check in a helper returns from the helper alone; the test that called it goes
        // on to its next line.
        QVERIFY(r.isValid());
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Clicks the cell of that day of the shown month (days 13 to 20 appear once on a page).
    void clickDay(int day) {
        // The name is the one Qt gives to the table inside a QCalendarWidget.
        auto* table =
            view->Calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(table);
        QAbstractItemModel* model = table->model();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex i = model->index(r, c);
                // Row 0 is left out because it can hold the weekday names. The scan takes the
                // first match from the top, so a day such as 28 could hit the greyed end of the
                // month before.
                if (model->data(i).toInt() == day && r > 0) {
                    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                      table->visualRect(i).center());
                    return;
                }
            }
        QFAIL("day not on the page");
    }

    // Clicks the greyed cell of that day of the next month (days 1 to 6 in the page's last rows).
    void clickNextMonthDay(int day) {
        auto* table =
            view->Calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(table);
        QAbstractItemModel* model = table->model();
        // Searches the last two rows from the bottom up. The shown month's own days down there are
        // past 20, so a number from 1 to 6 can only belong to the next month.
        for (int r = model->rowCount() - 1; r >= model->rowCount() - 2; --r)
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

    // Keys go in at the cursor, which stands at the end after a note is loaded: typing "er" on
    // "Keep" gives "Keeper". After selectAll() the typed text replaces the title.
    void typeTitle(const QString& text) { QTest::keyClicks(view->TitleEdit(), text); }
    // In a freshly loaded body the cursor stands before the text, so typing "more " on "one" gives
    // "more one".
    void typeBody(const QString& text) { QTest::keyClicks(view->Body(), text); }
};

// What can be read of a widget and its inner widgets, in an order of its own (Qt raises some
// inner widgets of a shown view).
QStringList widgetState(QWidget* top) {
    QStringList lines;
    QList<QWidget*> widgets{top};
    widgets += top->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // A hidden widget is laid out again when it is shown: only a shown one's size counts.
        QString line = QString("%1 '%2' '%3' hidden %4 enabled %5 visible %6 font %7 size %8")
                           .arg(w->metaObject()->className(), w->objectName(), w->accessibleName())
                           .arg(w->isHidden())
                           .arg(w->isEnabled())
                           .arg(w->isVisible())
                           .arg(w->font().toString())
                           .arg(w->isVisible() ? QString("%1x%2").arg(w->width()).arg(w->height())
                                               : QString());
        // Takes each palette role with its alpha, so a colour left over from an earlier use is
        // found even in a role that is not being painted.
        for (int r = 0; r < QPalette::NColorRoles; ++r)
            line += ' ' + w->palette().color(QPalette::ColorRole(r)).name(QColor::HexArgb);
        lines << line;
    }
    // Sorting makes two widget trees comparable when their children are the same but stand in a
    // different order.
    lines.sort();
    return lines;
}

// Puts the list's own settings first, then heading and width per column, then the sorted widget
// lines. Of the rows only their number and the selection are recorded, not their texts.
QStringList listState(mv::gui::ListView* l) {
    QStringList d{QString("style %1 ex %2 items %3 selected %4")
                      .arg(l->viewStyle())
                      .arg(l->extendedStyle())
                      .arg(l->itemCount())
                      .arg(l->firstSelectedItem())};
    for (int c = 0; c < l->columnCount(); ++c)
        d << QString("%1 %2").arg(l->columnHeading(c)).arg(l->columnWidth(c));
    return d + widgetState(l);
}

// Records the date both from the control's own getters and from selectedDate(), so two calendars
// that differ in just one of them are told apart.
QStringList calendarState(CMsacal70* cal) {
    return QStringList{QString("%1-%2-%3 %4")
                           .arg(cal->GetYear())
                           .arg(cal->GetMonth())
                           .arg(cal->GetDay())
                           .arg(cal->selectedDate().toString(Qt::ISODate))} +
           widgetState(cal);
}

}  // namespace

// QtTest runs the private slots as tests in the order they are declared, except that initTestCase
// goes first wherever it stands. A slot with a partner ending in _data runs once per row that the
// partner adds.
class TestJournals : public QObject {
    Q_OBJECT
private slots:
    // A view opened after one that changed its colours, font, list style, sort, date and
    // selection has the same calendar and list as a view built beside it.
    void reopenedViewIsLikeNew() {
        Fixture f;
        f.note(1, "2024-03-01 10:00", QStringLiteral("a"));
        f.note(2, "2024-03-05 10:00", QStringLiteral("b"));
        f.note(3, "2024-04-09 10:00", QStringLiteral("c"));
        CNotepadView* first = f.open();
        // The scheme is global. It is put back before the second view opens, so both views
        // compared below take the same colours and a difference can come only from what the first
        // view left on its controls.
        const ColorSchemeValues scheme = ColorScheme;
        ColorScheme.CalBack = 0x0000FF;
        ColorScheme.CalTitleFont = 0x00FF00;
        ColorScheme.CalGridFont = 0xFF0000;
        ColorScheme.EditBg = 0x123456;
        ColorScheme.EditText = 0x654321;
        first->ApplyColors();
        const ViewFontDesc big = ViewFontDesc::fromFont(QFont(QStringLiteral("Serif"), 20));
        first->CreateViewFont(&big, false);
        first->ApplyFont(1);
        first->OnColumnClick(0);
        // The trip through the icon style ends in details again, so the style itself will match
        // and the later comparison looks for anything else the trip left on the list.
        first->OnListStyle(RecordCmd::LargeIcons);
        first->OnListStyle(RecordCmd::Details);
        f.clickRow(1);
        first->Calendar()->SetYear(2020);
        first->List()->setFocus();
        // No change is pending here, so leaving the view asks nothing and succeeds.
        QVERIFY(first->HideControls());
        ColorScheme = scheme;
        // The guarded pointers become null if a control is destroyed. The comparisons after
        // reopening thus prove that the controls outlived their view and were handed on, not that
        // new ones happen to look the same.
        QPointer<CMsacal70> usedCalendar(first->Calendar());
        QPointer<mv::gui::ListView> usedList(first->List());
        f.view.reset();

        CNotepadView* again = f.open();
        QCOMPARE(again->Calendar(), usedCalendar.data());
        QCOMPARE(again->List(), usedList.data());
        // The reopened view is holding the used controls, so this one has to be given a pair of
        // its own. That pair is the yardstick for what a new control looks like.
        auto beside = std::make_unique<CNotepadView>();
        ActiveModuleView = beside.get();
        beside->CreateView(kModule);
        // The same geometry as in open(): the states include the size of visible widgets, and
        // another size would make them differ.
        beside->setGeometry(0, 0, 880, 680);
        beside->show();
        QVERIFY(beside->Calendar() != again->Calendar() && beside->List() != again->List());
        QCOMPARE(listState(again->List()), listState(beside->List()));
        QCOMPARE(calendarState(again->Calendar()), calendarState(beside->Calendar()));
        // A later font of the view reaches the controls of both alike, the calendar's month
        // and year buttons too (they only add the weight).
        const ViewFontDesc other = ViewFontDesc::fromFont(QFont(QStringLiteral("Sans"), 15));
        // Checks that the reused controls still follow their view. A link to the former view, or a
        // font set for good on an inner button, would show here and not in the first comparison.
        for (CNotepadView* v : {again, beside.get()}) {
            v->CreateViewFont(&other, false);
            v->ApplyFont(1);
            for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
                auto* b = v->Calendar()->findChild<QToolButton*>(QLatin1String(name));
                QVERIFY(b);
                QFont expected = v->ViewFont();
                expected.setBold(true);
                QCOMPARE(b->font().toString(), expected.toString());
            }
        }
        QCOMPARE(listState(again->List()), listState(beside->List()));
        QCOMPARE(calendarState(again->Calendar()), calendarState(beside->Calendar()));
        // The second view is a local and goes before the fixture does, so the global is pointed
        // back at the view that lives longer.
        ActiveModuleView = again;
    }

    // QtTest skips the test slots when this one fails, which suits a bundle that str() and the
    // views read from. The path is printed as the failure text.
    void initTestCase() {
        QVERIFY2(ResourceBundle::registerFile(QStringLiteral(MV_RES_BUNDLE)), MV_RES_BUNDLE);
    }

    void listRowsAndColumns();
    void initialRow_data();
    void initialRow();
    void selectionByCodeDoesNotLoadAClickDoes();
    void memoLoad_data();
    void memoLoad();
    void memoSaveAndShortMemoNotCopied();
    void titleLengths();
    void emptyState();
    void editCommandsPerState_data();
    void editCommandsPerState();
    void broadcastsResetThenRequery();
    void categoryResetOffersSave_data();
    void categoryResetOffersSave();
    void categoryResetKeepsRefusedText();
    void newNoteFromDayClickThroughSave();
    void firstNoteOnEmptyTableWithBodyOnly();
    void cancelEdit();
    void cancelNewNoteQuestion();
    void cancelAfterRefusedNewNoteReturnsToBrowsing();
    void deleteNote();
    void deleteRefusedKeepsChanges();
    void moves();
    void requeryAsksBeforeMoving();
    void dayClickAsksForChangedNote();
    void leavingWithPendingNoteOnEmptyTable();
    void yearChange();
    void formatCommandsMarkBodyChanged();
    void formatTogglesShowSelectionState();
    void editedNoteKeepsItsRow();
    void saveOnRowClickMarksTheShownRow();
    void rowClickWithPendingNoteOpensTheClickedNote();
    void nextMonthDayWithPendingNoteStartsOnThatDay();
    void refusedNewNoteWritesNothingAndKeepsText_data();
    void refusedNewNoteWritesNothingAndKeepsText();
    void refusedEditKeepsTextAndRecord();
    void bodyTooLongForItsColumnIsRefused();
    void oneLineBodyOfMillionsPastesAndSaves();
    void columnClickSorts();
    void manyRowsStayInStep();
    void categoryFilters_data();
    void categoryFilters();
};

// The notes are seeded against the date order, ids 11, 12, 13 being listed as 13, 12, 11, so a
// list in id order fails.
void TestJournals::listRowsAndColumns() {
    Fixture f;
    f.note(11, "2024-03-05 10:00:00", QStringLiteral("Shopping"));
    f.note(12, "2024-03-05 08:30:00", QString());
    // The tags have to appear as typed: a title is plain text in the list, not markup.
    f.note(13, "2023-12-31 23:00:00", QStringLiteral("<b>Late</b>"));
    CNotepadView* v = f.open();
    ListView* list = v->List();
    QCOMPARE(list->objectName(), QStringLiteral("1215"));
    QCOMPARE(list->columnCount(), 6);
    const QStringList headers{"Notepad Calendar Subject", "ID", "Day", "Month", "Year", "DOW"};
    const QList<int> widths{400, 50, 50, 100, 50, 100};
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(list->columnHeading(c), headers[c]);
        QCOMPARE(list->columnWidth(c), widths[c]);
    }
    // Sorted by date, the two of one day by their time of day; an empty title is "untitled".
    QCOMPARE(f.column0(), (QStringList{"<b>Late</b>", "untitled", "Shopping"}));
    QStringList row1;
    for (int c = 0; c < 6; ++c) row1 << list->itemText(1, c);
    // The columns come from one stored date, 2024-03-05 08:30: a two-digit day, the month by name,
    // the year and the weekday.
    QCOMPARE(row1, (QStringList{"untitled", "12", "05", "March", "2024", "Tuesday"}));
    QCOMPARE(NotepadSort, QStringLiteral("[date]"));
    QCOMPARE(list->viewStyle(), int(LVS_REPORT));
}

// The other expectations follow from the row: row 2 means title "C", id 23, 3 January and "3 of
// 3".
void TestJournals::initialRow_data() {
    QTest::addColumn<long>("current");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("pane");
    QTest::newRow("none: last") << 0L << 2 << "3 of 3";
    QTest::newRow("not listed: last") << 99L << 2 << "3 of 3";
    QTest::newRow("listed") << 21L << 0 << "1 of 3";
}

void TestJournals::initialRow() {
    QFETCH(long, current);
    QFETCH(int, row);
    QFETCH(QString, pane);
    Fixture f;
    f.note(21, "2024-01-01 09:00:00", QStringLiteral("A"));
    f.note(22, "2024-01-02 09:00:00", QStringLiteral("B"));
    f.note(23, "2024-01-03 09:00:00", QStringLiteral("C"));
    // Has to be set before open(), which looks for this id among the listed notes and falls back
    // to the last row when it finds none.
    CurrentNotepadID = current;
    CNotepadView* v = f.open();
    QCOMPARE(v->List()->firstSelectedItem(), row);
    QCOMPARE(v->TitleEdit()->text(), QString(QChar('A' + row)));
    QCOMPARE(CurrentNotepadID, 21L + row);
    QCOMPARE(CurrentNotepadTitle, QString(QChar('A' + row)));
    QCOMPARE(EditMode, EditBrowsing);
    QCOMPARE(f.frame.panes.value(RecordPositionPane), pane);
    QCOMPARE(
        f.frame.window.windowTitle(),
        QStringLiteral("Notepad %1 %2, %3").arg(str(59673)).arg(21 + row).arg(QChar('A' + row)));
    QCOMPARE(v->Calendar()->GetDay(), 1 + row);
    // The fields, the calendar and the global date have to name the same note: row 0 gives 1
    // January, row 2 gives 3 January, each at nine.
    QCOMPARE(CurrentNotepadDate, at("2024-01-01 09:00:00").addDays(row));
}

// Separates marking a row from loading its note. Other code moves the mark while another record is
// still held, and loading at that point would replace the fields.
void TestJournals::selectionByCodeDoesNotLoadAClickDoes() {
    Fixture f;
    f.note(31, "2024-02-01 09:00:00", QStringLiteral("First"), QStringLiteral("'one'"));
    f.note(32, "2024-02-02 09:00:00", QStringLiteral("Second"), QStringLiteral("'two'"));
    CNotepadView* v = f.open();
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Second"));
    v->SelectRow(0);
    QCOMPARE(v->List()->firstSelectedItem(), 0);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Second"));
    QCOMPARE(CurrentNotepadID, 32L);
    // The marked row is 0 but the loaded note is still "Second", so this click goes to the note
    // already shown and must leave its fields as they are.
    f.clickRow(1);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Second"));
    f.clickRow(0);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("First"));
    QCOMPARE(v->Body()->toPlainText(), QStringLiteral("one"));
    QCOMPARE(CurrentNotepadID, 31L);
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("1 of 2"));
    // Nothing was edited, so going from note to note must not ask about saving.
    QVERIFY(f.messages.log().isEmpty());
}

// "memo" is the raw column value, "text" is what the body must show, and "bold" is the weight
// expected on its first character.
void TestJournals::memoLoad_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::newRow("quote, plain, quote") << "'plain words'"
                                         << "plain words" << false;
    // The outer characters need not be quotes; the blanks around an imported memo are left out of
    // the body as well.
    QTest::newRow("blanks of the import") << " imported "
                                          << "imported" << false;
    // Three characters are the shortest memo that holds a body, one between the two outer ones.
    QTest::newRow("one character") << "'x'"
                                   << "x" << false;
    QTest::newRow("quote, rtf, quote") << "'{\\rtf1\\ansi {\\b heavy}}'"
                                       << "heavy" << true;
    // Too short to hold a body: nothing of the note shown before may stay.
    QTest::newRow("two quotes") << "''"
                                << "" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestJournals::memoLoad() {
    QFETCH(QString, memo);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    Fixture f;
    f.note(41, "2024-04-01 09:00:00", QStringLiteral("Case"), memo);
    // The later date puts this note in the last row, so it is loaded first. Its italic body is
    // what must not linger, in text or in format, once the tested memo is loaded.
    f.note(42, "2024-04-02 09:00:00", QStringLiteral("Before"),
           QStringLiteral("'{\\rtf1 {\\i previous body}}'"));
    CNotepadView* v = f.open();
    QCOMPARE(v->Body()->toPlainText(), QStringLiteral("previous body"));
    f.clickRow(0);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Case"));
    QCOMPARE(v->Body()->toPlainText(), text);
    if (!text.isEmpty()) {
        QTextCursor c(v->Body()->document());
        // A cursor's charFormat() describes the character before it, so position 1 reads the first
        // one. An empty body has none, hence the condition.
        c.setPosition(1);
        QCOMPARE(c.charFormat().fontWeight() >= QFont::Bold, bold);
        QCOMPARE(c.charFormat().fontItalic(), false);
        if (!bold) QCOMPARE(c.charFormat().foreground().color(), QColor(Qt::black));
    }
    // Filling the body sets its text by code, and that must not count as an edit, or each loaded
    // note would be offered for saving.
    QVERIFY(!v->BodyChanged());
}

// Opens the long note first and then the short one, whose memo is too short to hold a body. Saving
// a mere title change must write an empty body for it, not the text that was shown before.
void TestJournals::memoSaveAndShortMemoNotCopied() {
    Fixture f;
    f.note(43, "2024-04-01 09:00:00", QStringLiteral("Short"), QStringLiteral("''"));
    f.note(44, "2024-04-02 09:00:00", QStringLiteral("Long"), QStringLiteral("'previous body'"));
    CNotepadView* v = f.open();
    f.clickRow(0);
    f.typeTitle(QStringLiteral("!"));
    // Even the Save command asks before it writes, so its answer is queued as for the implicit
    // saves.
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{51468}));
    QCOMPARE(f.value("title", 43).toString(), QStringLiteral("Short!"));
    const QString stored = f.value("memo", 43).toString();
    // The body is stored as RTF between single quotes, the same frame that the load takes off
    // again.
    QVERIFY2(stored.startsWith(QStringLiteral("'{\\rtf")) && stored.endsWith(QLatin1Char('\'')),
             qPrintable(stored));
    QVERIFY(!stored.contains(QStringLiteral("previous")));
    QCOMPARE(f.value("memo", 44).toString(), QStringLiteral("'previous body'"));
}

void TestJournals::titleLengths() {
    // The user types at most what the column holds (255), and a stored title is neither shown
    // cut nor saved cut.
    Fixture f;
    const QString stored(200, QLatin1Char('t'));
    f.note(45, "2024-04-05 09:00:00", stored);
    CNotepadView* v = f.open();
    QCOMPARE(v->TitleEdit()->text(), stored);
    // Changes the body alone, yet the save passes the title through the edit field, so a field
    // shorter than 200 characters would cut the stored title here.
    f.typeBody(QStringLiteral("more"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.value("title", 45).toString(), stored);

    f.messages.setNextAnswer(IDOK);
    f.clickDay(19);
    f.typeTitle(QString(260, QLatin1Char('n')));
    // Of the 260 keys the last five are refused by the field itself. Tests that need a longer
    // title raise the field's limit first.
    QCOMPARE(v->TitleEdit()->text().size(), 255);
}

// An empty table is a state of its own: EditNone, the fields locked, and the hint shown once.
void TestJournals::emptyState() {
    Fixture f;
    CNotepadView* v = f.open();
    QVERIFY(v->IsEmpty());
    QCOMPARE(EditMode, EditNone);
    QCOMPARE(v->List()->itemCount(), 0);
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("0 of 0"));
    QCOMPARE(f.frame.window.windowTitle(), QStringLiteral("Notepad: %1").arg(str(59679)));
    QVERIFY(!v->Body()->isEnabled());
    QVERIFY(v->TitleEdit()->isReadOnly());
    QCOMPARE(f.hints, 1);
    // Nothing to save, cancel, delete or move to; a new note can be started.
    for (int id :
         {int(RecordCmd::Save), int(RecordCmd::Cancel), int(RecordCmd::Delete), ID_RECORD_FIRST,
          ID_RECORD_LAST, ID_RECORD_NEXT, ID_RECORD_PREV, CNotepadView::kPrintCommand})
        QCOMPARE(v->commandEnabled(id), std::optional<bool>(false));
    // The comparison is with a filled optional, so a view that gives no answer about the command
    // fails as well.
    QCOMPARE(v->commandEnabled(RecordCmd::New), std::optional<bool>(true));
}

// Save is on for a shown or pending record even when nothing was changed, while Cancel needs a
// change or a pending new note. New goes off while one is being added.
void TestJournals::editCommandsPerState_data() {
    QTest::addColumn<bool>("withNote");
    QTest::addColumn<QString>("action");  // "", "type" or "new"
    QTest::addColumn<bool>("newOn");
    QTest::addColumn<bool>("cancelOn");
    QTest::addColumn<bool>("deleteOn");
    QTest::addColumn<bool>("saveOn");
    QTest::newRow("empty table") << false << "" << true << false << false << false;
    QTest::newRow("browsing") << true << "" << true << false << true << true;
    QTest::newRow("browsing, changed") << true << "type" << true << true << true << true;
    QTest::newRow("adding on an empty table") << false << "new" << false << true << false << true;
    // A record is still listed and selected, yet none is browsed: nothing to delete.
    QTest::newRow("adding beside a note") << true << "new" << false << true << false << true;
}

void TestJournals::editCommandsPerState() {
    QFETCH(bool, withNote);
    QFETCH(QString, action);
    QFETCH(bool, newOn);
    QFETCH(bool, cancelOn);
    QFETCH(bool, deleteOn);
    QFETCH(bool, saveOn);
    Fixture f;
    if (withNote) f.note(45, "2024-04-05 09:00:00", QStringLiteral("Listed"));
    CNotepadView* v = f.open();
    if (action == QLatin1String("type")) f.typeTitle(QStringLiteral("!"));
    if (action == QLatin1String("new")) {
        // The day click asks whether to start a new note; OK puts the view into the adding state.
        f.messages.setNextAnswer(IDOK);
        f.clickDay(15);
        QCOMPARE(EditMode, EditAdding);
    }
    using namespace RecordCmd;
    // The id is put into the failure text because one call checks several commands.
    const auto expect = [v](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            QVERIFY2(v->commandEnabled(id) == std::optional<bool>(on),
                     qPrintable(QStringLiteral("command %1").arg(id)));
    };
    // Each action here has two command ids, and both have to follow the same state, whichever one
    // a menu or a button sends.
    expect({New, NewRecord}, newOn);
    expect({Cancel, CancelRecord}, cancelOn);
    expect({Delete, DeleteRecord}, deleteOn);
    expect({Save}, saveOn);
}

void TestJournals::broadcastsResetThenRequery() {
    Fixture f;
    f.note(51, "2024-05-01 09:00:00", QStringLiteral("One"));
    f.note(52, "2024-05-02 09:00:00", QStringLiteral("Two"));
    CNotepadView* v = f.open();
    f.typeTitle(QStringLiteral(" edited"));
    // Cleared after the view has opened and read its rows, so that the empty log checked below
    // speaks for the reset alone.
    f.db.ClearStatementLog();
    // Declining the save drops the edit, and the reset goes on. The title is checked at the end
    // and must still be "Two" in the table.
    f.messages.setNextAnswer(IDCANCEL);
    v->OnBroadcast(Broadcast::CategoryReset);
    QCOMPARE(f.asked(), (QList<unsigned>{51468}));
    f.messages.clear();
    QVERIFY(v->IsEmpty());
    QCOMPARE(EditMode, EditNone);
    QCOMPARE(CurrentNotepadID, 0L);
    QCOMPARE(v->List()->itemCount(), 0);
    QCOMPARE(v->TitleEdit()->text(), QString());
    QVERIFY(!v->Body()->isEnabled());
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("0 of 0"));
    QCOMPARE(f.frame.window.windowTitle(), QStringLiteral("Notepad: %1").arg(str(59679)));
    QVERIFY(f.db.StatementLog().isEmpty());  // no requery, no write
    // The list is empty because of the reset, not because the table has no notes, so the hint must
    // not be started.
    QCOMPARE(f.hints, 0);
    QVERIFY(f.messages.log().isEmpty());

    // The reset has set the current id to 0, so the requery settles on the last row, as when a
    // view opens with no current note.
    v->OnBroadcast(Broadcast::Requery);
    QCOMPARE(f.column0(), (QStringList{"One", "Two"}));
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Two"));
    QCOMPARE(EditMode, EditBrowsing);
    QVERIFY(!v->IsEmpty());
    QVERIFY(v->Body()->isEnabled());
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("2 of 2"));
    QCOMPARE(f.value("title", 52).toString(), QStringLiteral("Two"));
}

// The two kinds of unsaved work have their own questions: 51468 for a changed note and 51467 for a
// new one.
void TestJournals::categoryResetOffersSave_data() {
    QTest::addColumn<bool>("adding");
    QTest::addColumn<unsigned>("question");
    QTest::newRow("changed note") << false << 51468u;
    QTest::newRow("pending new note") << true << 51467u;
}

void TestJournals::categoryResetOffersSave() {
    // As a module switch does, the view offers a changed record for saving before it empties.
    QFETCH(bool, adding);
    QFETCH(unsigned, question);
    Fixture f;
    f.note(53, "2024-05-01 09:00:00", QStringLiteral("One"));
    CNotepadView* v = f.open();
    if (adding) {
        f.messages.setNextAnswer(IDOK);
        f.clickDay(15);
        // Drops the day click's question from the log, leaving just the one that the reset asks.
        f.messages.clear();
    }
    f.typeTitle(QStringLiteral("Kept"));
    f.messages.setNextAnswer(IDOK);
    v->OnBroadcast(Broadcast::CategoryReset);
    QCOMPARE(f.asked(), (QList<unsigned>{question}));
    // A new note starts with an empty title, so the typed text stands alone; on the loaded note it
    // is added to "One".
    const QString title = adding ? QStringLiteral("Kept") : QStringLiteral("OneKept");
    QCOMPARE(
        f.count(QStringLiteral("SELECT COUNT(*) FROM NotePad WHERE [title] = '%1'").arg(title)),
        1L);
    // The view empties only after the save has gone through; categoryResetKeepsRefusedText covers
    // the save that does not.
    QVERIFY(v->IsEmpty());
    QCOMPARE(EditMode, EditNone);
    QCOMPARE(v->List()->itemCount(), 0);
    QCOMPARE(v->TitleEdit()->text(), QString());
}

void TestJournals::categoryResetKeepsRefusedText() {
    // A save refused by the table (a title too long for its column) keeps the record shown.
    Fixture f;
    f.note(54, "2024-05-01 09:00:00", QStringLiteral("One"));
    CNotepadView* v = f.open();
    // The field normally stops at 255 characters. With the limit raised, 256 of them get as far as
    // the table, which refuses them.
    v->TitleEdit()->setMaxLength(1000);
    const QString tooLong(256, QLatin1Char('x'));
    v->TitleEdit()->selectAll();
    f.typeTitle(tooLong);
    f.messages.setNextAnswer(IDOK);
    v->OnBroadcast(Broadcast::CategoryReset);
    // Only the first message is pinned, the question whether to save. The second is the notice of
    // the refusal.
    QCOMPARE(f.asked().mid(0, 1), (QList<unsigned>{51468}));
    QCOMPARE(f.messages.count(), 2);
    QCOMPARE(f.value("title", 54).toString(), QStringLiteral("One"));
    QCOMPARE(v->TitleEdit()->text(), tooLong);
    QVERIFY(v->IsChanged());
    QVERIFY(!v->IsEmpty());
    QCOMPARE(EditMode, EditBrowsing);
}

// Follows a new note from the click on a day to the stored row, its links and the list, with a
// secondary category chosen so that both kinds of link get written.
void TestJournals::newNoteFromDayClickThroughSave() {
    Fixture f;
    f.note(61, "2024-06-03 09:00:00", QStringLiteral("Old"));
    // The old note needs both links to be listed under primary 5 with secondary 20. Being listed,
    // it opens the calendar on June 2024, the month in which day 14 is clicked.
    f.fileSecondary(61, 5, 20);
    f.filePrimary(61, 5);
    f.setCategories(5, 20);
    CNotepadView* v = f.open();
    QCOMPARE(f.column0(), QStringList{"Old"});
    const long id = f.counter7();

    f.messages.setNextAnswer(IDOK);
    f.clickDay(14);
    QCOMPARE(f.asked(), (QList<unsigned>{59678}));
    QCOMPARE(EditMode, EditAdding);
    // Remembers the note that was shown before the new one was begun.
    QCOMPARE(SavedRecordID, 61L);
    QCOMPARE(v->TitleEdit()->text(), QString());
    QCOMPARE(v->Body()->toPlainText(), QString());
    QCOMPARE(f.frame.panes.value(RecordPositionPane), str(51497));
    QCOMPARE(f.frame.window.windowTitle(),
             QStringLiteral("Notepad %1 %2").arg(str(59673), str(51497)));
    QCOMPARE(v->commandEnabled(RecordCmd::New), std::optional<bool>(false));
    QCOMPARE(v->commandEnabled(ID_RECORD_FIRST), std::optional<bool>(false));
    QCOMPARE(v->commandEnabled(RecordCmd::Save), std::optional<bool>(true));

    f.typeTitle(QStringLiteral("Dentist"));
    f.typeBody(QStringLiteral("at ten"));
    // Leaves the opening reads and the day click out of the log, so the statements examined below
    // belong to the save.
    f.db.ClearStatementLog();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{59678, 51467}));

    // The id from counter 7, the links to the current secondary and primary, then the row.
    QStringList writes;
    // Reads are passed over: how many the save makes is left open, but its writes and their order
    // are fixed.
    for (const QString& s : f.db.StatementLog())
        if (s.startsWith(QLatin1String("UPDATE")) || s.startsWith(QLatin1String("INSERT")))
            writes << s;
    QCOMPARE(writes.size(), 4);
    // The counter is moved on before the number is used, so the links and the row carry the old
    // value and the counter already shows the next one.
    QCOMPARE(writes[0],
             QStringLiteral("UPDATE Counters SET [value] = %1 WHERE [index] = 7").arg(id + 1));
    QCOMPARE(writes[1],
             QStringLiteral("INSERT INTO Secondary_Relation VALUES (%1, 5, 20, 2)").arg(id));
    QCOMPARE(writes[2], QStringLiteral("INSERT INTO Primary_Relation VALUES (%1, 5, 2)").arg(id));
    QVERIFY2(writes[3].startsWith(QLatin1String("INSERT INTO [NotePad]")), qPrintable(writes[3]));

    QCOMPARE(f.value("title", id).toString(), QStringLiteral("Dentist"));
    QCOMPARE(f.value("date", id).toDateTime().date(), QDate(2024, 6, 14));
    QVERIFY(f.value("memo", id).toString().contains(QStringLiteral("at ten")));
    QCOMPARE(CurrentNotepadID, id);
    QCOMPARE(EditMode, EditBrowsing);
    // The list is sorted by date, which puts the 14th after the 3rd.
    QCOMPARE(f.column0(), (QStringList{"Old", "Dentist"}));
    QCOMPARE(v->List()->firstSelectedItem(), 1);
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("2 of 2"));
    QCOMPARE(f.frame.panes.value(0), str(57345));
    // The saved date is the clicked day, not the day of the note that was shown before.
    QCOMPARE(SavedRecordDate.date(), QDate(2024, 6, 14));
    QVERIFY(!v->IsChanged());
}

// Starts from the empty state, where the body is disabled and no record is held, and shows that a
// body without a title is enough for a note.
void TestJournals::firstNoteOnEmptyTableWithBodyOnly() {
    Fixture f;
    CNotepadView* v = f.open();
    f.messages.setNextAnswer(IDOK);
    f.clickDay(16);
    QVERIFY(v->Body()->isEnabled());
    f.typeBody(QStringLiteral("only a body"));
    QVERIFY(v->IsChanged());
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{59678, 51467}));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM NotePad")), 1L);
    QCOMPARE(f.column0(), QStringList{"untitled"});
    QVERIFY(!v->IsEmpty());
    QCOMPARE(EditMode, EditBrowsing);
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("1 of 1"));
}

// Declines the question first and accepts it second, using each of the two cancel commands once.
void TestJournals::cancelEdit() {
    Fixture f;
    f.note(71, "2024-07-01 09:00:00", QStringLiteral("Keep"));
    CNotepadView* v = f.open();
    QCOMPARE(v->commandEnabled(RecordCmd::Cancel), std::optional<bool>(false));
    f.typeTitle(QStringLiteral("er"));
    QCOMPARE(v->commandEnabled(RecordCmd::Cancel), std::optional<bool>(true));

    f.messages.setNextAnswer(IDNO);
    v->onCommand(RecordCmd::Cancel);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Keeper"));
    QVERIFY(v->IsChanged());

    f.messages.setNextAnswer(IDYES);
    v->onCommand(RecordCmd::CancelRecord);
    QCOMPARE(f.asked(), (QList<unsigned>{51451, 51451}));
    QCOMPARE(f.messages.last().flags, MB_YESNO | MB_ICONQUESTION);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Keep"));
    QVERIFY(!v->IsChanged());
    QCOMPARE(EditMode, EditBrowsing);
    // After the old text is back, the record set is still in its edit mode on the same note, as it
    // is for a note being browsed.
    QCOMPARE(v->Set()->GetEditMode(), int(mv::db::RecordSet::edit));
    QCOMPARE(f.value("title", 71).toString(), QStringLiteral("Keep"));
}

// Declines the new note from two starting states. Each block has its own fixture, so the first is
// taken down before the second one sets up the shared globals.
void TestJournals::cancelNewNoteQuestion() {
    {
        Fixture f;
        f.note(81, "2024-08-01 09:00:00", QStringLiteral("Shown"));
        f.note(82, "2024-08-02 09:00:00", QStringLiteral("Other"));
        // Opens on the first of the two notes, so falling back to the last row would be noticed
        // after the cancel.
        CurrentNotepadID = 81;
        CNotepadView* v = f.open();
        f.messages.setNextAnswer(IDCANCEL);
        f.clickDay(15);
        QCOMPARE(f.asked(), (QList<unsigned>{59678}));
        QCOMPARE(f.messages.last().flags, MB_OKCANCEL | MB_ICONINFORMATION);
        QCOMPARE(EditMode, EditBrowsing);
        QCOMPARE(CurrentNotepadID, 81L);
        QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Shown"));
        // The click had already moved the calendar to the 15th; the module date and the calendar
        // both have to return to the note's own day.
        QCOMPARE(CurrentNotepadDate.date(), QDate(2024, 8, 1));
        QCOMPARE(v->Calendar()->GetDay(), 1);
    }
    {
        Fixture f;
        CNotepadView* v = f.open();
        f.messages.setNextAnswer(IDCANCEL);
        f.clickDay(15);
        QCOMPARE(EditMode, EditNone);
        QVERIFY(v->IsEmpty());
        QVERIFY(!v->Body()->isEnabled());
        QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("0 of 0"));
    }
}

void TestJournals::cancelAfterRefusedNewNoteReturnsToBrowsing() {
    // The adding state without a new record: the note held stays the one that is saved.
    Fixture f;
    f.note(85, "2024-08-05 09:00:00", QStringLiteral("Held"));
    CNotepadView* v = f.open();
    const long before = f.counter7();
    f.typeTitle(QStringLiteral(" note"));
    // Sets the two globals by hand to stand in the adding state while the record held is still
    // note 85.
    SavedRecordID = CurrentNotepadID;
    EditMode = EditAdding;
    // Answering no keeps the typed text. The mode must still return to browsing, or the next save
    // would treat the held note as a new one.
    f.messages.setNextAnswer(IDNO);
    v->OnCancel();
    QCOMPARE(EditMode, EditBrowsing);
    QCOMPARE(CurrentNotepadID, 85L);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Held note"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{51451, 51468}));
    QCOMPARE(f.value("title", 85).toString(), QStringLiteral("Held note"));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM NotePad")), 1L);
    // An unchanged counter shows that the save took no new id, as the question 51468 and the
    // single row do.
    QCOMPARE(f.counter7(), before);
}

// Deletes one note and then the last one left, using each of the two delete commands once.
void TestJournals::deleteNote() {
    Fixture f;
    f.note(91, "2024-09-01 09:00:00", QStringLiteral("Stays"));
    f.note(92, "2024-09-02 09:00:00", QStringLiteral("Goes"));
    // With the link from note(), note 92 has two primary rows and one secondary row, all of which
    // have to go. Note 91 shares the secondary and must keep its own links.
    f.filePrimary(92, 5);
    f.fileSecondary(92, 1, 21);
    f.fileSecondary(91, 1, 21);
    CNotepadView* v = f.open();
    QCOMPARE(CurrentNotepadID, 92L);
    f.db.ClearStatementLog();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Delete);
    QCOMPARE(f.asked(), (QList<unsigned>{51450}));
    // Looks for this exact wording in the log, star included, with the id of the shown note.
    QVERIFY(f.db.StatementLog().contains(QStringLiteral("DELETE * FROM NotePad WHERE [cID] = 92")));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM NotePad WHERE [cID] = 92")), 0L);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Primary_Relation WHERE [ownerID] = 92")),
             0L);
    QCOMPARE(
        f.count(QStringLiteral("SELECT COUNT(*) FROM Secondary_Relation WHERE [ownerID] = 92")),
        0L);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Primary_Relation WHERE [ownerID] = 91")),
             1L);
    QCOMPARE(
        f.count(QStringLiteral("SELECT COUNT(*) FROM Secondary_Relation WHERE [ownerID] = 91")),
        1L);
    QCOMPARE(f.column0(), QStringList{"Stays"});
    // With the shown note gone the view loads the remaining one, so the globals must not keep
    // pointing at 92.
    QCOMPARE(CurrentNotepadID, 91L);
    QCOMPARE(EditMode, EditBrowsing);

    // The last one: the view is empty.
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::DeleteRecord);
    QVERIFY(v->IsEmpty());
    QCOMPARE(EditMode, EditNone);
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("0 of 0"));
    // Here the table itself has run empty, which does start the hint, unlike a category reset.
    QCOMPARE(f.hints, 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM NotePad")), 0L);
}

// Declining the delete must not cost the unsaved edit: the change is still pending and a later
// save writes it.
void TestJournals::deleteRefusedKeepsChanges() {
    Fixture f;
    f.note(95, "2024-09-05 09:00:00", QStringLiteral("Draft"));
    CNotepadView* v = f.open();
    f.typeTitle(QStringLiteral(" two"));
    f.messages.setNextAnswer(IDCANCEL);
    v->onCommand(RecordCmd::Delete);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM NotePad")), 1L);
    QVERIFY(v->IsChanged());
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{51450, 51468}));
    QCOMPARE(f.value("title", 95).toString(), QStringLiteral("Draft two"));
}

// Walks through three notes, then moves away from a changed one, and last tries a list of one.
void TestJournals::moves() {
    Fixture f;
    f.note(101, "2024-10-01 09:00:00", QStringLiteral("A"));
    f.note(102, "2024-10-02 09:00:00", QStringLiteral("B"));
    f.note(103, "2024-10-03 09:00:00", QStringLiteral("C"));
    CNotepadView* v = f.open();
    // An empty result counts as enabled here, since the view has then raised no objection to the
    // command.
    const auto enabled = [v](int id) { return v->commandEnabled(id).value_or(true); };
    QVERIFY(!enabled(ID_RECORD_NEXT) && !enabled(ID_RECORD_LAST));
    QVERIFY(enabled(ID_RECORD_FIRST) && enabled(ID_RECORD_PREV));

    // The position counts from 1 as the user sees it, while the list's rows count from 0. The
    // steps build on each other: each one starts from the row the last one reached.
    struct Step {
        int command;
        const char* title;
        int position;
    };
    const Step steps[] = {{ID_RECORD_FIRST, "A", 1},
                          {ID_RECORD_NEXT, "B", 2},
                          {ID_RECORD_LAST, "C", 3},
                          {ID_RECORD_PREV, "B", 2}};
    for (const Step& s : steps) {
        v->onCommand(s.command);
        QCOMPARE(v->TitleEdit()->text(), QString::fromLatin1(s.title));
        QCOMPARE(RecordPosition, s.position);
        QCOMPARE(v->List()->firstSelectedItem(), s.position - 1);
        QCOMPARE(EditMode, EditBrowsing);
    }
    v->onCommand(ID_RECORD_FIRST);
    QVERIFY(!enabled(ID_RECORD_FIRST) && !enabled(ID_RECORD_PREV));
    QVERIFY(enabled(ID_RECORD_NEXT) && enabled(ID_RECORD_LAST));

    // A changed note is offered for saving before the move.
    f.typeTitle(QStringLiteral("1"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(ID_RECORD_NEXT);
    QCOMPARE(f.value("title", 101).toString(), QStringLiteral("A1"));
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("B"));
    QCOMPARE(f.asked(), (QList<unsigned>{51468}));

    // This fixture takes over the shared globals and the hint starter while the first one is still
    // alive, so everything about the first is checked before this line.
    Fixture one;
    one.note(104, "2024-10-04 09:00:00", QStringLiteral("Only"));
    CNotepadView* w = one.open();
    for (int id : {ID_RECORD_FIRST, ID_RECORD_PREV, ID_RECORD_NEXT, ID_RECORD_LAST})
        QCOMPARE(w->commandEnabled(id), std::optional<bool>(false));
}

// A requery reloads the list and may move the current record, so the pending edit is settled
// first.
void TestJournals::requeryAsksBeforeMoving() {
    Fixture f;
    f.note(111, "2024-11-01 09:00:00", QStringLiteral("First"));
    f.note(112, "2024-11-02 09:00:00", QStringLiteral("Shown"));
    CNotepadView* v = f.open();
    f.typeTitle(QStringLiteral(" and changed"));
    f.messages.setNextAnswer(IDOK);
    v->OnBroadcast(Broadcast::Requery);
    QCOMPARE(f.asked(), (QList<unsigned>{51468}));
    QCOMPARE(f.value("title", 112).toString(), QStringLiteral("Shown and changed"));
    // The edit has to land in the note it was typed on. Saved after the record set had moved to
    // its first row, it would end up in note 111.
    QCOMPARE(f.value("title", 111).toString(), QStringLiteral("First"));
    QCOMPARE(f.column0(), (QStringList{"First", "Shown and changed"}));
    QCOMPARE(EditMode, EditBrowsing);
}

void TestJournals::dayClickAsksForChangedNote() {
    Fixture f;
    f.note(121, "2024-12-02 09:00:00", QStringLiteral("Note"));
    CNotepadView* v = f.open();
    f.typeTitle(QStringLiteral("d"));
    f.messages.setNextAnswer(IDOK);      // save the changes
    f.messages.setNextAnswer(IDCANCEL);  // no new note
    f.clickDay(17);
    QCOMPARE(f.asked(), (QList<unsigned>{51468, 59678}));
    QCOMPARE(f.value("title", 121).toString(), QStringLiteral("Noted"));
    // The edit was saved because of a click on the 17th, yet the note keeps its own day: the
    // clicked day is meant for the new note, which was declined.
    QCOMPARE(f.value("date", 121).toDateTime().date(), QDate(2024, 12, 2));
    QCOMPARE(EditMode, EditBrowsing);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Noted"));
}

// Leaving with a pending note on an empty table still has to offer it: the first note counts as
// unsaved work although no row is listed.
void TestJournals::leavingWithPendingNoteOnEmptyTable() {
    Fixture f;
    CNotepadView* v = f.open();
    f.messages.setNextAnswer(IDOK);
    f.clickDay(18);
    f.typeTitle(QStringLiteral("Unsaved"));
    f.messages.setNextAnswer(IDOK);
    // Stands for leaving the module: it settles the pending note first and hides the controls
    // after that.
    v->HideControls();
    QCOMPARE(f.asked(), (QList<unsigned>{59678, 51467}));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM NotePad WHERE [title] = 'Unsaved'")), 1L);
    QVERIFY(v->Body()->isHidden() && v->Calendar()->isHidden() && v->List()->isHidden());
}

void TestJournals::yearChange() {
    Fixture f;
    // The year matters: paging goes from 2020 through 2021 to a year the calendar refuses.
    f.note(131, "2020-03-15 09:00:00", QStringLiteral("Ides"));
    CNotepadView* v = f.open();
    CMsacal70* cal = v->Calendar();
    QCOMPARE(CurrentNotepadDate.date(), QDate(2020, 3, 15));

    // The user pages a month: the module date stays.
    cal->setCurrentPage(2020, 4);
    QCOMPARE(CurrentNotepadDate.date(), QDate(2020, 3, 15));
    // The calendar must still have a valid day after a page change that the module date does not
    // follow.
    QVERIFY(cal->GetDay() >= 1);
    cal->setCurrentPage(2020, 3);

    // The user pages a year: the module date takes the year, with the module's own day
    // (the day the repair leaves in the calendar, not one of its random tries).
    cal->setCurrentPage(2021, 3);
    QCOMPARE(CurrentNotepadDate.date(), QDate(2021, 3, 15));
    QCOMPARE(cal->GetDay(), 15);
    QVERIFY(f.messages.log().isEmpty());

    // Out of range: one notice; the calendar goes back and the event that causes is ignored.
    cal->setCurrentPage(2038, 3);
    // A single id proves two things: the year was refused with a notice, and setting the calendar
    // back to 2021 did not raise a second one.
    QCOMPARE(f.asked(), (QList<unsigned>{51484}));
    QCOMPARE(cal->GetYear(), 2021);
    QCOMPARE(CurrentNotepadDate.date(), QDate(2021, 3, 15));
    // Only the event caused by going back may be ignored. If the view stayed deaf after it, this
    // year change would be lost.
    cal->setCurrentPage(2022, 3);
    QCOMPARE(CurrentNotepadDate.date(), QDate(2022, 3, 15));
    QCOMPARE(f.messages.count(), 1);

    // A changed note saved now is stored in the new year.
    f.typeTitle(QStringLiteral(" moved"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    // The save takes the module date, so the note moves from 2020 to 2022 although only its title
    // was typed on.
    QCOMPARE(f.value("date", 131).toDateTime().date(), QDate(2022, 3, 15));
}

// A format command changes no text, so the body has to notice the change of format in order to be
// offered for saving.
void TestJournals::formatCommandsMarkBodyChanged() {
    Fixture f;
    f.note(141, "2024-01-10 09:00:00", QStringLiteral("Plain"), QStringLiteral("'words'"));
    CNotepadView* v = f.open();
    QVERIFY(!v->IsChanged());
    v->Body()->selectAll();
    v->onCommand(33099);  // bold
    QVERIFY(v->IsChanged());
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{51468}));
    QVERIFY(f.value("memo", 141).toString().contains(QStringLiteral("\\b")));

    // The colour dialog cancelled changes nothing; an alignment already set neither.
    f.dialogs.queueColor(std::nullopt);
    // The queued empty colour plays the cancelled dialog. The save above cleared the change mark,
    // so a mark found after these two broadcasts would be theirs.
    v->OnBroadcast(Broadcast::TextColor);
    v->OnBroadcast(Broadcast::AlignLeft);
    QVERIFY(!v->IsChanged());
    f.dialogs.queueColor(QColor(255, 0, 0));
    v->OnBroadcast(Broadcast::TextColor);
    QVERIFY(v->IsChanged());
}

void TestJournals::formatTogglesShowSelectionState() {
    Fixture f;
    f.note(145, "2024-01-11 09:00:00", QStringLiteral("Mixed"));
    CNotepadView* v = f.open();
    CRichText* body = v->Body();
    // Builds a body of ten characters: positions 0 to 6 span "plain " and 6 to 10 span "bold" in
    // heavy type. The selections below are counted on this.
    body->clear();
    QTextCursor c(body->document());
    c.insertText(QStringLiteral("plain "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("bold"), bold);

    CommandRouter r;
    r.setView(v);
    // The router is a local put in as the shared instance, so that cursor moves in the body can
    // reach its actions. It has to be taken out again before the test ends.
    CommandRouter::setInstance(&r);
    QAction* boldAction = r.action(33099);
    QAction* left = r.action(33109);
    QAction* centre = r.action(33111);
    QAction* bullet = r.action(33112);
    QVERIFY(boldAction->isCheckable() && centre->isCheckable());
    QVERIFY(!r.action(33108)->isCheckable());  // text colour is no toggle

    // Each cursor move or selection shows the state at once, without waiting for an update.
    const auto select = [&](int from, int to) {
        QTextCursor s(body->document());
        s.setPosition(from);
        s.setPosition(to, QTextCursor::KeepAnchor);
        body->setTextCursor(s);
    };
    // An empty selection: the marks follow the format at the cursor, inside the plain word.
    select(2, 2);
    QVERIFY(!boldAction->isChecked());
    QVERIFY(left->isChecked() && !centre->isChecked() && !bullet->isChecked());
    // Lies wholly within the bold word, which sets the mark. The next selection also covers plain
    // letters, and a mixed one counts as not bold.
    select(7, 10);
    QVERIFY(boldAction->isChecked());
    select(0, 10);  // mixed
    QVERIFY(!boldAction->isChecked());

    // The commands change the selection, and the marks follow.
    QVERIFY(r.execute(33099));
    QVERIFY(r.execute(33111));
    QVERIFY(r.execute(33112));
    r.updateActions();
    // Bold was off for the mixed selection, so the command set it on all of it. Alignments exclude
    // each other, so centring has to take the mark from left.
    QVERIFY(boldAction->isChecked());
    QVERIFY(centre->isChecked() && !left->isChecked() && bullet->isChecked());

    // With no journal on the route the marks go out.
    r.setView(nullptr);
    r.updateActions();
    QVERIFY(!boldAction->isChecked() && !centre->isChecked() && !bullet->isChecked());
    CommandRouter::setInstance(nullptr);
}

// Saving an edit in the first row must not send the note or the selection to the end of the list.
void TestJournals::editedNoteKeepsItsRow() {
    Fixture f;
    f.note(151, "2024-02-01 09:00:00", QStringLiteral("Early"));
    f.note(152, "2024-02-02 09:00:00", QStringLiteral("Late"));
    CNotepadView* v = f.open();
    f.clickRow(0);
    f.typeTitle(QStringLiteral("r"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.column0(), (QStringList{"Earlyr", "Late"}));
    QCOMPARE(v->List()->firstSelectedItem(), 0);
    QCOMPARE(f.frame.panes.value(0), str(57345));
}

// A click on another row while an edit is pending does three things in order: it asks, saves the
// old note and loads the clicked one. The mark has to end on the last of these.
void TestJournals::saveOnRowClickMarksTheShownRow() {
    Fixture f;
    f.note(153, "2024-02-01 09:00:00", QStringLiteral("First"));
    f.note(154, "2024-02-02 09:00:00", QStringLiteral("Second"));
    f.note(155, "2024-02-03 09:00:00", QStringLiteral("Third"));
    CNotepadView* v = f.open();
    f.typeTitle(QStringLiteral("!"));
    f.messages.setNextAnswer(IDOK);
    f.clickRow(0);
    QCOMPARE(f.asked(), (QList<unsigned>{51468}));
    QCOMPARE(f.value("title", 155).toString(), QStringLiteral("Third!"));
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("First"));
    QCOMPARE(v->List()->firstSelectedItem(), 0);
    // The view's own row and the list's selection are kept separately. Delete would remove the
    // wrong note if the two disagreed, which the next step tries out.
    QCOMPARE(v->SelectedRow(), 0);
    // Delete removes the note that is both shown and marked.
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Delete);
    QCOMPARE(f.column0(), (QStringList{"Second", "Third!"}));
    QVERIFY(f.value("title", 153).isNull());
}

void TestJournals::rowClickWithPendingNoteOpensTheClickedNote() {
    // The saved new note takes its row before the clicked one, which moves down by one.
    Fixture f;
    f.note(156, "2024-01-10 09:00:00", QStringLiteral("Early"));
    f.note(157, "2024-01-20 09:00:00", QStringLiteral("Clicked"));
    f.note(158, "2024-01-25 09:00:00", QStringLiteral("Last"));
    CNotepadView* v = f.open();
    f.messages.setNextAnswer(IDOK);
    // The 14th lies between the two earlier notes, the 10th and the 20th, so saving will insert a
    // row above the one clicked next.
    f.clickDay(14);
    f.typeTitle(QStringLiteral("New"));
    f.messages.setNextAnswer(IDOK);
    // Row 1 is "Clicked" when the mouse goes down. The save puts "New" in that place and the note
    // slides to row 2, so the view has to go by the note and not by the row number, or it would
    // open "New".
    f.clickRow(1);
    QCOMPARE(f.asked(), (QList<unsigned>{59678, 51467}));
    QCOMPARE(f.column0(), (QStringList{"Early", "New", "Clicked", "Last"}));
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Clicked"));
    QCOMPARE(CurrentNotepadID, 157L);
    QCOMPARE(v->List()->firstSelectedItem(), 2);
    QCOMPARE(f.frame.panes.value(RecordPositionPane), QStringLiteral("3 of 4"));
    QCOMPARE(EditMode, EditBrowsing);
}

// One click on a greyed day does a lot: it saves a pending note, turns the page to the next month
// and starts another note. The two dates must not get mixed up.
void TestJournals::nextMonthDayWithPendingNoteStartsOnThatDay() {
    Fixture f;
    f.note(159, "2024-01-10 09:00:00", QStringLiteral("Old"));
    CNotepadView* v = f.open();
    // The next free id, under which the pending note will be stored; the one after it gets pending
    // + 1.
    const long pending = f.counter7();
    f.messages.setNextAnswer(IDOK);
    f.clickDay(14);
    f.typeTitle(QStringLiteral("Pending"));
    f.messages.setNextAnswer(IDOK);  // save the pending note
    f.messages.setNextAnswer(IDOK);  // start the next one
    f.clickNextMonthDay(1);
    QCOMPARE(f.asked(), (QList<unsigned>{59678, 51467, 59678}));
    QCOMPARE(f.value("title", pending).toString(), QStringLiteral("Pending"));
    // The calendar has gone on to 1 February by now, yet the saved note must carry the day on
    // which it was begun.
    QCOMPARE(f.value("date", pending).toDateTime().date(), QDate(2024, 1, 14));
    QCOMPARE(EditMode, EditAdding);
    QCOMPARE(CurrentNotepadDate.date(), QDate(2024, 2, 1));
    QCOMPARE(v->Calendar()->GetMonth(), 2);
    QCOMPARE(v->Calendar()->GetDay(), 1);
    f.typeTitle(QStringLiteral("Next"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.value("title", pending + 1).toString(), QStringLiteral("Next"));
    // The second note takes the clicked day, which shows that the save in between did not set the
    // date back.
    QCOMPARE(f.value("date", pending + 1).toDateTime().date(), QDate(2024, 2, 1));
}

void TestJournals::columnClickSorts() {
    Fixture f;
    f.note(161, "2024-03-01 09:00:00", QStringLiteral("Zulu"));
    f.note(162, "2024-03-02 09:00:00", QStringLiteral("Alpha"));
    CNotepadView* v = f.open();
    // Emits the list's signal directly in place of a mouse click on the heading; column 0 is the
    // subject.
    emit v->List()->columnClick(0);
    QCOMPARE(NotepadSort, QStringLiteral("[title]"));
    QCOMPARE(f.column0(), (QStringList{"Alpha", "Zulu"}));
    // Column 4 is the year, the same for both notes, so it cannot tell them apart. The order by
    // title must be gone all the same, with the earlier note first.
    emit v->List()->columnClick(4);
    QCOMPARE(f.column0(), (QStringList{"Zulu", "Alpha"}));

    // A list of one has nothing to sort: the sort stays at the date and no statement is sent.
    Fixture one;
    one.note(163, "2024-03-03 09:00:00", QStringLiteral("Single"));
    CNotepadView* w = one.open();
    one.db.ClearStatementLog();
    emit w->List()->columnClick(0);
    QCOMPARE(NotepadSort, QStringLiteral("[date]"));
    QVERIFY(one.db.StatementLog().isEmpty());
}

// With both ids 0 nothing is filtered, and the unfiled note appears too. "Novel" shows that a note
// is listed under each category it is filed in.
void TestJournals::categoryFilters_data() {
    QTest::addColumn<long>("primary");
    QTest::addColumn<long>("secondary");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("no filter") << 0L << 0L << QStringList{"Book", "Novel", "Film", "Unfiled"};
    QTest::newRow("primary Default") << 1L << 0L << QStringList{"Book", "Novel", "Film"};
    QTest::newRow("primary Books") << 5L << 0L << QStringList{"Book", "Novel"};
    QTest::newRow("secondary Novels") << 5L << 20L << QStringList{"Novel"};
    QTest::newRow("primary Films") << 6L << 0L << QStringList{"Film"};
}

void TestJournals::categoryFilters() {
    QFETCH(long, primary);
    QFETCH(long, secondary);
    QFETCH(QStringList, titles);
    Fixture f;
    f.note(171, "2024-04-01 09:00:00", QStringLiteral("Book"));
    f.note(172, "2024-04-02 09:00:00", QStringLiteral("Novel"));
    f.note(173, "2024-04-03 09:00:00", QStringLiteral("Film"));
    // Gets no link from note(). Its only filing is the one for another module below, which the row
    // for primary 6 would show if the module number were not compared.
    f.note(174, "2024-04-04 09:00:00", QStringLiteral("Unfiled"), QStringLiteral("'x'"), false);
    f.filePrimary(171, 5);
    f.filePrimary(172, 5);
    f.fileSecondary(172, 5, 20);
    f.filePrimary(173, 6);
    // A filing of another module never counts.
    f.db.Execute(QStringLiteral("INSERT INTO Primary_Relation VALUES (174, 6, 7)"));
    CNotepadView* v = f.open();
    // The view is already open with primary 1, so the new pair takes effect through the two
    // broadcasts that follow.
    f.setCategories(primary, secondary);
    v->OnBroadcast(Broadcast::CategoryReset);
    v->OnBroadcast(Broadcast::Requery);
    QCOMPARE(f.column0(), titles);
    // The same number twice: after a reset the view settles on the last row, whose position equals
    // the number of notes. One argument fills both places.
    QCOMPARE(f.frame.panes.value(RecordPositionPane),
             QStringLiteral("%1 of %1").arg(titles.size()));
}

namespace {

// Relation rows of module 2 whose record is not in NotePad.
long orphanLinks(Fixture& f) {
    // Adds the strays of both link tables, so a result of 0 clears the two at once.
    return f.count(QStringLiteral(
               "SELECT COUNT(*) FROM Primary_Relation WHERE [dialogID] = 2 AND [ownerID] NOT IN "
               "(SELECT [cID] FROM NotePad)")) +
           f.count(QStringLiteral(
               "SELECT COUNT(*) FROM Secondary_Relation WHERE [dialogID] = 2 AND [ownerID] NOT "
               "IN (SELECT [cID] FROM NotePad)"));
}

// Makes the first two characters of the body bold, as the format command does.
void boldStart(CRichText* body) {
    body->SetSelStart(0);
    body->SetSelLength(2);
    // Here a 16-bit -1 switches bold on, and startsBold() reads the outcome back from the
    // document.
    body->SetSelBold(QVariant::fromValue<qint16>(-1));
    body->SetSelStart(0);
}

// Looks at the first character only, through a cursor placed just after it, so a body with one
// heavy letter passes too. The body must not be empty.
bool startsBold(CRichText* body) {
    QTextCursor c(body->document());
    c.setPosition(1);
    return c.charFormat().fontWeight() >= QFont::DemiBold;
}

}  // namespace

// Each cause stops the save at a different step: the title at the record set, the read-only file
// at the counter, which is the first write, and the trigger at the insert, when the counter and
// the links have already been changed.
void TestJournals::refusedNewNoteWritesNothingAndKeepsText_data() {
    QTest::addColumn<QString>("cause");
    QTest::newRow("title too long") << QStringLiteral("title");
    QTest::newRow("read-only file") << QStringLiteral("read-only");
    QTest::newRow("driver refuses the insert") << QStringLiteral("trigger");
}

void TestJournals::refusedNewNoteWritesNothingAndKeepsText() {
    // The counter, the two links and the record are one write: a refused insert leaves no
    // link without its record and gives the id back, and the user's title, formatted body and
    // day stay in the view, still a pending new record, so a second save can go through.
    QFETCH(QString, cause);
    Fixture f;
    // Collects the errors that the database shows by itself, which do not arrive in messages. The
    // read-only case is counted through it.
    mv::test::DriverErrorRecorder driverErrors;
    f.note(61, "2024-06-03 09:00:00", QStringLiteral("Old"));
    f.fileSecondary(61, 5, 20);
    f.filePrimary(61, 5);
    f.setCategories(5, 20);
    if (cause == QLatin1String("read-only")) {
        // Reopened only after the notes and links are in, since seeding needs a writable file.
        f.db.Close();
        f.db.OpenFile(f.path, true);
    } else if (cause == QLatin1String("trigger")) {
        // The trigger aborts the insert inside the database, so the refusal comes at the last of
        // the four writes, and taking the earlier ones back is what gets tested.
        f.db.ExecuteSQL(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON NotePad BEGIN "
                           "SELECT RAISE(ABORT, 'refused by the file'); END"));
    }
    CNotepadView* v = f.open();
    const long id = f.counter7();
    // Kept as a sum to compare with later, so rows that the seed may hold do not matter.
    const long links = f.count(QStringLiteral("SELECT COUNT(*) FROM Primary_Relation")) +
                       f.count(QStringLiteral("SELECT COUNT(*) FROM Secondary_Relation"));

    f.messages.setNextAnswer(IDOK);
    f.clickDay(14);
    QString title = QStringLiteral("Dentist");
    if (cause == QLatin1String("title")) {
        v->TitleEdit()->setMaxLength(1000);  // a title the column cannot hold reaches the set
        title = QString(300, QLatin1Char('t'));
    }
    f.typeTitle(title);
    f.typeBody(QStringLiteral("at ten"));
    boldStart(v->Body());
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);

    // The refusal was shown: by the view (the set's refusal) or by the counter (read-only).
    QCOMPARE(f.asked().mid(0, 2), (QList<unsigned>{59678, 51467}));
    // Takes the two questions off the messages and adds the driver's errors: the user must be told
    // exactly once, by whichever side noticed.
    QCOMPARE(f.messages.count() - 2 + driverErrors.shown.size(), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM NotePad")), 1L);
    QCOMPARE(orphanLinks(f), 0L);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Primary_Relation")) +
                 f.count(QStringLiteral("SELECT COUNT(*) FROM Secondary_Relation")),
             links);
    // The id was handed back. The second save below is expected to use this very number, which
    // leaves no gap.
    QCOMPARE(f.counter7(), id);
    QCOMPARE(EditMode, EditAdding);
    QVERIFY(v->IsChanged());
    QCOMPARE(v->TitleEdit()->text(), title);
    QCOMPARE(v->Body()->toPlainText(), QStringLiteral("at ten"));
    QVERIFY(startsBold(v->Body()));
    QCOMPARE(CurrentNotepadDate.date(), QDate(2024, 6, 14));
    QCOMPARE(v->Calendar()->GetDay(), short(14));
    // The pending note has no place in the table yet, so the current id remains that of the old
    // one.
    QCOMPARE(CurrentNotepadID, 61L);
    QCOMPARE(f.column0(), QStringList{"Old"});
    // A file opened read-only cannot be mended from here, so this row ends with the refusal.
    if (cause == QLatin1String("read-only")) return;

    // Mended, the same record saves with the id given back and its links.
    if (cause == QLatin1String("title")) {
        v->TitleEdit()->selectAll();
        f.typeTitle(QStringLiteral("Dentist"));
    } else {
        f.db.ExecuteSQL(QStringLiteral("DROP TRIGGER refuse"));
    }
    f.messages.clear();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{51467}));
    QCOMPARE(f.value("title", id).toString(), QStringLiteral("Dentist"));
    QCOMPARE(f.value("date", id).toDateTime().date(), QDate(2024, 6, 14));
    // Shown again from what was stored: the words with their bold start.
    QCOMPARE(v->Body()->toPlainText(), QStringLiteral("at ten"));
    QVERIFY(startsBold(v->Body()));
    // One primary and one secondary link. The refused attempt must not have left a second pair
    // behind.
    QCOMPARE(
        f.count(
            QStringLiteral("SELECT COUNT(*) FROM Primary_Relation WHERE [ownerID] = %1").arg(id)) +
            f.count(QStringLiteral("SELECT COUNT(*) FROM Secondary_Relation WHERE [ownerID] = %1")
                        .arg(id)),
        2L);
    QCOMPARE(f.counter7(), id + 1);
    QCOMPARE(CurrentNotepadID, id);
    QCOMPARE(EditMode, EditBrowsing);
    QCOMPARE(f.column0(), (QStringList{"Old", "Dentist"}));
}

// Here the refusal comes in the middle of a row click, so besides keeping the text the view has to
// undo the move.
void TestJournals::refusedEditKeepsTextAndRecord() {
    // A refused change stays in the view: a click on another row stays on the record, the
    // row keeps the stored title, and the shortened change saves.
    Fixture f;
    f.note(71, "2024-03-01 09:00:00", QStringLiteral("First"), QStringLiteral("'one'"));
    f.note(72, "2024-03-02 09:00:00", QStringLiteral("Second"), QStringLiteral("'two'"));
    CNotepadView* v = f.open();
    f.clickRow(0);
    // Lets a title of 256 characters through to the table, as in categoryResetKeepsRefusedText.
    v->TitleEdit()->setMaxLength(1000);
    const QString tooLong(256, QLatin1Char('x'));
    v->TitleEdit()->selectAll();
    f.typeTitle(tooLong);
    f.typeBody(QStringLiteral("more "));
    boldStart(v->Body());
    f.messages.setNextAnswer(IDOK);
    // The list marks row 1 on the click, the question is answered with OK, and the table then
    // refuses the title.
    f.clickRow(1);
    QCOMPARE(f.asked().mid(0, 1), (QList<unsigned>{51468}));
    QCOMPARE(f.messages.count(), 2);
    QVERIFY2(f.messages.last().text.contains(QLatin1String("title")),
             qPrintable(f.messages.last().text));
    QCOMPARE(f.value("title", 71).toString(), QStringLiteral("First"));
    // The body was valid, but title and body are one record, so neither may be written.
    QCOMPARE(f.value("memo", 71).toString(), QStringLiteral("'one'"));
    QCOMPARE(v->TitleEdit()->text(), tooLong);
    QCOMPARE(v->Body()->toPlainText(), QStringLiteral("more one"));
    QVERIFY(startsBold(v->Body()));
    QVERIFY(v->IsChanged());
    QCOMPARE(EditMode, EditBrowsing);
    QCOMPARE(CurrentNotepadID, 71L);
    QCOMPARE(v->List()->firstSelectedItem(), 0);
    // The mark went to row 1 with the click and has to come back to row 0, where the shown note
    // is.
    QCOMPARE(v->SelectedRow(), 0);
    QCOMPARE(f.column0(), (QStringList{"First", "Second"}));

    v->TitleEdit()->selectAll();
    f.typeTitle(QStringLiteral("Firsts"));
    f.messages.clear();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{51468}));
    QCOMPARE(f.value("title", 71).toString(), QStringLiteral("Firsts"));
    // The first two letters, "mo", are bold, so the RTF has control words between them and the
    // rest. The unbroken piece to look for is therefore "re one".
    QVERIFY(f.value("memo", 71).toString().contains(QStringLiteral("re one")));
    QCOMPARE(f.column0(), (QStringList{"Firsts", "Second"}));
    QVERIFY(!v->IsChanged());
}

void TestJournals::bodyTooLongForItsColumnIsRefused() {
    // The body counts characters; the column holds its RTF, about seven characters for each
    // Cyrillic letter. A body of a million and a half such letters fits the body's limit but
    // not the column: refused before anything is written, in the user's terms, text kept.
    Fixture f;
    f.note(81, "2024-03-01 09:00:00", QStringLiteral("Long"), QStringLiteral("'short'"));
    CNotepadView* v = f.open();
    // Each line has 79 letters and a break, 80 characters in all. The loop stops at 18,750 lines,
    // or 1,481,250 letters; at seven characters each that makes 10,368,750, just over the
    // 10,240,000 named in the message.
    QString line = QString(79, QChar(0x0436)) + QLatin1Char('\n');
    QString big;
    big.reserve(1'600'000);
    while (big.size() < 1'500'000) big += line;
    v->Body()->selectAll();
    v->Body()->insertPlainText(big);
    QVERIFY(v->IsChanged());
    // Remembers the length as the document counts it; comparing this number spares a comparison of
    // the whole text.
    const int shown = v->Body()->document()->characterCount();
    f.db.ClearStatementLog();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    // The first id is the usual question and the second is the refusal, whose text gives the limit
    // in the user's own number format.
    QCOMPARE(f.asked(), (QList<unsigned>{51468, 51561}));
    QVERIFY2(f.messages.last().text.contains(QLocale().toString(10240000)),
             qPrintable(f.messages.last().text));
    // The size is checked before the database is touched, so the log may hold reads but no UPDATE.
    for (const QString& s : f.db.StatementLog()) QVERIFY2(!s.startsWith(u"UPDATE"), qPrintable(s));
    QCOMPARE(f.value("memo", 81).toString(), QStringLiteral("'short'"));
    QCOMPARE(v->Body()->document()->characterCount(), shown);
    QVERIFY(v->IsChanged());
    QCOMPARE(EditMode, EditBrowsing);

    QTextCursor c(v->Body()->document());
    // Keeps the first 200,000 characters, 2,500 lines with 197,500 letters. As RTF they take about
    // 1.38 million characters, which fits the column and still passes the check for more than a
    // million below.
    c.setPosition(200'000);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    f.messages.clear();
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{51468}));
    QVERIFY(f.value("memo", 81).toString().size() > 1'000'000);
}

void TestJournals::oneLineBodyOfMillionsPastesAndSaves() {
    // A paste of one and a half million characters without a line break is held in short
    // blocks (one long block is laid out whole at every key), and stored as the one paragraph
    // it is: saved, shown again and copied without a break that was not typed.
    Fixture f;
    f.note(81, "2024-03-01 09:00:00", QStringLiteral("Long"), QStringLiteral("'short'"));
    f.note(82, "2024-03-02 09:00:00", QStringLiteral("Other"), QStringLiteral("'other'"));
    CNotepadView* v = f.open();
    f.clickRow(0);
    QString big;
    // The phrase has 27 characters, so the loop ends at 55,556 copies or 1,500,012 characters,
    // within the space reserved.
    big.reserve(1'500'100);
    while (big.size() < 1'500'000) big += QStringLiteral("lorem ipsum dolor sit amet ");
    v->Body()->selectAll();
    // Goes through the system clipboard, so whatever it held is replaced; paste() then takes the
    // same way as a user's paste.
    QApplication::clipboard()->setText(big);
    v->Body()->paste();
    QVERIFY(v->IsChanged());
    // Proves that the paste was cut up at all. The loop below then checks that each block keeps to
    // the limit.
    QVERIFY(v->Body()->document()->blockCount() > 300);
    // A block's length includes its closing separator, which is not text, hence the subtraction of
    // one.
    for (QTextBlock b = v->Body()->document()->begin(); b.isValid(); b = b.next())
        QVERIFY(b.length() - 1 <= mv::richtext::kLongParagraphChars);
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(f.asked(), (QList<unsigned>{51468}));
    const QString stored = f.value("memo", 81).toString();
    // The cuts between the blocks must not be written as paragraph ends, so the stored RTF has one
    // mark for the whole text.
    QCOMPARE(stored.count(QStringLiteral("\\par\n")), 1);  // one paragraph mark
    // Finding the text in one piece also shows that no control word was put in where a block ends.
    // It is compared without its trailing blank.
    QVERIFY(stored.contains(big.trimmed()));

    // Leaves the note and comes back, so the body is filled from the stored memo and no longer
    // from the paste.
    f.clickRow(1);
    f.clickRow(0);
    QCOMPARE(CurrentNotepadID, 81L);
    v->Body()->selectAll();
    // The selected text has to equal the pasted one to the last blank; a line break added between
    // two blocks would show up here.
    QCOMPARE(v->Body()->GetSelText(), big);
}

// 100,000 notes, all under primary 1 and every other one under primary 5, titles in an order of
// their own. Each change touches one row; the list, its selection, the set's current record,
// the shown fields and the position pane must still agree with the table.
void TestJournals::manyRowsStayInStep() {
    Fixture f;
    constexpr int kNotes = 100000;
    // One transaction around the three inserts, so 100,000 notes and their links are committed
    // once.
    f.db.Transaction([&] {
        // The counter i runs from 0 to 99,999. Since 100003 is prime, (i * 7919) % 100003 gives
        // each note a different number in scattered order: 1 gives 7919, 13 gives 2944. Only one
        // .arg() may follow, because a second one would take the %02 of the date format for its
        // place.
        f.db.Execute(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO NotePad SELECT 1000 + i, printf('2024-%02d-%02d 10:%02d:00', 1 + i % "
                "12, "
                "1 + i % 28, i % 60), 'Note ' || ((i * 7919) % 100003), '''plain''' FROM n")
                .arg(kNotes - 1));
        // Links for primary 1 go to all notes, and the next statement adds primary 5 for the even
        // ids, half of them.
        f.db.Execute(QStringLiteral("INSERT INTO Primary_Relation SELECT cID, 1, 2 FROM NotePad"));
        f.db.Execute(QStringLiteral(
            "INSERT INTO Primary_Relation SELECT cID, 5, 2 FROM NotePad WHERE cID % 2 = 0"));
    });
    CNotepadView* v = f.open();
    // The same choice as the view's category filter, written out separately so that the list is
    // measured against the table and not against itself.
    const auto filter = [](int p) {
        return QStringLiteral(
                   "[cID] IN (SELECT ownerID FROM Primary_Relation WHERE [primaryID] = "
                   "%1 AND [dialogID] = 2)")
            .arg(p);
    };
    // The table's order: the id of the note at a row.
    const auto idAt = [&](int p, const QString& sort, int row) {
        // The dates repeat every 420 notes, so a few hundred notes share each one. Without rowid
        // as a second key their order would be left open and a comparison row by row would mean
        // nothing.
        return f.db
            .QueryValue(QStringLiteral("SELECT [cID] FROM NotePad WHERE %1 ORDER BY %2, rowid "
                                       "LIMIT 1 OFFSET %3")
                            .arg(filter(p), sort)
                            .arg(row))
            .toLongLong();
    };
    // Ties the parts together in a chain: the list's selection equals the view's row, that row
    // holds the current id, the record set stands on the same id, and the title in the field, in
    // the row and in the table is one. With "ordered" false the sequence of rows is left out.
    const auto agree = [&](int p, const QString& sort, bool ordered) {
        const long n = f.count(QStringLiteral("SELECT COUNT(*) FROM NotePad WHERE ") + filter(p));
        ListView* list = v->List();
        QCOMPARE(list->itemCount(), int(n));
        const int sel = list->firstSelectedItem();
        QCOMPARE(sel, v->SelectedRow());
        QCOMPARE(list->itemText(sel, 1), QString::number(CurrentNotepadID));
        QCOMPARE(long(v->Set()->m_cID), CurrentNotepadID);
        QCOMPARE(v->TitleEdit()->text(), f.value("title", CurrentNotepadID).toString());
        QCOMPARE(list->itemText(sel, 0), v->TitleEdit()->text());
        QCOMPARE(EditMode, EditBrowsing);
        QCOMPARE(f.frame.panes.value(RecordPositionPane),
                 QStringLiteral("%1 of %2").arg(sel + 1).arg(n));
        if (!ordered) return;
        // Compares the ends and the neighbourhood of the selection, where a slip by one row would
        // show. Each row costs a query, so the full list is not walked.
        for (int row : {0, sel - 1, sel, sel + 1, int(n) - 1}) {
            // At the first or last row a neighbour lies outside the list: a selection of 0 would
            // ask for row -1.
            if (row < 0 || row >= n) continue;
            QCOMPARE(list->itemText(row, 1).toLongLong(), idAt(p, sort, row));
        }
    };
    agree(1, QStringLiteral("[date]"), true);
    QCOMPARE(v->List()->firstSelectedItem(), kNotes - 1);

    // Add: the new note takes its place by date, selected and shown.
    f.messages.setNextAnswer(IDOK);
    // The view stands on the last note, in December 2024, whose notes run to the 28th, so the 14th
    // falls inside the list and not at its end.
    f.clickDay(14);
    f.typeTitle(QStringLiteral("Added"));
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("Added"));
    agree(1, QStringLiteral("[date]"), true);
    // The list now has 100,001 rows, numbered 0 to 100,000, so a smaller row than kNotes means the
    // note was put in its place and not appended.
    QVERIFY(v->List()->firstSelectedItem() < kNotes);

    // Save an edited note: its row keeps its place and shows the new title.
    v->SelectRow(10);
    // SelectRow only moves the mark; this call then loads the note, so the pair does what a row
    // click does without needing the row in sight.
    v->LoadSelected();
    const long edited = CurrentNotepadID;
    f.typeTitle(QStringLiteral(" edited"));
    f.messages.setNextAnswer(IDOK);
    // Moving on saves the edit of row 10 first and then goes to row 11, so the row must be
    // rewritten in place while the position advances by one.
    v->onCommand(ID_RECORD_NEXT);
    QVERIFY(f.value("title", edited).toString().endsWith(QLatin1String(" edited")));
    QVERIFY(v->List()->itemText(10, 0).endsWith(QLatin1String(" edited")));
    QCOMPARE(v->List()->firstSelectedItem(), 11);
    agree(1, QStringLiteral("[date]"), false);

    // Delete: the row goes, the last row is shown.
    v->SelectRow(500);
    v->LoadSelected();
    const long gone = CurrentNotepadID;
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Delete);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM NotePad WHERE [cID] = %1").arg(gone)),
             0L);
    // The added note and the deleted one cancel out: 100,000 rows are left, and the last one is
    // again kNotes - 1.
    QCOMPARE(v->List()->firstSelectedItem(), kNotes - 1);
    agree(1, QStringLiteral("[date]"), false);
    // Moves after the delete land on the rows the list shows. The edited note keeps row 10
    // until the next requery, though its new time of day sorts it elsewhere in the table.
    v->onCommand(ID_RECORD_FIRST);
    agree(1, QStringLiteral("[date]"), false);
    // Six hundred single steps from row 0 pass both the edited row 10 and the place at row 500
    // where a note was deleted, so a stale link between rows and records would come to light.
    for (int i = 0; i < 600; ++i) v->onCommand(ID_RECORD_NEXT);
    QCOMPARE(v->List()->firstSelectedItem(), 600);
    agree(1, QStringLiteral("[date]"), false);
    // Leaves the edited note out of the table's order, as its stored time has moved. In the list
    // it still occupies row 10, so the note at row 600 is the one with 599 others before it here.
    QCOMPARE(CurrentNotepadID,
             f.db.QueryValue(QStringLiteral("SELECT [cID] FROM NotePad WHERE %1 AND [cID] <> %2 "
                                            "ORDER BY [date], rowid LIMIT 1 OFFSET 599")
                                 .arg(filter(1))
                                 .arg(edited))
                 .toLongLong());

    // A category of half the notes, then a sort on the subject.
    f.setCategories(5, 0);
    v->OnBroadcast(Broadcast::CategoryReset);
    v->OnBroadcast(Broadcast::Requery);
    // The requery builds the rows anew from the table, so the order can be checked again, now for
    // the even ids alone.
    agree(5, QStringLiteral("[date]"), true);
    v->OnColumnClick(0);
    QCOMPARE(NotepadSort, QStringLiteral("[title]"));
    // The subjects are sorted as text by the database on both sides, so "Note 10" comes before
    // "Note 2" in the list and in the query alike.
    agree(5, QStringLiteral("[title]"), true);
}

// Supplies main() and runs the class. The .moc file is included after it because a class with
// Q_OBJECT is defined in this source file and not in a header, so its generated code has to be
// compiled here.
QTEST_MAIN(TestJournals)
#include "tst_journals.moc"
