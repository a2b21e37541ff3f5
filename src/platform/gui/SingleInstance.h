#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

namespace mv::gui {

// One running program per user and frame class: the first listens on a local socket whose
// name holds the user id and the class name; a later start asks it to come to the front.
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

    QString serverName() const;
    static QString serverName(const QString& className);

    // Shows the window in front, restoring it when minimised.
    static void bringToFront(QWidget* window);

signals:
    void raiseRequested();

private:
    void onNewConnection();

    QString m_className;
    QLocalServer* m_server = nullptr;
};

}  // namespace mv::gui
