/*
 * Shows a report in a top-level window and sends it on to a printer or an export file. The preview
 * and the print command share one QPrinter and draw the same report output through PrintReport, so
 * replacing the output and refreshing the preview is enough to show another report. Page commands
 * pass through setCurrentPage, which keeps the number in range and renews the label. Windows enter
 * a common list when built and leave it when destroyed, which is how ClosePreviewWindows finds
 * those still open.
 */
#include "platform/reportengine/PreviewWindow.h"

#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/reportengine/ReportExport.h"

namespace mv::reportengine {

namespace {
QList<PreviewWindow*>& openWindows() {
    static QList<PreviewWindow*> windows;
    return windows;
}
}  // namespace

void ClosePreviewWindows() {
    // Loops over a copy because each delete runs the destructor, which removes that window from
    // the shared list.
    const QList<PreviewWindow*> windows = openWindows();
    for (PreviewWindow* w : windows) delete w;
}

PreviewWindow::PreviewWindow(std::shared_ptr<const ReportOutput> output)
    : QWidget(nullptr, Qt::Window),
      m_output(std::move(output)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("ReportPreview"));
    setAccessibleName(QStringLiteral("Report preview"));
    // Closing deletes the object, so a window must be created with new, and pointers to it end
    // with the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // A preview left open does not keep the program running once the main window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    openWindows().append(this);
    // The layout is set before the preview widget is built on this printer. The margins leave 180
    // by 267 mm of the A4 sheet for the report.
    m_printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ReportPreviewBar"));
    bar->setAccessibleName(QStringLiteral("Report preview tools"));
    // Gives the action and its tool button the same object name, so either can be found by it; the
    // button also gets the visible text as its accessible name.
    auto add = [&](const char* name, const QString& text, auto fn) {
        QAction* a = bar->addAction(text, this, fn);
        a->setObjectName(QString::fromLatin1(name));
        if (QWidget* w = bar->widgetForAction(a)) {
            w->setObjectName(QString::fromLatin1(name));
            w->setAccessibleName(text);
        }
        return a;
    };
    add("FirstPage", QStringLiteral("First page"), [this] { setCurrentPage(1); });
    // No range check is needed here: on page 1 this asks for page 0, which setCurrentPage turns
    // back into 1.
    add("PreviousPage", QStringLiteral("Previous page"),
        [this] { setCurrentPage(currentPage() - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("PageNumber"));
    m_pageLabel->setAccessibleName(QStringLiteral("Page number"));
    bar->addWidget(m_pageLabel);
    add("NextPage", QStringLiteral("Next page"), [this] { setCurrentPage(currentPage() + 1); });
    add("LastPage", QStringLiteral("Last page"), [this] { setCurrentPage(pageCount()); });
    bar->addSeparator();
    add("ZoomIn", QStringLiteral("Zoom in"), [this] { zoomIn(); });
    add("ZoomOut", QStringLiteral("Zoom out"), [this] { zoomOut(); });
    add("FitWidth", QStringLiteral("Fit width"), [this] { fitWidth(); });
    bar->addSeparator();
    add("Print", QStringLiteral("Print..."), [this] { printReport(); });
    add("Export", QStringLiteral("Export..."), [this] { exportReport(); });
    add("Close", QStringLiteral("Close"), [this] { close(); });

    // The widget borrows the printer, which stays owned by m_printer.
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("ReportPages"));
    m_preview->setAccessibleName(QStringLiteral("Report pages"));
    // Reads m_output at each repaint instead of capturing the report, so a report swapped in by
    // setReport is drawn at the next update.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { PrintReport(m_output, printer); });
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &PreviewWindow::updatePageLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    setWindowTitle(m_output->title);
    // Must follow the connections above, since the pages are drawn by the paintRequested handler.
    m_preview->updatePreview();
    updatePageLabel();
}

PreviewWindow::~PreviewWindow() { openWindows().removeOne(this); }

void PreviewWindow::setReport(std::shared_ptr<const ReportOutput> output) {
    m_output = std::move(output);
    m_preview->updatePreview();
    updatePageLabel();
}

int PreviewWindow::pageCount() const { return m_preview->pageCount(); }

int PreviewWindow::currentPage() const { return m_preview->currentPage(); }

void PreviewWindow::setCurrentPage(int page) {
    // The inner max keeps the upper bound at 1 or more when there are no pages, as std::clamp
    // requires. With 3 pages, asking for 4 gives 3.
    m_preview->setCurrentPage(std::clamp(page, 1, std::max(1, pageCount())));
    updatePageLabel();
}

double PreviewWindow::zoomFactor() const { return m_preview->zoomFactor(); }

void PreviewWindow::zoomIn() { m_preview->zoomIn(); }

void PreviewWindow::zoomOut() { m_preview->zoomOut(); }

void PreviewWindow::fitWidth() { m_preview->fitToWidth(); }

bool PreviewWindow::printReport() {
    // The dialog gets the preview's own printer, and the report is then printed on that same
    // object.
    if (!ReportDialogs::current().print(*m_printer, this)) return false;
    return PrintReport(m_output, m_printer.get());
}

bool PreviewWindow::exportReport() {
    const auto choice = ReportDialogs::current().chooseExport(m_output->title, this);
    // Cancelling returns quietly, while a failed write shows its error first; the caller sees
    // false for both.
    if (!choice) return false;
    QString error;
    if (WriteExport(m_output, *choice, &error)) return true;
    QMessageBox::warning(this, windowTitle(), error);
    return false;
}

void PreviewWindow::updatePageLabel() {
    // Shows at least one page as the total, matching the range setCurrentPage allows.
    m_pageLabel->setText(
        QStringLiteral(" Page %1 of %2 ").arg(currentPage()).arg(std::max(1, pageCount())));
}

}  // namespace mv::reportengine
