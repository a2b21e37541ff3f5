// morvane-report TEMPLATE DATABASE --format pdf|csv|html|txt --out FILE
//                [--primary P] [--secondary S]
// Runs the template on the database file through the program's print engine and writes the
// report. P and S put the reports' category condition on the template's query (primary and
// secondary category ids, 0 for none, the default). It takes no SQL from its arguments.
// Exits 0, or prints the engine's error text and exits 1 (2 for a wrong command line).
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>

#include "categories/CategoryFilters.h"
#include "platform/reportengine/ReportDialogs.h"
#include "platform/reportengine/ReportEngine.h"
#include "platform/reportengine/ReportTemplate.h"
#include "reports/CReportEngine.h"

namespace re = mv::reportengine;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: morvane-report TEMPLATE DATABASE --format pdf|csv|html|txt --out FILE "
                 "[--primary P] [--secondary S]\n");
    return 2;
}

int fail(const QString& text) {
    std::fprintf(stderr, "morvane-report: %s\n", qPrintable(text));
    return 1;
}

// The module whose categories file the rows of a report's table.
long moduleOfTable(const QString& table) {
    static const QHash<QString, long> modules{
        {QStringLiteral("AB"), 1},    {QStringLiteral("NotePad"), 2}, {QStringLiteral("Appt"), 3},
        {QStringLiteral("Calls"), 6}, {QStringLiteral("Diary"), 7},   {QStringLiteral("Todo"), 8}};
    return modules.value(table, 0);
}

}  // namespace

int main(int argc, char** argv) {
    // No display is needed: the report is laid out and written off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QStringList positional;
    QString format, out;
    long primary = 0, secondary = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString* into) {
            if (i + 1 >= args.size()) return false;
            *into = args[++i];
            return true;
        };
        auto number = [&](long* into) {
            QString v;
            if (!value(&v)) return false;
            bool ok = false;
            *into = v.toLong(&ok);
            return ok && *into >= 0 && *into <= 0x7fffffff;
        };
        if (a == QLatin1String("--format")) {
            if (!value(&format)) return usage();
        } else if (a == QLatin1String("--out")) {
            if (!value(&out)) return usage();
        } else if (a == QLatin1String("--primary")) {
            if (!number(&primary)) return usage();
        } else if (a == QLatin1String("--secondary")) {
            if (!number(&secondary)) return usage();
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            positional.append(a);
        }
    }
    if (positional.size() != 2 || out.isEmpty() || !re::ExportFormats().contains(format))
        return usage();
    const QString templatePath = positional[0];
    const QString database = positional[1];
    if (!QFileInfo(database).isFile())
        return fail(QStringLiteral("The database file %1 does not exist.").arg(database));

    re::ReportTemplate report;
    QString error;
    if (!re::ReportTemplate::load(templatePath, &report, &error)) return fail(error);
    QString query = report.query;
    if (primary || secondary) {
        const long module = moduleOfTable(report.table);
        if (!module)
            return fail(QStringLiteral("The table %1 has no categories.").arg(report.table));
        static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
        query = AttachCategoryCondition(
            query, where.match(query).hasMatch() ? QStringLiteral("AND") : QStringLiteral("WHERE"),
            ReportCategoryCondition(report.table, primary, secondary, module));
    }

    re::ReportEngine engine;
    engine.setDatabaseFile(QFileInfo(database).absoluteFilePath());
    re::PrintEngineScope engineScope(&engine);
    re::FixedReportDialogs dialogs;
    dialogs.exportAnswer = re::ExportChoice{format, out};
    re::ReportDialogsScope dialogsScope(&dialogs);

    CReportEngine reports(false);
    if (!reports.Open()) return fail(reports.GetErrorText());
    CReportJob* job = reports.OpenJob(templatePath);
    if (!job) return fail(reports.GetErrorText());
    ReportTableTypeRecord tableType;
    ReportLogOnRecord logOn;
    if (engine.getNthTableType(job->Handle(), 0, &tableType))
        engine.getNthTableLogOnInfo(job->Handle(), 0, &logOn);
    const QByteArray driver = re::FieldText(tableType.DriverName);
    const bool loggedOn = engine.logOnServer(driver.constData(), &logOn) == 1;
    if (!loggedOn) return fail(reports.GetErrorText());
    ReportExportOptions options;
    int rc = 0;
    if (!engine.setSqlQuery(job->Handle(), query) || !job->GetExportOptions(&options) ||
        !job->ExportTo(&options) || !job->Start())
        rc = fail(job->GetErrorText());
    engine.logOffServer(driver.constData(), &logOn);
    re::ClearRecord(logOn);
    DeleteReportJob(job);
    return rc;
}
