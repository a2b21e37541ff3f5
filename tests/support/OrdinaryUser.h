#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>

// Permission faults need a user whom the mode bits bind, and root passes every check. Run as
// root, the scope hands the folder (and all in it) to nobody and acts as nobody until it ends;
// run as anyone else, it changes nothing.
class OrdinaryUserScope {
public:
    static constexpr uid_t kNobody = 65534;

    explicit OrdinaryUserScope(const QString& folder) {
        if (geteuid() != 0) return;
        chownTree(folder);
        m_switched = setegid(kNobody) == 0 && seteuid(kNobody) == 0;
    }
    ~OrdinaryUserScope() {
        if (!m_switched) return;
        (void)seteuid(0);
        (void)setegid(0);
    }
    OrdinaryUserScope(const OrdinaryUserScope&) = delete;
    OrdinaryUserScope& operator=(const OrdinaryUserScope&) = delete;

    // False when running as root and the switch failed: the test cannot show the fault.
    bool ok() const { return geteuid() != 0; }

private:
    static void chownTree(const QString& folder) {
        auto own = [](const QString& p) {
            (void)lchown(QFile::encodeName(p).constData(), kNobody, kNobody);
        };
        own(folder);
        QDirIterator it(folder,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) own(it.next());
    }

    bool m_switched = false;
};
