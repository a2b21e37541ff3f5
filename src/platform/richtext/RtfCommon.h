#pragma once
// Internal to platform/richtext: what the reader and the writer share.
#include <cstdint>

namespace mv::richtext::detail {

// Underline kinds kept (in the order of QTextCharFormat::UnderlineStyle's first values).
enum class Underline : std::uint8_t { None, Single, Dash, Dot, DashDot, DashDotDot, Wave };

// Paragraph numbering kinds kept (QTextListFormat styles).
enum class ListKind : std::uint8_t { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// Twips per device-independent pixel (1440 twips an inch, 96 pixels an inch).
inline constexpr double kTwipsPerPixel = 15.0;
// Left indent of a list paragraph per nesting level, in twips (0.5 inch, as WordPad writes).
inline constexpr int kListIndentTwips = 720;
// Bounds of the values the reader accepts.
inline constexpr int kMinHalfPoints = 2;      // 1 point
inline constexpr int kMaxHalfPoints = 3276;   // 1638 points, Word's largest size
inline constexpr int kMaxTwips = 31680;       // 22 inches, Word's page limit
inline constexpr int kMaxListLevel = 9;

}  // namespace mv::richtext::detail
