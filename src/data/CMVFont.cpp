/*
 * Binds a module's font, with the face name as the only text among numbers.
 */
#include "data/CMVFont.h"

#include "data/Connect.h"
#include "data/Schema.h"

CMVFont::CMVFont(mv::db::Database* db) : RecordSet(db) {
    BindLong("cID", &m_cID);
    BindLong("Height", &m_Height);
    BindLong("Width", &m_Width);
    BindLong("Escapement", &m_Escapement);
    BindLong("Orientation", &m_Orientation);
    BindLong("Weight", &m_Weight);
    BindLong("Italic", &m_Italic);
    BindLong("ULine", &m_ULine);
    BindLong("SOut", &m_SOut);
    BindLong("CharSet", &m_CharSet);
    BindLong("OutPrecision", &m_OutPrecision);
    BindLong("ClipPrecision", &m_ClipPrecision);
    BindLong("Quality", &m_Quality);
    BindLong("PitchFamily", &m_PitchFamily);
    BindText("Face", &m_Face, mv::data::kTextWidth);
    // The id, 13 numeric attributes and the face name: 1 + 13 + 1 = 15, which must stay equal to
    // the number of Bind calls.
    m_nFields = 15;
    m_nDefaultType = dynaset;
}

QString CMVFont::GetDefaultConnect() const { return ConnectString; }
