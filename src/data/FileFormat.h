#pragma once

#include <QString>
#include <functional>

namespace mv::db {
class Database;
class DataSourceRegistry;
}  // namespace mv::db

namespace mv::data {

// Why the program's database file could not be opened for use.
enum class OpenFault {
    None,
    NoSource,        // the connect string names no file (no data source set up)
    Missing,         // no file there
    Unreadable,      // not a file, or the user may not read it
    ReadOnly,        // the file may not be written
    FolderReadOnly,  // the folder that holds it may not be written
    NotADatabase,    // not a SQLite file, or not one of this program's tables
    Damaged,         // a database file cut short or damaged
    DiskFull,        // too little free space beside it
    Newer,           // made by a later build: a higher version, or tables or columns unknown here
    BackupFailed,    // an older file could not be copied before its upgrade
    UpgradeFailed,   // an older file could not be upgraded (left as it was)
    Other,           // any other failure of the driver
};

struct OpenOutcome {
    OpenFault fault = OpenFault::None;
    QString file;     // the database file, absolute (empty for NoSource)
    QString detail;   // the driver's text or what was found; never holds the connect string
    int version = 0;  // the file's format version when it was read
    QString backup;   // the copy of the old file when it was upgraded
    bool ok() const { return fault == OpenFault::None; }
};

// Free bytes on the disk that holds a folder; the default asks the file system.
using FreeSpaceProbe = std::function<qint64(const QString& folder)>;

// The least free space the program starts with: room for a journal of some saves.
inline constexpr qint64 kMinFreeBytes = 1024 * 1024;

// Opens the program's database file for use: resolves the connect string, looks at the file,
// opens it, refuses a file of a newer format and upgrades one of an older format in place (one
// transaction, a copy of the old file kept beside it as <file>.v<version>.bak, never over an
// existing copy). The upgrade rebuilds every table with this format's checks, its rows and
// their rowids kept, and stamps the current version. On any fault db is left closed and the
// file as it was.
OpenOutcome OpenDataFile(mv::db::Database& db, const QString& connect,
                         const mv::db::DataSourceRegistry* registry = nullptr,
                         const FreeSpaceProbe& freeSpace = {});

// The name the copy of an old file is kept under: <file>.v<version>.bak, or with a number
// added when that name is taken. Never an existing file.
QString BackupName(const QString& file, int version);

}  // namespace mv::data
