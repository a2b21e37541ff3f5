/*
 * Holds one communication row in members and declares deletes by owner or for the current ids.
 */
#pragma once

#include <QDateTime>
#include <QString>

#include "platform/db/RecordSet.h"

// Communications (table Calls), each belonging to one address-book entry.
class CCallSet : public mv::db::RecordSet {
public:
    explicit CCallSet(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[Calls]"); }

    int DeleteByOwner(long ownerId);
    int DeleteCurrent();

    bool m_bEmpty = true;
    qint32 m_cID = 0;
    // Compared with CurrentEntryID when the current communication is deleted, so it holds an
    // address-book entry's id.
    qint32 m_ownerID = 0;
    QDateTime m_callDate;
    QString m_title;
    QString m_callNote;
};
