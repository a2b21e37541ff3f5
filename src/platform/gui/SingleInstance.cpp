#include "platform/gui/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mv::gui {

namespace {
const QByteArray kRaise = QByteArrayLiteral("raise\n");

// A directory (not a link) of this user's that nobody else can enter.
bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

// A request is one short line; anything longer is not ours.
constexpr qsizetype kMaxRequest = 64;

// The peer of a connected local socket runs as this user.
bool peerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
           cred.uid == ::getuid();
}

// The socket address of a path; false when the path does not fit.
bool addressOf(const QByteArray& path, sockaddr_un* addr) {
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(addr->sun_path)) return false;
    std::memcpy(addr->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// Waits until fd is ready for events or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(std::min<qint64>(deadline.remainingTime(), 1 << 30)));
        if (r > 0) return (p.revents & (events | POLLERR | POLLHUP)) != 0;
        if (r == 0 || errno != EINTR) return false;
    }
}

}  // namespace

struct SingleInstance::Peer {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QByteArray received;
};

SingleInstance::SingleInstance(const QString& className, QObject* parent)
    : QObject(parent), m_className(className) {}

SingleInstance::~SingleInstance() { close(); }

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
    sockaddr_un addr;
    if (!addressOf(QFile::encodeName(serverName()), &addr)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const QDeadlineTimer deadline(timeoutMs);
    bool connected = false;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ||
            errno == EISCONN) {
            connected = true;
            break;
        }
        if (errno == EINTR) continue;
        // A local socket connects at once or not at all, unless the listener's queue is full:
        // then try again until the time is up.
        if (errno != EAGAIN || deadline.hasExpired()) break;
        ::poll(nullptr, 0, 5);
    }
    // Somebody listens: this start ends, whether or not the request gets through.
    for (qsizetype sent = 0; connected && sent < kRaise.size();) {
        const ssize_t n =
            ::send(fd, kRaise.constData() + sent, size_t(kRaise.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, deadline))
            continue;
        else
            break;
    }
    ::close(fd);
    return connected;
}

bool SingleInstance::listen() {
    if (m_fd >= 0) return true;
    const QByteArray path = QFile::encodeName(serverName());
    sockaddr_un addr;
    if (!addressOf(path, &addr)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    auto bindTo = [&] {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    };
    bool bound = bindTo();
    // A socket file left by a program that crashed: nobody answered raiseRunning, so clear it.
    if (!bound && errno == EADDRINUSE) {
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
            ::unlink(path.constData()) == 0)
            bound = bindTo();
    }
    struct stat st {};
    // Only this user may connect; the folder says so already.
    if (!bound || ::chmod(path.constData(), 0600) != 0 || ::listen(fd, 16) != 0 ||
        ::lstat(path.constData(), &st) != 0) {
        if (bound) ::unlink(path.constData());
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::close() {
    while (!m_peers.empty()) dropPeer(m_peers.back().get());
    if (m_fd < 0) return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
    // A program that ends leaves no socket; one that took our name since keeps its own.
    struct stat st {};
    if (::lstat(m_path.constData(), &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino)
        ::unlink(m_path.constData());
    m_path.clear();
}

bool SingleInstance::claim() {
    if (raiseRunning()) return false;
    return listen();
}

bool SingleInstance::isListening() const { return m_fd >= 0; }

void SingleInstance::onNewConnection() {
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        // The folder keeps others out; the peer's own id says it once more.
        if (!peerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        peer->notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        Peer* p = peer.get();
        connect(p->notifier, &QSocketNotifier::activated, this, [this, p] { onPeerReadable(p); });
        m_peers.push_back(std::move(peer));
        onPeerReadable(p);
    }
}

void SingleInstance::onPeerReadable(Peer* peer) {
    char buf[kMaxRequest + 1];
    for (;;) {
        const ssize_t n = ::read(peer->fd, buf, sizeof buf);
        if (n > 0) {
            peer->received.append(buf, qsizetype(n));
            if (peer->received.size() > kMaxRequest) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Nothing more for now: wait for the rest of the line.
        if (n < 0 && errno == EAGAIN && !peer->received.contains('\n')) return;
        // The line is complete, or the peer went away.
        break;
    }
    // The request is the one line and nothing after it.
    if (peer->received == kRaise) emit raiseRequested();
    dropPeer(peer);
}

void SingleInstance::dropPeer(Peer* peer) {
    const auto it =
        std::find_if(m_peers.begin(), m_peers.end(),
                     [peer](const std::unique_ptr<Peer>& p) { return p.get() == peer; });
    if (it == m_peers.end()) return;
    // From inside its own signal: the notifier goes once control is back in the event loop.
    peer->notifier->setEnabled(false);
    peer->notifier->deleteLater();
    ::close(peer->fd);
    m_peers.erase(it);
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
