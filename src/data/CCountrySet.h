/*
 * Holds one row of Countries in members that the constructor binds to columns, with numbers at 0
 * until a row is read.
 */
#pragma once

#include <QString>

#include "platform/db/RecordSet.h"

// Countries.
class CCountrySet : public mv::db::RecordSet {
public:
    explicit CCountrySet(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[Countries]"); }

    bool m_bEmpty = false;
    qint32 m_countryID = 0;
    QString m_cAbbreviation;
    QString m_cName;
    qint32 m_cNumber = 0;
};
