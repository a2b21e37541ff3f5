/*
 * Binds two numbers and two texts, four columns in all; m_nFields has to change together with the
 * Bind calls.
 */
#include "data/CCountrySet.h"

#include "data/Connect.h"
#include "data/Schema.h"

CCountrySet::CCountrySet(mv::db::Database* db) : RecordSet(db) {
    BindLong("countryID", &m_countryID);
    BindText("cAbbreviation", &m_cAbbreviation, mv::data::kTextWidth);
    BindText("cName", &m_cName, mv::data::kTextWidth);
    BindLong("cNumber", &m_cNumber);
    m_nFields = 4;
    m_nDefaultType = dynaset;
}

QString CCountrySet::GetDefaultConnect() const { return ConnectString; }
