/*
 * Turns bytes in a named charset into text. DecodeCharset tries iconv under the given name; when
 * the name is unknown or some byte does not fit, it goes through fallback: strict UTF-8, then
 * Windows-1252, then Latin-1, which takes any byte.
 */
#include "platform/mailstore/Charset.h"

#include <iconv.h>

#include <QStringDecoder>
#include <cerrno>

namespace mv::mailstore {

namespace {

// Through iconv, which knows the legacy charsets mail and cards are written in.
bool viaIconv(const QByteArray& bytes, const QByteArray& charset, QString* out) {
    iconv_t cd = iconv_open("UTF-8", charset.constData());
    if (cd == iconv_t(-1)) return false;
    QByteArray result;
    result.resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* outPtr = result.data();
    size_t outLeft = size_t(result.size());
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            // The output ran out of room: the buffer doubles, and since resize may move it, outPtr
            // is rebuilt from the offset already used. Any other error gives up the whole
            // conversion.
            if (errno == E2BIG) {
                const qsizetype used = outPtr - result.data();
                result.resize(result.size() * 2);
                outPtr = result.data() + used;
                outLeft = size_t(result.size() - used);
                continue;
            }
            ok = false;
            break;
        }
    }
    // Lets a stateful charset such as ISO-2022-JP write out what it still holds.
    if (ok) iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    if (!ok) return false;
    result.truncate(outPtr - result.data());
    *out = QString::fromUtf8(result);
    return true;
}

QString fallback(const QByteArray& bytes) {
    if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes);
    QString text;
    if (viaIconv(bytes, "WINDOWS-1252", &text)) return text;
    return QString::fromLatin1(bytes);
}

}  // namespace

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs only when the result becomes a QString, so hasError has nothing to tell
    // before this line.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString DecodeCharset(const QByteArray& bytes, const QByteArray& charset) {
    const QByteArray name = charset.trimmed().toUpper();
    if (name.isEmpty() || name == "UTF-8" || name == "UTF8" || name == "US-ASCII" ||
        name == "ASCII")
        return fallback(bytes);
    QString text;
    if (viaIconv(bytes, name, &text)) return text;
    return fallback(bytes);
}

}  // namespace mv::mailstore
