#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <cstdlib>

#include "journals/CJournalView.h"
#include "ui/AppState.h"
#include "ui/CMsacal70.h"
#include "ui/CRichText.h"
#include "ui/ColorScheme.h"

// Layout and looks: the controls' geometry, colours and font, and hiding them.

void CJournalView::resizeEvent(QResizeEvent* e) {
    CMVView::resizeEvent(e);
    OnSize(e->size().width(), e->size().height());
}

void CJournalView::OnSize(int cx, int cy) {
    cx = qMax(cx, 580);
    cy = qMax(cy, 480);
    setMinimumSize(580, 480);
    const int w = cx - 14;
    const int h = std::abs(LineHeight) + 10;
    m_nRowHeight = h;
    m_wndCalendar->setGeometry(4, 4, 228, 220);
    m_wndList->setGeometry(236, 4, cx - 257, 220);
    m_wndLabel->setGeometry(4, 228, w / 10, h);
    m_wndTitle->setGeometry(w / 10 + 8, 228, w - w / 10 - 15, h);
    // The body ends inside the view (4 pixels above its bottom) rather than below it, since
    // the pane's scroll area sizes the view to what it shows.
    m_wndBody->setGeometry(4, h + 232, cx - 24, qMax(0, cy - h - 236));
}

void CJournalView::ApplyColors() {
    repaint();
    m_wndCalendar->SetColors(long(ColorScheme.CalBack), long(ColorScheme.CalDayFont),
                             long(ColorScheme.CalGridFont), long(ColorScheme.CalGridLine),
                             long(ColorScheme.CalTitleFont));
    m_wndList->setColors(ToQColor(ColorScheme.EditBg), ToQColor(ColorScheme.EditText));
    m_wndBody->SetBackColor(long(ColorScheme.EditBg));
}

void CJournalView::ApplyFont(int keep) {
    CMVView::ApplyFont(keep);
    KeepViewFont();
    const QFont f = HasViewFont() ? ViewFont() : QFont();
    m_wndList->setFont(f);
    m_wndLabel->setFont(f);
    m_wndTitle->setFont(f);
    CRichTextFont font = m_wndBody->GetFont();
    font.SetName(FontDescription.Face);
    font.SetWeight(short(FontDescription.Weight));
    font.SetCharset(short(FontDescription.CharSet));
    m_wndBody->SetFont(font);
}

bool CJournalView::HideControls() {
    // A new record pending on an empty table is offered too. A refused save keeps the view.
    if ((!emptyFlag() || EditMode == EditAdding) && !SavePrompt()) return false;
    for (QWidget* w : std::initializer_list<QWidget*>{m_wndCalendar, m_wndList, m_wndLabel,
                                                      m_wndTitle, m_wndBody})
        w->hide();
    repaint();
    return true;
}
