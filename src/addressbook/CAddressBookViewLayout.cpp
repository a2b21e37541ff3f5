#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <cstdlib>
#include <vector>

#include "addressbook/CAddressBookView.h"

// Layout and looks: the form's grid of four columns and seventeen rows, the notes below it,
// the colours and the view font.

void CAddressBookView::resizeEvent(QResizeEvent* e) {
    CMVView::resizeEvent(e);
    OnSize(e->size().width(), e->size().height());
}

void CAddressBookView::OnSize(int cx, int cy) {
    const int W = qMax(cx, 500);
    const int H = qMax(cy, 400);
    const int R = std::abs(LineHeight) + 8;
    // Smaller than the form, the view scrolls from the top-left.
    ScrollFromTopLeft(W, 21 * R);
    Layout& l = m_layout;
    l.rowHeight = R;
    l.x[0] = 2;
    l.width[0] = W / 7;
    l.x[1] = 2 + W / 7 + 4;
    l.width[1] = W / 2;
    l.x[2] = l.x[1] + W / 2 + 4;
    l.width[2] = W / 7;
    l.x[3] = l.x[2] + W / 7 + 4;
    l.width[3] = W - l.x[3] - 2;
    auto place = [&](QWidget* w, int row, int column, int height) {
        w->setGeometry(l.x[column - 1], 2 + (row - 1) * R, l.width[column - 1], height);
    };
    const std::vector<FieldEdit>& fields = Fields();
    for (size_t i = 0; i < fields.size(); ++i)
        place(m_edits[i], fields[i].row, fields[i].column, R);
    place(m_wndId, 1, 4, R);
    for (QLabel* label : m_labels) {
        const int column = label->property("mvColumn").toInt();
        place(label, label->property("mvRow").toInt(), column, R);
    }
    place(m_wndMail, 13, 1, R);
    place(m_wndWeb, 14, 1, R);
    place(m_wndFtp, 15, 1, R);
    // The lists' own height is that of their dropped list; the closed box takes one row.
    place(m_wndState, 10, 2, R);
    place(m_wndCountry, 12, 2, R);
    m_wndState->setMaxVisibleItems(qMax(1, (H / 2) / R));
    m_wndCountry->setMaxVisibleItems(qMax(1, (H / 2) / R));
    m_wndNotes->setGeometry(2, 2 + 17 * R + 2, W - 4, qMax(H - 17 * R, 3 * R));
}

void CAddressBookView::ApplyColors() {
    // The colours come from the base view's control painting; repaint everything at once.
    MakeBrushes();
    repaint();
}

void CAddressBookView::ApplyFont(int keep) {
    CMVView::ApplyFont(keep);
    const QFont f = HasViewFont() ? ViewFont() : QFont();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setFont(f);
    OnSize(width(), height());
}
