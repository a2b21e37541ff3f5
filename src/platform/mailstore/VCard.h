#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <utility>
#include <vector>

#include "platform/mailstore/MailStore.h"

namespace mv::mailstore {

// One card's place in a file: from the start of its BEGIN line to the end of its END line (the
// end of the file for a card that is cut off).
struct CardSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool cutOff = false;
};

// The cards of a vCard file, in order.
std::vector<CardSpan> SplitCards(QByteArrayView data);

// Reads one vCard 2.1, 3.0 or 4.0 into a contact item. Folded lines are joined as bytes
// first, then quoted-printable is decoded, then the charset, then the escapes.
Item ReadCard(QByteArrayView card);

}  // namespace mv::mailstore
