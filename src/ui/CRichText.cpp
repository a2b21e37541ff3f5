/*
 * Turns a QTextEdit into a rich text body driven by selection properties, with tri-state values, a
 * length limit and a filter on typed keys. Setters open a CodeEdit guard around their edits, and
 * onContentsChange reads its depth to tell the program's edits from the user's, so that change
 * reports the latter. Typed keys, input method text and pastes each ask roomLeft before they
 * insert, while text set by the program is not measured. Loading and pasting go through the
 * mv::richtext helpers, which convert RTF and cut long paragraphs.
 */
#include "ui/CRichText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QPagedPaintDevice>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <vector>

#include "platform/richtext/Rtf.h"

namespace {

// The low byte is red: 0xFF8000 gives red 0, green 128, blue 255.
QColor fromColorRef(long c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

constexpr qint16 kAll = -1;
constexpr qint16 kNone = 0;
constexpr qint16 kMixed = 2;

// Three bold runs and one plain give kMixed; two counts of zero give kNone.
QVariant tri(int yes, int no) {
    if (yes && no) return QVariant::fromValue<qint16>(kMixed);
    return QVariant::fromValue<qint16>(yes ? kAll : kNone);
}

// Any value but 0 is on, so writing a kMixed state back switches the attribute on for the whole
// selection.
bool isOn(const QVariant& v) { return v.value<qint16>() != 0; }

// The pair must go first: "a\r\nb" becomes "a\nb", while replacing the lone \r first would leave
// two line breaks.
QString normalisedLines(QString s) {
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

// Each char format of the selection, or the typing format when nothing is selected.
template <class Pred>
QVariant charState(const QTextEdit* edit, Pred has) {
    const QTextCursor c = edit->textCursor();
    // With nothing selected one of the two counts is 1 and the other 0, so the answer is never
    // kMixed.
    if (!c.hasSelection()) return tri(has(c.charFormat()), !has(c.charFormat()));
    const int s = c.selectionStart(), e = c.selectionEnd();
    int yes = 0, no = 0;
    for (QTextBlock b = edit->document()->findBlock(s); b.isValid() && b.position() < e;
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // The selection is the half-open range s to e. For 3 to 7, a run ending at 3 and a run
            // starting at 7 are both left out.
            if (f.position() + f.length() <= s || f.position() >= e) continue;
            (has(f.charFormat()) ? yes : no)++;
        }
    }
    // A selection of nothing but paragraph breaks holds no fragments, so the typing format answers
    // for it.
    if (!yes && !no) return tri(has(c.charFormat()), !has(c.charFormat()));
    return tri(yes, no);
}

// Visits whole blocks, both ends included: the cursor's block when nothing is selected, and also a
// last block of which the selection reaches just the start.
template <class Fn>
void forSelectedBlocks(const QTextEdit* edit, Fn fn) {
    const QTextCursor c = edit->textCursor();
    QTextBlock b = edit->document()->findBlock(c.selectionStart());
    const QTextBlock last = edit->document()->findBlock(c.selectionEnd());
    for (; b.isValid(); b = b.next()) {
        fn(b);
        if (b == last) break;
    }
}

// Numbered lists are lists too but do not count, so SetSelBullet leaves them alone when it removes
// bullets.
bool isBullet(const QTextBlock& b) {
    const QTextList* list = b.textList();
    if (!list) return false;
    const auto style = list->format().style();
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

}  // namespace

// Marks the changes made inside as the program's own.
class CodeEdit {
public:
    // A depth and not a flag, so guards may nest: the edits count as the program's until the
    // outermost one ends.
    explicit CodeEdit(CRichText* e) : m_e(e) { ++m_e->m_codeDepth; }
    ~CodeEdit() { --m_e->m_codeDepth; }

private:
    // Not owned; the destructor writes through it, so the widget must outlive the guard.
    CRichText* m_e;
};

CRichText::CRichText(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
    // Tab has to arrive as a key, since keyPressEvent reports it with code 9.
    setTabChangesFocus(false);
    // Tied to the document present now. SetText and SetRtfText refill that same document; one put
    // in by setDocument would not be listened to.
    connect(document(), &QTextDocument::contentsChange, this, &CRichText::onContentsChange);
}

void CRichText::onContentsChange(int, int removed, int added) {
    if (removed == 0 && added == 0) return;
    // During a keyPress handler m_keyDepth is above 0, so even edits made there through the
    // guarded setters are reported as the user's.
    if (m_codeDepth > 0 && m_keyDepth == 0) return;
    emit change();
}

// Qt counts the final paragraph separator as a character, so an empty document has a count of 1
// and a length of 0.
long CRichText::length() const { return document()->characterCount() - 1; }

// The selection counts as free because an insert replaces it: limit 100, length 98 and 5 selected
// leave 7. The result is negative when the program has set a text longer than the limit.
long CRichText::roomLeft() const {
    if (m_maxLength <= 0) return LONG_MAX;
    const QTextCursor c = textCursor();
    return m_maxLength - (length() - (c.selectionEnd() - c.selectionStart()));
}

void CRichText::SetBackColor(long color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, fromColorRef(color));
    setPalette(p);
    m_shownPalette.setColor(QPalette::Base, fromColorRef(color));
}

void CRichText::SetBulletIndent(float points) {
    if (points < 0) return;
    CodeEdit code(this);
    // Points become pixels: 36 points at 96 dpi make 48. The width is the document's, so existing
    // lists move as well.
    document()->setIndentWidth(points * logicalDpiX() / 72.0);
}

CRichTextFont CRichText::GetFont() const { return CRichTextFont(font(), m_charset); }

void CRichText::SetFont(const CRichTextFont& f) {
    CodeEdit code(this);
    // The widget's font is the document's default: text without a face of its own follows it.
    setFont(f.font());
    // QFont has no character set, so it is kept beside the font for GetFont to hand back.
    m_charset = f.charset();
}

void CRichText::SetHideSelection(bool hide) {
    // Hiding twice would save the already hidden colours as the ones to restore.
    if (hide == m_hideSelection) return;
    m_hideSelection = hide;
    QPalette p = palette();
    if (hide) {
        m_shownPalette = p;
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            // The selection stays in place but is drawn in the colours of ordinary text.
            p.setColor(group, QPalette::Highlight, p.color(group, QPalette::Base));
            p.setColor(group, QPalette::HighlightedText, p.color(group, QPalette::Text));
        }
    } else {
        // Just these two roles are restored, so other palette changes made while the selection was
        // hidden survive.
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::Highlight,
                       m_shownPalette.color(group, QPalette::Highlight));
            p.setColor(group, QPalette::HighlightedText,
                       m_shownPalette.color(group, QPalette::HighlightedText));
        }
    }
    setPalette(p);
}

// A negative limit becomes 0, which roomLeft takes as no limit. Text already in the body is not
// cut.
void CRichText::SetMaxLength(long chars) { m_maxLength = qMax(0L, chars); }

QVariant CRichText::GetSelAlignment() const {
    // -2 means no block seen yet; -1 means mixed, or an alignment other than the three, such as
    // justified.
    int value = -2;
    forSelectedBlocks(this, [&](const QTextBlock& b) {
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        int v = -1;
        if (a == Qt::AlignLeft || a == Qt::AlignLeading || a == (Qt::AlignLeft | Qt::AlignAbsolute))
            v = 0;
        else if (a == Qt::AlignRight || a == Qt::AlignTrailing ||
                 a == (Qt::AlignRight | Qt::AlignAbsolute))
            v = 1;
        else if (a == Qt::AlignHCenter)
            v = 2;
        // Once -1, the value stays -1: left, right, left goes 0, -1, -1.
        value = value == -2 || value == v ? v : -1;
    });
    return QVariant::fromValue<qint16>(qint16(value == -2 ? 0 : value));
}

void CRichText::SetSelAlignment(const QVariant& value) {
    const qint16 v = value.value<qint16>();
    // The -1 that GetSelAlignment gives for mixed blocks can be written back without changing
    // them.
    if (v < 0 || v > 2) return;
    CodeEdit code(this);
    setAlignment(v == 0 ? Qt::AlignLeft : v == 1 ? Qt::AlignRight : Qt::AlignHCenter);
}

QVariant CRichText::GetSelBold() const {
    return charState(this,
                     [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; });
}

void CRichText::SetSelBold(const QVariant& value) {
    CodeEdit code(this);
    // The format carries the weight alone, so the merge keeps face, size and colour. With no
    // selection it alters the typing format.
    QTextCharFormat f;
    f.setFontWeight(isOn(value) ? QFont::Bold : QFont::Normal);
    mergeCurrentCharFormat(f);
}

QVariant CRichText::GetSelItalic() const {
    return charState(this, [](const QTextCharFormat& f) { return f.fontItalic(); });
}

void CRichText::SetSelItalic(const QVariant& value) {
    CodeEdit code(this);
    QTextCharFormat f;
    f.setFontItalic(isOn(value));
    mergeCurrentCharFormat(f);
}

QVariant CRichText::GetSelStrikeThrough() const {
    return charState(this, [](const QTextCharFormat& f) { return f.fontStrikeOut(); });
}

void CRichText::SetSelStrikeThrough(const QVariant& value) {
    CodeEdit code(this);
    QTextCharFormat f;
    f.setFontStrikeOut(isOn(value));
    mergeCurrentCharFormat(f);
}

QVariant CRichText::GetSelUnderline() const {
    return charState(this, [](const QTextCharFormat& f) { return f.fontUnderline(); });
}

void CRichText::SetSelUnderline(const QVariant& value) {
    CodeEdit code(this);
    QTextCharFormat f;
    f.setFontUnderline(isOn(value));
    mergeCurrentCharFormat(f);
}

QVariant CRichText::GetSelBullet() const {
    int yes = 0, no = 0;
    forSelectedBlocks(this, [&](const QTextBlock& b) { (isBullet(b) ? yes : no)++; });
    return tri(yes, no);
}

void CRichText::SetSelBullet(const QVariant& value) {
    CodeEdit code(this);
    QTextCursor c = textCursor();
    // Makes the whole change a single undo step.
    c.beginEditBlock();
    if (isOn(value)) {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        lf.setIndent(1);
        c.createList(lf);
    } else {
        // The blocks are gathered first, so the walk does not run over blocks whose list is being
        // changed.
        QList<QTextBlock> blocks;
        forSelectedBlocks(this, [&](const QTextBlock& b) { blocks.append(b); });
        for (const QTextBlock& b : blocks) {
            if (!isBullet(b)) continue;
            // Copied before the removal, because QTextList::remove adds the list's indent to the
            // block; setting the copy afterwards brings back the paragraph's own indent.
            QTextBlockFormat bf = b.blockFormat();
            b.textList()->remove(b);
            // The copy still names the old list and would put the block back into it.
            bf.setObjectIndex(-1);
            QTextCursor bc(b);
            bc.setBlockFormat(bf);
        }
    }
    c.endEditBlock();
}

void CRichText::SetSelColor(const QVariant& color) {
    CodeEdit code(this);
    setTextColor(fromColorRef(color.toLongLong()));
}

void CRichText::SetSelFontName(const QVariant& face) {
    const QString name = face.toString();
    if (name.isEmpty()) return;
    CodeEdit code(this);
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    mergeCurrentCharFormat(f);
}

void CRichText::SetSelFontSize(const QVariant& points) {
    const double size = points.toDouble();
    // Text that is no number converts to 0 and is ignored here too.
    if (size <= 0) return;
    CodeEdit code(this);
    setFontPointSize(size);
}

void CRichText::SetSelStart(long start) {
    QTextCursor c = textCursor();
    // Moving without KeepAnchor drops the selection, so SetSelStart has to come before
    // SetSelLength.
    c.setPosition(int(qBound(0L, start, length())));
    setTextCursor(c);
}

void CRichText::SetSelLength(long len) {
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    // With start 4 and a text of 10, a length of 100 selects up to 10; a negative length selects
    // nothing.
    c.setPosition(int(qBound(long(start), start + qMax(0L, len), length())),
                  QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString CRichText::GetSelText() const {
    const QTextCursor c = textCursor();
    return mv::richtext::PlainTextBetween(*document(), c.selectionStart(), c.selectionEnd());
}

void CRichText::SetSelText(const QString& text) {
    CodeEdit code(this);
    QTextCursor c = textCursor();
    c.insertText(normalisedLines(text));
    // The cursor is a copy; handing it back puts the caret behind the new text.
    setTextCursor(c);
}

void CRichText::SetText(const QString& text) {
    CodeEdit code(this);
    // As setPlainText does, with the long paragraphs cut before the document is laid out.
    QTextDocument* doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    // Switching undo off also clears its history, so undo cannot bring back the text that was here
    // before.
    doc->setUndoRedoEnabled(false);
    doc->clear();
    QTextCursor c(doc);
    c.beginEditBlock();
    c.insertText(normalisedLines(text));
    mv::richtext::SplitLongParagraphs(*doc);
    c.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    c.movePosition(QTextCursor::Start);
    setTextCursor(c);
}

QString CRichText::GetRtfText() const { return mv::richtext::toRtf(*document()); }

void CRichText::SetRtfText(const QString& rtf) {
    CodeEdit code(this);
    mv::richtext::fromRtf(*document(), rtf);
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::Start);
    setTextCursor(c);
}

void CRichText::PrintToDC(QPagedPaintDevice* device, const QVariant&) {
    if (device) document()->print(device);
}

void CRichText::keyPressEvent(QKeyEvent* e) {
    short code = 0;
    switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            code = 9;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            code = 13;
            break;
        case Qt::Key_Backspace:
            code = 8;
            break;
        case Qt::Key_Escape:
            code = 27;
            break;
        default:
            // Only a single UTF-16 unit counts as a character; longer text leaves code at 0.
            if (e->text().size() == 1) code = short(e->text().at(0).unicode());
            break;
    }
    // The standard edit keys are the body's own: it takes them before the menu's shortcuts do
    // (a shortcut override), and on X11 their control character is no key to type either.
    for (const QKeySequence::StandardKey k :
         {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
          QKeySequence::Redo, QKeySequence::SelectAll}) {
        // These keys raise no keyPress. A paste still meets the length limit, in insertPasted.
        if (e->matches(k)) {
            QTextEdit::keyPressEvent(e);
            return;
        }
    }
    // A control chord (Ctrl+I, Ctrl+M, ...) carries a control character on X11; it is a
    // command key that no shortcut took (its command is disabled), not a tab or a line to type.
    const Qt::KeyboardModifiers chord = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (chord && code > 0 && code < 32 && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab &&
        e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter && e->key() != Qt::Key_Backspace &&
        e->key() != Qt::Key_Escape) {
        e->ignore();
        return;
    }
    if (code == 0) {  // no character: arrows, function keys
        QTextEdit::keyPressEvent(e);
        return;
    }
    const bool handled = isSignalConnected(QMetaMethod::fromSignal(&CRichText::keyPress));
    short key = code;
    // A handler may delete this widget; after that no member may be touched, not even to lower
    // m_keyDepth.
    QPointer<CRichText> self(this);
    ++m_keyDepth;
    emit keyPress(key);
    if (!self) return;
    --m_keyDepth;
    e->accept();
    // A handler that sets the key to 0 swallows it.
    if (key == 0) return;

    // Characters above 0x7FFF are negative as a short: 0xFF21 is -223, and the cast back restores
    // it before the comparison with 32.
    const ushort k = ushort(key);
    const bool inserts = k >= 32 || k == 9 || k == 13;
    if (key == code) {
        if (handled && (code == 9 || code == 13)) return;  // the handler did what they do
        // Backspace is not an insert, so it still works when the body is full.
        if (inserts && e->text().size() > roomLeft()) {
            QApplication::beep();
            return;
        }
        QTextEdit::keyPressEvent(e);
        return;
    }
    // The handler typed another character in place of the key.
    if (!inserts || isReadOnly()) return;
    if (roomLeft() < 1) {
        QApplication::beep();
        return;
    }
    // A cursor ignores the widget's read-only state, hence the test above. No CodeEdit is opened,
    // so change fires as for a typed key.
    QTextCursor c = textCursor();
    if (k == 13)
        c.insertBlock();
    else
        c.insertText(QString(QChar(k)));
    setTextCursor(c);
}

void CRichText::inputMethodEvent(QInputMethodEvent* e) {
    // Text still being composed has an empty commit string and passes; the limit applies when it
    // is committed, and then to the whole string.
    if (!e->commitString().isEmpty() && e->commitString().size() > roomLeft()) {
        QApplication::beep();
        e->accept();
        return;
    }
    QTextEdit::inputMethodEvent(e);
}

QMimeData* CRichText::createMimeDataFromSelection() const {
    // Other programs get the words, not our formatting.
    auto* data = new QMimeData;
    // No HTML is offered, so a copy pasted back into this body arrives as plain text too.
    data->setText(GetSelText());
    return data;
}

void CRichText::insertFromMimeData(const QMimeData* source) {
    if (!source) return;
    // One edit with the cutting of long paragraphs (see SplitLongParagraphs): the document is
    // laid out once, in short blocks, and one undo takes the paste back.
    QTextCursor edit = textCursor();
    // Taken before the paste, which replaces the selection; the cutting then starts at the first
    // pasted character.
    const int from = edit.selectionStart();
    edit.beginEditBlock();
    // Its edits go through other cursors but join this edit block, because the block belongs to
    // the document.
    insertPasted(source);
    mv::richtext::SplitLongParagraphs(*document(), from);
    edit.endEditBlock();
}

void CRichText::insertPasted(const QMimeData* source) {
    // Read before anything is inserted, while the selection to be replaced still counts as room.
    const long room = roomLeft();
    const QString text = normalisedLines(source->text());
    if (text.size() <= room) {
        if (!source->hasHtml() || !acceptRichText()) {
            QTextEdit::insertFromMimeData(source);
            return;
        }
        // Rich text comes in as the body can store it: text and formatting. Images and link
        // targets have no place in the stored memo, so they are left out here rather than
        // lost on the next save.
        QTextDocument pasted;
        pasted.setHtml(source->html());
        std::vector<std::pair<int, int>> images;
        for (QTextBlock b = pasted.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                if (frag.charFormat().isImageFormat())
                    images.emplace_back(frag.position(), frag.length());
            }
        // Last to first, so the stored positions stay right: with images at 3 and 10, removing the
        // first would move the second to 9.
        for (auto r = images.rbegin(); r != images.rend(); ++r) {
            QTextCursor c(&pasted);
            c.setPosition(r->first);
            c.setPosition(r->first + r->second, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        QTextCursor all(&pasted);
        all.select(QTextCursor::Document);
        // Merged over everything, it clears the link properties and leaves the rest of the
        // formatting.
        QTextCharFormat noLink;
        noLink.setAnchor(false);
        noLink.setAnchorHref(QString());
        all.mergeCharFormat(noLink);
        textCursor().insertFragment(QTextDocumentFragment(&pasted));
        // Raised once per paste, however many images went, and while the caller's edit block is
        // still open.
        if (!images.empty()) emit pastedImagesDropped();
        return;
    }
    if (room <= 0) {
        QApplication::beep();
        return;
    }
    // What does not fit whole goes in cut and without formatting: with room for 10, a text of 25
    // gives its first 10 characters.
    textCursor().insertText(text.left(int(room)));
}
