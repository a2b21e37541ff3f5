/*
 * Tests the data layer against real SQLite files: the schema and seed rows, the record sets over
 * the tables, the fixed delete and update statements, the id counters and the category relations.
 * A test typically builds a fixture with a fresh database and a recorder of shown errors, acts
 * through a record set, then reads the tables back with plain SQL, so that the set under test does
 * not vouch for itself. Statement texts are checked through the database's statement log, which
 * has to be cleared after the setup writes and before the call. State outside the database, the
 * current ids and the category context, is reset before a test or held by a scope guard.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <set>
#include <thread>

#include "data/CApptSet.h"
#include "data/CCallSet.h"
#include "data/CCounterSet.h"
#include "data/CCountrySet.h"
#include "data/CJournalSet.h"
#include "data/CMVColor.h"
#include "data/CMVFont.h"
#include "data/CNounFarmSet.h"
#include "data/CNounSet.h"
#include "data/CPIMSet.h"
#include "data/CSecuritySet.h"
#include "data/CStateSet.h"
#include "data/CVerbFarmSet.h"
#include "data/CVerbSet.h"
#include "data/CategoryContext.h"
#include "data/Connect.h"
#include "data/CurrentIds.h"
#include "data/ErrorSink.h"
#include "data/Schema.h"
#include "data/Seed.h"
#include "platform/db/Database.h"
#include "platform/db/RecordSet.h"
#include "support/DataFakes.h"
#include "support/TestDatabase.h"

using mv::db::Database;
using mv::db::DbError;
using namespace mv::data;

namespace {

using Shown = mv::test::ShownError;
using FakeContext = mv::test::FakeCategoryContext;
using ContextGuard = mv::test::CategoryContextScope;

// A fresh database made by the shipped schema and seed code, plus a recording error sink.
struct Fixture : mv::test::TestDatabase, mv::test::DriverErrorRecorder {
    // Statements run since the log was last cleared, without the record sets' own selects.
    QStringList statements() {
        // The filter looks at the leading word and is case sensitive, so anything but a SELECT is
        // kept, setup INSERTs included. Callers therefore clear the log after filling their tables
        // and before the call they want to see.
        QStringList out;
        for (const QString& s : db.StatementLog())
            if (!s.startsWith(QLatin1String("SELECT"))) out << s;
        return out;
    }
};

QStringList columnsOf(Database& db, const QString& table) {
    QStringList out;
    for (const auto& r : db.QueryRows(QStringLiteral("PRAGMA table_info([%1])").arg(table)))
        out << r.value(1).toString();
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without the suffix. The tests build their own Fixture, so none depends on
// rows left by another. A new test has to be declared here as a private slot, or it compiles as an
// ordinary method and never runs.
class TestData : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. The statement
    // tests assign the current-id globals and leave them set, so without the reset an id from one
    // row would still be in place for the next.
    void init() { mv::test::ResetCurrentIds(); }

    // ---- file format
    void schemaColumns_data();
    void schemaColumns();
    void schemaCheckFindsDifferences();
    void slotNames_data();
    void slotNames();
    void seedRows();
    void mkdbTool();

    // ---- record sets
    void setsBindTheirTable();
    void setsConstruct();
    void columnsLandInTheirMembers();
    void textStoredExactly_data();
    void textStoredExactly();
    void tooLongTextRefused();
    void longTextFullWidthThroughTheSets();

    // ---- table statements
    void tableStatements_data();
    void tableStatements();
    void rejectedStatementShowsDriverText();

    // ---- counters
    void counterConsecutive();
    void counterFreshReadAcrossSets();
    void counterJoinsEnclosingTransaction();
    void counterMissingRow();
    void counterMissingRowAmongOthers();
    void counterFailedWrite_data();
    void counterFailedWrite();
    void counterThreads();

    // ---- categories and relations
    void relationOperations_data();
    void relationOperations();
    void relationInsertRequeries();
    void relationErrors();
    void categoryInserts_data();
    void categoryInserts();
    void categoryInsertRejected();
};

// ---------------------------------------------------------------- file format

void TestData::schemaColumns_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // One per column: long, date, text (255 bytes), text:N or memo:N (long text of N bytes);
    // "*k" repeats a type k times.
    QTest::addColumn<QStringList>("types");
    // Splits at every single space, so a literal continued on the next source line must end in a
    // space. Without it two names would merge, and a doubled space would add an empty name.
    auto split = [](const char* s) { return QString::fromLatin1(s).split(u' '); };
    // Expands the short notation: "text*7" gives seven entries "text". Without a star, indexOf
    // returns -1, n is 1 and left(-1) returns the whole word, so "memo:65535" passes through
    // unchanged with its width.
    auto types = [](const char* s) {
        QStringList out;
        for (const QString& t : QString::fromLatin1(s).split(u' ')) {
            const auto star = t.indexOf(u'*');
            for (int k = 0, n = star < 0 ? 1 : t.mid(star + 1).toInt(); k < n; ++k)
                out << t.left(star);
        }
        return out;
    };
    // The groups have to add up to the number of names: 1 + 7 + 1 + 1 + 1 + 7 + 1 + 16 = 35. The
    // single longs are cID, stateID and countryID, and the memo is Notes.
    QTest::newRow("AB") << "AB"
                        << split(
                               "cID NameF NameM NameL Adr1 Adr2 Adr3 City stateID Zip countryID "
                               "Company Title PWExt EMAIL Login Password URL Notes FTP HAC PH WAC "
                               "PW MAC PM PAC PP OAC PO FH FW FO AcctNbr IdNumber")
                        << types("long text*7 long text long text*7 memo:65535 text*16");
    // The 48 half-hour names are built here without ApptSlotColumn, so the table is checked
    // against an independent list. The digits stay on the 24-hour clock despite the prefix: hour 0
    // gives am0000 and am0030, hour 13 gives pm1300. With cID and date the table has 50 columns.
    QStringList appt = split("cID date");
    for (int h = 0; h < 24; ++h)
        for (const char* m : {"00", "30"})
            appt << QString::asprintf("%s%02d%s", h < 12 ? "am" : "pm", h, m);
    QTest::newRow("Appt") << "Appt" << appt << types("long date text*48");
    const QStringList journal = types("long date text memo:10240000");
    QTest::newRow("NotePad") << "NotePad" << split("cID date title memo") << journal;
    QTest::newRow("Calls") << "Calls" << split("cID ownerID callDate title callNote")
                           << types("long long date text memo:10240000");
    QTest::newRow("Diary") << "Diary" << split("cID date title memo") << journal;
    QTest::newRow("Todo") << "Todo" << split("cID date title memo") << journal;
    QTest::newRow("Counters") << "Counters" << split("index name value") << types("long text long");
    QTest::newRow("Countries") << "Countries" << split("countryID cAbbreviation cName cNumber")
                               << types("long text text long");
    QTest::newRow("States") << "States" << split("stateID sName sCode") << types("long text*2");
    QTest::newRow("Security") << "Security" << split("id name password") << types("long text*2");
    QTest::newRow("Colors") << "Colors"
                            << split(
                                   "cID DlgBgID DlgBgR DlgBgG DlgBgB DlgTxtR DlgTxtG DlgTxtB "
                                   "EditBgR EditBgG EditBgB EditTxtR EditTxtG EditTxtB StaticBgR "
                                   "StaticBgG StaticBgB StaticTxtR StaticTxtG StaticTxtB CalBack "
                                   "CalDayFont CalGridFont CalGridLine CalTitleFont")
                            << types("long*25");
    QTest::newRow("Fonts")
        << "Fonts"
        << split(
               "cID Height Width Escapement Orientation Weight Italic ULine "
               "SOut CharSet OutPrecision ClipPrecision Quality PitchFamily Face")
        << types("long*14 text");
    QTest::newRow("Primary") << "Primary" << split("primaryID dialogID nName")
                             << types("long long text");
    QTest::newRow("Secondary") << "Secondary" << split("primaryID secondaryID dialogID vName")
                               << types("long*3 text");
    QTest::newRow("Primary_Relation")
        << "Primary_Relation" << split("ownerID primaryID dialogID") << types("long*3");
    QTest::newRow("Secondary_Relation")
        << "Secondary_Relation" << split("ownerID primaryID secondaryID dialogID")
        << types("long*4");
}

// Compares the column names in order, then probes the real table: its seed rows are removed, one
// blank row is put in, and each text column of that row is written at full width and at one more.
void TestData::schemaColumns() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, types);
    Fixture f;
    QCOMPARE(columnsOf(f.db, table), columns);
    // No key: rows are addressed by rowid.
    QVERIFY(!f.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table))
                 .toString()
                 .contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive));

    // Every column's declared type, and on the file itself: a text column takes its full
    // width, refuses one byte more (its CHECK), and compares without regard to case.
    QCOMPARE(types.size(), columns.size());
    // In a table_info row, field 2 is the declared type. The rows are in column order, so info[i],
    // columns[i] and types[i] describe the same column, which the size check above makes valid for
    // every i.
    const auto info = f.db.QueryRows(QStringLiteral("PRAGMA table_info([%1])").arg(table));
    f.db.Execute(QStringLiteral("DELETE FROM [%1]").arg(table));  // one row: the probe's
    // DEFAULT VALUES adds a row without naming a column, so one statement fits all tables. The
    // updates below have no WHERE clause and rely on this being the single row.
    f.db.Execute(QStringLiteral("INSERT INTO [%1] DEFAULT VALUES").arg(table));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString& c = columns[i];
        // The part before the colon is the type and the part after it the width: "memo:65535"
        // gives memo and 65535. A plain "text" has no colon and falls back to 255 further down.
        const QString type = types[i].section(u':', 0, 0);
        const bool text = type == u"text" || type == u"memo";
        // Dates are declared TEXT as well, so they pass this comparison with the text columns.
        // They are then skipped, since no width is expected of them.
        QCOMPARE(info[i].value(2).toString().toUpper(),
                 type == u"long" ? QStringLiteral("INTEGER") : QStringLiteral("TEXT"));
        if (!text) continue;
        const int width = types[i].contains(u':') ? types[i].section(u':', 1).toInt() : 255;
        const QString set = QStringLiteral("UPDATE [%1] SET [%2] = ?").arg(table, c);
        try {
            f.db.Execute(set, {QString(width, u'x')});
        } catch (const DbError& e) {
            QFAIL(qPrintable(
                QStringLiteral("[%1] refused %2 bytes: %3").arg(c).arg(width).arg(e.text())));
        }
        // The stored value is lower case and the one searched for is upper case, so the row is
        // found only when the column's own comparison ignores case. The count of 1 also confirms
        // that the full-width value was really stored.
        QCOMPARE(f.db.QueryValue(
                         QStringLiteral("SELECT count(*) FROM [%1] WHERE [%2] = ?").arg(table, c),
                         {QString(width, u'X')})
                     .toInt(),
                 1);
        // Success is the failure here: if the wider value is accepted, QFAIL ends the test. The
        // message must mention CHECK, so that an unrelated error, such as a mistyped column name,
        // does not pass for the width limit at work.
        try {
            f.db.Execute(set, {QString(width + 1, u'x')});
            QFAIL(qPrintable(QStringLiteral("[%1] took %2 bytes").arg(c).arg(width + 1)));
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QLatin1String("CHECK")), qPrintable(e.text()));
        }
    }
}

// Starts from a schema with no differences, then makes three kinds of change and expects one
// report for each.
void TestData::schemaCheckFindsDifferences() {
    Fixture f;
    QCOMPARE(CheckSchema(f.db), QStringList());
    // These are the sixteen tables listed in schemaColumns_data. The count covers sqlite_master as
    // a whole, so an extra table, including one that SQLite adds for itself, would also change it.
    // Adding a table to the schema means updating both places.
    QCOMPARE(f.count(QStringLiteral("sqlite_master"), QStringLiteral("type = 'table'")), 16);

    // Two columns swapped, a table missing, a table too many: each is reported.
    f.db.Execute(QStringLiteral("DROP TABLE [States]"));
    // The column names stay the same and just swap places, so a check that compared them as an
    // unordered set would not notice.
    f.db.Execute(
        QStringLiteral("CREATE TABLE [States] ([stateID] INTEGER, [sCode] TEXT, [sName] TEXT)"));
    f.db.Execute(QStringLiteral("DROP TABLE [Diary]"));
    f.db.Execute(QStringLiteral("CREATE TABLE [Extra] (x INTEGER)"));
    const QStringList problems = CheckSchema(f.db);
    // The total matters as much as the three searches below: it rules out further reports about
    // the same change and reports about tables that were not touched.
    QCOMPARE(problems.size(), 3);
    QVERIFY(problems.filter(QStringLiteral("States")).size() == 1);
    QVERIFY(problems.filter(QStringLiteral("missing table Diary")).size() == 1);
    QVERIFY(problems.filter(QStringLiteral("unexpected table Extra")).size() == 1);
}

// A slot number is twice the hour, plus one for the half hour: 23 is 11:30 and gives am1130, 26 is
// 13:00 and gives pm1300. The last two rows step just outside 0 to 47 at either end and expect an
// empty name.
void TestData::slotNames_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "am0000";
    QTest::newRow("1") << 1 << "am0030";
    QTest::newRow("2") << 2 << "am0100";
    QTest::newRow("23") << 23 << "am1130";
    QTest::newRow("24") << 24 << "pm1200";
    QTest::newRow("26 is 13:00") << 26 << "pm1300";
    QTest::newRow("47") << 47 << "pm2330";
    QTest::newRow("-1") << -1 << "";
    QTest::newRow("48") << 48 << "";
}

void TestData::slotNames() {
    QFETCH(int, slot);
    QFETCH(QString, name);
    QCOMPARE(ApptSlotColumn(slot), name);
}

void TestData::seedRows() {
    Fixture f;
    // Counters 1..11, each starting above every id seeded into its table.
    const auto counters = f.db.QueryRows(
        QStringLiteral("SELECT [index], [name], [value] FROM [Counters] ORDER BY [index]"));
    QCOMPARE(counters.size(), 11);
    // Position i names the table and id column served by counter i + 1, so NotePad at position 6
    // uses counter 7 and Calls at position 8 uses counter 9. The order is a rule of the file: the
    // counter tests below use these numbers directly.
    const QString tables[] = {
        "States|stateID",      "Primary|primaryID", "AB|cID",      "Secondary|secondaryID",
        "Countries|countryID", "Appt|cID",          "NotePad|cID", "Security|id",
        "Calls|cID",           "Diary|cID",         "Todo|cID"};
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(counters[i][0].toInt(), i + 1);
        QVERIFY(!counters[i][1].toString().isEmpty());
        const QStringList t = tables[i].split(u'|');
        // An empty table has no maximum, and coalesce turns that NULL into 0, so its counter must
        // start at 1 or more.
        const qlonglong maxId =
            f.value(QStringLiteral("SELECT coalesce(max([%1]), 0) FROM [%2]").arg(t[1], t[0]))
                .toLongLong();
        // The value must be strictly greater than the highest id, because GetNextId returns the
        // stored value itself and increments afterwards. A counter equal to the highest id would
        // hand out one that is already taken.
        QVERIFY2(counters[i][2].toLongLong() > maxId, qPrintable(t[0]));
        QVERIFY(counters[i][2].toLongLong() >= 1);
    }

    // The sentinel: the only Security row, id 0, a name beginning with NEW, no credential.
    QCOMPARE(f.rows(QStringLiteral("Security")), QStringList{QStringLiteral("0,NEW,")});

    // Built-in primaries 0, 1 and 2, no secondaries, no filings.
    const auto prim =
        f.db.QueryRows(QStringLiteral("SELECT [primaryID], [nName] FROM [Primary] ORDER BY 1"));
    // Ids 0 to 2 are reserved for these rows. That is why other tests insert their first own
    // primary as 3, and why DeleteForPrimary runs no statement for 0, 1 or 2.
    QCOMPARE(prim.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(prim[i][0].toInt(), i);
        QVERIFY(!prim[i][1].toString().isEmpty());
    }
    QCOMPARE(f.count(QStringLiteral("Secondary")), 0);

    // Colors and Fonts rows for exactly the modules that read them.
    for (const QString& t : {QStringLiteral("Colors"), QStringLiteral("Fonts")}) {
        QStringList ids;
        for (const auto& r :
             f.db.QueryRows(QStringLiteral("SELECT [cID] FROM [%1] ORDER BY 1").arg(t)))
            ids << r[0].toString();
        // Joining the sorted ids into one string checks count, order and duplicates in a single
        // comparison. There is no row for 4.
        QCOMPARE(ids.join(u' '), QStringLiteral("1 2 3 5 6 7 8"));
    }
    // Readable: edit text differs from the edit background in every scheme.
    QCOMPARE(
        f.count(
            QStringLiteral("Colors"),
            QStringLiteral(
                "[EditTxtR] = [EditBgR] AND [EditTxtG] = [EditBgG] AND [EditTxtB] = [EditBgB]")),
        0);
    // The 7 is the number of ids in the list above, so the condition has to hold for every seeded
    // font row and not just for some of them.
    QCOMPARE(f.count(QStringLiteral("Fonts"), QStringLiteral("[Height] < 0 AND [Face] <> ''")), 7);

    // Countries: 187 is the United States; row 0 with an empty name; names and ids unique.
    QCOMPARE(f.value(QStringLiteral("SELECT [cName] FROM [Countries] WHERE [countryID] = 187"))
                 .toString(),
             QStringLiteral("United States of America"));
    QCOMPARE(
        f.value(QStringLiteral("SELECT [cName] FROM [Countries] WHERE [countryID] = 0")).toString(),
        QString());
    // The count of distinct names equals the row count only if no name repeats. The column ignores
    // case in comparisons, so two names differing just in case would count as one and fail here
    // too.
    QCOMPARE(
        f.value(QStringLiteral("SELECT count(DISTINCT [cName]) FROM [Countries]")).toLongLong(),
        f.count(QStringLiteral("Countries")));
    QVERIFY(f.count(QStringLiteral("Countries")) > 150);
    QCOMPARE(f.value(QStringLiteral("SELECT [sName] FROM [States] WHERE [stateID] = 0")).toString(),
             QString());
    QCOMPARE(f.count(QStringLiteral("States"),
                     QStringLiteral("[sCode] = 'NY' AND [sName] = 'New York'")),
             1);

    // A deleted country leaves 0 behind, and such entries still join (the reports' inner join).
    f.db.Execute(QStringLiteral(
        "INSERT INTO [AB] ([cID], [NameL], [stateID], [countryID]) VALUES (1, 'x', 0, 0)"));
    // An inner join drops the entry when either side has no partner, so a count of 1 proves that
    // both States and Countries have a row with id 0. Without those rows such entries would vanish
    // from a joined result.
    QCOMPARE(f.value(QStringLiteral(
                         "SELECT count(*) FROM [AB] INNER JOIN [States] ON [AB].[stateID] = "
                         "[States].[stateID] "
                         "INNER JOIN [Countries] ON [AB].[countryID] = [Countries].[countryID]"))
                 .toLongLong(),
             1);
}

// Runs the database-making program as a separate process and judges it by its exit code and by the
// file it leaves: a new file, an existing file kept, and an existing file replaced on request.
void TestData::mkdbTool() {
    QTemporaryDir dir;
    // The folder "sub" does not exist in the fresh temporary directory, so the first run also
    // proves that the tool creates missing folders.
    const QString out = dir.filePath(QStringLiteral("sub/qorvel.mdb"));
    // The wait has to come before exitCode, which means something only once the process has ended.
    // It is limited to 60 seconds. MV_MKDB must expand to a string literal, because QStringLiteral
    // accepts nothing else.
    auto run = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(MV_MKDB), args);
        p.waitForFinished(60000);
        return p.exitCode();
    };
    QCOMPARE(run({out}), 0);
    {
        // The inner scope destroys this Database before the file is removed below. An open handle
        // could block the removal, as it does on Windows. The second argument of OpenFile asks for
        // read-only access, enough for checking.
        Database db;
        db.OpenFile(out, true);
        QCOMPARE(CheckSchema(db), QStringList());
        QCOMPARE(db.QueryValue(QStringLiteral("SELECT count(*) FROM [Counters]")).toInt(), 11);
    }
    // An existing file is kept unless asked.
    QFile::remove(out);
    // The marker is deliberately not a database, so the comparison below shows whether the tool
    // touched even one byte of a file it refused to overwrite.
    QFile marker(out);
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("keep me");
    marker.close();
    QVERIFY(run({out}) != 0);
    QFile check(out);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("keep me"));
    check.close();
    // With --force the same path must be replaced completely: the marker text would not open as a
    // database, and the schema check that follows expects no differences.
    QCOMPARE(run({QStringLiteral("--force"), out}), 0);
    Database db;
    db.OpenFile(out, true);
    QCOMPARE(CheckSchema(db), QStringList());
    // The library call refuses too.
    db.Close();
    // The handle was closed just before, so the refusal comes from the file being there and not
    // from its being in use.
    QVERIFY_THROWS_EXCEPTION(DbError, MakeDatabaseFile(out));
}

// ---------------------------------------------------------------- record sets

void TestData::setsBindTheirTable() {
    Fixture f;
    // Checks the fixed properties of one set: the bracketed table name as default SQL, a field
    // count equal to the number of columns in the schema definition, and the dynaset type. A
    // column added to the schema without a matching field in its set shows up in the count.
    auto check = [&](mv::db::RecordSet& s, const char* table, bool ownConnect) {
        QCOMPARE(s.GetDefaultSQL(), QStringLiteral("[%1]").arg(QLatin1String(table)));
        QCOMPARE(s.m_nFields, int(FindTable(QLatin1String(table))->columns.size()));
        QCOMPARE(s.m_nDefaultType, int(mv::db::RecordSet::dynaset));
        // A real open proves that the bindings work against the table, which the three comparisons
        // above, made on an unopened set, cannot show.
        QVERIFY(s.Open(mv::db::RecordSet::dynaset,
                       QStringLiteral("SELECT * FROM [%1]").arg(QLatin1String(table))));
        s.Close();
        // The two globals get different texts so that the answer tells which of them the set
        // reads. They are cleared again at the end because the sets checked later would otherwise
        // be opened with them still in place.
        ConnectString = QStringLiteral("shared");
        UserConnectString = QStringLiteral("user");
        QCOMPARE(s.GetDefaultConnect(),
                 ownConnect ? QStringLiteral("user") : QStringLiteral("shared"));
        ConnectString.clear();
        UserConnectString.clear();
    };
    CPIMSet ab(&f.db);
    check(ab, "AB", false);
    CApptSet appt(&f.db);
    check(appt, "Appt", false);
    // Despite its name, CalendarSet belongs to the NotePad table. The half-hour appointments are
    // in CApptSet.
    CalendarSet note(&f.db);
    check(note, "NotePad", false);
    CCallSet calls(&f.db);
    check(calls, "Calls", false);
    CDiarySet diary(&f.db);
    check(diary, "Diary", false);
    CToDoSet todo(&f.db);
    check(todo, "Todo", false);
    CCounterSet counters(&f.db);
    // The one set expected to use UserConnectString. All the others take the shared ConnectString.
    check(counters, "Counters", true);
    CCountrySet countries(&f.db);
    check(countries, "Countries", false);
    CStateSet states(&f.db);
    check(states, "States", false);
    CSecuritySet security(&f.db);
    check(security, "Security", false);
    CMVColor colors(&f.db);
    check(colors, "Colors", false);
    CMVFont fonts(&f.db);
    check(fonts, "Fonts", false);
    // The noun and verb sets cover the categories: CNounSet holds the primaries, CVerbSet the
    // secondaries, and the two Farm sets hold the links from records to them.
    CNounSet prim(&f.db);
    check(prim, "Primary", false);
    CVerbSet sec(&f.db);
    check(sec, "Secondary", false);
    CNounFarmSet primRel(&f.db);
    check(primRel, "Primary_Relation", false);
    CVerbFarmSet secRel(&f.db);
    check(secRel, "Secondary_Relation", false);
}

void TestData::setsConstruct() {
    Fixture f;
    // A second of slack on either side keeps the range valid even if a constructor drops the
    // milliseconds, which would otherwise put its time slightly before the test began.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    CApptSet appt(&f.db);
    CalendarSet note(&f.db);
    CCallSet call(&f.db);
    CDiarySet diary(&f.db);
    CToDoSet todo(&f.db);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    // The dated sets are empty and hold now until opened.
    for (auto [empty, date] : {std::pair{appt.m_bEmpty, appt.m_date},
                               {note.m_bEmpty, note.m_date},
                               {call.m_bEmpty, call.m_callDate},
                               {diary.m_bEmpty, diary.m_date},
                               {todo.m_bEmpty, todo.m_date}}) {
        QVERIFY(empty);
        QVERIFY(date >= before && date <= after);
    }
    // An unopened set must already hold plain values: zero for numbers and empty text. Index 47 is
    // the last slot, so the check reaches the end of the array.
    QCOMPARE(appt.m_cID, 0);
    QVERIFY(appt.m_slot[47].isEmpty());
    CPIMSet ab(&f.db);
    QCOMPARE(ab.m_cID, 0);
    QVERIFY(ab.m_NameL.isEmpty());
}

void TestData::columnsLandInTheirMembers() {
    Fixture f;
    // Each column gets a value that names it; each member must read its own column's value.
    auto fill = [&](const QString& table, const QString& where) {
        // Builds one UPDATE from the schema definition, with a value per column that can be
        // recognised later. Because the columns come from FindTable, a new column is filled
        // without a change here, though its member still has to be added to the lists below.
        QStringList sets;
        QVariantList params;
        int n = 0;
        for (const ColumnDef& c : FindTable(table)->columns) {
            // cID is what the WHERE clause selects by, so it keeps its value. The skip happens
            // before n is advanced, so n is 0 for the first column after cID.
            if (c.name == QLatin1String("cID")) continue;
            sets << QStringLiteral("[%1] = ?").arg(c.name);
            // Numbers become 1000 plus the position, texts become "v_" plus the column name, and
            // dates get a day from 10 to 27, which is always two digits and valid in May. Position
            // 1, for example, gives 1001 or 2024-05-11.
            if (c.type == ColType::Long)
                params << 1000 + n;
            else if (c.type == ColType::DateTime)
                params << QStringLiteral("2024-05-%1 10:00:00").arg(10 + n % 18);
            else
                params << QStringLiteral("v_") + c.name;
            ++n;
        }
        f.db.Execute(QStringLiteral("UPDATE [%1] SET %2 WHERE %3")
                         .arg(table, sets.join(QStringLiteral(", ")), where),
                     params);
    };

    f.db.Execute(QStringLiteral("INSERT INTO [AB] ([cID]) VALUES (7)"));
    fill(QStringLiteral("AB"), QStringLiteral("[cID] = 7"));
    CPIMSet ab(&f.db);
    // AB is seeded empty, so the inserted row is the only one and the open lands on it without a
    // filter.
    ab.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [AB]"));
    const std::pair<const char*, QString*> texts[] = {
        {"NameF", &ab.m_NameF},     {"NameM", &ab.m_NameM},
        {"NameL", &ab.m_NameL},     {"Adr1", &ab.m_Adr1},
        {"Adr2", &ab.m_Adr2},       {"Adr3", &ab.m_Adr3},
        {"City", &ab.m_City},       {"Zip", &ab.m_Zip},
        {"Company", &ab.m_Company}, {"Title", &ab.m_Title},
        {"PWExt", &ab.m_PWExt},     {"EMAIL", &ab.m_EMAIL},
        {"Login", &ab.m_Login},     {"Password", &ab.m_Password},
        {"URL", &ab.m_URL},         {"Notes", &ab.m_Notes},
        {"FTP", &ab.m_FTP},         {"HAC", &ab.m_HAC},
        {"PH", &ab.m_PH},           {"WAC", &ab.m_WAC},
        {"PW", &ab.m_PW},           {"MAC", &ab.m_MAC},
        {"PM", &ab.m_PM},           {"PAC", &ab.m_PAC},
        {"PP", &ab.m_PP},           {"OAC", &ab.m_OAC},
        {"PO", &ab.m_PO},           {"FH", &ab.m_FH},
        {"FW", &ab.m_FW},           {"FO", &ab.m_FO},
        {"AcctNbr", &ab.m_AcctNbr}, {"IdNumber", &ab.m_IdNumber}};
    // Each member is paired by hand with its column name, so two swapped bindings show up as one
    // name where the other was expected.
    for (const auto& [col, member] : texts)
        QCOMPARE(*member, QStringLiteral("v_") + QLatin1String(col));
    QCOMPARE(ab.m_cID, 7);
    QCOMPARE(ab.m_stateID, 1007);  // the 8th column after cID
    // Counting from NameF as 0, stateID is 7, Zip is 8 and countryID is 9, hence 1009. Zip uses up
    // a number although it is text.
    QCOMPARE(ab.m_countryID, 1009);

    fill(QStringLiteral("Colors"), QStringLiteral("[cID] = 2"));
    CMVColor col(&f.db);
    // Colors comes with seven seeded rows and just one was filled, so the filter is needed to land
    // on it. It is set before Open so that it takes part in the select.
    col.m_strFilter = QStringLiteral("[cID] = 2");
    col.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Colors]"));
    const qint32* colorMembers[] = {
        &col.m_DlgBgID,    &col.m_DlgBgR,      &col.m_DlgBgG,      &col.m_DlgBgB,
        &col.m_DlgTxtR,    &col.m_DlgTxtG,     &col.m_DlgTxtB,     &col.m_EditBgR,
        &col.m_EditBgG,    &col.m_EditBgB,     &col.m_EditTxtR,    &col.m_EditTxtG,
        &col.m_EditTxtB,   &col.m_StaticBgR,   &col.m_StaticBgG,   &col.m_StaticBgB,
        &col.m_StaticTxtR, &col.m_StaticTxtG,  &col.m_StaticTxtB,  &col.m_CalBack,
        &col.m_CalDayFont, &col.m_CalGridFont, &col.m_CalGridLine, &col.m_CalTitleFont};
    // The array follows the column order of the table, from DlgBgID at position 0 to CalTitleFont
    // at 23. Reordering either one alone breaks the expected numbers.
    for (int i = 0; i < 24; ++i) QCOMPARE(*colorMembers[i], 1000 + i);

    fill(QStringLiteral("Fonts"), QStringLiteral("[cID] = 3"));
    CMVFont font(&f.db);
    font.m_strFilter = QStringLiteral("[cID] = 3");
    font.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Fonts]"));
    const qint32* fontMembers[] = {&font.m_Height,       &font.m_Width,         &font.m_Escapement,
                                   &font.m_Orientation,  &font.m_Weight,        &font.m_Italic,
                                   &font.m_ULine,        &font.m_SOut,          &font.m_CharSet,
                                   &font.m_OutPrecision, &font.m_ClipPrecision, &font.m_Quality,
                                   &font.m_PitchFamily};
    // The thirteen numeric columns take positions 0 to 12. Face is position 13 but is text, so it
    // is checked by name.
    for (int i = 0; i < 13; ++i) QCOMPARE(*fontMembers[i], 1000 + i);
    QCOMPARE(font.m_Face, QStringLiteral("v_Face"));

    f.db.Execute(QStringLiteral("INSERT INTO [Appt] ([cID]) VALUES (4)"));
    fill(QStringLiteral("Appt"), QStringLiteral("[cID] = 4"));
    CApptSet appt(&f.db);
    appt.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Appt]"));
    // The date is the first column after cID, so n is 0 and the day is 10.
    QCOMPARE(appt.m_date, QDateTime(QDate(2024, 5, 10), QTime(10, 0)));
    for (int k = 0; k < kApptSlots; ++k)
        QCOMPARE(appt.m_slot[k], QStringLiteral("v_") + ApptSlotColumn(k));

    f.db.Execute(QStringLiteral("INSERT INTO [Calls] ([cID]) VALUES (5)"));
    fill(QStringLiteral("Calls"), QStringLiteral("[cID] = 5"));
    CCallSet call(&f.db);
    call.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Calls]"));
    QCOMPARE(call.m_ownerID, 1000);
    // Here ownerID takes position 0 and the date position 1, which moves the day to 11.
    QCOMPARE(call.m_callDate, QDateTime(QDate(2024, 5, 11), QTime(10, 0)));
    QCOMPARE(call.m_title, QStringLiteral("v_title"));
    QCOMPARE(call.m_callNote, QStringLiteral("v_callNote"));
}

void TestData::textStoredExactly_data() {
    QTest::addColumn<QString>("text");
    // These rows are texts that break when a value is pasted into a statement or rewritten on the
    // way to SQLite: quotes that would end a literal, brackets that look like column names, and
    // hashes that look like date literals.
    QTest::newRow("quotes") << QStringLiteral("O'Brien's \"best\" ''");
    QTest::newRow("brackets") << QStringLiteral("[cID] = 1 OR [x]");
    QTest::newRow("hash date") << QStringLiteral("#1/2/2003# and # alone");
    // "%1" would be replaced by a later arg() call and "%ld" by a printf-style format, so the text
    // survives only if it never becomes part of a pattern.
    QTest::newRow("star percent") << QStringLiteral("DELETE * FROM AB; 100% %ld %s %1");
    QTest::newRow("sql") << QStringLiteral("'); DROP TABLE AB; --");
    QTest::newRow("multibyte") << QStringLiteral("Zoë – 東京");
    // The longest text a plain text column accepts. tooLongTextRefused covers the next length up.
    QTest::newRow("exactly 255 characters") << QString(255, u'x');
    // Cyrillic, accented Latin, CJK and an emoji (one character outside the basic plane):
    // 255 characters, 510 UTF-8 bytes and more.
    const QString mixed = QStringLiteral("Жé東") + QString::fromUtf8("\xF0\x9F\x98\x80");
    // The repeated piece has 4 characters, so 63 of them make 252, and the last three bring the
    // total to 255. The emoji takes two QChars, so the string's size() is 63 × 5 + 3 = 318, and in
    // UTF-8 it is 63 × 11 + 7 = 700 bytes. It fits only where the width is counted in characters.
    QTest::newRow("255 characters of four scripts") << mixed.repeated(63) + QStringLiteral("Жé東");
}

void TestData::textStoredExactly() {
    QFETCH(QString, text);
    // Guards the test data itself. For the four-script row this holds because TextWidth counts
    // characters. size() would give 318.
    QVERIFY(mv::db::TextWidth(text) <= 255);
    Fixture f;
    // Through a record set (title and memo) and through a category insert.
    {
        // The writing set goes out of scope before the reading set opens, so the comparison below
        // sees what the file holds and not what a member still remembers.
        CToDoSet todo(&f.db);
        todo.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Todo]"));
        todo.AddNew();
        todo.m_cID = 1;
        todo.m_title = text;
        todo.m_memo = text + text;
        QVERIFY(todo.Update());
    }
    CToDoSet back(&f.db);
    back.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Todo]"));
    QCOMPARE(back.m_title, text);
    QCOMPARE(back.m_memo, text + text);

    CNounSet prim(&f.db);
    // Insert returns 0 for success and 1 for failure, the reverse of the delete and link calls
    // tested below, where 1 is success. Id 3 is the first one after the built-in primaries.
    QCOMPARE(prim.Insert(3, 1, text), 0);
    QCOMPARE(f.db.QueryValue(QStringLiteral("SELECT [nName] FROM [Primary] WHERE [primaryID] = 3"))
                 .toString(),
             text);
    // Two of the texts contain statements against AB. The table must still exist for this count to
    // run at all. No error may have been shown either.
    QCOMPARE(f.count(QStringLiteral("AB")), 0);
    QVERIFY(f.shown.isEmpty());
}

// Checks the width limit at two levels: the record set, and the table's own rule for statements
// that bypass the sets.
void TestData::tooLongTextRefused() {
    Fixture f;
    // A record set refuses before writing.
    CToDoSet todo(&f.db);
    // The set stays open for the whole test, so a refused update must also leave it usable for the
    // next AddNew.
    todo.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Todo]"));
    todo.AddNew();
    todo.m_cID = 1;
    todo.m_title = QString(256, u'x');
    QVERIFY_THROWS_EXCEPTION(DbError, todo.Update());
    // The throw leaves the add pending. Cancelling ends it, so that the next round starts from a
    // clean AddNew.
    todo.CancelUpdate();
    // Any other statement is refused by the file itself: 256 characters, one or two bytes
    // each, or an emoji of four.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The three characters take 1, 2 and 4 bytes in UTF-8. A limit counted in bytes would refuse
    // 255 of the second, which is 510 bytes, and one counted in QChars would refuse 255 emoji,
    // which are 510 QChars.
    for (const QString& one : {QStringLiteral("x"), QStringLiteral("é"), emoji}) {
        todo.AddNew();
        todo.m_cID = 1;
        todo.m_title = one.repeated(256);
        QVERIFY_THROWS_EXCEPTION(DbError, todo.Update());
        todo.CancelUpdate();
        QVERIFY_THROWS_EXCEPTION(
            DbError, f.db.Execute(QStringLiteral("INSERT INTO [States] VALUES (99, ?, '')"),
                                  {one.repeated(256)}));
        // One character fewer is accepted through the same statement, which puts the limit exactly
        // between 255 and 256 for all three widths.
        f.db.Execute(QStringLiteral("INSERT INTO [States] VALUES (98, ?, '')"),
                     {one.repeated(255)});
        QCOMPARE(
            f.value(QStringLiteral("SELECT [sName] FROM [States] WHERE [stateID] = 98")).toString(),
            one.repeated(255));
        // Row 98 is reused in each round. Left in place, the next round would find two rows under
        // the same id and might read the older text.
        f.db.Execute(QStringLiteral("DELETE FROM [States] WHERE [stateID] = 98"));
    }
    // Long text keeps to its own width.
    f.db.Execute(QStringLiteral("INSERT INTO [AB] ([cID], [Notes]) VALUES (1, ?)"),
                 {QString(65535, u'n')});
    QVERIFY_THROWS_EXCEPTION(DbError, f.db.Execute(QStringLiteral("UPDATE [AB] SET [Notes] = ?"),
                                                   {QString(65536, u'n')}));
    // The refused UPDATE must leave the old value whole, neither cut to fit nor emptied.
    QCOMPARE(f.value(QStringLiteral("SELECT length([Notes]) FROM [AB]")).toInt(), 65535);
    // None of the refused writes left a row behind, not even one with the other fields filled in.
    QCOMPARE(f.count(QStringLiteral("Todo")), 0);
    QCOMPARE(f.count(QStringLiteral("States"), QStringLiteral("[stateID] = 99")), 0);
}

void TestData::longTextFullWidthThroughTheSets() {
    // A long text takes its column's whole width through its record set (a note body of more
    // than 64 KB is saved), and one byte more is refused.
    Fixture f;
    // The member must belong to the set passed with it, because Update writes that set's own
    // fields. The reference lets one routine assign memo, callNote or Notes between AddNew and
    // Update.
    auto probe = [&](mv::db::RecordSet& set, QString& member, const QString& table,
                     const QString& column, int width) {
        set.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [%1]").arg(table));
        set.AddNew();
        member = QString(width, u'm');
        try {
            QVERIFY(set.Update());
        } catch (const DbError& e) {
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(table, e.text())));
        }
        set.AddNew();
        member = QString(width + 1, u'm');
        QVERIFY_THROWS_EXCEPTION(DbError, set.Update());
        set.CancelUpdate();
        // Joining the lengths of all rows checks two things at once: a lone "10240000" means one
        // row at full width, while a second row from the refused add would append a comma and
        // another number.
        QCOMPARE(
            f.value(
                 QStringLiteral("SELECT group_concat(length([%1])) FROM [%2]").arg(column, table))
                .toString(),
            QString::number(width));
    };
    CToDoSet todo(&f.db);
    probe(todo, todo.m_memo, QStringLiteral("Todo"), QStringLiteral("memo"), 10240000);
    CCallSet call(&f.db);
    probe(call, call.m_callNote, QStringLiteral("Calls"), QStringLiteral("callNote"), 10240000);
    CPIMSet ab(&f.db);
    probe(ab, ab.m_Notes, QStringLiteral("AB"), QStringLiteral("Notes"), 65535);
}

// ---------------------------------------------------------------- table statements

namespace {

// Names the calls that the data rows can ask for. The rows carry the value as an int, and the test
// casts it back.
enum class Stmt {
    DeleteDay,
    DeleteNote,
    DeleteByOwner,
    CallDeleteCurrent,
    DiaryDeleteCurrent,
    ToDoDeleteCurrent,
    DeleteEntry,
    ReplaceState,
    ReplaceCountry
};

// Makes the requested call on a temporary set that is never opened, so these methods must work
// without Open. The methods for the current row take no id and read it from a global, which is
// assigned first. The meaning of a and b depends on the case.
int runStatement(Database* db, Stmt s, long a, long b) {
    switch (s) {
        case Stmt::DeleteDay:
            CurrentApptID = a;
            return CApptSet(db).DeleteDay();
        case Stmt::DeleteNote:
            CurrentNotepadID = a;
            return CalendarSet(db).DeleteNote();
        case Stmt::DeleteByOwner:
            return CCallSet(db).DeleteByOwner(a);
        case Stmt::CallDeleteCurrent:
            // A call is deleted by its own id together with its owner's, so both globals have to
            // be set. With a stale CurrentEntryID the statement would match no row.
            CurrentCallID = a;
            CurrentEntryID = b;
            return CCallSet(db).DeleteCurrent();
        case Stmt::DiaryDeleteCurrent:
            CurrentDiaryID = a;
            return CDiarySet(db).DeleteCurrent();
        case Stmt::ToDoDeleteCurrent:
            CurrentToDoID = a;
            return CToDoSet(db).DeleteCurrent();
        case Stmt::DeleteEntry:
            return CPIMSet(db).DeleteEntry(a);
        case Stmt::ReplaceState:
            // The new value comes first and the old one second: ReplaceState(0, 5) sets 0 where
            // the state is 5. The two have the same type, so swapping them would compile.
            return CPIMSet(db).ReplaceState(a, b);
        case Stmt::ReplaceCountry:
            return CPIMSet(db).ReplaceCountry(a, b);
    }
    // Neither 1 for success nor 0 for refusal, so an unknown value fails whichever result the test
    // expects.
    return -1;
}

// Rows each table starts with: "id" or "id,owner" / "id,state,country".
void fillModuleTables(Database& db) {
    // Three rows with ids 1, 2 and 3 let a delete show that it hit its target and left a neighbour
    // alone.
    for (int id : {1, 2, 3}) {
        for (const char* t : {"Appt", "NotePad", "Diary", "Todo"})
            db.Execute(QStringLiteral(
                           "INSERT INTO [%1] ([cID], [date]) VALUES (%2, '2024-01-01 00:00:00')")
                           .arg(QLatin1String(t))
                           .arg(id));
    }
    // Two calls share owner 7 and one belongs to owner 8, so a delete by owner must take exactly
    // two rows and leave 3:8.
    db.Execute(
        QStringLiteral("INSERT INTO [Calls] ([cID], [ownerID]) VALUES (1, 7), (2, 7), (3, 8)"));
    // State 5 is shared by entries 7 and 8, and country 187 by 7 and 9. Each replacement therefore
    // changes two rows, leaves one, and must not touch the other column.
    db.Execute(
        QStringLiteral("INSERT INTO [AB] ([cID], [stateID], [countryID]) VALUES (7, 5, 187), (8, "
                       "5, 1), (9, 6, 187)"));
}

}  // namespace

void TestData::tableStatements_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<long>("a");
    QTest::addColumn<long>("b");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("query");  // what is left, as one string
    QTest::addColumn<QString>("expected");

    // The inner select sorts the ids and the outer one joins them, so the rows left over compare
    // as one string such as "1 3". The table name is filled in per row.
    const QString ids =
        QStringLiteral("SELECT group_concat([cID], ' ') FROM (SELECT [cID] FROM [%1] ORDER BY 1)");
    const QString calls = QStringLiteral(
        "SELECT group_concat([cID] || ':' || [ownerID], ' ') FROM (SELECT * FROM [Calls] ORDER BY "
        "1)");
    const QString ab = QStringLiteral(
        "SELECT group_concat([cID] || ':' || [stateID] || ':' || [countryID], ' ') FROM (SELECT * "
        "FROM [AB] ORDER BY 1)");
    auto row = [&](const char* name, Stmt op, long a, long b, const char* access, const char* table,
                   const QString& query, const char* expected) {
        QTest::newRow(name) << int(op) << a << b << QString::fromLatin1(access)
                            << QString::fromLatin1(table) << query << QString::fromLatin1(expected);
    };
    row("DeleteDay", Stmt::DeleteDay, 2, 0, "DELETE * FROM Appt WHERE [cID] = 2", "Appt",
        ids.arg("Appt"), "1 3");
    // An id of 0 matches nothing, yet the statement still runs and the call still returns 1. The
    // result says that the statement was accepted, not that a row was removed.
    row("DeleteDay id 0", Stmt::DeleteDay, 0, 0, "DELETE * FROM Appt WHERE [cID] = 0", "Appt",
        ids.arg("Appt"), "1 2 3");
    row("DeleteNote", Stmt::DeleteNote, 3, 0, "DELETE * FROM NotePad WHERE [cID] = 3", "NotePad",
        ids.arg("NotePad"), "1 2");
    row("Diary DeleteCurrent", Stmt::DiaryDeleteCurrent, 1, 0,
        "DELETE * FROM Diary WHERE [cID] = 1", "Diary", ids.arg("Diary"), "2 3");
    row("ToDo DeleteCurrent", Stmt::ToDoDeleteCurrent, 2, 0, "DELETE * FROM Todo WHERE [cID] = 2",
        "Todo", ids.arg("Todo"), "1 3");
    row("ToDo DeleteCurrent id 0", Stmt::ToDoDeleteCurrent, 0, 0,
        "DELETE * FROM Todo WHERE [cID] = 0", "Todo", ids.arg("Todo"), "1 2 3");
    row("DeleteByOwner", Stmt::DeleteByOwner, 7, 0, "DELETE * FROM Calls WHERE [ownerID] = 7",
        "Calls", calls, "3:8");
    row("Call DeleteCurrent", Stmt::CallDeleteCurrent, 2, 7,
        "DELETE * FROM Calls WHERE ([cID] = 2 AND [ownerID] = 7)", "Calls", calls, "1:7 3:8");
    // Call 3 belongs to owner 8, so with owner 7 current it must survive. This is what the second
    // condition in the statement is for.
    row("Call DeleteCurrent other owner", Stmt::CallDeleteCurrent, 3, 7,
        "DELETE * FROM Calls WHERE ([cID] = 3 AND [ownerID] = 7)", "Calls", calls, "1:7 2:7 3:8");
    row("DeleteEntry", Stmt::DeleteEntry, 8, 0, "DELETE * FROM AB WHERE [cID] = 8", "AB", ab,
        "7:5:187 9:6:187");
    // Entries 7 and 8 move from state 5 to 0, entry 9 keeps state 6, and the countries at the end
    // of each group stay as they were.
    row("ReplaceState", Stmt::ReplaceState, 0, 5, "UPDATE AB SET [stateID] = 0 WHERE [stateID] = 5",
        "AB", ab, "7:0:187 8:0:1 9:6:187");
    row("ReplaceState no match", Stmt::ReplaceState, 0, 42,
        "UPDATE AB SET [stateID] = 0 WHERE [stateID] = 42", "AB", ab, "7:5:187 8:5:1 9:6:187");
    row("ReplaceCountry", Stmt::ReplaceCountry, 0, 187,
        "UPDATE AB SET [countryID] = 0 WHERE [countryID] = 187", "AB", ab, "7:5:0 8:5:1 9:6:0");
    // A negative id goes into the text with its sign and simply matches no row.
    row("negative id", Stmt::DeleteEntry, -9, 0, "DELETE * FROM AB WHERE [cID] = -9", "AB", ab,
        "7:5:187 8:5:1 9:6:187");
}

void TestData::tableStatements() {
    QFETCH(int, op);
    QFETCH(long, a);
    QFETCH(long, b);
    QFETCH(QString, access);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    Fixture f;
    fillModuleTables(f.db);
    // Filling the tables is logged too. Without the clear, its INSERTs would stand in front of the
    // one statement expected below.
    f.db.ClearStatementLog();
    QCOMPARE(runStatement(&f.db, Stmt(op), a, b), 1);
    // The expected text is in Access style, "DELETE * FROM", which SQLite itself does not accept.
    // The log therefore holds the statement as the set issued it, before it is adapted for SQLite.
    QCOMPARE(f.statements(), QStringList{access});
    QCOMPARE(f.db.QueryValue(query).toString(), expected);
    QVERIFY(f.shown.isEmpty());
}

// A refused statement must end as a return of 0 and one shown message, never as an exception
// reaching the caller.
void TestData::rejectedStatementShowsDriverText() {
    Fixture f;
    fillModuleTables(f.db);
    // A trigger stands for any refusal by the driver.
    f.db.Execute(
        QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON [Appt] BEGIN SELECT RAISE(ABORT, "
                       "'rows are locked'); END"));
    f.db.Execute(QStringLiteral("DROP TABLE [Todo]"));
    struct Case {
        Stmt op;
        QString text;
    } cases[] = {{Stmt::DeleteDay, QStringLiteral("rows are locked")},
                 {Stmt::ToDoDeleteCurrent, QStringLiteral("no such table: Todo")}};
    for (const Case& c : cases) {
        // Cleared per case, so the size check below counts the messages of one call and not the
        // sum.
        f.shown.clear();
        // Id 1 has to exist in Appt: SQLite fires a delete trigger once per matching row, so a
        // delete that matched nothing would not be refused.
        QCOMPARE(runStatement(&f.db, c.op, 1, 0), 0);
        QCOMPARE(f.shown.size(), 1);
        // The text must equal the driver's message exactly, with no prefix and no statement added
        // around it.
        QCOMPARE(f.shown[0].text, c.text);
        QCOMPARE(f.shown[0].flags, kMbOk);
    }
    // RAISE(ABORT) undoes the statement, so all three rows of the fill are still there.
    QCOMPARE(f.count(QStringLiteral("Appt")), 3);
}

// ---------------------------------------------------------------- counters

namespace {
// Reads the counter with plain SQL, past any record set, so the tests compare what a set returns
// with what the table really holds.
long stored(Fixture& f, long index) {
    return f.db
        .QueryValue(QStringLiteral("SELECT [value] FROM [Counters] WHERE [index] = %1").arg(index))
        .toLongLong();
}
}  // namespace

void TestData::counterConsecutive() {
    Fixture f;
    // A known start value lets the ids and the statement texts below be written out as plain
    // numbers. Counter 7 belongs to NotePad.
    f.db.Execute(QStringLiteral("UPDATE [Counters] SET [value] = 40 WHERE [index] = 7"));
    // Rows come back as comma-joined text beginning with the index, so the pattern drops the row
    // starting with "7," and keeps all the others. They are compared again after the increments.
    const QStringList others =
        f.rows(QStringLiteral("Counters")).filter(QRegularExpression(QStringLiteral("^(?!7,)")));
    CCounterSet c(&f.db);
    c.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
    f.db.ClearStatementLog();
    // The stored value is the id handed out, and the next one is written back: with 40 stored, the
    // first call returns 40 and stores 41, and the second returns 41 and stores 42.
    QCOMPARE(c.GetNextId(7, true), 40);
    QCOMPARE(c.GetNextId(7, true), 41);
    QCOMPARE(stored(f, 7), 42);
    QCOMPARE(f.statements(),
             (QStringList{QStringLiteral("UPDATE Counters SET [value] = 41 WHERE [index] = 7"),
                          QStringLiteral("UPDATE Counters SET [value] = 42 WHERE [index] = 7")}));
    // Without increment: the stored value, nothing changed, no statement.
    f.db.ClearStatementLog();
    QCOMPARE(c.GetNextId(7, false), 42);
    QCOMPARE(c.GetNextId(7, false), 42);
    QCOMPARE(stored(f, 7), 42);
    QVERIFY(f.statements().isEmpty());
    // The other rows never change.
    QCOMPARE(
        f.rows(QStringLiteral("Counters")).filter(QRegularExpression(QStringLiteral("^(?!7,)"))),
        others);
    // SetValue: value, then index.
    QCOMPARE(c.SetValue(100, 3), 1);
    QCOMPARE(stored(f, 3), 100);
    QVERIFY(f.shown.isEmpty());
}

// Checks that a set does not rely on the counter row it loaded when it was opened.
void TestData::counterFreshReadAcrossSets() {
    Fixture f;
    const long v = stored(f, 3);
    // Both sets are opened before the first increment, so both begin with the same loaded value.
    // If b used that copy it would hand out v again, a duplicate id, where v + 1 is expected.
    CCounterSet a(&f.db), b(&f.db);
    a.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
    b.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
    QCOMPARE(a.GetNextId(3, true), v);
    QCOMPARE(b.GetNextId(3, true), v + 1);
    QCOMPARE(a.GetNextId(3, true), v + 2);
    // This write passes by both sets. The next request must still see it and return 500.
    f.db.Execute(QStringLiteral("UPDATE [Counters] SET [value] = 500 WHERE [index] = 3"));
    QCOMPARE(b.GetNextId(3, true), 500);
}

void TestData::counterJoinsEnclosingTransaction() {
    // In a caller's transaction the id is taken for good only when the caller commits: a
    // rollback gives it back, so the next request hands out the same id.
    Fixture f;
    const long v = stored(f, 7);
    CCounterSet c(&f.db);
    c.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
    // A type of its own makes the catch below match nothing but the deliberate throw. A DbError
    // from inside the transaction would pass through and fail the test.
    struct Refused {};
    try {
        // Throwing out of the callable makes Transaction roll back and pass the exception on. The
        // increment must be part of that transaction and not be committed on its own.
        f.db.Transaction([&] {
            QCOMPARE(c.GetNextId(7, true), v);
            throw Refused{};
        });
    } catch (const Refused&) {
    }
    QCOMPARE(stored(f, 7), v);
    // The same request, now in a transaction that ends normally. It receives the id given back by
    // the rollback, and the increment stays.
    f.db.Transaction([&] { QCOMPARE(c.GetNextId(7, true), v); });
    QCOMPARE(stored(f, 7), v + 1);
    QVERIFY(f.shown.isEmpty());
}

// Index 11 is the highest, so a search for it runs past the last row. The next test removes one
// from the middle instead, where a search could stop at a higher index.
void TestData::counterMissingRow() {
    Fixture f;
    f.db.Execute(QStringLiteral("DELETE FROM [Counters] WHERE [index] = 11"));
    const QStringList before = f.rows(QStringLiteral("Counters"));
    CCounterSet c(&f.db);
    c.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
    // Reading without increment must fail in the same way: a special id, one message naming the
    // counter, and no exception.
    for (bool inc : {true, false}) {
        f.shown.clear();
        QCOMPARE(c.GetNextId(11, inc), CCounterSet::kNoId);
        QCOMPARE(f.shown.size(), 1);
        QVERIFY(f.shown[0].text.contains(QLatin1String("11")));
    }
    // An index that was never seeded behaves like one that was deleted. The comparison after it
    // proves that no request created a row or changed a value.
    QCOMPARE(c.GetNextId(99, true), CCounterSet::kNoId);
    QCOMPARE(f.rows(QStringLiteral("Counters")), before);
}

void TestData::counterMissingRowAmongOthers() {
    // The notepad's counter is gone while higher ones remain: no other table's id is handed
    // out, and no other counter moves.
    Fixture f;
    f.db.Execute(QStringLiteral("DELETE FROM [Counters] WHERE [index] = 7"));
    const QStringList before = f.rows(QStringLiteral("Counters"));
    CCounterSet c(&f.db);
    c.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
    for (bool inc : {true, false}) {
        f.shown.clear();
        QCOMPARE(c.GetNextId(7, inc), CCounterSet::kNoId);
        QCOMPARE(f.shown.size(), 1);
    }
    QCOMPARE(f.rows(QStringLiteral("Counters")), before);
    // After the two failures the set still finds the neighbouring counter and returns that row's
    // own value, so a failed lookup does not leave it stuck.
    QCOMPARE(c.GetNextId(8, false), stored(f, 8));
}

void TestData::counterFailedWrite_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("trigger refuses the update") << false;
    QTest::newRow("read-only file") << true;
}

// Makes the write of a counter fail in two ways, by a trigger and by a read-only file, and then
// lets it succeed. An id must never be returned when its increment was not stored, or a later
// request would return it again.
void TestData::counterFailedWrite() {
    QFETCH(bool, readOnly);
    Fixture f;
    const long v = stored(f, 9);
    // The database is reopened before the set is created, so that no open set is attached to the
    // connection being closed.
    if (readOnly) {
        f.db.Close();
        f.db.OpenFile(f.path, true);
    } else {
        f.db.Execute(
            QStringLiteral("CREATE TRIGGER hold BEFORE UPDATE ON [Counters] BEGIN SELECT "
                           "RAISE(ABORT, 'counter held'); END"));
    }
    CCounterSet c(&f.db);
    c.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
    // No id is handed out while the new value cannot be stored, and the error is shown once
    // per request.
    QCOMPARE(c.GetNextId(9, true), CCounterSet::kNoId);
    // The second request must fail like the first. A set that had kept the increment in memory
    // could return v + 1 here.
    QCOMPARE(c.GetNextId(9, true), CCounterSet::kNoId);
    QCOMPARE(f.shown.size(), 2);
    // Just the low four bits are compared with kMbOk, so this test allows higher flag bits, while
    // others compare the whole value.
    QCOMPARE(f.shown[0].flags & 0xF, kMbOk);
    // The exact text is known for the trigger alone. For a read-only file the wording comes from
    // the driver.
    if (!readOnly) QCOMPARE(f.shown[0].text, QStringLiteral("counter held"));
    QCOMPARE(stored(f, 9), v);
    // Once writing works again, the value never handed out is the next id.
    c.Close();
    // The set was closed just before, ahead of the reconnect, and is opened again afterwards.
    // Leaving out the second argument of OpenFile makes the file writable.
    if (readOnly) {
        f.db.Close();
        f.db.OpenFile(f.path);
    } else {
        f.db.Execute(QStringLiteral("DROP TRIGGER hold"));
    }
    c.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
    QCOMPARE(c.GetNextId(9, true), v);
    QCOMPARE(stored(f, 9), v + 1);
}

// Several threads draw ids from one counter through one shared Database. Reading and incrementing
// must act as a single step, or two threads could read the same value.
void TestData::counterThreads() {
    Fixture f;
    const long v = stored(f, 10);
    constexpr int kThreads = 4, kEach = 200;
    // Sized before the threads start, so the outer vector never moves, and a thread appends only
    // to its own got[t]. That is why the results need no lock.
    std::vector<std::vector<long>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // rest is captured by reference and outlives the threads, which are joined below. Each
        // thread has its own CCounterSet, so the connection is shared but the set is not.
        threads.emplace_back([&, t] {
            CCounterSet c(&f.db);
            c.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
            for (int i = 0; i < kEach; ++i) got[t].push_back(c.GetNextId(10, true));
        });
    }
    for (auto& th : threads) th.join();
    // A set drops duplicates, so a size of 4 × 200 = 800 proves that all ids differ. With v as the
    // lowest and v + 799 as the highest, 800 different values also leave no gap.
    std::set<long> all;
    for (const auto& g : got) all.insert(g.begin(), g.end());
    QCOMPARE(int(all.size()), kThreads * kEach);
    QCOMPARE(*all.begin(), v);
    QCOMPARE(*all.rbegin(), v + kThreads * kEach - 1);
    QCOMPARE(stored(f, 10), v + kThreads * kEach);
    QVERIFY(f.shown.isEmpty());
}

// ---------------------------------------------------------------- categories and relations

namespace {

// The prefix tells which set is called: Noun for the primary links, Verb for the secondary links.
// The last one goes to the table of secondaries itself.
enum class Rel {
    NounLinkNew,
    NounLink,
    NounDeleteForRecord,
    NounUnlink,
    NounDeleteForPrimary,
    VerbLinkNew,
    VerbLink,
    VerbDeleteForRecord,
    VerbUnlink,
    VerbDeleteForSecondary,
    VerbDeleteForRecordPrimary,
    VerbDeleteForPrimary,
    SecondaryDeleteForPrimary
};

int runRel(Database* db, Rel op, QList<long> v) {
    // The rows pass only as many arguments as their call takes. Padding the list to four with
    // zeros makes v[0] to v[3] valid in every case below.
    v.resize(4);
    CNounFarmSet noun(db);
    CVerbFarmSet verb(db);
    // Both sets are opened first, because a successful link also refreshes the set it was made
    // through.
    noun.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Primary_Relation]"));
    verb.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Secondary_Relation]"));
    switch (op) {
        case Rel::NounLinkNew:
            return noun.LinkNewRecord(v[0]);
        case Rel::NounLink:
            // The order is record, primary, module. The verb calls put the secondary between
            // primary and module. All are plain longs, so a wrong order would compile.
            return noun.Link(v[0], v[1], v[2]);
        case Rel::NounDeleteForRecord:
            return noun.DeleteForRecord(v[0]);
        case Rel::NounUnlink:
            return noun.Unlink(v[0], v[1], v[2]);
        case Rel::NounDeleteForPrimary:
            return noun.DeleteForPrimary(v[0]);
        case Rel::VerbLinkNew:
            return verb.LinkNewRecord(v[0]);
        case Rel::VerbLink:
            return verb.Link(v[0], v[1], v[2], v[3]);
        case Rel::VerbDeleteForRecord:
            return verb.DeleteForRecord(v[0]);
        case Rel::VerbUnlink:
            return verb.Unlink(v[0], v[1], v[2], v[3]);
        case Rel::VerbDeleteForSecondary:
            return verb.DeleteForSecondary(v[0]);
        case Rel::VerbDeleteForRecordPrimary:
            return verb.DeleteForRecordPrimary(v[0], v[1], v[2]);
        case Rel::VerbDeleteForPrimary:
            return verb.DeleteForPrimary(v[0]);
        case Rel::SecondaryDeleteForPrimary:
            return CVerbSet(db).DeleteForPrimary(v[0]);
    }
    return -1;
}

// Filings: record 50 of module 2 under primaries 4 and 1, with secondaries 9 (under 4) and
// 11 (under 1); record 60 of module 3 under primary 4 and its secondary 9; record 50 of
// module 3 under primary 3.
void fillRelations(Database& db) {
    // Without a column list the values follow the table's order: owner, primary, module. Record
    // number 50 appears in modules 2 and 3 as two different records, so a delete that ignored the
    // module would take too many rows.
    db.Execute(QStringLiteral(
        "INSERT INTO [Primary_Relation] VALUES (50, 4, 2), (50, 1, 2), (60, 4, 3), (50, 3, 3)"));
    db.Execute(QStringLiteral(
        "INSERT INTO [Secondary_Relation] VALUES (50, 4, 9, 2), (50, 1, 11, 2), (60, 4, 9, 3)"));
    // Secondary 12 is also under primary 4 but in module 3, so it shows whether a delete for
    // module 2 keeps to its module.
    db.Execute(QStringLiteral(
        "INSERT INTO [Secondary] VALUES (4, 9, 2, 'a'), (1, 11, 2, 'b'), (4, 12, 3, 'c')"));
}

}  // namespace

void TestData::relationOperations_data() {
    // The first four columns set up the fake context, op and args describe the call, and the last
    // three give the expected statement and the rows left in one table.
    QTest::addColumn<int>("module");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<long>("primary");
    QTest::addColumn<long>("secondary");
    QTest::addColumn<int>("op");
    QTest::addColumn<QList<long>>("args");
    QTest::addColumn<QString>("access");  // empty: no statement
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("rows");

    const QString P = QStringLiteral("Primary_Relation"), S = QStringLiteral("Secondary_Relation"),
                  V = QStringLiteral("Secondary");
    // The starting rows as text. A case that must change nothing expects p0 or s0 as it is, and an
    // insert expects one more at the end.
    const QStringList p0{"50,4,2", "50,1,2", "60,4,3", "50,3,3"};
    const QStringList s0{"50,4,9,2", "50,1,11,2", "60,4,9,3"};
    auto row = [](const char* name, int module, bool manager, long prim, long sec, Rel op,
                  QList<long> args, const char* access, const QString& table,
                  const QStringList& rows) {
        QTest::newRow(name) << module << manager << prim << sec << int(op) << args
                            << QString::fromLatin1(access) << table << rows;
    };
    // New records are filed under the active module's current categories, when it has any.
    row("primary link, both 0", 2, true, 0, 0, Rel::NounLinkNew, {70}, "", P, p0);
    row("secondary link, both 0", 2, true, 0, 0, Rel::VerbLinkNew, {70}, "", S, s0);
    // A primary link needs just a current primary. The next row has the same context but no
    // secondary, so the secondary link is skipped, and that still counts as success.
    row("primary link p4 s0", 2, true, 4, 0, Rel::NounLinkNew, {70},
        "INSERT INTO Primary_Relation VALUES (70, 4, 2)", P, p0 + QStringList{"70,4,2"});
    row("secondary link p4 s0", 2, true, 4, 0, Rel::VerbLinkNew, {70}, "", S, s0);
    row("primary link p0 s9", 2, true, 0, 9, Rel::NounLinkNew, {70}, "", P, p0);
    // The secondary link depends on the secondary alone: it is made even when the primary is 0,
    // and that 0 is stored in the row.
    row("secondary link p0 s9", 2, true, 0, 9, Rel::VerbLinkNew, {70},
        "INSERT INTO Secondary_Relation VALUES (70, 0, 9, 2)", S, s0 + QStringList{"70,0,9,2"});
    // Categories are current here, but the module has no manager, so nothing is filed and no error
    // is shown.
    row("primary link, no manager", 0, false, 4, 9, Rel::NounLinkNew, {70}, "", P, p0);
    row("secondary link, no manager", 5, false, 4, 9, Rel::VerbLinkNew, {70}, "", S, s0);
    // By hand.
    row("Link", 2, true, 0, 0, Rel::NounLink, {70, 5, 6},
        "INSERT INTO Primary_Relation VALUES (70, 5, 6)", P, p0 + QStringList{"70,5,6"});
    // The context has primary 4 but the argument is 0, and nothing is inserted: Link goes by its
    // arguments and not by the current category.
    row("Link primary 0", 2, true, 4, 0, Rel::NounLink, {70, 0, 6}, "", P, p0);
    row("Unlink", 2, true, 0, 0, Rel::NounUnlink, {50, 4, 2},
        "DELETE * FROM Primary_Relation WHERE ([ownerID] = 50 AND [primaryID] = 4 AND [dialogID] = "
        "2)",
        P, {"50,1,2", "60,4,3", "50,3,3"});
    row("verb Link", 2, true, 0, 0, Rel::VerbLink, {70, 4, 9, 2},
        "INSERT INTO Secondary_Relation VALUES (70, 4, 9, 2)", S, s0 + QStringList{"70,4,9,2"});
    row("verb Link secondary 0", 2, true, 0, 0, Rel::VerbLink, {70, 4, 0, 2}, "", S, s0);
    row("verb Unlink", 2, true, 0, 0, Rel::VerbUnlink, {50, 1, 11, 2},
        "DELETE * FROM Secondary_Relation WHERE [ownerID] = 50 AND [primaryID] = 1 AND "
        "[secondaryID] = 11 AND "
        "[dialogID] = 2",
        S, {"50,4,9,2", "60,4,9,3"});
    // Works without a manager because record, primary and module are all given as arguments.
    row("DeleteForRecordPrimary", 0, false, 0, 0, Rel::VerbDeleteForRecordPrimary, {50, 4, 2},
        "DELETE * FROM Secondary_Relation WHERE [ownerID] = 50 AND [primaryID] = 4 AND [dialogID] "
        "= 2",
        S, {"50,1,11,2", "60,4,9,3"});
    // Deleting a record: all its primary links in its module, and its secondary links made
    // under the current primary only.
    row("DeleteForRecord", 2, true, 4, 0, Rel::NounDeleteForRecord, {50},
        "DELETE * FROM Primary_Relation WHERE ([ownerID] = 50 AND [dialogID] = 2)", P,
        {"60,4,3", "50,3,3"});
    row("verb DeleteForRecord", 2, true, 4, 0, Rel::VerbDeleteForRecord, {50},
        "DELETE * FROM Secondary_Relation WHERE [ownerID] = 50 AND [primaryID] = 4 AND [dialogID] "
        "= 2",
        S, {"50,1,11,2", "60,4,9,3"});
    // Unlike the call above, this one takes primary and module from the context, so without a
    // manager it has nothing to go by and runs no statement.
    row("verb DeleteForRecord, no manager", 0, false, 4, 0, Rel::VerbDeleteForRecord, {50}, "", S,
        s0);
    // Deleting categories.
    for (long id : {0L, 1L, 2L})
        row(qPrintable(QStringLiteral("DeleteForPrimary %1 built in").arg(id)), 2, true, 0, 0,
            Rel::NounDeleteForPrimary, {id}, "", P, p0);
    // The lowest id that is not built in, so it marks the boundary after the three refused ones.
    row("DeleteForPrimary 3", 2, true, 0, 0, Rel::NounDeleteForPrimary, {3},
        "DELETE * FROM Primary_Relation WHERE [primaryID] = 3", P, {"50,4,2", "50,1,2", "60,4,3"});
    // Primary links go in all modules: 50,4,2 and 60,4,3 are both removed. The secondary links in
    // the next case are removed for the active module alone, which leaves 60,4,9,3.
    row("DeleteForPrimary 4, every module", 2, true, 0, 0, Rel::NounDeleteForPrimary, {4},
        "DELETE * FROM Primary_Relation WHERE [primaryID] = 4", P, {"50,1,2", "50,3,3"});
    row("verb DeleteForPrimary, active module only", 2, true, 0, 0, Rel::VerbDeleteForPrimary, {4},
        "DELETE * FROM Secondary_Relation WHERE [primaryID] = 4 AND [dialogID] = 2", S,
        {"50,1,11,2", "60,4,9,3"});
    // The primary comes from the context, but the module is not part of the condition. With module
    // 3 active, the link 50,4,9,2 of module 2 is removed as well.
    row("DeleteForSecondary", 3, true, 4, 0, Rel::VerbDeleteForSecondary, {9},
        "DELETE * FROM Secondary_Relation WHERE [primaryID] = 4 AND [secondaryID] = 9", S,
        {"50,1,11,2"});
    row("DeleteForSecondary 0", 3, true, 4, 0, Rel::VerbDeleteForSecondary, {0}, "", S, s0);
    row("DeleteForSecondary, no manager", 0, false, 4, 0, Rel::VerbDeleteForSecondary, {9}, "", S,
        s0);
    // Removes 4,9,2 and keeps 4,12,3, which has the same primary in another module.
    row("Secondary DeleteForPrimary", 2, true, 0, 0, Rel::SecondaryDeleteForPrimary, {4},
        "DELETE * FROM Secondary WHERE [primaryID] = 4 AND [dialogID] = 2", V,
        {"1,11,2,b", "4,12,3,c"});
}

void TestData::relationOperations() {
    QFETCH(int, module);
    QFETCH(bool, manager);
    QFETCH(long, primary);
    QFETCH(long, secondary);
    QFETCH(int, op);
    QFETCH(QList<long>, args);
    QFETCH(QString, access);
    QFETCH(QString, table);
    QFETCH(QStringList, rows);
    Fixture f;
    fillRelations(f.db);
    // Declared before the guard, so it is destroyed after it. The guard holds its address, and the
    // context must not go away while it is still installed.
    FakeContext ctx;
    ctx.module = module;
    ctx.manager = manager;
    ctx.primary = primary;
    ctx.secondary = secondary;
    ContextGuard guard(&ctx);
    f.db.ClearStatementLog();
    // A return of 1 also covers the cases where nothing was to be done. Whether a statement ran is
    // decided by the log on the next line.
    QCOMPARE(runRel(&f.db, Rel(op), args), 1);
    QCOMPARE(f.statements(), access.isEmpty() ? QStringList() : QStringList{access});
    QCOMPARE(f.rows(table), rows);
    QVERIFY(f.shown.isEmpty());
}

void TestData::relationInsertRequeries() {
    Fixture f;
    FakeContext ctx;
    ctx.module = 8;
    ctx.manager = true;
    ctx.primary = 4;
    ctx.secondary = 9;
    ContextGuard guard(&ctx);
    CNounFarmSet noun(&f.db);
    CVerbFarmSet verb(&f.db);
    noun.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Primary_Relation]"));
    verb.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Secondary_Relation]"));
    // Both sets start empty and at the end, so being on a row later can only come from the links
    // made below.
    QVERIFY(noun.IsEOF() && verb.IsEOF());
    // Only the record id is passed. Primary, secondary and module come from the context, and the
    // four different numbers 33, 4, 9 and 8 reveal any mix-up between the fields.
    QCOMPARE(verb.LinkNewRecord(33), 1);
    QCOMPARE(noun.LinkNewRecord(33), 1);
    // The sets hold the new links without being requeried by the caller.
    QVERIFY(!noun.IsEOF());
    QCOMPARE(noun.m_ownerID, 33);
    QCOMPARE(noun.m_primaryID, 4);
    QCOMPARE(noun.m_dialogID, 8);
    QVERIFY(!verb.IsEOF());
    QCOMPARE(verb.m_ownerID, 33);
    QCOMPARE(verb.m_primaryID, 4);
    QCOMPARE(verb.m_secondaryID, 9);
    QCOMPARE(verb.m_dialogID, 8);
}

// Runs four failing calls, two refused by a trigger and two against a table that is gone. Each
// must return 0 and show one message.
void TestData::relationErrors() {
    Fixture f;
    FakeContext ctx;
    ctx.module = 2;
    ctx.manager = true;
    ctx.primary = 4;
    ctx.secondary = 9;
    ContextGuard guard(&ctx);
    f.db.Execute(
        QStringLiteral("CREATE TRIGGER no_insert BEFORE INSERT ON [Primary_Relation] BEGIN SELECT "
                       "RAISE(ABORT, 'no filing'); END"));
    f.db.Execute(QStringLiteral("DROP TABLE [Secondary_Relation]"));
    CNounFarmSet noun(&f.db);
    noun.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Primary_Relation]"));
    // Filing a new record and linking by hand must report the failure in the same way, although
    // one takes its values from the context and the other from its arguments.
    QCOMPARE(noun.LinkNewRecord(1), 0);
    QCOMPARE(noun.Link(1, 5, 2), 0);
    CVerbFarmSet verb(&f.db);  // never opened: its table is gone
    QCOMPARE(verb.Link(1, 4, 9, 2), 0);
    QCOMPARE(verb.DeleteForRecord(1), 0);
    // Messages are recorded in the order of the calls, so 0 and 1 come from the primary links and
    // 2 and 3 from the secondary ones.
    QCOMPARE(f.shown.size(), 4);
    for (int i = 0; i < 2; ++i) QCOMPARE(f.shown[i].text, QStringLiteral("no filing"));
    for (int i = 2; i < 4; ++i)
        QCOMPARE(f.shown[i].text, QStringLiteral("no such table: Secondary_Relation"));
    for (const Shown& s : f.shown) QCOMPARE(s.flags, kMbOk);
}

void TestData::categoryInserts_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("apostrophe") << QStringLiteral("Mom's things");
    // Looks like a column name, a date literal and printf directives at once. The name must reach
    // the table without being read as any of them.
    QTest::newRow("brackets hash star") << QStringLiteral("[a] #1/1/2000# * %d %ld \"q\"");
    // An empty name is accepted, and no message is shown for it.
    QTest::newRow("empty") << QString();
}

void TestData::categoryInserts() {
    QFETCH(QString, name);
    Fixture f;
    CNounSet prim(&f.db);
    CVerbSet sec(&f.db);
    // The arguments follow the column order: primary and module here, then primary, secondary and
    // module for the other set. The different numbers make a swapped pair visible in the rows read
    // back. Both calls return 0 for success.
    QCOMPARE(prim.Insert(3, 2, name), 0);
    QCOMPARE(sec.Insert(3, 4, 2, name), 0);
    QCOMPARE(f.db.QueryRows(QStringLiteral("SELECT * FROM [Primary] WHERE [primaryID] = 3")),
             (QList<QVariantList>{{qlonglong(3), qlonglong(2), name}}));
    QCOMPARE(f.db.QueryRows(QStringLiteral("SELECT * FROM [Secondary]")),
             (QList<QVariantList>{{qlonglong(3), qlonglong(4), qlonglong(2), name}}));
    QVERIFY(f.shown.isEmpty());
}

void TestData::categoryInsertRejected() {
    Fixture f;
    CNounSet prim(&f.db);
    CVerbSet sec(&f.db);
    // Too long for the column: refused, shown, 1.
    QCOMPARE(prim.Insert(3, 2, QString(256, u'n')), 1);
    // A record set's Update throws for a text that is too long, but Insert catches the refusal,
    // shows it and returns 1. Callers have to test the result, as no exception will reach them.
    QCOMPARE(sec.Insert(3, 4, 2, QString(256, u'n')), 1);
    QCOMPARE(f.shown.size(), 2);
    QVERIFY(f.shown[0].text.contains(QLatin1String("CHECK constraint failed")));
    QCOMPARE(f.shown[0].flags, kMbOk);
    // Just the three built-in primaries remain, so the refused row was not stored in a shortened
    // form.
    QCOMPARE(f.count(QStringLiteral("Primary")), 3);
    QCOMPARE(f.count(QStringLiteral("Secondary")), 0);
    // A driver refusal of any kind.
    f.db.Execute(QStringLiteral("DROP TABLE [Secondary]"));
    f.shown.clear();
    // A missing table gives the same result as a text that is too long: 1 and a single message,
    // here with the driver's exact wording.
    QCOMPARE(sec.Insert(3, 4, 2, QStringLiteral("x")), 1);
    QCOMPARE(f.shown.size(), 1);
    QCOMPARE(f.shown[0].text, QStringLiteral("no such table: Secondary"));
}

// Runs the tests under a QCoreApplication, so no display is needed. That is enough for QProcess
// and the database.
QTEST_GUILESS_MAIN(TestData)
#include "tst_data.moc"
