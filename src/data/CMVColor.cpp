/*
 * Binds a module's colour scheme, every column as a number, to the members of the same name.
 */
#include "data/CMVColor.h"

#include "data/Connect.h"
#include "data/Schema.h"

CMVColor::CMVColor(mv::db::Database* db) : RecordSet(db) {
    BindLong("cID", &m_cID);
    BindLong("DlgBgID", &m_DlgBgID);
    BindLong("DlgBgR", &m_DlgBgR);
    BindLong("DlgBgG", &m_DlgBgG);
    BindLong("DlgBgB", &m_DlgBgB);
    BindLong("DlgTxtR", &m_DlgTxtR);
    BindLong("DlgTxtG", &m_DlgTxtG);
    BindLong("DlgTxtB", &m_DlgTxtB);
    BindLong("EditBgR", &m_EditBgR);
    BindLong("EditBgG", &m_EditBgG);
    BindLong("EditBgB", &m_EditBgB);
    BindLong("EditTxtR", &m_EditTxtR);
    BindLong("EditTxtG", &m_EditTxtG);
    BindLong("EditTxtB", &m_EditTxtB);
    BindLong("StaticBgR", &m_StaticBgR);
    BindLong("StaticBgG", &m_StaticBgG);
    BindLong("StaticBgB", &m_StaticBgB);
    BindLong("StaticTxtR", &m_StaticTxtR);
    BindLong("StaticTxtG", &m_StaticTxtG);
    BindLong("StaticTxtB", &m_StaticTxtB);
    BindLong("CalBack", &m_CalBack);
    BindLong("CalDayFont", &m_CalDayFont);
    BindLong("CalGridFont", &m_CalGridFont);
    BindLong("CalGridLine", &m_CalGridLine);
    BindLong("CalTitleFont", &m_CalTitleFont);
    // Must equal the number of Bind calls above: two ids, six red, green and blue triples (18) and
    // five single calendar values, 2 + 18 + 5 = 25. A new colour needs its member, its Bind call
    // and this count changed together.
    m_nFields = 25;
    m_nDefaultType = dynaset;
}

QString CMVColor::GetDefaultConnect() const { return ConnectString; }
