#pragma once

#include <QByteArray>

#include "platform/mailstore/MailStore.h"

namespace mv::mailstore {

// Reads one message (RFC 5322, MIME) with GMime, through the mail reader module: the subject and
// the names with their encoded words decoded, the date, and as body the first text part that is not
// an attachment (plain text before HTML), its transfer encoding and charset decoded. headersOnly
// reads the header block alone, which is all a list shows. Never fails: what cannot be read is left
// empty and said in the item's note, as is a module that cannot be loaded.
Item ReadMessage(const QByteArray& message, bool headersOnly);

// Where a program in programDir finds the mail reader module (MimeModule.h): a program of the
// build tree the build's, any other <programDir>/../lib/morvane. Never a path from the
// environment or the working folder.
QString MimeModulePath(const QString& programDir);

// The bytes of the header block (up to and with the first empty line).
QByteArray HeaderBlock(const QByteArray& message);

}  // namespace mv::mailstore
