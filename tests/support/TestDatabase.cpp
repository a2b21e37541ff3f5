/*
 * Gives a test its own seeded database file and short ways to read it back. The constructor makes
 * the file before opening it, and count goes through value.
 */
#include "support/TestDatabase.h"

#include "data/Seed.h"

namespace mv::test {

TestDatabase::TestDatabase() {
    path = dir.filePath(QStringLiteral("qorvel.mdb"));
    mv::data::MakeDatabaseFile(path);
    db.OpenFile(path);
}

TestDatabase::~TestDatabase() = default;

QVariant TestDatabase::value(const QString& sql, const QVariantList& binds) {
    return db.QueryValue(sql, binds);
}

qlonglong TestDatabase::count(const QString& table, const QString& where) {
    // where is joined in as SQL text; when it is empty, the WHERE keyword is left out too.
    return value(QStringLiteral("SELECT count(*) FROM [%1]%2")
                     .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toLongLong();
}

QStringList TestDatabase::rows(const QString& table) {
    QStringList out;
    for (const auto& r :
         db.QueryRows(QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table))) {
        QStringList cells;
        // A null cell comes out as empty text.
        for (const auto& v : r) cells << v.toString();
        out << cells.join(u',');
    }
    return out;
}

}  // namespace mv::test
