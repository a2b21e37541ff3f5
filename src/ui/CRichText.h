#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QTextEdit>
#include <QVariant>

#include "ui/CRichTextFont.h"

class QPagedPaintDevice;

// The rich-text body of the journal views and the import preview.
// change fires for changes the user makes (typing, pasting, cutting, undo, dropping), never for
// what the program sets through this class, except while it handles a key press of the user.
// Pasted rich text comes in as text and formatting; pictures in it are left out, and
// pastedImagesDropped says so.
// keyPress passes the character code of a key the user presses (9 Tab, 13 Enter, 8 Backspace,
// 27 Escape, otherwise the character); a handler may set it to 0 to swallow the key or to
// another code to type that instead. With a handler connected, Tab and Enter are left to it.
// The Sel... getters return a 16-bit value: -1 when all of the selection has the property,
// 0 when none of it has, 2 when it is mixed. Alignment: 0 left, 1 right, 2 centre, -1 mixed or
// another alignment.
class CRichText : public QTextEdit {
    Q_OBJECT
public:
    explicit CRichText(QWidget* parent = nullptr);

    void SetBackColor(long color);  // 0x00BBGGRR
    void SetBulletIndent(float points);
    void SetEnabled(bool on) { setEnabled(on); }
    CRichTextFont GetFont() const;
    void SetFont(const CRichTextFont& font);
    void SetHideSelection(bool hide);
    QWidget* GetHWnd() { return this; }
    void SetMaxLength(long chars);

    QVariant GetSelAlignment() const;
    void SetSelAlignment(const QVariant& value);
    QVariant GetSelBold() const;
    void SetSelBold(const QVariant& value);
    QVariant GetSelItalic() const;
    void SetSelItalic(const QVariant& value);
    QVariant GetSelStrikeThrough() const;
    void SetSelStrikeThrough(const QVariant& value);
    QVariant GetSelUnderline() const;
    void SetSelUnderline(const QVariant& value);
    QVariant GetSelBullet() const;
    void SetSelBullet(const QVariant& value);
    void SetSelColor(const QVariant& color);  // 0x00BBGGRR
    void SetSelFontName(const QVariant& face);
    void SetSelFontSize(const QVariant& points);

    void SetSelStart(long start);
    void SetSelLength(long length);
    QString GetSelText() const;
    void SetSelText(const QString& text);
    void SetText(const QString& text);
    QString GetRtfText() const;
    void SetRtfText(const QString& rtf);

    // Prints the whole body on the device (a printer in place of the device context).
    void PrintToDC(QPagedPaintDevice* device, const QVariant& flags = QVariant());

signals:
    void change();
    void keyPress(short& keyAscii);
    // Pasted rich text held pictures, which the body cannot keep: they were left out.
    void pastedImagesDropped();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    friend class CodeEdit;
    long length() const;
    long roomLeft() const;
    void insertPasted(const QMimeData* source);
    void onContentsChange(int pos, int removed, int added);

    long m_maxLength = 0;  // 0: no limit of our own
    int m_codeDepth = 0;
    int m_keyDepth = 0;
    short m_charset = 0;
    bool m_hideSelection = false;
    QPalette m_shownPalette;
};
