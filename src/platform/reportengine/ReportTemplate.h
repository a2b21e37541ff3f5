#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mv::reportengine {

// One line of a record, or one column of a column layout: a label and a text with field
// placeholders ("{NameL}", "{date|date}"). A record line whose text comes out blank is left
// out of the record; a column is always there.
struct ReportLine {
    QString label;
    QString text;
    int width = 0;       // columns: the share of the page's width in percent (0: even shares)
    bool right = false;  // columns: right aligned
};

// A report template: the file format is described in resources/templates/README.md.
struct ReportTemplate {
    enum class Layout { Records, Columns };

    QString path;
    QString title;
    QString dataSource;  // the data source the template's table comes from
    QString database;    // the database file (relative: beside the template); may be empty
    QString table;       // table 0 of the report: its name
    QString query;       // the template's own query, in the Access dialect
    QStringList sort;    // column names, ascending
    QString group;       // a group heading text with placeholders; empty: no groups
    Layout layout = Layout::Records;
    QString heading;          // records: the record's heading text
    QString headingLabel;     // records: the heading's column name in the CSV and text exports
    QList<ReportLine> lines;  // records: its lines; columns: the columns
    QString headerLeft, headerCenter, headerRight;
    QString footerLeft, footerCenter, footerRight;

    // Reads a template file; false and a readable text in error when it is not one.
    static bool load(const QString& path, ReportTemplate* out, QString* error);
};

}  // namespace mv::reportengine
