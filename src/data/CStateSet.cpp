/*
 * Binds a state's id, name and code to members; m_nFields counts these three Bind calls.
 */
#include "data/CStateSet.h"

#include "data/Connect.h"
#include "data/Schema.h"

CStateSet::CStateSet(mv::db::Database* db) : RecordSet(db) {
    BindLong("stateID", &m_stateID);
    BindText("sName", &m_sName, mv::data::kTextWidth);
    BindText("sCode", &m_sCode, mv::data::kTextWidth);
    m_nFields = 3;
    m_nDefaultType = dynaset;
}

QString CStateSet::GetDefaultConnect() const { return ConnectString; }
