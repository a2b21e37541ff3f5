#pragma once

#include <QFont>
#include <QString>

// The font object of the rich-text body: taken with CRichText::GetFont, changed, and handed
// back with CRichText::SetFont.
class CRichTextFont {
public:
    CRichTextFont() = default;
    explicit CRichTextFont(const QFont& font, short charset = 0)
        : m_font(font), m_charset(charset) {}

    void SetName(const QString& face);
    // Weight on the 0..1000 scale of font descriptions (400 normal, 700 bold; 0 normal).
    void SetWeight(short weight);
    // Text here is Unicode whatever the character set; the value is kept and handed back.
    void SetCharset(short charset) { m_charset = charset; }

    const QFont& font() const { return m_font; }
    short charset() const { return m_charset; }

private:
    QFont m_font;
    short m_charset = 0;
};
