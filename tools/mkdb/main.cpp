// Makes the shipped database file from the table layout and the seed rows.
//   mkdb [--force] <output file>
// An existing file is left alone unless --force is given. The file carries the format's
// version (PRAGMA user_version) and is made for its owner alone (0600).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "data/Schema.h"
#include "data/Seed.h"
#include "platform/db/Database.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    if (args.size() != 1 || args.first().startsWith(u'-')) {
        std::fprintf(stderr, "usage: mkdb [--force] <output file>\n");
        return 2;
    }
    const QString out = QFileInfo(args.first()).absoluteFilePath();
    if (QFileInfo::exists(out) && !force) {
        std::fprintf(stderr, "mkdb: %s exists; pass --force to replace it\n",
                     qPrintable(QDir::toNativeSeparators(out)));
        return 1;
    }
    QDir().mkpath(QFileInfo(out).absolutePath());
    // Built beside the target and moved into place, so a failed run leaves no half file.
    const QString tmp = out + QStringLiteral(".new");
    QFile::remove(tmp);
    try {
        mv::data::MakeDatabaseFile(tmp);
        mv::db::Database db;
        db.OpenFile(tmp, true);
        QStringList problems = mv::data::CheckSchema(db);
        if (mv::data::FileVersion(db) != mv::data::kFileFormatVersion)
            problems << QStringLiteral("the file is not stamped with format version %1")
                            .arg(mv::data::kFileFormatVersion);
        db.Close();
        if (!problems.isEmpty()) {
            QFile::remove(tmp);
            std::fprintf(stderr, "mkdb: %s\n", qPrintable(problems.join(u'\n')));
            return 1;
        }
    } catch (const mv::db::DbError& e) {
        QFile::remove(tmp);
        std::fprintf(stderr, "mkdb: %s\n", qPrintable(e.text()));
        return 1;
    }
    if (QFileInfo::exists(out) && !QFile::remove(out)) {
        QFile::remove(tmp);
        std::fprintf(stderr, "mkdb: cannot replace %s\n", qPrintable(out));
        return 1;
    }
    if (!QFile::rename(tmp, out)) {
        QFile::remove(tmp);
        std::fprintf(stderr, "mkdb: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
