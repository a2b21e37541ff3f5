/*
 * Binds the five columns of a communication and offers two deletes, one for everything an owner
 * has and one for the current record. The deletes work from ids and not from the row loaded in the
 * members.
 */
#include "data/CCallSet.h"

#include "data/Connect.h"
#include "data/CurrentIds.h"
#include "data/Schema.h"
#include "data/TableStatement.h"
#include "platform/core/Clock.h"

CCallSet::CCallSet(mv::db::Database* db)
    : RecordSet(db), m_callDate(mv::core::Clock::current().Now()) {
    BindLong("cID", &m_cID);
    BindLong("ownerID", &m_ownerID);
    BindDateTime("callDate", &m_callDate);
    BindText("title", &m_title, mv::data::kTextWidth);
    BindText("callNote", &m_callNote, mv::data::kMemoWidth);
    m_nFields = 5;
    m_nDefaultType = dynaset;
}

QString CCallSet::GetDefaultConnect() const { return ConnectString; }

int CCallSet::DeleteByOwner(long ownerId) {
    return mv::data::RunTableStatement(
        m_pDatabase, QString::asprintf("DELETE * FROM Calls WHERE [ownerID] = %ld", ownerId));
}

// Both ids must match: with call 12 and entry 7 current, call 12 stays if its ownerID is not 7.
int CCallSet::DeleteCurrent() {
    return mv::data::RunTableStatement(
        m_pDatabase,
        QString::asprintf("DELETE * FROM Calls WHERE ([cID] = %ld AND [ownerID] = %ld)",
                          CurrentCallID, CurrentEntryID));
}
