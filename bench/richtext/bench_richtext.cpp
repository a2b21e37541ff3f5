// Benchmark of platform/richtext (DESIGN.md section 10): writing and reading a 1 MB formatted
// journal memo with toRtf / fromRtf, against QTextDocument's own HTML round trip of the same
// document (toHtml / setHtml), in the same run; and reading grows linearly with the input. Prints
// the ratios ours / HTML (target: at most 1; with repetitions, of the medians).
//
//   build/bench/richtext/bench_richtext [--benchmark_repetitions=5 ...]
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cstdio>
#include <random>
#include <string>

#include "common/RatioReporter.h"
#include "platform/richtext/Rtf.h"

namespace {

// Characters of RTF: what the memo column stores. MV_BENCH_SMALL: a small memo, for CI.
const qsizetype kMemoSize = mv::bench::Size(1000000, 50000);

// A memo as the journals make it: many paragraphs, every format the journal commands give
// (fonts, sizes, colours, bold, italic, underline, strikethrough, alignments, bullets), tabs,
// line breaks and some non-ASCII words. Fixed seed: the same document every run.
void buildMemo(QTextDocument& doc) {
    std::mt19937 rng(20240601);
    // Gives 0 to n - 1. The standard fixes the output of mt19937 but not that of its
    // distributions, so a plain remainder keeps the memo the same with every standard library.
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    // The number of entries in this and the next four tables is repeated in the pick calls below,
    // so a table and its pick must change together. Braces and backslashes are RTF syntax and need
    // escaping; the emoji takes two UTF-16 units.
    static const char16_t* const words[] = {
        u"meeting",  u"budget",   u"plan",      u"review",     u"call",    u"client",  u"notes",
        u"project",  u"deadline", u"draft",     u"café",       u"Zoë",     u"naïve",   u"Привет",
        u"日本",     u"€42",      u"follow-up", u"agenda",     u"minutes", u"invoice", u"report",
        u"schedule", u"😀",        u"{braces}",  u"back\\slash"};
    static const char* const fonts[] = {"Arial", "Times New Roman", "Courier New", "Verdana"};
    static const qreal sizes[] = {9, 10, 11, 12, 14, 18};
    static const QColor colors[] = {QColor(0, 0, 0),   QColor(192, 0, 0),    QColor(0, 112, 192),
                                    QColor(0, 128, 0), QColor(112, 48, 160), QColor(255, 128, 0)};
    // Left stands twice, so about half the paragraphs are left-aligned and a quarter each centred
    // and right-aligned.
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter,
                                           Qt::AlignRight};

    QTextCursor c(&doc);
    c.beginEditBlock();
    int paragraphs = 0;
    bool first = true;
    for (;;) {
        // Measuring the size writes the whole document, so it is done once every 200 paragraphs;
        // doing it for each would make building quadratic. The memo therefore ends on a multiple
        // of 200 and may run somewhat past kMemoSize.
        if (paragraphs % 200 == 0 && mv::richtext::toRtf(doc).size() >= kMemoSize) break;
        const bool bullet = paragraphs % 7 >= 4;  // runs of three bullets
        QTextBlockFormat bf;
        bf.setAlignment(aligns[pick(4)]);
        // A new document already has one empty block, which the first paragraph uses. The fresh
        // format belongs to no list, so a paragraph after a bullet run does not continue that
        // list.
        if (!first) c.insertBlock(bf);
        c.setBlockFormat(bf);
        first = false;
        if (bullet) {
            // Paragraphs 4, 5 and 6 form one list, 11, 12 and 13 the next: the first creates it
            // and the other two join the list of the block before them.
            if (paragraphs % 7 == 4) {
                c.createList(QTextListFormat::ListDisc);
            } else {
                QTextBlock prev = c.block().previous();
                if (prev.textList()) prev.textList()->add(c.block());
            }
        }
        const int runs = 3 + pick(6);
        for (int r = 0; r < runs; ++r) {
            QTextCharFormat f;
            f.setFontFamilies({QString::fromLatin1(fonts[pick(4)])});
            f.setFontPointSize(sizes[pick(6)]);
            // Each pick advances the shared generator, so adding, removing or reordering one
            // changes the rest of the memo.
            if (pick(4) == 0) f.setFontWeight(QFont::Bold);
            if (pick(5) == 0) f.setFontItalic(true);
            if (pick(6) == 0) f.setFontUnderline(true);
            if (pick(12) == 0) f.setFontStrikeOut(true);
            if (pick(3) == 0) f.setForeground(colors[pick(6)]);
            QString text;
            const int n = 2 + pick(8);
            for (int w = 0; w < n; ++w) {
                text += QString::fromUtf16(words[pick(25)]);
                // One separator in twenty is a tab and one in twenty a line break inside the
                // paragraph, which starts no new block; the rest are spaces.
                const int sep = pick(20);
                text += sep == 0   ? QStringLiteral("\t")
                        : sep == 1 ? QString(QChar(QChar::LineSeparator))
                                   : QStringLiteral(" ");
            }
            c.insertText(text, f);
        }
        ++paragraphs;
    }
    c.endEditBlock();
}

// The document with its RTF and HTML forms, both written from it once, so the read benchmarks
// start from the same content.
struct Memo {
    QTextDocument doc;
    QString rtf;
    QString html;
    Memo() {
        buildMemo(doc);
        rtf = mv::richtext::toRtf(doc);
        html = doc.toHtml();
    }
};

// Built on the first call, which main makes after creating the application and before any timing.
Memo& memo() {
    static Memo m;
    return m;
}

void BM_Write_Rtf(benchmark::State& state) {
    const QTextDocument& doc = memo().doc;
    for (auto _ : state) benchmark::DoNotOptimize(mv::richtext::toRtf(doc));
    // The sizes count UTF-16 units, so the reported bytes per second are really characters per
    // second.
    state.SetBytesProcessed(state.iterations() * memo().rtf.size());
}
void BM_Write_Html(benchmark::State& state) {
    const QTextDocument& doc = memo().doc;
    for (auto _ : state) benchmark::DoNotOptimize(doc.toHtml());
    state.SetBytesProcessed(state.iterations() * memo().html.size());
}
void BM_Read_Rtf(benchmark::State& state) {
    const QString& rtf = memo().rtf;
    for (auto _ : state) {
        QTextDocument doc;
        mv::richtext::fromRtf(doc, rtf);
        // Using a value that depends on the filled document keeps the compiler from dropping the
        // work. Creating and destroying the document is timed here and in the HTML counterpart
        // alike.
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
void BM_Read_Html(benchmark::State& state) {
    const QString& html = memo().html;
    for (auto _ : state) {
        QTextDocument doc;
        doc.setHtml(html);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * html.size());
}
void BM_RoundTrip_Rtf(benchmark::State& state) {
    const QTextDocument& src = memo().doc;
    for (auto _ : state) {
        QTextDocument doc;
        mv::richtext::fromRtf(doc, mv::richtext::toRtf(src));
        benchmark::DoNotOptimize(doc.characterCount());
    }
}
void BM_RoundTrip_Html(benchmark::State& state) {
    const QTextDocument& src = memo().doc;
    for (auto _ : state) {
        QTextDocument doc;
        doc.setHtml(src.toHtml());
        benchmark::DoNotOptimize(doc.characterCount());
    }
}

// With no fixed iterations or repetitions the reported names stay bare, and the pairs in main rely
// on that.
BENCHMARK(BM_Write_Rtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Html)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Rtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Html)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip_Rtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip_Html)->Unit(benchmark::kMillisecond);

// Reading grows with the input alone: 8 times a repeated unit reads in at most 12 times the time
// (quadratic reading would take 64 times). One pair per kind of RTF construct.
struct Unit {
    const char* name;
    const char16_t* text;
};
// Some units are malformed on purpose once repeated: groups that are never closed, closing braces
// with nothing open, escapes without their hex digits, and one number far too long for an integer.
// The reader must get through these in linear time too.
const Unit kUnits[] = {
    {"braces", u"{"},
    {"closing_braces", u"}"},
    {"escapes", u"\\'"},
    {"hex", u"\\'e9"},
    {"format_changes", u"\\b a\\b0 b"},
    {"paragraphs", u"\\par "},
    {"bullets",
     uR"({\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1{\pntxtb\'b7}}\fi-360\li720 x\par\pard)"},
    {"word_lists", uR"(\pard\ls1\ilvl3 x\par)"},
    {"unicode_skips", u"\\uc9\\u233 "},
    {"fonts", u"{\\fonttbl{\\f7 A;}}\\f7 x"},
    {"colours", u"{\\colortbl;\\red1;}\\cf1 x"},
    {"long_words", u"\\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"},
    {"digits", u"9"},
};
const qsizetype kUnitLarge = mv::bench::Size(1000000, 200000);

QString repeated(const Unit& unit, qsizetype bytes) {
    QString rtf = QStringLiteral("{\\rtf1 ");
    // Puts the digits after a control word, so that they are read as one huge parameter and not as
    // ordinary text.
    if (QStringView(unit.text) == u"9") rtf += QStringLiteral("\\fs");
    rtf.reserve(bytes + 16);
    const QString text = QString::fromUtf16(unit.text);
    while (rtf.size() < bytes) rtf += text;
    return rtf;
}

// The input is built before the loop and is not timed. The unit is passed by pointer and used when
// the benchmarks run, so it must outlive its registration.
void BM_ReadRepeated(benchmark::State& state, const Unit* unit, qsizetype bytes) {
    const QString rtf = repeated(*unit, bytes);
    for (auto _ : state) {
        QTextDocument doc;
        mv::richtext::fromRtf(doc, rtf);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}

// Used both for registering and for the pairs in main, which keeps the two in step, for example
// BM_ReadRepeated_braces/x8.
std::string unitName(const Unit& u, bool large) {
    return std::string("BM_ReadRepeated_") + u.name + (large ? "/x8" : "/x1");
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Shows Qt the program name alone and leaves the benchmark options to the library.
    // QGuiApplication keeps a reference to this count, so it must live as long as app.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const Memo& m = memo();
    std::printf(
        "memo: %lld characters of RTF, %lld of HTML, %d paragraphs, %d characters of text\n",
        static_cast<long long>(m.rtf.size()), static_cast<long long>(m.html.size()),
        m.doc.blockCount(), m.doc.characterCount());
    {  // the memo survives the round trip
        QTextDocument back;
        mv::richtext::fromRtf(back, m.rtf);
        // The raw text shows lost characters or paragraphs; writing the document again and
        // comparing the RTF shows lost formatting, as far as toRtf writes it. A failure stops the
        // program before any timing.
        if (back.toRawText() != m.doc.toRawText() || mv::richtext::toRtf(back) != m.rtf) {
            std::fprintf(stderr, "round trip of the memo lost something\n");
            return 1;
        }
    }

    std::vector<RatioReporter::Pair> pairs{{"BM_Write_Rtf", "BM_Write_Html", 1.0},
                                           {"BM_Read_Rtf", "BM_Read_Html", 1.0},
                                           {"BM_RoundTrip_Rtf", "BM_RoundTrip_Html", 1.0}};
    // By reference, so that &u points into kUnits and stays valid after the loop.
    for (const Unit& u : kUnits) {
        for (bool large : {false, true})
            benchmark::RegisterBenchmark(unitName(u, large).c_str(), BM_ReadRepeated, &u,
                                         large ? kUnitLarge : kUnitLarge / 8)
                ->Unit(benchmark::kMillisecond);
        // The reference here is our own reading of an eighth of the input. If x1 takes 10 ms,
        // linear reading takes 80 ms for x8, the limit is 120 ms and quadratic reading would need
        // 640 ms.
        pairs.push_back({unitName(u, true), unitName(u, false), 12.0});
    }
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
