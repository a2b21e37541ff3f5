#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

#include "platform/richtext/Rtf.h"

namespace mv::richtext {

namespace {

// Where a paragraph of text is cut: after the last blank of the second half of each piece,
// or at the piece's end when it has none, never inside a surrogate pair.
std::vector<int> cutsOf(const QString& text) {
    std::vector<int> cuts;
    const int n = int(text.size());
    int pos = 0;
    while (n - pos > kLongParagraphChars) {
        int cut = pos + kLongParagraphChars;
        for (int i = cut - 1; i > pos + kLongParagraphChars / 2; --i) {
            if (text[i] == QLatin1Char(' ')) {
                cut = i + 1;
                break;
            }
        }
        if (text[cut - 1].isHighSurrogate()) --cut;
        cuts.push_back(cut);
        pos = cut;
    }
    return cuts;
}

}  // namespace

void SplitLongParagraphs(QTextDocument& doc, int from) {
    QTextCursor c(&doc);
    for (QTextBlock b = doc.findBlock(from); b.isValid(); b = b.next()) {
        if (b.length() - 1 <= kLongParagraphChars || b.textList()) continue;
        const std::vector<int> cuts = cutsOf(b.text());
        const int start = b.position();
        // From the last cut back, so the earlier positions stay where they are.
        for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
            c.setPosition(start + *it);
            c.insertBlock(b.blockFormat(), c.charFormat());
            c.block().setUserState(kContinuesParagraph);
        }
        b = doc.findBlock(start + cuts.back() + int(cuts.size()));
    }
}

QString PlainTextBetween(const QTextDocument& doc, int start, int end) {
    QString out;
    if (end <= start) return out;
    for (QTextBlock b = doc.findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        const int from = qMax(start, b.position());
        if (b.position() > start && b.userState() != kContinuesParagraph) out += QLatin1Char('\n');
        const int to = qMin(end, b.position() + b.length() - 1);
        if (to > from) out += b.text().mid(from - b.position(), to - from);
    }
    out.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return out;
}

}  // namespace mv::richtext
