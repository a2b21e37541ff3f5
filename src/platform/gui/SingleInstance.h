#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;
class QWidget;

namespace mv::gui {

// One running program per user and frame class: the first listens on a local socket in a
// folder private to the user, whose name holds the user id and the class name; a later start
// asks it to come to the front. Only a peer of the same user is heard. A plain Unix stream
// socket watched by the event loop: the request is one line, "raise\n".
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& className, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when a program listening for this class was found and asked to raise itself:
    // this start must then end.
    bool raiseRunning(int timeoutMs = 1000) const;
    // Starts listening; false when the socket cannot be made.
    bool listen();
    // raiseRunning, else listen. True when this is the one instance and runs on.
    bool claim();
    bool isListening() const;

    // The full path of the socket: the socket's name in socketFolder(); empty when there is
    // no private folder for it.
    QString serverName() const;
    // The socket's file name for a class (the user id and the class name).
    static QString serverName(const QString& className);
    // A folder only this user can enter: XDG_RUNTIME_DIR when it is the user's own and
    // private, else "morvane-<uid>" in the temporary folder, made 0700 and checked to be the
    // user's own directory (not a link). Empty when neither can be had.
    static QString socketFolder();

    // Shows the window in front, restoring it when minimised.
    static void bringToFront(QWidget* window);

signals:
    void raiseRequested();

private:
    struct Peer;
    void close();
    void onNewConnection();
    void onPeerReadable(Peer* peer);
    void dropPeer(Peer* peer);

    QString m_className;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    // The socket file as bound, so that only our own is removed when we stop.
    QByteArray m_path;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    std::vector<std::unique_ptr<Peer>> m_peers;
};

}  // namespace mv::gui
