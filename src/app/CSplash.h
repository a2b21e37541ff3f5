#pragma once

#include <QDialog>
#include <QPixmap>

// The start-up picture (template 134): a window without owner at the screen's top-left, 600
// by 450 pixels, showing bitmap 214. It closes itself after its time; nobody waits for it. A
// splash still showing when the application object goes (the program or a test ended first) is
// deleted then, while its widgets still work.
class CSplashDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 134;
    static constexpr int Picture = 214;

    CSplashDlg();
    ~CSplashDlg() override;

    // Shows a new splash, deleted when it closes after ms milliseconds.
    static CSplashDlg* ShowFor(int ms);

    bool HasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap m_picture;
};

// Shows the splash for 5 seconds on the user-interface thread and returns at once.
void SplashThreadProc(int ms = 5000);
