/*
 * Binds four record sets to the tables Primary, Secondary, Primary_Relation and Secondary_Relation
 * and builds the SQL that adds and removes their rows. Statements run through RunTableStatement;
 * link inserts go on through insertAndRequery, so that the set itself also takes in the new row.
 * Some methods get their ids from the caller, others read the active module and its current
 * categories through active(), so their effect depends on what is selected at the time of the
 * call. Result codes differ: the category inserts answer 0 for success, while links and skipped
 * calls answer 1.
 */
#include "data/CNounFarmSet.h"
#include "data/CNounSet.h"
#include "data/CVerbFarmSet.h"
#include "data/CVerbSet.h"
#include "data/CategoryContext.h"
#include "data/Connect.h"
#include "data/ErrorSink.h"
#include "data/Schema.h"
#include "data/TableStatement.h"
#include "platform/db/DbError.h"

using mv::data::RunTableStatement;

namespace {

// The active module, and its manager's current categories when it has a manager.
struct Active {
    int module = 0;
    bool hasManager = false;
    long primary = 0;
    long secondary = 0;
};

// Without a context everything stays 0, which looks the same to callers as module 0 without a
// manager. The category ids are read only when there is a manager.
Active active() {
    Active a;
    if (const ICategoryContext* c = CategoryContext()) {
        a.module = c->ActiveModuleId();
        a.hasManager = c->HasManager(a.module);
        if (a.hasManager) {
            a.primary = c->CurrentPrimaryID(a.module);
            a.secondary = c->CurrentSecondaryID(a.module);
        }
    }
    return a;
}

// A relation insert, then the new link is brought into the set: added to its keyset and the
// set back on its first row, as a requery leaves it, without reading every link again. A set
// that is not open is requeried (and reports that).
int insertAndRequery(mv::db::RecordSet& set, const QString& sql) {
    // The insert has to come first, since LastInsertedKey is asked for right after it. When it
    // fails the set is not touched.
    if (RunTableStatement(set.m_pDatabase, sql) == 0) return 0;
    if (set.IsOpen()) {
        try {
            set.AddToKeyset(set.LastInsertedKey());
            set.MoveFirst();
            return 1;
        } catch (const mv::db::DbError& e) {
            // The insert has already succeeded here, so this 0 means that the set could not
            // follow, not that the statement failed.
            ShowDriverError(e.text(), kMbOk);
            return 0;
        }
    }
    if (!set.Requery()) {
        ShowDriverError(set.LastError(), kMbOk);
        return 0;
    }
    return 1;
}

// The category inserts answer the other way round: 0 when added, 1 after an error.
int categoryInsert(mv::db::Database* db, const QString& sql, const QString& name) {
    // Only a 1 becomes 0; any other result becomes 1. The name is bound to the ? in the statement,
    // so a quote in it cannot end the SQL text early.
    return RunTableStatement(db, sql, {name}) == 1 ? 0 : 1;
}

}  // namespace

// ---- CNounSet

CNounSet::CNounSet(mv::db::Database* db) : RecordSet(db) {
    BindLong("primaryID", &m_primaryID);
    BindLong("dialogID", &m_dialogID);
    BindText("nName", &m_nName, mv::data::kTextWidth);
    // Counts the bindings above, so a column bound here raises it too.
    m_nFields = 3;
    m_nDefaultType = dynaset;
}

QString CNounSet::GetDefaultConnect() const { return ConnectString; }

// The caller brings an unused primaryId: the schema declares no key on Primary, so a repeated id
// would be stored as a second row.
int CNounSet::Insert(long primaryId, long dialogId, const QString& name) {
    return categoryInsert(
        m_pDatabase,
        QString::asprintf("INSERT INTO [Primary] ([primaryID], [dialogID], [nName]) "
                          "VALUES (%ld, %ld, ?)",
                          primaryId, dialogId),
        name);
}

// ---- CVerbSet

CVerbSet::CVerbSet(mv::db::Database* db) : RecordSet(db) {
    BindLong("primaryID", &m_primaryID);
    BindLong("secondaryID", &m_secondaryID);
    BindLong("dialogID", &m_dialogID);
    BindText("vName", &m_vName, mv::data::kTextWidth);
    m_nFields = 4;
    m_nDefaultType = dynaset;
}

QString CVerbSet::GetDefaultConnect() const { return ConnectString; }

int CVerbSet::Insert(long primaryId, long secondaryId, long dialogId, const QString& name) {
    return categoryInsert(
        m_pDatabase,
        QString::asprintf("INSERT INTO [Secondary] ([primaryID], [secondaryID], [dialogID], "
                          "[vName]) VALUES (%ld, %ld, %ld, ?)",
                          primaryId, secondaryId, dialogId),
        name);
}

// Removes the secondaries of one primary in the active module. Their links are rows of
// Secondary_Relation and go through CVerbFarmSet::DeleteForPrimary.
int CVerbSet::DeleteForPrimary(long primaryId) {
    const Active a = active();
    return RunTableStatement(
        m_pDatabase,
        QString::asprintf("DELETE * FROM Secondary WHERE [primaryID] = %ld AND [dialogID] = %ld",
                          primaryId, long(a.module)));
}

// ---- CNounFarmSet

CNounFarmSet::CNounFarmSet(mv::db::Database* db) : RecordSet(db) {
    BindLong("ownerID", &m_ownerID);
    BindLong("primaryID", &m_primaryID);
    BindLong("dialogID", &m_dialogID);
    m_nFields = 3;
    m_nDefaultType = dynaset;
}

QString CNounFarmSet::GetDefaultConnect() const { return ConnectString; }

// Files a new record under the current primary. With no manager or primary 0 there is nothing to
// link, and that counts as success. Owner 12 with primary 5 in module 2 gives VALUES (12, 5, 2).
int CNounFarmSet::LinkNewRecord(long ownerId) {
    const Active a = active();
    if (!a.hasManager || a.primary == 0) return 1;
    // VALUES names no columns, so the arguments must keep the column order of Primary_Relation in
    // Schema.cpp. The cast is needed because module is an int and %ld reads a long.
    return insertAndRequery(
        *this, QString::asprintf("INSERT INTO Primary_Relation VALUES (%ld, %ld, %ld)", ownerId,
                                 a.primary, long(a.module)));
}

// Does not look for an existing link: the same three ids linked twice make two rows, and one
// Unlink removes both.
int CNounFarmSet::Link(long ownerId, long primaryId, long dialogId) {
    if (primaryId == 0) return 1;
    return insertAndRequery(
        *this, QString::asprintf("INSERT INTO Primary_Relation VALUES (%ld, %ld, %ld)", ownerId,
                                 primaryId, dialogId));
}

// Needs the module but no manager, and clears the record's links under every primary of that
// module.
int CNounFarmSet::DeleteForRecord(long ownerId) {
    const Active a = active();
    return RunTableStatement(
        m_pDatabase,
        QString::asprintf(
            "DELETE * FROM Primary_Relation WHERE ([ownerID] = %ld AND [dialogID] = %ld)", ownerId,
            long(a.module)));
}

int CNounFarmSet::Unlink(long ownerId, long primaryId, long dialogId) {
    return RunTableStatement(
        m_pDatabase,
        QString::asprintf("DELETE * FROM Primary_Relation WHERE ([ownerID] = %ld AND [primaryID] "
                          "= %ld AND [dialogID] = %ld)",
                          ownerId, primaryId, dialogId));
}

// Names no dialogID, so the links go whatever their module. For 2 nothing runs and the answer is
// 1; 3 is the first id that is deleted.
int CNounFarmSet::DeleteForPrimary(long primaryId) {
    // The built-in primaries 0, 1 and 2 keep their filings.
    if (primaryId < 3) return 1;
    return RunTableStatement(
        m_pDatabase,
        QString::asprintf("DELETE * FROM Primary_Relation WHERE [primaryID] = %ld", primaryId));
}

// ---- CVerbFarmSet

CVerbFarmSet::CVerbFarmSet(mv::db::Database* db) : RecordSet(db) {
    BindLong("ownerID", &m_ownerID);
    BindLong("primaryID", &m_primaryID);
    BindLong("secondaryID", &m_secondaryID);
    BindLong("dialogID", &m_dialogID);
    m_nFields = 4;
    m_nDefaultType = dynaset;
}

QString CVerbFarmSet::GetDefaultConnect() const { return ConnectString; }

// A current secondary of 0 means the record gets no row in this table.
int CVerbFarmSet::LinkNewRecord(long ownerId) {
    const Active a = active();
    if (!a.hasManager || a.secondary == 0) return 1;
    return insertAndRequery(
        *this, QString::asprintf("INSERT INTO Secondary_Relation VALUES (%ld, %ld, %ld, %ld)",
                                 ownerId, a.primary, a.secondary, long(a.module)));
}

int CVerbFarmSet::Link(long ownerId, long primaryId, long secondaryId, long dialogId) {
    if (secondaryId == 0) return 1;
    return insertAndRequery(
        *this, QString::asprintf("INSERT INTO Secondary_Relation VALUES (%ld, %ld, %ld, %ld)",
                                 ownerId, primaryId, secondaryId, dialogId));
}

// The current primary is part of the filter, so without a manager the call does nothing and
// answers 1. Links under other primaries stay; DeleteForRecordPrimary takes the primary from the
// caller instead.
int CVerbFarmSet::DeleteForRecord(long ownerId) {
    const Active a = active();
    if (!a.hasManager) return 1;
    return RunTableStatement(
        m_pDatabase,
        QString::asprintf("DELETE * FROM Secondary_Relation WHERE [ownerID] = %ld AND [primaryID] "
                          "= %ld AND [dialogID] = %ld",
                          ownerId, a.primary, long(a.module)));
}

int CVerbFarmSet::Unlink(long ownerId, long primaryId, long secondaryId, long dialogId) {
    return RunTableStatement(
        m_pDatabase,
        QString::asprintf("DELETE * FROM Secondary_Relation WHERE [ownerID] = %ld AND [primaryID] "
                          "= %ld AND [secondaryID] = %ld AND [dialogID] = %ld",
                          ownerId, primaryId, secondaryId, dialogId));
}

// The primary comes from the manager, not the caller, so call this while the secondary's own
// primary is still the current one.
int CVerbFarmSet::DeleteForSecondary(long secondaryId) {
    const Active a = active();
    if (secondaryId == 0 || !a.hasManager) return 1;
    return RunTableStatement(
        m_pDatabase,
        QString::asprintf(
            "DELETE * FROM Secondary_Relation WHERE [primaryID] = %ld AND [secondaryID] = %ld",
            a.primary, secondaryId));
}

int CVerbFarmSet::DeleteForRecordPrimary(long ownerId, long primaryId, long dialogId) {
    return RunTableStatement(
        m_pDatabase,
        QString::asprintf("DELETE * FROM Secondary_Relation WHERE [ownerID] = %ld AND [primaryID] "
                          "= %ld AND [dialogID] = %ld",
                          ownerId, primaryId, dialogId));
}

// Limited to the active module, and without the exemption of primaries 0 to 2 that
// CNounFarmSet::DeleteForPrimary makes.
int CVerbFarmSet::DeleteForPrimary(long primaryId) {
    const Active a = active();
    return RunTableStatement(
        m_pDatabase,
        QString::asprintf(
            "DELETE * FROM Secondary_Relation WHERE [primaryID] = %ld AND [dialogID] = %ld",
            primaryId, long(a.module)));
}
