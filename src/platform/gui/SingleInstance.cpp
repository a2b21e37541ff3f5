#include "platform/gui/SingleInstance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace mv::gui {

namespace {
const QByteArray kRaise = QByteArrayLiteral("raise\n");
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

QString SingleInstance::serverName() const { return serverName(m_className); }

bool SingleInstance::raiseRunning(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(serverName());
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
    if (m_server->listen(serverName())) return true;
    // A socket file left by a program that crashed: nobody answered raiseRunning, so clear it.
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(serverName());
        if (m_server->listen(serverName())) return true;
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
