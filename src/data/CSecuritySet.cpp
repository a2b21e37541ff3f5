/*
 * Binds the id, name and password columns of an account to members, three in all as m_nFields
 * states.
 */
#include "data/CSecuritySet.h"

#include "data/Connect.h"
#include "data/Schema.h"

CSecuritySet::CSecuritySet(mv::db::Database* db) : RecordSet(db) {
    BindLong("id", &m_id);
    BindText("name", &m_name, mv::data::kTextWidth);
    BindText("password", &m_password, mv::data::kTextWidth);
    m_nFields = 3;
    m_nDefaultType = dynaset;
}

QString CSecuritySet::GetDefaultConnect() const { return ConnectString; }
