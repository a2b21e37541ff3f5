/*
 * Moves one module's colours between its row of the Colors table and the global ColorScheme.
 * LoadColors replaces the global as a whole, from the row or from the defaults, and SaveColors
 * splits it back into the same columns. Control, edit and static colours take three columns each,
 * one for red, green and blue, while the calendar colours are stored as one packed integer each. A
 * field added to the scheme therefore has to be handled in both functions and in the defaults.
 */
#include "ui/ColorScheme.h"

#include "data/CMVColor.h"
#include "data/ModuleTable.h"
#include "platform/db/DbError.h"
#include "platform/gui/MessageService.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

ColorSchemeValues ColorScheme;

ColorSchemeValues DefaultColorScheme() {
    ColorSchemeValues s;
    s.BgStyle = PlainBackgroundStyle;
    s.CtlText = MakeColorRef(0, 0, 0);
    s.CtlBg = MakeColorRef(240, 240, 240);
    s.EditText = MakeColorRef(0, 0, 0);
    s.EditBg = MakeColorRef(255, 255, 255);
    s.StaticText = MakeColorRef(32, 32, 32);
    s.StaticBg = MakeColorRef(240, 240, 240);
    s.CalBack = MakeColorRef(255, 255, 255);
    s.CalDayFont = MakeColorRef(0, 0, 0);
    s.CalGridFont = MakeColorRef(0, 0, 0);
    s.CalGridLine = MakeColorRef(160, 160, 160);
    s.CalTitleFont = MakeColorRef(0, 0, 128);
    return s;
}

namespace {

// Set as the filter before Open in both functions, so that the record set holds just the row of
// the wanted module.
QString rowFilter(int id) { return QStringLiteral("[cID] = %1").arg(id); }

}  // namespace

void LoadColors(int moduleId) {
    // The launcher shows in the address book's colours.
    const int row = moduleId == mv::data::Module::Launcher ? 1 : moduleId;
    // Without a database the defaults stand in, so a scheme left over from another module is not
    // kept on screen.
    if (!CurrentDatabase) {
        ColorScheme = DefaultColorScheme();
        return;
    }
    CMVColor set(CurrentDatabase);
    set.m_strFilter = rowFilter(row);
    set.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Colors]"));
    if (set.IsEOF()) {
        // No row for the module: something readable rather than whatever was shown before.
        ColorScheme = DefaultColorScheme();
        set.Close();
        return;
    }
    // The row is gathered in a local and assigned in one step, so ColorScheme does not hold a mix
    // of two modules' colours.
    ColorSchemeValues s;
    s.BgStyle = set.m_DlgBgID;
    s.CtlText = MakeColorRef(set.m_DlgTxtR, set.m_DlgTxtG, set.m_DlgTxtB);
    s.CtlBg = MakeColorRef(set.m_DlgBgR, set.m_DlgBgG, set.m_DlgBgB);
    s.EditText = MakeColorRef(set.m_EditTxtR, set.m_EditTxtG, set.m_EditTxtB);
    s.EditBg = MakeColorRef(set.m_EditBgR, set.m_EditBgG, set.m_EditBgB);
    s.StaticText = MakeColorRef(set.m_StaticTxtR, set.m_StaticTxtG, set.m_StaticTxtB);
    s.StaticBg = MakeColorRef(set.m_StaticBgR, set.m_StaticBgG, set.m_StaticBgB);
    s.CalBack = ColorRef(set.m_CalBack);
    s.CalDayFont = ColorRef(set.m_CalDayFont);
    s.CalGridFont = ColorRef(set.m_CalGridFont);
    s.CalGridLine = ColorRef(set.m_CalGridLine);
    s.CalTitleFont = ColorRef(set.m_CalTitleFont);
    ColorScheme = s;
    set.Close();
}

void SaveColors() {
    if (!ActiveModuleView || !CurrentDatabase) return;
    const int m = ActiveModuleView->ModuleId;
    CMVColor set(CurrentDatabase);
    set.m_strFilter = rowFilter(m);
    set.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Colors]"));
    const ColorSchemeValues& s = ColorScheme;
    // These three undo MakeColorRef. The default title colour MakeColorRef(0, 0, 128) is 0x800000,
    // which splits into red 0, green 0 and blue 128.
    auto red = [](ColorRef c) { return qint32(c & 0xFF); };
    auto green = [](ColorRef c) { return qint32((c >> 8) & 0xFF); };
    auto blue = [](ColorRef c) { return qint32((c >> 16) & 0xFF); };
    try {
        // A module without a row gets one, so that the user's choice is kept.
        if (set.IsEOF())
            set.AddNew();
        else
            set.Edit();
        // A row just added needs its key here; for an edited row this is the id the filter already
        // matched.
        set.m_cID = m;
        set.m_DlgBgID = s.BgStyle;
        set.m_DlgTxtR = red(s.CtlText);
        set.m_DlgTxtG = green(s.CtlText);
        set.m_DlgTxtB = blue(s.CtlText);
        set.m_DlgBgR = red(s.CtlBg);
        set.m_DlgBgG = green(s.CtlBg);
        set.m_DlgBgB = blue(s.CtlBg);
        set.m_EditTxtR = red(s.EditText);
        set.m_EditTxtG = green(s.EditText);
        set.m_EditTxtB = blue(s.EditText);
        set.m_EditBgR = red(s.EditBg);
        set.m_EditBgG = green(s.EditBg);
        set.m_EditBgB = blue(s.EditBg);
        set.m_StaticTxtR = red(s.StaticText);
        set.m_StaticTxtG = green(s.StaticText);
        set.m_StaticTxtB = blue(s.StaticText);
        set.m_StaticBgR = red(s.StaticBg);
        set.m_StaticBgG = green(s.StaticBg);
        set.m_StaticBgB = blue(s.StaticBg);
        set.m_CalBack = qint32(s.CalBack);
        set.m_CalDayFont = qint32(s.CalDayFont);
        set.m_CalGridFont = qint32(s.CalGridFont);
        set.m_CalGridLine = qint32(s.CalGridLine);
        set.m_CalTitleFont = qint32(s.CalTitleFont);
        set.Update();
    } catch (const mv::db::DbError& e) {
        mv::gui::MessageService::current().showText(e.text(), mv::gui::MB_ICONSTOP);
    }
    set.Close();
}
