/*
 * Holds the one description of the database layout and derives from it the SQL that creates the
 * tables as well as the check of an existing file. build() makes the list once and Tables() shares
 * it with CreateTableSql, CompareSchema and the upgrade in FileFormat.cpp, so a changed column
 * reaches them together. Column order counts: CompareSchema compares in order, and the link
 * inserts in CategorySets.cpp name no columns. OpenDataFile reads FileVersion, then runs
 * CompareSchema, and calls EnsureIndexes only on a file of the current version without problems.
 */
#include "data/Schema.h"

#include <QHash>

#include "platform/db/Database.h"

namespace mv::data {

namespace {

// Width 0 is a filler for numbers and dates: CreateTableSql writes a width check for the two text
// types only.
ColumnDef L(const char* n) { return {QString::fromLatin1(n), ColType::Long, 0}; }
ColumnDef D(const char* n) { return {QString::fromLatin1(n), ColType::DateTime, 0}; }
ColumnDef T(const char* n, int w = kTextWidth) {
    return {QString::fromLatin1(n), ColType::Text, w};
}
ColumnDef M(const char* n, int w) { return {QString::fromLatin1(n), ColType::LongText, w}; }

// The order of the columns in each entry is the order in the file. Moving one makes CompareSchema
// report every existing file that has the old order.
std::vector<TableDef> build() {
    std::vector<TableDef> t;
    t.push_back({QStringLiteral("AB"),
                 {L("cID"),
                  T("NameF"),
                  T("NameM"),
                  T("NameL"),
                  T("Adr1"),
                  T("Adr2"),
                  T("Adr3"),
                  T("City"),
                  L("stateID"),
                  T("Zip"),
                  L("countryID"),
                  T("Company"),
                  T("Title"),
                  T("PWExt"),
                  T("EMAIL"),
                  T("Login"),
                  T("Password"),
                  T("URL"),
                  M("Notes", kNotesWidth),
                  T("FTP"),
                  T("HAC"),
                  T("PH"),
                  T("WAC"),
                  T("PW"),
                  T("MAC"),
                  T("PM"),
                  T("PAC"),
                  T("PP"),
                  T("OAC"),
                  T("PO"),
                  T("FH"),
                  T("FW"),
                  T("FO"),
                  T("AcctNbr"),
                  T("IdNumber")}});
    // The slot columns come from ApptSlotColumn, so the table and code that asks for a slot by
    // number agree on the names.
    TableDef appt{QStringLiteral("Appt"), {L("cID"), D("date")}};
    for (int k = 0; k < kApptSlots; ++k)
        appt.columns.push_back({ApptSlotColumn(k), ColType::Text, kTextWidth});
    t.push_back(std::move(appt));
    auto journal = [](const char* name) {
        return TableDef{QString::fromLatin1(name),
                        {L("cID"), D("date"), T("title"), M("memo", kMemoWidth)}};
    };
    t.push_back(journal("NotePad"));
    t.push_back({QStringLiteral("Calls"),
                 {L("cID"), L("ownerID"), D("callDate"), T("title"), M("callNote", kMemoWidth)}});
    t.push_back(journal("Diary"));
    t.push_back(journal("Todo"));
    t.push_back({QStringLiteral("Counters"), {L("index"), T("name"), L("value")}});
    t.push_back({QStringLiteral("Countries"),
                 {L("countryID"), T("cAbbreviation"), T("cName"), L("cNumber")}});
    t.push_back({QStringLiteral("States"), {L("stateID"), T("sName"), T("sCode")}});
    t.push_back({QStringLiteral("Security"), {L("id"), T("name"), T("password")}});
    TableDef colors{QStringLiteral("Colors"), {}};
    for (const char* c : {"cID",       "DlgBgID",    "DlgBgR",      "DlgBgG",      "DlgBgB",
                          "DlgTxtR",   "DlgTxtG",    "DlgTxtB",     "EditBgR",     "EditBgG",
                          "EditBgB",   "EditTxtR",   "EditTxtG",    "EditTxtB",    "StaticBgR",
                          "StaticBgG", "StaticBgB",  "StaticTxtR",  "StaticTxtG",  "StaticTxtB",
                          "CalBack",   "CalDayFont", "CalGridFont", "CalGridLine", "CalTitleFont"})
        colors.columns.push_back(L(c));
    t.push_back(std::move(colors));
    TableDef fonts{QStringLiteral("Fonts"), {}};
    for (const char* c :
         {"cID", "Height", "Width", "Escapement", "Orientation", "Weight", "Italic", "ULine",
          "SOut", "CharSet", "OutPrecision", "ClipPrecision", "Quality", "PitchFamily"})
        fonts.columns.push_back(L(c));
    fonts.columns.push_back(T("Face"));
    t.push_back(std::move(fonts));
    t.push_back({QStringLiteral("Primary"), {L("primaryID"), L("dialogID"), T("nName")}});
    t.push_back({QStringLiteral("Secondary"),
                 {L("primaryID"), L("secondaryID"), L("dialogID"), T("vName")}});
    t.push_back(
        {QStringLiteral("Primary_Relation"), {L("ownerID"), L("primaryID"), L("dialogID")}});
    t.push_back({QStringLiteral("Secondary_Relation"),
                 {L("ownerID"), L("primaryID"), L("secondaryID"), L("dialogID")}});
    return t;
}

// Dates are declared TEXT like the text columns, so CompareSchema cannot tell a date column from a
// text column of the same name. It uses these same words for the types it expects.
QString declaredType(ColType t) {
    return (t == ColType::Long) ? QStringLiteral("INTEGER") : QStringLiteral("TEXT");
}

// Lookup indexes: the columns that filters, sorts and deletes select on. {table, name, columns}.
// The date columns give every journal list its order; the relation indexes answer the
// category filters (module, primary, secondary) from the index alone. The owner indexes lead
// with the owner and carry the module (and primary): the deletes of one record's links name
// all of them, and an owner index of one column would lose to the module index, which walks
// every link of the module.
const char* const kIndexes[][3] = {
    {"AB", "cID", "[cID]"},
    {"Appt", "cID", "[cID]"},
    {"Appt", "date", "[date]"},
    {"NotePad", "cID", "[cID]"},
    {"NotePad", "date", "[date]"},
    {"Calls", "cID", "[cID]"},
    {"Calls", "ownerID", "[ownerID]"},
    {"Calls", "callDate", "[callDate]"},
    {"Diary", "cID", "[cID]"},
    {"Diary", "date", "[date]"},
    {"Todo", "cID", "[cID]"},
    {"Todo", "date", "[date]"},
    {"Primary_Relation", "owner", "[ownerID], [dialogID]"},
    {"Primary_Relation", "primaryID", "[primaryID]"},
    {"Primary_Relation", "dialog", "[dialogID], [primaryID], [ownerID]"},
    {"Secondary_Relation", "owner", "[ownerID], [dialogID], [primaryID]"},
    {"Secondary_Relation", "primaryID", "[primaryID]"},
    {"Secondary_Relation", "dialog", "[dialogID], [primaryID], [secondaryID], [ownerID]"},
};

}  // namespace

const std::vector<TableDef>& Tables() {
    // Built on the first call and const from then on, so references to it and the pointers
    // FindTable returns stay valid while the program runs.
    static const std::vector<TableDef> tables = build();
    return tables;
}

// Ignores case, as SQLite does for table names. Null means that the name is not one of this
// layout's tables.
const TableDef* FindTable(const QString& name) {
    for (const TableDef& t : Tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// Two slots to the hour, with the hour counted from 0 to 23 on both sides of noon: slot 17 is
// am0830 (17 / 2 = 8, odd), slot 24 is pm1200 and slot 30 is pm1500. A number out of range gives
// an empty name.
QString ApptSlotColumn(int k) {
    if (k < 0 || k >= kApptSlots) return {};
    return QString::asprintf("%s%02d%s", k < 24 ? "am" : "pm", k / 2, (k % 2) ? "30" : "00");
}

// The upgrade also calls this with a temporary table name. The constraints are named after their
// columns, so they still fit once the table is renamed.
QString CreateTableSql(const TableDef& t) {
    QStringList cols;
    for (const ColumnDef& c : t.columns) {
        QString def = u'[' + c.name + QStringLiteral("] ") + declaredType(c.type);
        if (c.type == ColType::Text || c.type == ColType::LongText) {
            // The width counts characters (length() on text); the check makes every writer
            // keep to it, so a too-long text is refused rather than stored or cut.
            def +=
                QStringLiteral(" COLLATE NOCASE CONSTRAINT [%1_width] CHECK (length([%1]) <= %2)")
                    .arg(c.name)
                    .arg(c.width);
        }
        cols << def;
    }
    return QStringLiteral("CREATE TABLE [%1] (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
}

// A table without lookup indexes gives an empty list. The upgrade runs these statements after the
// old table is dropped, because its indexes go with it and free the names; before that, IF NOT
// EXISTS would skip them.
QStringList CreateIndexSql(const QString& table) {
    QStringList out;
    for (const auto& ix : kIndexes) {
        if (table.compare(QLatin1String(ix[0]), Qt::CaseInsensitive) != 0) continue;
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS [ix_%1_%2] ON [%1] (%3)")
                   .arg(QLatin1String(ix[0]), QLatin1String(ix[1]), QLatin1String(ix[2]));
    }
    return out;
}

// For a file that has none of these tables yet: CREATE TABLE fails on one that exists. The version
// is stamped last in the same transaction, so tables and version number are committed together.
void CreateSchema(mv::db::Database& db) {
    db.Transaction([&] {
        for (const TableDef& t : Tables()) {
            db.Execute(CreateTableSql(t));
            for (const QString& ix : CreateIndexSql(t.name)) db.Execute(ix);
        }
        db.Execute(QStringLiteral("PRAGMA user_version = %1").arg(kFileFormatVersion));
    });
}

// Reads first and opens a transaction only when an index is missing, so an up-to-date file is not
// written to. Indexes are matched by name alone: one whose columns change needs a new name to be
// created in existing files.
void EnsureIndexes(mv::db::Database& db) {
    const auto rows = db.QueryRows(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix%'"));
    QStringList present;
    for (const auto& r : rows) present << r.value(0).toString().toLower();
    QStringList missing;
    for (const auto& ix : kIndexes) {
        const QString name =
            QStringLiteral("ix_%1_%2").arg(QLatin1String(ix[0]), QLatin1String(ix[1]));
        // The table is noted, not the index. If only ix_Appt_date is missing, both Appt statements
        // run and the one for cID does nothing.
        if (!present.contains(name.toLower())) missing << ix[0];
    }
    if (missing.isEmpty()) return;
    // A table that lacks two indexes was added twice.
    missing.removeDuplicates();
    db.Transaction([&] {
        for (const QString& table : missing)
            for (const QString& ix : CreateIndexSql(table)) db.Execute(ix);
    });
}

// SQLite answers 0 for a file that was never stamped.
int FileVersion(mv::db::Database& db) {
    return db.QueryValue(QStringLiteral("PRAGMA user_version")).toInt();
}

// Only reads, and collects every difference instead of stopping at the first. The flags sort them:
// extra for things added to this layout, missing for things absent or different. OpenDataFile
// takes extra without missing as a newer file and any other problem as not a database of this
// program.
SchemaDiff CompareSchema(mv::db::Database& db) {
    SchemaDiff diff;
    const auto rows = db.QueryRows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
        "ORDER BY name"));
    QStringList present;
    for (const auto& r : rows) present << r.value(0).toString();
    // The columns of our tables in one statement rather than a table_info for each: the check
    // runs at every start. Only our tables are looked into, as a table_info of each would:
    // another program's table (a virtual one of a module not built in) may not open.
    QVariantList ours;
    // One placeholder for each table name in ours, so the two must grow together.
    QString marks;
    for (const TableDef& t : Tables()) {
        ours << t.name;
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
    }
    // Each table's columns as table_info gives them: name, declared type, key position.
    QHash<QString, QList<QVariantList>> columns;
    // The order by cid matters: the column lists are compared position by position below.
    for (const auto& r : db.QueryRows(
             QStringLiteral("SELECT m.name, c.name, c.type, c.pk FROM sqlite_master AS m "
                            "JOIN pragma_table_info(m.name) AS c "
                            "WHERE m.type = 'table' AND m.name IN (%1) ORDER BY m.name, c.cid")
                 .arg(marks),
             ours))
        columns[r.value(0).toString()].append({r.value(1), r.value(2), r.value(3)});
    for (const QString& name : present) {
        // Names starting with sqlite are left out by the query, so SQLite's own tables do not
        // count as unexpected.
        if (FindTable(name)) continue;
        diff.problems << QStringLiteral("unexpected table %1").arg(name);
        diff.extra = true;
    }
    for (const TableDef& t : Tables()) {
        if (!present.contains(t.name)) {
            diff.problems << QStringLiteral("missing table %1").arg(t.name);
            diff.missing = true;
            continue;
        }
        // Declared types are raised to upper case, so a file that says integer matches INTEGER.
        // Column names are compared as they are written.
        const QList<QVariantList> info = columns.value(t.name);
        QStringList have, want;
        for (const auto& r : info)
            have << r.value(0).toString() + u' ' + r.value(1).toString().toUpper();
        for (const ColumnDef& c : t.columns) want << c.name + u' ' + declaredType(c.type);
        if (have != want) {
            diff.problems << QStringLiteral("table %1 has columns (%2), expected (%3)")
                                 .arg(t.name, have.join(QStringLiteral(", ")),
                                      want.join(QStringLiteral(", ")));
            // Our columns first and more after them: a later layout that added columns.
            if (have.size() > want.size() && have.mid(0, want.size()) == want)
                diff.extra = true;
            else
                diff.missing = true;
        }
        // CreateTableSql declares no keys, so a key marks a table made to another layout. It sets
        // missing, which keeps OpenDataFile from calling the file newer.
        for (const auto& r : info) {
            if (r.value(2).toInt() != 0) {
                diff.problems << QStringLiteral("table %1 declares a key").arg(t.name);
                diff.missing = true;
            }
        }
    }
    return diff;
}

// An empty list means that the file matches the layout.
QStringList CheckSchema(mv::db::Database& db) { return CompareSchema(db).problems; }

}  // namespace mv::data
