/*
 * Checks the mv::db layer against real SQLite files, made in temporary folders and read through
 * NoteSet, a record set bound to one small table. The tests that use a set open a Database on such
 * a file, walk or edit the set, and compare its bound fields with expected rows or with a direct
 * query. A set fixes its list of keys when it reads them but fetches row values as it moves, so
 * rows are changed behind its back to tell the two apart. The statement log shows which SQL was
 * sent.
 */
#include <sqlite3.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#include <utility>

#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/RecordSet.h"

using namespace mv::db;

namespace {

// A small table shaped like the journals: id, date, title (20 bytes), memo.
class NoteSet : public RecordSet {
public:
    // Binds columns to members by address: a move fills the members, and Update writes from them.
    // Columns are matched by name, which is why a table made anew with another column order can
    // still be read. The last argument of BindText is the width in characters, checked in
    // textRules.
    explicit NoteSet(Database* db) : RecordSet(db) {
        BindLong("cID", &m_cID);
        BindDateTime("date", &m_date);
        BindText("title", &m_title, 20);
        BindText("memo", &m_memo, 100000);
    }
    // The table read by Open without arguments, and the one table whose statement the set accepts.
    QString GetDefaultSQL() const override { return QStringLiteral("[Note]"); }
    qint32 m_cID = 0;
    QDateTime m_date;
    QString m_title, m_memo;
};

// Builds the table through SQLite's C interface, so the test data does not depend on the classes
// under test. With rows at 0 the table exists but is empty.
QString makeDb(const QTemporaryDir& dir, int rows) {
    // The name is fixed, so a folder holds one such database; keptStatementsServeTheNextSet
    // reopens it by this name.
    const QString path = dir.filePath(QStringLiteral("t.mdb"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // NOCASE makes comparisons of title and memo ignore the case of ASCII letters, so 'M1' finds
    // the stored 'm1'.
    sqlite3_exec(db,
                 "CREATE TABLE Note (cID INTEGER, date TEXT, title TEXT COLLATE NOCASE, "
                 "memo TEXT COLLATE NOCASE)",
                 nullptr, nullptr, nullptr);
    for (int i = 1; i <= rows; ++i) {
        // Dates fall while ids rise: of 6 rows, row 1 gets day 15 and row 6 gets day 10, so a sort
        // by date differs from one by id. Beyond ten rows the days repeat.
        const QByteArray sql = QStringLiteral(
                                   "INSERT INTO Note VALUES (%1, '2026-03-%2 10:00:00', "
                                   "'t%1', 'm%1')")
                                   .arg(i)
                                   .arg(10 + (rows - i) % 10)
                                   .toUtf8();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    // Closed before the path is handed out, so this connection holds no lock when the test opens
    // the file.
    sqlite3_close(db);
    return path;
}

}  // namespace

// No state is shared between the functions. Where files are used, the folder is declared before
// the Database and the Database before its sets, so destruction in reverse order closes the sets,
// then the file, and removes the folder last.
class TestDb : public QObject {
    Q_OBJECT
private slots:
    void translate_data();
    void translate();
    void openErrors();
    void connectString();
    void moves();
    void filterSortAndRequery();
    void valuesReadAfresh();
    void addNewAndUpdate();
    void editRules();
    void deleteAndVanishedRows();
    void recordCountAfterDelete();
    void textRules();
    void boundValuesKeepSpecialCharacters();
    void readOnlyFile();
    void secondThread();
    void closeDetachesSets();
    void transactionRollsBack();
    void transactionLocksTheFileAtBegin();
    void failedNestedStepRollsBack();
    void rowsBeyondTheReadCache();
    void keysReadWhenUsed();
    void keysOnlySetReadsRowsAsItMoves();
    void keptStatementsServeTheNextSet();
    void keysWithText_data();
    void keysWithText();
    void columnOfRowsLeavesTheSetAlone();
};

// Pairs an Access statement with the text SQLite should get. Several rows expect the input back
// unchanged, which marks where translation must stop: inside strings and bracketed names, at a
// lone hash and at an impossible date.
void TestDb::translate_data() {
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("sqlite");
    QTest::newRow("delete star") << "DELETE * FROM Todo WHERE [cID] = 5"
                                 << "DELETE FROM Todo WHERE [cID] = 5";
    QTest::newRow("delete star spaced lower") << "delete  *  from Appt"
                                              << "DELETE FROM Appt";
    QTest::newRow("plain delete") << "DELETE FROM Appt"
                                  << "DELETE FROM Appt";
    // The month comes first in an Access literal. The result is padded with zeros and a missing
    // time becomes midnight, which is the form of the stored dates, so comparing the texts
    // compares the dates.
    QTest::newRow("date") << "[date] >= #3/7/2026#"
                          << "[date] >= '2026-03-07 00:00:00'";
    QTest::newRow("date time") << "[date] < #12/31/2026 23:59:59#"
                               << "[date] < '2026-12-31 23:59:59'";
    QTest::newRow("date pm") << "#1/2/2026 1:05 PM#"
                             << "'2026-01-02 13:05:00'";
    QTest::newRow("hash in string") << "[title] = '#1/2/2026#'"
                                    << "[title] = '#1/2/2026#'";
    // A doubled quote does not end the string: the first date stays text, while the second, behind
    // the closing quote, is translated.
    QTest::newRow("doubled quote") << "x = 'it''s #1/2/2026#' AND #1/2/2026#"
                                   << "x = 'it''s #1/2/2026#' AND '2026-01-02 00:00:00'";
    QTest::newRow("bracket name") << "SELECT [DELETE * FROM] FROM [a#1/2/2026#]"
                                  << "SELECT [DELETE * FROM] FROM [a#1/2/2026#]";
    QTest::newRow("backquote") << "SELECT `date` FROM `Appt` Appt"
                               << "SELECT `date` FROM `Appt` Appt";
    QTest::newRow("lone hash") << "a # b"
                               << "a # b";
    // There is no month 13, so the literal is passed on untouched instead of being turned into
    // some other day.
    QTest::newRow("bad date") << "#13/45/2026#"
                              << "#13/45/2026#";
    // DELETE must be a whole word; the same letters at the end of a longer word do not count.
    QTest::newRow("word ending delete") << "UNDELETE * FROM x"
                                        << "UNDELETE * FROM x";
    // Without a closing quote the rest of the statement counts as string, so the date in it stays.
    QTest::newRow("unterminated string") << "x = 'abc #1/1/2026#"
                                         << "x = 'abc #1/1/2026#";
    // This row and the next fix the border for two-digit years: 29 still belongs to the 2000s, 30
    // already to the 1900s.
    QTest::newRow("two-digit year 29 is 2029") << "#1/2/29#"
                                               << "'2029-01-02 00:00:00'";
    QTest::newRow("two-digit year 30 is 1930") << "#1/2/30#"
                                               << "'1930-01-02 00:00:00'";
    // On the twelve-hour clock 12 AM is hour 0 and 12 PM is hour 12, so adding twelve for PM alone
    // would be wrong for both.
    QTest::newRow("12 AM is midnight") << "#1/2/2026 12:05:09 AM#"
                                       << "'2026-01-02 00:05:09'";
    QTest::newRow("12 PM is noon") << "#1/2/2026 12:30 pm#"
                                   << "'2026-01-02 12:30:00'";
    QTest::newRow("delete star unspaced") << "DELETE*FROM Appt"
                                          << "DELETE FROM Appt";
    // A bracketed name ends at its first ']': what follows is read as statement text again.
    QTest::newRow("doubled bracket") << "[a]] = #1/2/2026#"
                                     << "[a]] = '2026-01-02 00:00:00'";
}

// Works on text alone; no database is opened.
void TestDb::translate() {
    QFETCH(QString, access);
    QFETCH(QString, sqlite);
    QCOMPARE(TranslateAccess(access), sqlite);
}

// One Database object goes through a missing file, a file of junk and a good file in turn, so a
// failed open must leave it closed and ready for the next.
void TestDb::openErrors() {
    QTemporaryDir dir;
    Database db;
    const QString missing = dir.filePath(QStringLiteral("none.mdb"));
    try {
        // SQLite by default creates a file that is not there, so OpenFile has to prevent that; the
        // folder is checked for it afterwards.
        db.OpenFile(missing);
        QFAIL("opening a missing file must fail");
    } catch (const DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("does not exist")));
    }
    QVERIFY(!QFile::exists(missing));  // no empty database in its place
    QVERIFY(!db.IsOpen());

    const QString junk = dir.filePath(QStringLiteral("junk.mdb"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // SQLite looks at a file's header on first access and not when opening it. The test therefore
    // demands that OpenFile itself brings the error out, before any query is made.
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        db.OpenFile(junk);
        QFAIL("a file that is not a database must fail");
    } catch (const DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("not a database")));
    }
    QVERIFY(!db.IsOpen());

    db.OpenFile(makeDb(dir, 0));
    try {
        db.ExecuteSQL(QStringLiteral("SELEC nonsense"));
        QFAIL("a refused statement must throw");
    } catch (const DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("syntax error")));  // the driver's own text
    }
}

// Registers a data source, opens it by a connect string and then tries an unknown name and a
// registry that cannot be written.
void TestDb::connectString() {
    QTemporaryDir dir;
    const QString file = makeDb(dir, 2);
    // The cfg folder does not exist yet, so AddSource must create it before it can write.
    DataSourceRegistry reg(dir.filePath(QStringLiteral("cfg/sources.ini")));
    QString error;
    QVERIFY(reg.AddSource(QStringLiteral("QORVEL"), QStringLiteral("MS Access"), file, &error));
    // Stored in capitals and looked up in small letters: source names are matched without regard
    // to case.
    const auto ds = reg.Lookup(QStringLiteral("qorvel"));
    QVERIFY(ds.has_value());
    QCOMPARE(ds->file, file);

    Database db;
    db.Open(QStringLiteral("ODBC;DSN=QORVEL;FIL=MS Access;UID=admin;PWD=secret;"), &reg);
    QVERIFY(db.IsOpen());
    // Two rows show that the name led to the registered file.
    QCOMPARE(db.QueryValue(QStringLiteral("SELECT count(*) FROM Note")).toInt(), 2);
    // The password in the connect string must not turn up in the log.
    QVERIFY(!db.StatementLog().join(u'\n').contains(QStringLiteral("secret")));
    db.Close();

    try {
        db.Open(QStringLiteral("ODBC;DSN=NOSUCH;"), &reg);
        QFAIL("an unknown source must fail");
    } catch (const DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("NOSUCH")));
    }

    // A registry that cannot be written reports it.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // "blocked" is a plain file, so no folder can be made beneath it, whatever rights the user
    // has.
    DataSourceRegistry bad(dir.filePath(QStringLiteral("blocked/sub/sources.ini")));
    // Emptied first, so the text checked below can only come from the failing call.
    error.clear();
    QVERIFY(!bad.AddSource(QStringLiteral("QORVEL"), QStringLiteral("MS Access"), file, &error));
    QVERIFY(!error.isEmpty());
}

// Walks five rows with every kind of move. The record count is a high-water mark: it grows when a
// move reaches a row not visited before and stays when the set goes back.
void TestDb::moves() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 5));
    NoteSet rs(&db);
    // Sorted by id, so ids and positions run alike and can be read off each other.
    rs.m_strSort = QStringLiteral("[cID]");
    rs.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Note]"));
    QVERIFY(!rs.IsBOF());
    QCOMPARE(rs.m_cID, 1);
    QCOMPARE(rs.GetRecordCount(), 1);
    rs.MoveNext();
    rs.MoveNext();
    QCOMPARE(rs.m_cID, 3);
    QCOMPARE(rs.GetRecordCount(), 3);
    rs.MovePrev();
    QCOMPARE(rs.m_cID, 2);
    QCOMPARE(rs.GetRecordCount(), 3);  // rows visited so far, not the position
    rs.MoveFirst();
    // From row 1, three rows on is row 4.
    rs.Move(3);
    QCOMPARE(rs.m_cID, 4);
    rs.MoveLast();
    QCOMPARE(rs.m_cID, 5);
    // Jumping to the last row counts the rows before it as visited too.
    QCOMPARE(rs.GetRecordCount(), 5);
    // One step past the last row sets the end mark alone; the set with no rows further down has
    // both marks set.
    rs.MoveNext();
    QVERIFY(rs.IsEOF());
    QVERIFY(!rs.IsBOF());
    rs.MoveFirst();
    rs.MovePrev();
    QVERIFY(rs.IsBOF());
    // Moving back from before the first row stays there and throws nothing.
    rs.Move(-3);
    QVERIFY(rs.IsBOF());

    NoteSet empty(&db);
    empty.m_strFilter = QStringLiteral("[cID] > 100");
    empty.Open();
    QVERIFY(empty.IsBOF());
    QVERIFY(empty.IsEOF());
    QCOMPARE(empty.GetRecordCount(), 0);
}

// Covers how the filter and the sort reach the statement, how a failing Requery is reported, and
// which statements a set accepts.
void TestDb::filterSortAndRequery() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 6));
    NoteSet rs(&db);
    // Three conditions joined by OR; the parentheses keep them together as one condition.
    rs.m_strFilter = QStringLiteral("[cID] = 1 OR [cID] = 2 OR [cID] = 3");
    rs.m_strSort = QStringLiteral("[date]");
    db.ClearStatementLog();
    rs.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Note]"));
    // The filter is wrapped in parentheses; the row with the earliest date comes first.
    QCOMPARE(db.StatementLog().last(),
             QStringLiteral("SELECT * FROM [Note] WHERE ([cID] = 1 OR [cID] = 2 OR [cID] = 3) "
                            "ORDER BY [date]"));
    // Of six rows, ids 1, 2 and 3 have days 15, 14 and 13, so the sort by date puts 3 in front.
    QCOMPARE(rs.m_cID, 3);
    // Changed filter and sort take effect at Requery. Days 15 and 14 pass, which are ids 1 and 2,
    // and the count starts again at the first row. The date shows that filters go through the
    // Access translation.
    rs.m_strFilter = QStringLiteral("[date] >= #3/14/2026#");
    rs.m_strSort = QStringLiteral("[cID]");
    QVERIFY(rs.Requery());
    QCOMPARE(rs.m_cID, 1);
    QCOMPARE(rs.GetRecordCount(), 1);

    rs.m_strFilter = QStringLiteral("[nosuch] = 1");
    // Requery reports a bad filter by its result and LastError, and the set stays open; Open
    // throws instead.
    QVERIFY(!rs.Requery());
    QVERIFY(rs.LastError().contains(QStringLiteral("nosuch")));
    QVERIFY(rs.IsOpen());

    NoteSet other(&db);
    try {
        other.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Other]"));
        QFAIL("a set opens only its own table");
    } catch (const DbError&) {
    }

    // The forms of "all of its own table" a set takes, and near misses it refuses.
    const struct {
        // UTF-16 text, because the last form ends in a letter outside ASCII.
        const char16_t* sql;
        bool opens;
    } forms[] = {
        {u"SELECT * FROM [Note]", true},     {u"  select\t*\nfrom  Note ;  ", true},
        {u"SELECT * FROM `Note`", true},     {u"SeLeCt * FrOm [note];", true},
        {u"SELECT * FROM [Note] x", false},  {u"SELECT*FROM Note", false},
        {u"SELECT * FROM Notes", false},     {u"SELECT * FROM []", false},
        {u"SELECT * FROM Note;;", false},    {u"SELECT * FROM [Note", false},
        {u"SELECT * FROM Not\u00e9", false},
    };
    // A set takes any letter case, any white space between the words, brackets or backquotes
    // around the name, and one closing semicolon. An alias, missing spaces, a second semicolon, an
    // open bracket or another name is refused. Each form gets a new set, so none depends on the
    // one before.
    for (const auto& f : forms) {
        NoteSet set(&db);
        bool opened = true;
        try {
            set.Open(RecordSet::dynaset, QString::fromUtf16(f.sql));
        } catch (const DbError&) {
            opened = false;
        }
        QVERIFY2(opened == f.opens, qPrintable(QString::fromUtf16(f.sql)));
    }
}

// Separates the values of a row from the list of rows: the first are read on reaching the row, the
// second is fixed until Requery.
void TestDb::valuesReadAfresh() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 3));
    NoteSet rs(&db);
    rs.m_strSort = QStringLiteral("[cID]");
    rs.Open();
    // Written after Open and before the set reaches row 2, so the move must fetch the new title.
    db.ExecuteSQL(QStringLiteral("UPDATE Note SET [title] = 'changed' WHERE [cID] = 2"));
    // The added row is not in the keyset, so MoveLast still ends on 3; all its columns except the
    // id are NULL for the check after Requery.
    db.ExecuteSQL(QStringLiteral("INSERT INTO Note VALUES (9, NULL, NULL, NULL)"));
    rs.MoveNext();
    QCOMPARE(rs.m_title, QStringLiteral("changed"));
    rs.MoveLast();
    QCOMPARE(rs.m_cID, 3);  // the keyset is fixed until Requery
    QVERIFY(rs.Requery());
    rs.MoveLast();
    QCOMPARE(rs.m_cID, 9);
    QVERIFY(!rs.m_date.isValid());  // NULL reads as an empty value
    QVERIFY(rs.m_title.isEmpty());
}

// Adds a row through the set. The set returns to the row it was on, and the new one shows after a
// Requery.
void TestDb::addNewAndUpdate() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 2));
    NoteSet rs(&db);
    rs.m_strSort = QStringLiteral("[cID]");
    rs.Open();
    // Clears the bound fields, so nothing of row 1 can slip into the new row.
    rs.AddNew();
    QCOMPARE(rs.m_cID, 0);
    QVERIFY(rs.m_title.isEmpty());
    rs.m_cID = 7;
    rs.m_date = QDateTime(QDate(2026, 12, 18), QTime(9, 30, 5));
    rs.m_title = QStringLiteral("new");
    rs.m_memo = QStringLiteral("'body'");
    QVERIFY(rs.Update());
    QCOMPARE(rs.m_cID, 1);  // back on the row that was current
    // Read by a direct query to see the stored text: the date is written with leading zeros, the
    // hour 9 as 09.
    QCOMPARE(db.QueryValue(QStringLiteral("SELECT [date] FROM Note WHERE [cID] = 7")).toString(),
             QStringLiteral("2026-12-18 09:30:05"));
    rs.MoveLast();
    QCOMPARE(rs.m_cID, 2);  // not in the keyset until Requery
    QVERIFY(rs.Requery());
    rs.MoveLast();
    QCOMPARE(rs.m_cID, 7);
    QCOMPARE(rs.m_date, QDateTime(QDate(2026, 12, 18), QTime(9, 30, 5)));
    QCOMPARE(rs.m_memo, QStringLiteral("'body'"));

    // Without AddNew or Edit before it, Update is a misuse and throws. An Edit that changed
    // nothing is a different case, where Update returns false.
    try {
        rs.Update();
        QFAIL("Update with nothing pending must fail");
    } catch (const DbError&) {
    }
}

// Takes one row through the edit states: what is written, what drops a pending edit and what
// brings the old values back.
void TestDb::editRules() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 3));
    NoteSet rs(&db);
    rs.m_strSort = QStringLiteral("[cID]");
    rs.Open();

    // Only changed columns are written.
    rs.Edit();
    // One column is changed, so the statement sets one value and finds the row by rowid; the other
    // columns stay out of it.
    rs.m_title = QStringLiteral("first");
    db.ClearStatementLog();
    QVERIFY(rs.Update());
    QCOMPARE(db.StatementLog(),
             QStringList{QStringLiteral("UPDATE [Note] SET [title] = ? WHERE rowid = ?")});

    // Edit while editing keeps the edited values.
    rs.Edit();
    rs.m_title = QStringLiteral("kept");
    // A second Edit must not read the row again, or the typed value would be lost.
    rs.Edit();
    QCOMPARE(rs.m_title, QStringLiteral("kept"));
    QVERIFY(rs.Update());
    QCOMPARE(db.QueryValue(QStringLiteral("SELECT [title] FROM Note WHERE [cID] = 1")).toString(),
             QStringLiteral("kept"));

    // A move drops a pending Edit; so does a requery.
    rs.Edit();
    rs.m_title = QStringLiteral("lost");
    // Leaving the row and coming back reads it afresh, so the unsaved title is gone and the mode
    // is back to none.
    rs.MoveNext();
    rs.MovePrev();
    QCOMPARE(rs.m_title, QStringLiteral("kept"));
    QCOMPARE(rs.GetEditMode(), int(RecordSet::noEditMode));
    rs.Edit();
    rs.m_title = QStringLiteral("lost");
    QVERIFY(rs.Requery());
    QCOMPARE(rs.m_title, QStringLiteral("kept"));

    // CancelUpdate restores the values held before Edit and before AddNew.
    rs.Edit();
    rs.m_title = QStringLiteral("cancelled");
    // The fields return to what they held before Edit without a move. After AddNew the same call
    // brings row 1 back, and the table still has three rows.
    rs.CancelUpdate();
    QCOMPARE(rs.m_title, QStringLiteral("kept"));
    rs.AddNew();
    rs.m_title = QStringLiteral("never");
    rs.CancelUpdate();
    QCOMPARE(rs.m_cID, 1);
    QCOMPARE(db.QueryValue(QStringLiteral("SELECT count(*) FROM Note")).toInt(), 3);

    // Nothing changed: nothing is written.
    rs.Edit();
    db.ClearStatementLog();
    // false tells that nothing was written; the empty log shows that no statement was sent at all.
    QVERIFY(!rs.Update());
    QVERIFY(db.StatementLog().isEmpty());
}

// The column of every shown row in the set's order: rows deleted through the set or gone from
// the table are left out, the set keeps its row and its pending edit.
void TestDb::columnOfRowsLeavesTheSetAlone() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 6));
    NoteSet rs(&db);
    // Without 5 and in falling order the keys are 6, 4, 3, 2, 1. Deleting 4 through the set and 1
    // by a statement leaves 6, 3, 2 for the column.
    rs.m_strFilter = QStringLiteral("[cID] <> 5");
    rs.m_strSort = QStringLiteral("[cID] DESC");
    rs.Open();
    rs.MoveNext();  // 4
    rs.Delete();
    rs.MoveNext();  // 3
    db.ExecuteSQL(QStringLiteral("DELETE * FROM Note WHERE [cID] = 1"));
    // An edit is left open on purpose: reading a column of all rows must touch neither the current
    // row nor the typed title, and the later Update must still work.
    rs.Edit();
    rs.m_title = QStringLiteral("pending");
    QCOMPARE(rs.ColumnOfRows("cID"), (std::vector<qint64>{6, 3, 2}));
    QCOMPARE(rs.GetEditMode(), int(RecordSet::edit));
    QCOMPARE(rs.m_cID, 3);
    QCOMPARE(rs.m_title, QStringLiteral("pending"));
    QVERIFY(rs.Update());
    QCOMPARE(db.QueryValue(QStringLiteral("SELECT [title] FROM Note WHERE [cID] = 3")).toString(),
             QStringLiteral("pending"));
    // An unknown column gives an empty result and no exception.
    QVERIFY(rs.ColumnOfRows("NoSuchColumn").empty());
    // A set whose keys are read when used reads them now.
    NoteSet lazy(&db);
    // This set has no filter, so id 5 is in its result, and no move comes before the call that has
    // to read the keys.
    lazy.m_bKeysWhenUsed = true;
    lazy.m_strSort = QStringLiteral("[cID]");
    lazy.Open();
    QCOMPARE(lazy.ColumnOfRows("cID"), (std::vector<qint64>{2, 3, 5, 6}));
}

// Two ways a row can go away: deleted through the set or by a statement the set knows nothing of.
// Moves pass over both in either direction.
void TestDb::deleteAndVanishedRows() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 4));
    NoteSet rs(&db);
    rs.m_strSort = QStringLiteral("[cID]");
    rs.Open();
    rs.MoveNext();
    // The set stays on the deleted row, and IsDeleted reports it until the next move.
    rs.Delete();
    QVERIFY(rs.IsDeleted());
    rs.MoveNext();
    QCOMPARE(rs.m_cID, 3);
    rs.MovePrev();
    QCOMPARE(rs.m_cID, 1);  // the deleted row is skipped
    // A row removed by a statement is skipped too.
    db.ExecuteSQL(QStringLiteral("DELETE * FROM Note WHERE [cID] = 3"));
    // From row 1 the move passes over 2, deleted through the set, and 3, gone from the table, and
    // stops at 4.
    rs.MoveNext();
    QCOMPARE(rs.m_cID, 4);
    QCOMPARE(db.QueryValue(QStringLiteral("SELECT count(*) FROM Note")).toInt(), 2);
}

void TestDb::recordCountAfterDelete() {
    // The count is the rows visited so far; a row deleted through the set leaves it.
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 5));
    NoteSet rs(&db);
    rs.m_strSort = QStringLiteral("[cID]");
    rs.Open();
    // Open has visited one row; deleting it brings the count back to 0.
    rs.Delete();  // row 1
    QCOMPARE(rs.GetRecordCount(), 0);
    rs.MoveNext();
    QCOMPARE(rs.m_cID, 2);
    QCOMPARE(rs.GetRecordCount(), 1);
    rs.MoveNext();
    QCOMPARE(rs.GetRecordCount(), 2);
    // Of five rows one is deleted, so reaching the end counts four.
    rs.MoveLast();
    QCOMPARE(rs.GetRecordCount(), 4);
    // Deleting a row below the highest one reached lowers the count at once and for good.
    rs.MoveFirst();
    // Row 1 is gone, so the set starts on 2 and one step leads to 3.
    rs.MoveNext();
    QCOMPARE(rs.m_cID, 3);
    // All four remaining rows were visited, so the count falls to 3, and walking over 4 and 5
    // again must not raise it.
    rs.Delete();
    QCOMPARE(rs.GetRecordCount(), 3);
    rs.MoveNext();
    rs.MoveNext();
    QCOMPARE(rs.m_cID, 5);
    QCOMPARE(rs.GetRecordCount(), 3);
    rs.MoveNext();
    QVERIFY(rs.IsEOF());
    QCOMPARE(rs.GetRecordCount(), 3);
}

// Covers the width of a text column, counted in characters, and comparison without regard to case.
void TestDb::textRules() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 1));
    NoteSet rs(&db);
    rs.Open();
    rs.Edit();
    // One character more than the 20 the title is bound with.
    rs.m_title = QString(21, u'x');
    try {
        rs.Update();
        QFAIL("a text longer than its column must be refused");
    } catch (const DbError& e) {
        // The message names the column, so a caller can tell which field was too long.
        QVERIFY(e.text().contains(QStringLiteral("[title]")));
    }
    // Update refused the text, so the edit is dropped explicitly; the query then shows the old
    // title still stored.
    rs.CancelUpdate();
    QCOMPARE(db.QueryValue(QStringLiteral("SELECT [title] FROM Note")).toString(),
             QStringLiteral("t1"));
    // The width counts characters: 20 two-byte letters fit, and 20 emoji (each one
    // character, two UTF-16 units, four UTF-8 bytes); one more does not.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Counting UTF-8 bytes would refuse 20 of either sample, and counting UTF-16 units would
    // refuse 20 emoji as 40. With 21 characters both are over the width.
    for (const QString& one : {QString(QChar(0x00E9)), emoji}) {
        rs.Edit();
        rs.m_title = one.repeated(20);
        QVERIFY(rs.Update());
        QCOMPARE(db.QueryValue(QStringLiteral("SELECT [title] FROM Note")).toString(),
                 one.repeated(20));
        rs.Edit();
        rs.m_title = one.repeated(21);
        QVERIFY_THROWS_EXCEPTION(DbError, rs.Update());
        rs.CancelUpdate();
    }
    // The emoji, the letter and a surrogate without its partner count as one each, which gives 3,
    // though the string has four UTF-16 units.
    QCOMPARE(TextWidth(emoji + QStringLiteral("a") + QChar(0xD800)), 3);
    // Text is compared without regard to case.
    NoteSet f(&db);
    // The stored memo is 'm1' in small letters.
    f.m_strFilter = QStringLiteral("[memo] = 'M1'");
    f.Open();
    QVERIFY(!f.IsEOF());
}

// Writes texts full of SQL and Access signs by both routes, through the set and as values of a
// statement, and reads them back unchanged. Bound values must pass by both the parser and the
// translation.
void TestDb::boundValuesKeepSpecialCharacters() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 0));
    const QStringList samples = {QStringLiteral("O'Brien"),
                                 QStringLiteral("[x] `y`"),
                                 QStringLiteral("#1/2/2026#"),
                                 QStringLiteral("50% * all"),
                                 QStringLiteral("\"quoted\"; DROP TABLE Note; --"),
                                 QStringLiteral("DELETE * FROM Note")};
    NoteSet rs(&db);
    rs.Open();
    int id = 1;
    for (const QString& s : samples) {
        rs.AddNew();
        rs.m_cID = id++;
        // Cut to the title's width, as some samples are longer and Update would refuse them; the
        // memo takes the whole text.
        rs.m_title = s.left(20);
        rs.m_memo = s;
        rs.Update();
        // id was already raised above, so the first sample becomes row 1 through the set and row
        // 102 here. Sorted by id, the six rows of the set come first and the six of the statements
        // follow.
        db.Execute(QStringLiteral("INSERT INTO Note ([cID], [memo]) VALUES (?, ?)"), {100 + id, s});
    }
    QVERIFY(rs.Requery());
    // A changed sort has no effect on rows already read, so a Requery must follow it.
    rs.m_strSort = QStringLiteral("[cID]");
    QVERIFY(rs.Requery());
    for (const QString& s : samples) {  // written through the record set
        QCOMPARE(rs.m_memo, s);
        QCOMPARE(rs.m_title, s.left(20));
        rs.MoveNext();
    }
    for (const QString& s : samples) {  // written as bound statement values
        QCOMPARE(rs.m_memo, s);
        rs.MoveNext();
    }
    // Twelve rows were read and no more follow, and the sample with DROP TABLE has dropped
    // nothing.
    QVERIFY(rs.IsEOF());
}

void TestDb::readOnlyFile() {
    QTemporaryDir dir;
    const QString path = makeDb(dir, 1);
    // Done after makeDb has written and closed the file, since it needs to write.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    Database db;
    // Root may write any file, so the read-only open stands in for the file's mode there.
    db.OpenFile(path, /*readOnly=*/::geteuid() == 0);
    NoteSet rs(&db);
    rs.Open();
    QCOMPARE(rs.m_cID, 1);
    QVERIFY(db.IsReadOnly());
    // A set on a read-only database says so in advance, and reading it works as usual.
    QVERIFY(!rs.CanUpdate());
    try {
        // ExecuteSQL does not hold the statement back quietly: the failure comes as an exception
        // with the driver's text.
        db.ExecuteSQL(QStringLiteral("DELETE * FROM Note"));
        QFAIL("writing a read-only database must fail");
    } catch (const DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("readonly")));
    }
}

// Two threads use one Database at the same time: the worker opens and walks sets again and again
// while the main thread edits rows. Each thread has its own sets; the Database is what they share.
void TestDb::secondThread() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 50));
    // Atomic because the worker writes these while the main thread exists beside it; the results
    // are passed through them and compared in the main thread.
    std::atomic<bool> failed{false};
    std::atomic<int> seen{0};
    std::thread worker([&] {
        try {
            for (int round = 0; round < 30; ++round) {
                NoteSet rs(&db);
                rs.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Note]"));
                int n = 0;
                while (!rs.IsEOF()) {
                    // The rows have ids from 1 to 50, so 0 or less means that a row was read
                    // wrongly.
                    if (rs.m_cID <= 0) failed = true;
                    ++n;
                    rs.MoveNext();
                }
                seen = n;
            }
        } catch (...) {
            // An exception that leaves a thread's function ends the whole program, so anything
            // thrown is turned into the flag.
            failed = true;
        }
    });
    NoteSet rs(&db);
    rs.Open();
    for (int i = 0; i < 200; ++i) {
        // No move is made, so all 200 edits go to the set's current row, while the statement below
        // works through the ids 1 to 50 four times.
        rs.Edit();
        rs.m_title = QStringLiteral("w%1").arg(i);
        rs.Update();
        db.ExecuteSQL(
            QStringLiteral("UPDATE Note SET [memo] = 'x' WHERE [cID] = %1").arg(i % 50 + 1));
    }
    // Joined before the checks, so the last round is finished and the values are final.
    worker.join();
    QVERIFY(!failed);
    // The writer updates rows but adds and removes none, so the last round must still see all 50.
    QCOMPARE(seen.load(), 50);
}

void TestDb::closeDetachesSets() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 2));
    NoteSet rs(&db);
    rs.Open();
    // The set is still open here. Closing the database has to detach it, after which Requery
    // returns false and does not reach for a connection that is gone.
    db.Close();
    QVERIFY(!rs.IsOpen());
    QVERIFY(!rs.Requery());
    rs.Close();  // closing a detached set is harmless
}

// An error thrown in the outer transaction undoes the inner one as well, although that had ended
// without error.
void TestDb::transactionRollsBack() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 1));
    try {
        db.Transaction([&] {
            db.ExecuteSQL(QStringLiteral("UPDATE Note SET [title] = 'a'"));
            // The inner step ends well, but its change is final only if the outer transaction
            // commits.
            db.Transaction([&] { db.ExecuteSQL(QStringLiteral("UPDATE Note SET [memo] = 'b'")); });
            throw DbError(QStringLiteral("stop"));
        });
        QFAIL("the error must pass through");
    } catch (const DbError& e) {
        // The caller gets the error that was thrown, not a new one from the rollback.
        QCOMPARE(e.text(), QStringLiteral("stop"));
    }
    // Both columns in one text: t1 and m1 show that neither update stayed.
    QCOMPARE(db.QueryValue(QStringLiteral("SELECT [title] || [memo] FROM Note")).toString(),
             QStringLiteral("t1m1"));
}

void TestDb::transactionLocksTheFileAtBegin() {
    // A read-then-write step (a counter) must hold the write lock from its BEGIN, or another
    // connection may write between the read and the write.
    QTemporaryDir dir;
    const QString path = makeDb(dir, 1);
    Database db;
    db.OpenFile(path);
    sqlite3* other = nullptr;  // no busy timeout: a held lock fails at once
    // A second connection opened straight through SQLite, so it competes for the file as another
    // program would.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE,
                             nullptr),
             SQLITE_OK);
    const char* write = "UPDATE Note SET title = 'other'";
    // Starts as OK, so the comparison with SQLITE_BUSY fails if the transaction's body does not
    // run.
    int inside = SQLITE_OK;
    db.Transaction([&] {
        // Tried before the transaction has written anything. A plain BEGIN takes no lock until its
        // first read or write, and this write would then go through.
        inside = sqlite3_exec(other, write, nullptr, nullptr, nullptr);
        db.ExecuteSQL(QStringLiteral("UPDATE Note SET [memo] = 'ours'"));
    });
    QCOMPARE(inside, SQLITE_BUSY);
    // t1 shows that the other connection changed nothing, and ours that the transaction committed.
    QCOMPARE(db.QueryValue(QStringLiteral("SELECT [title] || [memo] FROM Note")).toString(),
             QStringLiteral("t1ours"));
    // Committed: the lock is gone.
    QCOMPARE(sqlite3_exec(other, write, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
}

void TestDb::failedNestedStepRollsBack() {
    // A failed inner step is undone on its own; the outer transaction goes on and commits.
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 1));
    db.Transaction([&] {
        db.ExecuteSQL(QStringLiteral("UPDATE Note SET [title] = 'a'"));
        // The check catches the error inside the outer body, so it does not reach the outer
        // transaction and undo that too.
        QVERIFY_THROWS_EXCEPTION(DbError, db.Transaction([&] {
            db.ExecuteSQL(QStringLiteral("UPDATE Note SET [memo] = 'b'"));
            throw DbError(QStringLiteral("inner"));
        }));
        // A further nested step after the failed one shows that the nesting is in order again.
        db.Transaction([&] { db.ExecuteSQL(QStringLiteral("UPDATE Note SET [cID] = 2")); });
    });
    // Id 2 and title a come from the outer and the last inner step; m1 is the old memo, as the
    // failed step was undone.
    QCOMPARE(
        db.QueryValue(QStringLiteral("SELECT [cID] || [title] || [memo] FROM Note")).toString(),
        QStringLiteral("2am1"));
}

void TestDb::rowsBeyondTheReadCache() {
    // 60 rows of 400 KB: more than the keyset pass keeps, so the later rows are read in
    // batches, and a batch stops early once it holds much text.
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 0));
    const int n = 60;
    // The memo's letter follows from the id, so a row with another row's text is noticed: id 1
    // gives b, and id 26 gives a.
    for (int i = 1; i <= n; ++i)
        db.Execute(QStringLiteral("INSERT INTO Note VALUES (?, '2026-01-01 00:00:00', ?, ?)"),
                   {i, QStringLiteral("t%1").arg(i), QString(400000, QChar(u'a' + i % 26))});
    // Sorted, the keys come from the same pass; unsorted, from a second keys-only pass.
    for (const bool sorted : {true, false}) {
        NoteSet rs(&db);
        if (sorted) rs.m_strSort = QStringLiteral("[cID] DESC");
        rs.Open();
        // Sorted, the walk runs from 60 down to 1, unsorted from 1 up to 60; one loop checks both
        // by its step.
        const int first = sorted ? n : 1, step = sorted ? -1 : 1;
        for (int i = 0, expected = first; i < n; ++i, expected += step) {
            QVERIFY(!rs.IsEOF());
            QCOMPARE(rs.m_cID, expected);
            QCOMPARE(rs.m_title, QStringLiteral("t%1").arg(expected));
            QCOMPARE(rs.m_memo.size(), 400000);
            QCOMPARE(rs.m_memo.front(), QChar(u'a' + expected % 26));
            rs.MoveNext();
        }
        QVERIFY(rs.IsEOF());
        QCOMPARE(rs.GetRecordCount(), long(n));
        rs.MovePrev();
        // One step back from the end is the last row: 60 - 59 = 1 when sorted, 1 + 59 = 60 when
        // not.
        QCOMPARE(rs.m_cID, first + step * (n - 1));
        rs.MoveFirst();
        QCOMPARE(rs.m_cID, first);
        // Row 2 has been read in the walk above, so the new title shows whether an old copy is
        // handed out. The flag becomes 1 in the text, hence "late1".
        db.ExecuteSQL(
            QStringLiteral("UPDATE Note SET [title] = 'late%1' WHERE [cID] = 2").arg(sorted));
        rs.MoveLast();
        rs.MovePrev();
        // In falling order the last row but one is id 2, the changed one; in rising order it is
        // 59, which was not touched.
        QCOMPARE(rs.m_cID, sorted ? 2 : n - 1);
        if (sorted) QCOMPARE(rs.m_title, QStringLiteral("late1"));
        // Puts the title back, because the second pass expects "t2" again.
        db.ExecuteSQL(QStringLiteral("UPDATE Note SET [title] = 't2' WHERE [cID] = 2"));
    }
}

// A keys-only set reads its first row alone at Open and Requery; every other row comes with
// the batch of the move that reaches it, forward and back.
void TestDb::keysOnlySetReadsRowsAsItMoves() {
    QTemporaryDir dir;
    Database db;
    const int n = 150;  // more than two batches
    db.OpenFile(makeDb(dir, n));
    NoteSet rs(&db);
    // Set before Open, which is where the first reading of keys and rows is decided.
    rs.m_bKeysOnly = true;
    rs.m_strSort = QStringLiteral("[cID]");
    // Compares title and memo as well as the id, so a row filled from another row's batch is
    // caught; the end marks are tested first.
    const auto shows = [&rs](int id) {
        return !rs.IsEOF() && !rs.IsBOF() && rs.m_cID == id &&
               rs.m_title == QStringLiteral("t%1").arg(id) &&
               rs.m_memo == QStringLiteral("m%1").arg(id);
    };
    rs.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Note]"));
    for (const bool requeried : {false, true}) {
        if (requeried) {
            // The title is "x" while Requery runs and is put back before the set reaches row 2.
            // Had Requery read that row along with the first, the walk would find "x" there and
            // fail.
            db.ExecuteSQL(QStringLiteral("UPDATE Note SET [title] = 'x' WHERE [cID] = 2"));
            QVERIFY(rs.Requery());
            db.ExecuteSQL(QStringLiteral("UPDATE Note SET [title] = 't2' WHERE [cID] = 2"));
        }
        QVERIFY(shows(1));
        for (int id = 2; id <= n; ++id) {
            rs.MoveNext();
            QVERIFY2(shows(id), qPrintable(QString::number(id)));
        }
        rs.MoveNext();
        QVERIFY(rs.IsEOF());
        // The walk back starts past the last row, so the first step lands on row 150.
        for (int id = n; id >= 1; --id) {
            rs.MovePrev();
            QVERIFY2(shows(id), qPrintable(QString::number(id)));
        }
    }
    rs.Requery();
    // Straight from row 1 to row 100, with no row in between asked for.
    rs.Move(99);
    QVERIFY(shows(100));
    rs.MoveFirst();
    rs.MoveLast();
    QVERIFY(shows(n));
    // The last row reached forward comes alone too, and again after a write.
    rs.MoveFirst();
    // From row 1, 149 rows on is the last of the 150.
    rs.Move(n - 1);
    QVERIFY(shows(n));
    db.ExecuteSQL(QStringLiteral("UPDATE Note SET [title] = 'late' WHERE [cID] = %1").arg(n));
    // A move by 0 stays on the row but reads it again, which brings in the title written since.
    rs.Move(0);
    QCOMPARE(rs.m_title, QStringLiteral("late"));
    rs.MovePrev();
    QVERIFY(shows(n - 1));
}

// A set opened with m_bKeysWhenUsed logs its statement at Open but reads its keys only when
// asked for a row or a count; what was written in between is then in its keyset, and a
// failing filter shows at that first use.
void TestDb::keysReadWhenUsed() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 3));
    NoteSet rs(&db);
    // Set before Open, so that Open merely logs its statement.
    rs.m_bKeysWhenUsed = true;
    rs.m_strSort = QStringLiteral("[cID]");
    db.ClearStatementLog();
    rs.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Note]"));
    QCOMPARE(db.StatementLog(), QStringList{QStringLiteral("SELECT * FROM [Note] ORDER BY [cID]")});
    QCOMPARE(rs.m_cID, 0);  // no row read yet
    db.ExecuteSQL(QStringLiteral("INSERT INTO Note VALUES (9, NULL, 'new', NULL)"));
    // The keys are still unread, so there is no list to add to and the result is -1. The later
    // read finds the row by itself, and an entry made now would have it twice.
    QCOMPARE(rs.AddToKeyset(rs.LastInsertedKey()), -1L);  // left to the read
    rs.MoveFirst();
    QVERIFY(!rs.IsBOF());
    QCOMPARE(rs.m_cID, 1);
    // Three rows from makeDb and the one inserted after Open.
    QCOMPARE(rs.GetKeyCount(), 4L);
    rs.MoveLast();
    QCOMPARE(rs.m_cID, 9);
    // The late read is no second statement in the log.
    QCOMPARE(db.StatementLog().filter(QStringLiteral("SELECT")).size(), 1);

    NoteSet bad(&db);
    bad.m_bKeysWhenUsed = true;
    bad.m_strFilter = QStringLiteral("[nosuch] = 1");
    // The filter names a column that does not exist, yet Open throws nothing, because the rows are
    // not asked for until the first move.
    bad.Open();
    try {
        bad.MoveNext();
        QFAIL("the filter's error shows when the keys are read");
    } catch (const DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("nosuch")));
    }
}

// The expected keys refer to the three rows that keysWithText inserts: 1 and 3 have a title, 1 and
// 2 have a memo, and the other columns are NULL.
void TestDb::keysWithText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QList<qint64>>("keys");
    QTest::newRow("folded: A to Z") << "mixed" << false << QList<qint64>{3};
    QTest::newRow("match case") << "mixed" << true << QList<qint64>{};
    QTest::newRow("match case, same case") << "MiXeD" << true << QList<qint64>{3};
    // The S of the stored text folds to s, while the letter outside ASCII is the same on both
    // sides and needs no folding.
    QTest::newRow("ASCII folds beside non-ASCII")
        << QStringLiteral("stra\u00dfe") << false << QList<qint64>{1};
    QTest::newRow("non-ASCII does not fold")
        << QStringLiteral("\u00fcn") << false << QList<qint64>{};
    QTest::newRow("percent") << "0%" << false << QList<qint64>{1};
    // The search text is no pattern. Read as a LIKE wildcard, the underscore would match any
    // character and find all three rows.
    QTest::newRow("underscore") << "_" << false << QList<qint64>{2};
    QTest::newRow("brackets and star") << "[x]*" << false << QList<qint64>{2};
    QTest::newRow("quote") << "it's" << false << QList<qint64>{2};
    // A NULL column contains no text, so it does not match its own name either.
    QTest::newRow("NULL holds nothing") << "null" << false << QList<qint64>{};
    QTest::newRow("in title or memo") << "e" << false << QList<qint64>{1, 3};
}

// The search compares the stored text as it is, in every row of the table.
void TestDb::keysWithText() {
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(QList<qint64>, keys);
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 0));
    const QString insert = QStringLiteral("INSERT INTO Note VALUES (?, NULL, ?, ?)");
    // The table was empty, so the rows get rowids 1, 2 and 3, equal to their cID, and the expected
    // keys can be read either way.
    db.Execute(insert, {1, QStringLiteral("\u00dcn Stra\u00dfe"), QStringLiteral("50% off")});
    db.Execute(insert, {2, QVariant(), QStringLiteral("a_b [x]* it's")});
    db.Execute(insert, {3, QStringLiteral("MiXeD"), QVariant()});
    NoteSet rs(&db);
    rs.m_strFilter = QStringLiteral("[cID] = 1");  // the filter does not limit the search
    rs.Open();
    QList<qint64> found =
        rs.KeysWithText({QStringLiteral("title"), QStringLiteral("memo")}, text, matchCase)
            .values();
    // The values come in no promised order, so they are sorted before the comparison.
    std::sort(found.begin(), found.end());
    QCOMPARE(found, keys);
}

// A closed set's statements serve the next set of the same text; two sets open at once do not
// share one, and a table made anew under a kept statement is read as it is now.
void TestDb::keptStatementsServeTheNextSet() {
    QTemporaryDir dir;
    Database db;
    db.OpenFile(makeDb(dir, 3));
    // Walks a set from its first row and leaves it at the end, so a set used here has lost its
    // former position.
    const auto ids = [](NoteSet& rs) {
        QList<int> seen;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) seen << rs.m_cID;
        return seen;
    };
    {
        NoteSet a(&db), b(&db);
        a.m_strSort = b.m_strSort = QStringLiteral("[cID]");
        a.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Note]"));
        b.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Note]"));
        a.MoveNext();
        QCOMPARE(a.m_cID, 2);
        // b is walked to its end while a stands on row 2. If the two shared one running statement,
        // a would lose its place.
        QCOMPARE(ids(b), (QList<int>{1, 2, 3}));
        QCOMPARE(a.m_cID, 2);
        QCOMPARE(a.m_title, QStringLiteral("t2"));
        // The look-up by id is kept between uses: each use has its own value.
        for (const auto& [id, row] :
             std::initializer_list<std::pair<int, long>>{{3, 2}, {1, 0}, {7, -1}, {3, 2}})
            QCOMPARE(b.FindRow("cID", id), row);
        // FindRow gives a position counted from 0, so id 2 is row 1, and an id that is absent
        // gives -1.
        QCOMPARE(a.FindRow("cID", 2), 1L);
    }
    // Both sets were closed by the end of the block; a kept statement that was still running would
    // make SQLite refuse to drop the table.
    db.ExecuteSQL(QStringLiteral("DROP TABLE [Note]"));
    // Same name, but another order of columns and one more. A kept statement that relied on the
    // old positions would put the title where the id belongs.
    db.ExecuteSQL(QStringLiteral(
        "CREATE TABLE [Note] (title TEXT, memo TEXT, cID INTEGER, date TEXT, extra TEXT)"));
    db.Execute(QStringLiteral("INSERT INTO [Note] (cID, title) VALUES (?, ?)"),
               {9, QStringLiteral("new")});
    {
        NoteSet c(&db);
        c.m_strSort = QStringLiteral("[cID]");
        c.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Note]"));
        QCOMPARE(ids(c), QList<int>{9});
        c.MoveFirst();
        QCOMPARE(c.m_title, QStringLiteral("new"));
        // The kept look-up reads the new table, and fails once it is gone.
        QCOMPARE(c.FindRow("cID", 9), 0L);
        QCOMPARE(c.FindRow("cID", 1), -1L);
        // Renaming takes the table away without losing its row, so the look-up can be seen to fail
        // and then to work again.
        db.ExecuteSQL(QStringLiteral("ALTER TABLE [Note] RENAME TO [Gone]"));
        QVERIFY_THROWS_EXCEPTION(DbError, c.FindRow("cID", 9));
        db.ExecuteSQL(QStringLiteral("ALTER TABLE [Gone] RENAME TO [Note]"));
        QCOMPARE(c.FindRow("cID", 9), 0L);
    }
    db.Close();  // with statements kept
    db.OpenFile(dir.filePath(QStringLiteral("t.mdb")));
    // A kept statement belongs to the connection it was prepared on, so after the reopening the
    // set must work with a new one.
    NoteSet d(&db);
    d.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Note]"));
    QCOMPARE(d.m_cID, 9);
}

// The database layer needs no windows, so the tests run with a core application and without a
// display.
QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
