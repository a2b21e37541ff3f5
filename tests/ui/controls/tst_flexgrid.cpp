/*
 * Checks that the grid keeps text and fonts cell by cell, turns twips into pixels and reports the
 * cell a click landed on. makeSlotGrid builds the common layout of 25 rows and 3 columns. Calls
 * that name a row or column outside the grid are expected to change nothing.
 */
#include <QSignalSpy>
#include <QTest>

#include "ui/CMSFlexGrid.h"

class TstFlexGrid : public QObject {
    Q_OBJECT

    static void makeSlotGrid(CMSFlexGrid& g) {
        // The counts come first, since a width or height for a column or row that does not exist
        // is dropped. Sizes are in twips, 1440 to the inch: at 96 dpi a column is 96 pixels wide
        // and a row of 300 twips is 20 high, so the rows clicked below fit in the window without
        // scrolling.
        g.SetRows(25);
        g.SetCols(3);
        for (int c = 0; c < 3; ++c) g.SetColWidth(c, 1440);
        for (int r = 0; r < 25; ++r) g.SetRowHeight(r, 300);
        g.resize(400, 300);
    }

private slots:
    void textMatrixWritesEveryCell() {
        CMSFlexGrid g;
        makeSlotGrid(g);
        QCOMPARE(g.GetRows(), 25L);
        QCOMPARE(g.GetCols(), 3L);
        g.SetTextMatrix(0, 0, "Hour");
        g.SetTextMatrix(0, 2, ":30");
        g.SetTextMatrix(1, 0, "6 AM");
        g.SetTextMatrix(1, 1, "<b>meeting</b>");
        // The last of the 25 rows is 24. The text is dropped and the grid does not grow, as the
        // row count below confirms.
        g.SetTextMatrix(25, 0, "outside");  // no such row
        QCOMPARE(g.item(0, 0)->text(), QString("Hour"));
        QCOMPARE(g.item(0, 2)->text(), QString(":30"));
        QCOMPARE(g.item(1, 0)->text(), QString("6 AM"));
        QCOMPARE(g.item(1, 1)->text(), QString("<b>meeting</b>"));
        QCOMPARE(g.rowCount(), 25);
    }

    void clicksReportTheCell_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("header row") << 0 << 1;
        QTest::newRow("corner") << 0 << 0;
        QTest::newRow("hour column") << 3 << 0;
        QTest::newRow(":00 slot") << 2 << 1;
        QTest::newRow(":30 slot") << 4 << 2;
    }
    void clicksReportTheCell() {
        QFETCH(int, row);
        QFETCH(int, col);
        CMSFlexGrid g;
        makeSlotGrid(g);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy clicks(&g, &CMSFlexGrid::click);
        // The grid is already shown here, so the rectangle comes from its final layout.
        const QRect r = g.visualRect(g.model()->index(row, col));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(g.GetClickedRow(), long(row));
        QCOMPARE(g.GetClickedCol(), long(col));
    }

    void clickOutsideTheCellsIsNoClick() {
        CMSFlexGrid g;
        g.SetRows(3);
        g.SetCols(3);
        g.resize(600, 400);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy clicks(&g, &CMSFlexGrid::click);
        // Three rows and columns leave the bottom right corner of a 600 by 400 grid empty. With no
        // cell hit, the clicked row stays at -1.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(590, 390));
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(g.GetClickedRow(), -1L);
    }

    void twipsConvertAtTheLogicalDpi() {
        CMSFlexGrid g;
        makeSlotGrid(g);
        g.SetColWidth(1, 2880);
        g.SetRowHeight(2, 720);
        // 2880 twips are two inches and 720 are half an inch. The half is rounded because the dpi
        // may be odd.
        QCOMPARE(g.columnWidth(1), 2 * g.logicalDpiX());
        QCOMPARE(g.rowHeight(2), qRound(g.logicalDpiY() / 2.0));
        g.SetColWidth(7, 1440);  // no such column: nothing happens
        QCOMPARE(g.columnCount(), 3);
    }

    void cellFontsActOnTheCurrentCell() {
        CMSFlexGrid g;
        makeSlotGrid(g);
        g.SetRow(0);
        g.SetCol(0);  // fixed cells can be current too
        g.SetCellFontItalic(true);
        g.SetRow(2);
        g.SetCol(1);
        g.SetCellFontName("Serif");
        // The sign is dropped, so the font ends up at 9.5 points.
        g.SetCellFontSize(-9.5f);  // a height carried with its sign
        g.SetCellFontBold(true);
        g.SetCellFontUnderline(true);
        g.SetCellFontStrikeThrough(true);
        g.SetRow(99);  // ignored: the current cell stays (2, 1)
        g.SetCellFontItalic(true);

        const QFont f = g.item(2, 1)->font();
        QCOMPARE(f.family(), QString("Serif"));
        QCOMPARE(f.pointSizeF(), 9.5);
        QVERIFY(f.bold() && f.underline() && f.strikeOut() && f.italic());
        // The italic set while (0, 0) was current stays there, and the neighbours of (2, 1) are
        // untouched.
        QVERIFY(g.item(0, 0)->font().italic());
        QVERIFY(!g.item(2, 2)->font().bold());
        QVERIFY(!g.item(1, 1)->font().italic());
    }
};

QTEST_MAIN(TstFlexGrid)
#include "tst_flexgrid.moc"
