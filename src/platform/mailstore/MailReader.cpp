/*
 * Turns the raw bytes of a message into an Item through a library loaded at run time. The first
 * ReadMessage call finds the module from the running program's folder, resolves its entry point
 * and keeps the outcome for the life of the process. With an entry point, the message or just its
 * header block goes to it to fill the item; without one, the item carries only a note.
 */
#include "platform/mailstore/MailReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <mutex>

#include "platform/mailstore/MimeModule.h"

namespace mv::mailstore {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("mv::mailstore", text); }

QString modulePath() {
    return MimeModulePath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
}

struct Module {
    ReadMessageEntry read = nullptr;
    QString error;
};

// Threads that arrive together wait for the one load attempt; a failure is kept too and not tried
// again.
const Module& module() {
    static Module m;
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept loaded to the end: GMime cannot be initialised twice in one process.
        static QLibrary library;
        library.setFileName(modulePath());
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (library.load())
            m.read = reinterpret_cast<ReadMessageEntry>(library.resolve(kReadMessageEntry));
        if (!m.read) m.error = library.errorString();
    });
    return m;
}

}  // namespace

QString MimeModulePath(const QString& programDir) {
    const QString buildDir = QStringLiteral(MV_BUILD_DIR);
    // The added slash keeps a sibling out: for a build folder /b, /b/bin matches and /b2 does not.
    if (!buildDir.isEmpty() && (programDir == buildDir || programDir.startsWith(buildDir + u'/')))
        return QStringLiteral(MV_MIME_MODULE_BUILD_DIR "/") + QLatin1String(kMimeModuleName);
    return QDir::cleanPath(programDir + QStringLiteral("/../lib/morvane/") +
                           QLatin1String(kMimeModuleName));
}

QByteArray HeaderBlock(const QByteArray& message) {
    // A header block longer than this is no header block: what follows is not read.
    constexpr qsizetype kMaxHeaders = 1 << 20;
    qsizetype at = 0;
    while (at < message.size()) {
        // Tested at line starts only, so the result can pass the limit by the rest of one line.
        if (at > kMaxHeaders) return message.left(at);
        qsizetype nl = message.indexOf('\n', at);
        if (nl < 0) return message.left(kMaxHeaders);
        const qsizetype len = nl - at;
        if (len == 0 || (len == 1 && message[at] == '\r')) return message.left(nl + 1);
        at = nl + 1;
    }
    return message;
}

Item ReadMessage(const QByteArray& message, bool headersOnly) {
    Item item;
    item.kind = ItemKind::Mail;
    const Module& m = module();
    if (!m.read) {
        item.note = tr("Mail messages cannot be read: the program's mail reader could not be "
                       "loaded (%1). Installing the program again restores it.")
                        .arg(m.error);
        return item;
    }
    m.read(headersOnly ? HeaderBlock(message) : message, headersOnly, item);
    return item;
}

}  // namespace mv::mailstore
