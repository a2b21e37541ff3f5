/*
 * Writes a finished report to the chosen path as PDF, CSV, HTML or plain text. The output goes
 * through a QSaveFile, so a failure on the way leaves an existing file of that name as it was.
 * Messages name the file without its folder.
 */
#include "platform/reportengine/ReportExport.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

namespace mv::reportengine {

bool WriteExport(std::shared_ptr<const ReportOutput> output, const ExportChoice& choice,
                 QString* error) {
    const QString name = QFileInfo(choice.path).fileName();
    auto failed = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Checked before the file is opened; past this point the last branch can take what is left as
    // plain text.
    if (!ExportFormats().contains(choice.format))
        return failed(QStringLiteral("The export format \"%1\" is not known.").arg(choice.format));
    QSaveFile file(choice.path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(QStringLiteral("The report cannot be written to %1.").arg(name));
    if (choice.format == QLatin1String("pdf")) {
        // Its scope ends with this branch, so the PDF is finished before the commit.
        QPdfWriter pdf(&file);
        pdf.setTitle(output->title);
        pdf.setCreator(QStringLiteral("Morvane"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        if (!PrintReport(output, &pdf))
            return failed(QStringLiteral("The report cannot be written to %1.").arg(name));
    } else if (choice.format == QLatin1String("csv")) {
        file.write(output->csv());
    } else if (choice.format == QLatin1String("html")) {
        file.write(output->html().toUtf8());
    } else {
        file.write(output->plainText().toUtf8());
    }
    // A failed write above also surfaces here, because QSaveFile remembers it and refuses to
    // commit.
    if (!file.commit())
        return failed(QStringLiteral("The report cannot be written to %1.").arg(name));
    return true;
}

}  // namespace mv::reportengine
