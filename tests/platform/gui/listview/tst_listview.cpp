/*
 * Exercises the list widget in its four styles: user clicks and keys, selection by code, changes
 * to rows and columns, scrolling, and the reuse of a list through Take and GiveBack. Apart from
 * the reuse and colour tests, each test starts with makeList, which fills and shows a list and
 * only then connects itemChanged, so that changes holds just what the test causes. Row states are
 * bit masks: 1 is focused, 2 is selected and 3 is both. The reuse and colour tests compare whole
 * lists through the strings that describe() returns.
 */
#include <QAbstractItemView>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "platform/gui/ListView.h"

using namespace mv::gui;

// One itemChanged signal: the row with its state bits before and after. Clicking row 4 while row 2
// is selected and focused gives {2, 3, 0} and then {4, 0, 3}.
struct Change {
    int item;
    unsigned oldState;
    unsigned newState;
    // QCOMPARE needs this for a single Change and for whole lists of them.
    bool operator==(const Change& o) const {
        return item == o.item && oldState == o.oldState && newState == o.newState;
    }
};
Q_DECLARE_METATYPE(Change)

namespace QTest {
// QCOMPARE calls this to print a Change when a comparison fails; {2, 0, 3} is shown as "(2: 0 ->
// 3)".
template <>
char* toString(const Change& c) {
    // QTest frees the returned text with delete[], so it has to be a copy made by qstrdup and not
    // a pointer into the temporary byte array.
    return qstrdup(QByteArray("(%1: %2 -> %3)")
                       .replace("%1", QByteArray::number(c.item))
                       .replace("%2", QByteArray::number(c.oldState))
                       .replace("%3", QByteArray::number(c.newState))
                       .constData());
}
}  // namespace QTest

class TstListView : public QObject {
    Q_OBJECT

    std::unique_ptr<ListView> lv;
    // Filled by the connection made in makeList; the tests clear it between steps to look at one
    // action at a time.
    QList<Change> changes;

    // Replaces the list of an earlier test with five rows in two columns, shown in the given
    // style. The second column holds 100 to 104, so a text found there tells which row it belongs
    // to.
    void makeList(int style) {
        lv = std::make_unique<ListView>();
        lv->resize(500, 300);
        lv->insertColumn(0, "Subject", LVCFMT_LEFT, 200);
        lv->insertColumn(1, "ID", LVCFMT_LEFT, 50);
        ImageList large{QSize(32, 32), {}};
        ImageList small{QSize(16, 16), {}};
        QPixmap pm(32, 32);
        pm.fill(Qt::blue);
        large.add(QIcon(pm));
        small.add(QIcon(pm.scaled(16, 16)));
        lv->setImageList(large, LVSIL_NORMAL);
        lv->setImageList(small, LVSIL_SMALL);
        for (int i = 0; i < 5; ++i) {
            // The last argument is the image index; 0 is the one icon added to each image list.
            lv->insertItem(i, QString("row %1").arg(i), 0);
            lv->setItemText(i, 1, QString::number(100 + i));
        }
        lv->setViewStyle(style);
        lv->arrange(LVA_ALIGNLEFT);
        lv->show();
        // Rows have a position to click on only after the window is exposed and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(lv.get()));
        // Clearing and connecting come last, so nothing from the filling or showing is counted.
        changes.clear();
        connect(lv.get(), &ListView::itemChanged, this, [this](int i, unsigned o, unsigned n) {
            changes.append({i, o, n});
        });
    }

    // Clicks the middle of the row's first column. It asks the active view for the position, so it
    // works in each style; the click goes to the viewport because that is the widget in which an
    // item view takes mouse events.
    void clickRow(int row) {
        QAbstractItemView* v = lv->activeView();
        const QRect r = v->visualRect(v->model()->index(row, 0));
        QVERIFY2(r.isValid(), "row not laid out");
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Counts the rows that gained selection and focus in a single change. A step from 0 to 2 or
    // from 3 to 0 does not count.
    static int loads(const QList<Change>& cs) {
        int n = 0;
        for (const Change& c : cs) n += c.oldState == 0 && c.newState == 3;
        return n;
    }

    // What a view or a test can read of a list and its inner widgets.
    static QStringList describe(ListView& list) {
        QStringList d;
        d << QString("style %1 ex %2 columns %3 items %4 selected %5 state %6 active %7 proxy %8")
                 .arg(list.viewStyle())
                 .arg(list.extendedStyle())
                 .arg(list.columnCount())
                 .arg(list.itemCount())
                 .arg(list.firstSelectedItem())
                 .arg(list.itemState(0, LVIS_SELECTED | LVIS_FOCUSED))
                 .arg(list.activeView()->metaObject()->className(),
                      list.focusProxy() ? list.focusProxy()->metaObject()->className() : "none")
          << QString("%1x%2").arg(list.width()).arg(list.height());
        // The inner views are found by type, table and icon view alike, whichever is active, so a
        // setting left over in the hidden one shows up too.
        auto* table = list.findChild<QTableView*>();
        auto* icons = list.findChild<QListView*>();
        d << QString("rows %1 header %2 columns %3 current %4 selected %5")
                 .arg(table->verticalHeader()->defaultSectionSize())
                 .arg(table->horizontalHeader()->count())
                 .arg(table->model()->columnCount())
                 .arg(table->currentIndex().row())
                 .arg(table->selectionModel()->selectedIndexes().size())
          << QString("icons mode %1 flow %2 size %3x%4 wrap %5 move %6 resize %7 uniform %8")
                 .arg(icons->viewMode())
                 .arg(icons->flow())
                 .arg(icons->iconSize().width())
                 .arg(icons->iconSize().height())
                 .arg(icons->isWrapping())
                 .arg(icons->movement())
                 .arg(icons->resizeMode())
                 .arg(icons->uniformItemSizes());
        // The casts give both pointers one type, without which the braced list could not be looped
        // over.
        for (QAbstractItemView* v :
             {static_cast<QAbstractItemView*>(table), static_cast<QAbstractItemView*>(icons)})
            d << QString("scroll %1 %2 model rows %3")
                     .arg(v->horizontalScrollBar()->value())
                     .arg(v->verticalScrollBar()->value())
                     .arg(v->model()->rowCount());
        QList<QWidget*> widgets{&list};
        // The search is recursive, so headers, scroll bars and viewports are included.
        widgets += list.findChildren<QWidget*>();
        // Qt raises some inner widgets of a view that was shown, which reorders them: the
        // widgets are compared as a set.
        QStringList lines;
        for (QWidget* w : widgets) {
            // The attributes tell a value set on the widget itself from one inherited. A font that
            // was set may look the same as the parent's now, yet it would not follow a later
            // change of the parent's font.
            QString line =
                QString(
                    "%1 '%2' '%3' hidden %4 explicit %5 enabled %6 font %7 "
                    "setfont %8 setpalette %9 visible %10")
                    .arg(w->metaObject()->className(), w->objectName(), w->accessibleName())
                    .arg(w->isHidden())
                    .arg(w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                    .arg(w->isEnabled())
                    .arg(w->font().toString())
                    .arg(w->testAttribute(Qt::WA_SetFont))
                    .arg(w->testAttribute(Qt::WA_SetPalette))
                    .arg(w->isVisible());
            // A colour left over in the inactive or disabled group would not be seen in an active
            // window, so all three groups are listed, with alpha.
            for (int g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                for (int r = 0; r < QPalette::NColorRoles; ++r)
                    line += ' ' + w->palette()
                                      .color(QPalette::ColorGroup(g), QPalette::ColorRole(r))
                                      .name(QColor::HexArgb);
            lines << line;
        }
        // Equal lines are kept, so a surplus or absent widget still makes a difference.
        lines.sort();
        return d + lines;
    }

private slots:
    // A list handed back after a view filled, styled, coloured and used it comes out as a new
    // one would; only one is kept.
    void takenBackIsLikeNew() {
        QWidget first;
        QFont big = first.font();
        // A larger font here and a bold one in the second parent make an inherited font that was
        // not reset show up.
        big.setPointSize(big.pointSize() + 6);
        first.setFont(big);
        first.resize(600, 400);
        QObject owner;
        // Counts signals through connections that have owner as their receiver, the object later
        // passed to GiveBack.
        int heard = 0;
        // Makes the texts on request, so the 500 rows below need no inserted items. The list gets
        // only a pointer to it.
        struct Source : ItemSource {
            QString itemText(int item, int sub) const override {
                return QString("%1.%2").arg(item).arg(sub);
            }
        } source;
        ListView* used = ListView::Take(&first);
        used->setObjectName("1215");
        connect(used, &ListView::itemChanged, &owner, [&heard] { ++heard; });
        connect(used, &ListView::columnClick, &owner, [&heard] { ++heard; });
        for (auto* v : used->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
            v->setAccessibleName("Records");
        used->setItemSource(&source);
        ImageList large{QSize(32, 32), {}};
        ImageList small{QSize(24, 24), {}};
        QPixmap pm(32, 32);
        pm.fill(Qt::blue);
        large.add(QIcon(pm));
        small.add(QIcon(pm));
        used->setImageList(large, LVSIL_NORMAL);
        used->setImageList(small, LVSIL_SMALL);
        used->appendColumns({{"Title", LVCFMT_LEFT, 400}, {"ID", LVCFMT_RIGHT, 50}});
        used->setViewStyle(LVS_REPORT);
        used->setExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        QFont italic = used->font();
        italic.setItalic(true);
        used->setFont(italic);
        used->setBkColor(Qt::yellow);
        used->setTextColor(Qt::red);
        used->setItemCount(500);
        used->setGeometry(10, 10, 300, 200);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        used->setItemState(250, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        used->ensureVisible(250, false);
        used->setFocus();
        QTest::keyClick(used->activeView(), Qt::Key_Down);
        // Selecting row 250 by code is silent. The Down key gives two changes: row 250 loses its
        // state and row 251 gains it.
        QCOMPARE(heard, 2);
        // Starts a keyboard search in the view. Its typed text must not carry over to the "o"
        // typed into the reused list further down.
        QTest::keyClicks(used->activeView(), "4");
        // Goes through the icon view as well, so that both inner views have been active before the
        // list is handed back.
        used->setViewStyle(LVS_SMALLICON);
        used->arrange(LVA_ALIGNTOP);
        used->setViewStyle(LVS_REPORT);
        // Hidden and disabled are explicit states that a new list does not have, so they must be
        // undone as well.
        used->hide();
        used->setEnabled(false);
        QPointer<ListView> kept(used);
        ListView::GiveBack(used, &owner);
        QVERIFY(kept);
        // Without a parent the kept list is not destroyed along with the window that used it.
        QCOMPARE(kept->parent(), nullptr);
        QVERIFY(!kept->isVisible());
        // A second spare is not kept.
        QPointer<ListView> extra(new ListView);
        ListView::GiveBack(extra, nullptr);
        // The pointer is null without a run of the event loop, so the surplus list is deleted
        // within the call.
        QVERIFY(extra.isNull());

        QWidget second;
        QFont other = second.font();
        other.setBold(true);
        second.setFont(other);
        second.resize(600, 600);
        ListView* reused = ListView::Take(&second);
        QCOMPARE(reused, kept.data());
        // The spare was handed out by the call before, so this one has to build a new list to
        // compare with.
        ListView* made = ListView::Take(&second);
        QVERIFY(made != reused);
        // Compared before and after showing, since showing changes the visibility and can set
        // fonts and palettes.
        QCOMPARE(describe(*reused), describe(*made));
        made->move(0, 300);  // side by side, so that both are painted
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QVERIFY(reused->isVisible());
        QCOMPARE(describe(*reused), describe(*made));
        // Filled the same way, both read alike; only the new owner hears the user.
        heard = 0;
        QList<QList<int>> rowsHeard{{}, {}};
        int k = 0;
        for (ListView* l : {reused, made}) {
            // The handler keeps a reference to this entry. It stays valid because rowsHeard has
            // both entries from the start and does not grow.
            QList<int>& rows = rowsHeard[k++];
            connect(l, &ListView::itemChanged, this, [&rows](int item) { rows << item; });
            l->appendColumns({{"A", LVCFMT_LEFT, 100}});
            l->insertItem(0, "one");
            l->insertItem(1, "two");
            l->setViewStyle(LVS_REPORT);
            // Code selection sends no signal, so row 0 is not heard here.
            l->setItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            QTest::keyClick(l->activeView(), Qt::Key_Down);
            QTest::keyClicks(l->activeView(), "o");
        }
        QCOMPARE(describe(*reused), describe(*made));
        QCOMPARE(reused->itemText(0, 0), QString("one"));
        // The connections made for the first owner are gone, although the same list object has
        // been used again.
        QCOMPARE(heard, 0);
        QCOMPARE(rowsHeard[0], rowsHeard[1]);
        // Down moves from row 0 to row 1, heard as 0 and 1; the typed "o" finds "one" and moves
        // back, heard as 1 and 0.
        QCOMPARE(rowsHeard[0], (QList<int>{0, 1, 1, 0}));
        // Given the parent's font, handed back and taken by a parent of the same font: still
        // like a new one.
        reused->setFont(other);
        // Here the test object is the receiver of the connections made in the loop, so it is
        // passed as the owner.
        ListView::GiveBack(reused, this);
        QWidget third;
        third.setFont(other);
        ListView* again = ListView::Take(&third);
        QCOMPARE(again, reused);
        ListView* fresh = ListView::Take(&third);
        QCOMPARE(describe(*again), describe(*fresh));
    }

    // Both colours in one call leave the list as the two setters do.
    void colorsInOneCall() {
        ListView apart, together;
        apart.setBkColor(Qt::yellow);
        apart.setTextColor(Qt::red);
        together.setColors(Qt::yellow, Qt::red);
        QCOMPARE(describe(together), describe(apart));
        // describe() lists colours but not which of them were set explicitly; the resolve masks
        // tell that. Neither list has been shown, so their children are still in the same order
        // and can be compared by index.
        QList<QWidget*> a{&apart}, t{&together};
        a += apart.findChildren<QWidget*>();
        t += together.findChildren<QWidget*>();
        QCOMPARE(t.size(), a.size());
        for (qsizetype i = 0; i < a.size(); ++i)
            QCOMPARE(t[i]->palette().resolveMask(), a[i]->palette().resolveMask());
    }

    void styles_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("icons") << LVS_ICON;
        QTest::newRow("details") << LVS_REPORT;
        QTest::newRow("small icons") << LVS_SMALLICON;
        QTest::newRow("list") << LVS_LIST;
    }

    // QTest looks for a data function named after the test, so the shared style rows need this
    // forwarder.
    void userClickNotifiesOnce_data() { styles_data(); }
    void userClickNotifiesOnce() {
        QFETCH(int, style);
        makeList(style);
        clickRow(2);
        // Selection and focus must arrive together in one change from 0 to 3, not as two signals.
        QCOMPARE(changes, (QList<Change>{{2, 0, 3}}));
        QCOMPARE(lv->firstSelectedItem(), 2);

        changes.clear();
        clickRow(4);
        // The row that loses its state is reported before the one that gains it.
        QCOMPARE(changes, (QList<Change>{{2, 3, 0}, {4, 0, 3}}));

        changes.clear();
        clickRow(4);  // the same row again changes nothing
        QVERIFY(changes.isEmpty());
    }

    void arrowKeyNotifiesOnce() {
        makeList(LVS_REPORT);
        clickRow(1);
        changes.clear();
        QTest::keyClick(lv->activeView(), Qt::Key_Down);
        QCOMPARE(changes, (QList<Change>{{1, 3, 0}, {2, 0, 3}}));
        changes.clear();
        QTest::keyClick(lv->activeView(), Qt::Key_Up);
        // Row 1 had lost its state to row 2, so going back to it counts as a full gain again.
        QCOMPARE(loads(changes), 1);
        QCOMPARE(lv->firstSelectedItem(), 1);
    }

    void codeSelectionIsSilent() {
        makeList(LVS_REPORT);
        clickRow(1);
        changes.clear();

        // The views' own selection: selected, every low state bit in the mask.
        QVERIFY(lv->setItemState(3, LVIS_SELECTED, 0xFF));
        lv->ensureVisible(3, false);
        QVERIFY(changes.isEmpty());
        QCOMPARE(lv->firstSelectedItem(), 3);
        QCOMPARE(lv->itemState(3, 0xFF), LVIS_SELECTED);
        // Selecting one row takes the selection and the focus from the row that had them.
        QCOMPARE(lv->itemState(1, 0xFF), 0u);

        // The row clicked before the code selection loads again when clicked.
        clickRow(1);
        QCOMPARE(loads(changes), 1);
        QCOMPARE(changes.last(), (Change{1, 0, 3}));

        // The keyboard goes on from a row selected by code.
        QVERIFY(lv->setItemState(3, LVIS_SELECTED, 0xFF));
        changes.clear();
        QTest::keyClick(lv->activeView(), Qt::Key_Down);
        // Row 3 was selected by code without the focus, so it leaves with an old state of 2,
        // whereas a clicked row leaves with 3.
        QCOMPARE(changes, (QList<Change>{{3, 2, 0}, {4, 0, 3}}));
    }

    void focusInDoesNotFocusARow() {
        makeList(LVS_REPORT);
        QWidget other;
        other.show();
        // A Qt item view without a current item makes its first item current when it gains the
        // focus. The list has to keep that from reaching row 0, or the click below would not be a
        // change from 0 to 3.
        lv->activeView()->setFocus(Qt::TabFocusReason);
        QVERIFY(changes.isEmpty());
        QCOMPARE(lv->itemState(0, 0xFF), 0u);
        clickRow(0);
        QCOMPARE(changes, (QList<Change>{{0, 0, 3}}));
    }

    void deletingAndReinsertingKeepsStates() {
        makeList(LVS_REPORT);
        clickRow(2);
        changes.clear();
        // A saved row is deleted and inserted again at its index, then selected by code.
        QVERIFY(lv->deleteItem(2));
        // Deleting the selected row leaves no selection, and no neighbour takes it over.
        QCOMPARE(lv->firstSelectedItem(), -1);
        QCOMPARE(lv->itemCount(), 4);
        QCOMPARE(lv->insertItem(2, "row 2 saved", 0), 2);
        lv->setItemText(2, 1, "102");
        lv->setItemState(2, LVIS_SELECTED, 0xFF);
        QVERIFY(changes.isEmpty());
        QCOMPARE(lv->itemText(2, 0), QString("row 2 saved"));
        // The deletion moved "row 3" up to index 2, and the insertion moves it back to 3.
        QCOMPARE(lv->itemText(3, 0), QString("row 3"));
        QCOMPARE(lv->firstSelectedItem(), 2);

        // A selection below an inserted row moves with its row.
        lv->insertItem(0, "new first", 0);
        // The insertion at 0 moves the selected row from index 2 to 3, again without a signal.
        QCOMPARE(lv->firstSelectedItem(), 3);
        QCOMPARE(lv->itemText(3, 0), QString("row 2 saved"));

        lv->deleteAllItems();
        QCOMPARE(lv->itemCount(), 0);
        QCOMPARE(lv->firstSelectedItem(), -1);
        QVERIFY(changes.isEmpty());
    }

    void styleSwitchKeepsItems() {
        makeList(LVS_REPORT);
        clickRow(3);
        // The items and the selection must survive the change of view; activeView() is asked anew
        // after each switch because another widget may be active.
        for (int style : {LVS_SMALLICON, LVS_ICON, LVS_LIST, LVS_REPORT}) {
            lv->setViewStyle(style);
            lv->arrange(LVA_ALIGNLEFT);
            QCOMPARE(lv->viewStyle(), style);
            QCOMPARE(lv->itemCount(), 5);
            QCOMPARE(lv->itemText(4, 1), QString("104"));
            QCOMPARE(lv->firstSelectedItem(), 3);
            QVERIFY(lv->activeView()->isVisible());
        }
        QCOMPARE(lv->viewStyle(), LVS_REPORT);
        // 4 + 2 is 6, and its two low bits give 2 again, which is LVS_SMALLICON.
        lv->setViewStyle(4 + LVS_SMALLICON);  // only the two low bits count
        QCOMPARE(lv->viewStyle(), LVS_SMALLICON);
        changes.clear();
        clickRow(0);
        // Row 3 loses its state in the same click, which loads() leaves out.
        QCOMPARE(loads(changes), 1);
    }

    void columns() {
        makeList(LVS_REPORT);
        QCOMPARE(lv->columnCount(), 2);
        QCOMPARE(lv->columnHeading(0), QString("Subject"));
        QCOMPARE(lv->columnWidth(0), 200);
        QCOMPARE(lv->columnWidth(1), 50);

        QSignalSpy clicks(lv.get(), &ListView::columnClick);
        auto* table = qobject_cast<QTableView*>(lv->activeView());
        QVERIFY(table);
        QHeaderView* header = table->horizontalHeader();
        // The middle of the second section, 200 + 50 / 2 = 225, is well away from the edges, where
        // a press would start resizing.
        const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.first().first().toInt(), 1);
        // A Qt table view selects a column by default when its header is clicked; here the click
        // must leave the row states alone.
        QVERIFY(changes.isEmpty());
    }

    void ensureVisibleScrolls() {
        makeList(LVS_REPORT);
        for (int i = 5; i < 200; ++i) lv->insertItem(i, QString("row %1").arg(i), 0);
        // The views learn of new rows when control returns to the event loop.
        QCoreApplication::processEvents();
        QAbstractItemView* v = lv->activeView();
        QCOMPARE(v->model()->rowCount(), 200);
        const QModelIndex last = v->model()->index(199, 0);
        // Makes sure that the last row starts out of sight, as the check after the scrolling would
        // otherwise prove nothing.
        QVERIFY(!v->visualRect(last).intersects(v->viewport()->rect()));
        QVERIFY(lv->ensureVisible(199, true));
        QVERIFY(v->visualRect(last).intersects(v->viewport()->rect()));
        // The rows run from 0 to 199, so 200 is the first index to be refused.
        QVERIFY(!lv->ensureVisible(200, true));
    }
};

QTEST_MAIN(TstListView)
#include "tst_listview.moc"
