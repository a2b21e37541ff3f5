/*
 * Runs the category code against a database filled by each Fixture. Managers load a module's
 * primaries and secondaries, fill the two lists of the bar and hold the current choice; the apply
 * tests change a list and record the broadcast codes that follow; the filter tests turn category
 * ids into SQL and run it on rows filed in several modules. Managers, current record ids and the
 * active view are program-wide, so init() resets the ids before each test, a Fixture reloads the
 * managers, and an ActiveView clears the view pointer when its scope ends.
 */
#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

#include "categories/CCategoryManager.h"
#include "categories/CategoryApply.h"
#include "categories/CategoryBar.h"
#include "categories/CategoryFilters.h"
#include "data/CCallSet.h"
#include "data/CJournalSet.h"
#include "data/CNounFarmSet.h"
#include "data/CNounSet.h"
#include "data/CVerbFarmSet.h"
#include "data/CVerbSet.h"
#include "data/CategoryContext.h"
#include "data/CurrentIds.h"
#include "data/ErrorSink.h"
#include "platform/db/Database.h"
#include "support/CategoryManagers.h"
#include "support/DataFakes.h"
#include "support/FakeCategoryBar.h"
#include "support/Fixtures.h"
#include "support/Rows.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

using mv::db::Database;

namespace {

using TestBar = mv::test::FakeCategoryBar;

// A module view that records the broadcasts it receives.
struct RecordingView : CMVView {
    // The module id is set by hand, as the code under test uses it to pick the manager for the
    // active view.
    explicit RecordingView(int module) : CMVView(0) { ModuleId = module; }
    bool IsEmpty() override { return true; }
    void OnBroadcast(int code) override { received << code; }
    QList<int> received;
};

// Makes a view the active one for a scope.
struct ActiveView {
    RecordingView view;
    // The global points into this object, so the ActiveView must stay alive for as long as
    // broadcasts are expected.
    explicit ActiveView(int module) : view(module) { ActiveModuleView = &view; }
    // Runs before the view member is destroyed, so the global does not dangle. It goes back to
    // null and not to an earlier view, so two of these scopes cannot be nested.
    ~ActiveView() { ActiveModuleView = nullptr; }
};

// Keeps the order of the list, because the tests compare positions as well as names.
QStringList itemsOf(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
}

QStringList itemsOf(const QListWidget& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.item(i)->text();
    return out;
}

// A database made by the shipped schema and seed code, categories of several modules, the
// managers reloaded on it and a bar for them to fill.
//   module 1: primaries 3 Work, 4 Family; secondaries of 3: 10 Clients, 11 Accounts,
//             12 Zeta; of 4: 13 Cousins, 14 Aunts, 15 Uncles; of 0: 16 Loose
//   module 2: primary 5 Books, secondary 20 Novels of 5
//   module 7: no categories of its own
struct Fixture : mv::test::ViewFixture {
    // The managers get a pointer to this bar when they are loaded, so its two lists show what they
    // filled and selected.
    TestBar bar;

    // The rows go in before the managers are loaded, because loading is what reads them. A test
    // that adds categories afterwards has to load or requery again to see them. Own primaries
    // start at 3, since the seed data already uses 0, 1 and 2 for the built-in ones.
    Fixture() {
        primary(3, 1, "Work");
        primary(4, 1, "Family");
        primary(5, 2, "Books");
        secondary(3, 10, 1, "Clients");
        secondary(3, 11, 1, "Accounts");
        secondary(3, 12, 1, "Zeta");
        secondary(4, 13, 1, "Cousins");
        secondary(4, 14, 1, "Aunts");
        secondary(4, 15, 1, "Uncles");
        secondary(0, 16, 1, "Loose");
        secondary(5, 20, 2, "Novels");
        mv::test::SetCurrentIds(7);  // as init() left them before the program state was reset
        // As the frame reloads them after a login.
        static constexpr int kReload[] = {1, 2, 3, 7, 6, 8};
        mv::test::LoadCategoryManagers(teardown, &bar, kReload);
    }

    void primary(long id, long module, const char* name) {
        mv::test::InsertPrimary(db, id, module, QString::fromUtf8(name));
    }
    // The parent primary comes first, then the secondary's own id: secondary(3, 10, 1, "Clients")
    // puts Clients, id 10, under Work. A parent of 0 makes a secondary that belongs to no named
    // primary, as with Loose.
    void secondary(long p, long id, long module, const char* name) {
        mv::test::InsertSecondary(db, p, id, module, QString::fromUtf8(name));
    }
    // Links a record to a primary within one module. The module is part of the link because record
    // ids repeat between tables: record 106 can be both a note and a diary entry.
    void filePrimary(long owner, long p, long module) {
        mv::test::FilePrimary(db, owner, p, module);
    }
    // The link also stores the primary under which the secondary was chosen, so (103, 0, 9, 2) and
    // (103, 5, 9, 2) are different filings. The view filters depend on that difference.
    void fileSecondary(long owner, long p, long s, long module) {
        mv::test::FileSecondary(db, owner, p, s, module);
    }
};

// One text per node as primary:position:secondary:name. "3:2:10:Clients" is the second entry under
// primary 3, with id 10.
QStringList secondaryNodes(const CCategoryManager& m) {
    QStringList out;
    for (const CategoryNode& n : m.SecondaryNodes())
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(n.primaryID)
                   .arg(n.index)
                   .arg(n.secondaryID)
                   .arg(n.name);
    return out;
}

// One text per node as position:id:name, with the position first, unlike the secondary form.
// "4:3:Work" is entry 4 of the list, with id 3.
QStringList primaryNodes(const CCategoryManager& m) {
    QStringList out;
    for (const CategoryNode& n : m.PrimaryNodes())
        out << QStringLiteral("%1:%2:%3").arg(n.index).arg(n.primaryID).arg(n.name);
    return out;
}

// The cIDs a record set finds under a filter, in cID order.
QList<int> idsUnder(mv::db::RecordSet& set, const qint32& cid, const QString& filter) {
    // The cid parameter must refer to the set's own m_cID field. Moving through the set refills
    // that field, so reading the reference gives the id of the current row; a copy would repeat
    // one value. Filter and sort are set before Open because the query is built there.
    set.m_strFilter = filter;
    set.m_strSort = QStringLiteral("[cID]");
    set.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM ") + set.GetDefaultSQL());
    QList<int> out;
    for (; !set.IsEOF(); set.MoveNext()) out << cid;
    set.Close();
    return out;
}

// Takes the first column as the id and sorts the result, since the report queries have no ORDER BY
// and their row order is not fixed.
QList<int> idsOfQuery(Database& db, const QString& sql) {
    QList<int> out;
    for (const auto& row : db.QueryRows(sql)) out << row.value(0).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

// The inner joins drop an address whose state or country has no matching row, so test rows need
// ids that exist in both tables. The statement has no WHERE of its own, so a category condition is
// attached with that keyword.
const QString kAbBase = QStringLiteral(
    "SELECT AB.`cID`, AB.`NameF`, AB.`NameM`, AB.`NameL`, AB.`Adr1`, AB.`Adr2`, AB.`Adr3`, "
    "AB.`City`, AB.`Zip`, AB.`Company`, AB.`Title`, AB.`PWExt`, AB.`EMAIL`, AB.`Login`, "
    "AB.`Password`, AB.`URL`, AB.`Notes`, AB.`FTP`, AB.`HAC`, AB.`PH`, AB.`WAC`, AB.`PW`, "
    "AB.`MAC`, AB.`PM`, AB.`PAC`, AB.`PP`, AB.`OAC`, AB.`PO`, AB.`FH`, AB.`FW`, AB.`FO`, "
    "AB.`AcctNbr`, AB.`IdNumber`, Countries.`cName`, States.`sName` FROM (`AB` AB INNER JOIN "
    "`Countries` Countries ON AB.`countryID` = Countries.`countryID`) INNER JOIN `States` "
    "States ON AB.`stateID` = States.`stateID`");

}  // namespace

class TestCategories : public QObject {
    Q_OBJECT
private slots:
    // Gives the current record ids a value other than 0, so that a test can tell a cleared id from
    // an untouched one. The show-button test builds no Fixture and relies on this alone.
    void init() { mv::test::SetCurrentIds(7); }

    // ---- managers
    void managersByModule();
    void loadsModuleCategories_data();
    void loadsModuleCategories();
    void refreshWithPrimaryZero();
    void listsFollowTheModule();
    void lookups_data();
    void lookups();
    void duplicateNamesGiveFirstInListOrder();
    void selectUnknownChangesNothing();
    void listBoxes();
    void requery();
    void openFailureReported();
    void contextReadsManagers();

    // ---- apply flow
    void listChangeUpdatesManagerAndBroadcasts();
    void showButton_data();
    void showButton();
    void activeViewGetsTheBroadcasts();
    void newRecordsFiledUnderActiveManager();

    // ---- filters
    void viewFilterText_data();
    void viewFilterText();
    void viewFilterSelectsRows_data();
    void viewFilterSelectsRows();
    void communicationsFilterSelectsRows_data();
    void communicationsFilterSelectsRows();
    void reportConditionText();
    void addressBookReportSelectsRows_data();
    void addressBookReportSelectsRows();
    void appointmentReportSelectsRows_data();
    void appointmentReportSelectsRows();
};

// ---------------------------------------------------------------- managers

void TestCategories::managersByModule() {
    // Modules without categories, and numbers outside the range, give null and not some default
    // manager. Callers have to test for it.
    for (int module : {0, 4, 5, 9, -1})
        QVERIFY2(!CategoryManagerForModule(module), qPrintable(QString::number(module)));
    // The managers lie in the array in this loop's order, so module 6 has slot 3 and module 8 slot
    // 5. The mapping already works before any manager is loaded.
    int i = 0;
    for (int module : {1, 2, 3, 6, 7, 8})
        QCOMPARE(CategoryManagerForModule(module), &CategoryManagers[i++]);
    Fixture f;
    // Once loaded, each manager also carries the number of the module it is looked up by.
    for (int module : {1, 2, 3, 6, 7, 8})
        QCOMPARE(CategoryManagerForModule(module)->ModuleID, module);
}

void TestCategories::loadsModuleCategories_data() {
    QTest::addColumn<int>("module");
    QTest::addColumn<QStringList>("primaries");
    QTest::addColumn<QStringList>("secondaries");
    // Built-ins are shared and sorted by name among the module's own; secondaries sorted by
    // primary then name, numbered from 1 again for each primary.
    QTest::newRow("address book") << 1
                                  << QStringList{"0:0:All Records", "1:1:Default", "2:4:Family",
                                                 "3:2:Internet Favorites", "4:3:Work"}
                                  << QStringList{"0:1:16:Loose",   "3:1:11:Accounts",
                                                 "3:2:10:Clients", "3:3:12:Zeta",
                                                 "4:1:14:Aunts",   "4:2:13:Cousins",
                                                 "4:3:15:Uncles"};
    QTest::newRow("notepad") << 2
                             << QStringList{"0:0:All Records", "1:5:Books", "2:1:Default",
                                            "3:2:Internet Favorites"}
                             << QStringList{"5:1:20:Novels"};
    // With no secondaries the expected list is empty, which makes this the row where the secondary
    // set must report itself empty.
    QTest::newRow("diary, nothing of its own")
        << 7 << QStringList{"0:0:All Records", "1:1:Default", "2:2:Internet Favorites"}
        << QStringList{};
}

void TestCategories::loadsModuleCategories() {
    QFETCH(int, module);
    QFETCH(QStringList, primaries);
    QFETCH(QStringList, secondaries);
    Fixture f;
    const CCategoryManager& m = *CategoryManagerForModule(module);
    QCOMPARE(primaryNodes(m), primaries);
    QCOMPARE(secondaryNodes(m), secondaries);
    // The flag belongs to the record set and not to the node list, so it is checked separately
    // from the nodes.
    QCOMPARE(m.SecondarySet()->m_bEmpty, secondaries.isEmpty());
}

void TestCategories::refreshWithPrimaryZero() {
    Fixture f;
    CCategoryManager& m = *CategoryManagerForModule(1);
    // The spies are attached before Refresh, so they would catch a signal sent while the lists are
    // being filled or selected.
    QSignalSpy primaryChanged(&f.bar.primary, &QComboBox::currentIndexChanged);
    QSignalSpy secondaryChanged(&f.bar.secondary, &QComboBox::currentIndexChanged);
    // No primary has been chosen yet, so this starts from 0. The secondary list gets Loose, the
    // one secondary of primary 0, and then Default becomes current. List and current primary
    // therefore differ until the secondary list is refreshed again.
    m.Refresh();
    // The secondary list is filled for primary 0, before primary 1 becomes current.
    QCOMPARE(itemsOf(f.bar.secondary), (QStringList{"All Records Select", "Loose"}));
    QCOMPARE(itemsOf(f.bar.primary),
             (QStringList{"All Records", "Default", "Family", "Internet Favorites", "Work"}));
    QCOMPARE(m.CurrentPrimaryID, 1);
    QCOMPARE(m.CurrentPrimaryIndex, 1);
    QCOMPARE(m.CurrentPrimaryName, QStringLiteral("Default"));
    // The widget has to agree with the manager: entry 1 is Default, which here also has id 1.
    QCOMPARE(f.bar.primary.currentIndex(), 1);
    QCOMPARE(m.CurrentSecondaryID, 0);
    QCOMPARE(m.CurrentSecondaryName, QStringLiteral("All Records Select"));
    QCOMPARE(f.bar.secondary.currentIndex(), 0);
    // Code fills and selects without a word to the frame's handlers.
    QCOMPARE(primaryChanged.count() + secondaryChanged.count(), 0);
}

void TestCategories::listsFollowTheModule() {
    Fixture f;
    CCategoryManager& ab = *CategoryManagerForModule(1);
    CCategoryManager& notes = *CategoryManagerForModule(2);
    ab.Refresh();
    // The order matters: the primary decides which secondaries can be chosen, and the list must
    // hold them before one can be selected in it. Under Work the entries are Accounts, Clients and
    // Zeta after the fixed first one, so id 12 is entry 3.
    ab.SelectPrimaryById(3);
    ab.RefreshSecondary();
    ab.SelectSecondaryById(12);
    QCOMPARE(f.bar.secondary.currentIndex(), 3);

    // Both managers fill the same bar. The notepad has no secondary under primary 0, so just the
    // fixed first entry is left.
    notes.Refresh();
    QCOMPARE(itemsOf(f.bar.primary),
             (QStringList{"All Records", "Books", "Default", "Internet Favorites"}));
    QCOMPARE(itemsOf(f.bar.secondary), QStringList{"All Records Select"});

    // The choice is kept in the manager and not in the widgets, so it comes back after another
    // module has used the bar. A primary other than 0 is kept by Refresh; it is not replaced by
    // Default.
    ab.Refresh();
    QCOMPARE(itemsOf(f.bar.secondary),
             (QStringList{"All Records Select", "Accounts", "Clients", "Zeta"}));
    QCOMPARE(f.bar.primary.currentText(), QStringLiteral("Work"));
    QCOMPARE(f.bar.secondary.currentText(), QStringLiteral("Zeta"));
    QCOMPARE(ab.CurrentSecondaryID, 12);
    QCOMPARE(ab.CurrentSecondaryIndex, 3);
    QCOMPARE(ab.CurrentPrimaryID, 3);
}

void TestCategories::lookups_data() {
    // Arguments and results travel as text so that one table serves lookups by number and by name.
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    // Current primary 3 (Work) of module 1.
    QTest::newRow("secondary at 0") << "SecondaryIdAt"
                                    << "0"
                                    << "0";
    // Positions follow the sorted names: 1 is Accounts with id 11, 2 is Clients with id 10.
    QTest::newRow("secondary at 2") << "SecondaryIdAt"
                                    << "2"
                                    << "10";
    // Work has three secondaries, so position 4 is one past the end. The answer 0 is also what
    // position 0 gives, so callers cannot tell the two apart by the result.
    QTest::newRow("secondary at 4: none") << "SecondaryIdAt"
                                          << "4"
                                          << "0";
    QTest::newRow("secondary by name") << "SecondaryIdByName"
                                       << "Zeta"
                                       << "12";
    // Aunts exists in the module but under Family. Secondary lookups see just the secondaries of
    // the current primary.
    QTest::newRow("secondary of another primary") << "SecondaryIdByName"
                                                  << "Aunts"
                                                  << "0";
    QTest::newRow("secondary by name, case matters") << "SecondaryIdByName"
                                                     << "zeta"
                                                     << "0";
    QTest::newRow("secondary name") << "SecondaryName"
                                    << "11"
                                    << "Accounts";
    QTest::newRow("secondary name of another primary") << "SecondaryName"
                                                       << "14"
                                                       << "";
    QTest::newRow("primary at 4") << "PrimaryIdAt"
                                  << "4"
                                  << "3";
    QTest::newRow("primary at 9: none") << "PrimaryIdAt"
                                        << "9"
                                        << "0";
    QTest::newRow("primary by name") << "PrimaryIdByName"
                                     << "Family"
                                     << "4";
    QTest::newRow("primary by name, case matters") << "PrimaryIdByName"
                                                   << "work"
                                                   << "0";
    QTest::newRow("primary of another module") << "PrimaryIdByName"
                                               << "Books"
                                               << "0";
    // The list runs All Records, Default, Family, so the primary with id 4 is at position 2.
    QTest::newRow("index of primary 4") << "PrimaryIndexOf"
                                        << "4"
                                        << "2";
    QTest::newRow("index of built-in 2") << "PrimaryIndexOf"
                                         << "2"
                                         << "3";
    // An unknown id gives -1 here and not 0, because 0 is the valid position of All Records.
    QTest::newRow("index of unknown") << "PrimaryIndexOf"
                                      << "99"
                                      << "-1";
    QTest::newRow("primary name") << "PrimaryName"
                                  << "0"
                                  << "All Records";
    // Primary 5 exists, but in the notepad module, so this manager answers with an empty name.
    QTest::newRow("primary name unknown") << "PrimaryName"
                                          << "5"
                                          << "";
}

void TestCategories::lookups() {
    QFETCH(QString, lookup);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    Fixture f;
    CCategoryManager& m = *CategoryManagerForModule(1);
    // Needed by the secondary lookups, which work within the current primary; the primary lookups
    // do not depend on it.
    m.SelectPrimaryById(3);
    // For a name such as "Zeta" this gives 0, which does no harm because the lookups by name use
    // the argument itself.
    const long n = argument.toLong();
    QString got;
    if (lookup == "SecondaryIdAt")
        got = QString::number(m.SecondaryIdAt(n));
    else if (lookup == "SecondaryIdByName")
        got = QString::number(m.SecondaryIdByName(argument));
    else if (lookup == "SecondaryName")
        got = m.SecondaryName(n);
    else if (lookup == "PrimaryIdAt")
        got = QString::number(m.PrimaryIdAt(n));
    else if (lookup == "PrimaryIdByName")
        got = QString::number(m.PrimaryIdByName(argument));
    else if (lookup == "PrimaryIndexOf")
        got = QString::number(m.PrimaryIndexOf(n));
    else if (lookup == "PrimaryName")
        got = m.PrimaryName(n);
    else
        QFAIL("unknown lookup");
    QCOMPARE(got, expected);
}

void TestCategories::duplicateNamesGiveFirstInListOrder() {
    Fixture f;
    // A second Work and a second Clients are added after the fixture loaded the managers, so Init
    // and Load have to run again before the nodes contain them.
    f.primary(8, 1, "Work");
    f.secondary(3, 17, 1, "Clients");
    CCategoryManager& m = *CategoryManagerForModule(1);
    m.Init(1);
    m.Load();
    // The expected ids are read from the loaded nodes and not written out, because sorting by name
    // does not say which of two equal names comes first. The lookup has to agree with whichever
    // order the list has.
    QList<long> works, clients;
    for (const CategoryNode& n : m.PrimaryNodes())
        if (n.name == "Work") works << n.primaryID;
    // Secondary lookups need a current primary, and both entries named Clients lie under primary
    // 3, not under the new primary 8.
    m.SelectPrimaryById(3);
    for (const CategoryNode& n : m.SecondaryNodes())
        if (n.primaryID == 3 && n.name == "Clients") clients << n.secondaryID;
    QCOMPARE(works.size(), 2);
    QCOMPARE(clients.size(), 2);
    QCOMPARE(m.PrimaryIdByName("Work"), works.first());
    QCOMPARE(m.SecondaryIdByName("Clients"), clients.first());
}

void TestCategories::selectUnknownChangesNothing() {
    Fixture f;
    CCategoryManager& m = *CategoryManagerForModule(1);
    m.Refresh();
    m.SelectPrimaryById(4);
    m.RefreshSecondary();
    m.SelectSecondaryById(14);
    // Captures by reference, so each call reads the manager and the widgets afresh. Including both
    // sides shows a rejected selection that changed just one of them.
    const auto state = [&] {
        return QStringList{QString::number(m.CurrentPrimaryID),
                           QString::number(m.CurrentPrimaryIndex),
                           m.CurrentPrimaryName,
                           QString::number(m.CurrentSecondaryID),
                           QString::number(m.CurrentSecondaryIndex),
                           m.CurrentSecondaryName,
                           QString::number(f.bar.primary.currentIndex()),
                           QString::number(f.bar.secondary.currentIndex())};
    };
    const QStringList before = state();
    // Makes sure the start is a real choice, with no value at 0; otherwise a selection that
    // wrongly reset something could go unnoticed.
    QCOMPARE(before, (QStringList{"4", "2", "Family", "14", "1", "Aunts", "2", "1"}));
    m.SelectPrimaryById(5);  // another module's primary
    // The list has five primaries, so the valid positions are 0 to 4.
    m.SelectPrimaryByIndex(9);
    m.SelectSecondaryById(10);  // a secondary of another primary
    // Family has three secondaries, which makes 4 the first position past the end.
    m.SelectSecondaryByIndex(4);
    QCOMPARE(state(), before);
    // By index the list is left to the user's own choice.
    m.SelectSecondaryByIndex(3);
    QCOMPARE(m.CurrentSecondaryID, 15);
    QCOMPARE(f.bar.secondary.currentIndex(), 1);
}

void TestCategories::listBoxes() {
    Fixture f;
    CCategoryManager& m = *CategoryManagerForModule(1);
    QListWidget secondaries, primaries;
    m.FillSecondaryListBox(&secondaries);  // primary 0: no secondaries, not even its own
    QCOMPARE(itemsOf(secondaries), QStringList{"All Records Select"});
    m.SelectPrimaryById(4);
    // The box is emptied first so that the comparison sees the second fill alone.
    secondaries.clear();
    m.FillSecondaryListBox(&secondaries);
    QCOMPARE(itemsOf(secondaries),
             (QStringList{"All Records Select", "Aunts", "Cousins", "Uncles"}));
    m.FillPrimaryListBox(&primaries);
    QCOMPARE(itemsOf(primaries),
             (QStringList{"All Records", "Default", "Family", "Internet Favorites", "Work"}));
}

void TestCategories::requery() {
    Fixture f;
    CCategoryManager& m = *CategoryManagerForModule(7);
    QVERIFY(m.SecondarySet()->m_bEmpty);
    // The row is added behind the open record set, which still reports itself empty until it is
    // requeried.
    f.secondary(1, 30, 7, "Travel");
    m.RequerySecondary();
    QVERIFY(!m.SecondarySet()->m_bEmpty);
    // Record set and node list are separate: the requery renews the set, and the nodes have to be
    // freed and loaded again from it to show Travel.
    m.FreeLists();
    m.LoadSecondaryList();
    QCOMPARE(secondaryNodes(m), QStringList{"1:1:30:Travel"});
    QCOMPARE(f.messages.count(), 0);

    // A set that cannot restart: the message, and the flag stays.
    m.PrimarySet()->Close();
    m.RequeryPrimary();
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(f.messages.last().id, 51457u);
    QCOMPARE(f.messages.last().flags, mv::gui::MB_OK | mv::gui::MB_ICONSTOP);
    // The flag keeps its last good value, so a failed requery does not make the primaries look as
    // if they were gone.
    QVERIFY(!m.PrimarySet()->m_bEmpty);
}

void TestCategories::openFailureReported() {
    Fixture f;
    // Removes the table under the manager so that opening the secondary set must fail while the
    // primary set still can be opened.
    f.db.ExecuteSQL(QStringLiteral("DROP TABLE [Secondary]"));
    CCategoryManager& m = *CategoryManagerForModule(2);
    m.Init(2);
    m.Load();
    // One failed table gives one message, and its text names the table.
    QCOMPARE(f.messages.count(), 1);
    QVERIFY(f.messages.last().text.contains(QStringLiteral("Secondary")));
    QVERIFY(m.SecondaryNodes().empty());
    // The failure does not stop the other half: the three built-in primaries and Books are loaded
    // as usual.
    QCOMPARE(primaryNodes(m).size(), 4);
}

void TestCategories::contextReadsManagers() {
    Fixture f;
    ICategoryContext* c = CategoryContext();
    QVERIFY(c);
    // Each manager holds its own choice, so setting module 6 must not show in module 1, nor the
    // other way round.
    CategoryManagerForModule(6)->SelectPrimaryById(1);
    CategoryManagerForModule(1)->SelectPrimaryById(4);
    // Works just after primary 4 has been selected, because 13 is one of its secondaries; under
    // another primary the call would change nothing.
    CategoryManagerForModule(1)->SelectSecondaryById(13);
    QVERIFY(c->HasManager(1) && c->HasManager(8));
    QVERIFY(!c->HasManager(0) && !c->HasManager(5));
    QCOMPARE(c->CurrentPrimaryID(1), 4);
    QCOMPARE(c->CurrentSecondaryID(1), 13);
    QCOMPARE(c->CurrentPrimaryID(6), 1);
    // Module 6 has a primary but no secondary chosen, which reads as 0.
    QCOMPARE(c->CurrentSecondaryID(6), 0);
    QCOMPARE(c->ActiveModuleId(), 0);  // no view in the frame
}

// ---------------------------------------------------------------- apply flow

void TestCategories::listChangeUpdatesManagerAndBroadcasts() {
    Fixture f;
    CCategoryManager& m = *CategoryManagerForModule(1);
    // Puts manager and bar in the same state, Work with Zeta, so that the first call below has
    // nothing to apply.
    m.Refresh();
    m.SelectPrimaryById(3);
    m.RefreshSecondary();
    m.SelectSecondaryById(12);
    QList<int> sent;
    const BroadcastFn record = [&sent](int code) { sent << code; };

    // Nothing changed: no broadcast.
    QVERIFY(!ApplyCategoryListChange(1, record));
    QVERIFY(sent.isEmpty());

    // A new primary resets the secondary and refills its list before the broadcast.
    f.bar.primary.setCurrentIndex(2);
    // The list is checked inside the callback because the order is what counts: a view that reacts
    // to the broadcast must already find the new secondaries. A check after the call could not
    // show this.
    QVERIFY(ApplyCategoryListChange(1, [&](int code) {
        sent << code;
        QCOMPARE(itemsOf(f.bar.secondary),
                 (QStringList{"All Records Select", "Aunts", "Cousins", "Uncles"}));
    }));
    QCOMPARE(sent, QList<int>{6});
    QCOMPARE(m.CurrentPrimaryID, 4);
    // Zeta belonged to Work, so keeping it would leave a secondary that the new primary does not
    // have.
    QCOMPARE(m.CurrentSecondaryID, 0);
    QCOMPARE(m.CurrentSecondaryIndex, 0);
    QCOMPARE(f.bar.secondary.currentIndex(), 0);

    // Entry 2 under Family is Cousins, id 13, since Aunts comes first. Just the secondary changes,
    // so the primary must stay at 4.
    f.bar.secondary.setCurrentIndex(2);
    QVERIFY(ApplyCategoryListChange(1, record));
    QCOMPARE(sent, (QList<int>{6, 6}));
    QCOMPARE(m.CurrentSecondaryID, 13);
    QCOMPARE(m.CurrentSecondaryName, QStringLiteral("Cousins"));
    QCOMPARE(m.CurrentPrimaryID, 4);

    // The same choice again, and a module without a manager: nothing.
    QVERIFY(!ApplyCategoryListChange(1, record));
    QVERIFY(!ApplyCategoryListChange(5, record));
    QCOMPARE(sent.size(), 2);
    // Nothing was requeried: no statement ran on the connection.
    f.db.ClearStatementLog();
    // Entry 0 is All Records with id 0. When the user picks it, it stays 0; Refresh, by contrast,
    // moves from 0 to Default.
    f.bar.primary.setCurrentIndex(0);
    QVERIFY(ApplyCategoryListChange(1, record));
    QCOMPARE(m.CurrentPrimaryID, 0);
    QVERIFY(f.db.StatementLog().isEmpty());
}

void TestCategories::showButton_data() {
    QTest::addColumn<int>("module");
    // The value is a module number, matched against the pairs in the test; 0 matches none of them.
    QTest::addColumn<int>("cleared");  // which current id goes to 0: 0 none
    QTest::newRow("address book") << 1 << 1;
    QTest::newRow("notepad") << 2 << 2;
    QTest::newRow("appointments") << 3 << 3;
    QTest::newRow("communications") << 6 << 6;
    QTest::newRow("diary") << 7 << 7;
    QTest::newRow("things to do") << 8 << 8;
    // Modules without a current record id still send the broadcast, but all six ids keep their
    // value.
    QTest::newRow("security settings") << 5 << 0;
    QTest::newRow("launcher") << 0 << 0;
}

void TestCategories::showButton() {
    QFETCH(int, module);
    QFETCH(int, cleared);
    QList<int> sent;
    // The ids are checked inside the callback to show that clearing comes before the broadcast, so
    // a view that reloads on it no longer finds the old id.
    ApplyShowCategory(module, [&](int code) {
        sent << code;
        const QList<std::pair<int, long>> ids = {{1, CurrentEntryID}, {2, CurrentNotepadID},
                                                 {3, CurrentApptID},  {6, CurrentCallID},
                                                 {7, CurrentDiaryID}, {8, CurrentToDoID}};
        // Just the module's own id goes to 0. For the notepad, CurrentNotepadID is 0 and the other
        // five stay at 7.
        for (const auto& [m, value] : ids) QCOMPARE(value, m == cleared ? 0L : 7L);
    });
    QCOMPARE(sent, QList<int>{11});
}

void TestCategories::activeViewGetsTheBroadcasts() {
    Fixture f;
    // The calls without arguments take their module from this view and send their codes to it. It
    // is declared after the fixture and so goes away first.
    ActiveView active(2);
    // Leaves the notepad on Default, entry 2 of its list, so that choosing entry 1 afterwards
    // counts as a change.
    CategoryManagerForModule(2)->Refresh();
    f.bar.primary.setCurrentIndex(1);  // Books
    QVERIFY(ApplyCategoryListChange());
    QCOMPARE(CategoryManagerForModule(2)->CurrentPrimaryID, 5);
    QCOMPARE(itemsOf(f.bar.secondary), (QStringList{"All Records Select", "Novels"}));
    ApplyShowCategory();
    QCOMPARE(CurrentNotepadID, 0);
    QCOMPARE(CurrentEntryID, 7);
    // Both codes arrive, in the order of the two calls: 6 for the changed list, 11 for the show
    // button.
    QCOMPARE(active.view.received, (QList<int>{6, 11}));
}

void TestCategories::newRecordsFiledUnderActiveManager() {
    Fixture f;
    // Two sets share the work: one writes the link to the primary, the other the link to the
    // secondary. Both are opened before records are linked through them.
    CNounFarmSet primaries(&f.db);
    CVerbFarmSet secondaries(&f.db);
    primaries.Open();
    secondaries.Open();
    CCategoryManager& m = *CategoryManagerForModule(1);
    // The links take their category from this manager's current choice, so it is set before the
    // records are linked.
    m.SelectPrimaryById(4);
    m.SelectSecondaryById(13);
    {
        // The active view decides which manager is used; the sets are not told the module.
        ActiveView active(1);
        QCOMPARE(CategoryContext()->ActiveModuleId(), 1);
        QCOMPARE(secondaries.LinkNewRecord(500), 1);
        QCOMPARE(primaries.LinkNewRecord(500), 1);
    }
    {
        ActiveView security(5);  // no manager: nothing is filed
        // The result is 1 although nothing is written, so it does not tell whether a link was
        // made. The table contents below do.
        QCOMPARE(primaries.LinkNewRecord(501), 1);
    }
    // Turns each row into one comma-separated text with the columns in table order, so
    // "500,4,13,1" is record, primary, secondary and module.
    const auto rows = [&](const char* table) {
        QStringList out;
        for (const auto& r : f.db.QueryRows(QStringLiteral("SELECT * FROM [%1]").arg(table))) {
            QStringList cells;
            for (const QVariant& v : r) cells << v.toString();
            out << cells.join(u',');
        }
        return out;
    };
    // Record 501 is absent, which shows that the view without a manager left no link behind.
    QCOMPARE(rows("Primary_Relation"), QStringList{"500,4,1"});
    QCOMPARE(rows("Secondary_Relation"), QStringList{"500,4,13,1"});
}

// ---------------------------------------------------------------- filters

void TestCategories::viewFilterText_data() {
    QTest::addColumn<long>("p");
    QTest::addColumn<long>("s");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("calls");
    // In these templates %1 is the module and, in the secondary one, %2 is the primary.
    // QString::arg fills the lowest number left, so sec.arg(2).arg(5) means module 2 and primary
    // 5.
    const QString pri =
        "[cID] IN (SELECT Primary_Relation.ownerID FROM Primary_Relation WHERE [primaryID] = 5 AND "
        "[dialogID] = %1)";
    const QString sec =
        "[cID] IN (SELECT Secondary_Relation.ownerID FROM Secondary_Relation WHERE [primaryID] = "
        "%2 AND [secondaryID] = 9 AND [dialogID] = %1)";
    // Without categories the view filter is empty, while the communications filter keeps its owner
    // condition.
    QTest::newRow("none") << 0L << 0L << ""
                          << "[ownerID] = 42";
    QTest::newRow("primary") << 5L << 0L << pri.arg(2) << "[ownerID] = 42 AND " + pri.arg(6);
    // With a secondary alone the text still names a primary, namely 0, so links made under another
    // primary are left out.
    QTest::newRow("secondary") << 0L << 9L << sec.arg(2).arg(0)
                               << "[ownerID] = 42 AND " + sec.arg(6).arg(0);
    // With both chosen, the secondary condition comes before the primary one, and a record must
    // meet the two together.
    QTest::newRow("both") << 5L << 9L << sec.arg(2).arg(5) + " AND " + pri.arg(2)
                          << "[ownerID] = 42 AND " + sec.arg(6).arg(5) + " AND " + pri.arg(6);
}

void TestCategories::viewFilterText() {
    QFETCH(long, p);
    QFETCH(long, s);
    QFETCH(QString, view);
    QFETCH(QString, calls);
    QCOMPARE(ViewCategoryFilter(p, s, 2), view);
    QCOMPARE(CommunicationsCategoryFilter(42, p, s, 6), calls);
}

void TestCategories::viewFilterSelectsRows_data() {
    QTest::addColumn<int>("module");
    QTest::addColumn<long>("p");
    QTest::addColumn<long>("s");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("notes, all") << 2 << 0L << 0L << QList<int>{101, 102, 103, 104, 105, 106};
    // 101 and 102 are filed under primary 5 as notes. 106 has that primary too, but in the diary,
    // so it is missing here.
    QTest::newRow("notes, primary 5") << 2 << 5L << 0L << QList<int>{101, 102};
    QTest::newRow("notes, primary 5 secondary 9") << 2 << 5L << 9L << QList<int>{101};
    // A secondary link made under primary 5 does not count for primary 0.
    QTest::newRow("notes, secondary 9 alone") << 2 << 0L << 9L << QList<int>{103};
    // Shows that the same secondary is told apart by its primary: 101, 103 and 104 all have 9, but
    // just 104 has it under 6.
    QTest::newRow("notes, primary 6 secondary 9") << 2 << 6L << 9L << QList<int>{104};
    QTest::newRow("notes, primary 7") << 2 << 7L << 0L << QList<int>{};
    QTest::newRow("diary, primary 5") << 7 << 5L << 0L << QList<int>{106};
    QTest::newRow("diary, secondary 9 alone") << 7 << 0L << 9L << QList<int>{};
}

void TestCategories::viewFilterSelectsRows() {
    QFETCH(int, module);
    QFETCH(long, p);
    QFETCH(long, s);
    QFETCH(QList<int>, ids);
    Fixture f;
    // Both tables get the same ids, so the module number in the link is all that separates a
    // note's filing from a diary entry's.
    for (int id = 101; id <= 106; ++id)
        for (const char* table : {"NotePad", "Diary"})
            f.db.Execute(
                QStringLiteral("INSERT INTO [%1] ([cID], [title]) VALUES (?, 'x')").arg(table),
                {id});
    f.filePrimary(101, 5, 2);
    f.fileSecondary(101, 5, 9, 2);
    f.filePrimary(102, 5, 2);
    f.fileSecondary(103, 0, 9, 2);
    f.filePrimary(104, 6, 2);
    f.fileSecondary(104, 6, 9, 2);
    f.filePrimary(106, 5, 7);  // the same id filed in another module
    CCategoryManager& m = *CategoryManagerForModule(module);
    // The ids are written straight into the manager because some of them, such as secondary 9, are
    // not categories in the fixture; the select calls would ignore them.
    m.CurrentPrimaryID = p;
    m.CurrentSecondaryID = s;
    CalendarSet notes(&f.db);
    CDiarySet diary(&f.db);
    // The cast gives both branches a common type, so one reference can stand for either set. Just
    // the chosen one is opened.
    CJournalSet& set = module == 2 ? static_cast<CJournalSet&>(notes) : diary;
    QCOMPARE(idsUnder(set, set.m_cID, ViewCategoryFilterFor(module)), ids);
}

void TestCategories::communicationsFilterSelectsRows_data() {
    QTest::addColumn<long>("owner");
    QTest::addColumn<long>("p");
    QTest::addColumn<long>("s");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("owner 1, all") << 1L << 0L << 0L << QList<int>{201, 202};
    // 202 also has primary 5, but through a notepad filing, so 201 alone is left.
    QTest::newRow("owner 1, primary 5") << 1L << 5L << 0L << QList<int>{201};
    QTest::newRow("owner 2, primary 5") << 2L << 5L << 0L << QList<int>{203};
    QTest::newRow("owner 1, secondary 9") << 1L << 0L << 9L << QList<int>{202};
    // 201 has the primary and 202 the secondary; no call of this owner has both, so the result is
    // empty.
    QTest::newRow("owner 1, primary 5 secondary 9") << 1L << 5L << 9L << QList<int>{};
    // Owner 0 matches no call. It does not mean calls of all owners, unlike a 0 for a category.
    QTest::newRow("no owner") << 0L << 0L << 0L << QList<int>{};
}

void TestCategories::communicationsFilterSelectsRows() {
    QFETCH(long, owner);
    QFETCH(long, p);
    QFETCH(long, s);
    QFETCH(QList<int>, ids);
    Fixture f;
    for (const auto& [id, o] : QList<std::pair<int, int>>{{201, 1}, {202, 1}, {203, 2}})
        f.db.Execute(
            QStringLiteral("INSERT INTO [Calls] ([cID], [ownerID], [title]) VALUES (?, ?, 'x')"),
            {id, o});
    f.filePrimary(201, 5, 6);
    f.filePrimary(203, 5, 6);
    f.fileSecondary(202, 0, 9, 6);
    f.filePrimary(202, 5, 2);  // notepad filing of the same id
    CCategoryManager& m = *CategoryManagerForModule(6);
    // Set directly, since module 6 has neither primary 5 nor secondary 9 among its own categories.
    m.CurrentPrimaryID = p;
    m.CurrentSecondaryID = s;
    CCallSet calls(&f.db);
    QCOMPARE(idsUnder(calls, calls.m_cID, CommunicationsCategoryFilterFor(owner)), ids);
}

void TestCategories::reportConditionText() {
    const QString pri =
        "AB.`cID` IN (SELECT Primary_Relation.`ownerID` FROM `Primary_Relation` Primary_Relation "
        "WHERE Primary_Relation.`primaryID` = 5 AND Primary_Relation.`dialogID` = 1)";
    // Unlike the view filter, this condition does not mention the primary, so it accepts a link
    // made under any of them.
    const QString sec =
        "AB.`cID` IN (SELECT Secondary_Relation.`ownerID` FROM `Secondary_Relation` "
        "Secondary_Relation WHERE Secondary_Relation.`secondaryID` = 9 AND "
        "Secondary_Relation.`dialogID` = 1)";
    // No category gives an empty text and not a condition that is always true; the attaching
    // function relies on that.
    QCOMPARE(ReportCategoryCondition("AB", 0, 0, 1), QString());
    QCOMPARE(ReportCategoryCondition("AB", 5, 0, 1), pri);
    QCOMPARE(ReportCategoryCondition("AB", 0, 9, 1), sec);
    QCOMPARE(ReportCategoryCondition("AB", 5, 9, 1), sec + " AND " + pri);
    // The appointment text differs in just two places, the table name and the module number, so it
    // is derived from the address one.
    QString appt = sec;
    appt.replace("AB.", "Appt.").replace("= 1)", "= 3)");
    QCOMPARE(ReportCategoryCondition("Appt", 0, 9, 3), appt);
    // An empty condition leaves the statement as it was, without a keyword hanging at its end.
    QCOMPARE(AttachCategoryCondition("SELECT x", "WHERE", {}), QStringLiteral("SELECT x"));
    QCOMPARE(AttachCategoryCondition("SELECT x", "WHERE", sec), "SELECT x WHERE " + sec);
}

void TestCategories::addressBookReportSelectsRows_data() {
    QTest::addColumn<long>("p");
    QTest::addColumn<long>("s");
    QTest::addColumn<QList<int>>("report");
    QTest::addColumn<QList<int>>("view");
    QTest::newRow("all") << 0L << 0L << QList<int>{301, 302, 303, 304}
                         << QList<int>{301, 302, 303, 304};
    QTest::newRow("primary 5") << 5L << 0L << QList<int>{301, 303} << QList<int>{301, 303};
    // The report's secondary condition takes links made under any primary; the view's does not.
    QTest::newRow("secondary 9") << 0L << 9L << QList<int>{301, 302} << QList<int>{302};
    // 301 alone has both links in module 1. 303 lacks the secondary, and 302 has no primary link.
    QTest::newRow("both") << 5L << 9L << QList<int>{301} << QList<int>{301};
}

void TestCategories::addressBookReportSelectsRows() {
    QFETCH(long, p);
    QFETCH(long, s);
    QFETCH(QList<int>, report);
    QFETCH(QList<int>, view);
    Fixture f;
    // State and country are set to 0 so that the inner joins of the report find a row for each
    // address.
    for (int id = 301; id <= 304; ++id)
        f.db.Execute(
            QStringLiteral(
                "INSERT INTO [AB] ([cID], [NameL], [stateID], [countryID]) VALUES (?, 'x', 0, 0)"),
            {id});
    f.filePrimary(301, 5, 1);
    f.fileSecondary(301, 5, 9, 1);
    f.fileSecondary(302, 0, 9, 1);
    f.filePrimary(303, 5, 1);
    f.fileSecondary(304, 5, 9, 2);  // another module's filing
    QCOMPARE(idsOfQuery(f.db, AttachCategoryCondition(kAbBase, "WHERE",
                                                      ReportCategoryCondition("AB", p, s, 1))),
             report);
    // Attaching to an empty statement gives just the WHERE part, or nothing when no category is
    // chosen, so the result can follow the plain SELECT in both cases.
    QCOMPARE(
        idsOfQuery(f.db, "SELECT [cID] FROM [AB]" +
                             AttachCategoryCondition({}, "WHERE", ViewCategoryFilter(p, s, 1))),
        view);
}

void TestCategories::appointmentReportSelectsRows_data() {
    QTest::addColumn<long>("p");
    QTest::addColumn<long>("s");
    QTest::addColumn<QList<int>>("ids");
    // Even without a category 403 is missing, because the month condition excludes it.
    QTest::newRow("month") << 0L << 0L << QList<int>{401, 402, 404};
    QTest::newRow("primary 5") << 5L << 0L << QList<int>{401, 402};
    // 402 has the secondary under primary 5 and 404 under 0; the report takes both.
    QTest::newRow("secondary 9, any primary") << 0L << 9L << QList<int>{402, 404};
    QTest::newRow("both") << 5L << 9L << QList<int>{402};
}

void TestCategories::appointmentReportSelectsRows() {
    QFETCH(long, p);
    QFETCH(long, s);
    QFETCH(QList<int>, ids);
    Fixture f;
    // The dates lie around the end of the month: 31 March is still inside, and 1 April at midnight
    // is the first moment outside.
    const QList<std::pair<int, const char*>> appts = {{401, "2001-03-05 00:00:00"},
                                                      {402, "2001-03-31 00:00:00"},
                                                      {403, "2001-04-01 00:00:00"},
                                                      {404, "2001-03-10 00:00:00"}};
    for (const auto& [id, date] : appts)
        f.db.Execute(QStringLiteral("INSERT INTO [Appt] ([cID], [date]) VALUES (?, ?)"),
                     {id, QString::fromLatin1(date)});
    f.filePrimary(401, 5, 3);
    f.filePrimary(402, 5, 3);
    f.fileSecondary(402, 5, 9, 3);
    f.filePrimary(403, 5, 3);  // filed, but in April
    f.fileSecondary(404, 0, 9, 3);
    // The upper limit is exclusive, so the whole of 31 March counts. The dates are written month
    // first. The query already has a WHERE, so the category condition is attached with AND.
    const QString month = QStringLiteral(
        "SELECT * FROM `Appt` Appt WHERE Appt.`date` >= #3/1/2001# AND Appt.`date` < #4/1/2001#");
    QCOMPARE(idsOfQuery(f.db, AttachCategoryCondition(month, "AND",
                                                      ReportCategoryCondition("Appt", p, s, 3))),
             ids);
}

QTEST_MAIN(TestCategories)
#include "tst_categories.moc"
