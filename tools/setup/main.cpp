// morvane-setup [--share <folder>]
// Puts the shipped files (from <folder>, by default ../share/morvane beside this program) into
// the installation folder that "7.6/Path" names, or the program's data folder when it names
// none. An existing qorvel.mdb is never replaced: it holds the user's records. A profile
// without "7.6" values gets them, and "Settings/Initialize" = 1 so that the next start runs
// the first-run set-up; a profile that has them is left as it is. The installation folder is
// 0700 and qorvel.mdb 0600, whatever the umask.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>

#include "app/AppIdentity.h"
#include "platform/gui/Profile.h"

namespace {

const QString kDatabase = QStringLiteral("qorvel.mdb");
// The program's own bundle stays beside the program.
const QString kBundle = QStringLiteral("mvres.rcc");

bool sameContents(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    return fa.size() == fb.size() && fa.readAll() == fb.readAll();
}

// The database holds every note and the address book's stored passwords: it and the folder
// that holds it are for the user alone, whatever the umask.
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kPrivateFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool copyInto(const QString& from, const QString& to, QFile::Permissions mode) {
    if (QFileInfo::exists(to)) {
        if (sameContents(from, to)) return QFile::setPermissions(to, mode);
        QFile::remove(to);
    }
    if (!QFile::copy(from, to)) return false;
    return QFile::setPermissions(to, mode);
}

// Makes the installation folder (its parents as the umask has them) and keeps it private.
bool makePrivateFolder(const QString& folder) {
    QDir dir;
    if (!dir.mkpath(QFileInfo(folder).absolutePath())) return false;
    if (!QFileInfo::exists(folder) && !dir.mkdir(folder, kPrivateFolder)) return false;
    return QFile::setPermissions(folder, kPrivateFolder);
}

// Copies the tree below from into to; false when a file could not be copied.
bool copyTree(const QDir& from, const QDir& to, bool top) {
    bool ok = true;
    for (const QFileInfo& fi :
         from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to.filePath(fi.fileName());
        if (fi.isDir()) {
            ok = QDir().mkpath(target) && copyTree(QDir(fi.filePath()), QDir(target), false) && ok;
            continue;
        }
        if (top && fi.fileName() == kBundle) continue;
        const bool database = top && fi.fileName() == kDatabase;
        if (database && QFileInfo::exists(target)) {
            // The user's records stay; a file of an earlier set-up is made private.
            if (!QFile::setPermissions(target, kPrivateFile)) {
                std::fprintf(stderr, "morvane-setup: cannot make %s private\n", qPrintable(target));
                ok = false;
            }
            continue;
        }
        const QFile::Permissions mode =
            database ? kPrivateFile
                     : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (!copyInto(fi.filePath(), target, mode)) {
            std::fprintf(stderr, "morvane-setup: cannot copy %s\n", qPrintable(fi.filePath()));
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    mv::app::ApplyIdentity();

    QStringList args = app.arguments().mid(1);
    QString share = QDir(app.applicationDirPath()).filePath(QStringLiteral("../share/morvane"));
    const int at = args.indexOf(QStringLiteral("--share"));
    if (at >= 0) {
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "usage: morvane-setup [--share <folder>]\n");
            return 2;
        }
        share = args.at(at + 1);
    }
    share = QDir(share).absolutePath();
    if (!QFileInfo::exists(QDir(share).filePath(kDatabase))) {
        std::fprintf(stderr, "morvane-setup: no %s in %s\n", qPrintable(kDatabase),
                     qPrintable(share));
        return 1;
    }

    mv::gui::Profile profile;
    const QString section = QStringLiteral("7.6");
    const bool newProfile = !profile.contains(section, QStringLiteral("Path"));
    const QString folder = newProfile ? mv::app::DefaultInstallFolder()
                                      : profile.GetProfileString(section, QStringLiteral("Path"));
    if (!makePrivateFolder(folder)) {
        std::fprintf(stderr, "morvane-setup: cannot make %s\n", qPrintable(folder));
        return 1;
    }
    if (!copyTree(QDir(share), QDir(folder), true)) return 1;

    if (newProfile) {
        profile.WriteProfileString(section, QStringLiteral("Path"), folder);
        if (!profile.contains(section, QStringLiteral("Name")))
            profile.WriteProfileString(section, QStringLiteral("Name"), QStringLiteral("My Name"));
        if (!profile.contains(section, QStringLiteral("Company")))
            profile.WriteProfileString(section, QStringLiteral("Company"),
                                       QStringLiteral("My Company"));
        profile.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Initialize"), 1);
    }
    profile.sync();
    if (profile.settings().status() != QSettings::NoError) {
        std::fprintf(stderr, "morvane-setup: cannot write the profile\n");
        return 1;
    }
    std::printf("Installation folder: %s\n", qPrintable(folder));
    return 0;
}
