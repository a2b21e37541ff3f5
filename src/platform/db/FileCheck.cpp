/*
 * Judges a database file without opening a connection, sorts driver error codes into a few faults,
 * and finds the file a connect string names. The file check reads only the header and asks for
 * access rights. Its tests run from the most basic to the most specific, and the first that fails
 * gives the state.
 */
#include "platform/db/FileCheck.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"

namespace mv::db {

namespace {

constexpr int kHeaderSize = 100;
constexpr char kMagic[] = "SQLite format 3";  // and its NUL: 16 bytes

// Parses "KEY=value;KEY=value" (keys case-insensitive; the leading "ODBC;" is skipped).
QString connectValue(const QString& connect, const QString& key) {
    const auto parts = connect.split(u';', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const auto eq = part.indexOf(u'=');
        // Skips parts without '=' such as "ODBC", and those without a key. Only the first '='
        // splits, so a value may contain more of them.
        if (eq <= 0) continue;
        if (part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}

// Asked with the effective user, as the open itself will be.
bool mayAccess(const QString& path, int mode) {
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

quint32 bigEndian(const QByteArray& h, int at, int len) {
    quint32 v = 0;
    // Without the cast a byte of 0x80 or more could be sign-extended and fill the upper bits. The
    // bytes 0x10 0x00 give 4096. The caller makes sure that at + len lies within the header.
    for (int i = 0; i < len; ++i) v = (v << 8) | quint8(h[at + i]);
    return v;
}

FileCheck result(FileState state, const QString& file, const QString& detail = {}) {
    return {state, file, detail};
}

}  // namespace

FileCheck CheckDatabaseFile(const QString& path) {
    const QFileInfo fi(path);
    const QString file = fi.absoluteFilePath();
    if (path.isEmpty() || !fi.exists()) return result(FileState::Missing, file);
    if (!fi.isFile()) return result(FileState::NotAFile, file);
    if (!mayAccess(file, R_OK)) return result(FileState::Unreadable, file);

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return result(FileState::Unreadable, file, f.errorString());
    const QByteArray header = f.read(kHeaderSize);
    const qint64 size = f.size();
    f.close();
    // sizeof counts the NUL, so all 16 bytes are compared. An empty file fails here and counts as
    // no database.
    const QByteArray magic(kMagic, sizeof kMagic);
    if (!header.startsWith(magic)) return result(FileState::NotADatabase, file);
    if (header.size() < kHeaderSize)
        return result(FileState::Truncated, file, QStringLiteral("%1 bytes").arg(size));
    // Page size: a power of two from 512 to 32768, or 1 for 65536.
    qint64 pageSize = bigEndian(header, 16, 2);
    // Two bytes cannot hold 65536, hence the 1.
    if (pageSize == 1) pageSize = 65536;
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, 5000 & 4999 is not.
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return result(FileState::NotADatabase, file, QStringLiteral("page size %1").arg(pageSize));
    if (size % pageSize != 0)
        return result(FileState::Truncated, file,
                      QStringLiteral("%1 bytes, not whole pages of %2").arg(size).arg(pageSize));
    // The page count in the header holds when it was written by the same change as the rest.
    const quint32 pages = bigEndian(header, 28, 4);
    // If the two counters differ, the page count may be stale and the size is not judged by it.
    // With 12 pages of 4096 bytes noted, a file of 40960 bytes is reported as 10 of 12; a longer
    // file passes.
    if (pages != 0 && bigEndian(header, 92, 4) == bigEndian(header, 24, 4) &&
        size < qint64(pages) * pageSize)
        return result(FileState::Truncated, file,
                      QStringLiteral("%1 of %2 pages").arg(size / pageSize).arg(pages));

    // Write access comes last, so a truncated file is reported as such even when it is also
    // write-protected.
    if (!mayAccess(file, W_OK)) return result(FileState::ReadOnly, file);
    if (!mayAccess(fi.absolutePath(), W_OK | X_OK)) return result(FileState::FolderReadOnly, file);
    return result(FileState::Ok, file);
}

DriverFault ClassifyDriverError(int code) {
    // For example 1032, a detailed form of SQLITE_READONLY (8), gives 8 again. Code 0, the default
    // of DbError, ends as Other.
    switch (code & 0xFF) {  // the primary code of an extended one
        case SQLITE_NOTADB:
            return DriverFault::NotADatabase;
        case SQLITE_CORRUPT:
            return DriverFault::Damaged;
        case SQLITE_READONLY:
            return DriverFault::ReadOnly;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return DriverFault::CannotOpen;
        case SQLITE_FULL:
            return DriverFault::DiskFull;
        default:
            return DriverFault::Other;
    }
}

// DBQ wins over DSN. Whether the file exists is left to OpenFile, and the errors name at most the
// source, not the connect string with its password.
QString ConnectFile(const QString& connect, const DataSourceRegistry* registry) {
    const QString file = connectValue(connect, QStringLiteral("DBQ"));
    if (!file.isEmpty()) return file;
    const QString dsn = connectValue(connect, QStringLiteral("DSN"));
    if (dsn.isEmpty()) throw DbError(QStringLiteral("No data source name was given."));
    DataSourceRegistry fallback;
    const DataSourceRegistry& reg = registry ? *registry : fallback;
    const auto ds = reg.Lookup(dsn);
    if (!ds) throw DbError(QStringLiteral("Data source name not found: %1").arg(dsn));
    return ds->file;
}

}  // namespace mv::db
