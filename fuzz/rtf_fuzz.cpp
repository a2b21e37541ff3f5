// libFuzzer target for platform/richtext: bytes -> fromRtf -> toRtf -> fromRtf. Run by
// scripts/ci/fuzz.sh; by hand:
//
//   build-fuzz/fuzz/rtf_fuzz -max_total_time=60 <work corpus> fuzz/corpus/rtf_fuzz
//       tests/platform/richtext/fixtures
//
// Besides the sanitizers' findings, it stops on any broken property of the reader and writer:
// what the writer writes is 7-bit RTF that reads back to the same text, and writing what was
// read back gives the same bytes again (the writer's output is a fixed point).
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/richtext/Rtf.h"

namespace {

void fail(const char* what, const QString& a, const QString& b) {
    std::fprintf(stderr, "rtf_fuzz: %s\n--- first\n%s\n--- second\n%s\n", what,
                 qPrintable(a.left(4000)), qPrintable(b.left(4000)));
    std::abort();
}

// The text as RTF can carry it: the writer leaves out control characters and QTextDocument's
// object and frame marks, and writes a surrogate without its partner as U+FFFD.
QString carried(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i].unicode();
        if ((c < 0x20 && c != '\t') || c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1) continue;
        if (QChar::isHighSurrogate(c) && i + 1 < raw.size() && raw[i + 1].isLowSurrogate()) {
            out += raw[i];
            out += raw[++i];
        } else if (QChar::isSurrogate(c)) {
            out += QChar(0xFFFD);
        } else {
            out += raw[i];
        }
    }
    return out;
}

// The document's text with its paragraphs as the writer sees them: a long paragraph is held in
// several blocks, and only a block that does not continue its paragraph starts a new one.
QString paragraphs(const QTextDocument& doc) {
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin() && b.userState() != mv::richtext::kContinuesParagraph)
            out += QChar(QChar::ParagraphSeparator);
        out += b.text();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    new QGuiApplication(qtArgc, qtArgv);  // fonts need it; lives as long as the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses how the bytes become text: one character per byte (Latin-1, what
    // a stored RTF memo of 8-bit characters is) or UTF-8; and whether the RTF header is put in
    // front, so that mutations need not keep it.
    const std::uint8_t mode = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    QString input = (mode & 1) ? QString::fromUtf8(bytes, n) : QString::fromLatin1(bytes, n);
    if (mode & 2) input.prepend(QStringLiteral("{\\rtf1 "));

    mv::richtext::RtfLimits limits;
    limits.maxDepth = (mode & 4) ? 8 : 512;  // also the paths past a small nesting bound
    limits.maxChars = (mode & 8) ? 64 : 10240000;

    QTextDocument doc;
    mv::richtext::fromRtf(doc, input, limits);
    const QString rtf = mv::richtext::toRtf(doc);
    for (QChar c : rtf) {
        if (c.unicode() >= 0x80) fail("writer output is not 7-bit", rtf, QString());
    }

    QTextDocument again;
    if (!mv::richtext::fromRtf(again, rtf)) fail("writer output is not RTF", rtf, QString());
    if (paragraphs(again) != carried(paragraphs(doc)))
        fail("text changed on the way", paragraphs(doc), paragraphs(again));
    const QString rtf2 = mv::richtext::toRtf(again);
    if (rtf2 != rtf) fail("writing what was read changed the RTF", rtf, rtf2);
    return 0;
}
