// Tests of platform/richtext: the RTF writer and reader over QTextDocument.
#include <QFile>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QtTest>
#include <functional>

#include "platform/richtext/Rtf.h"

using namespace mv::richtext;

using Builder = std::function<void(QTextCursor&)>;
// Lets a std::function be stored in a QtTest data column, so that each round-trip row can carry
// the code that builds its document. It has to stand at global scope, before the first use as a
// column type.
Q_DECLARE_METATYPE(Builder)

namespace {

// ---- a readable description of a document: what the tests compare

QString escaped(const QString& s) {
    // Makes invisible characters readable in expected strings. Tab, line separator and quote are
    // replaced; anything else, a backslash included, passes through as it is.
    QString out;
    for (QChar ch : s) {
        if (ch == u'\t') {
            out += u"\\t";
        } else if (ch == QChar::LineSeparator) {
            out += u"\\n";
        } else if (ch == u'"') {
            out += u"\\\"";
        } else {
            out += ch;
        }
    }
    return out;
}

// Gives "#rrggbb", so a difference in alpha alone would not show.
QString colorName(const QBrush& b) { return b.color().name(); }

// The format of text as it shows: what the format leaves unset comes from the document's font.
QString describeChar(const QTextCharFormat& f, const QTextDocument& doc) {
    // Turns a character format into one line of words in a fixed order, so two formats that look
    // alike give equal strings however they were made.
    const QFont def = doc.defaultFont();
    QStringList p;
    const QStringList families = f.fontFamilies().toStringList();
    p << (families.isEmpty() || families.first().isEmpty() ? def.family() : families.first());
    // An unset size reads as 0 and an unset weight as normal, so hasProperty decides whether the
    // format or the document's default font speaks.
    const qreal pt =
        f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : def.pointSizeF();
    p << QString::number(pt) + u"pt"_qs;
    // The parentheses choose the weight first; the comparison then applies to either source.
    // Demi-bold and heavier count as bold.
    if ((f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() : def.weight()) >= QFont::DemiBold)
        p << u"b"_qs;
    if (f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : def.italic()) p << u"i"_qs;
    switch (f.underlineStyle()) {
        case QTextCharFormat::NoUnderline:
            break;
        case QTextCharFormat::SingleUnderline:
            p << u"ul"_qs;
            break;
        case QTextCharFormat::DashUnderline:
            p << u"uldash"_qs;
            break;
        case QTextCharFormat::DotLine:
            p << u"uldot"_qs;
            break;
        case QTextCharFormat::DashDotLine:
            p << u"uldashdot"_qs;
            break;
        case QTextCharFormat::DashDotDotLine:
            p << u"uldashdotdot"_qs;
            break;
        case QTextCharFormat::WaveUnderline:
            p << u"ulwave"_qs;
            break;
        default:
            p << u"ul?"_qs;
            break;
    }
    if (f.fontStrikeOut()) p << u"s"_qs;
    // A brush without a style paints nothing and is treated like no colour. An explicit black is
    // listed as fg=#000000, which keeps it apart from text that has no colour set.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        p << u"fg="_qs + colorName(f.foreground());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        p << u"bg="_qs + colorName(f.background());
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) p << u"sup"_qs;
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) p << u"sub"_qs;
    if (f.hasProperty(QTextFormat::FontCapitalization)) {
        if (f.fontCapitalization() == QFont::AllUppercase) p << u"caps"_qs;
        if (f.fontCapitalization() == QFont::SmallCaps) p << u"scaps"_qs;
    }
    return p.join(u' ');
}

QString styleName(QTextListFormat::Style s) {
    switch (s) {
        case QTextListFormat::ListDisc:
            return u"disc"_qs;
        case QTextListFormat::ListCircle:
            return u"circle"_qs;
        case QTextListFormat::ListSquare:
            return u"square"_qs;
        case QTextListFormat::ListDecimal:
            return u"decimal"_qs;
        case QTextListFormat::ListLowerAlpha:
            return u"lalpha"_qs;
        case QTextListFormat::ListUpperAlpha:
            return u"ualpha"_qs;
        case QTextListFormat::ListLowerRoman:
            return u"lroman"_qs;
        case QTextListFormat::ListUpperRoman:
            return u"uroman"_qs;
        default:
            return u"?"_qs;
    }
}

QString alignName(Qt::Alignment a) {
    // Drops the vertical flags, so only the horizontal part is named. An alignment with no flag
    // set falls through to "left".
    a &= Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify) return u"justify"_qs;
    if (a & Qt::AlignHCenter) return u"center"_qs;
    if (a & (Qt::AlignRight | Qt::AlignTrailing)) return u"right"_qs;
    return u"left"_qs;
}

// One line per paragraph ("P align [list=style indent #list] [m=left,right,top,bottom,indent]"),
// then one line per run of equally formatted text ("  "text" format"), or "  (empty) format"
// with the format of an empty paragraph's mark.
QStringList describe(const QTextDocument& doc) {
    QStringList out;
    // Numbers the lists in the order they first appear. Comparing the numbers shows which
    // paragraphs share a list without depending on addresses, which differ between two documents.
    QHash<const QTextList*, int> lists;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        QString line = u"P "_qs + alignName(bf.alignment());
        if (const QTextList* list = b.textList()) {
            // The size before the insertion plus one gives the number: the first list gets 1, the
            // next 2.
            if (!lists.contains(list)) lists.insert(list, int(lists.size()) + 1);
            line += QStringLiteral(" list=%1%2#%3")
                        .arg(styleName(list->format().style()))
                        .arg(list->format().indent())
                        .arg(lists.value(list));
        }
        // The margin part is left out when all five values are zero, which keeps the common line
        // short.
        if (bf.leftMargin() || bf.rightMargin() || bf.topMargin() || bf.bottomMargin() ||
            bf.textIndent()) {
            // Four significant digits hide the noise of unit conversion: 13.3333 is written as
            // 13.33.
            line += QStringLiteral(" m=%1,%2,%3,%4,%5")
                        .arg(bf.leftMargin(), 0, 'g', 4)
                        .arg(bf.rightMargin(), 0, 'g', 4)
                        .arg(bf.topMargin(), 0, 'g', 4)
                        .arg(bf.bottomMargin(), 0, 'g', 4)
                        .arg(bf.textIndent(), 0, 'g', 4);
        }
        out << line;
        // A block's length counts its separator, so an empty paragraph has length 1. It has no
        // fragment to describe, and its format is taken from the paragraph mark.
        if (b.length() <= 1) {
            out << u"  (empty) "_qs + describeChar(b.charFormat(), doc);
            continue;
        }
        QString text;
        QString key;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QString k = describeChar(fr.charFormat(), doc);
            // Neighbouring fragments with the same description are joined, because Qt may split
            // text where nothing visible changes. The test on text keeps the first fragment from
            // writing out an empty run.
            if (k != key && !text.isEmpty()) {
                out << QStringLiteral("  \"%1\" %2").arg(escaped(text), key);
                text.clear();
            }
            key = k;
            text += fr.text();
        }
        // The loop writes a run when the next one starts, so the last run is still pending here.
        if (!text.isEmpty()) out << QStringLiteral("  \"%1\" %2").arg(escaped(text), key);
    }
    return out;
}

// ---- building documents

QTextCharFormat family(const QString& name) {
    // This helper and those below set one property each and leave the rest unset. That lets merged
    // combine them, and what stays unset follows the document's font.
    QTextCharFormat f;
    f.setFontFamilies({name});
    return f;
}
QTextCharFormat size(qreal pt) {
    QTextCharFormat f;
    f.setFontPointSize(pt);
    return f;
}
QTextCharFormat fg(const QColor& c) {
    QTextCharFormat f;
    f.setForeground(c);
    return f;
}
QTextCharFormat bold() {
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    return f;
}
QTextCharFormat italic() {
    QTextCharFormat f;
    f.setFontItalic(true);
    return f;
}
QTextCharFormat underline(QTextCharFormat::UnderlineStyle s = QTextCharFormat::SingleUnderline) {
    QTextCharFormat f;
    f.setUnderlineStyle(s);
    return f;
}
QTextCharFormat strike() {
    QTextCharFormat f;
    f.setFontStrikeOut(true);
    return f;
}
// Properties set in b win over those in a. The first argument is a copy, so the caller's format is
// untouched.
QTextCharFormat merged(QTextCharFormat a, const QTextCharFormat& b) {
    a.merge(b);
    return a;
}

// Formats the paragraph the cursor is in. A plain insertBlock carries the format on to the next
// paragraph, so a different alignment needs its own call.
void paragraph(QTextCursor& c, Qt::Alignment a, const QString& text) {
    QTextBlockFormat bf;
    bf.setAlignment(a);
    c.setBlockFormat(bf);
    c.insertText(text);
}

// The journals' bullet (SetSelBullet): the paragraph becomes an item of a disc list.
void bullets(QTextCursor& c, const QStringList& items, int indent = 1,
             QTextListFormat::Style style = QTextListFormat::ListDisc) {
    QTextListFormat lf;
    lf.setStyle(style);
    lf.setIndent(indent);
    QTextList* list = nullptr;
    // The first item turns the current paragraph into a list; the later ones come from
    // insertBlock, which copies the paragraph's format and with it the membership of the list.
    // Calling createList for each item would give one list per item.
    for (const QString& item : items) {
        if (list) c.insertBlock();
        if (!list) list = c.createList(lf);
        c.insertText(item);
    }
}

QString fixture(const char* name) {
    QFile f(QStringLiteral(MV_RTF_FIXTURES "/") + QLatin1StringView(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Latin-1 maps each byte to the character of the same number, so the reader gets the file's
    // bytes unchanged. A missing file gives an empty string, which the callers check.
    return QString::fromLatin1(f.readAll());
}

// The document's text with its paragraph breaks as "\n" (line breaks and no-break spaces kept).
QString textOf(const QTextDocument& doc) {
    // toPlainText would turn line separators into "\n" and no-break spaces into blanks. The raw
    // text keeps them, so a line break and a paragraph break stay distinct.
    QString t = doc.toRawText();
    t.replace(QChar::ParagraphSeparator, u'\n');
    return t;
}

bool isAscii(const QString& s) {
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

// Tests writer and reader against each other and each on its own. The round trips build a
// document, write it with toRtf, read it with fromRtf and compare the two through describe; they
// also require that writing the result again gives the same text. Other tests pin the exact RTF
// that is written, read files in the style of other programs, and feed the reader broken, very
// deep or overlong input, for which it must still return with the text it could read.
class TestRichText : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void deterministicWhateverTheFormatOrder();
    void writerForm();
    void writerGolden();
    void writerEscapes_data();
    void writerEscapes();
    void longParagraphKeptInShortBlocks();
    void controlCharactersRoundTrip_data();
    void controlCharactersRoundTrip();
    void fixtures_data();
    void fixtures();
    void readerDetails_data();
    void readerDetails();
    void readerFormats_data();
    void readerFormats();
    void noFontDeclared();
    void notRtf_data();
    void notRtf();
    void malformed_data();
    void malformed();
    void truncatedEverywhere();
    void deepNesting();
    void outputBound();
    void replacesContentAndClearsUndo();
    void foreignContent();
};

// ---- round trip: one row per format

void TestRichText::roundTrip_data() {
    // Each row carries a function that fills an empty document through a cursor; roundTrip does
    // the rest. The rows leave properties unset where they can, so that a switch back to the
    // default is tested along with the switch away from it.
    QTest::addColumn<Builder>("build");
    QTest::newRow("plain") << Builder([](QTextCursor& c) { c.insertText(u"Hello, world"_qs); });
    QTest::newRow("empty document") << Builder([](QTextCursor&) {});
    // The serif face comes twice with another between, so a return to a font already in the table
    // is covered. The last name contains a semicolon and braces, which are syntax in an RTF font
    // table.
    QTest::newRow("font family") << Builder([](QTextCursor& c) {
        c.insertText(u"Default "_qs);
        c.insertText(u"Serif"_qs, family(u"DejaVu Serif"_qs));
        c.insertText(u" Mono"_qs, family(u"DejaVu Sans Mono"_qs));
        c.insertText(u" Serif again"_qs, family(u"DejaVu Serif"_qs));
        c.insertText(u" Brace {;} Face"_qs, family(u"Odd;Face {x}"_qs));
    });
    QTest::newRow("font sizes") << Builder([](QTextCursor& c) {
        // RTF gives sizes in half points, so 10.5 can be written exactly, as 21.
        for (qreal pt : {8.0, 10.5, 12.0, 24.0, 72.0}) c.insertText(u"size "_qs, size(pt));
    });
    QTest::newRow("colours") << Builder([](QTextCursor& c) {
        c.insertText(u"red "_qs, fg(Qt::red));
        c.insertText(u"green "_qs, fg(QColor(0, 128, 0)));
        c.insertText(u"blue "_qs, fg(QColor(0, 0, 255)));
        // Text without a colour between two red runs: the colour has to be switched off and the
        // same entry used again.
        c.insertText(u"auto "_qs);
        c.insertText(u"red again"_qs, fg(Qt::red));
    });
    QTest::newRow("highlight") << Builder([](QTextCursor& c) {
        QTextCharFormat f;
        f.setBackground(QColor(255, 255, 0));
        c.insertText(u"plain "_qs);
        c.insertText(u"marked"_qs, f);
    });
    QTest::newRow("bold") << Builder([](QTextCursor& c) {
        c.insertText(u"a "_qs);
        c.insertText(u"bold"_qs, bold());
        c.insertText(u" b"_qs);
    });
    QTest::newRow("italic") << Builder([](QTextCursor& c) {
        c.insertText(u"a "_qs);
        c.insertText(u"italic"_qs, italic());
        c.insertText(u" b"_qs);
    });
    QTest::newRow("underline") << Builder([](QTextCursor& c) {
        c.insertText(u"a "_qs);
        c.insertText(u"underline"_qs, underline());
        c.insertText(u" b"_qs);
    });
    QTest::newRow("underline kinds") << Builder([](QTextCursor& c) {
        for (auto s : {QTextCharFormat::DashUnderline, QTextCharFormat::DotLine,
                       QTextCharFormat::DashDotLine, QTextCharFormat::DashDotDotLine,
                       QTextCharFormat::WaveUnderline})
            c.insertText(u"u "_qs, underline(s));
    });
    QTest::newRow("strikethrough") << Builder([](QTextCursor& c) {
        c.insertText(u"a "_qs);
        c.insertText(u"struck"_qs, strike());
        c.insertText(u" b"_qs);
    });
    QTest::newRow("all at once") << Builder([](QTextCursor& c) {
        QTextCharFormat f = merged(merged(merged(bold(), italic()), underline()), strike());
        f.merge(fg(QColor(0x12, 0x34, 0x56)));
        f.merge(size(15));
        f.merge(family(u"DejaVu Serif"_qs));
        c.insertText(u"everything"_qs, f);
        // After a run with many properties set, each one has to be switched off again for this
        // text.
        c.insertText(u" nothing"_qs);
    });
    QTest::newRow("superscript and subscript") << Builder([](QTextCursor& c) {
        QTextCharFormat sup, sub;
        sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        c.insertText(u"x"_qs);
        c.insertText(u"2"_qs, sup);
        c.insertText(u" H"_qs);
        c.insertText(u"2"_qs, sub);
        c.insertText(u"O"_qs);
    });
    QTest::newRow("capitals") << Builder([](QTextCursor& c) {
        QTextCharFormat caps, small;
        caps.setFontCapitalization(QFont::AllUppercase);
        small.setFontCapitalization(QFont::SmallCaps);
        c.insertText(u"all "_qs, caps);
        c.insertText(u"small "_qs, small);
        c.insertText(u"bold small "_qs, merged(bold(), small));
        c.insertText(u"none"_qs);
    });
    QTest::newRow("align left") << Builder(
        [](QTextCursor& c) { paragraph(c, Qt::AlignLeft, u"left"_qs); });
    QTest::newRow("align centre") << Builder(
        [](QTextCursor& c) { paragraph(c, Qt::AlignHCenter, u"centre"_qs); });
    QTest::newRow("align right") << Builder(
        [](QTextCursor& c) { paragraph(c, Qt::AlignRight, u"right"_qs); });
    QTest::newRow("align justify")
        << Builder([](QTextCursor& c) { paragraph(c, Qt::AlignJustify, u"justified"_qs); });
    QTest::newRow("alignments in turn") << Builder([](QTextCursor& c) {
        paragraph(c, Qt::AlignRight, u"right"_qs);
        c.insertBlock();
        paragraph(c, Qt::AlignHCenter, u"centre"_qs);
        c.insertBlock();
        paragraph(c, Qt::AlignLeft, u"left"_qs);
    });
    QTest::newRow("bullet") << Builder([](QTextCursor& c) {
        bullets(c, {u"one"_qs, u"two"_qs, u"three"_qs});
        // A fresh block format has no list, so this paragraph leaves the list; a plain insertBlock
        // would have made it a fourth item.
        c.insertBlock(QTextBlockFormat());
        c.insertText(u"after"_qs);
    });
    // The paragraph between them must keep the lists apart: the description expects #1 for the
    // first and #2 for the second.
    QTest::newRow("two bullet lists") << Builder([](QTextCursor& c) {
        bullets(c, {u"a1"_qs, u"a2"_qs});
        c.insertBlock(QTextBlockFormat());
        c.insertText(u"between"_qs);
        c.insertBlock(QTextBlockFormat());
        bullets(c, {u"b1"_qs});
    });
    QTest::newRow("centred bold bullet") << Builder([](QTextCursor& c) {
        bullets(c, {u"item"_qs});
        // Starting from the current format keeps the membership of the list; a new
        // QTextBlockFormat would drop it.
        QTextBlockFormat bf = c.blockFormat();
        bf.setAlignment(Qt::AlignHCenter);
        c.setBlockFormat(bf);
        c.insertText(u" bold"_qs, bold());
    });
    QTest::newRow("nested bullets") << Builder([](QTextCursor& c) {
        bullets(c, {u"top"_qs});
        c.insertBlock();
        QTextListFormat inner;
        inner.setStyle(QTextListFormat::ListDisc);
        inner.setIndent(2);
        // The new paragraph still belongs to the outer list here. The pointer is taken before
        // createList moves the paragraph to the inner one, so that a later paragraph can be added
        // to the outer list again.
        QTextList* outer = c.block().textList();
        c.createList(inner);
        c.insertText(u"inner"_qs);
        c.insertBlock();
        outer->add(c.block());
        c.insertText(u"top again"_qs);
    });
    // Two lists of different styles follow each other with no paragraph between, so the reader has
    // to start a new list on the change of style.
    QTest::newRow("numbered list") << Builder([](QTextCursor& c) {
        bullets(c, {u"first"_qs, u"second"_qs}, 1, QTextListFormat::ListDecimal);
        c.insertBlock(QTextBlockFormat());
        bullets(c, {u"a"_qs, u"b"_qs}, 1, QTextListFormat::ListLowerAlpha);
    });
    QTest::newRow("tabs") << Builder([](QTextCursor& c) { c.insertText(u"a\tb\t\tc\t"_qs); });
    QTest::newRow("line breaks") << Builder([](QTextCursor& c) {
        c.insertText(u"one"_qs + QChar(QChar::LineSeparator) + u"two"_qs +
                     QChar(QChar::LineSeparator) + QChar(QChar::LineSeparator) + u"three"_qs);
    });
    QTest::newRow("paragraph breaks") << Builder([](QTextCursor& c) {
        c.insertText(u"p1"_qs);
        c.insertBlock();
        c.insertText(u"p2"_qs);
        c.insertBlock();
        c.insertBlock();
        c.insertText(u"p4"_qs);
    });
    QTest::newRow("leading and trailing empty paragraphs") << Builder([](QTextCursor& c) {
        c.insertBlock();
        c.insertText(u"middle"_qs);
        c.insertBlock();
        c.insertBlock();
    });
    // The empty paragraph in the middle takes over the 20 point format. It has no text, so its
    // size can only travel with the paragraph mark.
    QTest::newRow("empty paragraph keeps its size") << Builder([](QTextCursor& c) {
        c.insertText(u"big"_qs, size(20));
        c.insertBlock();
        c.insertBlock();
        c.insertText(u"small"_qs, size(8));
    });
    QTest::newRow("formats across paragraphs") << Builder([](QTextCursor& c) {
        c.insertText(u"bold"_qs, bold());
        c.insertBlock();
        c.insertText(u"still bold"_qs, bold());
        c.insertBlock();
        c.insertText(u"plain"_qs);
    });
    // The texts begin with characters that could continue the control word before them. Without a
    // delimiter, bold followed by "123" would be read as \b123, and a leading blank would be taken
    // for the delimiter and lost.
    QTest::newRow("text that looks like parameters") << Builder([](QTextCursor& c) {
        c.insertText(u"x"_qs);
        c.insertText(u"123"_qs, bold());
        c.insertText(u"-5"_qs, italic());
        c.insertText(u" spaced"_qs, underline());
        c.insertText(u"  two spaces"_qs);
    });
    // Text that is itself RTF syntax must come back as text.
    QTest::newRow("rtf specials") << Builder(
        [](QTextCursor& c) { c.insertText(u"\\ { } ; ? \\par {\\b not bold} \\'41 \\u65?"_qs); });
    QTest::newRow("non-ASCII latin") << Builder(
        [](QTextCursor& c) { c.insertText(u"café crème € ‚ ‘quote’ “dq” ™ ÿ Œ ž — – …"_qs); });
    QTest::newRow("non-ASCII scripts") << Builder([](QTextCursor& c) {
        c.insertText(u"Привет мир — Γειά — 中文 日本語 한국어 עברית العربية"_qs);
    });
    // These characters are two UTF-16 units each, and RTF writes each unit as a number of its own.
    // The last run consists of nothing but such a pair.
    QTest::newRow("outside the BMP") << Builder([](QTextCursor& c) {
        c.insertText(u"smile 😀 clef 𝄞 cjk 𠀀 end"_qs);
        c.insertText(u"😀"_qs, bold());
    });
    // These three have control symbols of their own in RTF: \~, \- and \_.
    QTest::newRow("special spaces and hyphens") << Builder([](QTextCursor& c) {
        c.insertText(u"no\u00A0break soft\u00ADhyphen non\u2011breaking"_qs);
    });
    // The five values differ, so two sides exchanged on the way would show up. describe prints
    // them as left, right, top, bottom, indent: 30,15,4,8,-10.
    QTest::newRow("margins") << Builder([](QTextCursor& c) {
        QTextBlockFormat bf;
        bf.setLeftMargin(30);
        bf.setRightMargin(15);
        bf.setTextIndent(-10);
        bf.setTopMargin(4);
        bf.setBottomMargin(8);
        c.setBlockFormat(bf);
        c.insertText(u"indented"_qs);
    });
    QTest::newRow("journal memo") << Builder([](QTextCursor& c) {
        c.insertText(u"Meeting notes"_qs, merged(bold(), size(14)));
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        // Applies to the paragraph already typed, since the cursor is still in it. The next
        // insertBlock passes a fresh format so that the centring is not inherited.
        c.setBlockFormat(centred);
        c.insertBlock(QTextBlockFormat());
        c.insertText(u"Date:\t"_qs);
        c.insertText(u"Monday"_qs, merged(italic(), fg(QColor(0, 0, 128))));
        c.insertText(QString(QChar(QChar::LineSeparator)) + u"Room 4"_qs);
        c.insertBlock(QTextBlockFormat());
        bullets(c, {u"Budget"_qs, u"Plan — Zoë"_qs, u"Next 📅"_qs});
        c.insertBlock(QTextBlockFormat());
        c.insertText(u"Done"_qs, merged(strike(), family(u"DejaVu Sans Mono"_qs)));
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        c.setBlockFormat(right);
    });
}

// Compares the documents through describe and their raw text. Both start with the application's
// default font, so a face left unset reads the same on either side.
void TestRichText::roundTrip() {
    QFETCH(Builder, build);
    QTextDocument orig;
    QTextCursor c(&orig);
    build(c);

    const QString rtf = toRtf(orig);
    QCOMPARE(toRtf(orig), rtf);  // deterministic
    QVERIFY2(isAscii(rtf), qPrintable(rtf));
    QVERIFY(rtf.startsWith(u"{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    QVERIFY(rtf.endsWith(u'}'));

    QTextDocument back;
    QVERIFY(fromRtf(back, rtf));
    QCOMPARE(back.toRawText(), orig.toRawText());
    const QStringList got = describe(back);
    const QStringList want = describe(orig);
    // Prints the RTF only on a mismatch, where it tells whether the writer or the reader is at
    // fault.
    if (got != want) qWarning().noquote() << rtf;
    QCOMPARE(got, want);
    QCOMPARE(toRtf(back), rtf);  // writing what was read gives the same bytes
}

void TestRichText::deterministicWhateverTheFormatOrder() {
    // The same text and formats, the formats made in another order.
    QTextDocument a;
    QTextCursor ca(&a);
    ca.insertText(u"bold"_qs, bold());
    ca.insertText(u"red"_qs, merged(fg(Qt::red), family(u"DejaVu Serif"_qs)));
    ca.insertText(u"blue"_qs, merged(fg(Qt::blue), family(u"DejaVu Sans Mono"_qs)));

    // Built from back to front: each insertion at position 0 pushes the earlier text along. The
    // text ends up the same as in the first document, but the formats were created in the opposite
    // order, so tables numbered by creation would differ.
    QTextDocument b;
    QTextCursor cb(&b);
    cb.insertText(u"blue"_qs, merged(fg(Qt::blue), family(u"DejaVu Sans Mono"_qs)));
    cb.setPosition(0);
    cb.insertText(u"red"_qs, merged(fg(Qt::red), family(u"DejaVu Serif"_qs)));
    cb.setPosition(0);
    cb.insertText(u"bold"_qs, bold());

    QCOMPARE(toRtf(b), toRtf(a));
    QTextDocument copy;
    // The writer takes the face and size of unformatted text from the default font, so the copy
    // needs the same one. The fragment is a third way to arrive at equal content.
    copy.setDefaultFont(a.defaultFont());
    QTextCursor(&copy).insertFragment(QTextDocumentFragment(&a));
    QCOMPARE(toRtf(copy), toRtf(a));
}

// The forms other programs rely on.
void TestRichText::writerForm() {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(u"Hello Ж é 😀"_qs);
    c.insertText(QString(QChar(QChar::LineSeparator)) + u"tab\there"_qs);
    c.insertBlock();
    bullets(c, {u"item"_qs});
    const QString rtf = toRtf(doc);
    QVERIFY2(rtf.contains(u"\\uc1"), qPrintable(rtf));
    // Ж is U+0416, decimal 1046. Code page 1252 has no such letter, so the fallback is a question
    // mark, written as \'3f.
    QVERIFY2(rtf.contains(u"Hello \\u1046\\'3f"), qPrintable(rtf));
    QVERIFY2(rtf.contains(u"\\u233\\'e9"), qPrintable(rtf));  // cp1252 fallback
    // The numbers are signed 16-bit values. The pair D83D DE00 is 55357 and 56832; minus 65536
    // each, that gives -10179 and -8704.
    QVERIFY2(rtf.contains(u"\\u-10179\\'3f\\u-8704\\'3f"),
             qPrintable(rtf));  // U+1F600 as two surrogates
    // The blank after \line and after \tab ends the control word and is not part of the text.
    QVERIFY2(rtf.contains(u"\\line tab\\tab here\\par"), qPrintable(rtf));
    QVERIFY2(rtf.contains(u"{\\f1\\fnil\\fcharset2 Symbol;}"), qPrintable(rtf));
    // The bullet is written twice: as plain text in \pntext for readers without list support, and
    // as a definition in \pn for those that have it. The indent of 720 twips with a first line at
    // -360 lets the bullet hang to the left of the text.
    QVERIFY2(
        rtf.contains(
            u"\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
            u"\\fi-360\\li720"),
        qPrintable(rtf));
}

// Pins the whole output for a small document, so a change in the order of control words or in the
// spacing is noticed.
void TestRichText::writerGolden() {
    QTextDocument doc;
    doc.setDefaultFont(QFont(u"Arial"_qs, 10));
    QTextCursor c(&doc);
    c.insertText(u"Plain "_qs);
    c.insertText(u"bold red"_qs, merged(bold(), fg(QColor(255, 0, 0))));
    // The face and the size change while the colour and the weight go back to default, so the
    // expected text has \f1\fs32 together with \cf0\b0. Two blanks follow: the first ends \b0, the
    // second belongs to " big".
    c.insertText(u" big"_qs, merged(size(16), family(u"Times New Roman"_qs)));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    c.insertText(u"centre"_qs, italic());
    // Sizes are half points, so 10 points is \fs20 and 16 is \fs32. The colour table begins with
    // an empty entry for the automatic colour, which makes red number 1. \pard resets the
    // paragraph only; \f0\fs20 has to bring back the character format for the second one.
    const QString want = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
        "{\\f1\\fnil\\fcharset0 Times New Roman;}}\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\n"
        "{\\*\\generator Morvane;}\\viewkind4\\uc1\n"
        "\\pard\\fs20 Plain \\cf1\\b bold red\\f1\\fs32\\cf0\\b0  big\\par\n"
        "\\pard\\qc\\f0\\fs20\\i centre\\par\n"
        "}");
    QCOMPARE(toRtf(doc), want);
}

// Each row gives a text and the form it must take in the file. The check adds \par to that form,
// so nothing may stand between the text and the end of the paragraph.
void TestRichText::writerEscapes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("backslash and braces") << u"a\\b{c}d"_qs << u"a\\\\b\\{c\\}d"_qs;
    // U+20AC is 8364, and code page 1252 has the euro at byte 80, so the fallback is the real
    // character.
    QTest::newRow("euro") << u"€"_qs << u"\\u8364\\'80"_qs;
    // "?" as \'3f: Pandoc drops the space after a literal "?" fallback.
    QTest::newRow("no cp1252 form") << u"Ж"_qs << u"\\u1046\\'3f"_qs;
    // The blank after the fallback is text and must be written as such.
    QTest::newRow("no cp1252 form, then a space") << u"Ж b"_qs << u"\\u1046\\'3f b"_qs;
    // U+FF01 is 65281, above the signed 16-bit range, so 65536 is subtracted: -255.
    QTest::newRow("above 32767") << u"\uFF01"_qs << u"\\u-255\\'3f"_qs;
    QTest::newRow("nbsp") << u"a\u00A0b"_qs << u"a\\~b"_qs;
    // Half a pair is no character. U+FFFD is written in its place: 65533 - 65536 is -3.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << u"\\u-3\\'3f"_qs;
}

void TestRichText::writerEscapes() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QTextDocument doc;
    QTextCursor(&doc).insertText(text);
    const QString rtf = toRtf(doc);
    QVERIFY2(rtf.contains(written + u"\\par"_qs), qPrintable(rtf));
}

void TestRichText::longParagraphKeptInShortBlocks() {
    // Read: one paragraph of 20,000 characters comes in blocks of at most 4096, cut after a
    // blank; written: one paragraph again. A break the user makes inside is a real one.
    QString para;
    while (para.size() < 20000) para += u"word "_qs;
    // The loop reaches exactly 20,000 characters in steps of five. Trimming the last blank leaves
    // 19,999, which needs at least five blocks of 4096; with the paragraph "b" that makes the six
    // expected below.
    para = para.trimmed();
    QTextDocument doc;
    QVERIFY(fromRtf(doc, u"{\\rtf1 "_qs + para + u"\\par b}"_qs));
    QVERIFY(doc.blockCount() >= 6);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The length counts the block's separator, which is not part of the text.
        QVERIFY(b.length() - 1 <= kLongParagraphChars);
        // The mark sits on the block that continues a paragraph, so the blank is looked for at the
        // end of the block before it.
        if (b.next().isValid() && b.next().userState() == kContinuesParagraph)
            QVERIFY(b.text().endsWith(QLatin1Char(' ')));
    }
    // PlainTextBetween joins the pieces of one paragraph and puts "\n" only at real breaks.
    // characterCount includes the final separator, hence the - 1.
    QCOMPARE(PlainTextBetween(doc, 0, doc.characterCount() - 1), para + u"\nb"_qs);
    QTextDocument back;
    QVERIFY(fromRtf(back, toRtf(doc)));
    QCOMPARE(PlainTextBetween(back, 0, back.characterCount() - 1), para + u"\nb"_qs);

    const int at = 10000;
    // A position also counts the separators between the pieces, so the text up to 10000 is a
    // little shorter than that. Both halves are taken through the same function before the break
    // goes in.
    const QString before = PlainTextBetween(doc, 0, at);
    const QString after = PlainTextBetween(doc, at, doc.characterCount() - 1);
    QTextCursor c(&doc);
    c.setPosition(at);
    // The new break falls inside a paragraph already held in pieces. The writer has to tell it
    // from the artificial cuts around it and write a real \par.
    c.insertBlock();
    QTextDocument broken;
    QVERIFY(fromRtf(broken, toRtf(doc)));
    QCOMPARE(PlainTextBetween(broken, 0, broken.characterCount() - 1), before + u"\n"_qs + after);
}

void TestRichText::controlCharactersRoundTrip_data() {
    // What a body keeps of the characters that are not text once it is stored and read back.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("read");
    QTest::newRow("tab") << u"a\tb"_qs << u"a\tb"_qs;
    // CR LF counts as one break, so three breaks come back and not four.
    QTest::newRow("line feed, CR, CR LF") << u"a\nb\rc\r\nd"_qs << u"a\nb\nc\nd"_qs;
    QTest::newRow("line and paragraph separators") << u"a\u2028b\u2029c"_qs << u"a\u2028b\nc"_qs;
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << u"ab"_qs;
    QString c0;
    // Covers 1 to 31 without tab, line feed and carriage return, which have rows of their own: 28
    // characters, all dropped.
    for (char16_t c = 1; c < 0x20; ++c)
        if (c != '\t' && c != '\n' && c != '\r') c0 += QChar(c);
    QTest::newRow("other C0 controls") << u"a"_qs + c0 + u"b"_qs << u"ab"_qs;
    QTest::newRow("DEL and C1 kept") << u"a\u007F\u0085\u009Fb"_qs << u"a\u007F\u0085\u009Fb"_qs;
    // Each half without its partner becomes U+FFFD, both before other text and at the end.
    QTest::newRow("lone surrogates")
        << u"a"_qs + QChar(0xD800) + u"b"_qs + QChar(0xDC00) << u"a\uFFFDb\uFFFD"_qs;
    QTest::newRow("pair kept") << u"a😀b"_qs << u"a😀b"_qs;
}

void TestRichText::controlCharactersRoundTrip() {
    QFETCH(QString, typed);
    QFETCH(QString, read);
    QTextDocument doc;
    QTextCursor(&doc).insertText(typed);
    const QString rtf = toRtf(doc);
    QTextDocument back;
    QVERIFY(fromRtf(back, rtf));
    // textOf keeps the line separator, which the row with both separators needs to tell it from a
    // paragraph break.
    QCOMPARE(textOf(back), read);
}

// ---- the reader on documents as other programs write them

void TestRichText::fixtures_data() {
    // The expected lines are in the form that describe gives. Paragraphs with the same # number
    // share one list, so a reader that started a new list for each bullet would fail.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("want");
    QTest::newRow("WordPad") << u"wordpad.rtf"_qs
                             << QStringList{
                                    u"P left m=0,0,0,13.33,0"_qs,
                                    u"  \"Plain \" Calibri 11pt"_qs,
                                    u"  \"bold\" Calibri 11pt b"_qs,
                                    u"  \" \" Calibri 11pt"_qs,
                                    u"  \"italic\" Calibri 11pt i"_qs,
                                    u"  \" \" Calibri 11pt"_qs,
                                    u"  \"underline\" Calibri 11pt ul"_qs,
                                    u"  \" \" Calibri 11pt"_qs,
                                    u"  \"struck\" Calibri 11pt s"_qs,
                                    u"P center m=0,0,0,13.33,0"_qs,
                                    u"  \"Centred red\" Times New Roman 16pt fg=#ff0000"_qs,
                                    u"P right m=0,0,0,13.33,0"_qs,
                                    u"  \"Right blue\" Calibri 11pt fg=#004dbb"_qs,
                                    u"P left list=disc1#1 m=0,0,0,13.33,0"_qs,
                                    u"  \"First bullet\" Calibri 11pt"_qs,
                                    u"P left list=disc1#1 m=0,0,0,13.33,0"_qs,
                                    u"  \"Second bullet\" Calibri 11pt"_qs,
                                    u"P left m=0,0,0,13.33,0"_qs,
                                    u"  \"Café € 5\\tend\\nnext line\" Calibri 11pt"_qs,
                                };
    // The file sets black explicitly, so fg=#000000 is listed with the runs and also with the
    // empty last paragraph.
    QTest::newRow("RichEdit 1.0") << u"richedit10.rtf"_qs
                                  << QStringList{
                                         u"P left"_qs,
                                         u"  \"First line\" Arial 8.5pt fg=#000000"_qs,
                                         u"P left"_qs,
                                         u"  \"Green bold\" Arial 8.5pt b fg=#008000"_qs,
                                         u"  \" black\" Arial 8.5pt fg=#000000"_qs,
                                         u"P left list=disc1#1"_qs,
                                         u"  \"Item one\" Arial 8.5pt fg=#000000"_qs,
                                         u"P left list=disc1#1"_qs,
                                         u"  \"Item two\" Arial 8.5pt fg=#000000"_qs,
                                         u"P left"_qs,
                                         u"  (empty) Arial 8.5pt fg=#000000"_qs,
                                     };
    QTest::newRow("code pages")
        << u"cyrillic.rtf"_qs
        << QStringList{
               u"P left m=0,0,0,13.33,0"_qs, u"  \"Привет, мир!\" Calibri 11pt"_qs,
               u"P left m=0,0,0,13.33,0"_qs, u"  \"Café\" Calibri 11pt"_qs,
               u"P left m=0,0,0,13.33,0"_qs, u"  \"αετ\" Arial 11pt"_qs,
               u"P left m=0,0,0,13.33,0"_qs, u"  \"Да\" Tahoma 11pt"_qs,
           };
    QTest::newRow("double-byte code page") << u"japanese.rtf"_qs
                                           << QStringList{
                                                  u"P left"_qs,
                                                  u"  \"あい日本\" ＭＳ ゴシック 10pt"_qs,
                                                  u"P left"_qs,
                                                  u"  \"あい\" ＭＳ ゴシック 10pt"_qs,
                                                  u"  \"日\" Arial 10pt"_qs,
                                              };
    // The numbered paragraph follows two bullets and has to become a list of its own, #2. The link
    // keeps its visible text with underline and colour.
    QTest::newRow("Word") << u"word.rtf"_qs
                          << QStringList{
                                 u"P left m=0,0,0,10.67,0"_qs,
                                 u"  \"Word says “hi” – see \" Calibri 11pt"_qs,
                                 u"  \"the site\" Calibri 11pt ul fg=#0000ff"_qs,
                                 u"  \".\" Calibri 11pt"_qs,
                                 u"P left list=disc1#1 m=0,0,0,10.67,0"_qs,
                                 u"  \"Bullet A\" Calibri 11pt"_qs,
                                 u"P left list=disc1#1 m=0,0,0,10.67,0"_qs,
                                 u"  \"Bullet B\" Calibri 11pt"_qs,
                                 u"P left list=decimal1#2"_qs,
                                 u"  \"Number one\" Calibri 11pt"_qs,
                                 u"P left m=0,0,0,10.67,0"_qs,
                                 u"  \"Picture c\" Calibri 11pt"_qs,
                                 u"P left m=0,0,0,10.67,0"_qs,
                                 u"  \"Unicode €😀— end\" Calibri 11pt"_qs,
                             };
    // The sub-item is a second list at indent 2. The item after it returns to list #1, so the
    // reader must remember the outer list.
    QTest::newRow("LibreOffice") << u"libreoffice.rtf"_qs
                                 << QStringList{
                                        u"P center"_qs,
                                        u"  \"Title “quoted”\" Liberation Serif 12pt b"_qs,
                                        u"P left"_qs,
                                        u"  \"Navy sans\" Liberation Sans 14pt fg=#000080"_qs,
                                        u"  \" \" Liberation Serif 12pt"_qs,
                                        u"  \"marked\" Liberation Serif 12pt bg=#ffff00"_qs,
                                        u"P left list=disc1#1"_qs,
                                        u"  \"One\" Liberation Serif 12pt"_qs,
                                        u"P left list=disc2#2"_qs,
                                        u"  \"Sub\" Liberation Serif 12pt"_qs,
                                        u"P left list=disc1#1"_qs,
                                        u"  \"Two\" Liberation Serif 12pt"_qs,
                                        u"P left"_qs,
                                        u"  \"x\" Liberation Serif 12pt i"_qs,
                                        u"  \"2\" Liberation Serif 12pt i sup"_qs,
                                        u"  \" H\" Liberation Serif 12pt i"_qs,
                                        u"  \"2\" Liberation Serif 12pt i sub"_qs,
                                        u"  \"O\" Liberation Serif 12pt i"_qs,
                                    };
}

// Reads the file, compares the description, then writes and reads it again and expects the same
// description. Whatever the reader accepts must therefore also be something the writer can
// express.
void TestRichText::fixtures() {
    QFETCH(QString, file);
    QFETCH(QStringList, want);
    const QString rtf = fixture(file.toLatin1().constData());
    QVERIFY2(!rtf.isEmpty(), qPrintable(file));
    QTextDocument doc;
    QVERIFY(fromRtf(doc, rtf));
    QCOMPARE(describe(doc), want);

    // What was read is written and read again unchanged.
    QTextDocument again;
    QVERIFY(fromRtf(again, toRtf(doc)));
    QCOMPARE(describe(again), want);
}

// Small pieces: the plain text they give.
void TestRichText::readerDetails_data() {
    // The rows compare plain text only. Raw strings hold most of the RTF as it stands in a file;
    // ordinary literals are used where the input needs real line ends or control characters.
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("\\uc0") << uR"({\rtf1\uc0\u233 x})"_qs << u"éx"_qs;
    // Skips a and b as fallback and goes on with the blank.
    QTest::newRow("\\uc2 skips two") << uR"({\rtf1\uc2\u233 ab c})"_qs << u"é c"_qs;
    QTest::newRow("\\uc skip counts an escape as one")
        << uR"({\rtf1\uc2\u233\'e9\'e9 c})"_qs << u"é c"_qs;
    QTest::newRow("\\uc skip counts a control symbol as one")
        << uR"({\rtf1\uc1\u233\~x\uc2\u232\-\_y})"_qs << u"éxèy"_qs;
    // Five characters are announced but the group closes after one. Skipping must stop there, or
    // it would swallow "bc".
    QTest::newRow("\\uc skip ends with the group") << uR"({\rtf1{\uc5\u233 a}bc})"_qs << u"ébc"_qs;
    // Outside the group the count is back at its default of 1, so x is taken as the fallback and
    // only y remains.
    QTest::newRow("\\uc is scoped to its group") << uR"({\rtf1{\uc0 a}\u233 xy})"_qs << u"aéy"_qs;
    // Negative numbers have 65536 added: -4064 becomes 61472, which is F020.
    QTest::newRow("negative \\u") << uR"({\rtf1\u-4064?})"_qs << u"\uF020"_qs;
    QTest::newRow("surrogates") << uR"({\rtf1\u-10179?\u-8704?})"_qs << u"😀"_qs;
    QTest::newRow("lone surrogate") << uR"({\rtf1\u-10179?x})"_qs << u"\uFFFDx"_qs;
    QTest::newRow("\\ansicpg1250") << uR"({\rtf1\ansi\ansicpg1250 \'8a\'9a})"_qs << u"Šš"_qs;
    QTest::newRow("\\ansicpg28592 is ISO-8859-2")
        << uR"({\rtf1\ansi\ansicpg28592 \'b1\'a3})"_qs << u"ąŁ"_qs;
    QTest::newRow("\\ansicpg28605 is ISO-8859-15")
        << uR"({\rtf1\ansi\ansicpg28605 \'a3\'a4\'bd})"_qs << u"£€œ"_qs;
    // The font's own code page wins over the document's for text in that font.
    QTest::newRow("\\cpg in the font table")
        << uR"({\rtf1{\fonttbl{\f0\cpg1251 X;}}\f0\'c0})"_qs << u"А"_qs;
    QTest::newRow("unknown code page reads as cp1252")
        << uR"({\rtf1\ansicpg99999 \'80})"_qs << u"€"_qs;
    QTest::newRow("\\mac") << uR"({\rtf1\mac \'8e})"_qs << u"é"_qs;
    // Mac code pages, by \ansicpg and by \fcharset; Mac Japanese is Shift-JIS with Apple's own
    // single bytes (0x80 backslash, 0xA0 no-break space, 0xFD-0xFF (c) TM ...).
    QTest::newRow("\\ansicpg10001 Mac Japanese")
        << uR"({\rtf1\ansi\ansicpg10001 \'82\'a0\'93\'fa\'96\'7b\'b1\'80\'a0\'fd\'fe\'ff})"_qs
        << u"あ日本ｱ\\\u00A0©™…"_qs;
    QTest::newRow("\\ansicpg10007 Mac Cyrillic")
        << uR"({\rtf1\ansi\ansicpg10007 \'8f\'f0\'e8\'e2\'e5\'f2})"_qs << u"Привет"_qs;
    QTest::newRow("\\ansicpg10017 Mac Ukrainian") << uR"({\rtf1\ansicpg10017 \'9f})"_qs << u"Я"_qs;
    QTest::newRow("\\ansicpg10079 Mac Icelandic") << uR"({\rtf1\ansicpg10079 \'8e})"_qs << u"é"_qs;
    // One entry for each \fcharset tried: the escaped bytes as they stand in a file, and the text
    // they must give.
    const struct {
        int charset;
        const char16_t* bytes;
        const char16_t* text;
    } mac[] = {
        {77, uR"(\'8e\'a5)", u"é•"},                      // Mac Roman
        {78, uR"(\'82\'a0\'82\'a2\'fd)", u"あい©"},       // Mac Shift-JIS
        {79, uR"(\'c7\'d1\'b1\'db)", u"한글"},            // Mac Hangul
        {80, uR"(\'d6\'d0\'ce\'c4)", u"中文"},            // Mac GB2312
        {81, uR"(\'a4\'a4\'a4\'e5)", u"中文"},            // Mac Big5
        {83, uR"(\'e0\'f9)", u"אש"},                      // Mac Hebrew
        {84, uR"(\'c7\'e4)", u"ال"},                      // Mac Arabic
        {85, uR"(\'e1\'e2\'e7\'e4)", u"αβγδ"},            // Mac Greek
        {86, uR"(\'da\'db\'dc\'dd\'de\'df)", u"ĞğİıŞş"},  // Mac Turkish
        {87, uR"(\'a1\'a2)", u"กข"},                      // Mac Thai
        {88, uR"(\'84\'88\'9e)", u"Ąąě"},                 // Mac East Europe
        {89, uR"(\'8f\'f0\'e8)", u"При"},                 // Mac Russian
    };
    for (const auto& m : mac) {
        // The bytes in font 1 stand between two \'e9 in font 0. Both of those must read as é, so
        // the code page has to change with the font and change back again.
        QTest::addRow("\\fcharset%d", m.charset)
            << QStringLiteral(
                   "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 A;}{\\f1\\fnil\\fcharset%1 "
                   "M;}}\\'e9\\f1 %2\\f0\\'e9}")
                   .arg(m.charset)
                   .arg(QString::fromUtf16(m.bytes))
            << u"é"_qs + QString::fromUtf16(m.text) + u"é"_qs;
    }
    QTest::newRow("\\'xx case") << uR"({\rtf1\'E9\'e9})"_qs << u"éé"_qs;
    QTest::newRow("control symbols")
        << uR"({\rtf1 a\~b\_c\-d\{\}\\})"_qs << u"a\u00A0b\u2011c\u00ADd{}\\"_qs;
    QTest::newRow("special characters")
        << uR"({\rtf1\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})"_qs << u"—–•‘’“”"_qs;
    // Without \* an unknown word is ignored and its group is read as text. With \*, in the next
    // row, the whole group is skipped.
    QTest::newRow("unknown destination is text") << uR"({\rtf1{\foo bar}})"_qs << u"bar"_qs;
    QTest::newRow("unknown optional destination is skipped")
        << uR"({\rtf1{\*\foo bar}baz})"_qs << u"baz"_qs;
    QTest::newRow("known destinations are skipped")
        << uR"({\rtf1{\stylesheet{\s1 Heading;}}{\info{\title T}}{\header H}{\footer F}{\footnote N}{\pict 0a0b}{\object{\result R}}x})"_qs
        << u"x"_qs;
    QTest::newRow("field result")
        << uR"({\rtf1{\field{\*\fldinst HYPERLINK "u"}{\fldrslt link}}})"_qs << u"link"_qs;
    QTest::newRow("field instruction without \\*")
        << uR"({\rtf1{\field{\fldinst PAGE}{\fldrslt 3}}})"_qs << u"3"_qs;
    // Hiding ends in two ways: with its group for the first piece, and through \v0 for the second.
    QTest::newRow("hidden text") << uR"({\rtf1 a{\v hidden}b\v c\v0 d})"_qs << u"abd"_qs;
    // The three characters after the delimiter are raw data: a closing brace, an opening brace and
    // a backslash. Read as syntax they would end the document; skipped by count, they leave "b" as
    // text.
    QTest::newRow("\\bin") << uR"({\rtf1 a\bin3 }{\b})"_qs << u"ab"_qs;
    QTest::newRow("backslash newline is \\par") << u"{\\rtf1 a\\\nb}"_qs << u"a\nb"_qs;
    QTest::newRow("newlines are not text") << u"{\\rtf1 a\r\nb\nc\rd}"_qs << u"abcd"_qs;
    // A cell's end becomes a tab and a row's end a paragraph break, so the last cell also leaves a
    // tab behind.
    QTest::newRow("table cells")
        << uR"({\rtf1\trowd\cellx100\cellx200\intbl a\cell b\cell\row after})"_qs
        << u"a\tb\t\nafter"_qs;
    // A nested row's end (\nestrow) stands in a group that is otherwise skipped.
    QTest::newRow("rows of a nested table")
        << uR"({\rtf1\trowd\cellx4000\intbl outer\par\itap2 a\nestcell b\nestcell{\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables\par}\itap2 c\nestcell d\nestcell{\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables\par}\intbl\cell\row after})"_qs
        << u"outer\na\tb\t\nc\td\t\n\t\nafter"_qs;
    QTest::newRow("\\sect and \\page") << uR"({\rtf1 a\sect b\page c})"_qs << u"a\nb\nc"_qs;
    // A \par at the very end closes the last paragraph and opens no empty one. Of two in a row, in
    // the next row, one counts.
    QTest::newRow("final \\par is the last mark") << uR"({\rtf1 a\par})"_qs << u"a"_qs;
    QTest::newRow("two final \\par") << uR"({\rtf1 a\par\par})"_qs << u"a\n"_qs;
    QTest::newRow("nothing after the document") << uR"({\rtf1 a}b{c})"_qs << u"a"_qs;
    QTest::newRow("leading white space") << u" \r\n{\\rtf1 a}"_qs << u"a"_qs;
    QTest::newRow("\\urtf") << uR"({\urtf1 a})"_qs << u"a"_qs;
    QTest::newRow("literal non-ASCII") << u"{\\rtf1 ünï}"_qs << u"ünï"_qs;
    // The control characters are dropped whether they stand in the file directly or as a hex
    // escape; the tab is kept.
    QTest::newRow("control characters") << u"{\\rtf1 a\u0001\u0000b\\'07c\tc}"_qs << u"abc\tc"_qs;
    // As characters, line feed and carriage return become line breaks within the paragraph, and
    // the pair \'0d\'0a gives one break.
    QTest::newRow("line feed and CR as characters")
        << uR"({\rtf1 a\'0ab\u13?c\'0d\'0ad})"_qs << u"a\u2028b\u2028c\u2028d"_qs;
    QTest::newRow("\\upr") << uR"({\rtf1{\upr{ansi}{\*\ud{uni}}}})"_qs << u"uni"_qs;
}

void TestRichText::readerDetails() {
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    QVERIFY(fromRtf(doc, rtf));
    QCOMPARE(textOf(doc), text);
}

// Small pieces: the formats they give.
void TestRichText::readerFormats_data() {
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QStringList>("want");
    // Leaves the document group open, so each row has to close it. It sets no size, and the text
    // comes out at 12 points.
    const QString f = u"{\\rtf1{\\fonttbl{\\f0 Arial;}}"_qs;
    // The first \caps ends with its group, \scaps0 switches off by name and \plain clears both.
    // Where both are on, as for e, \caps wins.
    QTest::newRow("\\caps and \\scaps")
        << f + uR"(a{\caps b}\scaps c\scaps0 d\caps\scaps e\plain f})"_qs
        << QStringList{u"P left"_qs,
                       u"  \"a\" Arial 12pt"_qs,
                       u"  \"b\" Arial 12pt caps"_qs,
                       u"  \"c\" Arial 12pt scaps"_qs,
                       u"  \"d\" Arial 12pt"_qs,
                       u"  \"e\" Arial 12pt caps"_qs,
                       u"  \"f\" Arial 12pt"_qs};
}

void TestRichText::readerFormats() {
    QFETCH(QString, rtf);
    QFETCH(QStringList, want);
    QTextDocument doc;
    QVERIFY(fromRtf(doc, rtf));
    QCOMPARE(describe(doc), want);
}

// A file that declares no font leaves its text without a face of its own, through writing and
// reading back: the text follows the document's font, whichever it is then.
void TestRichText::noFontDeclared() {
    // Collects the faces set on paragraph marks as well as on text, since an empty paragraph has
    // only its mark. An empty result means the text follows the document's font.
    const auto families = [](const QTextDocument& d) {
        QStringList out;
        for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
            if (b.charFormat().hasProperty(QTextFormat::FontFamilies))
                out << b.charFormat().fontFamilies().toStringList();
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.hasProperty(QTextFormat::FontFamilies))
                    out << f.fontFamilies().toStringList();
            }
        }
        return out;
    };
    const QString file = uR"({\rtf1\ansi plain {\b bold}\par\par next\par})"_qs;
    for (const bool chosen : {false, true}) {
        // The machine's font, or one chosen for the document (as the journals choose theirs).
        QTextDocument doc;
        if (chosen) doc.setDefaultFont(QFont(u"DejaVu Serif"_qs, 11));
        QVERIFY(fromRtf(doc, file));
        QCOMPARE(families(doc), QStringList());
        const QString rtf = toRtf(doc);
        QTextDocument back;
        // A font other than the first document's, so a face carried along in the file would stand
        // out.
        if (chosen) back.setDefaultFont(QFont(u"DejaVu Sans Mono"_qs, 11));
        QVERIFY(fromRtf(back, rtf));
        QVERIFY2(families(back).isEmpty(), qPrintable(rtf));
        QCOMPARE(toRtf(back).contains(u"DejaVu Serif"_qs), false);
        // The font table then has one entry with an empty name, which the reader takes as no face
        // at all.
        if (!chosen) {  // no machine's font in the file
            QVERIFY2(rtf.contains(u"{\\fonttbl{\\f0\\fnil\\fcharset0 ;}}"_qs), qPrintable(rtf));
        }
    }
    // A face of the text's own is kept, the document's own included.
    QTextDocument doc;
    doc.setDefaultFont(QFont(u"DejaVu Serif"_qs, 11));
    QTextCursor(&doc).insertText(u"own"_qs, family(u"DejaVu Sans"_qs));
    QTextDocument back;
    QVERIFY(fromRtf(back, toRtf(doc)));
    QCOMPARE(families(back), QStringList{u"DejaVu Sans"_qs});
}

// The header has to be in lower case and at the start. Leading white space is allowed, but other
// text before it is not.
void TestRichText::notRtf_data() {
    QTest::addColumn<QString>("input");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain words") << u"just words"_qs;
    QTest::newRow("brace but no rtf") << u"{not rtf}"_qs;
    QTest::newRow("rtf later") << u"x{\\rtf1 a}"_qs;
    QTest::newRow("upper case") << u"{\\RTF1 a}"_qs;
}

// Not RTF: false, and the text shows as plain text, as the rich-edit control shows it.
void TestRichText::notRtf() {
    QFETCH(QString, input);
    QTextDocument doc;
    // Old bold content shows that a refused input still replaces the text and does not take over
    // its format.
    QTextCursor(&doc).insertText(u"previous"_qs, bold());
    QVERIFY(!fromRtf(doc, input));
    QCOMPARE(doc.toPlainText(), input);
    QCOMPARE(doc.begin().begin().fragment().charFormat().fontWeight(), int(QFont::Normal));
}

// In contrast to input that is not RTF, these begin correctly, so fromRtf returns true and gives
// the text it could make out.
void TestRichText::malformed_data() {
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");
    // The first closing brace too many ends the document, so " more" is not read.
    QTest::newRow("unbalanced: more closing")
        << uR"({\rtf1 {\b bold} extra}}} more)"_qs << u"bold extra"_qs;
    QTest::newRow("unbalanced: not closed") << uR"({\rtf1 {\b bold {\i and)"_qs << u"bold and"_qs;
    QTest::newRow("only the header") << uR"({\rtf1)"_qs << QString();
    QTest::newRow("truncated control word") << uR"({\rtf1 a\par b\pa)"_qs << u"a\nb"_qs;
    QTest::newRow("truncated escape") << uR"({\rtf1 a\')"_qs << u"a"_qs;
    QTest::newRow("truncated escape, one digit") << uR"({\rtf1 a\'4)"_qs << u"a"_qs;
    // The escape is dropped, and the characters that are no hex digits stay as text.
    QTest::newRow("bad escape") << uR"({\rtf1 a\'zzb})"_qs << u"azzb"_qs;
    QTest::newRow("trailing backslash") << uR"({\rtf1 a\)"_qs << u"a"_qs;
    QTest::newRow("huge \\fs") << uR"({\rtf1\fs999999999999 big})"_qs << u"big"_qs;
    QTest::newRow("huge negative")
        << uR"({\rtf1\fs-999999999999\li-99999999999999\cf-5\f-3 x})"_qs << u"x"_qs;
    // A number out of range gives U+FFFD. The x after it is the fallback character and is skipped.
    QTest::newRow("huge \\u") << uR"({\rtf1\u99999999999999 x})"_qs << u"\uFFFD"_qs;
    QTest::newRow("huge \\uc") << uR"({\rtf1{\uc999999999\u233 abc}d})"_qs << u"éd"_qs;
    // The count exceeds what is left, so the rest of the input is taken as data.
    QTest::newRow("\\bin with big count")
        << uR"({\rtf1 before\bin999999999999 after})"_qs << u"before"_qs;
    QTest::newRow("\\bin negative") << uR"({\rtf1 a\bin-5 b})"_qs << u"ab"_qs;
    // Four of the five closing braces are data and the fifth ends the picture group. Counting has
    // to work in skipped groups too, or x would be lost.
    QTest::newRow("\\bin in a skipped group") << uR"({\rtf1{\pict\bin4 }}}}}x})"_qs << u"x"_qs;
    QTest::newRow("\\cf beyond the table")
        << uR"({\rtf1{\colortbl;\red1\green2\blue3;}\cf99 x\highlight77 y})"_qs << u"xy"_qs;
    QTest::newRow("\\f not in the table") << uR"({\rtf1{\fonttbl{\f0 A;}}\f42 x})"_qs << u"x"_qs;
    QTest::newRow("font table without ;")
        << uR"({\rtf1{\fonttbl{\f0 Arial}{\f1 Times}}\f1 x})"_qs << u"x"_qs;
    QTest::newRow("font table not closed") << uR"({\rtf1{\fonttbl{\f0 Arial;)"_qs << QString();
    QTest::newRow("\\ls without tables") << uR"({\rtf1\ls5\ilvl99 item\par})"_qs << u"item"_qs;
    QTest::newRow("\\pn not closed")
        << uR"({\rtf1{\*\pn\pnlvlblt{\pntxtb\'b7 item)"_qs << QString();
    // \* applies only to a control word that follows it directly. A group comes here, so nothing
    // is skipped.
    QTest::newRow("group after \\*") << uR"({\rtf1{\*{x}y}z})"_qs << u"xyz"_qs;
    QTest::newRow("lone \\*") << uR"({\rtf1\* a})"_qs << u" a"_qs;  // no delimiter after a symbol
}

void TestRichText::malformed() {
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    QVERIFY(fromRtf(doc, rtf));
    QCOMPARE(doc.toPlainText(), text);
    QVERIFY(isAscii(toRtf(doc)));
}

// Every prefix of every fixture loads, and so does everything written from it.
void TestRichText::truncatedEverywhere() {
    // Cuts each file after every possible number of characters, so the end of input falls inside
    // control words, escapes and open groups alike.
    for (const char* name : {"wordpad.rtf", "word.rtf", "libreoffice.rtf", "japanese.rtf"}) {
        const QString rtf = fixture(name);
        QVERIFY(!rtf.isEmpty());
        for (qsizetype n = 0; n <= rtf.size(); ++n) {
            QTextDocument doc;
            const bool ok = fromRtf(doc, rtf.left(n));
            // The shortest header the reader accepts, "{\rtf", is five characters long. Shorter
            // pieces are shown as plain text, and toRtf must be able to write that as well.
            QCOMPARE(ok, n >= 5);
            QTextDocument again;
            QVERIFY(fromRtf(again, toRtf(doc)));
            QCOMPARE(again.toPlainText(), doc.toPlainText());
        }
    }
}

// The braces are far more numerous than the depth limit of 512. The reader has to go on counting
// them beyond the limit, so that each closing brace meets its own opening one and the text after
// them is still inside the document.
void TestRichText::deepNesting() {
    const int n = 100000;
    {
        QTextDocument doc;
        const QString rtf =
            u"{\\rtf1 "_qs + QString(n, u'{') + u"\\b deep"_qs + QString(n, u'}') + u" after}"_qs;
        QVERIFY(fromRtf(doc, rtf));
        QCOMPARE(doc.toPlainText(), u"deep after"_qs);
        // Below the bound, groups still scope their formats.
        QCOMPARE(doc.begin().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        // Once the groups have closed, the bold set deep inside is gone: " after" has the plain 12
        // point format.
        QCOMPARE(describe(doc).last(), u"  \" after\" "_qs + describeChar(size(12), doc));
    }
    {
        QTextDocument doc;
        QVERIFY(fromRtf(doc, u"{\\rtf1 "_qs + QString(n, u'{') + u"open"_qs));
        QCOMPARE(doc.toPlainText(), u"open"_qs);
    }
    {
        // A limit of one's own.
        RtfLimits limits;
        // With a limit of 4 the six inner groups already exceed it, so the behaviour can be tested
        // on a short input.
        limits.maxDepth = 4;
        QTextDocument doc;
        QVERIFY(fromRtf(doc, uR"({\rtf1{{{{{{\b x}}}}}}y})"_qs, limits));
        QCOMPARE(doc.toPlainText(), u"xy"_qs);
    }
    {
        // Mail saved as RTF nests deeper than the bound: a destination skipped there ends with
        // its own group, and the text around it is still read.
        QTextDocument doc;
        QVERIFY(
            fromRtf(doc, u"{\\rtf1 "_qs + QString(600, u'{') +
                             uR"(a{\*\htmltag64 <p>}b{\*\mhtmltag{\x}c}d{\fonttbl{\f0 X;}}e)"_qs +
                             uR"({\upr{ansi}{\*\ud uni}}f{\pntext\'b7\tab}g)"_qs +
                             QString(600, u'}') + u" h}"_qs));
        QCOMPARE(doc.toPlainText(), u"abdeunifg h"_qs);
        RtfLimits limits;
        limits.maxDepth = 4;
        QVERIFY(fromRtf(doc, uR"({\rtf1{{{{{{a{\*\htmltag x}b}c}}}}}d})"_qs, limits));
        QCOMPARE(doc.toPlainText(), u"abcd"_qs);
    }
}

void TestRichText::outputBound() {
    RtfLimits limits;
    limits.maxChars = 10;
    QTextDocument doc;
    // Reaching the limit is no error: the text is cut after ten characters and the result is still
    // true.
    QVERIFY(fromRtf(doc, uR"({\rtf1\b 0123456789abcdef\par more})"_qs, limits));
    QCOMPARE(doc.toPlainText(), u"0123456789"_qs);
    QCOMPARE(doc.begin().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));

    // Four letters, a break and four letters make nine, and the next break fills the tenth place.
    // If breaks did not count, "ij" would still fit.
    QVERIFY(fromRtf(doc, uR"({\rtf1 abcd\par efgh\par ijkl})"_qs, limits));
    QCOMPARE(doc.toPlainText(), u"abcd\nefgh"_qs);  // the breaks count

    // The limit also holds for input that is shown as plain text.
    QVERIFY(!fromRtf(doc, u"plain text longer than ten"_qs, limits));
    QCOMPARE(doc.toPlainText(), u"plain text"_qs);

    // The default bound is the journals' memo size.
    QCOMPARE(RtfLimits{}.maxChars, qsizetype(10240000));
    QCOMPARE(RtfLimits{}.maxDepth, 512);
}

void TestRichText::replacesContentAndClearsUndo() {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(u"old text"_qs, bold());
    c.insertBlock();
    c.insertText(u"more"_qs);
    // Shows that there is a history to clear, so the check after loading means something.
    QVERIFY(doc.isUndoAvailable());
    QVERIFY(fromRtf(doc, uR"({\rtf1 new})"_qs));
    QCOMPARE(doc.toPlainText(), u"new"_qs);
    QCOMPARE(doc.blockCount(), 1);
    QVERIFY(!doc.isUndoAvailable());
    // The history is emptied but stays switched on, so later edits can be undone.
    QVERIFY(doc.isUndoRedoEnabled());
    // An empty string is not RTF and gives false, yet the old content is removed all the same.
    QVERIFY(fromRtf(doc, QString()) == false);
    QVERIFY(doc.isEmpty());
}

// What a QTextEdit may hold besides the journals' formats (pasted HTML: a table, an image, a
// frame) is written as far as RTF here carries it: its text, never its objects.
void TestRichText::foreignContent() {
    QTextDocument doc;
    // The image leaves no trace in the text, so the blanks on either side of it meet: "indented
    // image" with two blanks.
    doc.setHtml(
        uR"(<p style="margin-left:40px">indented <img src="x.png"> image</p>
        <table border="1"><tr><td>cell a</td><td><b>cell b</b></td></tr></table>
        <ol><li>one</li><li>two</li></ol><ul><li>dot</li></ul><p>end</p>)"_qs);
    const QString rtf = toRtf(doc);
    QVERIFY(isAscii(rtf));
    QTextDocument back;
    QVERIFY(fromRtf(back, rtf));
    const QString text = textOf(back);
    for (const QString& part : {u"indented  image"_qs, u"cell a"_qs, u"cell b"_qs, u"one"_qs,
                                u"two"_qs, u"dot"_qs, u"end"_qs})
        QVERIFY2(text.contains(part), qPrintable(text));
    // Qt marks an embedded object with this character, which must not reach the file as text.
    QVERIFY(!text.contains(QChar::ObjectReplacementCharacter));
    // The first writing has already reduced the content to what RTF carries here, so a second one
    // changes nothing.
    QCOMPARE(toRtf(back), rtf);
}

// Documents and their fonts need the application object that QTEST_MAIN creates.
QTEST_MAIN(TestRichText)
#include "tst_richtext.moc"
