/*
 * Turns a database exception into a shown message and a result of 0, so callers test a return
 * value instead.
 */
#include "data/TableStatement.h"

#include "data/ErrorSink.h"
#include "platform/db/Database.h"

namespace mv::data {

int RunTableStatement(mv::db::Database* db, const QString& accessSql, const QVariantList& params) {
    try {
        db->Execute(accessSql, params);
    } catch (const mv::db::DbError& e) {
        ShowDriverError(e.text(), kMbOk);
        return 0;
    }
    return 1;
}

}  // namespace mv::data
