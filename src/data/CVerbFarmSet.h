#pragma once

#include "platform/db/RecordSet.h"

// Filings of records under secondary categories (table Secondary_Relation), each made under
// one primary. Every operation returns 1 when it ran or had nothing to do, 0 after a
// database error (shown).
class CVerbFarmSet : public mv::db::RecordSet {
public:
    explicit CVerbFarmSet(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[Secondary_Relation]"); }

    int LinkNewRecord(long ownerId);
    int Link(long ownerId, long primaryId, long secondaryId, long dialogId);
    int DeleteForRecord(long ownerId);
    int Unlink(long ownerId, long primaryId, long secondaryId, long dialogId);
    int DeleteForSecondary(long secondaryId);
    int DeleteForRecordPrimary(long ownerId, long primaryId, long dialogId);
    int DeleteForPrimary(long primaryId);

    bool m_bEmpty = false;
    qint32 m_ownerID = 0;
    qint32 m_primaryID = 0;
    qint32 m_secondaryID = 0;
    qint32 m_dialogID = 0;
};
