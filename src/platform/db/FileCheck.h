#pragma once

#include <QString>

namespace mv::db {

class DataSourceRegistry;

// What a look at a database file found before any connection is opened on it. Nothing is
// ever written: not to the file, not beside it.
enum class FileState {
    Ok,
    Missing,         // no file of that name
    NotAFile,        // a folder or a device
    Unreadable,      // the user may not read it
    ReadOnly,        // the user may read it but not write it
    FolderReadOnly,  // the folder that holds it takes no new files (SQLite's journal)
    NotADatabase,    // no SQLite header: another kind of file, or random bytes
    Truncated,       // a SQLite header, but the file is shorter than the header says
};

struct FileCheck {
    FileState state = FileState::Ok;
    QString file;    // absolute path
    QString detail;  // what was found, in a few words (for the log of a failure)
};

// Looks at the file at path: there, readable, writable with its folder, a SQLite file as long
// as its header says.
FileCheck CheckDatabaseFile(const QString& path);

// What a driver failure says about the file it was on, from the error's code.
enum class DriverFault {
    Other,
    NotADatabase,  // not a database file at all
    Damaged,       // a database file, damaged
    ReadOnly,      // the file or its folder may not be written
    CannotOpen,    // the file could not be opened (permissions, a folder in its place)
    DiskFull,
};
DriverFault ClassifyDriverError(int code);

// The database file a connect string names: DBQ=<file>, or the file of its DSN in the registry
// (the default registry when none is given). Throws DbError when neither names one.
QString ConnectFile(const QString& connect, const DataSourceRegistry* registry = nullptr);

}  // namespace mv::db
