// The address-book list of 10,000 entries through the print engine, against the libraries
// doing the same work by themselves:
//   to PDF: QTextDocument printing the same cards as one HTML table (built beforehand);
//   to CSV: sqlite3's own CSV output of the same query (the sqlite3 program).
#include <sqlite3.h>

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include "common/RatioReporter.h"
#include "platform/reportengine/ReportDialogs.h"
#include "platform/reportengine/ReportEngine.h"
#include "platform/reportengine/ReportTemplate.h"

namespace re = mv::reportengine;

namespace {

// State shared by the four benchmarks. The temporary folder holds the database copy and the output
// files, and its destructor removes them at program exit.
struct Fixture {
    QTemporaryDir dir;
    QString db;
    QString templ = QStringLiteral(MV_TEMPLATES "/nameaddr.rpt");
    QString referenceHtml;
    QString query;  // the template's query with its sort, as sqlite3 runs it
    int entries = 0;
};

// Builds everything on the first call and returns at once on later ones, with a filled db as the
// sign that it has run. main calls it before the benchmarks start, so this work stays out of the
// timings.
Fixture& fixture() {
    static Fixture f;
    if (!f.db.isEmpty()) return f;
    f.entries = mv::bench::Size(10000, 300);
    f.db = f.dir.filePath(QStringLiteral("qorvel.mdb"));
    QFile::copy(QStringLiteral(MV_SHIPPED_DB), f.db);
    // A copied file can carry over read-only permissions from its source, and the inserts below
    // need to write to it.
    QFile::setPermissions(f.db, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(f.db).constData(), &db);
    // One transaction around the inserts. Without it SQLite would commit each row by itself, which
    // makes filling the table far slower.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // The single parameter ?1 fills every varying column. For entry 978: First978, Last1 (978 %
    // 977), 978 Main Street, stateID 29 (1 + 28). In a full-size run last names repeat, so the
    // later sort keys matter too. The company holds a comma and double quotes, which a CSV writer
    // has to quote and an HTML writer to escape.
    sqlite3_prepare_v2(db,
                       "INSERT INTO AB (cID, NameF, NameM, NameL, Adr1, City, stateID, Zip, "
                       "countryID, Company, EMAIL, Password, HAC, PH, WAC, PW) VALUES "
                       "(?1, 'First' || ?1, '', 'Last' || (?1 % 977), ?1 || ' Main Street', "
                       "'Springfield', 1 + ?1 % 50, '12345', 187, 'Company, \"' || ?1 || '\"', "
                       "'person' || ?1 || '@example.com', 'secret', '555', '01' || ?1, '556', "
                       "'02' || ?1)",
                       -1, &st, nullptr);
    for (int i = 1; i <= f.entries; ++i) {
        sqlite3_bind_int(st, 1, i);
        sqlite3_step(st);
        // A stepped statement must be reset before a new value can be bound to it for the next
        // entry.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    re::ReportTemplate t;
    re::ReportTemplate::load(f.templ, &t, nullptr);
    // The sort is appended as plain text, so the template's query must end where an ORDER BY
    // clause can follow.
    f.query = t.query + QStringLiteral(" ORDER BY AB.`NameL`, AB.`NameF`, AB.`Company`");
    // The same cards as the template makes them: a heading row and a row per filled line.
    const QByteArray sql = f.query.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    QString& h = f.referenceHtml;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Columns are taken by their position in the template's query, so changing its select list
        // means changing the numbers below. The text is copied, since SQLite's pointer is valid
        // only until the next step; a NULL column becomes an empty string.
        auto col = [&](int i) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        };
        // Both values go in with one arg call, so a percent sign followed by a digit in the first
        // name cannot be taken for a placeholder.
        h += QStringLiteral(
                 "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" "
                 "border=\"0\"><tr><td colspan=\"2\" bgcolor=\"#dde4ee\"><b>%1 %2</b>"
                 "</td></tr>")
                 .arg(col(1).toHtmlEscaped(), col(3).toHtmlEscaped());
        const QList<QPair<QString, QString>> lines{
            {QStringLiteral("Company"), col(9)},
            {QStringLiteral("Address"), col(4)},
            {QStringLiteral("City"), col(7) + u' ' + col(34) + u' ' + col(8)},
            {QStringLiteral("Country"), col(33)},
            {QStringLiteral("Home phone"), col(18) + u' ' + col(19)},
            {QStringLiteral("Work phone"), col(20) + u' ' + col(21)},
            {QStringLiteral("E-mail"), col(12)}};
        for (const auto& l : lines)
            h += QStringLiteral("<tr><td width=\"25%\">%1</td><td width=\"75%\">%2</td></tr>")
                     .arg(l.first, l.second.toHtmlEscaped());
        h += QStringLiteral("</table><p style=\"font-size:4pt\">&nbsp;</p>");
    }
    sqlite3_finalize(st);
    // Closed before any run, so the engine and the sqlite3 program each open the file with no
    // other connection from here.
    sqlite3_close(db);
    return f;
}

// One run of the template through the engine's sixteen operations, to a file.
bool runEngine(const QString& format, const QString& out) {
    Fixture& f = fixture();
    re::ReportEngine engine;
    engine.setDatabaseFile(f.db);
    // Answers the export question in place of a user, with the format and the output file. The
    // scope holds a pointer to this object and is declared after it, so it is destroyed first.
    re::FixedReportDialogs dialogs;
    dialogs.exportAnswer = re::ExportChoice{format, out};
    re::ReportDialogsScope scope(&dialogs);
    engine.openEngine();
    const re::JobHandle job = engine.openPrintJob(f.templ);
    re::ReportExportOptions options;
    // The order matters: each step runs only if the one before it succeeded, and exportTo reads
    // the options that getExportOptions filled. The two closing calls below run after a failure
    // too and do not change the result.
    const bool ok = job > 0 && engine.getExportOptions(job, &options) &&
                    engine.exportTo(job, &options) && engine.startPrintJob(job, 1);
    engine.closePrintJob(job);
    engine.closeEngine();
    return ok;
}

void BM_EngineListToPdf(benchmark::State& state) {
    const QString out = fixture().dir.filePath(QStringLiteral("ours.pdf"));
    for (auto _ : state)
        if (!runEngine(QStringLiteral("pdf"), out)) state.SkipWithError("the engine failed");
}

void BM_QTextDocumentTableToPdf(benchmark::State& state) {
    Fixture& f = fixture();
    const QString out = f.dir.filePath(QStringLiteral("reference.pdf"));
    // Parsing the HTML, laying it out and writing the PDF are all timed; building the HTML string
    // is not. A new writer and document in each iteration keep any earlier layout from being
    // reused.
    for (auto _ : state) {
        QPdfWriter pdf(out);
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        QTextDocument doc;
        QFont body(QStringLiteral("DejaVu Sans"));
        body.setPointSizeF(9);
        doc.setDefaultFont(body);
        doc.setHtml(f.referenceHtml);
        doc.print(&pdf);
    }
}

void BM_EngineListToCsv(benchmark::State& state) {
    const QString out = fixture().dir.filePath(QStringLiteral("ours.csv"));
    for (auto _ : state)
        if (!runEngine(QStringLiteral("csv"), out)) state.SkipWithError("the engine failed");
}

void BM_Sqlite3ShellCsv(benchmark::State& state) {
    Fixture& f = fixture();
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("the sqlite3 program is not installed");
        return;
    }
    const QString out = f.dir.filePath(QStringLiteral("reference.csv"));
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(out);
        // The arguments go straight to the program without a command shell, so the query's
        // backticks and spaces need no quoting. Starting the process is part of the measured time.
        p.start(shell, {QStringLiteral("-readonly"), QStringLiteral("-csv"),
                        QStringLiteral("-header"), f.db, f.query});
        // waitForFinished is also false when the program could not start or ran longer than two
        // minutes; the exit code is looked at only after it has finished.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) state.SkipWithError("sqlite3 failed");
    }
}

}  // namespace

// Fixed iterations and repetitions become part of the reported name, as in
// BM_EngineListToPdf/iterations:1/repeats:3. Changing them here means changing the names in main
// as well.
BENCHMARK(BM_EngineListToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_QTextDocumentTableToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_EngineListToCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_Sqlite3ShellCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

int main(int argc, char** argv) {
    // Must come before the QGuiApplication, which picks its platform plugin when constructed.
    // Offscreen lets the program run without a display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    // Each entry gives our benchmark, its reference and the highest accepted ratio: with 1.2, a
    // reference of 100 ms allows us 120 ms.
    RatioReporter reporter({{"BM_EngineListToPdf/iterations:1/repeats:3",
                             "BM_QTextDocumentTableToPdf/iterations:1/repeats:3", 1.2},
                            {"BM_EngineListToCsv/iterations:3/repeats:3",
                             "BM_Sqlite3ShellCsv/iterations:3/repeats:3", 2.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
