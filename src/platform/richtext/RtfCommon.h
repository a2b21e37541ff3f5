#pragma once
// Internal to platform/richtext: what the reader and the writer share.
#include <QString>
#include <cstdint>

namespace mv::richtext::detail {

// Underline kinds kept (in the order of QTextCharFormat::UnderlineStyle's first values).
enum class Underline : std::uint8_t { None, Single, Dash, Dot, DashDot, DashDotDot, Wave };

// Paragraph numbering kinds kept (QTextListFormat styles).
enum class ListKind : std::uint8_t {
    None,
    Bullet,
    Decimal,
    LowerAlpha,
    UpperAlpha,
    LowerRoman,
    UpperRoman
};

// Twips per device-independent pixel (1440 twips an inch, 96 pixels an inch).
inline constexpr double kTwipsPerPixel = 15.0;
// Left indent of a list paragraph per nesting level, in twips (0.5 inch, as WordPad writes).
inline constexpr int kListIndentTwips = 720;
// Bounds of the values the reader accepts.
inline constexpr int kMinHalfPoints = 2;     // 1 point
inline constexpr int kMaxHalfPoints = 3276;  // 1638 points, Word's largest size
inline constexpr int kMaxTwips = 31680;      // 22 inches, Word's page limit
inline constexpr int kMaxListLevel = 9;

// A font name as the font table carries it: no control characters, no surrogate without its
// partner, no white space at either end, at most 256 characters. The writer keys its font
// table by this form and the reader gives it, so a name reads back as it was written.
inline QString cleanFontName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < 0x20 || c == 0x7F || c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1) continue;
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            out += name[i];
            out += name[++i];
        } else if (!QChar::isSurrogate(c)) {
            out += name[i];
        }
    }
    out = out.trimmed();
    if (out.size() > 256) {
        out.truncate(QChar::isHighSurrogate(out[255].unicode()) ? 255 : 256);
        out = out.trimmed();
    }
    return out;
}

}  // namespace mv::richtext::detail
