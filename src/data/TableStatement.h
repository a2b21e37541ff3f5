#pragma once

#include <QString>
#include <QVariantList>

namespace mv::db {
class Database;
}

namespace mv::data {

// Runs one table statement (Access text) on the connection. A database error is shown with
// its driver text (OK button only) and gives 0; otherwise 1.
int RunTableStatement(mv::db::Database* db, const QString& accessSql,
                      const QVariantList& params = {});

}  // namespace mv::data
