#pragma once

#include <QString>
#include <QTableWidget>

// The slot grid of the appointment view. Row 0 and column 0 are fixed label cells of the grid
// itself (not header widgets): they take text like any cell and report clicks as row or
// column 0. Widths and heights are given in twips.
class CMSFlexGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit CMSFlexGrid(QWidget* parent = nullptr);

    long GetRows() const { return rowCount(); }
    void SetRows(long rows);
    long GetCols() const { return columnCount(); }
    void SetCols(long cols);
    void SetRow(long row);
    void SetCol(long col);

    // Colours are 0x00BBGGRR values; they apply to the cells that are not fixed.
    void SetBackColor(long color);
    void SetForeColor(long color);
    void SetFontWidth(float width);

    // These act on the current cell (SetRow, SetCol).
    void SetCellFontName(const QString& face);
    void SetCellFontSize(float size);
    void SetCellFontBold(bool on);
    void SetCellFontItalic(bool on);
    void SetCellFontUnderline(bool on);
    void SetCellFontStrikeThrough(bool on);
    void SetCellFontWidth(float width);

    // The cell under the mouse at the last click; -1 before any click.
    long GetClickedRow() const { return m_clickedRow; }
    long GetClickedCol() const { return m_clickedCol; }

    void SetColWidth(long col, long twips);
    void SetRowHeight(long row, long twips);
    void SetTextMatrix(long row, long col, const QString& text);

signals:
    void click();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QTableWidgetItem* cell(long row, long col);
    QTableWidgetItem* currentCell();
    void styleFixed(QTableWidgetItem* item, long row, long col) const;
    void resetCells();
    QFont widened(QFont f, float width) const;

    long m_row = 1;
    long m_col = 1;
    long m_clickedRow = -1;
    long m_clickedCol = -1;
    long m_pressRow = -1;
    long m_pressCol = -1;
};
