#include "app/CSplash.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRect>
#include <QSet>
#include <QTimer>
#include <utility>

#include "platform/gui/ResourceBundle.h"

namespace {

// The splashes not yet closed. Nothing else owns them: a window without owner outlives the
// application object unless someone deletes it.
QSet<CSplashDlg*>& liveSplashes() {
    static QSet<CSplashDlg*> live;
    return live;
}

// The area of the picture stretched over the whole window.
constexpr QRect kPictureArea(0, 0, 800, 600);

// Runs as the application object goes, before it takes down its windows.
void deleteLiveSplashes() { qDeleteAll(std::exchange(liveSplashes(), {})); }

}  // namespace

CSplashDlg::CSplashDlg() : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QString::number(IDD));
    // The splash may outlast a login that ends the program: it must not keep it running, nor
    // be what ends it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(0, 0, 600, 450);
    // The window is made while the picture may still be being decoded (see PreloadStartBitmaps).
    winId();
    m_picture = mv::gui::ResourceBundle::bitmap(Picture);
    // The picture covers the whole window: the background under it need not be painted first.
    if (m_picture.rect().contains(kPictureArea)) setAttribute(Qt::WA_OpaquePaintEvent);
    if (liveSplashes().isEmpty()) qAddPostRoutine(deleteLiveSplashes);
    liveSplashes().insert(this);
}

CSplashDlg::~CSplashDlg() {
    if (liveSplashes().remove(this) && liveSplashes().isEmpty())
        qRemovePostRoutine(deleteLiveSplashes);
}

CSplashDlg* CSplashDlg::ShowFor(int ms) {
    auto* dlg = new CSplashDlg;
    dlg->show();
    QTimer::singleShot(ms, dlg, &QWidget::close);
    return dlg;
}

void CSplashDlg::paintEvent(QPaintEvent*) {
    // A missing picture leaves the splash plain.
    if (m_picture.isNull()) return;
    QPainter p(this);
    p.drawPixmap(rect(), m_picture, kPictureArea);
}

void SplashThreadProc(int ms) {
    // Windows belong to the user-interface thread: the timer takes the place of the sleep.
    CSplashDlg::ShowFor(ms);
}
