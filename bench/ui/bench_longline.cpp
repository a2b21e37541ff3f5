// A journal body of 1.5 million characters on one line against the same text with a line break
// every 80 characters: pasting it, typing a character at its end, saving it as RTF and loading
// it back, in a shown rich-text control. One line must cost no more than many short ones
// (target: at most 1.5).
//
//   build/bench/ui/bench_longline [--benchmark_repetitions=3 ...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QTextCursor>

#include "common/RatioReporter.h"
#include "ui/CRichText.h"

namespace {

// MV_BENCH_SMALL: a short body, for CI.
const int kChars = mv::bench::Size(1500000, 150000);

QString body(bool lines) {
    QString s;
    s.reserve(kChars + kChars / 80);
    static const QString words[] = {QStringLiteral("meeting "), QStringLiteral("Привет "),
                                    QStringLiteral("budget "), QStringLiteral("café ")};
    int column = 0;
    for (int i = 0; s.size() < kChars; ++i) {
        const QString& w = words[i % 4];
        s += w;
        column += int(w.size());
        if (lines && column >= 80) {
            s += u'\n';
            column = 0;
        }
    }
    return s;
}

void BM_Body(benchmark::State& state, bool lines) {
    const QString text = body(lines);
    for (auto _ : state) {
        CRichText edit;
        edit.resize(600, 400);
        edit.show();
        QGuiApplication::clipboard()->setText(text);
        edit.paste();
        QCoreApplication::processEvents();
        QTextCursor c = edit.textCursor();
        c.movePosition(QTextCursor::End);
        edit.setTextCursor(c);
        edit.insertPlainText(QStringLiteral("x"));
        QCoreApplication::processEvents();
        const QString rtf = edit.GetRtfText();
        edit.SetRtfText(rtf);
        QCoreApplication::processEvents();
        if (edit.toPlainText().size() < text.size()) {
            state.SkipWithError("the body lost text");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("BM_Body_OneLine", BM_Body, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
    benchmark::RegisterBenchmark("BM_Body_Lines", BM_Body, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
    RatioReporter reporter(
        {{"BM_Body_OneLine/iterations:1/repeats:3", "BM_Body_Lines/iterations:1/repeats:3", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
