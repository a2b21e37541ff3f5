#pragma once

#include <QWidget>
#include <memory>

#include "platform/reportengine/ReportDocument.h"

class QLabel;
class QPrinter;
class QPrintPreviewWidget;

namespace mv::reportengine {

// The engine's preview window: the report's pages, page and zoom controls, print, export and
// close. It holds its own copy of the report, so it stays usable after its job has closed;
// it deletes itself when closed.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(std::shared_ptr<const ReportOutput> output);
    ~PreviewWindow() override;

    void setReport(std::shared_ptr<const ReportOutput> output);
    std::shared_ptr<const ReportOutput> report() const { return m_output; }
    int pageCount() const;
    int currentPage() const;  // 1 based
    void setCurrentPage(int page);
    double zoomFactor() const;
    void zoomIn();
    void zoomOut();
    void fitWidth();
    // Asks for a printer and prints; false when cancelled or failed.
    bool printReport();
    // Asks for a format and a file and writes it; false when cancelled or failed.
    bool exportReport();

private:
    void updatePageLabel();

    std::shared_ptr<const ReportOutput> m_output;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    QLabel* m_pageLabel = nullptr;
};

// Closes every preview window still open (at the program's end).
void ClosePreviewWindows();

}  // namespace mv::reportengine
