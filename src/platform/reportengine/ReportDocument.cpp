/*
 * Turns query rows into report text and HTML, then lays the HTML out in pages for printing or
 * pictures. ReportBuilder compiles the template's texts into patterns once the columns are known,
 * fills them for each row and hands over a shared ReportOutput. The order is setColumns, then
 * addRow per record, then finish once. ReportOutput turns itself into a web page, CSV or plain
 * text, while PagedReport feeds its body to a QTextDocument and paints one page at a time. Page
 * numbers are filled in only while painting, since the page count depends on the device.
 */
#include "platform/reportengine/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

#include "platform/db/Dialect.h"

namespace mv::reportengine {

namespace {

// None shows the value as its own text; the others first read it as a date and time.
enum class Format { None, Date, ShortDate, Time, DateTime };

// One piece of a compiled text, either literal text or a reference to a column by its index in the
// row.
struct Segment {
    QString literal;
    int column = -1;  // -1: literal
    Format format = Format::None;
};
using Pattern = QList<Segment>;

// Format names are matched with their case, unlike column names. An unknown name clears known,
// which makes compile keep the whole placeholder as text; an empty name is valid and means no
// format.
Format formatOf(const QString& f, bool* known) {
    *known = true;
    if (f.isEmpty()) return Format::None;
    if (f == QLatin1String("date")) return Format::Date;
    if (f == QLatin1String("shortdate")) return Format::ShortDate;
    if (f == QLatin1String("time")) return Format::Time;
    if (f == QLatin1String("datetime")) return Format::DateTime;
    *known = false;
    return Format::None;
}

// "{name}" and "{name|format}" become column references; anything else stays text.
Pattern compile(const QString& text, const QHash<QString, int>& columns) {
    Pattern p;
    QString lit;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A doubled brace stands for one brace, so "{{Name}}" shows as "{Name}" and is never
        // looked up as a column.
        if ((c == u'{' || c == u'}') && i + 1 < text.size() && text[i + 1] == c) {
            lit += c;
            ++i;
            continue;
        }
        if (c == u'{') {
            const qsizetype end = text.indexOf(u'}', i + 1);
            // Without a closing brace indexOf gives -1, so the test fails and the opening brace is
            // kept as plain text.
            if (end > i) {
                const QString inner = text.mid(i + 1, end - i - 1);
                const qsizetype bar = inner.indexOf(u'|');
                const QString name = bar < 0 ? inner : inner.left(bar);
                bool known = false;
                const Format f = formatOf(bar < 0 ? QString() : inner.mid(bar + 1), &known);
                const auto it = columns.constFind(name.toLower());
                // With an unknown column or format only the brace is added below, and the scan
                // goes on with the next character, so "{Nmae}" appears in the report as it was
                // typed.
                if (known && it != columns.constEnd()) {
                    if (!lit.isEmpty()) p.append({lit, -1, Format::None});
                    lit.clear();
                    p.append({{}, it.value(), f});
                    // Stands on the closing brace; the loop's own increment then steps past it.
                    i = end;
                    continue;
                }
            }
        }
        lit += c;
    }
    if (!lit.isEmpty()) p.append({lit, -1, Format::None});
    return p;
}

// Gives a field's text. With a format, the value is read in the database's own date format, then
// as ISO; text that is neither is shown unchanged rather than lost.
QString valueText(const QVariant& v, Format f) {
    if (v.isNull()) return {};
    const QString s = v.toString();
    if (f == Format::None) return s;
    QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(mv::db::kDateTimeFormat));
    if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) return s;
    // The C locale keeps day and month names English whatever the user's settings. A time of 14:30
    // gives "2:30 PM".
    const QLocale c = QLocale::c();
    switch (f) {
        case Format::Date:
            return c.toString(dt.date(), QStringLiteral("dddd, MMMM d, yyyy"));
        case Format::ShortDate:
            return c.toString(dt.date(), QStringLiteral("M/d/yyyy"));
        case Format::Time:
            return c.toString(dt.time(), QStringLiteral("h:mm AP"));
        case Format::DateTime:
            return c.toString(dt, QStringLiteral("M/d/yyyy h:mm AP"));
        case Format::None:
            break;
    }
    return s;
}

// True for null, empty and whitespace-only values. A string is read in place, which spares a copy
// for each field of each row.
bool blank(const QVariant& v) {
    if (v.isNull()) return true;
    if (v.typeId() != QMetaType::QString) return v.toString().trimmed().isEmpty();
    const QString& s = *static_cast<const QString*>(v.constData());
    for (QChar c : s)
        if (!c.isSpace()) return false;
    return true;
}

// Fills a pattern. A blank that would stand next to an empty field's place, or at the start
// or end, is dropped: "{NameF} {NameM} {NameL}" with no middle name gives one blank, not two.
// shown, when given, tells whether the line shows anything of its fields: a line whose fields
// are all empty is left out of a card, whatever its literal text.
QString fill(const Pattern& p, const QVariantList& row, bool* shown = nullptr) {
    QString out;
    bool anyField = false;
    bool anyValue = false;
    for (const Segment& s : p) {
        if (s.column < 0) {
            // Literal text is kept whole before the first field, or when the output so far ends in
            // something other than a blank. Otherwise its leading blanks go, but only blanks:
            // "{City}, {State}" with an empty city still begins with a comma.
            if (!anyField || (!out.isEmpty() && !out.endsWith(u' '))) {
                out += s.literal;
            } else {
                qsizetype i = 0;
                while (i < s.literal.size() && s.literal[i] == u' ') ++i;
                out += QStringView(s.literal).mid(i);
            }
            continue;
        }
        anyField = true;
        // A row shorter than the column list gives a null value instead of a read past its end.
        const QVariant& v = s.column < row.size() ? row[s.column] : QVariant();
        if (!blank(v)) anyValue = true;
        out += valueText(v, s.format);
    }
    // Text without any field keeps its trailing blanks.
    if (anyField)
        while (out.endsWith(u' ')) out.chop(1);
    // A line of literal text alone counts as shown; an empty pattern does not.
    if (shown) *shown = anyValue || (!anyField && !p.isEmpty());
    return out;
}

QString htmlText(const QString& s) {
    // Escaping comes first, or the break tags added below would be escaped too. CRLF is replaced
    // before the single characters so that it gives one break, not two.
    QString e = s.toHtmlEscaped();
    e.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
    e.replace(u'\n', QLatin1String("<br/>"));
    e.replace(u'\r', QLatin1String("<br/>"));
    return e;
}

// Fills what is known when the run ends. {page} and {pages} pass through untouched for paintPage.
QString fillPageText(QString t, const ReportOutput& o, int records) {
    t.replace(QLatin1String("{title}"), o.title);
    t.replace(QLatin1String("{date}"), o.printDate);
    t.replace(QLatin1String("{records}"), QString::number(records));
    return t;
}

// Quotes a field only if it holds a comma, a quote or a line end, and doubles the quotes inside:
// say "hi" becomes "say ""hi""".
void appendCsvField(QByteArray& out, const QString& s) {
    bool quote = false;
    for (QChar c : s) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out += s.toUtf8();
        return;
    }
    QByteArray b = s.toUtf8();
    b.replace("\"", "\"\"");
    out += '"';
    out += b;
    out += '"';
}

}  // namespace

// The builder's state between calls. The patterns in lines match t.lines by index, which addRow
// relies on for labels and alignment.
struct ReportBuilder::Impl {
    ReportTemplate t;
    QString printDate;
    Pattern heading, group;
    QList<Pattern> lines;
    QString lastGroup;
    // Needed because the first group's text may be empty and so equal to the initial lastGroup;
    // its header must still appear.
    bool firstGroup = true;
    std::shared_ptr<ReportOutput> out = std::make_shared<ReportOutput>();
    QString html;
    bool wantHtml = true;
};

ReportBuilder::ReportBuilder(const ReportTemplate& t, const QString& printDate, bool html)
    : d(std::make_unique<Impl>()) {
    d->wantHtml = html;
    // The builder works on its own copy of the template, so the caller's may change or go during
    // the run.
    d->t = t;
    d->printDate = printDate;
    d->out->title = t.title;
    d->out->printDate = printDate;
}

ReportBuilder::~ReportBuilder() = default;

// Must run before the first addRow, which fills the patterns compiled here, and only once, since
// it opens the table that finish closes.
void ReportBuilder::setColumns(const QStringList& columns) {
    // Keys are in lower case because compile looks names up that way.
    QHash<QString, int> index;
    // The first column of a name wins, as a query's reader would see it.
    for (int i = 0; i < columns.size(); ++i)
        if (!index.contains(columns[i].toLower())) index.insert(columns[i].toLower(), i);
    d->heading = compile(d->t.heading, index);
    d->group = compile(d->t.group, index);
    d->lines.clear();
    for (const ReportLine& l : std::as_const(d->t.lines)) d->lines.append(compile(l.text, index));

    ReportOutput& o = *d->out;
    o.columns.clear();
    // In the Records layout the heading is a column of its own; addRow puts its value first as
    // well, which keeps the values under their labels.
    if (d->t.layout == ReportTemplate::Layout::Records && !d->t.heading.isEmpty())
        o.columns.append(d->t.headingLabel.isEmpty() ? d->t.title : d->t.headingLabel);
    for (const ReportLine& l : std::as_const(d->t.lines)) o.columns.append(l.label);

    if (!d->wantHtml) return;
    d->html.reserve(1 << 20);
    if (d->t.layout == ReportTemplate::Layout::Columns) {
        // QTextDocument repeats the rows of a table's head on each page the table runs over.
        d->html += QLatin1String(
            "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"0\"><thead><tr>");
        // The share for lines without a width of their own, in whole percent: 3 lines give 33
        // each. The test for an empty list avoids a division by zero.
        int even = d->t.lines.isEmpty() ? 100 : 100 / int(d->t.lines.size());
        for (const ReportLine& l : std::as_const(d->t.lines)) {
            d->html += QStringLiteral("<th width=\"%1%\" align=\"%2\" bgcolor=\"#dde4ee\">%3</th>")
                           .arg(l.width > 0 ? l.width : even)
                           .arg(l.right ? QLatin1String("right") : QLatin1String("left"),
                                htmlText(l.label));
        }
        d->html += QLatin1String("</tr></thead>");
    }
}

// Adds one record to the rows and, if wanted, to the HTML. Both paths must store the same values
// in the same order, or a CSV export would differ with the way the report was run.
void ReportBuilder::addRow(const QVariantList& row) {
    const ReportTemplate& t = d->t;
    QStringList values;
    values.reserve(d->lines.size() + 1);
    if (!d->wantHtml) {
        if (t.layout == ReportTemplate::Layout::Records && !t.heading.isEmpty())
            values.append(fill(d->heading, row));
        const bool columns = t.layout == ReportTemplate::Layout::Columns;
        for (const Pattern& p : std::as_const(d->lines)) {
            bool shown = false;
            QString v = fill(p, row, &shown);
            // A line left out of a card still stores an empty string, so that later values keep
            // their column. The Columns layout keeps the text even when its fields are empty.
            values.append(columns || shown ? std::move(v) : QString());
        }
        d->out->rows.append(std::move(values));
        return;
    }
    QString& h = d->html;
    const int span = std::max(1, int(d->lines.size()));
    if (!t.group.isEmpty()) {
        // A group header is written when the text differs from the previous row's. The rows must
        // therefore come sorted by group: A, A, B, A gives three headers. The header is not stored
        // in the exported rows.
        const QString g = fill(d->group, row);
        if (d->firstGroup || g != d->lastGroup) {
            d->firstGroup = false;
            d->lastGroup = g;
            if (t.layout == ReportTemplate::Layout::Columns)
                h += QStringLiteral("<tr><td colspan=\"%1\"><b>%2</b></td></tr>")
                         .arg(span)
                         .arg(htmlText(g));
            else
                h += QStringLiteral("<p style=\"font-size:12pt\"><b>%1</b></p>").arg(htmlText(g));
        }
    }
    if (t.layout == ReportTemplate::Layout::Columns) {
        h += QLatin1String("<tr>");
        for (int i = 0; i < d->lines.size(); ++i) {
            const QString v = fill(d->lines[i], row);
            values.append(v);
            h += t.lines[i].right ? QLatin1String("<td align=\"right\">") : QLatin1String("<td>");
            h += htmlText(v);
            h += QLatin1String("</td>");
        }
        h += QLatin1String("</tr>");
    } else {
        // Each card is a table of its own, closed below with a small paragraph that parts it from
        // the next.
        h += QLatin1String(
            "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" border=\"0\">");
        if (!t.heading.isEmpty()) {
            const QString v = fill(d->heading, row);
            values.append(v);
            h += QLatin1String("<tr><td colspan=\"2\" bgcolor=\"#dde4ee\"><b>");
            h += htmlText(v);
            h += QLatin1String("</b></td></tr>");
        }
        for (int i = 0; i < d->lines.size(); ++i) {
            bool shown = false;
            const QString v = fill(d->lines[i], row, &shown);
            values.append(shown ? v : QString());
            // The value is stored before this test, so skipping the line shortens the card but not
            // the row.
            if (!shown) continue;
            h += QLatin1String("<tr><td width=\"25%\">");
            h += htmlText(t.lines[i].label);
            h += QLatin1String("</td><td width=\"75%\">");
            h += htmlText(v);
            h += QLatin1String("</td></tr>");
        }
        h += QLatin1String("</table><p style=\"font-size:4pt\">&nbsp;</p>");
    }
    d->out->rows.append(std::move(values));
}

// Ends the run and returns the shared output itself, not a copy. The HTML is moved out of the
// builder, so a second call would leave the body without its rows.
std::shared_ptr<ReportOutput> ReportBuilder::finish() {
    ReportOutput& o = *d->out;
    if (d->wantHtml && d->t.layout == ReportTemplate::Layout::Columns)
        d->html += QLatin1String("</table>");
    o.bodyHtml = std::move(d->html);
    // The record count for {records}; it is known only now, which is why the header and footer
    // texts are filled here.
    const int n = int(o.rows.size());
    o.headerLeft = fillPageText(d->t.headerLeft, o, n);
    o.headerCenter = fillPageText(d->t.headerCenter, o, n);
    o.headerRight = fillPageText(d->t.headerRight, o, n);
    o.footerLeft = fillPageText(d->t.footerLeft, o, n);
    o.footerCenter = fillPageText(d->t.footerCenter, o, n);
    o.footerRight = fillPageText(d->t.footerRight, o, n);
    return d->out;
}

// The body is appended after arg has run, so a "%1" in a field's value stays as it is. The page
// headers and footers are not part of this page.
QString ReportOutput::html() const {
    QString page = QStringLiteral(
                       "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                       "</head><body>\n<h1>%1</h1>\n")
                       .arg(htmlText(title));
    page += bodyHtml;
    page += QLatin1String("\n</body></html>\n");
    return page;
}

QByteArray ReportOutput::csv() const {
    QByteArray out;
    // Writes one record; the last one ends with CRLF too.
    auto line = [&out](const QStringList& fields) {
        for (int i = 0; i < fields.size(); ++i) {
            if (i) out += ',';
            appendCsvField(out, fields[i]);
        }
        out += "\r\n";
    };
    line(columns);
    for (const QStringList& r : rows) line(r);
    return out;
}

// Writes "label: value" lines with an empty line after each record, leaving out blank values.
QString ReportOutput::plainText() const {
    QString out = title + QLatin1String("\n\n");
    for (const QStringList& r : rows) {
        for (int i = 0; i < r.size() && i < columns.size(); ++i) {
            if (r[i].trimmed().isEmpty()) continue;
            QString v = r[i];
            v.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            // Further lines of a value are indented by four blanks, which sets them apart from the
            // next label.
            v.replace(u'\n', QLatin1String("\n    "));
            out += columns[i] + QLatin1String(": ") + v + u'\n';
        }
        out += u'\n';
    }
    return out;
}

// Lays the report out at once. The device is kept as a bare pointer and is used again in
// paintPage, so it must outlive this object.
PagedReport::PagedReport(std::shared_ptr<const ReportOutput> output, QPaintDevice* device,
                         QSizeF pageSize)
    : m_output(std::move(output)),
      m_doc(std::make_unique<QTextDocument>()),
      m_page(pageSize),
      m_device(device) {
    m_doc->setUndoRedoEnabled(false);
    // Makes the layout measure text at the device's resolution; without it, the pages would be
    // laid out for the screen.
    m_doc->documentLayout()->setPaintDevice(device);
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(9);
    m_doc->setDefaultFont(body);
    // The caller's page size already leaves out the margins, so the document adds none.
    m_doc->setDocumentMargin(0);
    // Read through the member, because the output argument has been moved from.
    m_doc->setHtml(m_output->bodyHtml);
    m_band = QFontMetricsF(body, device).height() * 2;
    // The body gets the page less two bands: a height of 1000 with bands of 30 leaves 940. The
    // lower limit keeps the height positive on a very small page.
    m_doc->setPageSize(QSizeF(m_page.width(), std::max(1.0, m_page.height() - 2 * m_band)));
}

PagedReport::~PagedReport() = default;

// An empty body still counts as one page, so its header and footer are painted.
int PagedReport::pageCount() const { return std::max(1, m_doc->pageCount()); }

void PagedReport::paintPage(QPainter& painter, int page) const {
    const ReportOutput& o = *m_output;
    const double w = m_page.width();
    const double bodyH = m_doc->pageSize().height();
    const int pages = pageCount();
    auto pageText = [&](QString t) {
        // The closing brace belongs to the search text, so this does not touch "{pages}".
        t.replace(QLatin1String("{page}"), QString::number(page + 1));
        t.replace(QLatin1String("{pages}"), QString::number(pages));
        return t;
    };
    painter.save();
    QFont band(QStringLiteral("DejaVu Sans"));
    band.setPointSizeF(8);
    // Bound to the device so that the point size follows its resolution, as the body's does.
    painter.setFont(QFont(band, m_device));
    painter.setPen(Qt::black);
    // With a band of 30 the header text takes 0 to 24, its rule lies at 25.5 and the body starts
    // at 30. The footer mirrors this: a rule at 4.5 and text from 6 to 30 below the body.
    const QRectF top(0, 0, w, m_band * 0.8);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, pageText(o.headerLeft));
    painter.drawText(top, Qt::AlignHCenter | Qt::AlignVCenter, pageText(o.headerCenter));
    painter.drawText(top, Qt::AlignRight | Qt::AlignVCenter, pageText(o.headerRight));
    painter.drawLine(QPointF(0, m_band * 0.85), QPointF(w, m_band * 0.85));
    const double footY = m_band + bodyH;
    painter.drawLine(QPointF(0, footY + m_band * 0.15), QPointF(w, footY + m_band * 0.15));
    const QRectF bottom(0, footY + m_band * 0.2, w, m_band * 0.8);
    painter.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, pageText(o.footerLeft));
    painter.drawText(bottom, Qt::AlignHCenter | Qt::AlignVCenter, pageText(o.footerCenter));
    painter.drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, pageText(o.footerRight));

    painter.translate(0, m_band);
    // The clip is set between the two shifts, while the origin is the body's top left. The second
    // shift then moves this page's slice of the long document into it: page 2 with a body of 940
    // moves up by 1880.
    painter.setClipRect(QRectF(0, 0, w, bodyH));
    painter.translate(0, -page * bodyH);
    QAbstractTextDocumentLayout::PaintContext ctx;
    // The same slice in the document's coordinates, which lets the layout pass over what lies
    // outside it.
    ctx.clip = QRectF(0, page * bodyH, w, bodyH);
    // Keeps the text black under a dark desktop theme.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    m_doc->documentLayout()->draw(&painter, ctx);
    painter.restore();
}

bool PrintReport(std::shared_ptr<const ReportOutput> output, QPagedPaintDevice* device) {
    QPainter painter;
    if (!painter.begin(device)) return false;
    const PagedReport paged(std::move(output), device, QSizeF(device->width(), device->height()));
    for (int i = 0; i < paged.pageCount(); ++i) {
        // The painter's begin has already started the first page, so a new one is asked for only
        // between pages.
        if (i > 0 && !device->newPage()) return false;
        paged.paintPage(painter, i);
    }
    return painter.end();
}

QImage RenderPage(std::shared_ptr<const ReportOutput> output, int page, int dpi, int* pageCount) {
    // Pixels per millimetre. At 254 dpi this is 10: the page is 2100 by 2970 pixels, the margin
    // 150 and the printable area 1800 by 2670.
    const double mm = dpi / 25.4;
    QImage image(int(210 * mm), int(297 * mm), QImage::Format_RGB32);
    // Must be set before PagedReport is made, since fonts are measured by the image's resolution.
    image.setDotsPerMeterX(int(dpi / 0.0254));
    image.setDotsPerMeterY(int(dpi / 0.0254));
    image.fill(Qt::white);
    const double margin = 15 * mm;
    const PagedReport paged(std::move(output), &image,
                            QSizeF(image.width() - 2 * margin, image.height() - 2 * margin));
    if (pageCount) *pageCount = paged.pageCount();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(margin, margin);
    // A page number out of range shows the nearest page: with 4 pages, 99 gives the last. The
    // range is valid because pageCount is at least 1.
    paged.paintPage(painter, std::clamp(page, 0, paged.pageCount() - 1));
    // Painting must end before the image is handed out.
    painter.end();
    return image;
}

}  // namespace mv::reportengine
