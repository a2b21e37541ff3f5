/*
 * Drives the import dialog end to end against a test database and checks what it lists, previews,
 * writes and reports. Mail goes to one of four journals and contacts to the address book, and the
 * active view's module decides which kind is accepted. Fixture owns the store source, a recording
 * view and the dialog, and resets the global IDs that an import changes. The order matters: a test
 * sets up the source first, then calls open(), chooses a folder, clicks a row if it needs one, and
 * clicks an import button. Afterwards it reads the database, the message log and the view's
 * records.
 */
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "categories/CCategoryManager.h"
#include "data/CurrentIds.h"
#include "import/COutlookImportDlg.h"
#include "import/MailStoreSource.h"
#include "journals/CNotepadView.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Profile.h"
#include "platform/gui/ResourceBundle.h"
#include "platform/mailstore/FolderStore.h"
#include "platform/mailstore/MemoryStore.h"
#include "support/CategoryManagers.h"
#include "support/Fixtures.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"
#include "ui/CRichText.h"
#include "ui/ImportDialog.h"

using namespace mv::gui;
using mv::import::MailStoreSource;
namespace ms = mv::mailstore;
namespace prop = mv::mailstore::prop;

namespace {

// The list shows only the date, while the journals store the time too, so the time is not
// midnight.
const QDateTime kReceived(QDate(2021, 3, 4), QTime(5, 6, 7));

// The active view of a module, recording what the import asks of it.
struct FakeView : CMVView, IRequeryAndSelect {
    // The module decides what can be imported: 1 takes contacts, while 2, 6, 7 and 8 take mail.
    explicit FakeView(int module) : CMVView(0) { ModuleId = module; }
    bool IsEmpty() override { return false; }
    void OnBroadcast(int code) override { broadcasts << code; }
    bool RequeryAndSelect(long id) override {
        // A contact import calls this with the new entry's ID; a mail import broadcasts a code
        // instead.
        selected << long(id);
        return true;
    }
    QList<int> broadcasts;
    QList<long> selected;
};

// Builds a fresh store on each open and counts the opens. With make empty it returns null, which
// is how a test stands in for a user who has no store.
struct MemorySource : mv::import::MailStoreSource {
    std::function<std::unique_ptr<ms::MailStore>()> make;
    int opens = 0;
    std::unique_ptr<ms::MailStore> open(QWidget*, bool) override {
        ++opens;
        return make ? make() : nullptr;
    }
};

// The map has a first and a middle name but no last name, so the import has only the full name to
// put in NameL. The empty mailing address shows what becomes of an address without text.
QHash<int, QString> contact(const QString& full, const QString& country = {}) {
    return {{prop::FullName, full},
            {prop::FirstName, "F"},
            {prop::MiddleName, "M"},
            {prop::CompanyName, "Co"},
            {prop::JobTitle, "Boss"},
            {prop::Email1Address, "a@b.c"},
            {prop::BusinessAddress, "1 Work St"},
            {prop::BusinessAddressCountry, country},
            {prop::HomeAddress, "2 Home Rd"},
            {prop::MailingAddress, ""},
            {prop::PrimaryTelephoneNumber, "555-1"},
            {prop::HomeTelephoneNumber, "555-2"},
            {prop::PagerNumber, "555-9"},
            {prop::BillingInformation, "bill"},
            {prop::Body, "notes"}};
}

// Store "Personal": Inbox (with Old below), two folders named "Twin", "contacts" (lower case,
// mail), "Contacts"; store "Empty" without folders.
std::unique_ptr<ms::MailStore> sampleStore() {
    auto store = std::make_unique<ms::MemoryStore>();
    ms::MemoryFolder& s = store->addStore("Personal");
    ms::MemoryFolder& inbox = s.addFolder("Inbox");
    // The body's bare line feed differs from the CRLF that the import writes after its header
    // lines, so the memo check shows that the body is kept unchanged.
    inbox.addMail("Hello", "Ann Smith", "Bob; Cy", kReceived, "First line\nsecond");
    inbox.addMail("Second", "Dan", "Eve", kReceived.addDays(1), "body two");
    inbox.addFolder("Old").addMail("Old one", "Old", "Me", kReceived, "old");
    // Both folders have the same path, so the dialog passes only if it ties a tree item to its
    // folder by something other than the name.
    s.addFolder("Twin").addMail("Twin A", "x", "y", kReceived, "a");
    s.addFolder("Twin").addMail("Twin B", "x", "y", kReceived, "b");
    s.addFolder("contacts").addMail("Lower", "x", "y", kReceived, "l");
    ms::MemoryFolder& contacts = s.addFolder("Contacts");
    contacts.addContact(contact("Ann Smith"));
    contacts.addContact(contact("Sam Usa", "United States of America"));
    // A contact without a single property must still be listed and importable. It is row 2 of the
    // folder.
    contacts.addContact({});
    store->addStore("Empty");
    return store;
}

// Walks down the tree one path part per level and returns null if a part is missing or the path is
// empty. Above the last level the first item with a matching name is taken; occurrence counts,
// from 0, among equal names at the last level only.
QTreeWidgetItem* treeItem(QTreeWidget* tree, const QStringList& path, int occurrence = 0) {
    QTreeWidgetItem* at = nullptr;
    for (int k = 0; k < path.size(); ++k) {
        const int n = at ? at->childCount() : tree->topLevelItemCount();
        QTreeWidgetItem* found = nullptr;
        int seen = 0;
        for (int i = 0; i < n && !found; ++i) {
            QTreeWidgetItem* c = at ? at->child(i) : tree->topLevelItem(i);
            // seen rises only for a matching name at the last level, because the conditions
            // short-circuit. For "Twin" with occurrence 1, the first match compares 0 with 1 and
            // is passed over, and the second compares 1 with 1 and is taken.
            if (c->text(0) == path[k] && (k + 1 < path.size() || seen++ == occurrence)) found = c;
        }
        if (!found) return nullptr;
        at = found;
    }
    return at;
}

struct Fixture : mv::test::ViewFixture {
    MemorySource source;
    std::unique_ptr<FakeView> view;
    std::unique_ptr<COutlookImportDlg> dlg;
    QTreeWidget* tree = nullptr;
    ListView* list = nullptr;
    CRichText* preview = nullptr;

    explicit Fixture(int module) {
        mv::test::LoadCategoryManagers(teardown);
        source.make = sampleStore;
        // The current source is a plain global pointer to a member of this fixture, so teardown
        // clears it again.
        MailStoreSource::setCurrent(&source);
        teardown.add([] { MailStoreSource::setCurrent(nullptr); });
        setModule(module);
        // These globals outlive a test. Zeroing them keeps an ID left by an earlier import from
        // passing for the result of this one.
        CurrentEntryID = 0;
        OwnerName.clear();
        CurrentNotepadID = CurrentToDoID = CurrentCallID = CurrentDiaryID = 0;
    }
    ~Fixture() override {
        // The dialog goes first, while the active view still exists; then the global pointer is
        // cleared before the view member is destroyed.
        dlg.reset();
        ActiveModuleView = nullptr;
    }

    void setModule(int module) {
        // May be called while the dialog is open: the next import then goes by the new module. The
        // records of the old view are lost with it, so a test must check them before the switch.
        view = std::make_unique<FakeView>(module);
        ActiveModuleView = view.get();
    }

    COutlookImportDlg* open() {
        dlg = std::make_unique<COutlookImportDlg>();
        // Without a delay the progress dialog can appear even in a short run, which
        // importAllAndCancel needs in order to find it.
        dlg->progressDelay = 0;
        dlg->resize(800, 600);
        dlg->show();
        // Mouse clicks need a window that is laid out and on screen. This only warns, because
        // without a store the dialog closes by itself and the test must still go on.
        if (!QTest::qWaitForWindowExposed(dlg.get())) qWarning("the dialog was not shown");
        // The widgets are found by object name. They belong to the dialog, so a second open(),
        // which destroys the old dialog, must fetch them all again.
        tree = dlg->findChild<QTreeWidget*>("1353");
        list = dlg->findChild<ListView*>("1351");
        preview = dlg->findChild<CRichText*>("1352");
        return dlg.get();
    }

    void choose(const QStringList& path, int occurrence = 0) {
        QTreeWidgetItem* item = treeItem(tree, path, occurrence);
        // On failure this returns from choose() only: the test is marked as failed but runs on
        // with the folder chosen before.
        QVERIFY2(item, qPrintable(path.join('/')));
        tree->setCurrentItem(item);
    }

    // A user's click on a list row: the row selected and focused, from none.
    void clickRow(int row) {
        QAbstractItemView* v = list->activeView();
        // Rows added by code reach the view when the event loop next runs.
        QCoreApplication::processEvents();
        const QModelIndex i = v->model()->index(row, 0);
        // A row outside the viewport has no point that can be clicked, so long lists must be
        // scrolled first.
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }

    void clickImport() { QTest::mouseClick(dlg->findChild<QPushButton*>("1354"), Qt::LeftButton); }

    // The message IDs in the order shown, so one comparison checks both which messages came and
    // their sequence.
    QList<unsigned> ids() const {
        QList<unsigned> out;
        for (const auto& e : messages.log()) out << e.id;
        return out;
    }
};

}  // namespace

class TestImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The dialog's texts and layout come from the bundle. If this fails, Qt Test runs none of
        // the test functions.
        QVERIFY2(ResourceBundle::registerFile(QStringLiteral(MV_RES_BUNDLE)), MV_RES_BUNDLE);
    }
    // As the program does at its end.
    void cleanupTestCase() { ResourceBundle::unload(); }

    void treeShowsThreeLevels();
    void noStoreClosesTheDialog();
    void folderSelectionListsItsOwnFolder();
    void sizesBelowTheMinimumKeepTheMinimum();
    void previewShowsTheChosenBody();
    void mailImportsIntoEachJournal_data();
    void mailImportsIntoEachJournal();
    void twoImportsMakeTwoRows();
    void contactImport();
    void wrongKindAddsNothing();
    void failedWriteLeavesNothingAndNextImportWorks();
    void rowPastTheItemCountImportsNothing();
    void importAllAndCancel();
    void corpusThroughTheDialog();
    void badFilesShowANote();
    void journalCommandOpensTheDialog();
};

void TestImport::treeShowsThreeLevels() {
    Fixture f(2);
    f.open();
    QCOMPARE(f.tree->topLevelItemCount(), 2);
    QTreeWidgetItem* personal = f.tree->topLevelItem(0);
    QCOMPARE(personal->text(0), u"Personal"_qs);
    QVERIFY(personal->isExpanded());
    // Inbox, two times Twin, contacts and Contacts; Old is one level deeper and does not count
    // here.
    QCOMPARE(personal->childCount(), 5);
    QTreeWidgetItem* inbox = treeItem(f.tree, {"Personal", "Inbox"});
    QVERIFY(inbox->isExpanded());
    QCOMPARE(inbox->childCount(), 1);
    // A level-2 folder without subfolders stays collapsed; a store without folders is alone.
    QVERIFY(!treeItem(f.tree, {"Personal", "Contacts"})->isExpanded());
    QCOMPARE(f.tree->topLevelItem(1)->childCount(), 0);
    // Filling the tree and looking items up must not open the store again.
    QCOMPARE(f.source.opens, 1);
    // Selecting a store lists nothing.
    f.choose({"Personal"});
    QCOMPARE(f.list->itemCount(), 0);
    QCOMPARE(f.preview->toPlainText(), QString());
}

void TestImport::noStoreClosesTheDialog() {
    Fixture f(2);
    // Must come before open(), because the dialog asks the source for its store while it opens.
    f.source.make = nullptr;
    f.open();
    QCOMPARE(f.messages.last().id, 59701u);
    QCOMPARE(f.messages.last().flags, MB_OK | MB_ICONSTOP);
    // The dialog may close only after the event loop has run again, so this waits instead of
    // checking once.
    QTRY_VERIFY(!f.dlg->isVisible());
    QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
}

void TestImport::folderSelectionListsItsOwnFolder() {
    Fixture f(2);
    f.open();
    f.choose({"Personal", "Inbox"});
    QCOMPARE(f.list->columnCount(), 4);
    QCOMPARE(f.list->columnHeading(0), u"Subject"_qs);
    QCOMPARE(f.list->columnWidth(0), 325);
    QCOMPARE(f.list->itemCount(), 2);
    QCOMPARE(f.list->itemText(0, 0), u"Hello"_qs);
    QCOMPARE(f.list->itemText(0, 1), u"Ann Smith"_qs);
    QCOMPARE(f.list->itemText(0, 2), u"Bob; Cy"_qs);
    // Built with the default locale, as month names differ between machines.
    QCOMPARE(f.list->itemText(0, 3), QLocale().toString(kReceived.date(), "MMMM dd, yyyy"));
    f.choose({"Personal", "Inbox", "Old"});
    QCOMPARE(f.list->itemText(0, 0), u"Old one"_qs);
    // Each of two equally named folders lists its own items.
    f.choose({"Personal", "Twin"}, 0);
    QCOMPARE(f.list->itemText(0, 0), u"Twin A"_qs);
    f.choose({"Personal", "Twin"}, 1);
    QCOMPARE(f.list->itemText(0, 0), u"Twin B"_qs);
    // Only "Contacts" gives the contact columns.
    f.choose({"Personal", "contacts"});
    QCOMPARE(f.list->columnHeading(0), u"Subject"_qs);
    f.choose({"Personal", "Contacts"});
    QCOMPARE(f.list->columnCount(), 6);
    QCOMPARE(f.list->columnHeading(0), u"Full Name"_qs);
    QCOMPARE(f.list->columnHeading(5), u"Home Address"_qs);
    QCOMPARE(f.list->itemText(0, 0), u"Ann Smith"_qs);
    QCOMPARE(f.list->itemText(0, 1), u"a@b.c"_qs);
    // The contact without properties counts as a row too.
    QCOMPARE(f.list->itemCount(), 3);
    QCOMPARE(f.dlg->OutlookFolderName, u"Contacts"_qs);
}

void TestImport::sizesBelowTheMinimumKeepTheMinimum() {
    Fixture f(2);
    f.open();
    f.dlg->resize(300, 200);
    QCoreApplication::processEvents();
    // The requested 300 by 200 is ignored in favour of the minimum layout. The parts fit together:
    // the list starts at 4 + 145 = 149, and the list and preview heights, 160 + 270, add up to the
    // tree's 430.
    QCOMPARE(f.tree->geometry(), QRect(4, 4, 145, 430));
    QCOMPARE(f.list->geometry(), QRect(149, 4, 427, 160));
    QCOMPARE(f.preview->geometry(), QRect(149, 164, 427, 270));
    QCOMPARE(f.dlg->findChild<QPushButton*>("1")->geometry(), QRect(4, 438, 183, 42));
    QCOMPARE(f.dlg->findChild<QPushButton*>("1354")->geometry(), QRect(193, 438, 183, 42));
    QCOMPARE(f.dlg->findChild<QPushButton*>("2")->geometry(), QRect(386, 438, 183, 42));
}

void TestImport::previewShowsTheChosenBody() {
    Fixture f(2);
    f.open();
    f.choose({"Personal", "Inbox"});
    f.clickRow(1);
    QCOMPARE(f.dlg->OutlookSelectedRow, 1);
    QCOMPARE(f.preview->toPlainText(), u"body two"_qs);
    // Another folder keeps the row until one of its rows is chosen.
    f.choose({"Personal", "Twin"});
    QCOMPARE(f.dlg->OutlookSelectedRow, 1);
    QCOMPARE(f.preview->toPlainText(), QString());
}

// Each row names the module, its table, the date and memo columns, which are called differently in
// Calls, and the index of the Counters row that holds the table's next ID.
void TestImport::mailImportsIntoEachJournal_data() {
    QTest::addColumn<int>("module");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("dateColumn");
    QTest::addColumn<QString>("memoColumn");
    QTest::addColumn<int>("counter");
    QTest::newRow("notepad") << 2 << "NotePad"
                             << "date"
                             << "memo" << 7;
    QTest::newRow("communications") << 6 << "Calls"
                                    << "callDate"
                                    << "callNote" << 9;
    QTest::newRow("diary") << 7 << "Diary"
                           << "date"
                           << "memo" << 10;
    QTest::newRow("to-do") << 8 << "Todo"
                           << "date"
                           << "memo" << 11;
}

void TestImport::mailImportsIntoEachJournal() {
    QFETCH(int, module);
    QFETCH(QString, table);
    QFETCH(QString, dateColumn);
    QFETCH(QString, memoColumn);
    QFETCH(int, counter);
    Fixture f(module);
    // The import links the new record to the module's current primary category, so one must be set
    // for the Primary_Relation check below.
    CategoryManagerForModule(module)->CurrentPrimaryID = 1;
    // Only communications store the current address book entry as owner; the check for module 6
    // looks for this 42.
    CurrentEntryID = 42;
    f.open();
    f.choose({"Personal", "Inbox"});
    // Read before the import: the counter holds the ID that the next record will get. If it holds
    // 5, the new record must have cID 5.
    const qlonglong nextId =
        f.db.QueryValue("SELECT [value] FROM [Counters] WHERE [index] = ?", {counter}).toLongLong();
    f.messages.clear();
    // No row chosen since the dialog opened: the first item.
    f.clickImport();
    // First the question whether to import, then the confirmation.
    QCOMPARE(f.ids(), (QList<unsigned>{51467, 59699}));
    QCOMPARE(f.messages.log()[0].flags, MB_OKCANCEL | MB_ICONQUESTION);
    QCOMPARE(f.messages.log()[1].flags, MB_OK | MB_ICONINFORMATION);
    QCOMPARE(f.count(table), 1);
    const QString where = QStringLiteral(" FROM [%1] WHERE [cID] = ?").arg(table);
    auto col = [&](const QString& c) {
        return f.db.QueryValue("SELECT [" + c + "]" + where, {nextId});
    };
    QCOMPARE(col("title").toString(), u"Hello"_qs);
    // The memo starts and ends with a space. The header lines and the blank line after them end in
    // CRLF, and the body follows as it is.
    QCOMPARE(
        col(memoColumn).toString(),
        u" Microsoft Outlook Import\r\nFrom: Ann Smith\r\nTo: Bob; Cy\r\n\r\nFirst line\nsecond "_qs);
    QCOMPARE(col(dateColumn).toString(), u"2021-03-04 05:06:07"_qs);
    if (module == 6) QCOMPARE(col("ownerID").toInt(), 42);
    // A link names its record by both the ID and the module, since the tables count their IDs
    // separately.
    QCOMPARE(f.count("Primary_Relation",
                     QStringLiteral("[ownerID] = %1 AND [dialogID] = %2 AND [primaryID] = 1")
                         .arg(nextId)
                         .arg(module)),
             1);
    const long current = module == 2   ? CurrentNotepadID
                         : module == 6 ? CurrentCallID
                         : module == 7 ? CurrentDiaryID
                                       : CurrentToDoID;
    QCOMPARE(current, long(nextId));
    QCOMPARE(f.view->broadcasts, QList<int>{11});
    // Cancel at the question adds nothing.
    f.messages.setNextAnswer(IDCANCEL);
    f.clickImport();
    QCOMPARE(f.count(table), 1);
}

// Importing the same item again is no error and is not detected as a duplicate: each import makes
// a record with its own ID.
void TestImport::twoImportsMakeTwoRows() {
    Fixture f(8);
    f.open();
    f.choose({"Personal", "Inbox"});
    f.clickRow(0);
    f.clickImport();
    f.clickImport();
    QCOMPARE(f.count("Todo"), 2);
    QCOMPARE(f.db.QueryValue("SELECT COUNT(DISTINCT [cID]) FROM [Todo]").toInt(), 2);
}

void TestImport::contactImport() {
    Fixture f(1);
    CategoryManagerForModule(1)->CurrentPrimaryID = 2;
    f.open();
    f.choose({"Personal", "Contacts"});
    f.clickImport();
    QCOMPARE(f.ids(), (QList<unsigned>{51467, 59699}));
    const long id = CurrentEntryID;
    QVERIFY(id > 0);
    QCOMPARE(f.view->selected, QList<long>{id});
    QCOMPARE(OwnerName, u"F M Ann Smith, Co, Boss"_qs);
    // Bound to the first entry's ID, so it still reads that entry after later imports have changed
    // CurrentEntryID.
    auto col = [&](const char* c) {
        return f.db.QueryValue(QStringLiteral("SELECT [%1] FROM [AB] WHERE [cID] = ?").arg(c),
                               {qlonglong(id)});
    };
    QCOMPARE(col("NameF").toString(), u"F"_qs);
    QCOMPARE(col("NameM").toString(), u"M"_qs);
    // The full name goes into the last name column whole, which is why OwnerName above reads "F M
    // Ann Smith".
    QCOMPARE(col("NameL").toString(), u"Ann Smith"_qs);
    QCOMPARE(col("countryID").toInt(), 0);
    // Unless the country is the United States, a comma and a space follow each address, even an
    // empty one: "1 Work St" becomes "1 Work St, " and the empty third address becomes ", ".
    QCOMPARE(col("Adr1").toString(), u"1 Work St, "_qs);
    QCOMPARE(col("Adr2").toString(), u"2 Home Rd, "_qs);
    QCOMPARE(col("Adr3").toString(), u", "_qs);
    QCOMPARE(col("EMAIL").toString(), u"a@b.c"_qs);
    // Some values land in columns named for something else: the primary telephone number in Login
    // and the billing information in Password.
    QCOMPARE(col("Login").toString(), u"555-1"_qs);
    QCOMPARE(col("PH").toString(), u"555-2"_qs);
    QCOMPARE(col("PP").toString(), u"555-9"_qs);
    QCOMPARE(col("Password").toString(), u"bill"_qs);
    QCOMPARE(col("Notes").toString(), u"notes"_qs);
    QCOMPARE(col("stateID").toInt(), 0);
    QCOMPARE(
        f.count("Primary_Relation",
                QStringLiteral("[ownerID] = %1 AND [dialogID] = 1 AND [primaryID] = 2").arg(id)),
        1);
    // In the United States: country 187 and the addresses as they are.
    f.clickRow(1);
    f.clickImport();
    QCOMPARE(col("countryID").toInt(), 0);  // the first entry is unchanged
    const long usa = CurrentEntryID;
    QCOMPARE(
        f.db.QueryValue("SELECT [countryID] FROM [AB] WHERE [cID] = ?", {qlonglong(usa)}).toInt(),
        187);
    QCOMPARE(
        f.db.QueryValue("SELECT [Adr1] FROM [AB] WHERE [cID] = ?", {qlonglong(usa)}).toString(),
        u"1 Work St"_qs);
    // A contact without names, company or title.
    f.clickRow(2);
    f.clickImport();
    QCOMPARE(OwnerName, u"N/A"_qs);
    // The condition leaves out rows with an ID of 0 or below, so only the three imported contacts
    // count.
    QCOMPARE(f.count("AB", "[cID] > 0"), 3);
}

// Tries both mismatches, contacts into a journal and then mail into the address book. Each must
// end in the error message and write nothing.
void TestImport::wrongKindAddsNothing() {
    Fixture f(2);
    f.open();
    f.choose({"Personal", "Contacts"});
    f.clickImport();
    QCOMPARE(f.messages.last().id, 59700u);
    QCOMPARE(f.messages.last().flags, MB_OK | MB_ICONSTOP);
    f.setModule(1);
    f.choose({"Personal", "Inbox"});
    f.clickImport();
    QCOMPARE(f.messages.last().id, 59700u);
    QCOMPARE(f.count("NotePad"), 0);
    QCOMPARE(f.count("AB", "[cID] > 0"), 0);
    QVERIFY(f.view->broadcasts.isEmpty());
}

void TestImport::failedWriteLeavesNothingAndNextImportWorks() {
    Fixture f(2);
    CategoryManagerForModule(2)->CurrentPrimaryID = 1;
    f.source.make = [] {
        auto store = std::make_unique<ms::MemoryStore>();
        ms::MemoryFolder& in = store->addStore("S").addFolder("In");
        // A title of 300 characters does not fit the column, so the database itself refuses the
        // record in the middle of the import.
        in.addMail(QString(300, 'x'), "a", "b", kReceived, "too long a title");
        in.addMail("fits", "a", "b", kReceived, "ok");
        return std::unique_ptr<ms::MailStore>(std::move(store));
    };
    f.open();
    f.choose({"S", "In"});
    // The state before the attempt. A failed import must leave the counter and the links exactly
    // so, which means the record, its link and the ID it took are undone together.
    const QVariant counter = f.db.QueryValue("SELECT [value] FROM [Counters] WHERE [index] = 7");
    const qlonglong links = f.count("Primary_Relation");
    f.messages.clear();
    f.clickImport();
    QCOMPARE(f.messages.last().id, 0u);  // the driver's text
    QCOMPARE(f.messages.last().flags, MB_OK | MB_ICONSTOP);
    QVERIFY(!f.ids().contains(59699));
    QCOMPARE(f.count("NotePad"), 0);
    QCOMPARE(f.count("Primary_Relation"), links);
    QCOMPARE(f.db.QueryValue("SELECT [value] FROM [Counters] WHERE [index] = 7"), counter);
    QCOMPARE(CurrentNotepadID, 0L);
    QVERIFY(f.view->broadcasts.isEmpty());
    // The same dialog must still be usable after the failure, without being opened again.
    f.clickRow(1);
    f.clickImport();
    QCOMPARE(f.messages.last().id, 59699u);
    QCOMPARE(f.count("NotePad"), 1);
    QCOMPARE(f.db.QueryValue("SELECT [title] FROM [NotePad]").toString(), u"fits"_qs);
}

void TestImport::rowPastTheItemCountImportsNothing() {
    Fixture f(2);
    f.open();
    f.choose({"Personal", "Inbox"});
    f.clickRow(1);
    f.choose({"Personal", "Inbox", "Old"});  // one item: row 1 is past it
    f.clickImport();
    // The row kept from Inbox is checked against the new folder's item count. It is not moved to
    // the nearest item, as that would import something the user never chose.
    QCOMPARE(f.messages.last().id, 59702u);
    QCOMPARE(f.count("NotePad"), 0);
}

void TestImport::importAllAndCancel() {
    Fixture f(2);
    f.source.make = [] {
        auto store = std::make_unique<ms::MemoryStore>();
        ms::MemoryFolder& in = store->addStore("S").addFolder("Many");
        // Enough items that the cancel arrives while some are still left to import.
        for (int i = 0; i < 300; ++i)
            in.addMail(QStringLiteral("m%1").arg(i), "a", "b", kReceived, "x");
        return std::unique_ptr<ms::MailStore>(std::move(store));
    };
    CategoryManagerForModule(2)->CurrentPrimaryID = 1;
    f.open();
    f.choose({"S", "Many"});
    QCOMPARE(f.list->itemCount(), 300);
    // The first look at the progress cancels it: what was imported by then stays, whole.
    int steps = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        // The timer fires whenever the running import lets events through. The cancel comes the
        // third time the progress dialog is found, so some items are already written by then.
        if (auto* p = f.dlg->findChild<QProgressDialog*>("progress"); p && ++steps == 3)
            p->cancel();
    });
    poll.start(0);
    // The click returns only when the whole run has ended, so the timer can be stopped and the
    // rows counted right after it.
    QTest::mouseClick(f.dlg->findChild<QPushButton*>("importAll"), Qt::LeftButton);
    poll.stop();
    const qlonglong imported = f.count("NotePad");
    QVERIFY2(imported > 0 && imported < 300, qPrintable(QString::number(imported)));
    // As many links as records: the cancel did not leave a record half written.
    QCOMPARE(f.count("Primary_Relation", "[dialogID] = 2"), imported);
    QCOMPARE(f.messages.last().id, 59705u);
    // One broadcast for the whole run, not one per item, and it comes even after a cancel.
    QCOMPARE(f.view->broadcasts, QList<int>{11});
    // Without a cancel, every item.
    QTest::mouseClick(f.dlg->findChild<QPushButton*>("importAll"), Qt::LeftButton);
    // The second run starts again from the first item and adds the earlier ones anew: if 120 were
    // imported before the cancel, 420 rows are there now.
    QCOMPARE(f.count("NotePad"), imported + 300);
}

// The program's own source on the corpus: the root chosen with the folder picker and kept;
// every folder listed, every item previewed and imported.
void TestImport::corpusThroughTheDialog() {
    Fixture f(1);
    QTemporaryDir profileDir;
    Profile profile(profileDir.filePath("profile.ini"));
    // An empty profile of its own makes the dialog ask for the root, and keeps the test away from
    // the user's settings.
    ProfileScope profileScope(&profile);
    mv::import::FolderStoreSource folders;
    MailStoreSource::setCurrent(&folders);
    // The root is the parent of the corpus, so the corpus folder itself becomes a top-level item
    // of the tree. For a corpus at /x/import, "/x/import/.." is cleaned to "/x".
    const QString root = QDir::cleanPath(QStringLiteral(MV_IMPORT_CORPUS "/.."));
    // The picker's answer must be waiting before open(), which asks for the folder.
    f.dialogs.queueDirectory(root);
    f.open();
    QVERIFY(f.dialogs.asked().value(0).startsWith("folder:"));
    QCOMPARE(QDir::cleanPath(profile.GetProfileString("Import", "Root")), root);
    QCOMPARE(treeItem(f.tree, {"import", "mail", "mbox"})->text(0), u"mbox"_qs);

    struct Case {
        QStringList path;
        int module;
        int count;
        const char* table;
    };
    // The counts belong to the corpus files and change with them. A folder counts only its own
    // items: the 11 of "mail" do not include the 4 of "maildir" or the 46 of "mbox".
    const Case cases[] = {{{"import", "vcard"}, 1, 26, "AB"},
                          {{"import", "mail"}, 2, 11, "NotePad"},
                          {{"import", "mail", "maildir"}, 2, 4, "NotePad"},
                          {{"import", "mail", "mbox"}, 2, 46, "NotePad"}};
    qlonglong notes = 0;
    for (const Case& c : cases) {
        f.setModule(c.module);
        f.choose(c.path);
        QCOMPARE(f.list->itemCount(), c.count);
        // Only the contact folder may show a note at this point.
        QVERIFY(f.dlg->findChild<QLabel*>("notes")->text().isEmpty() || c.module == 1);
        for (int r = 0; r < c.count; ++r) {
            f.clickRow(r);
            QCOMPARE(f.dlg->OutlookSelectedRow, r);
        }
        // The three mail folders go into the same table, so each case is measured by the growth
        // and not by the total, which ends at 11 + 4 + 46 = 61.
        const qlonglong before = f.count(c.table, "[cID] > 0");
        QTest::mouseClick(f.dlg->findChild<QPushButton*>("importAll"), Qt::LeftButton);
        QCOMPARE(f.count(c.table, "[cID] > 0"), before + c.count);
        if (c.module == 2) notes += c.count;
    }
    QCOMPARE(f.count("NotePad"), notes);
    // Values as written, non-ASCII included.
    auto ab = [&](const QString& name, const char* column) {
        return f.db
            .QueryValue(QStringLiteral("SELECT [%1] FROM [AB] WHERE [NameL] = ?").arg(column),
                        {name})
            .toString();
    };
    QCOMPARE(ab(u"安藤 ロイド"_qs, "Company"), u"グーグル"_qs);
    QCOMPARE(ab(u"安藤 ロイド"_qs, "NameF"), u"ロイド"_qs);
    QCOMPARE(ab(u"Simon Perreault"_qs, "EMAIL"), u"simon.perreault@viagenie.ca"_qs);
    QCOMPARE(ab(u"Simon Perreault"_qs, "Login"), u"+1-418-656-9254;ext=102"_qs);
    QCOMPARE(ab(u"Joe Due"_qs, "countryID"), u"187"_qs);
    QCOMPARE(ab(u"安藤ロイド3"_qs, "Login"), u"9"_qs);
    auto memo = [&](const QString& title) {
        return f.db.QueryValue("SELECT [memo] FROM [NotePad] WHERE [title] = ?", {title})
            .toString();
    };
    QVERIFY(
        memo(u"Алфавит"_qs).startsWith(u" Microsoft Outlook Import\r\nFrom: Bug Reporter\r\n"_qs));
    QVERIFY(memo(u"まみむめも"_qs).contains(u"すみません。"_qs));
    QVERIFY(memo(u"Motörhead"_qs).contains(u"From: Mü\r\nTo: Helmut Kröger"_qs));
    // Kept: the next dialog opens on the same root without asking.
    f.dialogs.queueDirectory(QString());
    f.open();
    QCOMPARE(f.dialogs.asked().size(), 1);
    QVERIFY(treeItem(f.tree, {"import", "vcard"}));
    // The local folders object is destroyed before the fixture, so the global must stop pointing
    // to it here.
    MailStoreSource::setCurrent(&f.source);
}

// Malformed and huge files list and preview with a readable note; nothing stops the dialog.
void TestImport::badFilesShowANote() {
    Fixture f(2);
    QTemporaryDir root;
    // Creates the parent folders as needed. A failed check leaves only this lambda, not the test.
    auto write = [&](const QString& rel, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(root.filePath(rel)).path());
        QFile file(root.filePath(rel));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    QByteArray binary(8192, '\0');
    // Since 91 is odd, every run of 256 bytes holds each byte value once: 0, 91, 182, then 273 &
    // 0xFF = 17, and so on.
    for (int i = 0; i < binary.size(); ++i) binary[i] = char((i * 91) & 0xFF);
    write("s/bad/a-binary.eml", binary);
    {
        QDir().mkpath(root.filePath("s/bad"));
        QFile huge(root.filePath("s/bad/b-huge.eml"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        huge.write("Subject: huge\r\nFrom: Big <b@x.y>\r\n\r\n");
        // Growing the file gives 50 MiB of body without building it in memory. The enclosing block
        // closes the file before the store reads it.
        huge.resize(50ll * 1024 * 1024);
    }
    write("s/cards/binary.vcf", binary);
    write("s/cards/noname.vcf", "BEGIN:VCARD\nVERSION:3.0\nEMAIL:x@y.z\nEND:VCARD\n");
    f.source.make = [&] {
        return std::unique_ptr<ms::MailStore>(ms::FolderStore::open(root.path()));
    };
    f.open();
    auto* notes = f.dlg->findChild<QLabel*>("notes");
    f.choose({"s", "bad"});
    QCOMPARE(f.list->itemCount(), 2);
    // The file names begin with a and b so that the huge message is row 1.
    QCOMPARE(f.list->itemText(1, 0), u"huge"_qs);
    f.clickRow(1);
    QCOMPARE(f.preview->toPlainText(), QString());
    QVERIFY2(notes->text().contains("too large"), qPrintable(notes->text()));
    f.clickRow(0);
    QVERIFY2(notes->text().contains("mail message"), qPrintable(notes->text()));
    f.clickImport();
    f.clickRow(1);
    f.clickImport();
    // A note does not block the import: both the binary and the huge message become records.
    QCOMPARE(f.count("NotePad"), 2);
    f.setModule(1);
    f.choose({"s", "cards"});
    // Unlike the binary mail file, the binary card file gives no row; only the note names it.
    QCOMPARE(f.list->itemCount(), 1);
    QVERIFY2(notes->text().contains("binary.vcf"), qPrintable(notes->text()));
    f.clickRow(0);
    QVERIFY(notes->text().contains("no name"));
    f.clickImport();
    QCOMPARE(
        f.db.QueryValue("SELECT [EMAIL] FROM [AB] WHERE [cID] = ?", {qlonglong(CurrentEntryID)})
            .toString(),
        u"x@y.z"_qs);
    QCOMPARE(OwnerName, u"N/A"_qs);
}

void TestImport::journalCommandOpensTheDialog() {
    mv::test::ViewFixture fixture;
    mv::test::LoadCategoryManagers(fixture.teardown);
    CNotepadView view;
    ActiveModuleView = &view;
    view.CreateView(2);
    // Without an opener the command must be disabled. The opener is a global, so it is cleared
    // here and again at the end.
    SetImportDialogOpener({});
    QCOMPARE(view.commandEnabled(33136), std::optional(false));
    mv::import::InstallImportDialog();
    QCOMPARE(view.commandEnabled(33136), std::optional(true));
    MemorySource source;
    source.make = sampleStore;
    mv::core::SeamScope<mv::import::MailStoreSource> scope(&source);
    // Stays -1 if the dialog handler below never runs, so that case cannot look like an empty
    // tree.
    int treeItems = -1;
    // The handler takes the place of the modal loop, so it calls OnInitDialog itself to fill the
    // tree and then returns the result that the command sees.
    fixture.dialogs.onExec("390", [&](QDialog& d) {
        auto& dlg = static_cast<COutlookImportDlg&>(d);
        dlg.OnInitDialog();
        treeItems = dlg.findChild<QTreeWidget*>("1353")->topLevelItemCount();
        return int(QDialog::Accepted);
    });
    view.onCommand(33136);
    QCOMPARE(treeItems, 2);
    QCOMPARE(fixture.dialogs.asked(), QStringList{"390"});
    SetImportDialogOpener({});
    // The view is a local object, so the global pointer must not keep its address.
    ActiveModuleView = nullptr;
}

QTEST_MAIN(TestImport)
#include "tst_import.moc"
