#pragma once

#include <QByteArray>

#include "platform/mailstore/MailStore.h"

// The mail reader module (libmorvane-mime.so, built from mime/): the program's one user of GMime.
// It is loaded when the first message is read, so that GMime and the libraries it pulls in are
// not loaded at every start of the program.
namespace mv::mailstore {

// Reads one message into item. bytes is the whole message, or its header block alone when
// headersOnly (HeaderBlock).
using ReadMessageEntry = void (*)(const QByteArray& bytes, bool headersOnly, Item& item);
inline constexpr char kReadMessageEntry[] = "mv_mailstore_read_message";

// The module's file name.
inline constexpr char kMimeModuleName[] = "libmorvane-mime.so";

}  // namespace mv::mailstore
