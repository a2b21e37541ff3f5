#include "platform/gui/SingleInstance.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>
#include <cerrno>

namespace mv::gui {

namespace {
const QByteArray kRaise = QByteArrayLiteral("raise\n");

// A directory (not a link) of this user's that nobody else can enter.
bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

// The peer of a connected local socket runs as this user.
bool peerIsSameUser(qintptr fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
           cred.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(const QString& className, QObject* parent)
    : QObject(parent), m_className(className) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& className) {
    // The class name comes from the profile: keep only characters that are safe in a file name.
    QString safe;
    for (QChar c : className)
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' || c == u'-' || c == u'.'
                    ? c
                    : QChar(u'_');
    return QStringLiteral("morvane-%1-%2").arg(::getuid()).arg(safe);
}

QString SingleInstance::socketFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime)) return QFile::decodeName(runtime);

    const QString own = QDir::tempPath() + QStringLiteral("/morvane-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(own);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
    // Someone may have made it first: it must be our own directory, not a link to elsewhere.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
                      ((st.st_mode & 0077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return ours && isPrivateFolder(path) ? own : QString();
}

QString SingleInstance::serverName() const {
    const QString folder = socketFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + serverName(m_className);
}

bool SingleInstance::raiseRunning(int timeoutMs) const {
    const QString name = serverName();
    if (name.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kRaise);
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    if (m_server && m_server->isListening()) return true;
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    const QString name = serverName();
    if (name.isEmpty()) return false;
    if (m_server->listen(name)) return true;
    // A socket file left by a program that crashed: nobody answered raiseRunning, so clear it.
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        if (m_server->listen(name)) return true;
    }
    return false;
}

bool SingleInstance::claim() {
    if (raiseRunning()) return false;
    return listen();
}

bool SingleInstance::isListening() const { return m_server && m_server->isListening(); }

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The folder keeps others out; the peer's own id says it once more.
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto check = [this, socket] {
            // A request is one short line; anything longer is not ours.
            if (socket->bytesAvailable() > 64) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine()) return;
            // The request is the one line and nothing after it.
            if (socket->readAll() == kRaise) emit raiseRequested();
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, check);
        if (socket->bytesAvailable() > 0) check();
    }
}

void SingleInstance::bringToFront(QWidget* window) {
    if (!window) return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace mv::gui
