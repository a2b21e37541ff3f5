// Adding, renaming and deleting categories, and the text-entry dialog.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "categories/CCategoryManager.h"
#include "categories/CTextEntryDlg.h"
#include "categories/CategoryIds.h"
#include "platform/gui/ResourceBundle.h"
#include "support/CategoryManagers.h"
#include "support/FakeCategoryBar.h"
#include "support/Fixtures.h"
#include "support/Rows.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

using namespace mv::gui;
using namespace CategoryEdit;

namespace {

// The fixture's rows, the view and the manager under test all use this module id. The expected
// rows and SQL further down spell it as a literal 2, as in "5,100,2,Essays", so changing it here
// means changing those strings too.
constexpr int kModule = 2;

QString str(int id) { return ResourceBundle::LoadString(id); }

// A minimal view to serve as ActiveModuleView while a manager runs. The base is built with 0, so
// the constructor body sets ModuleId to the tested module. A broadcast is only appended to the
// list and has no other effect.
struct RecordingView : CMVView {
    RecordingView() : CMVView(0) { ModuleId = kModule; }
    bool IsEmpty() override { return true; }
    void OnBroadcast(int code) override { received << code; }
    QList<int> received;
};

// Returns the texts in display order, so comparing with a literal list checks the sorting as well
// as the contents.
QStringList itemsOf(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
}

// Module 2 (the notepad): primaries 5 Books, 6 Films; secondaries 20 Novels and 21 Poems of
// Books, 22 Urgent of the built-in primary 1. Module 1 has primary 7 Work. The counters hand
// out primary 50 and secondary 100 next. Records 1 to 3 are filed in several ways.
struct Fixture : mv::test::ViewFixture {
    mv::test::FakeCategoryBar bar;
    RecordingView view;
    CCategoryManager* m = nullptr;

    // Builds the state every test starts from. Rows and counters are written before the managers
    // are loaded and refreshed, so the lists already hold them. ActiveModuleView points at a
    // member of this object, which is why a teardown step resets it to null.
    Fixture() {
        using namespace mv::test;
        InsertPrimary(db, 5, kModule, QStringLiteral("Books"));
        InsertPrimary(db, 6, kModule, QStringLiteral("Films"));
        InsertPrimary(db, 7, 1, QStringLiteral("Work"));
        InsertSecondary(db, 5, 20, kModule, QStringLiteral("Novels"));
        InsertSecondary(db, 5, 21, kModule, QStringLiteral("Poems"));
        InsertSecondary(db, 1, 22, kModule, QStringLiteral("Urgent"));
        // Counter 2 supplies primary ids and counter 4 secondary ids. Starting at 50 and 100 keeps
        // new ids apart from the 5 to 7 and 20 to 22 inserted above, so a test can find an added
        // row by its id.
        db.Execute(QStringLiteral("UPDATE Counters SET [value] = 50 WHERE [index] = 2"));
        db.Execute(QStringLiteral("UPDATE Counters SET [value] = 100 WHERE [index] = 4"));
        FilePrimary(db, 1, 5, kModule);
        FilePrimary(db, 2, 5, kModule);
        FilePrimary(db, 3, 1, kModule);
        FilePrimary(db, 9, 5, 1);  // another module's filing under the same id
        FileSecondary(db, 1, 5, 20, kModule);
        FileSecondary(db, 2, 5, 21, kModule);
        FileSecondary(db, 3, 1, 22, kModule);
        ActiveModuleView = &view;
        teardown.add([] { ActiveModuleView = nullptr; });
        // Static, so the array stays valid after the constructor returns.
        static constexpr int kModules[] = {1, 2};
        mv::test::LoadCategoryManagers(teardown, &bar, kModules);
        m = CategoryManagerForModule(kModule);
        m->Refresh();  // primary 1 current
    }

    // Makes a primary and one of its secondaries current. The order matters: the secondary list is
    // rebuilt for the chosen primary before a secondary is looked up in it. With the default 0 the
    // "all records" entry is selected.
    void current(long primary, long secondary = 0) {
        m->SelectPrimaryById(primary);
        m->RefreshSecondary();
        m->SelectSecondaryById(secondary);
    }

    // The next text-entry dialog gets this text and OK (or Cancel when cancel is set); the
    // prompt and initial text it showed are kept.
    QString prompt, initial;
    // Call this before the operation that opens the dialog, since it only registers a handler. The
    // name is captured by value because the handler runs after this function has returned.
    void answerName(const QString& name, bool cancel = false) {
        dialogs.onExec(QStringLiteral("165"), [this, name, cancel](QDialog& d) {
            // The cast relies on object name 165 belonging to CTextEntryDlg, which textEntryDialog
            // checks.
            auto& dlg = static_cast<CTextEntryDlg&>(d);
            prompt = dlg.Prompt()->text();
            initial = dlg.Edit()->text();
            if (cancel) {
                dlg.reject();
                return int(QDialog::Rejected);
            }
            dlg.Edit()->setText(name);
            dlg.accept();
            // Returns the dialog's own result instead of a fixed Accepted, because accept() can
            // turn a name down and leave the dialog open. The caller then sees no acceptance,
            // which is what refusedNames depends on.
            return dlg.result();
        });
    }

    // Gives each matching row as its cells joined by commas, for example "5,100,2,Essays". The
    // condition is pasted in as SQL, so "1" selects the whole table. Sorting by the first three
    // columns makes the result independent of insertion order, and requires a table with at least
    // three columns.
    QStringList rowsWhere(const QString& table, const QString& where) {
        QStringList out;
        for (const auto& r :
             db.QueryRows(QStringLiteral("SELECT * FROM [%1] WHERE %2 ORDER BY 1, 2, 3")
                              .arg(table, where))) {
            QStringList cells;
            for (const QVariant& v : r) cells << v.toString();
            out << cells.join(u',');
        }
        return out;
    }
    long counter(int index) {
        return db
            .QueryValue(QStringLiteral("SELECT [value] FROM Counters WHERE [index] = ?"), {index})
            .toLongLong();
    }
    // Message ids in the order shown, since the log was last cleared.
    QList<unsigned> shownIds() const {
        QList<unsigned> ids;
        for (const auto& e : messages.log()) ids << e.id;
        return ids;
    }
    // The statements the operation wrote, without the reads.
    QStringList writes() const {
        // Tests that compare this whole list fail on any additional logged statement that is not a
        // SELECT, and on a changed order. Clear the statement log first, or the fixture's own
        // inserts are included.
        QStringList out;
        for (const QString& s : db.StatementLog())
            if (!s.startsWith(QLatin1String("SELECT"))) out << s;
        return out;
    }
};

}  // namespace

// Each test builds its own Fixture, so no test depends on what another one wrote. The usual
// sequence is to select categories with current(), queue the answer to the coming dialog or
// message box, call one manager operation, then compare its return code with the database rows,
// the bar's lists and the manager's Current fields. Qt Test runs a slot once per row of the
// function with the same name plus _data.
class TestCategoryEditing : public QObject {
    Q_OBJECT
private slots:
    // The expected prompts and messages are loaded from this bundle through str(). Qt Test runs
    // none of the tests if this check fails.
    void initTestCase() {
        QVERIFY2(ResourceBundle::registerFile(QStringLiteral(MV_RES_BUNDLE)), MV_RES_BUNDLE);
    }

    // Drives the dialog directly, without exec(), so no queued answer is involved. The fixture is
    // here to record the message shown for an empty name.
    void textEntryDialog() {
        Fixture f;
        CTextEntryDlg dlg(IDS_SECONDARY_NAME_PROMPT, QStringLiteral("Old"));
        QCOMPARE(dlg.objectName(), QStringLiteral("165"));
        QCOMPARE(dlg.Prompt()->text(), str(IDS_SECONDARY_NAME_PROMPT));
        QCOMPARE(dlg.Edit()->text(), QStringLiteral("Old"));
        QVERIFY(!dlg.Edit()->accessibleName().isEmpty());
        // OK with an empty name says why and stays open; Cancel keeps the initial text.
        dlg.show();
        // The dialog was shown first because the visibility check after accept() would otherwise
        // fail even when the dialog had stayed open.
        dlg.Edit()->clear();
        dlg.accept();
        QVERIFY(dlg.isVisible());
        QCOMPARE(f.shownIds(), QList<unsigned>{IDS_CATEGORY_NAME_EMPTY});
        dlg.reject();
        // The edit field is empty by now, yet GetText() still gives "Old": typed text counts only
        // once it has been accepted.
        QCOMPARE(dlg.GetText(), QStringLiteral("Old"));
        CTextEntryDlg ok(0, QStringLiteral("x"));
        // The surrounding blanks must survive, as names are not trimmed.
        ok.Edit()->setText(QStringLiteral(" New "));
        ok.accept();
        QCOMPARE(ok.result(), int(QDialog::Accepted));
        QCOMPARE(ok.GetText(), QStringLiteral(" New "));
    }

    void addSecondaryAndPrimary() {
        Fixture f;
        f.current(5);
        // Drops the fixture's inserts from the log, so the INSERT filter below finds only the one
        // made by AddSecondary.
        f.db.ClearStatementLog();
        f.answerName(QStringLiteral("Essays"));
        QCOMPARE(f.m->AddSecondary(), SecondaryAdded);
        QCOMPARE(f.prompt, str(IDS_SECONDARY_NAME_PROMPT));
        QCOMPARE(f.initial, QString());
        // The ids are written into the statement while the name is a bound parameter. Only inserts
        // are compared, because the operation also advances a counter.
        QCOMPARE(f.writes().filter(QStringLiteral("INSERT")),
                 QStringList{QStringLiteral("INSERT INTO [Secondary] ([primaryID], [secondaryID], "
                                            "[dialogID], [vName]) VALUES (5, 100, 2, ?)")});
        QCOMPARE(f.rowsWhere(QStringLiteral("Secondary"), QStringLiteral("[secondaryID] = 100")),
                 QStringList{QStringLiteral("5,100,2,Essays")});
        QCOMPARE(itemsOf(f.bar.secondary),
                 (QStringList{QString::fromLatin1(kAllRecordsSelect), QStringLiteral("Essays"),
                              QStringLiteral("Novels"), QStringLiteral("Poems")}));
        QCOMPARE(f.m->CurrentSecondaryID, 0);  // the new one does not become current

        // A secondary other than 0 is made current so the checks at the end can tell a kept
        // selection from one that was reset.
        f.current(5, 21);
        f.answerName(QStringLiteral("Art"));
        QCOMPARE(f.m->AddPrimary(), PrimaryAdded);
        QCOMPARE(f.prompt, str(IDS_PRIMARY_NAME_PROMPT));
        QCOMPARE(f.rowsWhere(QStringLiteral("Primary"), QStringLiteral("[primaryID] = 50")),
                 QStringList{QStringLiteral("50,2,Art")});
        // AddPrimary moved its counter from 50 to 51. Counter 4 stands at 101 from the earlier
        // AddSecondary alone, so adding a primary takes no secondary id.
        QCOMPARE(f.counter(2), 51L);
        QCOMPARE(f.counter(4), 101L);
        // The list is sorted by name after "All Records". Art comes before Books and moves it from
        // index 1 to 2, so the current index has to follow the id. Work belongs to module 1 and
        // does not appear.
        QCOMPARE(itemsOf(f.bar.primary), (QStringList{"All Records", "Art", "Books", "Default",
                                                      "Films", "Internet Favorites"}));
        // Books and Poems stay current, and the list shows Books at its new place.
        QCOMPARE(f.m->CurrentPrimaryID, 5);
        QCOMPARE(f.m->CurrentPrimaryIndex, 2);
        QCOMPARE(f.bar.primary.currentIndex(), 2);
        QCOMPARE(f.m->CurrentSecondaryID, 21);
    }

    // Refresh makes primary 1 current when primary 0 was; afterwards the list must show the
    // current primary, and primary 0 stays current.
    void addOrRenameWhilePrimaryZeroKeepsListAndIndexTogether_data() {
        QTest::addColumn<bool>("rename");
        QTest::newRow("add") << false;
        QTest::newRow("rename") << true;
    }
    // Compares the bar's selected row with the manager's index and name, which would differ if
    // only one of the two were put back after the refresh. The rename case changes Films, id 6,
    // which is not the current primary.
    void addOrRenameWhilePrimaryZeroKeepsListAndIndexTogether() {
        QFETCH(bool, rename);
        Fixture f;
        f.current(0);
        QCOMPARE(f.m->CurrentPrimaryID, 0);
        f.answerName(QStringLiteral("Zebra"));
        if (rename)
            QCOMPARE(f.m->RenamePrimary(f.m->PrimaryIndexOf(6)), PrimaryRenamed);
        else
            QCOMPARE(f.m->AddPrimary(), PrimaryAdded);
        QCOMPARE(f.m->CurrentPrimaryID, 0);
        QCOMPARE(f.bar.primary.currentIndex(), f.m->CurrentPrimaryIndex);
        QCOMPARE(f.bar.primary.currentText(), f.m->CurrentPrimaryName);
    }

    // Names are stored and shown exactly as typed and reach SQL only as bound values.
    void namesStoredExactly_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes") << QStringLiteral("O'Brien \"the\" ''");
        QTest::newRow("brackets") << QStringLiteral("[Secondary]) -- ]");
        // Holds %1 and %s, which would be altered if the name were passed through as a format
        // string.
        QTest::newRow("percent and hash") << QStringLiteral("100% #1# %1 %s");
        QTest::newRow("non-ASCII") << QStringLiteral("Zürich – 東京 🙂");
        QTest::newRow("SQL") << QStringLiteral("x'); DELETE FROM Primary; --");
        // Three blanks are not an empty name, so they are accepted and kept.
        QTest::newRow("blanks") << QStringLiteral("   ");
        // 255 characters are the longest accepted name. In UTF-8 each é takes two bytes, 510 in
        // all, so a limit counted in bytes would refuse this one.
        QTest::newRow("at the width") << QString(255, QChar(u'é'));
        // 253 letters and two emoji make 255 characters but 257 UTF-16 units, since each emoji is
        // a surrogate pair. A limit based on QString::size() would refuse it.
        QTest::newRow("width in characters") << QString(253, u'a') + QStringLiteral("🙂🙂");
    }
    // Sends one name through all three paths, adding a primary, adding a secondary and renaming a
    // secondary, and reads it back from the database each time. The answer is queued anew before
    // each operation.
    void namesStoredExactly() {
        QFETCH(QString, name);
        Fixture f;
        f.current(5);
        f.answerName(name);
        QCOMPARE(f.m->AddPrimary(), PrimaryAdded);
        QCOMPARE(f.db.QueryValue(QStringLiteral("SELECT [nName] FROM [Primary] WHERE "
                                                "[primaryID] = 50"))
                     .toString(),
                 name);
        QVERIFY(itemsOf(f.bar.primary).contains(name));
        f.answerName(name);
        QCOMPARE(f.m->AddSecondary(), SecondaryAdded);
        QCOMPARE(f.db.QueryValue(QStringLiteral("SELECT [vName] FROM [Secondary] WHERE "
                                                "[secondaryID] = 100"))
                     .toString(),
                 name);
        QVERIFY(itemsOf(f.bar.secondary).contains(name));
        // Renamed through the record set's field exchange.
        long novels = -1;
        for (const CategoryNode& n : f.m->SecondaryNodes())
            if (n.secondaryID == 20) novels = n.index;
        f.answerName(name);
        QCOMPARE(f.m->RenameSecondary(novels), SecondaryRenamed);
        QCOMPARE(f.db.QueryValue(QStringLiteral("SELECT [vName] FROM [Secondary] WHERE "
                                                "[secondaryID] = 20"))
                     .toString(),
                 name);
        // No logged statement may contain the name, which shows it was bound and not pasted in.
        // For the blanks row this also means no statement may have three spaces in a row.
        for (const QString& s : f.db.StatementLog()) QVERIFY2(!s.contains(name), qPrintable(s));
        QCOMPARE(f.messages.count(), 0);
    }

    void refusedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<unsigned>("message");
        QTest::newRow("empty") << QString() << IDS_CATEGORY_NAME_EMPTY;
        // 256 characters, one more than the longest name accepted in namesStoredExactly.
        QTest::newRow("one over the width") << QString(256, u'a') << IDS_CATEGORY_NAME_TOO_LONG;
    }
    void refusedNames() {
        QFETCH(QString, name);
        QFETCH(unsigned, message);
        Fixture f;
        f.current(5);
        // Tries the same name with AddPrimary, AddSecondary and RenamePrimary in turn. Clearing
        // the messages each round lets the check require exactly one message per operation.
        for (int op = 0; op < 3; ++op) {
            f.messages.clear();
            f.answerName(name);
            const long r = op == 0   ? f.m->AddPrimary()
                           : op == 1 ? f.m->AddSecondary()
                                     : f.m->RenamePrimary(f.m->PrimaryIndexOf(6));
            QCOMPARE(r, NothingDone);
            QCOMPARE(f.shownIds(), QList<unsigned>{message});
        }
        if (message == IDS_CATEGORY_NAME_TOO_LONG)
            QVERIFY(f.messages.last().text.contains(QStringLiteral("256")));
        // Both counters are unchanged, so a refused name uses up no id.
        QCOMPARE(f.counter(2), 50L);
        QCOMPARE(f.counter(4), 100L);
        QCOMPARE(f.db.QueryValue(QStringLiteral("SELECT [nName] FROM [Primary] WHERE "
                                                "[primaryID] = 6"))
                     .toString(),
                 QStringLiteral("Films"));
    }

    void cancelledDoesNothing() {
        Fixture f;
        f.current(5);
        const QStringList before = f.rowsWhere(QStringLiteral("Secondary"), QStringLiteral("1"));
        f.answerName(QStringLiteral("x"), true);
        QCOMPARE(f.m->AddSecondary(), NothingDone);
        f.answerName(QStringLiteral("x"), true);
        // Position 1 is Novels, as position 0 is the "all records" entry. The old name is offered
        // as the initial text even though the dialog is then cancelled.
        QCOMPARE(f.m->RenameSecondary(1), NothingDone);
        QCOMPARE(f.initial, QStringLiteral("Novels"));
        // Deleting asks through a message box and not the text dialog, so its Cancel is queued on
        // the message recorder.
        f.messages.setNextAnswer(IDCANCEL);
        QCOMPARE(f.m->DeleteSecondary(1), NothingDone);
        QCOMPARE(f.rowsWhere(QStringLiteral("Secondary"), QStringLiteral("1")), before);
        QCOMPARE(f.counter(4), 100L);
    }

    void builtInsRefused() {
        Fixture f;
        f.current(5);
        // Primaries 0, 1 and 2 can be neither renamed nor deleted. Their positions are looked up
        // because the list is sorted by name, not by id.
        for (long id : {0, 1, 2}) {
            const long pos = f.m->PrimaryIndexOf(id);
            QCOMPARE(f.m->RenamePrimary(pos), NothingDone);
            QCOMPARE(f.m->DeletePrimary(pos), NothingDone);
        }
        QCOMPARE(f.m->RenameSecondary(0), NothingDone);
        QCOMPARE(f.m->DeleteSecondary(0), NothingDone);
        // Three primaries with two operations each, plus the two on secondary position 0, give 8
        // messages. The parentheses matter: with braces this would be a list of two elements.
        QCOMPARE(f.shownIds(), QList<unsigned>(8, IDS_CATEGORY_FIXED));
        QCOMPARE(f.messages.last().flags, MB_OK | MB_ICONSTOP);
        // The refusal comes before any name is asked for.
        QVERIFY(f.dialogs.asked().isEmpty());
    }

    // A category still in the list whose row has gone edits and deletes nothing, not the row
    // the set ends on.
    void rowNotFoundDoesNothing() {
        Fixture f;
        f.current(5);
        // Deletes the rows directly and does not refresh, so the manager's lists still hold Novels
        // and Books at their old positions.
        f.db.Execute(QStringLiteral("DELETE FROM [Secondary] WHERE [secondaryID] = 20"));
        f.db.Execute(QStringLiteral("DELETE FROM [Primary] WHERE [primaryID] = 5"));
        const QStringList secondaries = f.rowsWhere(QStringLiteral("Secondary"), "1");
        const QStringList primaries = f.rowsWhere(QStringLiteral("Primary"), "1");
        f.answerName(QStringLiteral("Renamed"));
        QCOMPARE(f.m->RenameSecondary(1), NothingDone);
        f.messages.setNextAnswer(IDOK);
        QCOMPARE(f.m->DeleteSecondary(1), NothingDone);
        f.answerName(QStringLiteral("Renamed"));
        QCOMPARE(f.m->RenamePrimary(f.m->PrimaryIndexOf(5)), NothingDone);
        f.messages.setNextAnswer(IDOK);
        QCOMPARE(f.m->DeletePrimary(f.m->PrimaryIndexOf(5)), NothingDone);
        QCOMPARE(f.rowsWhere(QStringLiteral("Secondary"), "1"), secondaries);
        QCOMPARE(f.rowsWhere(QStringLiteral("Primary"), "1"), primaries);
        // Positions the lists do not hold.
        QCOMPARE(f.m->RenamePrimary(99), NothingDone);
        QCOMPARE(f.m->DeleteSecondary(99), NothingDone);
    }

    void renameSecondaryKeepsCurrent() {
        Fixture f;
        f.current(5, 21);
        f.answerName(QStringLiteral("Aphorisms"));
        // The new name sorts before Novels, so the category moves from position 2 to 1. The
        // selection follows id 21: the manager's index and the bar's row both become 1.
        QCOMPARE(f.m->RenameSecondary(2), SecondaryRenamed);  // Poems
        QCOMPARE(f.initial, QStringLiteral("Poems"));
        QCOMPARE(f.rowsWhere(QStringLiteral("Secondary"), "[secondaryID] = 21"),
                 QStringList{QStringLiteral("5,21,2,Aphorisms")});
        QCOMPARE(itemsOf(f.bar.secondary), (QStringList{kAllRecordsSelect, "Aphorisms", "Novels"}));
        QCOMPARE(f.m->CurrentSecondaryID, 21);
        QCOMPARE(f.m->CurrentSecondaryIndex, 1);
        QCOMPARE(f.bar.secondary.currentIndex(), 1);
        QCOMPARE(f.m->CurrentSecondaryName, QStringLiteral("Aphorisms"));
    }

    void deleteSecondary() {
        Fixture f;
        f.current(5, 20);
        f.db.ClearStatementLog();
        f.messages.setNextAnswer(IDOK);
        // Novels is both the current secondary and the one deleted, so the selection has to fall
        // back to 0, as checked at the end.
        QCOMPARE(f.m->DeleteSecondary(1), Deleted);
        QCOMPARE(f.messages.last().text, str(IDS_DELETE_SECONDARY) + QStringLiteral(" Novels\n") +
                                             str(IDS_DELETE_CATEGORY_END));
        QCOMPARE(f.messages.last().flags, MB_OKCANCEL | MB_ICONQUESTION);
        // The filings go first and the category row last, which is then deleted by its rowid.
        QCOMPARE(f.writes(),
                 (QStringList{"DELETE * FROM Secondary_Relation WHERE [primaryID] = 5 AND "
                              "[secondaryID] = 20",
                              "DELETE FROM [Secondary] WHERE rowid = ?"}));
        // Only record 1 was filed under Novels. Records 2 and 3 keep their filings, each shown as
        // record, primary, secondary and module.
        QCOMPARE(f.rowsWhere(QStringLiteral("Secondary_Relation"), "1"),
                 (QStringList{"2,5,21,2", "3,1,22,2"}));
        QCOMPARE(f.rowsWhere(QStringLiteral("Secondary"), "[dialogID] = 2"),
                 (QStringList{"1,22,2,Urgent", "5,21,2,Poems"}));
        QCOMPARE(itemsOf(f.bar.secondary), (QStringList{kAllRecordsSelect, "Poems"}));
        QCOMPARE(f.m->CurrentSecondaryID, 0);
        QCOMPARE(f.bar.secondary.currentIndex(), 0);
    }

    void deletePrimary() {
        Fixture f;
        f.current(5, 21);
        f.db.ClearStatementLog();
        f.messages.setNextAnswer(IDOK);
        QCOMPARE(f.m->DeletePrimary(f.m->PrimaryIndexOf(5)), Deleted);
        QCOMPARE(f.messages.last().text, str(IDS_DELETE_PRIMARY) + QStringLiteral(" Books\n") +
                                             str(IDS_DELETE_CATEGORY_END));
        // Works from the dependents to the category itself: filings under its secondaries, the
        // secondaries, filings under the primary, then the primary row. The first two statements
        // are limited to module 2, while the third goes by primary id alone.
        QCOMPARE(f.writes(),
                 (QStringList{"DELETE * FROM Secondary_Relation WHERE [primaryID] = 5 AND "
                              "[dialogID] = 2",
                              "DELETE * FROM Secondary WHERE [primaryID] = 5 AND [dialogID] = 2",
                              "DELETE * FROM Primary_Relation WHERE [primaryID] = 5",
                              "DELETE FROM [Primary] WHERE rowid = ?"}));
        // Of the four primary filings only record 3 under primary 1 is left. Record 9 was filed
        // under 5 for module 1 and goes with the others.
        QCOMPARE(f.rowsWhere(QStringLiteral("Primary_Relation"), "1"), QStringList{"3,1,2"});
        QCOMPARE(f.rowsWhere(QStringLiteral("Secondary_Relation"), "1"), QStringList{"3,1,22,2"});
        QCOMPARE(f.rowsWhere(QStringLiteral("Secondary"), "1"), QStringList{"1,22,2,Urgent"});
        QCOMPARE(f.rowsWhere(QStringLiteral("Primary"), "[primaryID] = 5"), QStringList{});
        // Primary 1 is current and the bar lists its secondaries.
        QCOMPARE(f.m->CurrentPrimaryID, 1);
        QCOMPARE(f.bar.primary.currentText(), QStringLiteral("Default"));
        QCOMPARE(f.m->CurrentSecondaryID, 0);
        QCOMPARE(itemsOf(f.bar.secondary), (QStringList{kAllRecordsSelect, "Urgent"}));
        QCOMPARE(f.bar.secondary.currentIndex(), 0);
    }

    // The filings and the category are one transaction: a refused last step leaves every
    // filing, in every module, where it was.
    void deleteFailureLeavesEverything_data() {
        QTest::addColumn<bool>("primary");
        QTest::newRow("secondary") << false;
        QTest::newRow("primary") << true;
    }
    void deleteFailureLeavesEverything() {
        QFETCH(bool, primary);
        Fixture f;
        f.current(5, 20);
        // The trigger refuses the delete of the category row, which is the last step, so the
        // filings have already been deleted by then. RAISE(ABORT) undoes only the statement that
        // failed, so the earlier deletes come back only if the whole transaction is rolled back.
        f.db.ExecuteSQL(primary ? QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON [Primary] "
                                                 "BEGIN SELECT RAISE(ABORT, 'kept'); END")
                                : QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON [Secondary] "
                                                 "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
        // Collects the rows of all four tables in one list, so a single comparison covers every
        // module's categories and filings.
        QStringList before;
        for (const char* t : {"Primary", "Secondary", "Primary_Relation", "Secondary_Relation"})
            before << f.rowsWhere(QString::fromLatin1(t), "1");
        f.messages.setNextAnswer(IDOK);
        const long r =
            primary ? f.m->DeletePrimary(f.m->PrimaryIndexOf(5)) : f.m->DeleteSecondary(1);
        QCOMPARE(r, NothingDone);
        // The text given to RAISE must reach the user in the error message.
        QVERIFY(f.messages.last().text.contains(QStringLiteral("kept")));
        QCOMPARE(f.messages.last().flags, MB_OK | MB_ICONSTOP);
        QStringList after;
        for (const char* t : {"Primary", "Secondary", "Primary_Relation", "Secondary_Relation"})
            after << f.rowsWhere(QString::fromLatin1(t), "1");
        QCOMPARE(after, before);
        // The manager still works on the rows that are there.
        QCOMPARE(f.m->CurrentPrimaryID, 5);
        // The trigger is still there but stops deletes only, so a rename has to succeed. It also
        // shows that the failed delete left the manager able to write.
        f.answerName(QStringLiteral("Still"));
        QCOMPARE(f.m->RenameSecondary(1), SecondaryRenamed);
    }
};

QTEST_MAIN(TestCategoryEditing)
#include "tst_category_editing.moc"
