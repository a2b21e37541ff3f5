#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

#include "platform/reportengine/ReportTemplate.h"

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;
class QTextDocument;
class QImage;

namespace mv::reportengine {

// What one run of a report produced: the rows as text and the report as HTML. Preview
// windows and exports share it; it outlives the job that made it.
struct ReportOutput {
    QString title;
    QString printDate;
    QStringList columns;      // the header of the CSV and text exports
    QList<QStringList> rows;  // one per record: the column values as shown
    QString bodyHtml;         // the body, field values escaped
    QString headerLeft, headerCenter, headerRight;
    QString footerLeft, footerCenter, footerRight;  // may hold {page} and {pages}

    QString html() const;       // a whole HTML page
    QByteArray csv() const;     // RFC 4180: CRLF line ends, quoted where needed
    QString plainText() const;  // the records as lines
};

// Builds the output of a template from the query's columns and rows as they come.
class ReportBuilder {
public:
    // Without html the output has its rows only (for the CSV and text exports).
    ReportBuilder(const ReportTemplate& t, const QString& printDate, bool html = true);
    ~ReportBuilder();
    void setColumns(const QStringList& columns);
    void addRow(const QVariantList& row);
    std::shared_ptr<ReportOutput> finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The report laid out in pages for one paint device: the body flows through the page less
// a header band and a footer band, which are drawn on every page with the page numbers.
class PagedReport {
public:
    // pageSize: the printable area in the device's pixels.
    PagedReport(std::shared_ptr<const ReportOutput> output, QPaintDevice* device, QSizeF pageSize);
    ~PagedReport();
    int pageCount() const;
    // Paints page (0 based) with the painter's origin at the printable area's top left.
    void paintPage(QPainter& painter, int page) const;

private:
    std::shared_ptr<const ReportOutput> m_output;
    std::unique_ptr<QTextDocument> m_doc;
    QSizeF m_page;
    double m_band = 0;
    QPaintDevice* m_device;
};

// Prints every page on the device (a printer or a PDF writer); false when painting failed.
bool PrintReport(std::shared_ptr<const ReportOutput> output, QPagedPaintDevice* device);
// One page as a picture of an A4 page at dpi dots per inch, with 15 mm margins.
QImage RenderPage(std::shared_ptr<const ReportOutput> output, int page, int dpi,
                  int* pageCount = nullptr);

}  // namespace mv::reportengine
