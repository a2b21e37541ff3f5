/*
 * Places the calendar, list and grid of the view by pixel arithmetic, and copies the colour scheme
 * and the chosen font into them. A resize ends in OnSize(), which works only from the size it is
 * given. Colours and font come from application-wide state at the moment ApplyColors() or
 * ApplyFont() runs. HideControls() offers unsaved changes before it takes the three controls away.
 */
#include <QResizeEvent>
#include <cstdlib>

#include "calendar/CApptView.h"
#include "data/CApptSet.h"
#include "ui/AppState.h"
#include "ui/CMSFlexGrid.h"
#include "ui/CMsacal70.h"
#include "ui/ColorScheme.h"

// Layout and looks: the controls' geometry, colours and font, and hiding them.

void CApptView::resizeEvent(QResizeEvent* e) {
    CMVView::resizeEvent(e);
    OnSize(e->size().width(), e->size().height());
}

void CApptView::OnSize(int cx, int cy) {
    // Clamping keeps the widths below positive: at the least width, 580, w is 566 and the list
    // gets 566 - 220 - 23 = 323 pixels.
    cx = qMax(cx, 580);
    cy = qMax(cy, 480);
    setMinimumSize(580, 480);
    const int w = cx - 14;
    m_nCalendarSize = 220;
    const int s = m_nCalendarSize;
    m_wndCalendar->setGeometry(4, 4, s + 8, s);
    m_wndList->setGeometry(s + 16, 4, w - s - 23, s);
    m_wndGrid->setGeometry(4, s + 8, w - 8, cy - 38);
    // Twips, though w counts pixels: the columns have always been this narrow.
    m_wndGrid->SetColWidth(0, w);
    m_wndGrid->SetColWidth(1, 5 * w);
    m_wndGrid->SetColWidth(2, 6 * w);
}

void CApptView::ApplyColors() {
    m_wndCalendar->SetColors(long(ColorScheme.CalBack), long(ColorScheme.CalDayFont),
                             long(ColorScheme.CalGridFont), long(ColorScheme.CalGridLine),
                             long(ColorScheme.CalTitleFont));
    m_wndList->setColors(ToQColor(ColorScheme.EditBg), ToQColor(ColorScheme.EditText));
    // The grid's colours go to every cell but the label row and column (the control's own).
    m_wndGrid->SetBackColor(long(ColorScheme.EditBg));
    m_wndGrid->SetForeColor(long(ColorScheme.EditText));
    m_wndList->update();
}

void CApptView::ApplyFont(int keep) {
    CMVView::ApplyFont(keep);
    const QFont f = HasViewFont() ? ViewFont() : QFont();
    m_wndList->setFont(f);
    m_wndGrid->setUpdatesEnabled(false);
    // LineHeight may be negative, hence abs(); -16 gives rows of 320 twips. A zero leaves the row
    // heights as they are.
    const long rowTwips = std::abs(LineHeight) * 20;
    for (int r = 0; r < kGridRows; ++r) {
        // The cell setters below work on the current cell, so row and column must be set first.
        m_wndGrid->SetRow(r);
        if (rowTwips > 0) m_wndGrid->SetRowHeight(r, rowTwips);
        for (int c = 0; c < kGridCols; ++c) {
            m_wndGrid->SetCol(c);
            if (!FontDescription.Face.isEmpty()) m_wndGrid->SetCellFontName(FontDescription.Face);
            m_wndGrid->SetFontWidth(float(FontDescription.Width));
            m_wndGrid->SetCellFontWidth(float(FontDescription.Width));
            // Height counts half units of the size: 24 gives 12.
            m_wndGrid->SetCellFontSize(float(FontDescription.Height) * 0.5f);
            m_wndGrid->SetCellFontBold(false);
            m_wndGrid->SetCellFontItalic(FontDescription.Italic != 0);
            m_wndGrid->SetCellFontUnderline(FontDescription.ULine != 0);
            m_wndGrid->SetCellFontStrikeThrough(FontDescription.SOut != 0);
        }
    }
    m_wndGrid->setUpdatesEnabled(true);
}

bool CApptView::HideControls() {
    // A new day pending on an empty table is offered too.
    if (!m_pSet->m_bEmpty || EditMode == EditAdding) SavePrompt();
    for (QWidget* w : std::initializer_list<QWidget*>{m_wndCalendar, m_wndList, m_wndGrid})
        w->hide();
    repaint();
    return true;
}
