/*
 * Holds one stored font as a row of numbers and a face name.
 */
#pragma once

#include <QString>

#include "platform/db/RecordSet.h"

// One view font per module id (table Fonts).
class CMVFont : public mv::db::RecordSet {
public:
    explicit CMVFont(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[Fonts]"); }

    bool m_bEmpty = false;
    qint32 m_cID = 0;
    // From here to m_Face the members follow the order of the Windows LOGFONT structure, with the
    // flags Italic, ULine and SOut stored as numbers too.
    qint32 m_Height = 0;
    qint32 m_Width = 0;
    qint32 m_Escapement = 0;
    qint32 m_Orientation = 0;
    qint32 m_Weight = 0;
    qint32 m_Italic = 0;
    qint32 m_ULine = 0;
    qint32 m_SOut = 0;
    qint32 m_CharSet = 0;
    qint32 m_OutPrecision = 0;
    qint32 m_ClipPrecision = 0;
    qint32 m_Quality = 0;
    qint32 m_PitchFamily = 0;
    QString m_Face;
};
