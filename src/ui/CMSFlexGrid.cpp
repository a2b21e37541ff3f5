#include "ui/CMSFlexGrid.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QMouseEvent>

namespace {

QColor fromColorRef(long c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int twipsToPixels(long twips, int dpi) { return int(qRound(double(twips) / 1440.0 * dpi)); }

}  // namespace

CMSFlexGrid::CMSFlexGrid(QWidget* parent) : QTableWidget(2, 2, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setWordWrap(false);
    resetCells();
}

void CMSFlexGrid::SetRows(long rows) {
    setRowCount(int(qMax(1L, rows)));
    resetCells();
}

void CMSFlexGrid::SetCols(long cols) {
    setColumnCount(int(qMax(1L, cols)));
    resetCells();
}

void CMSFlexGrid::SetRow(long row) {
    if (row >= 0 && row < rowCount()) m_row = row;
}

void CMSFlexGrid::SetCol(long col) {
    if (col >= 0 && col < columnCount()) m_col = col;
}

void CMSFlexGrid::styleFixed(QTableWidgetItem* item, long row, long col) const {
    if (row == 0 || col == 0) {
        item->setBackground(palette().button());
        item->setForeground(palette().buttonText());
    }
}

void CMSFlexGrid::resetCells() {
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) cell(r, c);
    m_row = qMin<long>(m_row, rowCount() - 1);
    m_col = qMin<long>(m_col, columnCount() - 1);
}

QTableWidgetItem* CMSFlexGrid::cell(long row, long col) {
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return nullptr;
    QTableWidgetItem* it = item(int(row), int(col));
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled);
        styleFixed(it, row, col);
        setItem(int(row), int(col), it);
    }
    return it;
}

QTableWidgetItem* CMSFlexGrid::currentCell() { return cell(m_row, m_col); }

void CMSFlexGrid::SetBackColor(long color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, fromColorRef(color));
    setPalette(p);
}

void CMSFlexGrid::SetForeColor(long color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, fromColorRef(color));
    setPalette(p);
}

QFont CMSFlexGrid::widened(QFont f, float width) const {
    // A width of 0 asks for the face's own proportions.
    if (width <= 0) {
        f.setStretch(QFont::AnyStretch);
        return f;
    }
    QFont plain = f;
    plain.setStretch(QFont::Unstretched);
    const qreal natural = QFontMetricsF(plain).averageCharWidth();
    if (natural > 0) f.setStretch(qBound(1, int(qRound(width / natural * 100.0)), 4000));
    return f;
}

void CMSFlexGrid::SetFontWidth(float width) { setFont(widened(font(), width)); }

void CMSFlexGrid::SetCellFontName(const QString& face) {
    if (auto* it = currentCell()) {
        QFont f = it->font();
        f.setFamily(face);
        it->setFont(f);
    }
}

void CMSFlexGrid::SetCellFontSize(float size) {
    // Sizes may arrive signed from a font height; the magnitude is the size.
    if (auto* it = currentCell(); it && size != 0) {
        QFont f = it->font();
        f.setPointSizeF(qAbs(size));
        it->setFont(f);
    }
}

void CMSFlexGrid::SetCellFontBold(bool on) {
    if (auto* it = currentCell()) {
        QFont f = it->font();
        f.setBold(on);
        it->setFont(f);
    }
}

void CMSFlexGrid::SetCellFontItalic(bool on) {
    if (auto* it = currentCell()) {
        QFont f = it->font();
        f.setItalic(on);
        it->setFont(f);
    }
}

void CMSFlexGrid::SetCellFontUnderline(bool on) {
    if (auto* it = currentCell()) {
        QFont f = it->font();
        f.setUnderline(on);
        it->setFont(f);
    }
}

void CMSFlexGrid::SetCellFontStrikeThrough(bool on) {
    if (auto* it = currentCell()) {
        QFont f = it->font();
        f.setStrikeOut(on);
        it->setFont(f);
    }
}

void CMSFlexGrid::SetCellFontWidth(float width) {
    if (auto* it = currentCell()) it->setFont(widened(it->font(), width));
}

void CMSFlexGrid::SetColWidth(long col, long twips) {
    if (col >= 0 && col < columnCount() && twips >= 0)
        setColumnWidth(int(col), twipsToPixels(twips, logicalDpiX()));
}

void CMSFlexGrid::SetRowHeight(long row, long twips) {
    if (row >= 0 && row < rowCount() && twips >= 0)
        setRowHeight(int(row), twipsToPixels(twips, logicalDpiY()));
}

void CMSFlexGrid::SetTextMatrix(long row, long col, const QString& text) {
    if (auto* it = cell(row, col)) it->setText(text);
}

void CMSFlexGrid::mousePressEvent(QMouseEvent* e) {
    const QModelIndex idx = indexAt(e->position().toPoint());
    m_pressRow = idx.isValid() ? idx.row() : -1;
    m_pressCol = idx.isValid() ? idx.column() : -1;
    QTableWidget::mousePressEvent(e);
}

void CMSFlexGrid::mouseReleaseEvent(QMouseEvent* e) {
    QTableWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton) return;
    const QModelIndex idx = indexAt(e->position().toPoint());
    // Only a click that starts and ends on one cell counts; empty space below the cells is
    // no cell at all.
    if (!idx.isValid() || idx.row() != m_pressRow || idx.column() != m_pressCol) return;
    m_clickedRow = idx.row();
    m_clickedCol = idx.column();
    if (m_clickedRow > 0 && m_clickedCol > 0) {
        m_row = m_clickedRow;
        m_col = m_clickedCol;
    }
    emit click();
}
