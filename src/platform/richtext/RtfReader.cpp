// RTF reader: one pass over the text, no recursion, every number and every table bounded.
// It reads what WordPad/RichEdit, LibreOffice and Word write; see Rtf.h for what is kept.
#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfCodePage.h"
#include "platform/richtext/RtfCommon.h"

namespace mv::richtext {

namespace {

using detail::ListKind;
using detail::Underline;

// Bounds of the tables a document declares (each entry costs memory; real documents have a
// few dozen).
constexpr int kMaxFonts = 16384;
constexpr int kMaxColors = 16384;
constexpr int kMaxLists = 4096;
constexpr int kMaxFontName = 1024;  // collected; cleanFontName keeps at most 256
constexpr int kMaxKeyword = 32;     // longer than any real RTF control word
constexpr int kMaxUcSkip = 64;      // \ucN: fallback characters skipped after \uN
// Largest magnitude a parameter keeps. It is the largest int, so the value still fits an int once
// control() has put the minus sign on.
constexpr long long kParamLimit = 2147483647LL;
// Items of one QTextList. Qt touches every item of a list when one is added
// (QTextBlockGroup::blockInserted), so one list of n items costs O(n^2): a longer run of
// list paragraphs is read as several lists. Bullets look the same; numbering starts again.
constexpr int kMaxListItems = 128;

// Where a group's content goes. The value sits in State, so openGroup() hands it down to nested
// groups and closeGroup() brings back the outer one: once a group is Skip, the groups inside it
// are skipped too without further checks.
enum class Dest : std::uint8_t {
    Text,  // document text
    Skip,  // ignored destination: only braces and \bin matter
    FontTable,
    ColorTable,
    Pn,                 // {\*\pn ...}: old-style paragraph numbering
    ListTable,          // {\*\listtable ...}
    ListOverrideTable,  // {\*\listoverridetable ...}
    ItemText,           // {\pntext ...} {\listtext ...}: the shown bullet or number
    NestTableProps,     // {\*\nesttableprops ...}: skipped but for the nested row's end
    Generator,          // {\*\generator ...}: the program that wrote the file
};

// What a control word means to the reader. Words that act alike share one value, and KwInfo::arg
// holds what tells them apart (which character, which underline, which alignment).
enum class Kw : std::uint8_t {
    Unknown,
    SkipDest,      // a destination whose content is not text
    ItemTextDest,  // \pntext, \listtext
    NestTablePropsDest,
    GeneratorDest,
    KeepDest,  // a destination whose content is text (\fldrslt, \ud, \field)
    Par,       // \par, \sect, \page, \row; \nestrow (arg 1)
    Line,
    Tab,   // \tab, \cell, \nestcell
    Char,  // a special character: arg is its Unicode value
    Pard,
    Plain,
    Bold,
    Italic,
    Strike,
    Underline,  // arg: the kind
    UlNone,
    Hidden,  // \v
    Caps,
    SmallCaps,
    Font,
    FontSize,
    Color,
    Background,  // \highlight, \cb, \chcbpat
    Super,
    Sub,
    NoSuperSub,
    Align,  // arg: 0 left, 1 centre, 2 right, 3 justified
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    Ls,
    Ilvl,
    U,
    Uc,
    Upr,
    Deff,
    CodePage,  // \ansi \mac \pc \pca: arg is the code page
    AnsiCpg,
    Bin,
    FontTbl,
    ColorTbl,
    ListTable,
    ListOverrideTable,
    Pn,
    PnLevelBullet,
    PnLevelBody,
    PnLevelCont,
    PnLevel,
    PnStyle,  // arg: the ListKind
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    List,
    ListLevel,
    LevelNfc,
    ListId,
    ListOverride,
};

// Words that change the group's destination (Kw::KeepDest does not).
bool isDestination(Kw kw) {
    // word() asks this for groups beyond the nesting bound, which have no State of their own. A
    // new Kw that sets State::dest belongs in this list too; otherwise, in such a group, it would
    // change the deepest real group's destination and no closing brace of the ignored group would
    // undo it.
    switch (kw) {
        case Kw::SkipDest:
        case Kw::ItemTextDest:
        case Kw::NestTablePropsDest:
        case Kw::GeneratorDest:
        case Kw::FontTbl:
        case Kw::ColorTbl:
        case Kw::ListTable:
        case Kw::ListOverrideTable:
        case Kw::Pn:
            return true;
        default:
            return false;
    }
}

// A word that is not in the table keeps these defaults. It still goes through word(), because even
// an unknown word uses up a \* mark or counts as a fallback character.
struct KwInfo {
    Kw kw = Kw::Unknown;
    int arg = 0;
};

// The table is built once, on first use, and then shared by all readers. Its keys are views, not
// copies, so a name passed to add() must live as long as the program, as string literals do.
// emplace() keeps the first entry for a name, so adding a name a second time changes nothing.
const std::unordered_map<std::string_view, KwInfo>& keywords() {
    static const std::unordered_map<std::string_view, KwInfo> table = [] {
        std::unordered_map<std::string_view, KwInfo> t;
        auto add = [&t](std::string_view name, Kw kw, int arg = 0) {
            t.emplace(name, KwInfo{kw, arg});
        };
        // Groups that start with one of these words are dropped whole, with or without \* in
        // front. An entry here matters most for words written without \*, since unknown words
        // behind \* are skipped by word() anyway.
        for (const char* d : {"stylesheet",
                              "info",
                              "header",
                              "headerl",
                              "headerr",
                              "headerf",
                              "footer",
                              "footerl",
                              "footerr",
                              "footerf",
                              "footnote",
                              "annotation",
                              "atnid",
                              "atnauthor",
                              "atntime",
                              "atnref",
                              "atndate",
                              "atnicn",
                              "atnparent",
                              "pict",
                              "object",
                              "objdata",
                              "fldinst",
                              "themedata",
                              "colorschememapping",
                              "latentstyles",
                              "datastore",
                              "xmlnstbl",
                              "rsidtbl",
                              "pntxta",
                              "pntxtb",
                              "nonshppict",
                              "shp",
                              "shpinst",
                              "shprslt",
                              "shppict",
                              "filetbl",
                              "revtbl",
                              "bkmkstart",
                              "bkmkend",
                              "xe",
                              "tc",
                              "txe",
                              "comment",
                              "author",
                              "operator",
                              "title",
                              "subject",
                              "keywords",
                              "doccomm",
                              "buptim",
                              "creatim",
                              "revtim",
                              "printim",
                              "mmathPr",
                              "wgrffmtfilter",
                              "pgdsctbl",
                              "ftnsep",
                              "ftnsepc",
                              "ftncn",
                              "aftnsep",
                              "aftnsepc",
                              "aftncn",
                              "userprops",
                              "docvar",
                              "template",
                              "private",
                              "company",
                              "manager",
                              "category",
                              "hlinkbase",
                              "listpicture",
                              "panose",
                              "falt",
                              "fname",
                              "fontemb",
                              "fontfile",
                              "background",
                              "sp",
                              "sn",
                              "sv",
                              "do",
                              "blipuid",
                              "picprop",
                              "passwordhash",
                              "protusertbl",
                              "fchars",
                              "lchars",
                              "pnseclvl",
                              "pgptbl",
                              "mhtmltag",
                              "htmltag",
                              "leveltext",
                              "levelnumbers",
                              "listname",
                              "lfolevel",
                              "stylerestrictions",
                              "defchp",
                              "defpap",
                              "formfield",
                              "ffdeftext",
                              "ffname",
                              "ffentrymcr",
                              "ffexitmcr",
                              "ffformat",
                              "ffhelptext",
                              "ffl",
                              "ffstattext",
                              "datafield",
                              "oldcprops",
                              "oldpprops",
                              "oldsprops",
                              "oldtprops",
                              "nonesttables",
                              "mmath"}) {
            add(d, Kw::SkipDest);
        }
        // Both hold the bullet or number as it was shown. It is kept out of the text, because the
        // QTextList draws its own, and serves to tell whether a numbered list starts again.
        add("pntext", Kw::ItemTextDest);
        add("listtext", Kw::ItemTextDest);
        add("fldrslt", Kw::KeepDest);
        add("field", Kw::KeepDest);
        add("ud", Kw::KeepDest);
        add("par", Kw::Par);
        add("sect", Kw::Par);
        add("page", Kw::Par);
        // Tables are flattened: a row ends a paragraph and a cell ends with a tab. For example,
        // "a\cell b\cell\row" becomes one paragraph holding a, tab, b, tab.
        add("row", Kw::Par);
        // The argument 1 lets word() pick out a nested row's end inside \nesttableprops, where the
        // other paragraph words are ignored.
        add("nestrow", Kw::Par, 1);
        add("nesttableprops", Kw::NestTablePropsDest);
        add("generator", Kw::GeneratorDest);
        add("line", Kw::Line);
        add("tab", Kw::Tab);
        add("cell", Kw::Tab);
        add("nestcell", Kw::Tab);
        // These values must stay at or below 0xFFFF, since word() casts them to one char16_t.
        add("emdash", Kw::Char, 0x2014);
        add("endash", Kw::Char, 0x2013);
        add("emspace", Kw::Char, 0x2003);
        add("enspace", Kw::Char, 0x2002);
        add("qmspace", Kw::Char, 0x2005);
        add("bullet", Kw::Char, 0x2022);
        add("lquote", Kw::Char, 0x2018);
        add("rquote", Kw::Char, 0x2019);
        add("ldblquote", Kw::Char, 0x201C);
        add("rdblquote", Kw::Char, 0x201D);
        add("zwj", Kw::Char, 0x200D);
        add("zwnj", Kw::Char, 0x200C);
        add("zwbo", Kw::Char, 0x200B);
        add("ltrmark", Kw::Char, 0x200E);
        add("rtlmark", Kw::Char, 0x200F);
        add("pard", Kw::Pard);
        add("plain", Kw::Plain);
        add("b", Kw::Bold);
        add("i", Kw::Italic);
        add("strike", Kw::Strike);
        add("striked", Kw::Strike);
        // Double, thick and word-only underlines are read as a single one; the kinds below
        // likewise drop the weight and keep the pattern.
        add("ul", Kw::Underline, int(Underline::Single));
        add("uldb", Kw::Underline, int(Underline::Single));
        add("ulth", Kw::Underline, int(Underline::Single));
        add("ulw", Kw::Underline, int(Underline::Single));
        add("uld", Kw::Underline, int(Underline::Dot));
        add("ulthd", Kw::Underline, int(Underline::Dot));
        add("uldash", Kw::Underline, int(Underline::Dash));
        add("ulthdash", Kw::Underline, int(Underline::Dash));
        add("ulldash", Kw::Underline, int(Underline::Dash));
        add("ulthldash", Kw::Underline, int(Underline::Dash));
        add("uldashd", Kw::Underline, int(Underline::DashDot));
        add("ulthdashd", Kw::Underline, int(Underline::DashDot));
        add("uldashdd", Kw::Underline, int(Underline::DashDotDot));
        add("ulthdashdd", Kw::Underline, int(Underline::DashDotDot));
        add("ulwave", Kw::Underline, int(Underline::Wave));
        add("ulhwave", Kw::Underline, int(Underline::Wave));
        add("ululdbwave", Kw::Underline, int(Underline::Wave));
        add("ulnone", Kw::UlNone);
        add("v", Kw::Hidden);
        add("caps", Kw::Caps);
        add("scaps", Kw::SmallCaps);
        add("f", Kw::Font);
        add("fs", Kw::FontSize);
        add("cf", Kw::Color);
        add("highlight", Kw::Background);
        add("cb", Kw::Background);
        add("chcbpat", Kw::Background);
        add("super", Kw::Super);
        add("sub", Kw::Sub);
        add("nosupersub", Kw::NoSuperSub);
        add("ql", Kw::Align, 0);
        add("qc", Kw::Align, 1);
        add("qr", Kw::Align, 2);
        add("qj", Kw::Align, 3);
        add("qd", Kw::Align, 3);
        add("li", Kw::LeftIndent);
        add("lin", Kw::LeftIndent);
        add("ri", Kw::RightIndent);
        add("rin", Kw::RightIndent);
        add("fi", Kw::FirstIndent);
        add("sb", Kw::SpaceBefore);
        add("sa", Kw::SpaceAfter);
        add("ls", Kw::Ls);
        add("ilvl", Kw::Ilvl);
        add("u", Kw::U);
        add("uc", Kw::Uc);
        add("upr", Kw::Upr);
        add("deff", Kw::Deff);
        add("ansi", Kw::CodePage, 1252);
        add("mac", Kw::CodePage, 10000);
        add("pc", Kw::CodePage, 437);
        add("pca", Kw::CodePage, 850);
        add("ansicpg", Kw::AnsiCpg);
        add("bin", Kw::Bin);
        add("fonttbl", Kw::FontTbl);
        add("colortbl", Kw::ColorTbl);
        add("listtable", Kw::ListTable);
        add("listoverridetable", Kw::ListOverrideTable);
        add("pn", Kw::Pn);
        add("pnlvlblt", Kw::PnLevelBullet);
        add("pnlvlbody", Kw::PnLevelBody);
        add("pnlvlcont", Kw::PnLevelCont);
        add("pnlvl", Kw::PnLevel);
        add("pndec", Kw::PnStyle, int(ListKind::Decimal));
        add("pnlcltr", Kw::PnStyle, int(ListKind::LowerAlpha));
        add("pnucltr", Kw::PnStyle, int(ListKind::UpperAlpha));
        add("pnlcrm", Kw::PnStyle, int(ListKind::LowerRoman));
        add("pnucrm", Kw::PnStyle, int(ListKind::UpperRoman));
        add("fcharset", Kw::FCharset);
        add("cpg", Kw::Cpg);
        add("red", Kw::Red);
        add("green", Kw::Green);
        add("blue", Kw::Blue);
        add("list", Kw::List);
        add("listlevel", Kw::ListLevel);
        add("levelnfc", Kw::LevelNfc);
        add("levelnfcn", Kw::LevelNfc);
        add("listid", Kw::ListId);
        add("listoverride", Kw::ListOverride);
        return t;
    }();
    return table;
}

// Character formatting of a group, and also the identity of a text run: putChar() starts a new run
// when two of these differ. The comparison is defaulted, so a new field takes part in it, and in
// the format cache of charFormat(), by itself. The default values are what \plain gives.
struct CharProps {
    int font = -1;  // RTF font number; -1: the \deff font
    // 24 half-points are 12 points, the size used when \fs is missing or has no number.
    int halfPoints = 24;
    int fg = 0;  // colour-table index
    int bg = 0;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool hidden = false;
    bool caps = false;
    bool smallCaps = false;
    Underline underline = Underline::None;
    std::int8_t vpos = 0;  // 1 superscript, -1 subscript
    bool operator==(const CharProps&) const = default;
};

// Paragraph formatting, applied as a whole by endParagraph() when the paragraph ends. \pard puts
// the defaults back, list membership included. If both ls and pn are set, ls decides.
struct ParaProps {
    int align = 0;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;  // twips
    ListKind pn = ListKind::None;                // from \pn...
    int pnLevel = 0;                             // \pnlvlN, 0 when not given
    int ls = 0;                                  // from \lsN (Word's list tables)
    int ilvl = 0;
};

// What an open brace saves and a closing brace restores. Anything that must outlive its group has
// to be copied out by closeGroup() or kept in Reader itself.
struct State {
    CharProps chr;
    ParaProps para;
    Dest dest = Dest::Text;
    int uc = 1;
    bool ignorable = false;   // \* seen: the next control word is an optional destination
    bool uprPending = false;  // \upr seen: its next group (the ANSI text) is skipped
};

struct FontEntry {
    QString name;
    int codePage = 0;  // 0: the document's code page
};

// One list of the list table, with the number format of each level in the order the levels are
// declared.
struct ListDef {
    int id = 0;
    std::array<int, detail::kMaxListLevel> nfc{};
    // Zero is a real format (decimal), so levels the document does not declare are marked with -1,
    // which kindForNfc() reads as a bullet.
    ListDef() { nfc.fill(-1); }
};

bool isAsciiLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }
int hexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
int clampInt(long long v, int lo, int hi) { return int(std::clamp<long long>(v, lo, hi)); }

QTextListFormat::Style styleFor(ListKind k) {
    switch (k) {
        case ListKind::Decimal:
            return QTextListFormat::ListDecimal;
        case ListKind::LowerAlpha:
            return QTextListFormat::ListLowerAlpha;
        case ListKind::UpperAlpha:
            return QTextListFormat::ListUpperAlpha;
        case ListKind::LowerRoman:
            return QTextListFormat::ListLowerRoman;
        case ListKind::UpperRoman:
            return QTextListFormat::ListUpperRoman;
        default:
            // Bullet ends up here.
            return QTextListFormat::ListDisc;
    }
}

// Word's \levelnfc number format of a list level.
ListKind kindForNfc(int nfc) {
    switch (nfc) {
        case 0:
            return ListKind::Decimal;
        case 1:
            return ListKind::UpperRoman;
        case 2:
            return ListKind::LowerRoman;
        case 3:
            return ListKind::UpperAlpha;
        case 4:
            return ListKind::LowerAlpha;
        case 23:   // bullet
        case 255:  // no number
        case -1:   // not given
            return ListKind::Bullet;
        default:
            // A format without a counterpart in ListKind is still a numbered one, so it is shown
            // with decimal numbers and not as a bullet.
            return ListKind::Decimal;
    }
}

// Whether the shown number of a list paragraph ("1.", "(a)", "i)") is its list's first: a
// numbered paragraph that shows the first number starts a new list.
bool isFirstNumber(ListKind kind, const QString& shown) {
    // Takes the first unbroken stretch of letters and digits: "(a)" skips the bracket, collects
    // "a" and stops at the closing bracket. "10." gives "10", which is not equal to "1" and so
    // does not count as a first number.
    QString label;
    for (QChar c : shown) {
        if (c.isLetterOrNumber()) {
            label += c;
        } else if (!label.isEmpty()) {
            break;
        }
    }
    switch (kind) {
        case ListKind::Decimal:
            return label == u"1";
        case ListKind::LowerAlpha:
            return label == u"a";
        case ListKind::UpperAlpha:
            return label == u"A";
        case ListKind::LowerRoman:
            return label == u"i";
        case ListKind::UpperRoman:
            return label == u"I";
        default:
            // Bullets have no first number, so their text never starts a new list.
            return false;
    }
}

// One reader reads one document once. read() splits the input into braces, control words and
// characters; word() changes the State on top of stack_, and characters go through decoded() to
// the destination that State names. Document text is gathered by putChar() or plainRun() into
// run_, which flushRun() inserts with a single format, and endParagraph() then formats the
// finished block. Code that changes the destination or the character formatting must call
// flushBytes() first, because waiting bytes belong to the old state.
class Reader {
public:
    Reader(QTextDocument& doc, const RtfLimits& limits) : cursor_(&doc), limits_(limits) {
        maxDepth_ = std::max(1, limits.maxDepth);
        // The reservation is capped, so a large depth limit does not cost memory before the
        // document really nests that deep.
        stack_.reserve(std::min(maxDepth_, 4096) + 2);
        // Gives cur() a State to return before the first brace. The outermost group is therefore
        // the second entry, which closeGroup() relies on to see the document's end.
        stack_.push_back(State{});  // below the document's outermost group
        run_.reserve(256);
    }

    void read(const char16_t* begin, const char16_t* end) {
        p_ = begin;
        end_ = end;
        // The whole reading is one edit, so Qt does not have to lay out the document after each
        // insertion.
        cursor_.beginEditBlock();
        while (p_ < end_ && !done_) {
            const char16_t c = *p_;
            switch (c) {
                case '{':
                    ++p_;
                    // Waiting \'xx bytes are decoded before the group changes, as their
                    // destination and formatting are those of the state they were read in. The
                    // closing brace needs the same order.
                    flushBytes();
                    ucSkip_ = 0;
                    openGroup();
                    break;
                case '}':
                    ++p_;
                    flushBytes();
                    ucSkip_ = 0;
                    closeGroup();
                    break;
                case '\\':
                    ++p_;
                    control();
                    break;
                case '\r':
                case '\n':
                    // Line ends in the RTF source are layout of the file, not text. They neither
                    // use up a fallback character nor flush bytes_, so a two-byte character whose
                    // \'xx escapes stand on two source lines is still decoded as one.
                    ++p_;
                    break;
                default:
                    // Takes a whole stretch at once where it can. Otherwise one character goes the
                    // long way, which also opens the run, so that the characters after it can be
                    // taken in bulk.
                    if (!plainRun()) {
                        ++p_;
                        flushBytes();
                        literal(c);
                    }
                    break;
            }
        }
        if (!finished_) finish();  // truncated or cut at the output bound: what was read stays
        // Done inside the edit block, so that it belongs to the same single change.
        SplitLongParagraphs(*cursor_.document());
        cursor_.endEditBlock();
    }

private:
    State& cur() { return stack_.back(); }

    static bool isPlain(char16_t c) {
        // Leaves out the characters that read() must act on and those that putChar() drops or
        // replaces. A tab is below 0x20 and so takes the long way too. A character that gets
        // special treatment in putChar() must be left out here as well, or plainRun() would let it
        // through.
        return c >= 0x20 && c != '\\' && c != '{' && c != '}' && c != 0xFFFC && c != 0xFDD0 &&
               c != 0xFDD1 && c != QChar::ParagraphSeparator;
    }

    // The common case at once: plain characters that go on the run being collected.
    bool plainRun() {
        // Each condition below names a case where the next character needs more than being
        // appended: it may be a fallback character, come after undecoded bytes, need a new block
        // or a new run, be hidden, or not be document text at all.
        const State& s = cur();
        if (s.dest != Dest::Text || ucSkip_ > 0 || !bytes_.isEmpty() || !runOpen_ ||
            blockPending_ || s.chr.hidden || !(s.chr == runProps_) || done_) {
            return false;
        }
        // With a limit of 1000 and 990 produced, at most 10 characters are taken here. The next
        // one goes through putChar(), whose call of room() then ends the reading.
        const qsizetype room = limits_.maxChars - produced_;
        const char16_t* q = p_;
        while (q < end_ && q - p_ < room && isPlain(*q)) ++q;
        if (q == p_) return false;
        run_.append(QStringView(p_, q));
        produced_ += q - p_;
        p_ = q;
        // \* counts for the control word directly after it, so text in between cancels it.
        cur().ignorable = false;
        return true;
    }

    // ---- groups

    void openGroup() {
        // stack_ also holds the base state, so with maxDepth_ 512 it grows to 513 entries and the
        // 513th nested brace is the first to be ignored. Ignored braces are counted, so that their
        // closing braces do not close real groups.
        if (int(stack_.size()) > maxDepth_) {  // too deep: the brace is ignored
            ++overflow_;
            cur().ignorable = false;
            if (cur().uprPending) {  // the ANSI text of \upr
                cur().uprPending = false;
                skipOverflowGroup();
            }
            return;
        }
        // A new group starts with the formatting and destination of the one around it, but the two
        // marks apply to the outer group's own next token and are not passed on.
        State s = cur();
        s.ignorable = false;
        s.uprPending = false;
        if (cur().uprPending) {
            cur().uprPending = false;
            s.dest = Dest::Skip;
        }
        stack_.push_back(s);
    }

    void closeGroup() {
        // Ignored groups have no state to restore, so formatting set inside them stays in force in
        // the deepest real group until that one closes.
        if (overflow_ > 0) {
            // Compared before the count goes down. If the destination opened at overflow_ 3,
            // braces inside it count 4 and back, and the brace that closes it is met at 3 again.
            if (overflow_ == skipFrom_) {  // the skipped destination ends with its group
                cur().dest = savedDest_;
                skipFrom_ = 0;
            }
            --overflow_;
            cur().ignorable = false;
            return;
        }
        // Two entries are the base state and the outermost group. That group is not popped,
        // because finish() still needs its formatting for the last paragraph. Whatever follows
        // this brace is not read.
        if (stack_.size() <= 2) {  // the document's outermost group ends the document
            finish();
            done_ = true;
            return;
        }
        // A copy, since pop_back() destroys the entry while some of its values are still needed.
        const State popped = cur();
        stack_.pop_back();
        // Catches a font whose entry has no closing semicolon. After a semicolon nothing is
        // pending any more and the call does nothing. Skipped groups within an entry, such as
        // \panose, have another destination and do not end the font.
        if (popped.dest == Dest::FontTable) commitFont();
        // Decided when the outermost generator group closes; a group nested in it has a parent
        // with the same destination and changes nothing.
        if (popped.dest == Dest::Generator && cur().dest != Dest::Generator)
            ownOutput_ = generator_.startsWith(u"Morvane;");
        // The \pn group describes the paragraph around it, but its State is gone with the brace,
        // so kind and level are handed to the enclosing group. Other changes made inside are
        // dropped.
        if (popped.dest == Dest::Pn && cur().dest != Dest::Pn) {
            cur().para.pn = popped.para.pn;
            cur().para.pnLevel = popped.para.pnLevel;
        }
    }

    // Beyond the nesting bound the groups have no state of their own, so a destination there
    // is skipped as a whole (its content is not document text): the deepest group's state
    // skips until the ignored brace that opened the destination is closed, then reads on.
    void skipOverflowGroup() {
        if (skipFrom_ > 0) return;  // already skipping, from a shallower group
        // Must be saved before dest is overwritten; closeGroup() puts it back. The saved value is
        // good for one skip at a time, which is why a skip within a skip returns above.
        savedDest_ = cur().dest;
        skipFrom_ = overflow_;
        cur().dest = Dest::Skip;
    }

    // ---- control words and symbols

    void control() {
        // A backslash at the very end of the input stands for nothing.
        if (p_ >= end_) return;
        const char16_t c = *p_;
        // Anything but an ASCII letter after the backslash is a control symbol, which is one
        // character long and has no parameter or delimiter.
        if (!isAsciiLetter(c)) {
            ++p_;
            symbol(c);
            return;
        }
        const char16_t* start = p_;
        while (p_ < end_ && isAsciiLetter(*p_)) ++p_;
        const qsizetype len = p_ - start;
        bool hasParam = false;
        bool negative = false;
        long long value = 0;
        // The minus belongs to the word if a digit follows it. Otherwise it stays in the input and
        // is read as text.
        if (p_ + 1 < end_ && *p_ == '-' && isDigit(p_[1])) {
            negative = true;
            ++p_;
        }
        // Digits are consumed even when the value has stopped growing, so the rest of a very long
        // number does not turn up as text. The value can pass the limit by one digit at most,
        // which a long long holds.
        while (p_ < end_ && isDigit(*p_)) {
            hasParam = true;
            if (value <= kParamLimit) value = value * 10 + (*p_ - '0');  // saturates
            ++p_;
        }
        // One space after a control word is its delimiter and not text. In "\b  x" the first space
        // is eaten and the second is kept.
        if (p_ < end_ && *p_ == ' ') ++p_;
        // Cut down before the sign is applied, so the result lies between -2147483647 and
        // 2147483647 and the cast to int below loses nothing.
        value = std::min(value, kParamLimit);
        if (negative) value = -value;

        char name[kMaxKeyword + 1];
        KwInfo info;
        // A longer name is not looked up and stays Unknown. The letters were checked to be ASCII,
        // so narrowing them to char loses nothing, and the view carries the length, so name needs
        // no terminating zero.
        if (len <= kMaxKeyword) {
            for (qsizetype i = 0; i < len; ++i) name[i] = char(start[i]);
            const auto& table = keywords();
            auto it = table.find(std::string_view(name, size_t(len)));
            if (it != table.end()) info = it->second;
        }
        // word() may switch font, destination or hidden text, so bytes read before it are decoded
        // first.
        flushBytes();
        word(info, hasParam, int(value));
    }

    void symbol(char16_t c) {
        // Handled before the flush below: \'xx escapes in a row must gather in bytes_, since a
        // character may need two of them.
        if (c == '\'') {
            hexEscape();
            return;
        }
        flushBytes();
        if (ucSkip_ > 0) {  // a control symbol is one fallback character
            --ucSkip_;
            return;
        }
        State& s = cur();
        switch (c) {
            case '\\':
            case '{':
            case '}':
                decoded(c);
                break;
            case '~':
                // \~, \_ and \- stand for the no-break space, the non-breaking hyphen and the soft
                // hyphen. They go through decoded() like other characters, so the group's
                // destination decides whether they are kept.
                decoded(0x00A0);
                break;
            case '_':
                decoded(0x2011);
                break;
            case '-':
                decoded(0x00AD);
                break;
            case '*':
                s.ignorable = true;
                // Returns at once, because the line after the switch would clear the mark that was
                // just set.
                return;
            case '\r':
            case '\n':
                // A backslash before a line end means the same as \par. In other destinations it
                // is ignored.
                if (s.dest == Dest::Text) paragraph();
                break;
            default:
                break;  // \: \| and the rest
        }
        s.ignorable = false;
    }

    void hexEscape() {
        int hi = p_ < end_ ? hexValue(*p_) : -1;
        // Without a hex digit nothing is consumed, and the character that follows is read as
        // usual. With a single digit, as in \'9g, the byte is 9 and g is left in the input.
        if (hi < 0) return;
        ++p_;
        int lo = p_ < end_ ? hexValue(*p_) : -1;
        int byte = hi;
        if (lo >= 0) {
            ++p_;
            byte = hi * 16 + lo;
        }
        if (ucSkip_ > 0) {
            --ucSkip_;
            return;
        }
        cur().ignorable = false;
        const Dest d = cur().dest;
        // The other destinations have no use for characters, so their bytes are not gathered.
        if (d != Dest::Text && d != Dest::FontTable && d != Dest::ItemText) return;
        if (d == Dest::Text && cur().chr.hidden) return;
        // A font's name is decoded with the charset of the font being defined, text with that of
        // the current font. Zero from either means that the document's code page applies.
        const int cp = d == Dest::FontTable ? (pendingFont_ >= 0 ? pendingFontCp_ : 0)
                                            : codePageOfFont(cur().chr.font);
        const int effective = cp ? cp : docCodePage_;
        // bytes_ holds bytes of a single code page. Bytes gathered under another one are decoded
        // before the new page is noted, or they would be read with the wrong table.
        if (!bytes_.isEmpty() && effective != bytesCodePage_) flushBytes();
        bytesCodePage_ = effective;
        bytes_.append(char(byte));
    }

    void word(const KwInfo& info, bool hasParam, int param) {
        State& s = cur();
        // Comes before the test for Skip: binary data inside a skipped picture may contain brace
        // and backslash values, and reading those as RTF would upset the group count.
        if (info.kw == Kw::Bin) {
            // \binN: N bytes of binary data follow; they are never text.
            const qsizetype n = hasParam ? std::max(0, param) : 0;
            // control() has already eaten the delimiter space, so p_ stands on the first data
            // byte. The count is cut to what is left, so a length larger than the input just ends
            // the reading.
            p_ += std::min<qsizetype>(n, end_ - p_);
            // The word and its data together count as one fallback character.
            if (ucSkip_ > 0) --ucSkip_;
            s.ignorable = false;
            return;
        }
        // In a skipped group, words have no effect. Its braces are still tracked by read(), and
        // the closing one brings the outer destination back.
        if (s.dest == Dest::Skip) return;
        if (ucSkip_ > 0) {  // a control word is one fallback character
            --ucSkip_;
            s.ignorable = false;
            return;
        }
        if (s.dest == Dest::NestTableProps) {
            // Word puts a nested table's row end in its row properties, where readers that
            // know no nested tables skip it (they read {\nonesttables\par} instead).
            if (info.kw == Kw::Par && info.arg == 1) paragraph();
            s.ignorable = false;
            return;
        }
        // The mark is taken and cleared before any word is acted on. The switch of destinations
        // below looks at the word first, so a known destination is read even behind \*; the test
        // after it skips the others.
        const bool ignorable = s.ignorable;
        s.ignorable = false;
        // Toggles are on without a number or with one other than 0: \b and \b1 switch bold on, \b0
        // switches it off.
        const bool on = !hasParam || param != 0;

        // (\* before a word read below marks nothing: \*\ud is still text.)
        const bool readAnyway = info.kw == Kw::KeepDest || info.kw == Kw::Upr || info.kw == Kw::Uc;
        if (overflow_ > 0 && (isDestination(info.kw) || (ignorable && !readAnyway))) {
            skipOverflowGroup();
            return;
        }

        // Destinations.
        switch (info.kw) {
            case Kw::SkipDest:
                // Set on the current group, so the skipping ends with the brace that closes it.
                s.dest = Dest::Skip;
                return;
            case Kw::ItemTextDest:
                // Kept just when it stands in document text; inside another destination it is
                // dropped. The old content is cleared, so if a paragraph has two such groups the
                // later one counts.
                s.dest = s.dest == Dest::Text ? Dest::ItemText : Dest::Skip;
                itemText_.clear();
                return;
            case Kw::KeepDest:
                return;  // the destination's text is read where it stands
            case Kw::NestTablePropsDest:
                s.dest = s.dest == Dest::Text ? Dest::NestTableProps : Dest::Skip;
                return;
            case Kw::GeneratorDest:
                s.dest = s.dest == Dest::Text ? Dest::Generator : Dest::Skip;
                generator_.clear();
                return;
            case Kw::FontTbl:
                s.dest = Dest::FontTable;
                return;
            case Kw::ColorTbl:
                s.dest = Dest::ColorTable;
                // Starts the first entry clean, in case an earlier colour table ended without a
                // semicolon.
                colorR_ = colorG_ = colorB_ = 0;
                colorAny_ = false;
                return;
            case Kw::ListTable:
                s.dest = Dest::ListTable;
                return;
            case Kw::ListOverrideTable:
                s.dest = Dest::ListOverrideTable;
                return;
            case Kw::Pn:
                s.dest = Dest::Pn;
                // A \pn group without further words means a bullet; pnWord() refines this as the
                // level and style words come in.
                s.para.pn = ListKind::Bullet;
                s.para.pnLevel = 0;
                return;
            case Kw::Upr:
                // Acted on by the next openGroup(), not here.
                s.uprPending = true;
                return;
            case Kw::Uc:
                s.uc = hasParam ? clampInt(param, 0, kMaxUcSkip) : 1;
                return;
            default:
                break;
        }
        if (ignorable) {  // an optional destination this reader does not know
            s.dest = Dest::Skip;
            return;
        }

        // The same word differs by destination: \f defines a font in the font table and selects
        // one in text, and \ls names an override in one place and a paragraph's list in the other.
        // Each table branch returns, so words inside a table do not touch the text's formatting.
        switch (s.dest) {
            case Dest::FontTable:
                fontTableWord(info, hasParam, param);
                return;
            case Dest::ColorTable:
                switch (info.kw) {
                    case Kw::Red:
                        colorR_ = clampInt(param, 0, 255);
                        colorAny_ = true;
                        break;
                    case Kw::Green:
                        colorG_ = clampInt(param, 0, 255);
                        colorAny_ = true;
                        break;
                    case Kw::Blue:
                        colorB_ = clampInt(param, 0, 255);
                        colorAny_ = true;
                        break;
                    default:
                        break;
                }
                return;
            case Dest::ListTable:
                listTableWord(info, param);
                return;
            case Dest::ListOverrideTable:
                listOverrideWord(info, param);
                return;
            case Dest::Pn:
                pnWord(s.para, info, param);
                return;
            case Dest::ItemText:
                if (info.kw == Kw::U) {
                    // Numbers are treated as in document text, see Kw::U there, but the character
                    // ends up in itemText_.
                    int v = param;
                    if (v < 0) v += 65536;
                    decoded(v >= 0 && v <= 0xFFFF ? char16_t(v) : char16_t(0xFFFD));
                    ucSkip_ = s.uc;
                }
                return;  // \pard, \plain, \f... in it are its own
            default:
                break;
        }

        // Document text.
        CharProps& chr = s.chr;
        ParaProps& para = s.para;
        switch (info.kw) {
            case Kw::Par:
                paragraph();
                break;
            case Kw::Line:
                // A line break inside the paragraph: the separator is an ordinary character of the
                // block, so no new block is made and the paragraph format goes on.
                decoded(QChar::LineSeparator);
                break;
            case Kw::Tab:
                decoded(u'\t');
                break;
            case Kw::Char:
                decoded(char16_t(info.arg));
                break;
            case Kw::U: {
                int v = param;
                if (v < 0) v += 65536;
                decoded(v >= 0 && v <= 0xFFFF ? char16_t(v) : char16_t(0xFFFD));
                // Set after the character has been put, so that the skip applies to what follows
                // it.
                ucSkip_ = s.uc;
                break;
            }
            case Kw::Pard:
                // Clears the list fields as well, so a paragraph after \pard is a list item only
                // if the list words are given again.
                para = ParaProps{};
                break;
            case Kw::Plain:
                chr = CharProps{};
                break;
            case Kw::Bold:
                chr.bold = on;
                break;
            case Kw::Italic:
                chr.italic = on;
                break;
            case Kw::Strike:
                chr.strike = on;
                break;
            case Kw::Underline:
                chr.underline = on ? Underline(info.arg) : Underline::None;
                break;
            case Kw::UlNone:
                chr.underline = Underline::None;
                break;
            case Kw::Hidden:
                chr.hidden = on;
                break;
            case Kw::Caps:
                chr.caps = on;
                break;
            case Kw::SmallCaps:
                chr.smallCaps = on;
                break;
            case Kw::Font:
                // Kept at 0 or above, because -1 is reserved for "the \deff font".
                chr.font = hasParam ? std::max(0, param) : 0;
                break;
            case Kw::FontSize:
                chr.halfPoints =
                    hasParam ? clampInt(param, detail::kMinHalfPoints, detail::kMaxHalfPoints) : 24;
                break;
            case Kw::Color:
                // Just the lower end is limited here. Whether the index exists is checked in
                // charFormat(), when the colour is used.
                chr.fg = std::max(0, param);
                break;
            case Kw::Background:
                chr.bg = std::max(0, param);
                break;
            case Kw::Super:
                chr.vpos = on ? 1 : 0;
                break;
            case Kw::Sub:
                chr.vpos = on ? -1 : 0;
                break;
            case Kw::NoSuperSub:
                chr.vpos = 0;
                break;
            case Kw::Align:
                para.align = info.arg;
                break;
            case Kw::LeftIndent:
                para.li = clampInt(param, -detail::kMaxTwips, detail::kMaxTwips);
                break;
            case Kw::RightIndent:
                para.ri = clampInt(param, -detail::kMaxTwips, detail::kMaxTwips);
                break;
            case Kw::FirstIndent:
                para.fi = clampInt(param, -detail::kMaxTwips, detail::kMaxTwips);
                break;
            case Kw::SpaceBefore:
                para.sb = clampInt(param, 0, detail::kMaxTwips);
                break;
            case Kw::SpaceAfter:
                para.sa = clampInt(param, 0, detail::kMaxTwips);
                break;
            case Kw::Ls:
                para.ls = std::max(0, param);
                break;
            case Kw::Ilvl:
                // endParagraph() uses this as an index into ListDef::nfc without checking again,
                // so the clamp here is what keeps it within the array.
                para.ilvl = clampInt(param, 0, detail::kMaxListLevel - 1);
                break;
            case Kw::Deff:
                deff_ = std::max(0, param);
                break;
            case Kw::CodePage:
                docCodePage_ = info.arg;
                break;
            case Kw::AnsiCpg:
                // A missing, zero or negative number leaves the code page as it was.
                if (hasParam && param > 0) docCodePage_ = param;
                break;
            // Numbering words may also stand directly in the text, outside a \pn group; they then
            // act on the current paragraph properties.
            case Kw::PnLevelBullet:
            case Kw::PnLevelBody:
            case Kw::PnLevelCont:
            case Kw::PnLevel:
            case Kw::PnStyle:
                pnWord(para, info, param);
                break;
            default:
                break;  // not kept
        }
    }

    void pnWord(ParaProps& para, const KwInfo& info, int param) {
        switch (info.kw) {
            case Kw::PnLevelBullet:
                para.pn = ListKind::Bullet;
                break;
            case Kw::PnLevelBody:
                // Numbered, but the style may be given before or after this word. A style already
                // set is kept: \pnlcltr\pnlvlbody and \pnlvlbody\pnlcltr both give lower-case
                // letters.
                if (para.pn == ListKind::None || para.pn == ListKind::Bullet)
                    para.pn = ListKind::Decimal;
                break;
            case Kw::PnLevelCont:
                // A continuation paragraph shows no number of its own, so it is read as an
                // ordinary paragraph.
                para.pn = ListKind::None;
                break;
            case Kw::PnLevel:
                // Zero stays possible and means that endParagraph() works the level out from the
                // left indent.
                para.pnLevel = clampInt(param, 0, detail::kMaxListLevel);
                if (para.pn == ListKind::None || para.pn == ListKind::Bullet)
                    para.pn = ListKind::Decimal;
                break;
            case Kw::PnStyle:
                para.pn = ListKind(info.arg);
                break;
            default:
                break;
        }
    }

    // ---- tables

    void fontTableWord(const KwInfo& info, bool hasParam, int param) {
        switch (info.kw) {
            case Kw::Font:
                // A new \f also ends the font before it, if neither a semicolon nor a brace has
                // done so.
                commitFont();
                pendingFont_ = hasParam ? std::max(0, param) : 0;
                pendingFontCp_ = 0;
                fontName_.clear();
                break;
            case Kw::FCharset:
                // \fcharset and \cpg set the same value, so the later of the two wins. They affect
                // the name bytes that come after them.
                if (pendingFont_ >= 0) pendingFontCp_ = detail::codePageForCharset(param);
                break;
            case Kw::Cpg:
                if (pendingFont_ >= 0 && param > 0) pendingFontCp_ = param;
                break;
            case Kw::U: {
                int v = param;
                if (v < 0) v += 65536;
                decoded(v >= 0 && v <= 0xFFFF ? char16_t(v) : char16_t(0xFFFD));
                ucSkip_ = cur().uc;
                break;
            }
            case Kw::Char:
                decoded(char16_t(info.arg));
                break;
            default:
                break;
        }
    }

    void commitFont() {
        // -1 means that no font is being defined. That makes it harmless to call this from the
        // semicolon, the closing brace and the next \f for the same font.
        if (pendingFont_ < 0) return;
        // A full table takes no new numbers, but a number it already holds can still be redefined.
        // The last definition of a number wins.
        if (fonts_.size() < kMaxFonts || fonts_.contains(pendingFont_)) {
            fonts_.insert(pendingFont_,
                          FontEntry{detail::cleanFontName(fontName_), pendingFontCp_});
        }
        pendingFont_ = -1;
        fontName_.clear();
    }

    void commitColor() {
        if (int(colors_.size()) < kMaxColors) {
            // An entry without any component means "automatic" and is stored as an invalid colour,
            // so the indexes still match. In "{\colortbl;\red255\green0\blue0;}" the first
            // semicolon stores the invalid entry 0 and the second stores red as entry 1, which
            // \cf1 then finds.
            colors_.push_back(colorAny_ ? QColor(colorR_, colorG_, colorB_) : QColor());
        }
        colorR_ = colorG_ = colorB_ = 0;
        colorAny_ = false;
    }

    void listTableWord(const KwInfo& info, int param) {
        switch (info.kw) {
            case Kw::List:
                if (int(lists_.size()) < kMaxLists) {
                    lists_.emplace_back();
                    currentList_ = int(lists_.size()) - 1;
                } else {
                    // Past the bound there is no current list, so the words of this list are
                    // ignored and do not alter the last one that was stored.
                    currentList_ = -1;
                }
                currentLevel_ = -1;
                break;
            case Kw::ListLevel:
                // Levels carry no number of their own; their order counts. The counter starts at
                // -1, so the first \listlevel of a list is index 0.
                if (currentList_ >= 0) ++currentLevel_;
                break;
            case Kw::LevelNfc:
                // The counter may run past the levels that are kept, so the index is checked
                // before each write.
                if (currentList_ >= 0 && currentLevel_ >= 0 &&
                    currentLevel_ < detail::kMaxListLevel) {
                    lists_[size_t(currentList_)].nfc[size_t(currentLevel_)] = param;
                }
                break;
            case Kw::ListId:
                if (currentList_ >= 0) {
                    // The position in lists_ is stored, not a pointer, because the vector may move
                    // its elements when it grows. If an id occurs twice, the later list is found.
                    lists_[size_t(currentList_)].id = param;
                    listById_.insert(param, currentList_);
                }
                break;
            default:
                break;
        }
    }

    void listOverrideWord(const KwInfo& info, int param) {
        switch (info.kw) {
            case Kw::ListOverride:
                // Forgets the pair of the previous entry, so an entry that gives just one of the
                // two numbers cannot be completed with an old value.
                overrideListId_ = -1;
                overrideLs_ = -1;
                break;
            case Kw::ListId:
                overrideListId_ = param;
                break;
            case Kw::Ls:
                overrideLs_ = param;
                break;
            default:
                return;
        }
        // Tested after either number, so their order in the entry does not matter.
        if (overrideListId_ >= 0 && overrideLs_ >= 0 && overrides_.size() < kMaxLists) {
            overrides_.insert(overrideLs_, overrideListId_);
        }
    }

    // ---- text

    int codePageOfFont(int font) const {
        auto it = fonts_.constFind(font < 0 ? deff_ : font);
        // Zero stands for a font that is unknown or names no code page; hexEscape() then takes the
        // document's.
        return it == fonts_.constEnd() ? 0 : it->codePage;
    }

    void flushBytes() {
        // Decodes the gathered bytes in one go, since a character may span two: in code page 932
        // the bytes 82 A0 are the one letter U+3042. The characters go to the destination and
        // formatting in force now, so callers flush before they change either.
        if (bytes_.isEmpty()) return;
        decodedText_.clear();
        decoder_.decode(bytesCodePage_, bytes_, decodedText_);
        bytes_.clear();
        for (QChar ch : std::as_const(decodedText_)) decoded(ch.unicode());
    }

    // A character written as itself in the RTF.
    void literal(char16_t c) {
        // Tested first, so a fallback character is gone before it can end a table entry or reach
        // the text.
        if (ucSkip_ > 0) {
            --ucSkip_;
            return;
        }
        State& s = cur();
        s.ignorable = false;
        if (c < 0x20 && c != '\t') return;
        if (c == ';') {
            // Just a literal semicolon ends an entry. One written as \'3b arrives through
            // decoded() and becomes part of the font name.
            if (s.dest == Dest::FontTable) {
                commitFont();
                return;
            }
            if (s.dest == Dest::ColorTable) {
                commitColor();
                return;
            }
        }
        decoded(c);
    }

    // A character of the text (escaped, decoded or literal).
    void decoded(char16_t c) {
        State& s = cur();
        switch (s.dest) {
            case Dest::Text:
                // Hidden text is dropped here, so it neither counts towards the output bound nor
                // starts a paragraph's block.
                if (!s.chr.hidden) putChar(c, s.chr);
                break;
            case Dest::FontTable:
                if (pendingFont_ >= 0 && fontName_.size() < kMaxFontName)
                    fontName_.append(QChar(c));
                break;
            case Dest::ItemText:
                // The start is enough, as isFirstNumber() compares the label with a single
                // character. The bound keeps a long group from using up memory.
                if (itemText_.size() < 16) itemText_.append(QChar(c));
                break;
            case Dest::Generator:
                if (generator_.size() < 16) generator_.append(QChar(c));
                break;
            default:
                break;
        }
    }

    bool room() {
        // More than a test: at the bound it sets done_, which stops the loop in read(). Exactly
        // maxChars units are accepted, and the attempt to add one more ends the reading.
        if (produced_ < limits_.maxChars) return true;
        done_ = true;  // the output bound ends the reading
        return false;
    }

    void putChar(char16_t c, const CharProps& props) {
        // A line feed or carriage return written as a character (\'0a, \u13) is a line break,
        // a CR LF pair one break; the other control characters are not text.
        const bool afterCr = afterCr_;
        afterCr_ = c == '\r';
        if (c == '\n' && afterCr) return;
        if (c == '\n' || c == '\r') c = QChar::LineSeparator;
        if (c < 0x20 && c != '\t') return;
        // QTextDocument's own marks (objects, frames) are not text either; a paragraph
        // separator inside a paragraph is a line break (QTextCursor would split the block).
        if (c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1) return;
        if (c == QChar::ParagraphSeparator) c = QChar::LineSeparator;
        // The bound is tested before startBlock(), so no empty paragraph is made for a character
        // that will not be kept.
        if (done_ || !room()) return;
        if (blockPending_) startBlock();
        // A run has one format. On a change the old text is inserted first, with the properties it
        // was gathered under, and only then are they replaced.
        if (!runOpen_ || !(props == runProps_)) {
            flushRun();
            runProps_ = props;
            runOpen_ = true;
            blockHasText_ = true;
        }
        run_.append(QChar(c));
        // Counts UTF-16 units, so a character beyond the BMP counts as two.
        ++produced_;
    }

    void flushRun() {
        if (!run_.isEmpty()) {
            // A surrogate without its partner becomes U+FFFD.
            const qsizetype n = run_.size();
            char16_t* d = reinterpret_cast<char16_t*>(run_.data());
            for (qsizetype i = 0; i < n; ++i) {
                if (QChar::isHighSurrogate(d[i])) {
                    if (i + 1 < n && QChar::isLowSurrogate(d[i + 1])) {
                        ++i;
                    } else {
                        d[i] = 0xFFFD;
                    }
                } else if (QChar::isLowSurrogate(d[i])) {
                    d[i] = 0xFFFD;
                }
            }
            cursor_.insertText(run_, charFormat(runProps_));
            run_.clear();
        }
        // Makes the next character take its properties afresh through putChar(), even if they are
        // the same as before.
        runOpen_ = false;
    }

    void startBlock() {
        // Empty formats are passed so that the new block does not take over alignment, margins or
        // list membership from the one before. Its real format is set when it ends.
        cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
        blockPending_ = false;
        blockHasText_ = false;
    }

    // \par: ends the current paragraph. The next paragraph's block is made when it gets
    // content, so that the final \par that every writer puts before the closing brace does
    // not leave an empty paragraph behind (as the rich-edit control reads it).
    void paragraph() {
        if (done_ || !room()) return;
        endParagraph();
        blockPending_ = true;
        // A paragraph end counts as one unit of output, so input made up of nothing but \par
        // reaches the bound as well.
        ++produced_;
    }

    void endParagraph() {
        if (blockPending_) startBlock();  // the previous \par ended an empty paragraph
        flushRun();
        // The properties in force at the paragraph's end apply to all of it, even if they were
        // changed in the middle of its text.
        const ParaProps& para = cur().para;
        QTextBlockFormat bf;
        switch (para.align) {
            case 1:
                bf.setAlignment(Qt::AlignHCenter);
                break;
            case 2:
                bf.setAlignment(Qt::AlignRight);
                break;
            case 3:
                bf.setAlignment(Qt::AlignJustify);
                break;
            default:
                bf.setAlignment(Qt::AlignLeft);
                break;
        }
        ListKind kind = ListKind::None;
        int level = 1;
        if (para.ls > 0) {
            int nfc = -1;
            // Two steps: the paragraph's \ls number gives a list id, and the id gives an index in
            // lists_. If no list is found, nfc stays -1 and the paragraph becomes a bullet item.
            const int def = listById_.value(overrides_.value(para.ls, -1), -1);
            if (def >= 0) nfc = lists_[size_t(def)].nfc[size_t(para.ilvl)];
            kind = kindForNfc(nfc);
            // \ilvl counts from 0, the levels used here from 1.
            level = para.ilvl + 1;
        } else if (para.pn != ListKind::None) {
            kind = para.pn;
            // Without \pnlvlN the level comes from the left indent: twice kListIndentTwips gives
            // 2. No indent gives 0, which the clamp below raises to 1.
            level = para.pnLevel > 0 ? para.pnLevel
                                     : int(std::lround(double(para.li) / detail::kListIndentTwips));
        }
        level = std::clamp(level, 1, detail::kMaxListLevel);
        // List items get no margins from the RTF, because the list format's indent already moves
        // them; both together would indent them twice.
        if (kind == ListKind::None) {
            if (para.li) bf.setLeftMargin(para.li / detail::kTwipsPerPixel);
            if (para.ri) bf.setRightMargin(para.ri / detail::kTwipsPerPixel);
            if (para.fi) bf.setTextIndent(para.fi / detail::kTwipsPerPixel);
        }
        if (para.sb) bf.setTopMargin(para.sb / detail::kTwipsPerPixel);
        if (para.sa) bf.setBottomMargin(para.sa / detail::kTwipsPerPixel);
        // Must come before the block joins a list. Qt keeps list membership in the block format,
        // and replacing the format afterwards would take the block out again.
        cursor_.setBlockFormat(bf);
        // An empty paragraph's mark carries its format (its height, and what typing in it
        // gives); in a paragraph with text the text's own formats count.
        if (!blockHasText_) cursor_.setBlockCharFormat(charFormat(cur().chr));

        if (kind == ListKind::None) {
            // A paragraph outside any list ends the open ones, so a list after it starts as a new
            // one.
            openLists_.fill(nullptr);
            itemText_.clear();
            return;
        }
        // Consecutive paragraphs of the same kind and level share one list; a list at a
        // lower level goes on after deeper ones.
        const size_t li = size_t(level - 1);
        // An item closes the lists deeper than itself. With levels 1, 2, 1, 2 the third item
        // continues the first list, while the fourth starts a new list at level 2.
        for (size_t i = li + 1; i < openLists_.size(); ++i) openLists_[i] = nullptr;
        // Lists from different \ls numbers stay apart even if they look the same. -1 stands for
        // \pn numbering and matches no \ls, since those are above 0 here.
        const int key = para.ls > 0 ? para.ls : -1;
        const bool restart = isFirstNumber(kind, itemText_);
        // Used up here, so that the label cannot count for the next paragraph, which may have
        // none.
        itemText_.clear();
        if (openLists_[li] && openKinds_[li] == kind && openKeys_[li] == key &&
            openCounts_[li] < kMaxListItems && !restart) {
            openLists_[li]->add(cursor_.block());
            ++openCounts_[li];
        } else {
            QTextListFormat lf;
            lf.setStyle(styleFor(kind));
            lf.setIndent(level);
            // createList() puts the current block into the new list, so the count starts at 1 and
            // no add() is needed.
            openLists_[li] = cursor_.createList(lf);
            openKinds_[li] = kind;
            openKeys_[li] = key;
            openCounts_[li] = 1;
        }
    }

    void finish() {
        // Tells read() that the closing brace has already ended the document, so the last
        // paragraph is not ended twice.
        finished_ = true;
        // Nothing came after the last \par. That paragraph is already formatted, and ending
        // another one would add an empty block.
        if (blockPending_) {
            flushRun();
            return;
        }
        endParagraph();
    }

    QTextCharFormat charFormat(const CharProps& p) {
        // The last format built is kept together with its properties, so asking again with equal
        // ones skips the lookups and the building.
        if (haveLastFormat_ && p == lastProps_) return lastFormat_;
        QTextCharFormat f;
        auto it = fonts_.constFind(p.font < 0 ? deff_ : p.font);
        // A font number missing from the table falls back to the \deff font. If that is missing
        // too, no family is set and the document's font shows.
        if (it == fonts_.constEnd() && p.font >= 0) it = fonts_.constFind(deff_);
        // Our own writer's \deff font is the document's default font, not a face of the text's
        // own: the text keeps following the document's font.
        if (ownOutput_ && it != fonts_.constEnd() && it.key() == deff_) it = fonts_.constEnd();
        if (it != fonts_.constEnd() && !it->name.isEmpty()) f.setFontFamilies({it->name});
        // Divided by 2.0 to keep half sizes: \fs21 is 10.5 points.
        f.setFontPointSize(p.halfPoints / 2.0);
        if (p.bold) f.setFontWeight(QFont::Bold);
        if (p.italic) f.setFontItalic(true);
        if (p.strike) f.setFontStrikeOut(true);
        switch (p.underline) {
            case Underline::None:
                break;
            case Underline::Single:
                f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
                break;
            case Underline::Dash:
                f.setUnderlineStyle(QTextCharFormat::DashUnderline);
                break;
            case Underline::Dot:
                f.setUnderlineStyle(QTextCharFormat::DotLine);
                break;
            case Underline::DashDot:
                f.setUnderlineStyle(QTextCharFormat::DashDotLine);
                break;
            case Underline::DashDotDot:
                f.setUnderlineStyle(QTextCharFormat::DashDotDotLine);
                break;
            case Underline::Wave:
                f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
                break;
        }
        // Colour 0 is looked up like the others: it is usually the empty entry, whose invalid
        // colour leaves the text in its default colour. An index past the table's end has the same
        // effect.
        if (size_t(p.fg) < colors_.size() && colors_[size_t(p.fg)].isValid())
            f.setForeground(colors_[size_t(p.fg)]);
        // \highlight0 and \cb0 are "no background", whatever the table's first entry is.
        if (p.bg > 0 && size_t(p.bg) < colors_.size() && colors_[size_t(p.bg)].isValid())
            f.setBackground(colors_[size_t(p.bg)]);
        // Both on show as capitals, as Word shows them.
        if (p.caps) {
            f.setFontCapitalization(QFont::AllUppercase);
        } else if (p.smallCaps) {
            f.setFontCapitalization(QFont::SmallCaps);
        }
        if (p.vpos > 0) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        if (p.vpos < 0) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        lastProps_ = p;
        lastFormat_ = f;
        haveLastFormat_ = true;
        return f;
    }

    // Stays at the end of what has been read: text and blocks are added there, and block formats
    // are set on the block it stands in.
    QTextCursor cursor_;
    const RtfLimits limits_;
    int maxDepth_ = 512;

    const char16_t* p_ = nullptr;
    const char16_t* end_ = nullptr;
    std::vector<State> stack_;
    int overflow_ = 0;  // ignored braces open beyond the nesting bound
    int skipFrom_ = 0;  // the ignored brace (by its overflow_) that opened a skipped group
    Dest savedDest_ = Dest::Text;  // the deepest group's destination before that
    bool done_ = false;
    bool afterCr_ = false;  // the last character put was a carriage return
    bool finished_ = false;
    int ucSkip_ = 0;

    // Used for bytes whose font is unknown or names no code page; \ansi, \mac, \pc, \pca and
    // \ansicpg change it.
    int docCodePage_ = 1252;
    int deff_ = 0;
    QHash<int, FontEntry> fonts_;
    // Number of the font being defined, -1 between definitions. Characters met while it is -1 are
    // not taken into a name.
    int pendingFont_ = -1;
    int pendingFontCp_ = 0;
    QString fontName_;
    std::vector<QColor> colors_;
    int colorR_ = 0, colorG_ = 0, colorB_ = 0;
    // Whether the current entry named a component. It tells black, given as three zeros, from an
    // entry left empty.
    bool colorAny_ = false;
    std::vector<ListDef> lists_;
    int currentList_ = -1;
    int currentLevel_ = -1;
    QHash<int, int> listById_;   // \listid -> index in lists_
    QHash<int, int> overrides_;  // \ls -> \listid
    int overrideListId_ = -1;
    int overrideLs_ = -1;

    detail::CodePageDecoder decoder_;
    // Bytes from \'xx escapes waiting to be decoded together, all in the code page bytesCodePage_.
    QByteArray bytes_;
    int bytesCodePage_ = 1252;
    // A member so that its buffer can be reused by each flushBytes().
    QString decodedText_;
    QString itemText_;        // the paragraph's {\pntext} or {\listtext}
    QString generator_;       // the text of {\*\generator}, its start
    bool ownOutput_ = false;  // written by our own writer (toRtf)

    // Text gathered but not yet in the document. It is inserted in one piece with the format of
    // runProps_, which is much cheaper than inserting single characters.
    QString run_;
    CharProps runProps_;
    bool runOpen_ = false;
    // Characters and paragraph ends produced so far, measured against limits_.maxChars.
    qsizetype produced_ = 0;
    // A paragraph has ended and the block for the next one does not exist yet; startBlock() makes
    // it when content or another paragraph end comes.
    bool blockPending_ = false;
    // Whether text was put into the current block. If not, endParagraph() sets the block's own
    // character format.
    bool blockHasText_ = false;
    // The list open at each level, indexed by level - 1 and null where none is. The document owns
    // the lists. The three arrays below go with it and mean something only where the pointer is
    // set.
    std::array<QTextList*, detail::kMaxListLevel> openLists_{};
    std::array<ListKind, detail::kMaxListLevel> openKinds_{};
    std::array<int, detail::kMaxListLevel> openKeys_{};
    std::array<int, detail::kMaxListLevel> openCounts_{};

    CharProps lastProps_;
    QTextCharFormat lastFormat_;
    bool haveLastFormat_ = false;
};

// "{\rtf" or "{\urtf" after optional white space: where the RTF begins, or -1.
qsizetype rtfStart(const QString& text) {
    // Tells RTF from plain text by its opening. White space before the brace is allowed, and the
    // returned position lets fromRtf() start the reader at the brace itself.
    qsizetype i = 0;
    while (i < text.size() &&
           (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    const QStringView rest = QStringView(text).mid(i);
    if (rest.startsWith(u"{\\rtf") || rest.startsWith(u"{\\urtf")) return i;
    return -1;
}

}  // namespace

// Reads with the default limits.
bool fromRtf(QTextDocument& doc, const QString& rtf) { return fromRtf(doc, rtf, RtfLimits{}); }

// Replaces the document's content. Text that does not begin as RTF is still inserted, as plain
// text, and the result is then false; true means that the RTF reader ran, even if the input was
// cut short.
bool fromRtf(QTextDocument& doc, const QString& rtf, const RtfLimits& limits) {
    // Loading is not a step the user can undo, and recording it would cost memory. Switching undo
    // off also drops the history of the old content; the setting itself is put back at the end.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    const qsizetype start = rtfStart(rtf);
    bool ok = false;
    if (start < 0) {
        doc.clear();
        QTextCursor c(&doc);
        c.beginEditBlock();
        // The same bound as for RTF applies to plain text. A negative limit is raised to 0,
        // because left() would take a negative count as "the whole string".
        c.insertText(rtf.left(std::max<qsizetype>(0, limits.maxChars)));
        SplitLongParagraphs(doc);
        c.endEditBlock();
    } else {
        // Cleared before the reader is made: it builds the first paragraph in the one empty block
        // that clear() leaves and makes further blocks after that.
        doc.clear();
        Reader reader(doc, limits);
        const char16_t* data = reinterpret_cast<const char16_t*>(rtf.constData());
        reader.read(data + start, data + rtf.size());
        ok = true;
    }
    doc.setUndoRedoEnabled(undo);
    return ok;
}

}  // namespace mv::richtext
