#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "platform/db/Database.h"

namespace mv::test {

// A fresh file made by the shipped schema and seed code in a temporary folder, open.
class TestDatabase {
public:
    TestDatabase();
    virtual ~TestDatabase();

    QTemporaryDir dir;
    QString path;  // qorvel.mdb in dir
    mv::db::Database db;

    QVariant value(const QString& sql, const QVariantList& binds = {});
    // Rows of a table, optionally under a WHERE clause.
    qlonglong count(const QString& table, const QString& where = {});
    // The rows of a table as "a,b,c" strings, in rowid order.
    QStringList rows(const QString& table);
};

}  // namespace mv::test
