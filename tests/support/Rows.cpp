/*
 * Writes single rows with positional INSERT statements, so each list of values must follow its
 * table's column order and cover all of its columns. Values are bound, so a quote in a name or
 * memo needs no escaping. At makes the dates that InsertNote takes.
 */
#include "support/Rows.h"

#include "platform/db/Database.h"

namespace mv::test {

QDateTime At(const char* iso) {
    // Text that is not an ISO date gives an invalid QDateTime rather than an error.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

void InsertPrimary(mv::db::Database& db, long id, long module, const QString& name) {
    // QVariant has no constructor for long, so the ids are cast to qlonglong.
    db.Execute(QStringLiteral("INSERT INTO [Primary] VALUES (?, ?, ?)"),
               {qlonglong(id), qlonglong(module), name});
}

void InsertSecondary(mv::db::Database& db, long primary, long id, long module,
                     const QString& name) {
    db.Execute(QStringLiteral("INSERT INTO [Secondary] VALUES (?, ?, ?, ?)"),
               {qlonglong(primary), qlonglong(id), qlonglong(module), name});
}

void FilePrimary(mv::db::Database& db, long owner, long primary, long module) {
    db.Execute(QStringLiteral("INSERT INTO Primary_Relation VALUES (?, ?, ?)"),
               {qlonglong(owner), qlonglong(primary), qlonglong(module)});
}

void FileSecondary(mv::db::Database& db, long owner, long primary, long secondary, long module) {
    db.Execute(QStringLiteral("INSERT INTO Secondary_Relation VALUES (?, ?, ?, ?)"),
               {qlonglong(owner), qlonglong(primary), qlonglong(secondary), qlonglong(module)});
}

void InsertNote(mv::db::Database& db, long id, const QDateTime& when, const QString& title,
                const QString& memo) {
    db.Execute(QStringLiteral("INSERT INTO NotePad VALUES (?, ?, ?, ?)"),
               {qlonglong(id), when, title, memo});
}

}  // namespace mv::test
