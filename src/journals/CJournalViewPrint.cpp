#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

#include "journals/CJournalView.h"
#include "journals/CJournalViewShared.h"
#include "platform/gui/Dialogs.h"
#include "ui/AppState.h"
#include "ui/CRichText.h"

// Printing the shown note's body; the journal's own print command of the File menu reaches
// the view first.

namespace gui = mv::gui;

void CJournalView::InstallPrintCommands() {
    if (!m_module.printCommand) return;
    on(m_module.printCommand, [this] { PrintNote(); });
    enableWhen(m_module.printCommand, [this] { return !emptyFlag() && EditMode != EditAdding; });
}

void CJournalView::PrintNote() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral(" "));
    printer.setFromTo(1, 65535);
    // With no printer installed the dialog still prints, to a PDF file.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir::home().filePath(QStringLiteral("note.pdf")));
    }
    if (!gui::Dialogs::current().print(printer, this)) return;
    m_wndBody->PrintToDC(&printer, QVariant::fromValue<qint16>(0));
}
