// The filter sheet and its pages, on the notepad with a real database.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "categories/CCategoryManager.h"
#include "categories/CFilterSheet.h"
#include "categories/CPPInfo.h"
#include "categories/CTextEntryDlg.h"
#include "categories/CategoryIds.h"
#include "categories/LongWork.h"
#include "data/CurrentIds.h"
#include "journals/CNotepadView.h"
#include "journals/EmptyHint.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/ResourceBundle.h"
#include "support/CategoryManagers.h"
#include "support/DataFakes.h"
#include "support/FakeCategoryBar.h"
#include "support/Fixtures.h"
#include "support/Rows.h"
#include "ui/AppState.h"

using namespace mv::gui;

namespace {

// The module number that every category, filing and view here uses. It is the last column of the
// expected filing rows, so "1,5,2" ends in 2 because of this constant.
constexpr int kModule = 2;
// The text of the row that heads both lists of the secondary page and the filed list of the
// primary page. The primary page's category list starts with "All Records" instead.
const QString kAll = QString::fromLatin1(kAllRecordsSelect);

QString str(unsigned id) { return ResourceBundle::LoadString(int(id)); }

QStringList itemsOf(const QListWidget* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->item(i)->text();
    return out;
}

// Finds the nth entry with this text, counting from 0, or -1. The && makes nth count down on
// matches only: for "Same" with nth 1 in {kAll, Default, Same, Same}, row 2 lowers nth to 0 and
// row 3 is returned.
int rowOf(const QListWidget* box, const QString& text, int nth = 0) {
    for (int i = 0; i < box->count(); ++i)
        if (box->item(i)->text() == text && nth-- == 0) return i;
    return -1;
}

// Module 2: primaries 5 Books and 6 Films; secondaries 20 Novels and 21 Poems of Books. The
// notes are filed under the built-in primary 1, which an opened view shows.
struct Fixture : mv::test::ViewFixture {
    mv::test::FakeCategoryBar bar;
    std::unique_ptr<CNotepadView> view;
    std::unique_ptr<CFilterSheet> sheet;
    // Borrowed, not owned: the constructor looks it up once after loading the managers. A test
    // that loads them again does not get this pointer refreshed.
    CCategoryManager* m = nullptr;

    Fixture() {
        using namespace mv::test;
        InsertPrimary(db, 5, kModule, QStringLiteral("Books"));
        InsertPrimary(db, 6, kModule, QStringLiteral("Films"));
        InsertSecondary(db, 5, 20, kModule, QStringLiteral("Novels"));
        InsertSecondary(db, 5, 21, kModule, QStringLiteral("Poems"));
        // Both counters are moved past the ids inserted by hand above. everyShownRecordSecondary
        // depends on the value for index 4: the first secondary added through the page gets id
        // 100.
        db.Execute(QStringLiteral("UPDATE Counters SET [value] = 50 WHERE [index] = 2"));
        db.Execute(QStringLiteral("UPDATE Counters SET [value] = 100 WHERE [index] = 4"));
        // Opening an empty view must not start a real hint during a test, so a starter that does
        // nothing takes its place, and teardown puts back an empty one.
        SetEmptyHintStarter([](EmptyHintRecord) {});
        teardown.add([] { SetEmptyHintStarter({}); });
        // Comes after the inserts, because the managers take the categories from the database when
        // they load. A test that changes category rows directly has to load them again, as
        // removalGoesByTheRelationsIds does.
        mv::test::LoadCategoryManagers(teardown, &bar);
        m = CategoryManagerForModule(kModule);
        NotepadListStyle = 1;
        frame.window.resize(900, 700);
        frame.window.show();
    }
    ~Fixture() override {
        // The sheet has to go before the view: closing its pages may reset the view, which must
        // still exist then. The global pointer to the view is cleared last, so the next test does
        // not inherit it.
        sheet.reset();
        view.reset();
        ActiveModuleView = nullptr;
    }

    // Adds a note dated in March 2024 and files it under primary 1. Without that filing the opened
    // view would not show it, which is how note 99 stays hidden in everyShownRecordPrimary.
    void note(long id, const QString& title, int day = 1) {
        mv::test::InsertNote(db, id, QDateTime(QDate(2024, 3, day), QTime(9, 0)), title,
                             QStringLiteral("'plain'"));
        mv::test::FilePrimary(db, id, 1, kModule);
    }
    // Adds count notes titled "n" plus their id, in one transaction so that thousands of rows go
    // in quickly. The day is 1 + id % 28, so it stays within 1 to 28: id 27 gives 28 and id 28
    // gives 1.
    void notes(long first, long count) {
        db.Transaction([&] {
            for (long id = first; id < first + count; ++id)
                note(id, QStringLiteral("n%1").arg(id), int(1 + id % 28));
        });
    }

    // Opens the view on the note with this id. The id and the active view are globals, set before
    // CreateView so that they are in place while the view loads. With no notes in the database the
    // view ends up empty, whatever id is given.
    CNotepadView* open(long current = 0) {
        CurrentNotepadID = current;
        view = std::make_unique<CNotepadView>();
        ActiveModuleView = view.get();
        view->CreateView(kModule);
        view->setGeometry(0, 0, 880, 680);
        view->show();
        return view.get();
    }

    // The command decides the start page: 33065 opens the primary page and 33066 the secondary
    // one. The sheet has no parent widget, so the unique_ptr is its only owner.
    CFilterSheet* openSheet(int command = 33065) {
        sheet = std::make_unique<CFilterSheet>(QStringLiteral("caption"), command, nullptr);
        sheet->show();
        return sheet.get();
    }
    // Closing the sheet: its pages go and may reset the view.
    void closeSheet() { sheet.reset(); }

    CPPCategoryPage* primaryPage() const { return sheet->PrimaryPage(); }
    // Switches to the tab before returning the page. Tests call this again after changing the
    // primary or its filings on the first page, because the secondary page has to follow that
    // change.
    CPPCategoryPage* secondaryPage() {
        sheet->SetActivePage(1);
        return sheet->SecondaryPage();
    }

    // The user picks an entry of 1311 (it becomes the module's current category).
    void choose(CPPCategoryPage* page, const QString& name) {
        // A failing QVERIFY2 returns from this helper only, not from the test that called it, so
        // the test goes on with the old selection and later checks may fail too. Choosing the row
        // that is already current triggers no change.
        const int row = rowOf(page->Categories(), name);
        QVERIFY2(row >= 0, qPrintable(name));
        page->Categories()->setCurrentRow(row);
    }
    void pickFiled(CPPCategoryPage* page, const QString& name, int nth = 0) {
        const int row = rowOf(page->Filed(), name, nth);
        QVERIFY2(row >= 0, qPrintable(name));
        page->Filed()->setCurrentRow(row);
    }
    // The button ids as the tests use them: 1313 adds a category, 1314 renames it, 1315 deletes
    // it, 1316 files the record under it and 1317 removes a filing.
    void click(CPPCategoryPage* page, int button) {
        QTest::mouseClick(page->Button(button), Qt::LeftButton);
    }

    // Returns each matching row as its cells joined by commas. Sorting by the first three columns
    // makes the result independent of insertion order. A primary filing reads note, primary,
    // module; a secondary one reads note, primary, secondary, module. The default condition "1"
    // matches every row.
    QStringList rows(const char* table, const QString& where = QStringLiteral("1")) {
        QStringList out;
        for (const auto& r : db.QueryRows(QStringLiteral("SELECT * FROM [%1] WHERE %2 "
                                                         "ORDER BY 1, 2, 3")
                                              .arg(QLatin1String(table), where))) {
            QStringList cells;
            for (const QVariant& v : r) cells << v.toString();
            out << cells.join(u',');
        }
        return out;
    }
    // Returns long, so expected values are written as 1L or 40L: QCOMPARE needs both sides to have
    // the same type.
    long count(const char* table, const QString& where) {
        return db
            .QueryValue(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE %2")
                            .arg(QLatin1String(table), where))
            .toLongLong();
    }
    // The ids of the message boxes shown so far, in order, so a test can check which question was
    // asked as well as how many.
    QList<unsigned> shownIds() const {
        QList<unsigned> ids;
        for (const auto& e : messages.log()) ids << e.id;
        return ids;
    }
};

}  // namespace

// Each test builds its own Fixture and so starts from fresh categories, notes and view. The slots
// ending in _data supply the rows that the slot of the same name runs through, one Fixture per
// row.
class TestFilterSheet : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The texts read by str() come from this bundle, and when the
    // check fails QtTest runs none of the test functions.
    void initTestCase() {
        QVERIFY2(ResourceBundle::registerFile(QStringLiteral(MV_RES_BUNDLE)), MV_RES_BUNDLE);
    }

    void pagesAndStartPage() {
        Fixture f;
        f.note(1, QStringLiteral("One"));
        f.open(1);
        CFilterSheet* s = f.openSheet(33066);
        QCOMPARE(s->Tabs()->currentIndex(), 1);
        QCOMPARE(s->Tabs()->count(), 3);
        QCOMPARE(s->windowTitle(), QStringLiteral("caption"));
        f.closeSheet();
        s = f.openSheet(33065);
        QCOMPARE(s->Tabs()->currentIndex(), 0);
        CPPCategoryPage* p = f.primaryPage();
        QCOMPARE(p->objectName(), QStringLiteral("387"));
        QCOMPARE(itemsOf(p->Categories()),
                 (QStringList{"All Records", "Books", "Default", "Films", "Internet Favorites"}));
        // The selected row follows the index held by the category manager, so the page and the
        // manager must agree on the order of the list.
        QCOMPARE(p->Categories()->currentRow(), f.m->CurrentPrimaryIndex);
        QCOMPARE(itemsOf(p->Filed()), (QStringList{kAll, "Default"}));
        for (int id : {1311, 1312, 1313, 1314, 1315, 1316, 1317, 1348, 1329, 1330}) {
            auto* w = p->findChild<QWidget*>(QString::number(id));
            QVERIFY2(w, qPrintable(QString::number(id)));
            if (id != 1329 && id != 1330) QVERIFY(!w->accessibleName().isEmpty());
        }
        // OK closes the sheet, and nothing changed: no reset.
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        QVERIFY(!s->isVisible());
        QCOMPARE(EditMode, EditBrowsing);
    }

    void fileAndRemoveCurrentPrimary() {
        Fixture f;
        f.note(1, QStringLiteral("One"));
        // This filing lies under Books although the note is not yet filed there. It is the row
        // that must vanish later, when the Books filing is removed.
        mv::test::FileSecondary(f.db, 1, 5, 20, kModule);
        f.open(1);
        f.openSheet();
        CPPCategoryPage* p = f.primaryPage();
        f.choose(p, QStringLiteral("Books"));
        QCOMPARE(f.m->CurrentPrimaryID, 5);  // choosing makes it current
        QVERIFY(p->CategoriesChanged);
        f.click(p, 1316);
        QCOMPARE(f.rows("Primary_Relation"), (QStringList{"1,1,2", "1,5,2"}));
        QCOMPARE(itemsOf(p->Filed()), (QStringList{kAll, "Default", "Books"}));
        QVERIFY(f.sheet->ApplyButton()->isEnabled());
        // Filed already: no second row, also by a double-click.
        f.click(p, 1316);
        // The signal is emitted directly in place of a real double-click, to reach the same filing
        // path as button 1316.
        emit p->Categories()->itemDoubleClicked(p->Categories()->currentItem());
        QCOMPARE(f.count("Primary_Relation", "[primaryID] = 5"), 1L);

        // Removing asks, Cancel keeps it; OK removes it with its secondary filings.
        f.pickFiled(p, QStringLiteral("Books"));
        // The answer is queued before the click, because the message box opens and returns within
        // it.
        f.messages.setNextAnswer(IDCANCEL);
        f.click(p, 1317);
        QCOMPARE(f.count("Primary_Relation", "[primaryID] = 5"), 1L);
        QCOMPARE(f.shownIds(), QList<unsigned>{IDS_REMOVE_PRIMARY_FILING});
        f.messages.setNextAnswer(IDOK);
        f.click(p, 1317);
        QCOMPARE(f.rows("Primary_Relation"), QStringList{"1,1,2"});
        QCOMPARE(f.rows("Secondary_Relation"), QStringList{});
        QCOMPARE(itemsOf(p->Filed()), (QStringList{kAll, "Default"}));
        // All Records Select removes nothing.
        p->Filed()->setCurrentRow(0);
        f.click(p, 1317);
        // Two boxes in all, the cancelled one and the confirmed one. The click on the first row
        // added none, so that row is turned away before the question.
        QCOMPARE(f.messages.count(), 2);
        // Closing resets the view (broadcast 6), which clears into its empty state.
        QCOMPARE(EditMode, EditBrowsing);
        f.closeSheet();
        QCOMPARE(EditMode, EditNone);
    }

    // Two primaries of one name: the filing removed is the one chosen, found by its id.
    void removalGoesByTheRelationsIds() {
        Fixture f;
        // Gives Books and Films the same name, so text alone can no longer tell the two filings
        // apart. The managers are loaded again below to pick up the new name.
        f.db.Execute(
            QStringLiteral("UPDATE [Primary] SET [nName] = 'Same' WHERE "
                           "[primaryID] IN (5, 6)"));
        f.note(1, QStringLiteral("One"));
        mv::test::FilePrimary(f.db, 1, 5, kModule);
        mv::test::FilePrimary(f.db, 1, 6, kModule);
        mv::test::LoadCategoryManagers(f.teardown, &f.bar);
        f.open(1);
        f.openSheet();
        CPPCategoryPage* p = f.primaryPage();
        QCOMPARE(itemsOf(p->Filed()), (QStringList{kAll, "Default", "Same", "Same"}));
        // The second "Same" of the list is primary 6's filing (rows in their table order).
        f.pickFiled(p, QStringLiteral("Same"), 1);
        f.messages.setNextAnswer(IDOK);
        f.click(p, 1317);
        // Filing "1,6,2" is gone and "1,5,2" remains. A removal that searched by name could have
        // taken primary 5, the first match.
        QCOMPARE(f.rows("Primary_Relation"), (QStringList{"1,1,2", "1,5,2"}));
    }

    void secondaryPage() {
        Fixture f;
        f.note(1, QStringLiteral("One"));
        f.open(1);
        f.openSheet();
        // Primary 1 current, note filed under it; primary 1 has no secondaries.
        CPPCategoryPage* s = f.secondaryPage();
        QCOMPARE(s->objectName(), QStringLiteral("388"));
        QVERIFY(!s->RecordNotLinked);
        QCOMPARE(itemsOf(s->Categories()), QStringList{kAll});
        // Books is current, the note is not filed under it: nothing to file or remove.
        f.sheet->SetActivePage(0);
        f.choose(f.primaryPage(), QStringLiteral("Books"));
        s = f.secondaryPage();
        QVERIFY(s->RecordNotLinked);
        for (int b : {1316, 1317}) QVERIFY(!s->Button(b)->isVisible());
        QVERIFY(!s->EveryRecord()->isVisible());
        QCOMPARE(itemsOf(s->Filed()), QStringList{kAll});
        QCOMPARE(itemsOf(s->Categories()), (QStringList{kAll, "Novels", "Poems"}));
        f.choose(s, QStringLiteral("Novels"));
        // The button is hidden at this point, but the click is sent all the same, to show that the
        // action itself files nothing while the note is outside Books.
        f.click(s, 1316);
        QCOMPARE(f.count("Secondary_Relation", "1"), 0L);

        // Filed under Books, the note can be filed under Novels; removal asks nothing.
        f.sheet->SetActivePage(0);
        f.click(f.primaryPage(), 1316);
        s = f.secondaryPage();
        QVERIFY(!s->RecordNotLinked);
        QVERIFY(s->Button(1316)->isVisible());
        f.choose(s, QStringLiteral("Novels"));
        QCOMPARE(f.m->CurrentSecondaryID, 20);
        f.click(s, 1316);
        // The second click must find the note already filed and add no duplicate row.
        f.click(s, 1316);
        QCOMPARE(f.rows("Secondary_Relation"), QStringList{"1,5,20,2"});
        QCOMPARE(itemsOf(s->Filed()), (QStringList{kAll, "Novels"}));
        // All Records Select files nothing.
        s->Categories()->setCurrentRow(0);
        QCOMPARE(f.m->CurrentSecondaryID, 0);
        f.click(s, 1316);
        QCOMPARE(f.count("Secondary_Relation", "1"), 1L);
        f.pickFiled(s, QStringLiteral("Novels"));
        emit s->Filed()->itemDoubleClicked(s->Filed()->currentItem());
        QCOMPARE(f.count("Secondary_Relation", "1"), 0L);
        QCOMPARE(f.messages.count(), 0);
        QVERIFY(s->CategoriesChanged);
    }

    void secondaryPageWithPrimaryZero() {
        Fixture f;
        f.note(1, QStringLiteral("One"));
        f.open(1);
        f.openSheet();
        // "All Records" is not a category that can own secondaries, so the secondary page hides
        // add, rename and delete and shows only the first row in both lists.
        f.choose(f.primaryPage(), QStringLiteral("All Records"));
        CPPCategoryPage* s = f.secondaryPage();
        for (int b : {1313, 1314, 1315}) QVERIFY(!s->Button(b)->isVisible());
        QCOMPARE(itemsOf(s->Categories()), QStringList{kAll});
        QCOMPARE(itemsOf(s->Filed()), QStringList{kAll});
    }

    void noCurrentRecord() {
        Fixture f;
        f.open();  // nothing to show
        QVERIFY(f.view->IsEmpty());
        f.openSheet();
        CPPCategoryPage* p = f.primaryPage();
        QCOMPARE(p->RecordId(), 0L);
        for (int b : {1316, 1317}) QVERIFY(!p->Button(b)->isVisible());
        QVERIFY(!p->EveryRecord()->isVisible());
        QCOMPARE(itemsOf(p->Filed()), QStringList{kAll});
        f.choose(p, QStringLiteral("Books"));
        emit p->Categories()->itemDoubleClicked(p->Categories()->currentItem());
        QCOMPARE(f.count("Primary_Relation", "1"), 0L);
        // Categories can still be added.
        f.dialogs.onExec(QStringLiteral("165"), [](QDialog& d) {
            static_cast<CTextEntryDlg&>(d).Edit()->setText(QStringLiteral("Music"));
            d.accept();
            return d.result();
        });
        f.click(p, 1313);
        QVERIFY(itemsOf(p->Categories()).contains(QStringLiteral("Music")));
        QCOMPARE(f.count("Primary", "[nName] = 'Music' AND [dialogID] = 2"), 1L);
    }

    // Deleting the chosen category from the page: the lists follow, the view is reset at close.
    void editingFromThePage() {
        Fixture f;
        f.note(1, QStringLiteral("One"));
        mv::test::FilePrimary(f.db, 1, 6, kModule);
        f.open(1);
        f.openSheet();
        CPPCategoryPage* p = f.primaryPage();
        f.choose(p, QStringLiteral("Films"));
        // Choosing Films has already set the flag. Clearing it here makes the later check prove
        // that the deletion sets it by itself.
        p->CategoriesChanged = false;
        f.messages.setNextAnswer(IDOK);
        f.click(p, 1315);
        QVERIFY(p->CategoriesChanged);
        QVERIFY(!itemsOf(p->Categories()).contains(QStringLiteral("Films")));
        QCOMPARE(itemsOf(p->Filed()), (QStringList{kAll, "Default"}));
        QCOMPARE(p->Categories()->currentRow(), f.m->CurrentPrimaryIndex);
        // The deleted category was the current one, so the manager falls back to the built-in
        // primary 1.
        QCOMPARE(f.m->CurrentPrimaryID, 1);
        f.dialogs.onExec(QStringLiteral("165"), [](QDialog& d) {
            static_cast<CTextEntryDlg&>(d).Edit()->setText(QStringLiteral("Verse"));
            d.accept();
            return d.result();
        });
        f.choose(p, QStringLiteral("Books"));
        CPPCategoryPage* s = f.secondaryPage();
        f.choose(s, QStringLiteral("Poems"));
        f.click(s, 1314);
        QCOMPARE(itemsOf(s->Categories()), (QStringList{kAll, "Novels", "Verse"}));
        // The renamed entry stays selected: the list is {kAll, Novels, Verse}, so Verse is at row
        // 2.
        QCOMPARE(s->Categories()->currentRow(), 2);
    }

    // Every shown record: the view's own set is only read, so its row and its pending edit
    // stay; rows filed already are skipped; notes the view does not show are not touched.
    void everyShownRecordPrimary() {
        Fixture f;
        f.notes(1, 40);
        // Note 99 is inserted without a primary filing, so the view on primary 1 leaves it out and
        // the bulk actions must not reach it.
        mv::test::InsertNote(f.db, 99, QDateTime(QDate(2024, 3, 1), QTime(9, 0)),
                             QStringLiteral("hidden"), QStringLiteral("'x'"));
        mv::test::FilePrimary(f.db, 7, 5, kModule);
        CNotepadView* v = f.open(12);
        QCOMPARE(CurrentNotepadID, 12L);
        // Typing puts the view's record set into an edit that is not yet saved. Moving that set
        // through the rows during the bulk work would lose or save the edit, so its mode and the
        // title text are compared afterwards.
        QTest::keyClicks(v->TitleEdit(), QStringLiteral(" edited"));
        mv::db::RecordSet* set = v->GetRecordset();
        const int editMode = set->GetEditMode();
        QVERIFY(editMode != 0);
        f.openSheet();
        CPPCategoryPage* p = f.primaryPage();
        f.choose(p, QStringLiteral("Books"));
        p->EveryRecord()->setChecked(true);
        f.click(p, 1316);
        // Note 7 was filed beforehand, so 39 new rows and that one make 40. A second row for note
        // 7 would give 41.
        QCOMPARE(f.count("Primary_Relation", "[primaryID] = 5"), 40L);
        QCOMPARE(f.count("Primary_Relation", "[primaryID] = 5 AND [ownerID] = 7"), 1L);
        QCOMPARE(f.count("Primary_Relation", "[ownerID] = 99"), 0L);
        QCOMPARE(itemsOf(p->Filed()), (QStringList{kAll, "Default", "Books"}));
        QCOMPARE(set->GetEditMode(), editMode);
        QCOMPARE(CurrentNotepadID, 12L);
        QCOMPARE(v->TitleEdit()->text(), QStringLiteral("n12 edited"));

        // With their secondary filings under Books, every filing goes.
        mv::test::FileSecondary(f.db, 3, 5, 20, kModule);
        // Note 99 gets the same secondary filing as note 3. Only note 3 is shown, so after the
        // removal "99,5,20,2" has to be the one row left.
        mv::test::FileSecondary(f.db, 99, 5, 20, kModule);
        f.pickFiled(p, QStringLiteral("Books"));
        f.messages.setNextAnswer(IDOK);
        f.click(p, 1317);
        QCOMPARE(f.count("Primary_Relation", "[primaryID] = 5"), 0L);
        QCOMPARE(f.rows("Secondary_Relation"), QStringList{"99,5,20,2"});
        QCOMPARE(f.count("Primary_Relation", "[primaryID] = 1"), 40L);
        QCOMPARE(set->GetEditMode(), editMode);
        QVERIFY(p->CategoriesChanged);
    }

    void everyShownRecordSecondary() {
        Fixture f;
        f.notes(1, 30);
        CNotepadView* v = f.open(5);
        f.openSheet();
        CPPCategoryPage* p = f.primaryPage();
        f.choose(p, QStringLiteral("Default"));
        // Primary 1 has a secondary to file under.
        f.dialogs.onExec(QStringLiteral("165"), [](QDialog& d) {
            static_cast<CTextEntryDlg&>(d).Edit()->setText(QStringLiteral("Urgent"));
            d.accept();
            return d.result();
        });
        CPPCategoryPage* s = f.secondaryPage();
        f.click(s, 1313);
        f.choose(s, QStringLiteral("Urgent"));
        // Id 100 is the one the new category received from the counter. Note 4 is filed ahead of
        // the bulk run, so 29 new rows bring the total to 30.
        mv::test::FileSecondary(f.db, 4, 1, 100, kModule);
        s->EveryRecord()->setChecked(true);
        f.click(s, 1316);
        QCOMPARE(f.count("Secondary_Relation", "[primaryID] = 1 AND [secondaryID] = 100"), 30L);
        QCOMPARE(itemsOf(s->Filed()), (QStringList{kAll, "Urgent"}));
        f.pickFiled(s, QStringLiteral("Urgent"));
        f.click(s, 1317);
        QCOMPARE(f.count("Secondary_Relation", "1"), 0L);
        QCOMPARE(f.messages.count(), 0);
        QCOMPARE(CurrentNotepadID, 5L);
        QVERIFY(v->GetRecordset()->GetEditMode() != 0);
    }

    // One transaction: a link refused half way leaves every filing as it was.
    void everyShownRecordFailureChangesNothing_data() {
        QTest::addColumn<bool>("remove");
        QTest::newRow("file") << false;
        QTest::newRow("remove") << true;
    }
    void everyShownRecordFailureChangesNothing() {
        QFETCH(bool, remove);
        Fixture f;
        f.notes(1, 30);
        // Removal needs something to remove, so for that row all 30 notes are filed under Books
        // first.
        if (remove)
            for (long id = 1; id <= 30; ++id) mv::test::FilePrimary(f.db, id, 5, kModule);
        // The trigger refuses note 20 only. The other 29 rows are acceptable, so without a
        // rollback the changes made before the refusal would show up in the comparison.
        f.db.ExecuteSQL(remove ? QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON "
                                                "Primary_Relation WHEN old.ownerID = 20 BEGIN "
                                                "SELECT RAISE(ABORT, 'refused'); END")
                               : QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON "
                                                "Primary_Relation WHEN new.ownerID = 20 BEGIN "
                                                "SELECT RAISE(ABORT, 'refused'); END"));
        const QStringList before = f.rows("Primary_Relation");
        mv::test::DriverErrorRecorder errors;
        f.open(3);
        f.openSheet();
        CPPCategoryPage* p = f.primaryPage();
        f.choose(p, QStringLiteral("Books"));
        p->EveryRecord()->setChecked(true);
        if (remove) {
            f.pickFiled(p, QStringLiteral("Books"));
            f.messages.setNextAnswer(IDOK);
            f.click(p, 1317);
        } else {
            f.click(p, 1316);
        }
        QCOMPARE(f.rows("Primary_Relation"), before);
        // Exactly one error is reported for the whole run: the work stops at the first refusal
        // instead of trying the remaining notes and reporting again.
        QCOMPARE(errors.shown.size(), 1);
        QVERIFY(errors.shown.first().text.contains(QStringLiteral("refused")));
    }

    // The long work shows its progress after a moment and keeps handling events.
    void longWorkShowsProgressAndStaysResponsive() {
        Fixture f;
        f.notes(1, 10000);
        f.open(1);
        f.openSheet();
        CPPCategoryPage* p = f.primaryPage();
        f.choose(p, QStringLiteral("Films"));
        p->EveryRecord()->setChecked(true);
        // The delay before the progress dialog is a global setting. The old value is kept and put
        // back before the checks, because a failing check returns at once and would leave 0 for
        // the tests that follow.
        const int moment = mv::categories::LongWorkMoment();
        mv::categories::SetLongWorkMoment(0);
        bool progressSeen = false;
        int ticks = 0;
        QTimer timer;
        // The click below does not return until the work is done, so this timer can fire in
        // between only if the work itself handles events. That is what ticks measures.
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
                    progressSeen = true;
        });
        timer.start();
        f.click(p, 1316);
        timer.stop();
        mv::categories::SetLongWorkMoment(moment);
        QCOMPARE(f.count("Primary_Relation", "[primaryID] = 6"), 10000L);
        QVERIFY(progressSeen);
        QVERIFY(ticks > 0);
    }

    // Its Cancel stops the work, and the transaction leaves every filing as it was.
    void longWorkCancelledChangesNothing() {
        Fixture f;
        f.notes(1, 10000);
        f.open(1);
        f.openSheet();
        CPPCategoryPage* p = f.primaryPage();
        f.choose(p, QStringLiteral("Films"));
        p->EveryRecord()->setChecked(true);
        const QStringList before = f.rows("Primary_Relation");
        const int moment = mv::categories::LongWorkMoment();
        mv::categories::SetLongWorkMoment(0);
        bool cancelled = false;
        QTimer timer;
        timer.setInterval(1);
        // Looks for the visible progress dialog on every tick and cancels it once. The flag also
        // proves that the dialog appeared, which the unchanged rows alone would not explain.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QProgressDialog*>(w);
                    d && d->isVisible() && !cancelled) {
                    d->cancel();
                    cancelled = true;
                }
        });
        timer.start();
        f.click(p, 1316);
        timer.stop();
        mv::categories::SetLongWorkMoment(moment);
        QVERIFY(cancelled);
        QCOMPARE(f.rows("Primary_Relation"), before);
        // Cancelling is the user's own choice, so no message box reports it.
        QCOMPARE(f.messages.count(), 0);
    }

    void informationPage_data() {
        QTest::addColumn<bool>("empty");
        QTest::newRow("note 42") << false;
        QTest::newRow("empty module") << true;
    }
    void informationPage() {
        QFETCH(bool, empty);
        Fixture f;
        // The title holds quotes and a "%1" on purpose. If the text were built by passing the
        // title through arg() before other values, the marker would be replaced; the expected text
        // keeps it as it stands.
        if (!empty) f.note(42, QStringLiteral("Shopping \"%1\""));
        // In the empty run no note 42 exists, so the page has to show the text for no record even
        // though an id was asked for.
        f.open(42);
        const QString head = QStringLiteral("%1 Notepad.\r\n\r\n%2\r\n\r\n-----------------\r\n")
                                 .arg(str(IDS_INFO_MODULE), str(IDS_INFO_RECORD));
        const QString middle =
            empty ? str(IDS_NO_RECORD_SHOWN) : QStringLiteral("42, \"Shopping \"%1\"\"");
        QString expected = head + middle + QStringLiteral("\r\n-----------------\r\n\r\n");
        for (unsigned id : {59657, 59658, 59659, 59660, 59661, 59694, 59695, 59696})
            expected += str(id) + QStringLiteral("\r\n\r\n");
        expected += str(IDS_INFO_LAST) + QStringLiteral("\r\n");
        QCOMPARE(CPPInfo::BuildText(), expected);

        CFilterSheet* s = f.openSheet();
        s->SetActivePage(2);
        QPlainTextEdit* text = s->InfoPage()->Text();
        QCOMPARE(text->objectName(), QStringLiteral("1347"));
        QVERIFY(text->isReadOnly());
        // The text box returns its lines separated by "\n" alone, so the "\r\n" of the built text
        // is converted before comparing.
        QCOMPARE(text->toPlainText(), QString(expected).replace(QStringLiteral("\r\n"), "\n"));
        // Rebuilt at every showing: it names the record current then.
        CurrentNotepadTitle = QStringLiteral("Renamed");
        // The page has to be left and shown again for the new title to appear. In the empty run
        // the title must stay out, since no record is shown.
        s->SetActivePage(0);
        s->SetActivePage(2);
        QCOMPARE(text->toPlainText().contains(QStringLiteral("Renamed")), !empty);
    }
};

// Supplies main() with an application object, which the widgets need. The moc include after it is
// required because the test class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestFilterSheet)
#include "tst_filtersheet.moc"
