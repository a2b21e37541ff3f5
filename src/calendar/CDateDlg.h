#pragma once

#include <QDialog>

class CMsacal70;

// The date dialog (template 180): a calendar that fills the dialog, 10 pixels inside its
// client area, and opens on today. Nothing is read back from it: it serves to look at dates.
class CDateDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 180;
    static constexpr int CalendarId = 1205;

    explicit CDateDlg(QWidget* parent = nullptr);

    CMsacal70* Calendar() const { return m_wndCalendar; }

protected:
    void resizeEvent(QResizeEvent* e) override;  // WM_SIZE

private:
    void OnSize(int cx, int cy);

    CMsacal70* m_wndCalendar = nullptr;
};
