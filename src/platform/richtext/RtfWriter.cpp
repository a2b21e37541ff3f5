// RTF writer: the document as WordPad/RichEdit would write it, every paragraph starting with
// \pard, character formats written as changes from the previous text (like RichEdit does).
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfCodePage.h"
#include "platform/richtext/RtfCommon.h"

namespace mv::richtext {

namespace {

using detail::ListKind;
using detail::Underline;

struct Props {
    int font = 0;  // font-table index
    int halfPoints = 24;
    int fg = 0;    // colour-table index, 0 auto
    int bg = 0;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    Underline underline = Underline::None;
    std::int8_t vpos = 0;
    bool operator==(const Props&) const = default;
};

const char* underlineWord(Underline u) {
    switch (u) {
        case Underline::Single: return "ul";
        case Underline::Dash: return "uldash";
        case Underline::Dot: return "uld";
        case Underline::DashDot: return "uldashd";
        case Underline::DashDotDot: return "uldashdd";
        case Underline::Wave: return "ulwave";
        case Underline::None: break;
    }
    return "ulnone";
}

ListKind kindOf(QTextListFormat::Style style) {
    switch (style) {
        case QTextListFormat::ListDecimal: return ListKind::Decimal;
        case QTextListFormat::ListLowerAlpha: return ListKind::LowerAlpha;
        case QTextListFormat::ListUpperAlpha: return ListKind::UpperAlpha;
        case QTextListFormat::ListLowerRoman: return ListKind::LowerRoman;
        case QTextListFormat::ListUpperRoman: return ListKind::UpperRoman;
        default: return ListKind::Bullet;  // disc, circle, square
    }
}

const char* pnStyleWord(ListKind k) {
    switch (k) {
        case ListKind::LowerAlpha: return "pnlcltr";
        case ListKind::UpperAlpha: return "pnucltr";
        case ListKind::LowerRoman: return "pnlcrm";
        case ListKind::UpperRoman: return "pnucrm";
        default: return "pndec";
    }
}

// The number shown for item n (from 1) of a numbered list, as QTextList shows it.
QString itemLabel(ListKind kind, int n) {
    switch (kind) {
        case ListKind::LowerAlpha:
        case ListKind::UpperAlpha: {
            QString s;
            for (int c = n; c > 0; c = (c - 1) / 26)
                s.prepend(QChar(char16_t((kind == ListKind::LowerAlpha ? 'a' : 'A') + (c - 1) % 26)));
            return s;
        }
        case ListKind::LowerRoman:
        case ListKind::UpperRoman: {
            if (n <= 0 || n >= 4000) break;
            static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
            static const char* const digits[] = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
            QString s;
            for (int i = 0, v = n; i < 13; ++i) {
                for (; v >= values[i]; v -= values[i]) s += QLatin1StringView(digits[i]);
            }
            return kind == ListKind::UpperRoman ? s.toUpper() : s;
        }
        default: break;
    }
    return QString::number(n);
}

int toTwips(qreal px) {
    const double t = std::round(px * detail::kTwipsPerPixel);
    return int(std::clamp(t, double(-detail::kMaxTwips), double(detail::kMaxTwips)));
}

class Writer {
public:
    explicit Writer(const QTextDocument& doc) : doc_(doc) {
        const QFont def = doc.defaultFont();
        defFont_ = def;
        qreal pt = def.pointSizeF();
        if (pt <= 0 && def.pixelSize() > 0) pt = def.pixelSize() * 0.75;
        if (pt <= 0) pt = 12;
        defHalfPoints_ = halfPoints(pt);
        fontIndex(def.family(), 0);  // \f0, the \deff
    }

    QString write() {
        body_.reserve(qsizetype(doc_.characterCount() * 1.2) + 64);
        for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) paragraph(block);

        QString out;
        out.reserve(body_.size() + 512);
        out += u"{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
        for (size_t i = 0; i < fonts_.size(); ++i) {
            out += QLatin1StringView("{\\f") + QString::number(i) + QLatin1StringView("\\fnil\\fcharset") +
                   QString::number(fontCharsets_[i]) + u' ';
            fontName(out, fonts_[i]);
            out += u";}";
        }
        out += u"}\n";
        if (!colors_.empty()) {
            out += u"{\\colortbl ;";
            for (QRgb c : colors_) {
                out += QLatin1StringView("\\red") + QString::number(qRed(c)) + QLatin1StringView("\\green") +
                       QString::number(qGreen(c)) + QLatin1StringView("\\blue") + QString::number(qBlue(c)) + u';';
            }
            out += u"}\n";
        }
        out += u"{\\*\\generator Morvane;}\\viewkind4\\uc1\n";
        out += body_;
        out += u'}';
        return out;
    }

private:
    static int halfPoints(qreal pt) {
        return int(std::clamp(std::lround(pt * 2), long(detail::kMinHalfPoints), long(detail::kMaxHalfPoints)));
    }

    int fontIndex(const QString& name, int charset) {
        auto it = fontIdx_.constFind(name);
        if (it != fontIdx_.constEnd()) return *it;
        const int i = int(fonts_.size());
        fonts_.push_back(name);
        fontCharsets_.push_back(charset);
        fontIdx_.insert(name, i);
        return i;
    }

    int colorIndex(const QColor& c) {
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
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty()) family = families.first();
        if (family.isEmpty() && f.hasProperty(QTextFormat::FontFamily)) family = f.stringProperty(QTextFormat::FontFamily);
        p.font = family.isEmpty() ? 0 : fontIndex(family, 0);
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0) {
            p.halfPoints = halfPoints(f.fontPointSize());
        } else if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0) {
            p.halfPoints = halfPoints(f.intProperty(QTextFormat::FontPixelSize) * 0.75);
        } else {
            p.halfPoints = defHalfPoints_;
        }
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            p.fg = colorIndex(f.foreground().color());
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            p.bg = colorIndex(f.background().color());
        const int weight = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() : defFont_.weight();
        p.bold = weight >= QFont::DemiBold;
        p.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : defFont_.italic();
        p.strike = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : defFont_.strikeOut();
        QTextCharFormat::UnderlineStyle ul = QTextCharFormat::NoUnderline;
        if (f.hasProperty(QTextFormat::TextUnderlineStyle)) {
            ul = f.underlineStyle();
        } else if (f.hasProperty(QTextFormat::FontUnderline) ? f.boolProperty(QTextFormat::FontUnderline)
                                                              : defFont_.underline()) {
            ul = QTextCharFormat::SingleUnderline;
        }
        switch (ul) {
            case QTextCharFormat::SingleUnderline: p.underline = Underline::Single; break;
            case QTextCharFormat::DashUnderline: p.underline = Underline::Dash; break;
            case QTextCharFormat::DotLine: p.underline = Underline::Dot; break;
            case QTextCharFormat::DashDotLine: p.underline = Underline::DashDot; break;
            case QTextCharFormat::DashDotDotLine: p.underline = Underline::DashDotDot; break;
            case QTextCharFormat::WaveUnderline: p.underline = Underline::Wave; break;
            default: break;  // none, and the spell checker's marks
        }
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) p.vpos = 1;
        if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) p.vpos = -1;
        cache_.insert(formatIndex, p);
        return p;
    }

    // ---- output primitives

    void word(const char* w) {
        body_ += u'\\';
        body_ += QLatin1StringView(w);
        delimit_ = true;
    }
    void word(const char* w, int n) {
        word(w);
        body_ += QString::number(n);
    }
    void raw(QStringView s) {  // braces and control symbols: no delimiter needed after them
        body_ += s;
        delimit_ = false;
    }
    void plain(QChar c) {
        if (delimit_) {
            body_ += u' ';
            delimit_ = false;
        }
        body_ += c;
    }
    static void hexByte(QString& out, int b) {
        static const char16_t digits[] = u"0123456789abcdef";
        out += u"\\'";
        out += QChar(digits[(b >> 4) & 15]);
        out += QChar(digits[b & 15]);
    }
    void unicode(char16_t c) {
        body_ += QLatin1StringView("\\u") + QString::number(c > 32767 ? int(c) - 65536 : int(c));
        const int fallback = detail::cp1252ByteFor(c);
        if (fallback >= 0x80) {
            hexByte(body_, fallback);
        } else {
            body_ += u'?';
        }
        delimit_ = false;
    }

    // Text of a run, escaped; the format change is written before its first character.
    // Returns whether anything was written.
    bool text(QStringView s, const Props& props) {
        bool started = false;
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = s[i].unicode();
            if ((c < 0x20 && c != '\t') || c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1) {
                continue;  // controls, objects, frame marks: not text
            }
            if (!started) {
                change(props);
                started = true;
            }
            if (c >= 0x20 && c < 0x80) {
                if (c == '\\' || c == '{' || c == '}') {
                    body_ += u'\\';
                    body_ += QChar(c);
                    delimit_ = false;
                } else {
                    plain(QChar(c));
                }
                continue;
            }
            switch (c) {
                case '\t': word("tab"); continue;
                case QChar::LineSeparator:
                case QChar::ParagraphSeparator: word("line"); continue;
                case 0x00A0: raw(u"\\~"); continue;
                case 0x00AD: raw(u"\\-"); continue;
                case 0x2011: raw(u"\\_"); continue;
                default: break;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
                unicode(c);
                unicode(s[i + 1].unicode());
                ++i;
            } else if (QChar::isSurrogate(c)) {
                unicode(0xFFFD);
            } else {
                unicode(c);
            }
        }
        return started;
    }

    // Writes the changes from the current character format to p.
    void change(const Props& p) {
        if (p == cur_) return;
        if (p.font != cur_.font) word("f", p.font);
        if (p.halfPoints != cur_.halfPoints) word("fs", p.halfPoints);
        if (p.fg != cur_.fg) word("cf", p.fg);
        if (p.bg != cur_.bg) word("highlight", p.bg);
        if (p.bold != cur_.bold) p.bold ? word("b") : word("b", 0);
        if (p.italic != cur_.italic) p.italic ? word("i") : word("i", 0);
        if (p.underline != cur_.underline) word(underlineWord(p.underline));
        if (p.strike != cur_.strike) p.strike ? word("strike") : word("strike", 0);
        if (p.vpos != cur_.vpos) word(p.vpos > 0 ? "super" : p.vpos < 0 ? "sub" : "nosupersub");
        cur_ = p;
    }

    void fontName(QString& out, const QString& name) {
        for (QChar ch : name) {
            const char16_t c = ch.unicode();
            if (c == ';' || c == '\\' || c == '{' || c == '}') {
                hexByte(out, c);  // a literal ';' would end the name
            } else if (c >= 0x20 && c < 0x80) {
                out += ch;
            } else if (c >= 0x80 && !QChar::isSurrogate(c)) {
                out += QLatin1StringView("\\u") + QString::number(c > 32767 ? int(c) - 65536 : int(c));
                const int fb = detail::cp1252ByteFor(c);
                if (fb >= 0x80) {
                    hexByte(out, fb);
                } else {
                    out += u'?';
                }
            }
        }
    }

    // ---- paragraphs

    void paragraph(const QTextBlock& block) {
        word("pard");
        const QTextBlockFormat bf = block.blockFormat();
        if (QTextList* list = block.textList()) {
            const QTextListFormat lf = list->format();
            const ListKind kind = kindOf(lf.style());
            const int level = std::clamp(lf.indent(), 1, detail::kMaxListLevel);
            if (kind == ListKind::Bullet) {
                if (symbolFont_ < 0) symbolFont_ = fontIndex(QStringLiteral("Symbol"), 2);
                const QString f = QString::number(symbolFont_);
                raw(QLatin1StringView("{\\pntext\\f") + f + QLatin1StringView("\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf") + f +
                    QLatin1StringView("\\pnindent0{\\pntxtb\\'b7}}"));
            } else {
                // The number other programs show (they number the paragraphs themselves); a
                // paragraph showing the first number starts a new list when it is read back.
                const QString item = itemLabel(kind, ++itemNumbers_[list]) + u'.';
                raw(QLatin1StringView("{\\pntext\\f0 ") + item +
                    QLatin1StringView("\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\") +
                    QLatin1StringView(pnStyleWord(kind)) + QLatin1StringView("{\\pntxta.}}"));
            }
            word("fi", -360);
            word("li", detail::kListIndentTwips * level);
        } else {
            const int li = toTwips(bf.leftMargin() + bf.indent() * doc_.indentWidth());
            const int ri = toTwips(bf.rightMargin());
            const int fi = toTwips(bf.textIndent());
            if (fi) word("fi", fi);
            if (li) word("li", li);
            if (ri) word("ri", ri);
        }
        const int sb = toTwips(bf.topMargin());
        const int sa = toTwips(bf.bottomMargin());
        if (sb > 0) word("sb", sb);
        if (sa > 0) word("sa", sa);
        const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignJustify) {
            word("qj");
        } else if (align & Qt::AlignHCenter) {
            word("qc");
        } else if (align & (Qt::AlignRight | Qt::AlignTrailing)) {
            word("qr");
        }

        bool started = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const Props props = propsOf(fragment.charFormatIndex(), [&] { return fragment.charFormat(); });
            if (text(fragment.text(), props)) started = true;
        }
        if (!started) {  // an empty paragraph: its mark keeps the block's format (its height)
            change(propsOf(block.charFormatIndex(), [&] { return block.charFormat(); }));
        }
        word("par");
        body_ += u'\n';
        delimit_ = false;
    }

    const QTextDocument& doc_;
    QFont defFont_;
    int defHalfPoints_ = 24;
    std::vector<QString> fonts_;
    std::vector<int> fontCharsets_;
    QHash<QString, int> fontIdx_;
    int symbolFont_ = -1;
    std::vector<QRgb> colors_;
    QHash<QRgb, int> colorIdx_;
    QHash<int, Props> cache_;
    QHash<const QTextList*, int> itemNumbers_;
    Props cur_;  // RTF's initial state: \f0 (\deff0), \fs24, auto colour, nothing on
    QString body_;
    bool delimit_ = false;
};

}  // namespace

QString toRtf(const QTextDocument& doc) { return Writer(doc).write(); }

}  // namespace mv::richtext
