/*
 * Drives the address book view through commands, typed keys and mouse clicks, then checks what the
 * controls and the frame show, which messages were asked and what the tables hold. Tests that need
 * a view build a Fixture, fill the tables, call open() and run commands on the view. The answer to
 * a message box has to be set before the command that asks. EditMode, CurrentEntryID and OwnerName
 * are globals shared with the view, so init() resets them. The report tests compare the query
 * handed to the engine and then the exported output.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "addressbook/CAddressBookView.h"
#include "categories/CCategoryManager.h"
#include "data/CurrentIds.h"
#include "platform/db/Database.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/FindDialog.h"
#include "platform/gui/Launcher.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "support/CategoryManagers.h"
#include "support/DataFakes.h"
#include "support/Fixtures.h"
#include "support/ModuleReports.h"
#include "support/Rows.h"
#include "ui/AppState.h"
#include "ui/FrameHost.h"

using namespace mv::gui;

namespace {

// The address book's module id. It is also the dialogID of its rows in the relation tables and the
// cID of its row in Fonts.
constexpr int kModule = 1;
constexpr int kFind = 57636;

QString str(int id) { return ResourceBundle::LoadString(id); }

// Types text key by key as a keyboard would, letters of any alphabet included.
void typeInto(QWidget* w, const QString& text) {
    // The character travels as the text of the key event, so letters such as Ё or 東 need no key
    // code. Unlike setText, typing counts as an edit by the user, and it meets the edit's length
    // limit one character at a time.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A database from the shipped schema and seed (its states and countries), the category
// managers loaded, and a frame. Entries filed under the built-in primary 1 are listed by a
// newly opened view.
struct Fixture : mv::test::ViewFixture {
    // Being a member of the derived struct, the view is destroyed before the database, the frame
    // and the message recorder of the base, which it uses until its end.
    std::unique_ptr<CAddressBookView> view;
    RecordingLauncher launcher;
    // Declared after launcher, so the scope that points at it ends first.
    LauncherScope launcherScope{&launcher};

    Fixture() {
        mv::test::LoadCategoryManagers(teardown);
        frame.window.resize(900, 800);
        frame.window.show();
    }

    // State and country are 0, the empty row of each list. With file set to false the row is in AB
    // without a link to primary 1, so a view that lists this category leaves it out.
    void entry(long id, const QString& first, const QString& last, const QString& company = {},
               const QString& city = {}, bool file = true) {
        db.Execute(QStringLiteral("INSERT INTO AB ([cID], [NameF], [NameL], [Company], [City], "
                                  "[stateID], [countryID]) VALUES (?, ?, ?, ?, ?, 0, 0)"),
                   {qlonglong(id), first, last, company, city});
        if (file) mv::test::FilePrimary(db, id, 1, kModule);
    }
    // A column name cannot be a bound parameter, so it goes into the statement text. The value
    // stays bound, which lets quotes and brackets from awkward() through unchanged.
    void set(long id, const char* column, const QVariant& v) {
        db.Execute(
            QStringLiteral("UPDATE AB SET [%1] = ? WHERE [cID] = ?").arg(QLatin1String(column)),
            {v, qlonglong(id)});
    }
    QVariant value(const char* column, long id) {
        return db.QueryValue(
            QStringLiteral("SELECT [%1] FROM AB WHERE [cID] = ?").arg(QLatin1String(column)),
            {qlonglong(id)});
    }
    // The next free id of AB, not the last one used: a saved entry takes this value and leaves the
    // counter one higher.
    qlonglong counterAB() {
        return db.QueryValue(QStringLiteral("SELECT [value] FROM Counters WHERE [index] = 3"))
            .toLongLong();
    }

    // Rows meant to be listed at the start have to be in the tables before this call. A test that
    // opens a second time resets view first; otherwise the new view would be built while the old
    // one still exists.
    CAddressBookView* open() {
        view = std::make_unique<CAddressBookView>();
        ActiveModuleView = view.get();
        view->CreateView(kModule);
        view->setGeometry(0, 0, 880, 760);
        view->show();
        return view.get();
    }
    QLineEdit* edit(int id) const { return view->Edit(id); }
    QString pane() const { return frame.panes.value(RecordPositionPane); }
    QString title() const { return frame.window.windowTitle(); }
    // The ids of the boxes shown, oldest first. A box shown with a text instead of a string id,
    // such as a driver error, appears as 0.
    QList<unsigned> asked() const {
        QList<unsigned> ids;
        for (const auto& e : messages.log()) ids << e.id;
        return ids;
    }
    // A command for which the view gives no answer counts as disabled.
    bool enabled(int command) { return view->commandEnabled(command).value_or(false); }
    // Goes straight to the handler without asking enabled(), so tests check the enabling rules
    // separately.
    void run(int command) { view->onCommand(command); }
    void type(int control, const QString& text) { typeInto(edit(control), text); }
    // Starts a new entry, answering the question with OK.
    void startNew() {
        messages.setNextAnswer(IDOK);
        run(RecordCmd::New);
        // A failed comparison returns from this helper only. The calling test is marked as failed
        // but carries on with its next line.
        QCOMPARE(EditMode, EditAdding);
    }
    // The record set's statements since the last clear, without the reads.
    QStringList writes() const {
        QStringList out;
        for (const QString& s : db.StatementLog())
            if (!s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) out << s;
        return out;
    }
};

// One text of every awkward kind, at exactly n characters.
QString awkward(int n) {
    // Quotes, brackets, '#', '*' and '%' have a meaning in SQL or in filter patterns. Each
    // character here is a single UTF-16 unit, so cutting at n cannot split one in half.
    const QString base = QStringLiteral("\"O'Brien\" [x] #1 *% Ёжик 東京 é ");
    QString s;
    while (s.size() < n) s += base;
    return s.left(n);
}

}  // namespace

class TestAddressBook : public QObject {
    Q_OBJECT
private slots:
    // Titles and pane texts come from the bundle, so it has to be registered before a view is
    // made. If this fails, Qt Test runs none of the test functions.
    void initTestCase() {
        QVERIFY2(ResourceBundle::registerFile(QStringLiteral(MV_RES_BUNDLE)), MV_RES_BUNDLE);
    }
    // Runs before each test function and each data row. A test that wants another starting value
    // sets it afterwards, before open().
    void init() {
        EditMode = EditNone;
        CurrentEntryID = 0;
        OwnerName.clear();
    }

    void displayName_data();
    void displayName();
    void opensOnTheCurrentEntryAndResetsEditMode();
    void emptyTableAndNewEntryCancelled();
    void newEntryWithAwkwardTextAtFullWidth();
    void newEntryIsOneTransaction();
    void secondNewEntrySavesThePendingOne();
    void newEntryAfterTheFilterChangedIsRequeried();
    void cancelNewEntryOnStoredEntries();
    void longStoredValuesShownWholeAndOnlyChangesWritten();
    void movesSaveTypedChanges();
    void deleteWithCommunicationsAndLinks();
    void deleteThatFailsChangesNothing();
    void deleteLastEntryLeavesEmptyState();
    void stateAndCountryChoice();
    void leavingAsksAndRefusedSaveStays();
    void broadcasts();
    void find();
    void findDialogClosedWithTheView();
    void launchTargets_data();
    void launchTargets();
    void launchesRecordTheirArguments();
    void layout_data();
    void layout();
    void commandRules();
    void reportsRunTheSequenceWithTheirQueries_data();
    void reportsRunTheSequenceWithTheirQueries();
    void reportsOnTheRealEngine();
};

// The three name parts are joined by blanks, then company and title follow after commas. A part is
// skipped when it is empty, not when it is blank: a single space is a name of its own, while five
// empty parts give N/A.
void TestAddressBook::displayName_data() {
    QTest::addColumn<QStringList>("parts");  // first, middle, last, company, title
    QTest::addColumn<QString>("name");
    QTest::newRow("first last company")
        << QStringList{"Ann", "", "Lee", "Acme", ""} << "Ann Lee, Acme";
    QTest::newRow("title only") << QStringList{"", "", "", "", "Buyer"} << "Buyer";
    QTest::newRow("middle and company") << QStringList{"", "Q", "", "Acme", ""} << "Q, Acme";
    QTest::newRow("company and title") << QStringList{"", "", "", "Acme", "Buyer"} << "Acme, Buyer";
    QTest::newRow("nothing") << QStringList{"", "", "", "", ""} << "N/A";
    QTest::newRow("a blank counts") << QStringList{" ", "", "", "", ""} << " ";
    QTest::newRow("all five") << QStringList{"Иван", "K", "Петров", "東京", "Dr"}
                              << "Иван K Петров, 東京, Dr";
}

void TestAddressBook::displayName() {
    QFETCH(QStringList, parts);
    QFETCH(QString, name);
    QCOMPARE(CAddressBookView::DisplayName(parts[0], parts[1], parts[2], parts[3], parts[4]), name);
}

void TestAddressBook::opensOnTheCurrentEntryAndResetsEditMode() {
    Fixture f;
    f.entry(10, "Ann", "Lee", "Acme");
    f.entry(11, "Bob", "Moss");
    f.entry(12, "Cy", "Abel");
    f.entry(13, "Hidden", "Zed", {}, {}, false);  // filed under no category: not listed
    // Set before open(), because the new view starts on this entry and not on the first one of the
    // list.
    CurrentEntryID = 11;
    EditMode = EditBrowsing;  // what a journal leaves
    f.open();
    QCOMPARE(EditMode, EditNone);
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Moss"));
    QCOMPARE(f.edit(AddressCtl::Id)->text(), QStringLiteral("11"));
    QVERIFY(f.edit(AddressCtl::Id)->isReadOnly());
    // Sorted by last name, the listed entries are Abel, Lee and Moss, so entry 11 stands third.
    // Entry 13 is not counted.
    QCOMPARE(f.pane(), QStringLiteral("3 of 3"));
    QCOMPARE(RecordPosition, 3);
    QCOMPARE(OwnerName, QStringLiteral("Bob Moss"));
    // The title is made of two strings of the bundle, the id and OwnerName, which has no comma
    // here because Bob has no company.
    QCOMPARE(f.title(), QStringLiteral("%1 %2 11, Bob Moss").arg(str(59663), str(59673)));
    QVERIFY(f.view->StateList()->isVisibleTo(f.view.get()));
}

void TestAddressBook::emptyTableAndNewEntryCancelled() {
    Fixture f;
    f.open();
    QVERIFY(f.view->IsEmpty());
    QCOMPARE(f.pane(), QStringLiteral("0 of 0"));
    QVERIFY(f.edit(AddressCtl::NameL)->isReadOnly());
    // isVisibleTo asks whether the list would show if the view did, so the result tells a hidden
    // list from a hidden window.
    QVERIFY(!f.view->StateList()->isVisibleTo(f.view.get()));
    QCOMPARE(OwnerName, QStringLiteral("N/A"));

    // Read before New, since the pending entry already shows this id while the counter moves on
    // only when the entry is saved.
    const qlonglong before = f.counterAB();
    f.startNew();
    QVERIFY(!f.edit(AddressCtl::NameL)->isReadOnly());
    // A pending entry has no place in the sorted list, so the pane shows the new-record text in
    // place of a position.
    QCOMPARE(f.pane(), str(51497));
    QCOMPARE(f.edit(AddressCtl::Id)->text(), QString::number(before));
    f.type(AddressCtl::NameL, "Gone");
    // Cancel is answered with Yes or No, where New and Delete take OK or Cancel.
    f.messages.setNextAnswer(IDYES);
    f.run(RecordCmd::Cancel);
    QVERIFY(f.view->IsEmpty());
    QCOMPARE(EditMode, EditNone);
    // 51486 is the empty-state notice. It comes after the Cancel question, because dropping the
    // entry leaves nothing to show.
    QCOMPARE(f.asked().last(), 51486u);
    QCOMPARE(f.title(), QStringLiteral("%1: %2").arg(str(59663), str(59679)));
    QCOMPARE(f.pane(), QStringLiteral("0 of 0"));
    // A cancelled entry takes no id and leaves no row.
    QCOMPARE(f.counterAB(), before);
    QCOMPARE(f.count(QStringLiteral("AB")), 0);
}

void TestAddressBook::newEntryWithAwkwardTextAtFullWidth() {
    Fixture f;
    f.entry(10, "Ann", "Lee");
    f.open();
    const qlonglong id = f.counterAB();
    f.startNew();
    // Every field takes its full width of quotes, brackets, '#', '*', '%' and other alphabets;
    // typing beyond it is held back. Each field's text starts with its control id, so a
    // field stored in another's column shows.
    QHash<QString, QString> typed;
    // findChildren picks up the line edits from the view itself, so a field added to the form is
    // covered without a change here. The id box is skipped because it is read-only.
    for (QLineEdit* e : f.view->findChildren<QLineEdit*>()) {
        if (e == f.edit(AddressCtl::Id)) continue;
        // The text fills the field exactly. For an e-mail field of 128 characters it is the four
        // digits 1284 and the first 124 characters of the awkward text.
        const QString text = (e->objectName() + awkward(e->maxLength())).left(e->maxLength());
        // The three extra characters have to be held back by the edit, so the comparison that
        // follows is with text alone.
        typeInto(e, text + "xyz");
        QCOMPARE(e->text(), text);
        typed.insert(e->objectName(), text);
    }
    // Fixes the number of editable line edits, so the loop cannot pass by finding too few of them.
    QCOMPARE(typed.size(), 31);
    typeInto(f.view->NotesEdit(), QStringLiteral("Notes: Ёжик 東京 'x' %d"));
    f.run(RecordCmd::Save);
    QCOMPARE(EditMode, EditNone);
    QCOMPARE(f.value("NameF", id).toString(), typed.value("1272"));
    QCOMPARE(f.value("NameM", id).toString(), typed.value("1273"));
    QCOMPARE(f.value("EMAIL", id).toString(), typed.value("1284"));
    QCOMPARE(f.value("EMAIL", id).toString().size(), 128);
    QCOMPARE(f.value("Notes", id).toString(), QStringLiteral("Notes: Ёжик 東京 'x' %d"));
    // No state or country chosen: the first of each list (the empty row 0).
    QCOMPARE(f.value("stateID", id).toInt(), 0);
    QCOMPARE(f.counterAB(), id + 1);
    // The save also files the entry under primary 1, the category the view lists. Without this
    // link the view opened again below would not show it.
    QCOMPARE(f.count(QStringLiteral("Primary_Relation"),
                     QStringLiteral("ownerID = %1 AND primaryID = 1 AND dialogID = 1").arg(id)),
             1);
    // The new entry is shown, at its sorted place, and is the current one.
    QCOMPARE(CurrentEntryID, long(id));
    QCOMPARE(f.edit(AddressCtl::NameF)->text(), typed.value("1272"));
    QCOMPARE(f.pane(), QStringLiteral("1 of 2"));  // "1274..." sorts before "Lee"

    // Shown back unchanged when the view is made again.
    f.view.reset();
    // CurrentEntryID still names the new entry, so the second view opens on it without a move.
    f.open();
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        QCOMPARE(f.edit(it.key().toInt())->text(), it.value());
    QCOMPARE(f.view->NotesEdit()->toPlainText(), QStringLiteral("Notes: Ёжик 東京 'x' %d"));
}

void TestAddressBook::newEntryIsOneTransaction() {
    Fixture f;
    f.entry(10, "Ann", "Lee");
    f.open();
    // The insert of the row fails after the id and the links were written.
    f.db.ExecuteSQL(QStringLiteral(
        "CREATE TRIGGER no_ab BEFORE INSERT ON AB BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const qlonglong before = f.counterAB();
    const qlonglong links = f.count(QStringLiteral("Primary_Relation"));
    f.startNew();
    f.type(AddressCtl::NameL, "Kept");
    f.run(RecordCmd::Save);
    // The text given to RAISE in the trigger reaches the user inside the driver's message.
    QVERIFY(f.messages.last().text.contains(QStringLiteral("refused")));
    // The counter has to go back together with the links. A lost id, or a link to an entry that
    // was not stored, would show in these two comparisons.
    QCOMPARE(f.counterAB(), before);
    QCOMPARE(f.count(QStringLiteral("Primary_Relation")), links);
    // The entry stays pending with what was typed; leaving the view is refused.
    QCOMPARE(EditMode, EditAdding);
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Kept"));
    // OK agrees to the save, the trigger refuses the row once more, and HideControls answers false
    // so that the typed text is not lost.
    f.messages.setNextAnswer(IDOK);
    QVERIFY(!f.view->HideControls());
    f.db.ExecuteSQL(QStringLiteral("DROP TRIGGER no_ab"));
    // The same pending entry now goes through, under the id it would have had the first time.
    f.run(RecordCmd::Save);
    QCOMPARE(f.value("NameL", before).toString(), QStringLiteral("Kept"));
    QCOMPARE(f.counterAB(), before + 1);
}

void TestAddressBook::secondNewEntrySavesThePendingOne() {
    Fixture f;
    f.open();
    f.startNew();
    f.type(AddressCtl::NameL, "First");
    // New while "First" is pending stores that entry and then starts an empty one, as the row
    // count and the blank name show.
    f.startNew();
    QCOMPARE(f.count(QStringLiteral("AB"), QStringLiteral("NameL = 'First'")), 1);
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QString());
    // Nothing typed: a third New is not offered.
    QVERIFY(!f.enabled(RecordCmd::New));
}

void TestAddressBook::newEntryAfterTheFilterChangedIsRequeried() {
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.entry(11, "Bob", "Bell", {}, {}, false);  // in no category
    f.open();
    // Only Abel is listed, since Bell has no link to the view's category.
    QCOMPARE(f.pane(), QStringLiteral("1 of 1"));
    f.startNew();
    f.type(AddressCtl::NameL, "Cole");
    // The filter changed under the pending entry: it cannot just be placed, the set is read
    // again, and the saved entry asks nothing more.
    CategoryManagerForModule(kModule)->CurrentPrimaryID = 0;
    f.messages.clear();
    f.run(RecordCmd::Save);
    // No box at all: neither a save question from the requery nor an error.
    QCOMPARE(f.messages.count(), 0);
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Cole"));
    // Primary 0 means no category filter, so Bell is listed as well. The order is Abel, Bell,
    // Cole, which puts the new entry third.
    QCOMPARE(f.pane(), QStringLiteral("3 of 3"));
    QVERIFY(!f.view->IsModified());
}

void TestAddressBook::cancelNewEntryOnStoredEntries() {
    Fixture f;
    f.entry(10, "Ann", "Lee");
    f.entry(11, "Bob", "Moss");
    f.open();
    // Moving off the first entry makes the check at the end meaningful: Cancel has to return to
    // Moss, the entry left, not to the start of the list.
    f.run(ID_RECORD_NEXT);
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Moss"));
    f.startNew();
    f.type(AddressCtl::NameL, "Temp");
    f.messages.setNextAnswer(IDNO);
    f.run(RecordCmd::Cancel);
    QCOMPARE(EditMode, EditAdding);  // No keeps the new entry
    f.messages.setNextAnswer(IDYES);
    f.run(RecordCmd::Cancel);
    QCOMPARE(EditMode, EditNone);
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Moss"));
    QCOMPARE(f.pane(), QStringLiteral("2 of 2"));
    QCOMPARE(f.count(QStringLiteral("AB")), 2);
}

void TestAddressBook::longStoredValuesShownWholeAndOnlyChangesWritten() {
    Fixture f;
    f.entry(10, "Ann", "Lee");
    // Goes into the table directly, as an import would, so no typing limit has been applied to it.
    const QString imported = awkward(255);
    f.set(10, "NameF", imported);
    f.set(10, "PH", awkward(200));
    f.open();
    QCOMPARE(f.edit(AddressCtl::NameF)->text(), imported);
    // 1283 is the edit box of the PH column.
    QCOMPARE(f.edit(1283)->text(), awkward(200));
    // Cleared after open(), so that writes() holds what the save does and nothing from setting up
    // the data.
    f.db.ClearStatementLog();
    f.type(AddressCtl::City, "Paris");
    QVERIFY(f.view->IsModified());
    f.run(RecordCmd::Save);
    QCOMPARE(f.value("City", 10).toString(), QStringLiteral("Paris"));
    QCOMPARE(f.value("NameF", 10).toString(), imported);
    const QStringList w = f.writes();
    // One statement that names City alone. The long values in NameF and PH are not written back,
    // so an edit elsewhere on the form cannot shorten them.
    QCOMPARE(w.size(), 1);
    QVERIFY2(w[0].contains("[City]") && !w[0].contains("[NameF]") && !w[0].contains("[PH]"),
             qPrintable(w[0]));
}

void TestAddressBook::movesSaveTypedChanges() {
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.entry(11, "Bob", "Bell");
    f.entry(12, "Cy", "Cole");
    f.open();
    // The view opens on the first entry, where there is nothing before it to go to.
    QVERIFY(!f.enabled(ID_RECORD_PREV));
    f.run(ID_RECORD_LAST);
    QCOMPARE(f.pane(), QStringLiteral("3 of 3"));
    QVERIFY(!f.enabled(ID_RECORD_NEXT));
    f.run(ID_RECORD_PREV);
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Bell"));
    f.type(AddressCtl::Company, "Acme");
    // The move stores the company under entry 11, the one being left, before entry 12 is shown.
    f.run(ID_RECORD_NEXT);
    QCOMPARE(f.value("Company", 11).toString(), QStringLiteral("Acme"));
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Cole"));
    // The save command saves and shows the first entry.
    f.type(AddressCtl::Company, "Zeta");
    f.run(RecordCmd::Save);
    QCOMPARE(f.value("Company", 12).toString(), QStringLiteral("Zeta"));
    QCOMPARE(f.pane(), QStringLiteral("1 of 3"));
    QCOMPARE(CurrentEntryID, 10L);
}

void TestAddressBook::deleteWithCommunicationsAndLinks() {
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.entry(11, "Bob", "Bell");
    // Gives entry 11 a secondary link beside its primary one, so that both relation tables have
    // something to delete.
    mv::test::FileSecondary(f.db, 11, 1, 1, kModule);
    f.db.Execute(
        QStringLiteral("INSERT INTO Calls VALUES (1, 11, '2026-01-02 10:00:00', 'a', 'x')"));
    f.db.Execute(
        QStringLiteral("INSERT INTO Calls VALUES (2, 11, '2026-01-03 10:00:00', 'b', 'y')"));
    // A call of the other entry, which has to survive the delete.
    f.db.Execute(
        QStringLiteral("INSERT INTO Calls VALUES (3, 10, '2026-01-03 10:00:00', 'c', 'z')"));
    f.open();
    // Abel is shown first, so one move reaches Bell, which is entry 11.
    f.run(ID_RECORD_NEXT);
    f.db.ClearStatementLog();
    f.messages.setNextAnswer(IDOK);
    f.run(RecordCmd::Delete);
    QCOMPARE(f.count(QStringLiteral("AB")), 1);
    QCOMPARE(f.count(QStringLiteral("Calls"), QStringLiteral("ownerID = 11")), 0);
    QCOMPARE(f.count(QStringLiteral("Calls"), QStringLiteral("ownerID = 10")), 1);
    QCOMPARE(f.count(QStringLiteral("Primary_Relation"), QStringLiteral("ownerID = 11")), 0);
    QCOMPARE(f.count(QStringLiteral("Secondary_Relation"), QStringLiteral("ownerID = 11")), 0);
    // In this order: the communications, the secondary and primary links, the entry.
    const QStringList w = f.writes();
    // Four statements, one for each table. The AB row goes last, so while the delete runs there is
    // no link or call whose entry is already gone.
    QCOMPARE(w.size(), 4);
    QCOMPARE(w[0], QStringLiteral("DELETE * FROM Calls WHERE [ownerID] = 11"));
    QVERIFY(w[1].startsWith("DELETE * FROM Secondary_Relation"));
    QVERIFY(w[2].startsWith("DELETE * FROM Primary_Relation"));
    QCOMPARE(w[3], QStringLiteral("DELETE * FROM AB WHERE [cID] = 11"));
    // The first entry is shown; no requery.
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Abel"));
    QCOMPARE(f.pane(), QStringLiteral("1 of 1"));
    QVERIFY(!f.enabled(kFind));  // one entry left: nothing to find
}

void TestAddressBook::deleteThatFailsChangesNothing() {
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.entry(11, "Bob", "Bell");
    f.db.Execute(
        QStringLiteral("INSERT INTO Calls VALUES (1, 10, '2026-01-02 10:00:00', 'a', 'x')"));
    // The AB row is the last thing a delete removes, so by the time this trigger fires the calls
    // and links have already been deleted inside the transaction.
    f.db.ExecuteSQL(QStringLiteral(
        "CREATE TRIGGER no_del BEFORE DELETE ON AB BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    f.open();
    mv::test::DriverErrorRecorder errors;
    f.messages.setNextAnswer(IDOK);
    f.run(RecordCmd::Delete);
    QCOMPARE(errors.shown.size(), 1);
    QVERIFY(errors.shown[0].text.contains(QStringLiteral("kept")));
    // The call and the link are back, which shows that the earlier deletes were undone along with
    // the refused one.
    QCOMPARE(f.count(QStringLiteral("Calls")), 1);
    QCOMPARE(f.count(QStringLiteral("Primary_Relation"), QStringLiteral("ownerID = 10")), 1);
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Abel"));
    QCOMPARE(f.pane(), QStringLiteral("1 of 2"));
}

void TestAddressBook::deleteLastEntryLeavesEmptyState() {
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.open();
    // Cancel at the question keeps the entry; the count below proves it before the real delete is
    // run.
    f.messages.setNextAnswer(IDCANCEL);
    f.run(RecordCmd::Delete);
    QCOMPARE(f.count(QStringLiteral("AB")), 1);
    f.messages.setNextAnswer(IDOK);
    f.run(RecordCmd::Delete);
    QVERIFY(f.view->IsEmpty());
    // The empty-state notice is the last box, after the delete question.
    QCOMPARE(f.asked().last(), 51486u);
    QCOMPARE(f.pane(), QStringLiteral("0 of 0"));
    // 0 stands for no current entry.
    QCOMPARE(CurrentEntryID, 0L);
    QVERIFY(!f.enabled(RecordCmd::Delete));
}

void TestAddressBook::stateAndCountryChoice() {
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.set(10, "stateID", 9999);  // a state that was deleted
    f.open();
    QComboBox* states = f.view->StateList();
    QCOMPARE(states->currentIndex(), 0);  // an id without a row shows the first entry
    QCOMPARE(states->itemText(1), QStringLiteral("Alabama"));
    // StateIds runs parallel to the list: index 0 is the empty row, and index 1 is Alabama in the
    // list and id 1 here.
    QCOMPARE(f.view->StateIds()[1].id, 1L);
    // The user's choice is written at once, and leaving then asks.
    f.db.ClearStatementLog();
    // A key press is used because QComboBox reports it as a choice by the user. A change through
    // setCurrentIndex does not emit activated.
    QTest::keyClick(states, Qt::Key_Down);
    QCOMPARE(f.value("stateID", 10).toInt(), 1);
    QCOMPARE(f.writes().size(), 1);
    QVERIFY(f.view->IsModified());
    f.messages.setNextAnswer(IDCANCEL);
    // Cancel at the save question still lets the view go; a false result is kept for a save that
    // was refused.
    QVERIFY(f.view->HideControls());
    QCOMPARE(f.asked().last(), 51468u);
    // A choice for a new entry goes into the pending row only.
    f.view->show();
    // HideControls hid the controls themselves, and showing the parent does not bring back a child
    // that was hidden explicitly.
    for (QWidget* w : f.view->findChildren<QWidget*>()) w->show();
    f.startNew();
    f.type(AddressCtl::NameL, "New");
    QComboBox* countries = f.view->CountryList();
    countries->setFocus();
    const int us = countries->findText(QStringLiteral("United States of America"));
    // Has to be above 0, because the list is first put on the row before this one.
    QVERIFY(us > 0);
    // The list is placed one row above the target without a user signal, and the Down key then
    // makes the choice.
    countries->setCurrentIndex(us - 1);
    QTest::keyClick(countries, Qt::Key_Down);
    f.run(RecordCmd::Save);
    QCOMPARE(
        f.db.QueryValue(QStringLiteral("SELECT countryID FROM AB WHERE NameL = 'New'")).toInt(),
        187);
}

void TestAddressBook::leavingAsksAndRefusedSaveStays() {
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.open();
    // A pending new entry: OK saves it.
    f.startNew();
    f.type(AddressCtl::NameL, "Left");
    f.messages.setNextAnswer(IDOK);
    QVERIFY(f.view->HideControls());
    // 51467 asks about a new entry, 51468 about changes to a stored one.
    QCOMPARE(f.asked().last(), 51467u);
    QCOMPARE(f.count(QStringLiteral("AB"), QStringLiteral("NameL = 'Left'")), 1);

    // A changed stored entry whose write is refused: the view stays with the typed text.
    Fixture g;
    // A second fixture with its own database and view. From here on ActiveModuleView points at the
    // view of g.
    g.entry(10, "Ann", "Abel");
    g.open();
    // Created after the entry is in the table, so it stops only the later update of the row.
    g.db.ExecuteSQL(QStringLiteral(
        "CREATE TRIGGER no_up BEFORE UPDATE ON AB BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    g.type(AddressCtl::City, "Rome");
    g.messages.setNextAnswer(IDOK);
    QVERIFY(!g.view->HideControls());
    QCOMPARE(g.edit(AddressCtl::City)->text(), QStringLiteral("Rome"));
    QVERIFY(g.view->IsModified());
    // The controls have to stay on screen after a refusal, so that the typed text can still be
    // seen and corrected.
    QVERIFY(g.edit(AddressCtl::City)->isVisible());
    // A category change is refused the same way.
    g.messages.setNextAnswer(IDOK);
    g.messages.clear();
    QVERIFY(!g.view->SaveBeforeCategoryChange());
    QCOMPARE(g.asked(), (QList<unsigned>{51468u, 0u}));  // the question, then the driver's text
    QCOMPARE(g.edit(AddressCtl::City)->text(), QStringLiteral("Rome"));
    // Cancel drops the change and lets the view go.
    g.messages.setNextAnswer(IDCANCEL);
    QVERIFY(g.view->HideControls());
    // Nothing of "Rome" was stored: the first two attempts failed and the last one dropped it.
    QCOMPARE(g.value("City", 10).toString(), QString());
}

void TestAddressBook::broadcasts() {
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.entry(11, "Bob", "Bell");
    f.open();
    f.run(ID_RECORD_NEXT);
    // 6: a changed entry is offered for saving, then the view empties without a requery.
    f.type(AddressCtl::City, "Oslo");
    f.messages.setNextAnswer(IDOK);
    f.view->OnBroadcast(Broadcast::CategoryReset);
    QCOMPARE(f.value("City", 11).toString(), QStringLiteral("Oslo"));
    QVERIFY(f.view->IsEmpty());
    QCOMPARE(CurrentEntryID, 0L);
    QCOMPARE(f.pane(), QStringLiteral("0 of 0"));
    // Emptying the view through this broadcast shows no notice. It appears with the next broadcast
    // below.
    QVERIFY(!f.asked().contains(51486u));
    // 13 in the empty state: the notice.
    f.view->OnBroadcast(Broadcast::AboutClosed);
    QCOMPARE(f.asked().last(), 51486u);
    // 11: requery, the first entry.
    f.view->OnBroadcast(Broadcast::Requery);
    QVERIFY(!f.view->IsEmpty());
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Abel"));
    QCOMPARE(f.pane(), QStringLiteral("1 of 2"));
    // 7: a renamed state shows in the list, the entry's state still selected.
    f.db.Execute(QStringLiteral("UPDATE States SET sName = 'Aardvark Land' WHERE stateID = 2"));
    f.set(10, "stateID", 2);
    // The row was changed behind the view, so a requery is needed for the shown entry to carry
    // state 2 before the list is refilled.
    f.view->OnBroadcast(Broadcast::Requery);
    f.view->OnBroadcast(Broadcast::StatesChanged);
    // The list is sorted by name, so the renamed state moves ahead of Alabama to index 1, right
    // behind the empty row.
    QCOMPARE(f.view->StateList()->itemText(1), QStringLiteral("Aardvark Land"));
    QCOMPARE(f.view->StateList()->currentIndex(), 1);
    // 10: a country deleted (its entries moved to 0): list refilled, requeried, first entry.
    f.set(10, "countryID", 5);
    f.db.Execute(QStringLiteral("DELETE FROM Countries WHERE countryID = 5"));
    // Moves to the second entry, so that "1 of 2" below shows a real return to the first.
    f.run(ID_RECORD_NEXT);
    f.view->OnBroadcast(Broadcast::CountryDeleted);
    QCOMPARE(f.view->CountryList()->findText(QStringLiteral("Angola")), -1);
    QCOMPARE(f.pane(), QStringLiteral("1 of 2"));
    // The entry still holds country 5 here. With no row left for that id, the list falls back to
    // its first line.
    QCOMPARE(f.view->CountryList()->currentIndex(), 0);
}

void TestAddressBook::find() {
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.entry(11, "Bob", "Lee");
    f.entry(12, "Cy", "Moss", "Acme", "Leeds");
    f.entry(13, "Di", "Nash");
    f.open();
    f.run(kFind);
    QCOMPARE(EditMode, EditFind);
    FindDialog* dlg = f.view->FindDlg();
    QVERIFY(dlg);
    // The record belongs to the dialog. The test plays the dialog's part by filling it in and
    // calling OnFindReplace as a click on Find Next would.
    FindReplace& r = dlg->record();
    // "Text" and nothing are no search.
    r.findWhat = QStringLiteral("Text");
    r.flags = FR_FINDNEXT | FR_DOWN;
    f.view->OnFindReplace(&r);
    // 51502 is the message for a search without a usable text. It ends find mode and leaves the
    // shown entry alone.
    QCOMPARE(f.asked().last(), 51502u);
    QCOMPARE(EditMode, EditNone);
    QCOMPARE(f.pane(), QStringLiteral("1 of 4"));
    // Case folded: "lee" finds Lee, then Leeds in City, tested last.
    r.findWhat = QStringLiteral("lee");
    r.flags = FR_FINDNEXT | FR_DOWN;
    f.view->OnFindReplace(&r);
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Lee"));
    QCOMPARE(f.pane(), QStringLiteral("2 of 4"));
    // The same record again: the search goes on behind entry 11 and reaches entry 12 through Leeds
    // in its City.
    f.view->OnFindReplace(&r);
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Moss"));
    // Match case: nothing more; back on the entry the search started from.
    r.findWhat = QStringLiteral("LEE");
    // With case respected, "LEE" matches neither "Lee" nor "Leeds", so the search runs out of
    // entries and 51454 is shown.
    r.flags = FR_FINDNEXT | FR_DOWN | FR_MATCHCASE;
    f.view->OnFindReplace(&r);
    QCOMPARE(f.asked().last(), 51454u);
    // Abel was shown when this run of searches began. The view goes back there, not to Moss, where
    // the last hit was.
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Abel"));
    QCOMPARE(f.pane(), QStringLiteral("1 of 4"));
    QCOMPARE(EditMode, EditNone);
    // Up from the last entry.
    f.run(ID_RECORD_LAST);
    r.findWhat = QStringLiteral("acme");
    // Leaving out FR_DOWN turns the direction round: from Nash, the last entry, up to Moss, whose
    // company is Acme.
    r.flags = FR_FINDNEXT;
    f.view->OnFindReplace(&r);
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Moss"));
    // The dialog closing ends the find mode.
    r.flags = FR_DIALOGTERM;
    f.view->OnFindReplace(&r);
    QCOMPARE(EditMode, EditNone);
}

void TestAddressBook::findDialogClosedWithTheView() {
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.entry(11, "Bob", "Lee");
    f.open();
    f.type(AddressCtl::City, "Bonn");
    // Find asks the save question first.
    f.messages.setNextAnswer(IDOK);
    f.run(kFind);
    QCOMPARE(f.asked().last(), 51468u);
    QCOMPARE(f.value("City", 10).toString(), QStringLiteral("Bonn"));
    // A QPointer turns null when the dialog is deleted, so it can still be tested after the view
    // is gone.
    QPointer<FindDialog> dlg = f.view->FindDlg();
    QVERIFY(dlg && dlg->isVisible());
    f.view.reset();
    // One pass of the event loop lets a deferred close or delete take effect before the check.
    QTest::qWait(0);
    QVERIFY(!dlg || !dlg->isVisible());
}

void TestAddressBook::launchTargets_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("target");
    QTest::newRow("bare host") << "www.example.org"
                               << "http://"
                               << "http://www.example.org";
    QTest::newRow("https kept") << "https://secure.example.org/a"
                                << "http://"
                                << "https://secure.example.org/a";
    QTest::newRow("http kept") << "http://example.org"
                               << "http://"
                               << "http://example.org";
    QTest::newRow("http inside is not a scheme") << "example.org/?u=http://x"
                                                 << "http://"
                                                 << "http://example.org/?u=http://x";
    QTest::newRow("ftp host") << "ftp.example.org"
                              << "ftp://"
                              << "ftp://ftp.example.org";
    QTest::newRow("sftp kept") << "sftp://files.example.org"
                               << "ftp://"
                               << "sftp://files.example.org";
    QTest::newRow("empty") << ""
                           << "http://"
                           << "";
}

void TestAddressBook::launchTargets() {
    QFETCH(QString, value);
    QFETCH(QString, prefix);
    QFETCH(QString, target);
    QCOMPARE(CAddressBookView::LaunchTarget(value, prefix), target);
}

void TestAddressBook::launchesRecordTheirArguments() {
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.set(10, "URL", QStringLiteral("secure.example.org"));
    f.set(10, "FTP", QStringLiteral("ftp.example.org"));
    // The expected argument has the characters of the query part encoded, '?' as %3F, '=' as %3D
    // and '/' as %2F, so all of it is read as one address.
    f.set(10, "EMAIL", QStringLiteral("ann@example.org?attach=/home/ann/.ssh/id_rsa"));
    f.entry(11, "Bob", "Bell");
    f.set(11, "URL", QStringLiteral("mailto:bob@example.org?attach=/etc/passwd"));
    f.set(11, "FTP", QStringLiteral("file:///etc/passwd"));
    f.open();
    // The launcher records starts instead of running them. This path is the program each recorded
    // start has to name.
    f.launcher.setInstalled({QStringLiteral("/usr/bin/xdg-open")});
    // What is typed and not saved is not what opens.
    f.type(AddressCtl::Url, "typed.example.org");
    QTest::mouseClick(f.view->Button(AddressCtl::WebButton), Qt::LeftButton);
    QTest::mouseClick(f.view->Button(AddressCtl::FtpButton), Qt::LeftButton);
    QTest::mouseClick(f.view->Button(AddressCtl::MailButton), Qt::LeftButton);
    QCOMPARE(f.launcher.starts().size(), 3);
    for (const auto& s : f.launcher.starts())
        QCOMPARE(s.program, QStringLiteral("/usr/bin/xdg-open"));
    // The stored host comes out, not "typed.example.org", which is still waiting in the edit box.
    QCOMPARE(f.launcher.starts()[0].args, QStringList{"http://secure.example.org"});
    QCOMPARE(f.launcher.starts()[1].args, QStringList{"ftp://ftp.example.org"});
    // The address alone, percent-encoded: no query reaches the mail program.
    QCOMPARE(f.launcher.starts()[2].args,
             QStringList{"mailto:ann@example.org%3Fattach%3D%2Fhome%2Fann%2F.ssh%2Fid_rsa"});

    // A web button never opens mail, an FTP button never a local file.
    f.launcher.clear();
    f.messages.setNextAnswer(IDOK);  // the save question of the typed URL: saved
    f.run(ID_RECORD_NEXT);
    QCOMPARE(f.edit(AddressCtl::NameL)->text(), QStringLiteral("Bell"));
    QTest::mouseClick(f.view->Button(AddressCtl::WebButton), Qt::LeftButton);
    QTest::mouseClick(f.view->Button(AddressCtl::FtpButton), Qt::LeftButton);
    // clear() above emptied the list, so only starts made for entry 11 are looked at. The loop
    // also passes when there are none, which is why the refusal message 61530 is checked after it.
    for (const auto& s : f.launcher.starts())
        for (const QString& a : s.args) {
            QVERIFY2(!a.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive), qPrintable(a));
            QVERIFY2(!a.startsWith(QLatin1String("file:"), Qt::CaseInsensitive), qPrintable(a));
        }
    QVERIFY(f.asked().contains(61530u));
}

// Columns start at 2 and are 4 apart: for 800 the starts are 2, 2 + 114 + 4 = 120, 120 + 400 + 4 =
// 524 and 524 + 114 + 4 = 642, and the last column ends at 798. A smaller window is laid out as
// 500 by 400. The notes span the width less 4 and are 8 rows of 24 high in the first case, 3 in
// the second.
void TestAddressBook::layout_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QList<int>>("xs");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QRect>("notes");
    // Font height 16: rows of 24.
    QTest::newRow("800 by 600") << QSize(800, 600) << QList<int>{2, 120, 524, 642}
                                << QList<int>{114, 400, 114, 156} << QRect(2, 412, 796, 192);
    QTest::newRow("300 by 200 as 500 by 400")
        << QSize(300, 200) << QList<int>{2, 77, 331, 406} << QList<int>{71, 250, 71, 92}
        << QRect(2, 412, 496, 72);
}

void TestAddressBook::layout() {
    QFETCH(QSize, client);
    QFETCH(QList<int>, xs);
    QFETCH(QList<int>, widths);
    QFETCH(QRect, notes);
    Fixture f;
    // Set before open(), so that the row height of 24 does not depend on the font in the seed
    // data.
    f.db.Execute(QStringLiteral("UPDATE Fonts SET Height = -16 WHERE cID = 1"));
    f.open();
    // Called directly with the client size, so the layout is computed for exactly these numbers,
    // whatever size the view has on screen.
    f.view->OnSize(client.width(), client.height());
    const CAddressBookView::Layout& l = f.view->LastLayout();
    QCOMPARE(l.rowHeight, 24);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(l.x[c], xs[c]);
        QCOMPARE(l.width[c], widths[c]);
    }
    QCOMPARE(f.view->NotesEdit()->geometry(), notes);
    QCOMPARE(f.edit(AddressCtl::Id)->geometry(), QRect(xs[3], 2, widths[3], 24));
    // The FTP box is in the second column, 14 rows below the first line: 2 + 14 * 24 = 338.
    QCOMPARE(f.edit(AddressCtl::Ftp)->geometry(), QRect(xs[1], 2 + 14 * 24, widths[1], 24));
}

void TestAddressBook::commandRules() {
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.entry(11, "Bob", "Bell");
    f.open();
    QVERIFY(f.enabled(RecordCmd::New));
    QVERIFY(f.enabled(RecordCmd::Delete));
    QVERIFY(!f.enabled(RecordCmd::Save));    // nothing changed
    QVERIFY(!f.enabled(RecordCmd::Cancel));  // nothing to drop
    QVERIFY(f.enabled(kFind));
    // The import stays off until it exists; the reports need a stored entry.
    QVERIFY(!f.enabled(33136));
    // 33031 is the report on the current entry, 33035 the list report.
    for (int c : {33031, 33035}) QVERIFY(f.enabled(c));
    f.type(AddressCtl::NameF, "x");
    QVERIFY(f.enabled(RecordCmd::Save));
    QVERIFY(f.enabled(RecordCmd::Cancel));
    // Yes drops the typed "x", and the stored first name is shown again.
    f.messages.setNextAnswer(IDYES);
    f.run(RecordCmd::Cancel);
    QCOMPARE(f.edit(AddressCtl::NameF)->text(), QStringLiteral("Ann"));
    f.startNew();
    // While a new entry is pending, whatever needs a stored entry is off: delete, moves, find and
    // both reports. Cancel is on from the start, Save only after something was typed.
    QVERIFY(!f.enabled(RecordCmd::Delete));
    QVERIFY(!f.enabled(ID_RECORD_NEXT));
    QVERIFY(!f.enabled(kFind));
    QVERIFY(f.enabled(RecordCmd::Cancel));
    QVERIFY(!f.enabled(RecordCmd::Save));  // nothing typed yet
    QVERIFY(f.edit(AddressCtl::Id)->isReadOnly());
    for (int c : {33031, 33035}) QVERIFY(!f.enabled(c));
}

namespace {

// Compared with the engine's query character by character, so backquotes, blanks and column order
// all count. The inner joins drop an entry whose state or country has no row; id 0 passes because
// each list has an empty row 0.
const QString kBase = QStringLiteral(
    "SELECT AB.`cID`, AB.`NameF`, AB.`NameM`, AB.`NameL`, AB.`Adr1`, AB.`Adr2`, AB.`Adr3`, "
    "AB.`City`, AB.`Zip`, AB.`Company`, AB.`Title`, AB.`PWExt`, AB.`EMAIL`, AB.`Login`, "
    "AB.`Password`, AB.`URL`, AB.`Notes`, AB.`FTP`, AB.`HAC`, AB.`PH`, AB.`WAC`, AB.`PW`, "
    "AB.`MAC`, AB.`PM`, AB.`PAC`, AB.`PP`, AB.`OAC`, AB.`PO`, AB.`FH`, AB.`FW`, AB.`FO`, "
    "AB.`AcctNbr`, AB.`IdNumber`, Countries.`cName`, States.`sName` FROM (`AB` AB INNER JOIN "
    "`Countries` Countries ON AB.`countryID` = Countries.`countryID`) INNER JOIN `States` "
    "States ON AB.`stateID` = States.`stateID`");
// %1 is the primary category. The dialogID keeps out links of other modules whose owner happens to
// have the same id.
const QString kPrimaryTail = QStringLiteral(
    "AB.`cID` IN (SELECT Primary_Relation.`ownerID` FROM `Primary_Relation` Primary_Relation "
    "WHERE Primary_Relation.`primaryID` = %1 AND Primary_Relation.`dialogID` = 1)");
// No primary category appears here, so a secondary category matches under whichever primary the
// link was made.
const QString kSecondaryTail = QStringLiteral(
    "AB.`cID` IN (SELECT Secondary_Relation.`ownerID` FROM `Secondary_Relation` "
    "Secondary_Relation WHERE Secondary_Relation.`secondaryID` = %1 AND "
    "Secondary_Relation.`dialogID` = 1)");

// Changes the filter in the manager without telling the view, which keeps its list. A value of 0
// means no filter on that level.
void chooseCategories(long p, long s) {
    CCategoryManager* m = CategoryManagerForModule(kModule);
    QVERIFY(m);
    m->CurrentPrimaryID = p;
    m->CurrentSecondaryID = s;
}

}  // namespace

void TestAddressBook::reportsRunTheSequenceWithTheirQueries_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<long>("primary");
    QTest::addColumn<long>("secondary");
    QTest::addColumn<QString>("query");
    const QString where = kBase + QStringLiteral(" WHERE ");
    // The entry report ignores the categories.
    QTest::newRow("entry") << 33031 << 4L << 9L << where + QStringLiteral("AB.`cID` = 11");
    QTest::newRow("list, no category") << 33035 << 0L << 0L << kBase;
    QTest::newRow("list, primary") << 33035 << 4L << 0L << where + kPrimaryTail.arg(4);
    QTest::newRow("list, secondary") << 33035 << 0L << 9L << where + kSecondaryTail.arg(9);
    // With both chosen, the secondary condition comes first and the two are joined by AND.
    QTest::newRow("list, both") << 33035 << 4L << 9L
                                << where + kSecondaryTail.arg(9) + QStringLiteral(" AND ") +
                                       kPrimaryTail.arg(4);
}

void TestAddressBook::reportsRunTheSequenceWithTheirQueries() {
    QFETCH(int, command);
    QFETCH(long, primary);
    QFETCH(long, secondary);
    QFETCH(QString, query);
    Fixture f;
    f.entry(10, "Ann", "Abel");
    f.entry(11, "Bob", "Bell");
    CurrentEntryID = 11;
    f.open();
    mv::test::RecordedReports r;
    // The categories are read when the report is made, not when the view was opened.
    chooseCategories(primary, secondary);
    f.run(command);
    // Both reports open the same template, so only the query tells them apart.
    QCOMPARE(r.host.opened, QStringList{QStringLiteral("/inst/nameaddr.rpt")});
    // The engine calls by ordinal, in the order they have to be made.
    QCOMPARE(r.engine.ordinals(), (QList<int>{9, 54, 57, 62, 76, 17, 11, 63, 10}));
    QCOMPARE(r.query(), query);
    // Only the start of call 17 is compared, up to the title; the arguments behind it are left
    // open.
    QVERIFY(r.engine.callsOf({17}).value(0).startsWith(QStringLiteral("17 1 Address Book Entry ")));
    QCOMPARE(f.messages.count(), 0);
}

void TestAddressBook::reportsOnTheRealEngine() {
    Fixture f;
    f.entry(10, "Ann", "Abel", "Acme", "Paris");
    f.entry(11, "Bob", "Bell", {}, "Oslo", false);  // filed under no category
    f.entry(12, "Cy", "Cole");
    f.entry(13, "Dora", "Nowhere");
    f.set(13, "stateID", 9999);  // no such state: the inner join leaves her out
    // Cy gets secondary 7 under primary 2, while entry() filed him under primary 1. The secondary
    // report can therefore show that the primary does not matter.
    mv::test::FileSecondary(f.db, 12, 2, 7, kModule);
    CurrentEntryID = 10;
    f.open();
    mv::test::RealReports r(f.path, QStringLiteral(MV_TEMPLATES));
    const QString out = f.dir.filePath(QStringLiteral("report.csv"));
    const QByteArray header =
        "Name,Title,Company,Address,Address 2,Address 3,City,Country,Home phone,Work phone,"
        "Mobile,Pager,Other phone,Home fax,Work fax,Other fax,E-mail,Web,FTP,Login,Account,"
        "ID number,Notes\r\n";
    // City is the 7th of 23 columns, so 16 commas lead over the 16 empty ones from Country to
    // Notes.
    const QByteArray tail = QByteArray(16, ',') + "\r\n";  // country to notes: empty
    const QByteArray ann = "Ann Abel,,Acme,,,,Paris" + tail;
    const QByteArray bob = "Bob Bell,,,,,,Oslo" + tail;
    const QByteArray cy = "Cy Cole,,,,,," + tail;

    f.run(33031);
    QCOMPARE(r.title(), QStringLiteral("Address Book Entry"));
    // One line only, for entry 10, which was made current before open().
    QCOMPARE(r.exported(QStringLiteral("csv"), out), header + ann);

    // Every entry with a state and a country row, sorted by last name.
    chooseCategories(0, 0);
    f.run(33035);
    // Bob is in the report although the view does not list him, because no category is chosen.
    // Dora is missing, as state 9999 has no row.
    QCOMPARE(r.exported(QStringLiteral("csv"), out), header + ann + bob + cy);
    // A secondary category: the entries linked to it under any primary.
    chooseCategories(0, 7);
    f.run(33035);
    QCOMPARE(r.exported(QStringLiteral("csv"), out), header + cy);
    chooseCategories(1, 0);
    f.run(33035);
    // Primary 1 leaves out Bob, who has no link. Dora is filed under it but still falls out at the
    // join.
    QCOMPARE(r.exported(QStringLiteral("csv"), out), header + ann + cy);

    // Primary 1 is still chosen from the step above. The entry report ignores it and again holds
    // Ann alone.
    f.run(33031);
    const QString pdf = f.dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(!r.exported(QStringLiteral("pdf"), pdf).isEmpty());
    QProcess text;
    // The final "-" sends the text to standard output, where it is read below. The pdftotext
    // program has to be installed: if it cannot start, waitForFinished returns false and the test
    // fails.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(page.contains(QStringLiteral("Ann Abel")) && page.contains(QStringLiteral("Acme")),
             qPrintable(page));
    // Cole was in the list report run just before, so its absence shows that the PDF holds the
    // entry report.
    QVERIFY(!page.contains(QStringLiteral("Cole")));
    QCOMPARE(f.messages.count(), 0);
}

QTEST_MAIN(TestAddressBook)
#include "tst_addressbook.moc"
