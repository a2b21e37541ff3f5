#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include "data/Schema.h"
#include "data/Seed.h"
#include "platform/db/Database.h"

// Database files as earlier builds of the program made them: text widths counted in UTF-8
// bytes, no format version stamped (0).
inline QString OldCreateTableSql(const mv::data::TableDef& t) {
    QStringList cols;
    for (const mv::data::ColumnDef& c : t.columns) {
        QString def = u'[' + c.name + QStringLiteral("] ");
        if (c.type == mv::data::ColType::Long) {
            def += QStringLiteral("INTEGER");
        } else if (c.type == mv::data::ColType::DateTime) {
            def += QStringLiteral("TEXT");
        } else {
            def += QStringLiteral(
                       "TEXT COLLATE NOCASE CONSTRAINT [%1_width] CHECK "
                       "(length(CAST([%1] AS BLOB)) <= %2)")
                       .arg(c.name)
                       .arg(c.width);
        }
        cols << def;
    }
    return QStringLiteral("CREATE TABLE [%1] (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
}

// Makes an old-format file at path (which must not exist) with the seed rows; extra, when
// given, adds rows on the open connection in the same transaction. Throws DbError.
template <class Fn>
void MakeOldFormatFile(const QString& path, Fn extra) {
    {
        QFile f(path);
        if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly))
            throw mv::db::DbError(QStringLiteral("cannot create %1").arg(path));
    }
    mv::db::Database db;
    db.OpenFile(path);
    db.Transaction([&] {
        for (const mv::data::TableDef& t : mv::data::Tables()) {
            db.Execute(OldCreateTableSql(t));
            for (const QString& ix : mv::data::CreateIndexSql(t.name)) db.Execute(ix);
        }
        mv::data::SeedDatabase(db);
        extra(db);
    });
}

inline void MakeOldFormatFile(const QString& path) {
    MakeOldFormatFile(path, [](mv::db::Database&) {});
}
