#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "platform/db/Database.h"

struct sqlite3_stmt;

namespace mv::db {

// The width of a text as a text column counts it: its characters (Unicode code points), so a
// letter outside the basic plane (an emoji) counts once, as SQLite's length() counts it. The
// one difference: length() stops at a NUL character, this counts the whole text.
qsizetype TextWidth(QStringView text);

// A record set over one table, with the semantics the views rely on:
// - m_strFilter and m_strSort are set before Open or Requery; the filter is wrapped in
//   parentheses. Both are Access dialect.
// - Open and Requery fix a keyset of rowids; the column values are read afresh at every move.
// - GetRecordCount is the number of rows visited so far (the highest position reached);
//   Delete lowers it by the deleted row.
// - AddNew, Edit, Update, CancelUpdate, Delete: a move or requery drops a pending Edit or
//   AddNew; Edit while editing keeps the edited values; Update writes only changed columns;
//   Update after AddNew inserts all columns and leaves the new row out of the keyset until
//   Requery; Update with nothing pending is an error.
// - A caller that keeps a list in step with the set changes the keyset by one row where a
//   requery would cost the whole table: AddToKeyset puts a new row at its sorted place,
//   DropCurrentIfGone forgets a current row that a statement of the caller's deleted.
// - PeekRow reads some columns of any row for display, without moving the set.
// Subclasses bind one member per column, in table order, in their constructor.
class RecordSet {
public:
    enum OpenType { dynaset = 0, snapshot = 1, forwardOnly = 2 };
    enum EditState { noEditMode = 0, edit = 1, addnew = 2 };

    explicit RecordSet(Database* db);
    virtual ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    virtual QString GetDefaultConnect() const { return {}; }
    // The table in square brackets, for example "[AB]".
    virtual QString GetDefaultSQL() const = 0;

    // sql: empty (the select of the bound columns) or "SELECT * FROM [Table]" of this set's
    // table. Positions on the first row. Throws DbError.
    bool Open(int openType = dynaset, const QString& sql = {}, int options = 0);
    void Close();
    bool IsOpen() const { return m_open; }
    // Runs the query again with the current filter and sort. Returns FALSE when it failed;
    // the driver's text is then in LastError().
    bool Requery();
    bool CanRestart() const { return m_open; }
    bool CanUpdate() const { return m_open && !m_db->IsReadOnly(); }
    const QString& LastError() const { return m_lastError; }

    bool IsBOF() const;
    bool IsEOF() const;
    bool IsDeleted() const;
    void MoveFirst();
    void MoveNext();
    void MovePrev();
    void MoveLast();
    void Move(long rows);
    long GetRecordCount() const {
        ensureKeys();
        return m_highWater;
    }
    // The rows of the keyset that the set has not deleted: what GetRecordCount gives once
    // every row has been visited.
    long GetKeyCount() const {
        ensureKeys();
        return long(m_keys.size()) - m_deletedCount;
    }
    // Counts every row of the keyset as visited (as a walk to the last row would) without
    // reading any.
    void CountAllRows();

    // Open and Requery read only the keys; rows are read as the set moves to them. For a set
    // whose caller reads few of its rows (a list that asks for the rows it shows).
    bool m_bKeysOnly = false;
    // Open reads no keys yet: the set reads them (and moves to its first row) when it is first
    // asked for a row, a count or a move other than MoveFirst. For a set kept for the
    // statements it runs, whose rows are seldom read. A row written in the meantime is in the
    // keyset when it is read; AddToKeyset leaves it to that read.
    bool m_bKeysWhenUsed = false;

    // The row index (0 for the first row of the keyset not deleted through the set) of the
    // last row whose column equals value; -1 when none is in the keyset.
    long FindRow(const char* column, qint64 value);
    // The row index of the first row from row index `from` on, walking down (direction 1) or
    // up (-1), whose key is one of keys; -1 when none is. Reads no rows.
    long NextRowWithKey(long from, int direction, const QSet<qint64>& keys) const;
    // The column's values of every row of the keyset that the set has not deleted, in the
    // set's order, without moving the set or touching a pending edit; rows gone from the table
    // are left out. For work on every shown row while the set stays where the user left it.
    // Throws DbError.
    std::vector<qint64> ColumnOfRows(const char* column) const;
    // The keys of the table's rows (filter or not) where one of the bound text columns holds
    // text as it is: a plain comparison, no pattern. matchCase false: the letters A to Z count
    // as a to z on both sides, nothing else is folded. Throws DbError.
    QSet<qint64> KeysWithText(const QStringList& columns, const QString& text,
                              bool matchCase) const;
    // The key (rowid) the last Update after AddNew wrote; 0 before any.
    qint64 LastAddedKey() const { return m_lastAdded; }
    // The key of the row the connection inserted last, by any statement.
    qint64 LastInsertedKey() const;
    // Puts the row with this key into the keyset at the place the set's sort gives it (ties
    // by key, as Open orders them) and returns its row index; the count grows by it when the
    // rows after it were counted. checkFilter false: the caller answers for the row passing
    // the filter (a filter with a subquery costs a read of the subquery). -1 when the row is
    // not in the table, does not pass the filter, or is in the keyset already.
    long AddToKeyset(qint64 key, bool checkFilter = true);
    // The current row was deleted by a statement of the caller's: when it is no longer in the
    // table the set treats it as a row it deleted itself (IsDeleted, skipped by moves, the
    // count lowered) and returns its row index; otherwise -1.
    long DropCurrentIfGone();

    // The columns PeekRow reads (bound column names, without brackets).
    void SetPeekColumns(const QStringList& columns);
    // The peek columns of the row at row index (as FindRow counts), read with its neighbours
    // in one batch and kept until anything is written on the connection or the keyset
    // changes. Null when the row is past the end or no longer in the table. Throws DbError.
    const std::vector<QVariant>* PeekRow(long row);

    void AddNew();
    void Edit();
    // Writes the pending change. Throws DbError (nothing pending, text too long, driver error).
    bool Update();
    void CancelUpdate();
    // Deletes the current row. Throws DbError.
    void Delete();
    int GetEditMode() const { return m_editState; }

    // The statement that Open or Requery last ran, Access text.
    const QString& GetSQL() const { return m_lastSql; }
    const QString& TableName() const { return m_table; }

    QString m_strFilter;
    QString m_strSort;
    Database* m_pDatabase;
    int m_nFields = 0;
    int m_nDefaultType = dynaset;

protected:
    void BindLong(const char* column, qint32* member);
    void BindDateTime(const char* column, QDateTime* member);
    // maxChars counts characters as the file's own check does (TextWidth).
    void BindText(const char* column, QString* member, int maxChars);

private:
    friend class Database;
    // Called by Database::Close: the set is closed without touching the connection.
    void DetachFromDatabase();

    enum class FieldType { Long, DateTime, Text };
    struct Field {
        QString column;  // without brackets
        FieldType type;
        void* member;
        int maxChars;
    };

    QVariant memberValue(const Field& f) const;
    void setMember(const Field& f, const QVariant& v);
    void clearMembers();
    void snapshotMembers(std::vector<QVariant>& out) const;
    void restoreMembers(const std::vector<QVariant>& in);
    void checkWidths(bool onlyChanged) const;
    // log: the statement goes into the database's log; run false: only that.
    void buildKeyset(bool log = true, bool run = true);
    void ensureKeys() const;
    bool loadCurrent(int direction = 1);  // false: the row is gone
    void settle(int direction);
    void dropPending();
    void closeStatements();
    // Deleted positions before pos; the position of row index `row` (n when past the end).
    long deletedBefore(long pos) const;
    long positionOfRow(long row) const;
    // <0, 0, >0 as row a sorts before, with or after row b under m_strSort.
    int compareKeys(qint64 a, qint64 b);
    bool passesFilter(qint64 key);
    void keysetChanged();

    Database* m_db;
    std::vector<Field> m_fields;
    QString m_table;
    QString m_columnList;
    bool m_open = false;
    bool m_keysPending = false;  // opened with m_bKeysWhenUsed, keys not read yet
    std::vector<qint64> m_keys;
    std::vector<char> m_deleted;
    long m_deletedCount = 0;
    std::vector<long> m_deletedAt;  // the positions of m_deleted, ascending
    qint64 m_lastAdded = 0;
    long m_pos = -1;  // -1 before the first row, size() after the last
    long m_highWater = 0;
    int m_editState = noEditMode;
    std::vector<QVariant> m_saved;     // members at Edit/AddNew, restored on cancel
    std::vector<QVariant> m_original;  // stored values of the row being edited
    QString m_lastSql;
    QString m_lastError;
    // Rows are read in small batches, each batch one read of the file; a batch is thrown away
    // as soon as anything is written on the connection, so a move never shows stale values.
    bool fillBatch(int direction);
    // The first row once the keys are read: a keys-only set reads it alone, as its caller
    // moves on to the row it shows (a list to its selected row); later moves read batches.
    void settleOnFirst();
    long m_nextBatchRows = 0;  // rows the next batch reads at most; 0: a full batch
    void applyCached(size_t slot);
    sqlite3_stmt* m_readStmt = nullptr;
    sqlite3_stmt* oneRowStatement();  // prepared at its first use
    sqlite3_stmt* m_readOneStmt = nullptr;
    long m_batchStart = 0;
    long long m_batchStamp = -1;
    std::vector<char> m_batchState;  // 0 not read, 1 read, 2 no longer in the table
    struct Cell {
        QString text;
        QDateTime when;
        qint32 number = 0;
        bool null = true;
    };
    std::vector<std::vector<Cell>> m_batchRows;
    qint64 readCells(sqlite3_stmt* st, std::vector<Cell>& vals) const;
    std::vector<std::pair<qint64, size_t>> m_batchOrder;  // rowid -> slot, by rowid

    sqlite3_stmt* m_compareStmt = nullptr;  // for m_compareSort
    QString m_compareSort;
    std::vector<int> m_peekFields;  // indexes into m_fields
    sqlite3_stmt* m_peekStmt = nullptr;
    long m_peekFirst = 0;  // row index of m_peekRows[0]
    long long m_peekStamp = -1;
    std::vector<std::vector<QVariant>> m_peekRows;
    std::vector<char> m_peekState;  // 1 read, 2 not in the table
};

}  // namespace mv::db
