#pragma once

#include <QDateTime>
#include <QString>

namespace mv::db {
class Database;
}

// Rows a test puts in before it runs, as bound values.
namespace mv::test {

// An ISO date and time ("2026-03-16T09:00:00").
QDateTime At(const char* iso);

void InsertPrimary(mv::db::Database& db, long id, long module, const QString& name);
void InsertSecondary(mv::db::Database& db, long primary, long id, long module, const QString& name);
// Files a record under a primary, or under a primary and a secondary, of a module.
void FilePrimary(mv::db::Database& db, long owner, long primary, long module);
void FileSecondary(mv::db::Database& db, long owner, long primary, long secondary, long module);
// A NotePad row; memo is the stored text as it is.
void InsertNote(mv::db::Database& db, long id, const QDateTime& when, const QString& title,
                const QString& memo);

}  // namespace mv::test
