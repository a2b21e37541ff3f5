#pragma once
// Internal to platform/richtext: the single-byte and multi-byte code pages of RTF's \'xx
// escapes (\ansicpg, \fcharset, \cpg).
#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

class QStringDecoder;

namespace mv::richtext::detail {

// Windows code page of a font's \fcharset (ANSI_CHARSET 0 is cp1252); 0 when the charset says
// "the document's code page" (DEFAULT and SYMBOL charsets, and unknown values).
int codePageForCharset(int charset);

// cp1252 byte for a Unicode character, or -1 when cp1252 has none (used for the writer's
// ANSI fallback of \uN).
int cp1252ByteFor(char16_t c);

// Decodes bytes of a Windows code page. cp1252 and Latin-1 (28591) are decoded by our own
// tables; the others through Qt's codecs (QStringDecoder, ICU) when Qt knows them. The Mac code
// pages that ICU has no table for are read through the code page of their script and encoding
// (Mac Japanese as Shift-JIS with Apple's five single bytes of its own, Mac Korean as EUC-KR,
// the Mac Chinese pages as GB2312 and Big5, Mac Hebrew as cp1255, Mac Arabic as ISO-8859-6, Mac
// Thai as TIS-620, the Mac Roman variants as Mac Roman); any other code page that Qt does not
// know is read as cp1252. Decoders are made once per code page and kept.
class CodePageDecoder {
public:
    CodePageDecoder();
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    // Appends the decoded text of bytes to out.
    void decode(int codePage, const QByteArray& bytes, QString& out);

private:
    QStringDecoder* decoderFor(int codePage);
    void decodeMacJapanese(const QByteArray& bytes, QString& out);
    QHash<int, std::shared_ptr<QStringDecoder>> decoders_;  // null entry: not known, use cp1252
};

}  // namespace mv::richtext::detail
