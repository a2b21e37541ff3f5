#pragma once

#include <QString>

#include "platform/db/RecordSet.h"

// Login accounts (table Security); row id 0 is the sentinel.
class CSecuritySet : public mv::db::RecordSet {
public:
    explicit CSecuritySet(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[Security]"); }

    bool m_bEmpty = false;
    qint32 m_id = 0;
    QString m_name;
    QString m_password;
};
