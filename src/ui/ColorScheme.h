#pragma once

#include <QColor>
#include <QtGlobal>

// A colour value is the platform's 32-bit colour: red | green << 8 | blue << 16.
using ColorRef = quint32;

inline constexpr ColorRef MakeColorRef(int r, int g, int b) {
    return ColorRef(r & 0xFF) | ColorRef(g & 0xFF) << 8 | ColorRef(b & 0xFF) << 16;
}
inline QColor ToQColor(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline ColorRef FromQColor(const QColor& c) { return MakeColorRef(c.red(), c.green(), c.blue()); }

// Background styles: 0 to 3 the patterns of bitmaps 172, 171, 170, 173; 4 the plain background.
inline constexpr int PlainBackgroundStyle = 4;

// One module's colour scheme, the twelve values of its Colors row.
struct ColorSchemeValues {
    int BgStyle = 0;
    ColorRef CtlText = 0;
    ColorRef CtlBg = 0;
    ColorRef EditText = 0;
    ColorRef EditBg = 0;
    ColorRef StaticText = 0;
    ColorRef StaticBg = 0;
    ColorRef CalBack = 0;
    ColorRef CalDayFont = 0;
    ColorRef CalGridFont = 0;
    ColorRef CalGridLine = 0;
    ColorRef CalTitleFont = 0;

    bool operator==(const ColorSchemeValues&) const = default;
};

// The scheme of the module being shown; zero at load, loaded at every module switch.
extern ColorSchemeValues ColorScheme;

// What a module without a Colors row shows: plain background, dark text on light controls.
ColorSchemeValues DefaultColorScheme();

// Reads the Colors row of module m (row 1 for the launcher, m 0) into ColorScheme, from
// CurrentDatabase. A missing row gives DefaultColorScheme().
void LoadColors(int moduleId);
// Writes ColorScheme into the Colors row of the active module. A database error is shown
// with the stop icon; the row then keeps its old values. A missing row is added.
void SaveColors();
