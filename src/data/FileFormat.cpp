#include "data/FileFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include "data/Schema.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/FileCheck.h"

namespace mv::data {

namespace {

using mv::db::DbError;

// Thrown inside the upgrade's transaction when the copy of the old file could not be made.
struct BackupError {
    QString text;
};

qint64 systemFreeSpace(const QString& folder) {
    const QStorageInfo info(folder);
    return info.isValid() ? info.bytesAvailable() : -1;
}

OpenFault faultOf(mv::db::FileState s) {
    using mv::db::FileState;
    switch (s) {
        case FileState::Ok:
            return OpenFault::None;
        case FileState::Missing:
            return OpenFault::Missing;
        case FileState::NotAFile:
        case FileState::Unreadable:
            return OpenFault::Unreadable;
        case FileState::ReadOnly:
            return OpenFault::ReadOnly;
        case FileState::FolderReadOnly:
            return OpenFault::FolderReadOnly;
        case FileState::NotADatabase:
            return OpenFault::NotADatabase;
        case FileState::Truncated:
            return OpenFault::Damaged;
    }
    return OpenFault::Other;
}

OpenFault faultOf(const DbError& e) {
    using mv::db::DriverFault;
    switch (mv::db::ClassifyDriverError(e.code())) {
        case DriverFault::NotADatabase:
            return OpenFault::NotADatabase;
        case DriverFault::Damaged:
            return OpenFault::Damaged;
        case DriverFault::ReadOnly:
            return OpenFault::ReadOnly;
        case DriverFault::CannotOpen:
            return OpenFault::Unreadable;
        case DriverFault::DiskFull:
            return OpenFault::DiskFull;
        case DriverFault::Other:
            break;
    }
    return OpenFault::Other;
}

// Copies the old file before anything of it changes. Inside the upgrade's transaction the
// connection holds the write lock and has written nothing yet, so the file is the old one.
void keepCopy(const QString& file, const QString& backup) {
    QFile src(file);
    // QFile::copy never replaces a file and leaves no part copy behind when it fails.
    if (!src.copy(backup)) throw BackupError{src.errorString()};
    // The copy holds what the file holds: for the user alone.
    QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner);
}

void rebuildTables(mv::db::Database& db) {
    for (const TableDef& t : Tables()) {
        TableDef fresh = t;
        fresh.name = t.name + QStringLiteral("__v%1").arg(kFileFormatVersion);
        QStringList cols;
        for (const ColumnDef& c : t.columns) cols << u'[' + c.name + u']';
        const QString list = cols.join(QStringLiteral(", "));
        const QVariant before =
            db.QueryValue(QStringLiteral("SELECT count(*) FROM [%1]").arg(t.name));
        db.Execute(CreateTableSql(fresh));
        // The rowids go along: record sets and the views' order rest on them.
        db.Execute(QStringLiteral("INSERT INTO [%1] (rowid, %3) SELECT rowid, %3 FROM [%2]")
                       .arg(fresh.name, t.name, list));
        const QVariant after =
            db.QueryValue(QStringLiteral("SELECT count(*) FROM [%1]").arg(fresh.name));
        if (before != after)
            throw DbError(QStringLiteral("Table %1: %2 rows copied of %3.")
                              .arg(t.name, after.toString(), before.toString()));
        db.Execute(QStringLiteral("DROP TABLE [%1]").arg(t.name));
        db.Execute(QStringLiteral("ALTER TABLE [%1] RENAME TO [%2]").arg(fresh.name, t.name));
        for (const QString& ix : CreateIndexSql(t.name)) db.Execute(ix);
    }
    db.Execute(QStringLiteral("PRAGMA user_version = %1").arg(kFileFormatVersion));
}

}  // namespace

QString BackupName(const QString& file, int version) {
    const QString base = file + QStringLiteral(".v%1").arg(version);
    QString name = base + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QStringLiteral("-%1.bak").arg(n);
    return name;
}

OpenOutcome OpenDataFile(mv::db::Database& db, const QString& connect,
                         const mv::db::DataSourceRegistry* registry,
                         const FreeSpaceProbe& freeSpace) {
    OpenOutcome out;
    auto fail = [&](OpenFault fault, const QString& detail = {}) {
        db.Close();
        out.fault = fault;
        out.detail = detail;
        return out;
    };
    QString path;
    try {
        path = mv::db::ConnectFile(connect, registry);
    } catch (const DbError& e) {
        return fail(OpenFault::NoSource, e.text());
    }

    const mv::db::FileCheck look = mv::db::CheckDatabaseFile(path);
    out.file = look.file;
    if (look.state != mv::db::FileState::Ok) return fail(faultOf(look.state), look.detail);

    const QString folder = QFileInfo(out.file).absolutePath();
    const qint64 size = QFileInfo(out.file).size();
    const qint64 available = freeSpace ? freeSpace(folder) : systemFreeSpace(folder);
    if (available >= 0 && available < kMinFreeBytes) return fail(OpenFault::DiskFull);

    try {
        db.OpenFile(out.file);
        if (db.IsReadOnly()) return fail(OpenFault::ReadOnly);
        out.version = FileVersion(db);
        if (out.version > kFileFormatVersion) return fail(OpenFault::Newer);
        const SchemaDiff diff = CompareSchema(db);
        if (diff.extra && !diff.missing) return fail(OpenFault::Newer, diff.problems.join(u'\n'));
        if (!diff.problems.isEmpty())
            return fail(OpenFault::NotADatabase, diff.problems.join(u'\n'));
        // The indexes of this build, for a file that an earlier one made.
        if (out.version == kFileFormatVersion) EnsureIndexes(db);
    } catch (const DbError& e) {
        return fail(faultOf(e), e.text());
    }
    if (out.version == kFileFormatVersion) return out;

    // An older file: room for the copy, the rebuilt tables and the journal of the change.
    if (available >= 0 && available < 3 * size + kMinFreeBytes) return fail(OpenFault::DiskFull);
    const QString backup = BackupName(out.file, out.version);
    bool copied = false;
    try {
        db.Transaction([&] {
            keepCopy(out.file, backup);
            copied = true;
            rebuildTables(db);
        });
    } catch (const BackupError& e) {
        return fail(OpenFault::BackupFailed, e.text);
    } catch (const DbError& e) {
        // The file is as it was; the copy made of it is not needed.
        if (copied) QFile::remove(backup);
        const OpenFault f = faultOf(e);
        return fail(f == OpenFault::DiskFull ? f : OpenFault::UpgradeFailed, e.text());
    }
    out.backup = backup;
    out.version = kFileFormatVersion;
    return out;
}

}  // namespace mv::data
