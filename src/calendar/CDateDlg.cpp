#include "calendar/CDateDlg.h"

#include <QResizeEvent>

#include "ui/CMsacal70.h"

CDateDlg::CDateDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(tr("Date"));
    setSizeGripEnabled(true);
    m_wndCalendar = new CMsacal70(this);
    m_wndCalendar->setObjectName(QString::number(CalendarId));
    m_wndCalendar->setAccessibleName(tr("Calendar"));
    // OnInitDialog: today, and the calendar has the focus. Done here, since the dialog seam
    // may run it without showing it.
    m_wndCalendar->Today();
    m_wndCalendar->setFocus();
    setFocusProxy(m_wndCalendar);
    resize(300, 260);
    OnSize(width(), height());
}

void CDateDlg::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    OnSize(e->size().width(), e->size().height());
}

void CDateDlg::OnSize(int cx, int cy) {
    if (!m_wndCalendar) return;
    m_wndCalendar->setGeometry(10, 10, cx - 20, cy - 20);
}
