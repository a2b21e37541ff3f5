#pragma once

#include <QString>

#include "platform/db/RecordSet.h"

// Secondary categories (table Secondary), each under one primary of one module.
class CVerbSet : public mv::db::RecordSet {
public:
    explicit CVerbSet(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[Secondary]"); }

    // Adds the row (primaryId, secondaryId, dialogId, name). 0 when added, 1 after an error.
    int Insert(long primaryId, long secondaryId, long dialogId, const QString& name);
    // Removes the active module's secondaries of primaryId. 1, or 0 after an error.
    int DeleteForPrimary(long primaryId);

    bool m_bEmpty = false;
    qint32 m_primaryID = 0;
    qint32 m_secondaryID = 0;
    qint32 m_dialogID = 0;
    QString m_vName;
};
