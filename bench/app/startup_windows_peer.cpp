// A plain Qt program that shows the three windows the program's start shows, with nothing behind
// them: a splash with a picture stretched over it, a main window with a menu bar, a toolbar of
// icon buttons, a status bar and picture buttons, then a modal dialog titled "Login" with two
// fields. bench_startup_x times it beside the program as a second reference (a peer, not a
// benchmark: scripts/ci/bench.sh leaves the `_peer` programs to the benchmarks that start them):
// what the same windows cost when a program does nothing else and nothing in advance.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

namespace {

QPixmap filled(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return QPixmap::fromImage(image);
}

class Splash : public QDialog {
public:
    Splash() : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(0, 0, 600, 450);
        m_picture = filled(800, 600, Qt::darkCyan);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(rect(), m_picture, QRect(0, 0, 800, 600));
    }

private:
    QPixmap m_picture;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Morvane"));
    (new Splash)->show();

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Launcher"));
    frame.resize(800, 600);
    const QIcon icon(filled(16, 16, Qt::darkRed));
    QToolBar* bar = frame.addToolBar(QStringLiteral("Launcher"));
    for (int i = 0; i < 12; ++i) bar->addAction(icon, QStringLiteral("Button %1").arg(i));
    auto* status = new QStatusBar(&frame);
    for (int i = 0; i < 5; ++i) {
        auto* pane = new QLabel(status);
        if (i == 0) {
            status->addWidget(pane, 1);
        } else {
            pane->setFixedWidth(48);
            status->addPermanentWidget(pane);
        }
    }
    frame.setStatusBar(status);
    for (const char* title : {"&File", "&Modules", "&View", "&Tools", "&Help"}) {
        QMenu* menu = frame.menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 0; i < 8; ++i) menu->addAction(icon, QStringLiteral("Item %1").arg(i));
    }
    auto* centre = new QWidget;
    auto* grid = new QGridLayout(centre);
    const QIcon picture(filled(64, 64, Qt::darkBlue));
    for (int i = 0; i < 8; ++i) {
        auto* button = new QPushButton(picture, QString());
        button->setIconSize(QSize(64, 64));
        grid->addWidget(button, i / 4, i % 4);
    }
    frame.setCentralWidget(centre);
    frame.show();

    QDialog login(&frame);
    login.setWindowTitle(QStringLiteral("Login"));
    auto* form = new QFormLayout(&login);
    form->addRow(QStringLiteral("Name"), new QLineEdit);
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password"), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &login, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &login, &QDialog::reject);
    form->addRow(buttons);
    login.exec();
    return 0;
}
