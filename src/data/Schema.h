#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace mv::db {
class Database;
}

namespace mv::data {

enum class ColType { Long, DateTime, Text, LongText };

struct ColumnDef {
    QString name;
    ColType type;
    int width;  // characters, for text columns; 0 otherwise
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
};

// Widths of the text columns.
inline constexpr int kTextWidth = 255;
inline constexpr int kNotesWidth = 65535;
inline constexpr int kMemoWidth = 10240000;
inline constexpr int kApptSlots = 48;

// The file format's version, kept in the file's header (PRAGMA user_version).
//   0: files of earlier builds, whose text widths counted UTF-8 bytes;
//   1: text widths count characters.
inline constexpr int kFileFormatVersion = 1;

// The sixteen tables of the database file, each with its columns in file order.
const std::vector<TableDef>& Tables();
const TableDef* FindTable(const QString& name);

// Column name of half-hour slot k (0..47) of table Appt: "am0000" ... "am1130", "pm1200" ...
// "pm2330". Empty for k outside 0..47.
QString ApptSlotColumn(int k);

// CREATE TABLE statement of one table (SQLite's own dialect, not Access).
QString CreateTableSql(const TableDef& t);

// The lookup indexes of one table (CREATE INDEX statements).
QStringList CreateIndexSql(const QString& table);

// Creates every table (and the lookup indexes) in an empty database and stamps the file with
// kFileFormatVersion, in one transaction. Throws DbError.
void CreateSchema(mv::db::Database& db);

// Creates the lookup indexes the open file lacks (a file of an earlier build of this format),
// in one transaction; nothing when it has them all. Indexes are no part of the format: a file
// with more of them opens in every build. Throws DbError.
void EnsureIndexes(mv::db::Database& db);

// The version stamped in the open file (0 when none was).
int FileVersion(mv::db::Database& db);

struct SchemaDiff {
    QStringList problems;  // one line per difference
    bool extra = false;    // tables, or columns after ours, that this layout does not know
    bool missing = false;  // tables or columns of this layout not there, or not as they are here
};
// Compares the open database's tables and columns with this layout.
SchemaDiff CompareSchema(mv::db::Database& db);

// Checks that the open database holds exactly these tables with exactly these columns in this
// order. Returns an empty list when it does; otherwise one line per difference.
QStringList CheckSchema(mv::db::Database& db);

}  // namespace mv::data
