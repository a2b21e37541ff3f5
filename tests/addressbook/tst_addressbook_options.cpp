// The address book's options sheet beside a real address-book view: states and countries
// added, renamed and deleted through the pages' buttons with the view's lists following, the
// refusals, the one-transaction writes, and the internet favourites opened through the
// launcher seam.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "addressbook/CAddressBookView.h"
#include "addressbook/CPPInetFav.h"
#include "addressbook/CPPLookupPage.h"
#include "addressbook/CVeyOptions.h"
#include "data/CurrentIds.h"
#include "platform/db/Database.h"
#include "platform/gui/Launcher.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "support/CategoryManagers.h"
#include "support/DataFakes.h"
#include "support/Fixtures.h"
#include "support/Rows.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

using namespace mv::gui;

namespace {

constexpr int kModule = 1;
// The refusals namesRefused expects: a name that is empty or just blanks, a name over the width,
// and a rename or delete aimed at the empty "none" line.
constexpr unsigned IDS_NAME_EMPTY = 51610;
constexpr unsigned IDS_NAME_TOO_LONG = 51611;
constexpr unsigned IDS_NONE_ROW = 51612;

// Types text key by key as a keyboard would.
void typeInto(QWidget* w, const QString& text) {
    // The event's text carries the letter, as the key code is unknown. A QChar is one UTF-16 unit,
    // so a letter outside the basic plane would arrive as two events; namesRefused, whose names
    // hold such letters, uses setText instead.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The rows in display order, so that comparing two results catches a moved line as well as a
// changed one.
QStringList lines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

QStringList items(const QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
    return out;
}

// The view that hears the sheet's broadcasts, as the frame would have it.
struct Fixture : mv::test::ViewFixture {
    // Members are destroyed in reverse order: the launcher scope goes before the launcher whose
    // address it was given, and the sheet before the view behind it.
    std::unique_ptr<CAddressBookView> view;
    std::unique_ptr<CVeyOptions> sheet;
    RecordingLauncher launcher;
    LauncherScope launcherScope{&launcher};

    Fixture() {
        mv::test::LoadCategoryManagers(teardown);
        frame.window.resize(900, 800);
        frame.window.show();
    }

    // Files a test entry under the given primary and module. A state or country of 0 points at the
    // row that stands for "none". Tests that open the view call this first, so the rows are there
    // when it is created.
    void entry(long id, const QString& last, long state, long country, long primary = 1,
               long module = kModule) {
        db.Execute(QStringLiteral("INSERT INTO AB ([cID], [NameL], [stateID], [countryID]) "
                                  "VALUES (?, ?, ?, ?)"),
                   {qlonglong(id), last, qlonglong(state), qlonglong(country)});
        mv::test::FilePrimary(db, id, primary, module);
    }
    // A column name cannot be a bound parameter, so it is put into the statement's text; pass
    // literal column names. A missing entry also reads as 0, because an invalid QVariant converts
    // to 0.
    qlonglong column(const char* name, long id) {
        return db
            .QueryValue(
                QStringLiteral("SELECT [%1] FROM AB WHERE [cID] = ?").arg(QLatin1String(name)),
                {qlonglong(id)})
            .toLongLong();
    }
    // Returned as a QVariant so that a deleted row, which gives an invalid value, can be told from
    // a row whose name is empty.
    QVariant stateName(long id) {
        return db.QueryValue(QStringLiteral("SELECT sName FROM States WHERE stateID = ?"),
                             {qlonglong(id)});
    }
    qlonglong count(const char* sql) { return db.QueryValue(QLatin1String(sql)).toLongLong(); }

    CAddressBookView* open() {
        // The view also becomes ActiveModuleView, which is where the sheet's broadcasts arrive. A
        // test that wants to record the codes puts a RecordingView there after this call.
        view = std::make_unique<CAddressBookView>();
        ActiveModuleView = view.get();
        view->CreateView(kModule);
        view->setGeometry(0, 0, 880, 760);
        view->show();
        return view.get();
    }
    // The sheet as the frame makes it, shown on its first page.
    CVeyOptions* openSheet(int page = 0) {
        // The new sheet is built before the assignment destroys the one held until then, so a test
        // may open a second sheet without closing the first. Page pointers taken from the old
        // sheet are invalid afterwards.
        sheet =
            std::make_unique<CVeyOptions>(QStringLiteral("Address Book Options"), nullptr, page);
        sheet->show();
        return sheet.get();
    }
    // The sheet goes as the frame's command ends.
    void closeSheet(QPushButton* button) {
        // The click is handled before mouseClick returns, so the sheet has done its OK or Cancel
        // work when it is destroyed. The button and the pages go with it; fetch them again from
        // the next sheet.
        QTest::mouseClick(button, Qt::LeftButton);
        sheet.reset();
    }
    CPPLookupPage* states() { return sheet->RegionPage(); }
    CPPLookupPage* countries() { return sheet->CountryPage(); }
    void select(CPPLookupPage* page, const QString& text) {
        // An empty text finds the "none" line. The check wants exactly one match, and on failure
        // it returns from this helper alone, so the calling test carries on as a failed one.
        const auto found = page->List()->findItems(text, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(text));
        page->List()->setCurrentItem(found.first());
    }
    void typeName(CPPLookupPage* page, const QString& text) {
        // Choosing a line puts its name into the field, so without the clear the typed text would
        // be added to that name.
        page->NameEdit()->clear();
        typeInto(page->NameEdit(), text);
    }
    // The button ids differ by page. On the states page 1343 adds, 1344 deletes and 1345 saves; on
    // the countries page 1342 adds, 1343 deletes and 1344 saves. The same 1343 is therefore Add on
    // one page and Delete on the other.
    void click(CPPLookupPage* page, int button) {
        QTest::mouseClick(page->Button(button), Qt::LeftButton);
    }
    // The ids of questions and refusals alike, in the order they were shown since the log was last
    // cleared.
    QList<unsigned> asked() const {
        QList<unsigned> ids;
        for (const auto& e : messages.log()) ids << e.id;
        return ids;
    }
};

// The view's broadcasts, and the view behind them.
class RecordingView : public CMVView {
public:
    RecordingView() : CMVView(1000) {}
    bool IsEmpty() override { return false; }
    // Codes are kept in order of arrival with repeats, so a test can compare the exact sequence
    // and notice a broadcast sent twice.
    void OnBroadcast(int code) override { codes << code; }
    QList<int> codes;
};

}  // namespace

// Each test builds its own Fixture, files entries, opens a view or a recorder, and works the sheet
// through real clicks. The pages write to the database as soon as Add, Save or Delete is pressed;
// Apply, OK and Cancel decide when the view hears of it. The checks therefore look at four places:
// the tables, the page's list, the message log, and the view or the recorded codes.
class TestAddressBookOptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // When this check fails, Qt Test runs none of the test functions, so a bundle that cannot
        // be registered shows up as one clear failure.
        QVERIFY2(ResourceBundle::registerFile(QStringLiteral(MV_RES_BUNDLE)), MV_RES_BUNDLE);
    }
    void init() {
        // These are globals that outlive a Fixture. Qt Test calls init before every test function
        // and every data row, so an edit left open by one does not reach the next.
        EditMode = EditNone;
        CurrentEntryID = 0;
    }

    void statesAddedRenamedDeletedWithTheViewFollowing();
    void countriesThroughCancelStillReachTheView();
    void namesRefused_data();
    void namesRefused();
    void failedWritesChangeNothing();
    void broadcastsOnApply();
    void formChoicesSurviveADeletion();
    void favouritesListedByTheRule();
    void favouritesOpenThroughTheLauncher_data();
    void favouritesOpenThroughTheLauncher();
};

void TestAddressBookOptions::statesAddedRenamedDeletedWithTheViewFollowing() {
    Fixture f;
    f.entry(10, "Abel", 1, 0);  // Alabama
    f.entry(11, "Bell", 2, 0);  // Alaska
    f.open();
    QCOMPARE(f.view->StateList()->currentText(), QStringLiteral("Alabama"));
    f.openSheet();
    CPPLookupPage* page = f.states();
    QVERIFY(page->Initialised());
    // A page fills itself when it is first shown. The country page has not been visited, so it has
    // nothing loaded and takes no part in the broadcasts.
    QVERIFY(!f.countries()->Initialised());
    QVERIFY(!page->TempSet());
    // The empty line of "no state" first, then the seeded states by name; the first selected.
    QCOMPARE(page->List()->item(0)->text(), QString());
    QCOMPARE(page->List()->item(1)->text(), QStringLiteral("Alabama"));
    QCOMPARE(page->List()->currentRow(), 0);
    // One id for each row, the empty line included, so a row number serves as the index of its id.
    QCOMPARE(int(page->Ids().size()), page->List()->count());
    QVERIFY(!f.sheet->ApplyButton()->isEnabled());

    // Add: a new id from counter 1, the list on the new line, Apply available.
    const qlonglong next = f.count("SELECT [value] FROM Counters WHERE [index] = 1");
    // The quotes and the letters of several alphabets must come back unchanged; a name narrowed to
    // an 8-bit character set on the way would not.
    f.typeName(page, QStringLiteral("Åland \"Ö\" 東京"));
    f.click(page, 1343);
    // The counter holds the id to be given next. If it stood at 60, the new state would get 60 and
    // the counter would move to 61.
    QCOMPARE(f.count("SELECT [value] FROM Counters WHERE [index] = 1"), next + 1);
    QCOMPARE(f.stateName(next).toString(), QStringLiteral("Åland \"Ö\" 東京"));
    QCOMPARE(page->List()->currentItem()->text(), QStringLiteral("Åland \"Ö\" 東京"));
    QVERIFY(f.sheet->ApplyButton()->isEnabled());
    QVERIFY(!page->TempSet());

    // Save renames the selected row; the selection follows it to its sorted place.
    f.select(page, QStringLiteral("Alaska"));
    QCOMPARE(page->NameEdit()->text(), QStringLiteral("Alaska"));
    f.typeName(page, QStringLiteral("Zulu Land"));
    f.click(page, 1345);
    // The rename keeps id 2, so Bell's entry needs no change to show the new name later.
    QCOMPARE(f.stateName(2).toString(), QStringLiteral("Zulu Land"));
    QCOMPARE(page->List()->currentItem()->text(), QStringLiteral("Zulu Land"));
    QCOMPARE(page->NameEdit()->text(), QStringLiteral("Zulu Land"));

    // Apply: the view's list follows, the entry's state still chosen.
    QTest::mouseClick(f.sheet->ApplyButton(), Qt::LeftButton);
    QVERIFY(!f.sheet->ApplyButton()->isEnabled());
    QVERIFY(items(f.view->StateList()).contains(QStringLiteral("Åland \"Ö\" 東京")));
    QVERIFY(items(f.view->StateList()).contains(QStringLiteral("Zulu Land")));
    QVERIFY(!items(f.view->StateList()).contains(QStringLiteral("Alaska")));
    QCOMPARE(f.view->StateList()->currentText(), QStringLiteral("Alabama"));

    // Delete a state an entry uses: asked first; Cancel keeps it.
    f.select(page, QStringLiteral("Alabama"));
    // The answer has to be waiting before the click, because the question is put and answered
    // while the click is being handled.
    f.messages.setNextAnswer(IDCANCEL);
    f.click(page, 1344);
    QCOMPARE(f.asked().last(), 51450u);
    QVERIFY(f.stateName(1).isValid());
    // OK: the row goes and the entry moves to the row with id 0, in the same step.
    f.messages.setNextAnswer(IDOK);
    f.click(page, 1344);
    QVERIFY(!f.stateName(1).isValid());
    // Just the entries of the deleted state move: Abel goes from 1 to 0, while Bell keeps 2, the
    // id that was renamed above.
    QCOMPARE(f.column("stateID", 10), 0LL);
    QCOMPARE(f.column("stateID", 11), 2LL);
    QVERIFY(page->Deleted());
    // The selection falls back to the empty line and the name field follows it, so the deleted
    // name is not left there as if it still belonged to a row.
    QCOMPARE(page->List()->currentRow(), 0);
    QCOMPARE(page->NameEdit()->text(), page->List()->item(0)->text());

    // OK: the view refills its list, requeries and shows its first entry with no state.
    f.closeSheet(f.sheet->OkButton());
    QVERIFY(!items(f.view->StateList()).contains(QStringLiteral("Alabama")));
    QCOMPARE(f.view->Edit(AddressCtl::NameL)->text(), QStringLiteral("Abel"));
    // The index is checked as well as the text, because a list with nothing chosen, at index -1,
    // gives an empty text too.
    QCOMPARE(f.view->StateList()->currentIndex(), 0);
    QCOMPARE(f.view->StateList()->currentText(), QString());
    f.view->onCommand(ID_RECORD_NEXT);
    QCOMPARE(f.view->StateList()->currentText(), QStringLiteral("Zulu Land"));
}

void TestAddressBookOptions::countriesThroughCancelStillReachTheView() {
    Fixture f;
    f.entry(10, "Abel", 0, 5);  // Angola
    f.entry(11, "Bell", 0, 187);
    f.open();
    QCOMPARE(f.view->CountryList()->currentText(), QStringLiteral("Angola"));
    // Page 1 is the country page. Opening the sheet on it leaves the state page unfilled, the
    // mirror of the test above.
    f.openSheet(1);
    CPPLookupPage* page = f.countries();
    QVERIFY(page->Initialised());
    QVERIFY(!f.states()->Initialised());
    const qlonglong next = f.count("SELECT [value] FROM Counters WHERE [index] = 5");
    f.typeName(page, QStringLiteral("Atlantis"));
    f.click(page, 1342);
    // The page asks for a name and nothing more, so the other two columns get fixed values: an
    // empty abbreviation and the number 0.
    QCOMPARE(f.db.QueryRows(QStringLiteral("SELECT cAbbreviation, cName, cNumber FROM Countries "
                                           "WHERE countryID = ?"),
                            {next}),
             (QList<QVariantList>{{QString(), QStringLiteral("Atlantis"), 0}}));
    f.select(page, QStringLiteral("Angola"));
    f.messages.setNextAnswer(IDOK);
    f.click(page, 1343);
    // Abel's country goes from 5 to 0 with the deletion; Bell's 187 is another country and stays.
    QCOMPARE(f.column("countryID", 10), 0LL);
    QCOMPARE(f.column("countryID", 11), 187LL);

    // Cancel undoes nothing, and the view still hears of it: list refilled and requeried.
    f.closeSheet(f.sheet->CancelButton());
    QVERIFY(items(f.view->CountryList()).contains(QStringLiteral("Atlantis")));
    QVERIFY(!items(f.view->CountryList()).contains(QStringLiteral("Angola")));
    QCOMPARE(f.view->Edit(AddressCtl::NameL)->text(), QStringLiteral("Abel"));
    QCOMPARE(f.view->CountryList()->currentIndex(), 0);

    // A sheet closed without a change sends nothing on Cancel.
    RecordingView recorder;
    ActiveModuleView = &recorder;
    f.openSheet();
    f.closeSheet(f.sheet->CancelButton());
    QVERIFY(recorder.codes.isEmpty());
    // The recorder is a local declared after the fixture and so dies before it. The view is put
    // back first, or the global would point at a destroyed object while the fixture is torn down.
    ActiveModuleView = f.view.get();
}

// A row names the page (0 states, 1 countries), the line to choose, the button, the text of the
// name field, and the one message expected, with 0 for none. Button ids have to be read together
// with the page.
void TestAddressBookOptions::namesRefused_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("select");  // the line chosen first
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<unsigned>("message");

    // The width counts characters: 255 letters outside the basic plane fit, 256 do not.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // Each of these letters takes two UTF-16 units, so the text is 510 QChars long yet 255
    // characters. A check on QString::size() would refuse the last row below, which must be
    // accepted.
    const QString full = smile.repeated(255);
    QTest::newRow("add empty") << 0 << "Alabama" << 1343 << "" << IDS_NAME_EMPTY;
    QTest::newRow("add blanks") << 0 << "Alabama" << 1343 << "   " << IDS_NAME_EMPTY;
    QTest::newRow("save empty") << 0 << "Alabama" << 1345 << "" << IDS_NAME_EMPTY;
    QTest::newRow("add too long") << 0 << "Alabama" << 1343 << full + "x" << IDS_NAME_TOO_LONG;
    // These letters take one unit each, so 256 is one over the width whichever way it is counted.
    QTest::newRow("save too long")
        << 1 << "Angola" << 1344 << QString(256, u'e') << IDS_NAME_TOO_LONG;
    // The name is a valid one, so the refusal can come from the chosen line alone.
    QTest::newRow("rename the none row") << 0 << "" << 1345 << "Nowhere" << IDS_NONE_ROW;
    // The name field is empty here, yet the expected message is the one about the line: Delete
    // goes by the selection, not by the name.
    QTest::newRow("delete the none row") << 1 << "" << 1343 << "" << IDS_NONE_ROW;
    // At the width exactly: accepted (no message).
    QTest::newRow("add at full width") << 0 << "Alabama" << 1343 << full << 0u;
}

// Takes the row count and the names before the click and compares both after it. A refused row
// must leave the table, the Apply button and the recorder untouched; the accepted row must add one
// line and be broadcast even on Cancel.
void TestAddressBookOptions::namesRefused() {
    QFETCH(int, page);
    QFETCH(QString, select);
    QFETCH(int, button);
    QFETCH(QString, name);
    QFETCH(unsigned, message);
    Fixture f;
    f.open();
    RecordingView recorder;
    ActiveModuleView = &recorder;
    f.openSheet(page);
    CPPLookupPage* p = page == 0 ? f.states() : f.countries();
    QCOMPARE(p->NameWidth(), 255);
    f.select(p, select);
    // Set after the line is chosen, since choosing a line overwrites the field.
    p->NameEdit()->setText(name);
    const QString table = page == 0 ? QStringLiteral("States") : QStringLiteral("Countries");
    const qlonglong rows = f.db.QueryValue("SELECT COUNT(*) FROM " + table).toLongLong();
    // The count alone would miss a rename, so the joined names are kept too. Table and column come
    // from the page number and cannot be bound as parameters.
    const QString before =
        f.db.QueryValue("SELECT group_concat(" + QString(page == 0 ? "sName" : "cName") +
                        ") FROM " + table)
            .toString();
    // Cleared so that the log holds nothing but what this click shows; the checks below compare
    // the whole log.
    f.messages.clear();
    f.click(p, button);
    if (message == 0) {
        QCOMPARE(f.messages.count(), 0);
        QCOMPARE(f.db.QueryValue("SELECT COUNT(*) FROM " + table).toLongLong(), rows + 1);
        // The full 255 characters come back in the list, so nothing was cut on the way through the
        // database.
        QCOMPARE(p->List()->currentItem()->text(), name);
        f.closeSheet(f.sheet->CancelButton());
        // The row was written when Add was pressed, so Cancel still has it to tell. The code can
        // be fixed because the one accepted data row is on the states page.
        QCOMPARE(recorder.codes, QList<int>{Broadcast::StatesChanged});
        ActiveModuleView = f.view.get();
        return;
    }
    QCOMPARE(f.asked(), QList<unsigned>{message});
    QCOMPARE(f.messages.last().flags, unsigned(MB_OK | MB_ICONSTOP));
    // The text has to name the limit, so that the user knows how far to shorten the name.
    if (message == IDS_NAME_TOO_LONG)
        QVERIFY2(f.messages.last().text.contains(QStringLiteral("255")),
                 qPrintable(f.messages.last().text));
    QCOMPARE(f.db.QueryValue("SELECT COUNT(*) FROM " + table).toLongLong(), rows);
    QCOMPARE(f.db.QueryValue("SELECT group_concat(" + QString(page == 0 ? "sName" : "cName") +
                             ") FROM " + table)
                 .toString(),
             before);
    QVERIFY(!f.sheet->ApplyButton()->isEnabled());
    f.closeSheet(f.sheet->CancelButton());
    QVERIFY(recorder.codes.isEmpty());
    ActiveModuleView = f.view.get();
}

// Triggers make SQLite refuse one statement of a write that has several. RAISE(ABORT) undoes the
// statement it stops but leaves the transaction open, so earlier statements are undone only if the
// page rolls the whole transaction back. The checks look for such leftovers.
void TestAddressBookOptions::failedWritesChangeNothing() {
    Fixture f;
    f.entry(10, "Abel", 1, 0);
    f.open();
    RecordingView recorder;
    ActiveModuleView = &recorder;
    mv::test::DriverErrorRecorder driver;
    f.openSheet();
    CPPLookupPage* page = f.states();
    const QStringList shown = lines(page->List());

    // The entries cannot be changed: the state stays with its entry, the list as it was.
    f.db.Execute(
        QStringLiteral("CREATE TRIGGER no_ab BEFORE UPDATE ON AB BEGIN "
                       "SELECT RAISE(ABORT, 'entries are locked'); END"));
    f.select(page, QStringLiteral("Alabama"));
    f.messages.clear();
    f.messages.setNextAnswer(IDOK);
    f.click(page, 1344);
    // One failure, reported once, although the deletion concerns both the entries and the states.
    QCOMPARE(driver.shown.size(), 1);
    QVERIFY(driver.shown.last().text.contains(QStringLiteral("entries are locked")));
    // Deleting moves Abel to state 0 and removes state 1. With the entry locked neither may
    // happen; if the state went alone, Abel would point at a row that no longer exists.
    QCOMPARE(f.stateName(1).toString(), QStringLiteral("Alabama"));
    QCOMPARE(f.column("stateID", 10), 1LL);
    QCOMPARE(lines(page->List()), shown);
    QVERIFY(!page->Deleted());
    QVERIFY(!page->TempSet());

    // A refused new row gives its id back.
    f.db.Execute(
        QStringLiteral("CREATE TRIGGER no_state BEFORE INSERT ON States BEGIN "
                       "SELECT RAISE(ABORT, 'states are locked'); END"));
    const qlonglong next = f.count("SELECT [value] FROM Counters WHERE [index] = 1");
    f.typeName(page, QStringLiteral("Nowhere"));
    f.click(page, 1343);
    QVERIFY(f.messages.last().text.contains(QStringLiteral("states are locked")));
    // Taking the id and inserting the row belong together. If the counter stood at 60 and kept a
    // step to 61 after the refused insert, id 60 would be lost.
    QCOMPARE(f.count("SELECT [value] FROM Counters WHERE [index] = 1"), next);
    QCOMPARE(lines(page->List()), shown);

    // Nothing was written: closing tells nobody.
    QVERIFY(!f.sheet->ApplyButton()->isEnabled());
    f.closeSheet(f.sheet->CancelButton());
    QVERIFY(recorder.codes.isEmpty());
    ActiveModuleView = f.view.get();
}

void TestAddressBookOptions::broadcastsOnApply() {
    Fixture f;
    RecordingView recorder;
    ActiveModuleView = &recorder;
    // OK without a change still tells the view of each page shown.
    f.openSheet();
    f.closeSheet(f.sheet->OkButton());
    QCOMPARE(recorder.codes, QList<int>{Broadcast::StatesChanged});
    recorder.codes.clear();
    f.openSheet();
    f.sheet->SetActivePage(1);
    f.sheet->SetActivePage(2);
    f.closeSheet(f.sheet->OkButton());
    // Three pages were shown but two codes arrive, states before countries: the favourites page on
    // index 2 edits no list and adds no code of its own.
    QCOMPARE(recorder.codes, (QList<int>{Broadcast::StatesChanged, Broadcast::CountriesChanged}));

    // A deletion on the country page stays told on every apply after it, a later add too;
    // after an Apply, Cancel has nothing more to tell.
    recorder.codes.clear();
    f.openSheet(1);
    CPPLookupPage* page = f.countries();
    f.select(page, QStringLiteral("Angola"));
    f.messages.setNextAnswer(IDOK);
    f.click(page, 1343);
    QTest::mouseClick(f.sheet->ApplyButton(), Qt::LeftButton);
    // The deletion code takes the place of CountriesChanged; the two are not sent together.
    QCOMPARE(recorder.codes, QList<int>{Broadcast::CountryDeleted});
    f.typeName(page, QStringLiteral("Atlantis"));
    f.click(page, 1342);
    f.closeSheet(f.sheet->OkButton());
    // The first code is from Apply, the second from OK after Atlantis was added. On its own that
    // add would give CountriesChanged, but the sheet remembers the deletion for as long as it
    // lives.
    QCOMPARE(recorder.codes, (QList<int>{Broadcast::CountryDeleted, Broadcast::CountryDeleted}));
    recorder.codes.clear();
    f.openSheet();
    f.typeName(f.states(), QStringLiteral("Nowhere"));
    f.click(f.states(), 1343);
    QTest::mouseClick(f.sheet->ApplyButton(), Qt::LeftButton);
    f.closeSheet(f.sheet->CancelButton());
    // A new sheet starts without that memory. Apply sends the one code, and the Cancel after it
    // adds nothing.
    QCOMPARE(recorder.codes, QList<int>{Broadcast::StatesChanged});
    // This test opens no view, so there is none to put back; null keeps the global from pointing
    // at the recorder once it is gone.
    ActiveModuleView = nullptr;
}

void TestAddressBookOptions::formChoicesSurviveADeletion() {
    Fixture f;
    f.entry(10, "Abel", 2, 0);
    f.entry(11, "Bell", 3, 0);
    f.open();
    // The shown entry has typed changes and keeps its state (Alaska) while another state
    // (Arizona) goes: the save question takes the form over against the old choice.
    f.view->Edit(AddressCtl::City)->setFocus();
    // The typed city makes the entry a changed one, so the view has to ask about saving before it
    // can requery.
    typeInto(f.view->Edit(AddressCtl::City), QStringLiteral("Oslo"));
    f.openSheet();
    f.select(f.states(), QStringLiteral("Arizona"));
    f.messages.setNextAnswer(IDOK);  // delete
    f.click(f.states(), 1344);
    // The second answer is for a question that comes later than the first: the view puts it when
    // OK broadcasts the deletion, not when the state is deleted.
    f.messages.setNextAnswer(IDOK);  // save the changes
    f.closeSheet(f.sheet->OkButton());
    QCOMPARE(f.asked().last(), 51468u);
    // Abel's save writes Alaska's id 2 again, while Bell had Arizona, id 3, and was moved to 0 by
    // the deletion.
    QCOMPARE(f.column("stateID", 10), 2LL);
    QCOMPARE(f.column("stateID", 11), 0LL);
    QCOMPARE(f.db.QueryValue(QStringLiteral("SELECT City FROM AB WHERE cID = 10")).toString(),
             QStringLiteral("Oslo"));
    QCOMPARE(f.view->StateList()->currentText(), QStringLiteral("Alaska"));

    // A new entry that chose the state now deleted is saved with no state, never its old id.
    f.messages.setNextAnswer(IDOK);
    f.view->onCommand(RecordCmd::New);
    QCOMPARE(EditMode, EditAdding);
    typeInto(f.view->Edit(AddressCtl::NameL), QStringLiteral("Cole"));
    const int alaska = f.view->StateList()->findText(QStringLiteral("Alaska"));
    f.view->StateList()->setCurrentIndex(alaska);
    // Changing the index from code does not send the activated signal of a user's choice, so the
    // view's handler is called directly.
    f.view->OnStateChange(alaska);
    // Taken while the view's set stands on the new entry; the save and requery at the end may
    // leave it on another one.
    const long newId = f.view->Set()->m_cID;
    f.openSheet();
    f.select(f.states(), QStringLiteral("Alaska"));
    f.messages.setNextAnswer(IDOK);  // delete
    // The new entry is still unsaved, so its choice lives in the form, out of reach of the step
    // that moves stored entries to 0. A choice remembered as a row number would now mean the state
    // that moved up into Alaska's place.
    f.click(f.states(), 1344);
    f.messages.setNextAnswer(IDOK);  // save the new entry
    f.closeSheet(f.sheet->OkButton());
    QCOMPARE(f.asked().last(), 51467u);
    QCOMPARE(f.column("stateID", newId), 0LL);
    // Looks over the whole table, so it covers Abel too, whose state 2 has just been deleted.
    QCOMPARE(f.count("SELECT COUNT(*) FROM AB WHERE stateID NOT IN (SELECT stateID FROM States)"),
             0LL);
}

// The rule, as the rows spell it out: the entry is filed under primary 2 of module 1, and it has
// either an FTP address or a web address together with a company name.
void TestAddressBookOptions::favouritesListedByTheRule() {
    Fixture f;
    auto fav = [&](long id, const QString& company, const QString& url, const QString& ftp,
                   long primary = 2, long module = kModule) {
        f.entry(id, QStringLiteral("N%1").arg(id), 0, 0, primary, module);
        f.db.Execute(QStringLiteral("UPDATE AB SET Company = ?, URL = ?, FTP = ? WHERE cID = ?"),
                     {company, url, ftp, qlonglong(id)});
    };
    fav(10, "Zeta", "www.zeta.example", "");  // company and web address
    fav(11, "", "", "ftp.files.example");     // FTP only: an empty line
    fav(12, "", "www.nobody.example", "");    // web address, no company: not listed
    fav(13, "Beta", "https://beta.example", "ftp.beta.example");  // both: the web address
    fav(14, "Gamma", "", "");                                     // nothing to open
    fav(15, "Other", "www.other.example", "", 2, 2);              // primary 2 of the notepad
    fav(16, "Plain", "www.plain.example", "", 1);                 // another primary
    fav(17, "<b>Bold</b> %1", "http://bold.example", "");         // shown as typed
    f.openSheet(2);
    CPPInetFav* page = f.sheet->InetFavPage();
    QVERIFY(page->Initialised());
    // Sorted by company: the empty name first, then "<", which comes before the letters. The tags
    // and the %1 are plain text here and must be neither rendered nor filled in.
    QCOMPARE(lines(page->List()), (QStringList{"", "<b>Bold</b> %1", "Beta", "Zeta"}));
    QStringList targets;
    for (const auto& e : page->Favourites()) targets << e.target;
    // In the same order as the lines, so a row number finds its target: row 2 is Beta, which opens
    // its web address although it has an FTP address as well.
    QCOMPARE(targets, (QStringList{"ftp.files.example", "http://bold.example",
                                   "https://beta.example", "www.zeta.example"}));
    QCOMPARE(page->List()->currentRow(), 0);
    QCOMPARE(page->Favourites()[2].position, 2);

    // Nothing to list: an empty list, and the button does nothing.
    f.db.Execute(QStringLiteral("DELETE FROM Primary_Relation"));
    // The sheet is opened again because a page reads its list when it is first shown. The entries
    // are still in AB; with their filing gone, none belongs to primary 2.
    f.openSheet(2);
    QCOMPARE(f.sheet->InetFavPage()->List()->count(), 0);
    f.messages.clear();
    QTest::mouseClick(f.sheet->InetFavPage()->OpenButton(), Qt::LeftButton);
    QVERIFY(f.launcher.starts().isEmpty());
    QCOMPARE(f.messages.count(), 0);
}

void TestAddressBookOptions::favouritesOpenThroughTheLauncher_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("ftp");
    QTest::addColumn<QString>("opened");  // empty: refused with a message
    QTest::newRow("www") << "www.example.com/a b"
                         << ""
                         << "http://www.example.com/a%20b";
    // The start is recognised whatever its case, while the host keeps its capitals and the port is
    // carried over.
    QTest::newRow("WWW with a port") << "WWW.example.com:8080"
                                     << ""
                                     << "http://www.example.com:8080";
    QTest::newRow("ftp.") << ""
                          << "ftp.example.com/pub"
                          << "ftp://ftp.example.com/pub";
    QTest::newRow("web before FTP") << "https://secure.example"
                                    << "ftp.example.com"
                                    << "https://secure.example";
    QTest::newRow("a scheme of its own") << ""
                                         << "sftp://files.example"
                                         << "sftp://files.example";
    // Neither a scheme nor a known start, so the page shows its message instead of guessing http.
    QTest::newRow("no scheme, no known start") << "example.com"
                                               << ""
                                               << "";
    // Having a scheme is not enough: mailto and file are refused, while sftp above is accepted.
    QTest::newRow("mail") << "mailto:a@example.com"
                          << ""
                          << "";
    QTest::newRow("a local file") << "file:///etc/passwd"
                                  << ""
                                  << "";
    QTest::newRow("an option") << ""
                               << "-oProxyCommand=x"
                               << "";
}

void TestAddressBookOptions::favouritesOpenThroughTheLauncher() {
    QFETCH(QString, url);
    QFETCH(QString, ftp);
    QFETCH(QString, opened);
    Fixture f;
    f.entry(10, "Abel", 0, 0, 2);
    // The company is filled in for every data row, since an entry with just a web address would
    // not be listed without one and there would be no line to open.
    f.db.Execute(QStringLiteral("UPDATE AB SET Company = 'Acme', URL = ?, FTP = ? WHERE cID = 10"),
                 {url, ftp});
    f.openSheet(2);
    CPPInetFav* page = f.sheet->InetFavPage();
    QCOMPARE(page->List()->count(), 1);
    f.messages.clear();
    QTest::mouseClick(page->OpenButton(), Qt::LeftButton);
    if (opened.isEmpty()) {
        QVERIFY(f.launcher.starts().isEmpty());
        QCOMPARE(f.asked(), QList<unsigned>{61530u});
        return;
    }
    QCOMPARE(f.launcher.starts().size(), 1);
    // The whole address has to be the single argument; the space in the first row, already turned
    // into %20, must not split it in two.
    QCOMPARE(f.launcher.starts().first().args, QStringList{opened});
    QCOMPARE(f.messages.count(), 0);
}

QTEST_MAIN(TestAddressBookOptions)
#include "tst_addressbook_options.moc"
