#pragma once

#include <QByteArray>
#include <QString>

namespace mv::mailstore {

// Bytes in the named charset as text. An empty or unknown charset, or bytes the charset does
// not hold: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252 (every byte a
// character), so nothing is lost and nothing fails.
QString DecodeCharset(const QByteArray& bytes, const QByteArray& charset = {});

bool IsValidUtf8(const QByteArray& bytes);

}  // namespace mv::mailstore
