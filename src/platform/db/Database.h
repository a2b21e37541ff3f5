#pragma once

#include <QByteArray>
#include <QMultiHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <mutex>
#include <set>

#include "platform/db/DbError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mv::db {

class RecordSet;
class DataSourceRegistry;

// One connection to a SQLite database file, safe to use from several threads at once
// (sqlite3 in serialized mode, plus a recursive lock around every multi-step operation).
// Statements are written in the Access dialect and translated here, in one place.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens from an ODBC-style connect string such as
    //   "ODBC;DSN=QORVEL;FIL=MS Access;UID=admin;PWD=...;"
    // DSN is resolved through the registry (the default one when none is given); DBQ=<file>
    // names the file directly. Throws DbError. The connect string is never logged.
    void Open(const QString& connect, const DataSourceRegistry* registry = nullptr);
    // Opens a database file. A missing file is an error: no empty database is created.
    void OpenFile(const QString& path, bool readOnly = false);
    bool IsOpen() const;
    // Closes the connection; record sets still open on it are closed first.
    void Close();
    // Closes this connection and takes over other's open one, with its kept statements and
    // its statement log (appended to this one's); other is left closed. No record set may be
    // open on other. Lets a connection be opened on a worker for one that others already use.
    void TakeConnection(Database& other);

    QString FilePath() const;
    bool IsReadOnly() const;

    // Runs an Access-dialect statement. Throws DbError with the driver's text.
    void ExecuteSQL(const QString& accessSql);
    // Runs a statement with '?' placeholders bound to params (QString, integers, QDateTime,
    // null QVariant). User text reaches SQL only this way.
    void Execute(const QString& accessSql, const QVariantList& params = {});
    // Runs a query and returns its first column of the first row (invalid when no row).
    QVariant QueryValue(const QString& accessSql, const QVariantList& params = {});
    // Runs a query and returns every row as a list of column values.
    QList<QVariantList> QueryRows(const QString& accessSql, const QVariantList& params = {});
    // Runs one statement that only reads (a single SELECT, nothing after it) and hands its
    // column names once and then each row to the callbacks. Anything else is refused with a
    // DbError that says so, before a row is read. For queries that come from files.
    void QueryReadOnly(const QString& accessSql,
                       const std::function<void(const QStringList& columns)>& onColumns,
                       const std::function<void(const QVariantList& row)>& onRow);
    // The same test without running the statement: throws the same DbError when it does more
    // than read.
    void CheckReadOnly(const QString& accessSql);

    // Runs fn inside BEGIN IMMEDIATE ... COMMIT while holding the connection's lock, so that
    // what fn reads and writes is one step for every thread. Rolls back and rethrows on throw.
    void Transaction(const std::function<void()>& fn);

    // The Access text of every statement run (record-set queries and writes included), the
    // latest last; bound values are never recorded. Kept to the most recent entries.
    QStringList StatementLog() const;
    void ClearStatementLog();

private:
    // The connection's inside is reached only by record sets, through DatabaseAccess.
    friend class DatabaseAccess;

    [[noreturn]] void fail(int rc) const;
    // Logs an Access-dialect statement text (record sets log their own statements too).
    void LogStatement(const QString& accessSql) const;
    // The driver's text for the last failure on this connection.
    QString LastDriverText() const;
    // Record sets register while open so that Close can detach them.
    void Attach(RecordSet* rs);
    void Detach(RecordSet* rs);
    // Record sets' prepared statements kept by their text for the next set that runs the same
    // one (a view opened again prepares nothing); finalized when the connection closes.
    sqlite3_stmt* TakeStatement(const QByteArray& sql);
    void KeepStatement(sqlite3_stmt* st);

    sqlite3* m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    mutable std::recursive_mutex m_mutex;
    std::set<RecordSet*> m_sets;
    QMultiHash<QByteArray, sqlite3_stmt*> m_statements;
    mutable QStringList m_log;
};

// What a record set needs of its connection and nobody else may use: the raw handle, the
// connection's lock, registration for Close, and the statement log. Every member is private;
// only RecordSet is let in.
class DatabaseAccess {
    friend class RecordSet;

    static sqlite3* Handle(const Database& db) { return db.m_db; }
    static std::recursive_mutex& Mutex(const Database& db) { return db.m_mutex; }
    static void Attach(Database& db, RecordSet* rs) { db.Attach(rs); }
    static void Detach(Database& db, RecordSet* rs) { db.Detach(rs); }
    static sqlite3_stmt* TakeStatement(Database& db, const QByteArray& sql) {
        return db.TakeStatement(sql);
    }
    static void KeepStatement(Database& db, sqlite3_stmt* st) { db.KeepStatement(st); }
    static void LogStatement(const Database& db, const QString& accessSql) {
        db.LogStatement(accessSql);
    }
    static QString LastDriverText(const Database& db) { return db.LastDriverText(); }
};

}  // namespace mv::db
