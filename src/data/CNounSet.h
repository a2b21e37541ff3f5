#pragma once

#include <QString>

#include "platform/db/RecordSet.h"

// Primary categories (table Primary).
class CNounSet : public mv::db::RecordSet {
public:
    explicit CNounSet(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[Primary]"); }

    // Adds the row (primaryId, dialogId, name). 0 when added, 1 after a database error.
    int Insert(long primaryId, long dialogId, const QString& name);

    bool m_bEmpty = false;
    qint32 m_primaryID = 0;
    qint32 m_dialogID = 0;
    QString m_nName;
};
