/*
 * Reads a JSON report template from disk into a ReportTemplate, checking it on the way. The file
 * is tested first (present, readable, not too large), then its format mark and version, then the
 * fields. Absent optional texts become empty strings, while a missing query, table or layout is
 * refused. The first problem ends the reading with a message that names the file.
 */
#include "platform/reportengine/ReportTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace mv::reportengine {

namespace {

// 4 MiB, or 4194304 bytes; a file of exactly this size is still read.
constexpr qint64 kMaxTemplateSize = 4 * 1024 * 1024;

// Takes ASCII letters, digits and underscores with no digit in front: "Order_2" passes, "2nd", "a
// b" and an empty text do not.
bool isName(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

}  // namespace

bool ReportTemplate::load(const QString& path, ReportTemplate* out, QString* error) {
    const QString name = QFileInfo(path).fileName();
    auto failed = [&](const QString& why) {
        if (error) *error = QStringLiteral("%1 is not a report template: %2").arg(name, why);
        return false;
    };
    QFile f(path);
    if (!f.exists()) {
        if (error) *error = QStringLiteral("The report file %1 does not exist.").arg(name);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("The report file %1 cannot be read.").arg(name);
        return false;
    }
    // Tested before readAll, so that an oversized file is never loaded into memory.
    if (f.size() > kMaxTemplateSize) return failed(QStringLiteral("the file is too large."));
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return failed(QStringLiteral("it is not a JSON object."));
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != QLatin1String("morvane-report"))
        return failed(QStringLiteral("its \"format\" is not \"morvane-report\"."));
    // toInt gives 0 for a missing or non-numeric value, so the text "1" is refused as well.
    if (o.value(QStringLiteral("version")).toInt() != 1)
        return failed(QStringLiteral("its \"version\" is not 1."));

    // Filled apart from *out and moved there at the end, so a failed load leaves the caller's
    // template unchanged.
    ReportTemplate t;
    // Made absolute so that files beside the template can be found whatever the working directory
    // is later.
    t.path = QFileInfo(path).absoluteFilePath();
    t.title = o.value(QStringLiteral("title")).toString();
    t.dataSource = o.value(QStringLiteral("dataSource")).toString();
    t.database = o.value(QStringLiteral("database")).toString();
    t.table = o.value(QStringLiteral("table")).toString();
    t.query = o.value(QStringLiteral("query")).toString();
    if (t.query.trimmed().isEmpty()) return failed(QStringLiteral("it has no \"query\"."));
    if (!isName(t.table)) return failed(QStringLiteral("its \"table\" is not a table name."));
    // No "sort" gives an empty array and no sorting; an entry that is not a string reads as empty
    // and fails the name check.
    for (const QJsonValue& v : o.value(QStringLiteral("sort")).toArray()) {
        if (!isName(v.toString()))
            return failed(QStringLiteral("a \"sort\" entry is not a column name."));
        t.sort.append(v.toString());
    }
    t.group = o.value(QStringLiteral("group")).toString();
    const QJsonObject header = o.value(QStringLiteral("pageHeader")).toObject();
    t.headerLeft = header.value(QStringLiteral("left")).toString();
    t.headerCenter = header.value(QStringLiteral("center")).toString();
    t.headerRight = header.value(QStringLiteral("right")).toString();
    const QJsonObject footer = o.value(QStringLiteral("pageFooter")).toObject();
    t.footerLeft = footer.value(QStringLiteral("left")).toString();
    t.footerCenter = footer.value(QStringLiteral("center")).toString();
    t.footerRight = footer.value(QStringLiteral("right")).toString();

    // The two are equal when both keys are present or both absent, and either case is refused.
    // Presence alone counts, even with a null value.
    if (o.contains(QStringLiteral("records")) == o.contains(QStringLiteral("columns")))
        return failed(QStringLiteral("it needs either \"records\" or \"columns\"."));
    if (o.contains(QStringLiteral("records"))) {
        t.layout = Layout::Records;
        const QJsonObject r = o.value(QStringLiteral("records")).toObject();
        t.heading = r.value(QStringLiteral("heading")).toString();
        t.headingLabel = r.value(QStringLiteral("headingLabel")).toString();
        for (const QJsonValue& v : r.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject l = v.toObject();
            t.lines.append({l.value(QStringLiteral("label")).toString(),
                            l.value(QStringLiteral("text")).toString(), 0, false});
        }
    } else {
        t.layout = Layout::Columns;
        for (const QJsonValue& v : o.value(QStringLiteral("columns")).toArray()) {
            const QJsonObject c = v.toObject();
            // A width of 150 becomes 100 and -5 becomes 0, the mark for an even share, which a
            // missing or fractional width gives too.
            t.lines.append({c.value(QStringLiteral("title")).toString(),
                            c.value(QStringLiteral("text")).toString(),
                            qBound(0, c.value(QStringLiteral("width")).toInt(), 100),
                            c.value(QStringLiteral("align")).toString() == QLatin1String("right")});
        }
    }
    // A records layout may consist of its heading alone; a column layout never sets one, so it
    // needs at least one column.
    if (t.lines.isEmpty() && t.heading.isEmpty())
        return failed(QStringLiteral("it shows no field."));
    *out = std::move(t);
    return true;
}

}  // namespace mv::reportengine
