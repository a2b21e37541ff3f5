/*
 * Holds one row of States in members, with the id at 0 until a row is read.
 */
#pragma once

#include <QString>

#include "platform/db/RecordSet.h"

// States.
class CStateSet : public mv::db::RecordSet {
public:
    explicit CStateSet(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[States]"); }

    bool m_bEmpty = false;
    qint32 m_stateID = 0;
    QString m_sName;
    QString m_sCode;
};
