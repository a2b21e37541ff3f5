/*
 * Binds the address-book columns to members and changes the table through direct statements. Those
 * statements select rows by id and run on the database, so they neither use nor refresh the row
 * held in the members.
 */
#include "data/CPIMSet.h"

#include "data/Connect.h"
#include "data/Schema.h"
#include "data/TableStatement.h"

using mv::data::kNotesWidth;
using mv::data::kTextWidth;

CPIMSet::CPIMSet(mv::db::Database* db) : RecordSet(db) {
    BindLong("cID", &m_cID);
    BindText("NameF", &m_NameF, kTextWidth);
    BindText("NameM", &m_NameM, kTextWidth);
    BindText("NameL", &m_NameL, kTextWidth);
    BindText("Adr1", &m_Adr1, kTextWidth);
    BindText("Adr2", &m_Adr2, kTextWidth);
    BindText("Adr3", &m_Adr3, kTextWidth);
    BindText("City", &m_City, kTextWidth);
    BindLong("stateID", &m_stateID);
    BindText("Zip", &m_Zip, kTextWidth);
    BindLong("countryID", &m_countryID);
    BindText("Company", &m_Company, kTextWidth);
    BindText("Title", &m_Title, kTextWidth);
    BindText("PWExt", &m_PWExt, kTextWidth);
    BindText("EMAIL", &m_EMAIL, kTextWidth);
    BindText("Login", &m_Login, kTextWidth);
    BindText("Password", &m_Password, kTextWidth);
    BindText("URL", &m_URL, kTextWidth);
    // The one text bound with kNotesWidth; the others use kTextWidth.
    BindText("Notes", &m_Notes, kNotesWidth);
    BindText("FTP", &m_FTP, kTextWidth);
    BindText("HAC", &m_HAC, kTextWidth);
    BindText("PH", &m_PH, kTextWidth);
    BindText("WAC", &m_WAC, kTextWidth);
    BindText("PW", &m_PW, kTextWidth);
    BindText("MAC", &m_MAC, kTextWidth);
    BindText("PM", &m_PM, kTextWidth);
    BindText("PAC", &m_PAC, kTextWidth);
    BindText("PP", &m_PP, kTextWidth);
    BindText("OAC", &m_OAC, kTextWidth);
    BindText("PO", &m_PO, kTextWidth);
    BindText("FH", &m_FH, kTextWidth);
    BindText("FW", &m_FW, kTextWidth);
    BindText("FO", &m_FO, kTextWidth);
    BindText("AcctNbr", &m_AcctNbr, kTextWidth);
    BindText("IdNumber", &m_IdNumber, kTextWidth);
    // Three numbers (cID, stateID, countryID) and 32 texts; must match the number of Bind calls
    // above.
    m_nFields = 35;
    m_nDefaultType = dynaset;
}

QString CPIMSet::GetDefaultConnect() const { return ConnectString; }

// The statement names only AB; communications of the entry have their own delete,
// CCallSet::DeleteByOwner.
int CPIMSet::DeleteEntry(long id) {
    return mv::data::RunTableStatement(m_pDatabase,
                                       QString::asprintf("DELETE * FROM AB WHERE [cID] = %ld", id));
}

// Moves every entry from one state to another in a single UPDATE. The new id comes first:
// ReplaceState(3, 12) turns each stateID 12 into 3, and swapped arguments would do the reverse.
int CPIMSet::ReplaceState(long newId, long oldId) {
    return mv::data::RunTableStatement(
        m_pDatabase,
        QString::asprintf("UPDATE AB SET [stateID] = %ld WHERE [stateID] = %ld", newId, oldId));
}

// Works as ReplaceState does, on countryID; entries with another country keep theirs.
int CPIMSet::ReplaceCountry(long newId, long oldId) {
    return mv::data::RunTableStatement(
        m_pDatabase,
        QString::asprintf("UPDATE AB SET [countryID] = %ld WHERE [countryID] = %ld", newId, oldId));
}
