#pragma once

#include <QDateTime>
#include <QString>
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
    long GetRecordCount() const { return m_highWater; }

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
    void buildKeyset();
    bool loadCurrent(int direction = 1);  // false: the row is gone
    void settle(int direction);
    void dropPending();
    void closeStatements();

    Database* m_db;
    std::vector<Field> m_fields;
    QString m_table;
    QString m_columnList;
    bool m_open = false;
    std::vector<qint64> m_keys;
    std::vector<char> m_deleted;
    long m_deletedCount = 0;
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
    void applyCached(size_t slot);
    sqlite3_stmt* m_readStmt = nullptr;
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
};

}  // namespace mv::db
