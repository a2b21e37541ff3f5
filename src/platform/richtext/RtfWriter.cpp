// RTF writer: the document as WordPad/RichEdit would write it, every paragraph starting with
// \pard, character formats written as changes from the previous text (like RichEdit does).
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfCodePage.h"
#include "platform/richtext/RtfCommon.h"

namespace mv::richtext {

namespace {

using detail::ListKind;
using detail::Underline;

// A character format reduced to what the output can express, with font and colours already turned
// into table indexes. The defaults must equal the state a reader starts in: the writer's current
// format begins as a default Props, and change() leaves out whatever is equal to it, so a
// different default here would silently drop a control word from the start of the text.
struct Props {
    int font = 0;  // font-table index
    // Half points let RTF keep sizes such as 10.5 pt as an integer (21); 24 is 12 pt.
    int halfPoints = 24;
    int fg = 0;  // colour-table index, 0 auto
    int bg = 0;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool caps = false;
    bool smallCaps = false;
    Underline underline = Underline::None;
    // 1 for superscript, -1 for subscript, 0 for the baseline.
    std::int8_t vpos = 0;
    bool operator==(const Props&) const = default;
};

// The control word that switches to u. None gives the word that ends underlining of whichever kind
// was on, so change() needs one word for each transition.
const char* underlineWord(Underline u) {
    switch (u) {
        case Underline::Single:
            return "ul";
        case Underline::Dash:
            return "uldash";
        case Underline::Dot:
            return "uld";
        case Underline::DashDot:
            return "uldashd";
        case Underline::DashDotDot:
            return "uldashdd";
        case Underline::Wave:
            return "ulwave";
        case Underline::None:
            break;
    }
    return "ulnone";
}

ListKind kindOf(QTextListFormat::Style style) {
    switch (style) {
        case QTextListFormat::ListDecimal:
            return ListKind::Decimal;
        case QTextListFormat::ListLowerAlpha:
            return ListKind::LowerAlpha;
        case QTextListFormat::ListUpperAlpha:
            return ListKind::UpperAlpha;
        case QTextListFormat::ListLowerRoman:
            return ListKind::LowerRoman;
        case QTextListFormat::ListUpperRoman:
            return ListKind::UpperRoman;
        default:
            return ListKind::Bullet;  // disc, circle, square
    }
}

// Bullets do not reach this function, because paragraphFormat() handles them in a branch of their
// own; the default therefore stands for decimal.
const char* pnStyleWord(ListKind k) {
    switch (k) {
        case ListKind::LowerAlpha:
            return "pnlcltr";
        case ListKind::UpperAlpha:
            return "pnucltr";
        case ListKind::LowerRoman:
            return "pnlcrm";
        case ListKind::UpperRoman:
            return "pnucrm";
        default:
            return "pndec";
    }
}

// The number shown for item n (from 1) of a numbered list, as QTextList shows it.
QString itemLabel(ListKind kind, int n) {
    switch (kind) {
        case ListKind::LowerAlpha:
        case ListKind::UpperAlpha: {
            QString s;
            // Letters count in base 26 without a zero digit, hence the c - 1 in both the digit and
            // the quotient. For n = 28 the last letter is 27 % 26 = 1, "b", then c = 27 / 26 = 1
            // gives "a" in front: "ab". 26 is still the single letter "z".
            for (int c = n; c > 0; c = (c - 1) / 26)
                s.prepend(
                    QChar(char16_t((kind == ListKind::LowerAlpha ? 'a' : 'A') + (c - 1) % 26)));
            return s;
        }
        case ListKind::LowerRoman:
        case ListKind::UpperRoman: {
            // Roman numerals are built for 1 to 3999; other numbers leave the switch and are shown
            // in decimal.
            if (n <= 0 || n >= 4000) break;
            static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
            static const char* const digits[] = {"m",  "cm", "d",  "cd", "c",  "xc", "l",
                                                 "xl", "x",  "ix", "v",  "iv", "i"};
            QString s;
            // Takes the largest value that still fits, again and again. The pairs such as 900 and
            // 4 have table entries of their own, which is what makes the greedy walk right: 1994
            // becomes m, cm, xc, iv.
            for (int i = 0, v = n; i < 13; ++i) {
                for (; v >= values[i]; v -= values[i]) s += QLatin1StringView(digits[i]);
            }
            return kind == ListKind::UpperRoman ? s.toUpper() : s;
        }
        default:
            break;
    }
    return QString::number(n);
}

// Clamps while the value is still a double, because converting an out-of-range double to int is
// undefined.
int toTwips(qreal px) {
    const double t = std::round(px * detail::kTwipsPerPixel);
    return int(std::clamp(t, double(-detail::kMaxTwips), double(detail::kMaxTwips)));
}

// Builds one RTF text from one document. The body is written first, and doing so fills the font
// and colour tables; the header is then put in front of it. Tables, list counters and the current
// character format run on through the whole body and are not reset, so an instance is good for a
// single write().
class Writer {
public:
    explicit Writer(const QTextDocument& doc) : doc_(doc) {
        const QFont def = doc.defaultFont();
        defFont_ = def;
        qreal pt = def.pointSizeF();
        // A font sized in pixels reports no positive point size. 0.75 converts at 96 dpi, so 16 px
        // becomes 12 pt.
        if (pt <= 0 && def.pixelSize() > 0) pt = def.pixelSize() * 0.75;
        if (pt <= 0) pt = 12;
        defHalfPoints_ = halfPoints(pt);
        // \f0, the \deff: named after a font chosen for the document; a document left with
        // the machine's font gets a nameless one, so that the machine's font is not written
        // into the text (a reader shows it in its own default font).
        const bool chosen = def.resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved);
        // Has to be the first fontIndex() call, since the header names font 0 as the default and
        // propsOf() uses 0 for text without a family of its own.
        fontIndex(chosen ? def.family() : QString(), 0);
    }

    QString write() {
        body_.reserve(size_t(doc_.characterCount() * 1.2) + 64);
        // A block that continues its paragraph is written as more text of the one before.
        const auto continues = [&](const QTextBlock& b) {
            // The first block has nothing to continue, and a list item starts its own paragraph
            // whatever its state says.
            return b.isValid() && b != doc_.begin() && b.userState() == kContinuesParagraph &&
                   !b.textList();
        };
        // With blocks A, B, C where B alone continues, A is a head without a tail, B a tail
        // without a head, and C both. After the last block next() is invalid, which counts as not
        // continuing, so the final paragraph still gets its \par.
        for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next())
            paragraph(block, !continues(block), !continues(block.next()));

        // The tables are known once the body is written (in order of first use).
        std::string out;
        out.reserve(body_.size() + 512);
        out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
        for (size_t i = 0; i < fonts_.size(); ++i) {
            out += "{\\f";
            number(out, int(i));
            out += "\\fnil\\fcharset";
            number(out, fontCharsets_[i]);
            // The space ends the \fcharset word; without it the first letters of the font name
            // would run into the number.
            out += ' ';
            fontName(out, fonts_[i]);
            out += ";}";
        }
        out += "}\n";
        if (!colors_.empty()) {
            // The lone ';' is the empty entry 0, the automatic colour, which is why colorIndex()
            // counts from 1. A document with just red gives "{\colortbl ;\red255\green0\blue0;}".
            out += "{\\colortbl ;";
            for (QRgb c : colors_) {
                out += "\\red";
                number(out, qRed(c));
                out += "\\green";
                number(out, qGreen(c));
                out += "\\blue";
                number(out, qBlue(c));
                out += ';';
            }
            out += "}\n";
        }
        out += "{\\*\\generator Morvane;}\\viewkind4\\uc1\n";
        out += body_;
        out += '}';
        return QString::fromLatin1(out.data(), qsizetype(out.size()));
    }

private:
    // Rounds to the nearest half point, so 10.3 pt becomes 21. The limits are cast to long because
    // std::clamp needs its three arguments to be of one type.
    static int halfPoints(qreal pt) {
        return int(std::clamp(std::lround(pt * 2), long(detail::kMinHalfPoints),
                              long(detail::kMaxHalfPoints)));
    }

    int fontIndex(const QString& family, int charset) {
        // The cleaned name is the key, so families that clean to the same name share an entry. The
        // charset counts when the name is new; a name already in the table keeps the one it was
        // first given.
        const QString name = detail::cleanFontName(family);
        auto it = fontIdx_.constFind(name);
        if (it != fontIdx_.constEnd()) return *it;
        const int i = int(fonts_.size());
        fonts_.push_back(name);
        fontCharsets_.push_back(charset);
        fontIdx_.insert(name, i);
        return i;
    }

    int colorIndex(const QColor& c) {
        // Alpha is forced to opaque, as a colour table entry has just red, green and blue; colours
        // that differ in alpha alone share one index.
        const QRgb rgb = c.rgb() | 0xFF000000u;
        auto it = colorIdx_.constFind(rgb);
        if (it != colorIdx_.constEnd()) return *it;
        colors_.push_back(rgb);
        const int i = int(colors_.size());  // index 0 is "auto"
        colorIdx_.insert(rgb, i);
        return i;
    }

    // The properties of a character format, by the format's index in the document (formats
    // are shared, so most fragments hit the cache); format() gives the format on a miss.
    template <typename GetFormat>
    Props propsOf(int formatIndex, GetFormat format) {
        auto it = cache_.constFind(formatIndex);
        if (it != cache_.constEnd()) return *it;
        const QTextCharFormat f = format();
        Props p;
        QString family;
        // The family list takes precedence over the older single-family property, and its first
        // name is used.
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty()) family = families.first();
        if (family.isEmpty() && f.hasProperty(QTextFormat::FontFamily))
            family = f.stringProperty(QTextFormat::FontFamily);
        // A name that cleans away to nothing falls back to the document's font instead of adding
        // another nameless entry.
        p.font = detail::cleanFontName(family).isEmpty() ? 0 : fontIndex(family, 0);
        // A point size wins over a pixel size, and sizes of zero or less are treated as unset. A
        // run of 20 px is 15 pt, so 30 half points.
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0) {
            p.halfPoints = halfPoints(f.fontPointSize());
        } else if (f.hasProperty(QTextFormat::FontPixelSize) &&
                   f.intProperty(QTextFormat::FontPixelSize) > 0) {
            p.halfPoints = halfPoints(f.intProperty(QTextFormat::FontPixelSize) * 0.75);
        } else {
            p.halfPoints = defHalfPoints_;
        }
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            p.fg = colorIndex(f.foreground().color());
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            p.bg = colorIndex(f.background().color());
        // An unset property has to be looked up in the document's default font by hand: the
        // format's own getter would answer with a fixed default such as normal weight. The same
        // test is made for italic, strikeout, underline and capitalization below.
        const int weight =
            f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() : defFont_.weight();
        // RTF bold is on or off, so the weights are split at DemiBold.
        p.bold = weight >= QFont::DemiBold;
        p.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : defFont_.italic();
        p.strike =
            f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : defFont_.strikeOut();
        QTextCharFormat::UnderlineStyle ul = QTextCharFormat::NoUnderline;
        // The underline style, when set, overrides the plain underline flag, even if the style
        // says none.
        if (f.hasProperty(QTextFormat::TextUnderlineStyle)) {
            ul = f.underlineStyle();
        } else if (f.hasProperty(QTextFormat::FontUnderline)
                       ? f.boolProperty(QTextFormat::FontUnderline)
                       : defFont_.underline()) {
            ul = QTextCharFormat::SingleUnderline;
        }
        switch (ul) {
            case QTextCharFormat::SingleUnderline:
                p.underline = Underline::Single;
                break;
            case QTextCharFormat::DashUnderline:
                p.underline = Underline::Dash;
                break;
            case QTextCharFormat::DotLine:
                p.underline = Underline::Dot;
                break;
            case QTextCharFormat::DashDotLine:
                p.underline = Underline::DashDot;
                break;
            case QTextCharFormat::DashDotDotLine:
                p.underline = Underline::DashDotDot;
                break;
            case QTextCharFormat::WaveUnderline:
                p.underline = Underline::Wave;
                break;
            default:
                break;  // none, and the spell checker's marks
        }
        const QFont::Capitalization cap = f.hasProperty(QTextFormat::FontCapitalization)
                                              ? f.fontCapitalization()
                                              : defFont_.capitalization();
        p.caps = cap == QFont::AllUppercase;
        p.smallCaps = cap == QFont::SmallCaps;
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) p.vpos = 1;
        if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) p.vpos = -1;
        cache_.insert(formatIndex, p);
        return p;
    }

    // ---- output primitives (the output is 7-bit: it is built as bytes)

    static void number(std::string& out, int n) {
        // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of room
        // here. It writes no terminating zero, hence the append up to r.ptr.
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        out.append(buf, r.ptr);
    }
    static void hexByte(std::string& out, int b) {
        static const char digits[] = "0123456789abcdef";
        out += "\\'";
        out += digits[(b >> 4) & 15];
        out += digits[b & 15];
    }
    // \uN (N signed 16-bit) and its cp1252 fallback, or "?" when cp1252 has none. The "?" is
    // written \'3f: some readers (Pandoc) drop the space after a literal "?" fallback.
    static void unicode(std::string& out, char16_t c) {
        out += "\\u";
        // Code units above 32767 wrap to negative: 0xFFFD is 65533 and is written as -3.
        number(out, c > 32767 ? int(c) - 65536 : int(c));
        const int fallback = detail::cp1252ByteFor(c);
        hexByte(out, fallback >= 0x80 ? fallback : '?');
    }

    // Leaves the word open instead of adding a space. If another control word follows, its
    // backslash ends this one; if plain text follows, text() adds the space. "\b" before "Hi" must
    // become "\b Hi", as "\bHi" would be read as a single word.
    void word(const char* w) {
        body_ += '\\';
        body_ += w;
        delimit_ = true;
    }
    void word(const char* w, int n) {
        word(w);
        number(body_, n);
    }
    void raw(const char* s) {  // braces and control symbols: no delimiter needed after them
        body_ += s;
        delimit_ = false;
    }
    // The fallback is a \'xx pair of fixed length, so what follows cannot run into it.
    void unicode(char16_t c) {
        unicode(body_, c);
        delimit_ = false;
    }

    // Text of a run, escaped; the format change is written before its first character.
    // Returns whether anything was written.
    bool text(QStringView s, const Props& props) {
        bool started = false;
        const char16_t* d = s.utf16();
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = d[i];
            if ((c < 0x20 && c != '\t') || c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1) {
                continue;  // controls, objects, frame marks: not text
            }
            // The format change waits for a character that is really written. A run of nothing but
            // objects or controls thus adds no control words and returns false, and paragraph()
            // can still see the paragraph as empty.
            if (!started) {
                change(props);
                started = true;
            }
            if (c >= 0x20 && c < 0x80) {
                // The escape starts with a backslash, which also ends an open control word, so no
                // space is needed.
                if (c == '\\' || c == '{' || c == '}') {
                    body_ += '\\';
                    body_ += char(c);
                    delimit_ = false;
                    continue;
                }
                // The reader swallows this one space as the end of the control word. Text that
                // itself starts with a space therefore gets two after a word, and the second
                // survives.
                if (delimit_) {
                    body_ += ' ';
                    delimit_ = false;
                }
                // The plain ASCII that follows, at once.
                qsizetype j = i + 1;
                while (j < n && d[j] >= 0x20 && d[j] < 0x80 && d[j] != '\\' && d[j] != '{' &&
                       d[j] != '}')
                    ++j;
                const size_t at = body_.size();
                body_.resize(at + size_t(j - i));
                for (qsizetype k = i; k < j; ++k) body_[at + size_t(k - i)] = char(d[k]);
                // The loop's own ++i then moves on to j, the first character not copied.
                i = j - 1;
                continue;
            }
            switch (c) {
                case '\t':
                    word("tab");
                    continue;
                // A separator inside a run breaks the line but not the paragraph; \par comes from
                // paragraph() alone.
                case QChar::LineSeparator:
                case QChar::ParagraphSeparator:
                    word("line");
                    continue;
                // This and the next two have control symbols of their own, which carry no number
                // and need no fallback.
                case 0x00A0:
                    raw("\\~");
                    continue;
                case 0x00AD:
                    raw("\\-");
                    continue;
                case 0x2011:
                    raw("\\_");
                    continue;
                default:
                    break;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(d[i + 1])) {
                unicode(c);
                unicode(d[i + 1]);
                ++i;
            } else if (QChar::isSurrogate(c)) {
                // Half a pair is not a character, so the replacement character stands in for it.
                unicode(0xFFFD);
            } else {
                unicode(c);
            }
        }
        return started;
    }

    // Writes the changes from the current character format to p.
    void change(const Props& p) {
        // \pard resets paragraph properties but not character ones, so the current format stays
        // valid from one paragraph to the next and is compared across them.
        if (p == cur_) return;
        if (p.font != cur_.font) word("f", p.font);
        if (p.halfPoints != cur_.halfPoints) word("fs", p.halfPoints);
        if (p.fg != cur_.fg) word("cf", p.fg);
        if (p.bg != cur_.bg) word("highlight", p.bg);
        // A toggle is switched on by the bare word and off by the word with 0: \b and \b0.
        if (p.bold != cur_.bold) p.bold ? word("b") : word("b", 0);
        if (p.italic != cur_.italic) p.italic ? word("i") : word("i", 0);
        if (p.underline != cur_.underline) word(underlineWord(p.underline));
        if (p.strike != cur_.strike) p.strike ? word("strike") : word("strike", 0);
        if (p.caps != cur_.caps) p.caps ? word("caps") : word("caps", 0);
        if (p.smallCaps != cur_.smallCaps) p.smallCaps ? word("scaps") : word("scaps", 0);
        if (p.vpos != cur_.vpos) word(p.vpos > 0 ? "super" : p.vpos < 0 ? "sub" : "nosupersub");
        cur_ = p;
    }

    static void fontName(std::string& out, const QString& name) {
        for (QChar ch : name) {
            const char16_t c = ch.unicode();
            if (c == ';' || c == '\\' || c == '{' || c == '}') {
                hexByte(out, c);  // a literal ';' would end the name
            } else if (c >= 0x20 && c < 0x80) {
                out += char(c);
            } else if (c >= 0x80) {  // a clean name has its surrogates in pairs
                unicode(out, c);
            }
        }
    }

    // ---- paragraphs

    void paragraph(const QTextBlock& block, bool head, bool tail) {
        // A block that continues the paragraph before it adds text alone; its own block format is
        // not written.
        if (head) paragraphFormat(block);
        bool started = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const Props props =
                propsOf(fragment.charFormatIndex(), [&] { return fragment.charFormat(); });
            if (text(fragment.text(), props)) started = true;
        }
        if (!tail) return;
        // The mark takes whatever format is in force at \par. After text that is the last run's;
        // without text it would be left over from an earlier paragraph, so the block's own format
        // is put in force first.
        if (!started && head) {  // an empty paragraph: its mark keeps the block's format
            change(propsOf(block.charFormatIndex(), [&] { return block.charFormat(); }));
        }
        word("par");
        // The newline ends the \par word and is otherwise ignored by readers, so no delimiter is
        // pending any more.
        body_ += '\n';
        delimit_ = false;
    }

    // \pard and the paragraph's properties.
    void paragraphFormat(const QTextBlock& block) {
        // Clears what the previous paragraph set, which is why the properties below are written
        // just when they differ from the reset values.
        word("pard");
        const QTextBlockFormat bf = block.blockFormat();
        if (QTextList* list = block.textList()) {
            const QTextListFormat lf = list->format();
            const ListKind kind = kindOf(lf.style());
            // An indent of zero or less counts as level 1.
            const int level = std::clamp(lf.indent(), 1, detail::kMaxListLevel);
            if (kind == ListKind::Bullet) {
                // The Symbol entry is added on the first bullet and remembered, so a document
                // without bullets gets none from here. Charset 2 is the symbol charset, in which
                // byte b7 is the bullet.
                if (symbolFont_ < 0) symbolFont_ = fontIndex(QStringLiteral("Symbol"), 2);
                // Two groups describe the marker: \pntext holds it as ready text for readers that
                // do not know \pn, and \*\pn describes it for those that do. The raw pieces end in
                // the middle of a control word where number() follows directly to complete it.
                raw("{\\pntext\\f");
                number(body_, symbolFont_);
                raw("\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf");
                number(body_, symbolFont_);
                raw("\\pnindent0{\\pntxtb\\'b7}}");
            } else {
                // The number other programs show (they number the paragraphs themselves); a
                // paragraph showing the first number starts a new list when it is read back.
                raw("{\\pntext\\f0 ");
                // A list not seen before starts at 0 in the hash, so its first item is numbered 1.
                // Counting by list keeps the numbers right when lists interleave or other
                // paragraphs lie between items. The label is plain letters or digits, so Latin-1
                // loses nothing.
                raw(itemLabel(kind, ++itemNumbers_[list]).toLatin1().constData());
                // The trailing backslash begins the style word that the next call writes.
                raw(".\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\");
                raw(pnStyleWord(kind));
                raw("{\\pntxta.}}");
            }
            // A negative first-line indent hangs the marker 360 twips, a quarter inch, to the left
            // of the text. In a list the indents come from the level alone, not from the block's
            // margins.
            word("fi", -360);
            word("li", detail::kListIndentTwips * level);
        } else {
            // The block's indent is a number of steps, so it is multiplied by the document's step
            // width in pixels before the sum is converted.
            const int li = toTwips(bf.leftMargin() + bf.indent() * doc_.indentWidth());
            const int ri = toTwips(bf.rightMargin());
            const int fi = toTwips(bf.textIndent());
            if (fi) word("fi", fi);
            if (li) word("li", li);
            if (ri) word("ri", ri);
        }
        const int sb = toTwips(bf.topMargin());
        const int sa = toTwips(bf.bottomMargin());
        // Space before and after is written when positive, whereas the indents above may also be
        // negative.
        if (sb > 0) word("sb", sb);
        if (sa > 0) word("sa", sa);
        // Left alignment needs no word, being what \pard sets.
        const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignJustify) {
            word("qj");
        } else if (align & Qt::AlignHCenter) {
            word("qc");
        } else if (align & (Qt::AlignRight | Qt::AlignTrailing)) {
            word("qr");
        }
    }

    // Held by reference, so the document must outlive the writer, and it must not change while
    // write() runs: cached formats and list counters are keyed by its format indexes and list
    // pointers.
    const QTextDocument& doc_;
    QFont defFont_;
    int defHalfPoints_ = 24;
    // Runs parallel to fontCharsets_: the same position in both is the font's number in the
    // output.
    std::vector<QString> fonts_;
    std::vector<int> fontCharsets_;
    QHash<QString, int> fontIdx_;
    int symbolFont_ = -1;
    std::vector<QRgb> colors_;
    QHash<QRgb, int> colorIdx_;
    QHash<int, Props> cache_;
    QHash<const QTextList*, int> itemNumbers_;
    Props cur_;  // RTF's initial state: \f0 (\deff0), \fs24, auto colour, nothing on
    std::string body_;
    // True while the output ends in a control word that plain text would run into.
    bool delimit_ = false;
};

}  // namespace

// A fresh Writer for each call keeps tables and list numbers from carrying over between documents.
QString toRtf(const QTextDocument& doc) { return Writer(doc).write(); }

}  // namespace mv::richtext
