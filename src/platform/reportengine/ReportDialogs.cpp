/*
 * Asks the user where an export goes and whether to print, through Qt's own file and print
 * dialogs. The production object is one static instance that keeps no state between calls.
 */
#include "platform/reportengine/ReportDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace mv::reportengine {

QStringList ExportFormats() {
    return {QStringLiteral("pdf"), QStringLiteral("csv"), QStringLiteral("html"),
            QStringLiteral("txt")};
}

ReportDialogs::~ReportDialogs() = default;

namespace {

class QtReportDialogs : public ReportDialogs {
public:
    std::optional<ExportChoice> chooseExport(const QString& title, QWidget* parent) override {
        // Must stay in the order of ExportFormats, because the chosen filter's index picks the
        // format; an index not found falls back to pdf.
        const QStringList filters{QStringLiteral("PDF document (*.pdf)"),
                                  QStringLiteral("Comma-separated values (*.csv)"),
                                  QStringLiteral("Web page (*.html)"),
                                  QStringLiteral("Plain text (*.txt)")};
        QString selected = filters.first();
        QString path =
            QFileDialog::getSaveFileName(parent, QStringLiteral("Export %1").arg(title), {},
                                         filters.join(QLatin1String(";;")), &selected);
        if (path.isEmpty()) return std::nullopt;
        const QString format =
            ExportFormats().value(int(filters.indexOf(selected)), QStringLiteral("pdf"));
        // Only a name without a suffix gets one: "sales" with the CSV filter becomes "sales.csv",
        // while "sales.txt" keeps its name and is still written as csv.
        if (QFileInfo(path).suffix().isEmpty()) path += u'.' + format;
        return ExportChoice{format, path};
    }
    bool print(QPrinter& printer, QWidget* parent) override {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

}  // namespace

ReportDialogs& ReportDialogs::production() {
    static QtReportDialogs dialogs;
    return dialogs;
}

}  // namespace mv::reportengine
