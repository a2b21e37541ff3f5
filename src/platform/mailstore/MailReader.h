#pragma once

#include <QByteArray>

#include "platform/mailstore/MailStore.h"

namespace mv::mailstore {

// Reads one message (RFC 5322, MIME) with GMime: the subject and the names with their encoded
// words decoded, the date, and as body the first text part that is not an attachment (plain
// text before HTML), its transfer encoding and charset decoded. headersOnly reads the header
// block alone, which is all a list shows. Never fails: what cannot be read is left empty and
// said in the item's note.
Item ReadMessage(const QByteArray& message, bool headersOnly);

// The bytes of the header block (up to and with the first empty line).
QByteArray HeaderBlock(const QByteArray& message);

}  // namespace mv::mailstore
