#pragma once

#include "platform/db/RecordSet.h"

// Filings of records under primary categories (table Primary_Relation). Every operation
// returns 1 when it ran or had nothing to do, 0 after a database error (shown).
class CNounFarmSet : public mv::db::RecordSet {
public:
    explicit CNounFarmSet(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[Primary_Relation]"); }

    int LinkNewRecord(long ownerId);
    int Link(long ownerId, long primaryId, long dialogId);
    int DeleteForRecord(long ownerId);
    int Unlink(long ownerId, long primaryId, long dialogId);
    int DeleteForPrimary(long primaryId);

    bool m_bEmpty = false;
    qint32 m_ownerID = 0;
    qint32 m_primaryID = 0;
    qint32 m_dialogID = 0;
};
