/*
 * Holds one address-book row and declares the statements that delete an entry or replace a state
 * or country id throughout the table.
 */
#pragma once

#include <QString>

#include "platform/db/RecordSet.h"

// Address-book entries (table AB).
class CPIMSet : public mv::db::RecordSet {
public:
    explicit CPIMSet(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[AB]"); }

    int DeleteEntry(long id);
    int ReplaceState(long newId, long oldId);
    int ReplaceCountry(long newId, long oldId);

    bool m_bEmpty = false;
    qint32 m_cID = 0;
    QString m_NameF, m_NameM, m_NameL, m_Adr1, m_Adr2, m_Adr3, m_City;
    // A number and not a name, so replacing a state means rewriting this column with ReplaceState.
    qint32 m_stateID = 0;
    QString m_Zip;
    qint32 m_countryID = 0;
    QString m_Company, m_Title, m_PWExt, m_EMAIL, m_Login, m_Password, m_URL, m_Notes, m_FTP;
    QString m_HAC, m_PH, m_WAC, m_PW, m_MAC, m_PM, m_PAC, m_PP, m_OAC, m_PO;
    QString m_FH, m_FW, m_FO, m_AcctNbr, m_IdNumber;
};
