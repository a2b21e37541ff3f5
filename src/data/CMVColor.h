/*
 * Holds one colour scheme as plain numbers, all 0 until a row is read.
 */
#pragma once

#include <QString>

#include "platform/db/RecordSet.h"

// One colour scheme per module id (table Colors).
class CMVColor : public mv::db::RecordSet {
public:
    explicit CMVColor(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[Colors]"); }

    qint32 m_cID = 0;
    qint32 m_DlgBgID = 0;
    // From here to m_StaticTxtB a colour is spread over three members, R, G and B, which have to
    // be read and written together.
    qint32 m_DlgBgR = 0;
    qint32 m_DlgBgG = 0;
    qint32 m_DlgBgB = 0;
    qint32 m_DlgTxtR = 0;
    qint32 m_DlgTxtG = 0;
    qint32 m_DlgTxtB = 0;
    qint32 m_EditBgR = 0;
    qint32 m_EditBgG = 0;
    qint32 m_EditBgB = 0;
    qint32 m_EditTxtR = 0;
    qint32 m_EditTxtG = 0;
    qint32 m_EditTxtB = 0;
    qint32 m_StaticBgR = 0;
    qint32 m_StaticBgG = 0;
    qint32 m_StaticBgB = 0;
    qint32 m_StaticTxtR = 0;
    qint32 m_StaticTxtG = 0;
    qint32 m_StaticTxtB = 0;
    // The calendar colours take one number each, unlike the triples above.
    qint32 m_CalBack = 0;
    qint32 m_CalDayFont = 0;
    qint32 m_CalGridFont = 0;
    qint32 m_CalGridLine = 0;
    qint32 m_CalTitleFont = 0;
};
