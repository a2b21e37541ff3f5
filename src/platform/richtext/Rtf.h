#pragma once
// RTF reader and writer over QTextDocument (DESIGN.md section 3: the Rich Textbox control's
// GetRtfText / SetRtfText; section 9: the reader bounds its nesting, numbers and output).
//
// What is kept, both ways: font faces (font table), sizes (half points), text colours and
// highlight colours (colour table), bold, italic, underline (single and the dashed, dotted and
// wave kinds), strikethrough, capitals and small capitals (\caps, \scaps: the font's
// capitalization), superscript and subscript, paragraph alignment (left, centre,
// right, justified), paragraph margins and first-line indent, bulleted and numbered
// paragraphs (QTextList), tabs, line breaks (QChar::LineSeparator <-> \line), paragraph breaks
// (blocks <-> \par) and all of Unicode (\uN with \uc1 and an ANSI fallback; characters outside
// the BMP as two \u surrogates).
//
// Characters that are not text, both ways (what the user sees once a body is stored): tab is
// kept (\tab); a line feed, a carriage return, a CR LF pair, U+2028 and U+2029 are line
// breaks (blocks <-> \par; inside a paragraph \line); NUL and the other C0 control
// characters (U+0001 to U+001F but tab, LF and CR) are dropped, as are QTextDocument's object
// and frame marks (U+FFFC, U+FDD0, U+FDD1); a surrogate without its partner becomes U+FFFD.
// DEL and the C1 controls (U+007F to U+009F) are kept as characters.
//
// A body's paragraphs may be cut into several blocks (SplitLongParagraphs above); the writer
// joins them again.
//
// Lists: a bullet paragraph is written as the rich-edit controls write it
// ({\pntext\f<Symbol>\'b7\tab}{\*\pn\pnlvlblt...}\fi-360\li<720 a level>), a numbered one with
// \pnlvlbody and its shown number in {\pntext}; the reader also takes Word's \ls lists (its
// \listtable). Consecutive list paragraphs of one kind and level are read as one QTextList; a
// numbered paragraph that shows the first number ("1.", "a.") starts a new one, and so does every
// 129th item (QTextList costs O(n^2) in its items to build; bullets look the same, a numbering
// starts again).
#include <QString>
#include <QtGlobal>

class QTextCursor;
class QTextDocument;

namespace mv::richtext {

// Long paragraphs. QTextDocument lays a paragraph out whole, again after every change to it,
// so a paragraph of a million characters freezes the editor for seconds at each key. Such a
// paragraph is kept as several blocks of at most kLongParagraphChars characters (cut after a
// blank where one is near); every block after the first carries kContinuesParagraph as its
// userState. toRtf writes them as one paragraph, so what is stored is what was typed.
inline constexpr int kLongParagraphChars = 4096;
inline constexpr int kContinuesParagraph = 0x4D560001;

// Cuts the long paragraphs of the document from block position `from` on. Run it inside the
// caller's edit block, so the document is laid out once, in short blocks. List items are left
// whole.
void SplitLongParagraphs(QTextDocument& doc, int from = 0);

// The text from start to end as plain text: a line feed between paragraphs, none where a
// block only continues its paragraph.
QString PlainTextBetween(const QTextDocument& doc, int start, int end);

// Bounds of the reader. Every bound is enforced in one pass over the input: reading is O(n)
// in the length of the input whatever its content.
struct RtfLimits {
    // Group nesting kept track of. Braces nested deeper than this are ignored (their text is
    // still read, with the formatting of the deepest group kept); a destination opened there
    // ({\*\htmltag ...}, {\fonttbl ...}) is skipped up to its own closing brace, and the text
    // after it is read again.
    int maxDepth = 512;
    // Characters the reader puts into the document (text, tabs, line and paragraph breaks).
    // The journals' memo holds at most 10,240,000 characters; the reader never produces more
    // than this and stops reading once the bound is reached (what was read so far stays).
    qsizetype maxChars = 10240000;
};

// The whole document as RTF.
// Deterministic: the same document (the same text with the same formats) always gives the same
// bytes, whatever the order in which its formats were created. The result is 7-bit ASCII:
// everything else is written as \uN followed by a cp1252 fallback (\'xx) or "?" (as \'3f).
// The output is not bounded: the caller (the memo column) refuses what is too long.
// The font table's first font (\f0, the \deff) is the document's default font; text without a
// font face of its own is written in it, text without a size in the default font's size. \f0
// bears the default font's name when that font was chosen for the document (its family set,
// QFont::resolveMask); a document left with the machine's font gets a nameless \f0, so that
// text without a face gets none in the file either. The reader, given what toRtf wrote, reads
// \f0 text back without a face of its own.
QString toRtf(const QTextDocument& doc);

// Replaces doc's content with the RTF (the undo history is cleared, the document's own
// default font is left as it is). Text whose font the RTF does not name (no font table, or a
// nameless font) gets no font face of its own: it shows in the document's default font.
// Loads what it can from malformed input (unbalanced braces, truncated text, huge numbers,
// unknown control words, binary data) and never fails on it: returns true whenever the text is
// RTF, that is, it begins (after optional white space) with "{\rtf" (or "{\urtf").
// When it is not RTF at all, returns false and doc holds the text as plain text (cut to
// limits.maxChars), as the rich-edit control does when it is given such a text; an empty
// string thus leaves doc empty.
bool fromRtf(QTextDocument& doc, const QString& rtf);
bool fromRtf(QTextDocument& doc, const QString& rtf, const RtfLimits& limits);

}  // namespace mv::richtext
