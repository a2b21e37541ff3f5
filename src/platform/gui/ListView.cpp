/*
 * Shows one set of rows as a details table or as an icon list, two views that share a model and a
 * selection model. m_selected and m_focused are the list's own record of the row states: calls
 * from code change them and push them out with syncToViews(), while user input is read back from
 * the views by ListViewInput, which reports the differences as itemChanged. Appended rows and
 * changed texts wait in ListModel until flush(), so code that needs view indexes flushes first.
 * GiveBack() resets one list and keeps it for the next Take().
 */
#include "platform/gui/ListView.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gui/MenuBuilder.h"

namespace mv::gui {

namespace {

// The events during which a view may change its selection or current row by itself. FocusIn is
// among them because an item view without a current item picks one when it gains the focus.
bool isInputEvent(QEvent::Type t) {
    switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::FocusIn:
            return true;
        default:
            return false;
    }
}

// Draws the item as usual and then a line along its bottom and right edges. Neighbouring cells
// supply the other two sides, so no line is drawn twice. The style is read at each paint, which is
// why setExtendedStyle() needs no more than a repaint.
class GridLineDelegate : public QStyledItemDelegate {
public:
    GridLineDelegate(const ListView* owner, QObject* parent)
        : QStyledItemDelegate(parent), m_owner(owner) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        if (!(m_owner->extendedStyle() & LVS_EX_GRIDLINES)) return;
        p->save();
        p->setPen(option.palette.color(QPalette::Mid));
        const QRect r = option.rect;
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->drawLine(r.topRight(), r.bottomRight());
        p->restore();
    }

private:
    const ListView* m_owner;
};

}  // namespace

// The items of a list. Rows added at the end are collected and announced to the views in one
// insertion when control returns to the event loop (or when the views are next needed), and
// text changes are announced as one range: filling a list of many rows costs little more than
// storing them.
class ListModel : public QAbstractTableModel {
public:
    struct Row {
        // May hold fewer texts than there are columns; the missing ones read as empty.
        QStringList text;
        int image = -1;
    };

    explicit ListModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Gives the rows announced to the views, not the rows stored. The views must not learn of a
    // row before its insertion signal; count() gives the full number.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_shown;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(headings.size());
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(rows.size())) return {};
        const Row* row = rows[size_t(index.row())].get();
        const int c = index.column();
        switch (role) {
            case Qt::DisplayRole:
                // A null row keeps nothing of its own, so the source is asked again each time a
                // view needs the text.
                if (!row) return source ? source->itemText(index.row(), c) : QString();
                return c < row->text.size() ? row->text.at(c) : QString();
            case Qt::DecorationRole: {
                const int image = row ? row->image : source ? source->itemImage(index.row()) : -1;
                // Just the first column has an icon, and an image number outside the list shows
                // none.
                if (c == 0 && images && image >= 0 && image < images->icons.size())
                    return images->icons.at(image);
                return {};
            }
            case Qt::TextAlignmentRole:
                // The icon styles centre their labels themselves.
                if (c > 0 || style == LVS_REPORT) return int(alignment(c) | Qt::AlignVCenter);
                return {};
            default:
                return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || section < 0 || section >= headings.size()) return {};
        if (role == Qt::DisplayRole) return headings.at(section);
        if (role == Qt::TextAlignmentRole) return int(alignment(section) | Qt::AlignVCenter);
        return {};
    }

    Qt::Alignment alignment(int column) const {
        const int format = formats.value(column, LVCFMT_LEFT);
        return format == LVCFMT_RIGHT    ? Qt::AlignRight
               : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                         : Qt::AlignLeft;
    }

    int count() const { return int(rows.size()); }
    int shown() const { return m_shown; }

    void insertColumnAt(int column, const QString& heading, int format) {
        insertColumnsAt(column, {heading}, {format});
    }
    void insertColumnsAt(int column, const QStringList& heads, const QList<int>& fmts) {
        if (heads.isEmpty()) return;
        // Pending rows and texts are announced under the old column numbers, before the columns
        // move.
        flush();
        const int n = int(heads.size());
        // The last index is inclusive: three headings at column 2 take columns 2 to 4.
        beginInsertColumns({}, column, column + n - 1);
        for (int k = 0; k < n; ++k) {
            headings.insert(column + k, heads[k]);
            formats.insert(column + k, fmts[k]);
        }
        // Stored texts move with their columns: {"a", "b"} with one column inserted at 1 becomes
        // {"a", "", "b"}. Rows too short to reach the column stay as they are, and null rows hold
        // nothing to move.
        for (auto& r : rows)
            if (r && column <= r->text.size())
                for (int k = 0; k < n; ++k) r->text.insert(column, QString());
        endInsertColumns();
    }

    void removeColumnAt(int column) {
        flush();
        beginRemoveColumns({}, column, column);
        headings.removeAt(column);
        formats.removeAt(column);
        for (auto& r : rows)
            if (r && column < r->text.size()) r->text.removeAt(column);
        endRemoveColumns();
    }

    // A null row takes its texts from the source.
    void insertRowAt(int at, std::unique_ptr<Row> row) {
        // With 5 rows shown and 7 stored, a row at 6 joins the waiting ones without a signal. A
        // row at 2 lies among the shown ones, so the waiting rows are flushed first and this one
        // is then announced alone.
        if (at >= m_shown) {
            // Not yet shown: no signal now.
            rows.insert(rows.begin() + at, std::move(row));
            schedule();
            return;
        }
        flush();
        beginInsertRows({}, at, at);
        rows.insert(rows.begin() + at, std::move(row));
        // Raised between the begin and end calls, so that rowCount() is already right when the
        // views react to the end.
        ++m_shown;
        endInsertRows();
    }

    // Replaces all rows by count null rows, known to the views at once. This costs one pointer per
    // row; texts are fetched from the source as they are needed.
    void resetTo(int count) {
        beginResetModel();
        rows.clear();
        rows.resize(size_t(count));
        m_shown = count;
        m_dirtyFirst = m_dirtyLast = -1;
        endResetModel();
    }

    QString textAt(int row, int column) const {
        const Row* r = rows[size_t(row)].get();
        if (!r) return source ? source->itemText(row, column) : QString();
        return r->text.value(column);
    }

    void setText(int row, int column, const QString& text) {
        if (!rows[size_t(row)]) {
            // From now on the row keeps texts of its own, taken from the source once.
            auto own = std::make_unique<Row>();
            // textAt() asks the source only while the row is still null, so the copy is stored in
            // rows after all texts and the image have been read.
            for (int c = 0; c < int(headings.size()); ++c) own->text.append(textAt(row, c));
            own->image = source ? source->itemImage(row) : -1;
            rows[size_t(row)] = std::move(own);
        }
        QStringList& t = rows[size_t(row)]->text;
        while (t.size() <= column) t.append(QString());
        t[column] = text;
        // A row not yet shown needs no mark: the views read its text after its insertion is
        // announced.
        if (row < m_shown) {
            // One range covers all changes: texts set in rows 3 and 40 announce rows 3 to 40.
            m_dirtyFirst = m_dirtyFirst < 0 ? row : qMin(m_dirtyFirst, row);
            m_dirtyLast = qMax(m_dirtyLast, row);
            schedule();
        }
    }

    void removeRowAt(int row) {
        // Makes every stored row a shown one, so the removal can be announced and m_shown lowered
        // whichever row it is.
        flush();
        beginRemoveRows({}, row, row);
        rows.erase(rows.begin() + row);
        --m_shown;
        endRemoveRows();
        m_dirtyFirst = m_dirtyLast = -1;
    }

    // No columns, items or source, as a new model.
    void clearAll() {
        beginResetModel();
        rows.clear();
        headings.clear();
        formats.clear();
        // Only the pointer is dropped; the source belongs to someone else.
        source = nullptr;
        m_shown = 0;
        m_dirtyFirst = m_dirtyLast = -1;
        endResetModel();
    }

    void clear() {
        beginResetModel();
        rows.clear();
        m_shown = 0;
        m_dirtyFirst = m_dirtyLast = -1;
        endResetModel();
    }

    // Tells the views to read every cell again. Without rows or columns there is no valid index to
    // announce, so nothing is sent.
    void refreshAll() {
        flush();
        if (m_shown > 0 && !headings.isEmpty())
            emit dataChanged(index(0, 0), index(m_shown - 1, int(headings.size()) - 1));
    }

    // Announces what is waiting, rows before texts. It may be called directly while a queued call
    // is still due; that one then finds nothing left, or sends what has come since.
    void flush() {
        m_scheduled = false;
        // With 3 rows shown and 10 stored, one insertion of rows 3 to 9 is announced.
        if (m_shown < int(rows.size())) {
            beginInsertRows({}, m_shown, int(rows.size()) - 1);
            m_shown = int(rows.size());
            endInsertRows();
        }
        if (m_dirtyFirst >= 0 && m_dirtyFirst < m_shown && !headings.isEmpty())
            emit dataChanged(index(m_dirtyFirst, 0),
                             index(qMin(m_dirtyLast, m_shown - 1), int(headings.size()) - 1));
        m_dirtyFirst = m_dirtyLast = -1;
    }

    // In display order. A null entry is a row whose texts and image come from the source.
    std::vector<std::unique_ptr<Row>> rows;
    const ItemSource* source = nullptr;
    QStringList headings;
    QList<int> formats;
    // Points at the owning list's m_large or m_small, so it stays good when their contents are
    // replaced.
    const ImageList* images = nullptr;
    int style = LVS_ICON;

private:
    // Books one flush() for a whole burst of changes: a thousand appended rows queue a single
    // call. The model is the call's context, so the call is dropped if the model is destroyed
    // first.
    void schedule() {
        if (m_scheduled) return;
        m_scheduled = true;
        QMetaObject::invokeMethod(
            this, [this] { flush(); }, Qt::QueuedConnection);
    }

    // Rows below this number are known to the views; the stored rows from here on are waiting.
    int m_shown = 0;
    // First and last row with an unannounced text change; both are -1 when there is none.
    int m_dirtyFirst = -1;
    int m_dirtyLast = -1;
    bool m_scheduled = false;
};

// Wraps every input event of the inner views: the states before and after it are compared and
// each row that changed is reported once, whatever signals the views raised on the way.
class ListViewInput {
public:
    // What the views show, which can differ from the list's own record: with row 4 selected and
    // none focused, syncToViews() makes 4 the current row while m_focused stays -1. Comparing view
    // with view keeps that difference from passing for user input.
    struct Before {
        int viewSelected;
        int viewCurrent;
    };
    static Before begin(ListView* lv) {
        // Waiting rows are announced now, so that whatever this moves in the views is not counted
        // as part of the event.
        lv->flushPending();
        Before b{};
        lv->readFromViews(b.viewSelected, b.viewCurrent);
        return b;
    }
    static void end(ListView* lv, QEvent::Type type, Before before) {
        if (type == QEvent::FocusIn) {
            // Gaining the focus does not make a row focused; only a click or a key does.
            lv->syncToViews();
            return;
        }
        int sel = -1, foc = -1;
        lv->readFromViews(sel, foc);
        // A mouse move or key that changed nothing ends here, and m_selected and m_focused keep
        // their values.
        if (sel == before.viewSelected && foc == before.viewCurrent) return;
        const int oldSel = lv->m_selected, oldFoc = lv->m_focused;
        // Stored before any signal, so a slot that asks itemState() gets the new state for every
        // row.
        lv->m_selected = sel;
        lv->m_focused = foc;
        auto stateOf = [](int row, int s, int f) {
            return (row == s ? LVIS_SELECTED : 0u) | (row == f ? LVIS_FOCUSED : 0u);
        };
        // Rows that lose state first, then the rows that gain it.
        QList<int> rows;
        // At most four rows are involved, each listed once. With row 2 selected by code and a
        // click on row 5, they are 2 and 5: row 2 goes from selected to nothing, and row 5 from
        // nothing to selected and focused.
        for (int r : {oldSel, oldFoc, sel, foc})
            if (r >= 0 && !rows.contains(r)) rows.append(r);
        auto lost = [&](int r) { return stateOf(r, sel, foc) < stateOf(r, oldSel, oldFoc); };
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return lost(a) && !lost(b); });
        // A slot may delete the list or remove rows; the loop then stops before it touches either.
        QPointer<ListView> alive(lv);
        for (int r : rows) {
            const unsigned o = stateOf(r, oldSel, oldFoc);
            const unsigned n = stateOf(r, sel, foc);
            if (!alive || r >= lv->itemCount()) return;
            if (o != n) emit lv->itemChanged(r, o, n);
        }
    }
};

namespace {

// Brackets each input event with ListViewInput::begin() and end(). Both handlers are needed: keys
// and focus reach the view itself, mouse events its viewport. Other events pass straight through.
template <class Base>
class TrackedView : public Base {
public:
    explicit TrackedView(ListView* owner) : Base(owner), m_owner(owner) {}

protected:
    bool event(QEvent* e) override {
        if (!isInputEvent(e->type())) return Base::event(e);
        const QEvent::Type type = e->type();
        auto before = ListViewInput::begin(m_owner);
        const bool r = Base::event(e);
        ListViewInput::end(m_owner, type, before);
        return r;
    }
    bool viewportEvent(QEvent* e) override {
        if (!isInputEvent(e->type())) return Base::viewportEvent(e);
        const QEvent::Type type = e->type();
        auto before = ListViewInput::begin(m_owner);
        const bool r = Base::viewportEvent(e);
        ListViewInput::end(m_owner, type, before);
        return r;
    }

private:
    ListView* m_owner;
};

}  // namespace

// The details style: a table of rows of one fixed height. A table places row i at i times the
// height, so adding or removing a row costs the same in a list of any length (a tree lays out
// every row again after each change). Keys move between rows only, as in a tree.
class DetailsView : public TrackedView<QTableView> {
public:
    explicit DetailsView(ListView* owner) : TrackedView<QTableView>(owner) {
        setShowGrid(false);  // the delegate draws the grid lines of LVS_EX_GRIDLINES
        setWordWrap(false);
        // Tab then leaves the list instead of stepping from cell to cell.
        setTabKeyNavigation(false);
        setCornerButtonEnabled(false);
        verticalHeader()->hide();
        // Without this the style's own minimum could be larger than the height updateRowHeight()
        // sets.
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        updateRowHeight();
    }

    static constexpr QSize kNewIconSize{16, 16};

    void setRowIconSize(const QSize& size) {
        m_iconSize = size;
        updateRowHeight();
    }

protected:
    void changeEvent(QEvent* e) override {
        TrackedView<QTableView>::changeEvent(e);
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) updateRowHeight();
    }
    // Keeps the current index in column 0, where syncToViews() puts it too. Home and End go to the
    // first and last row rather than the first and last column, and moves sideways stay where they
    // are.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        QAbstractItemModel* m = model();
        const int rows = m ? m->rowCount() : 0;
        switch (action) {
            case MoveHome:
                return rows > 0 ? m->index(0, 0) : QModelIndex();
            case MoveEnd:
                return rows > 0 ? m->index(rows - 1, 0) : QModelIndex();
            case MoveLeft:
            case MoveRight:
            case MoveNext:
            case MovePrevious:
                return currentIndex();
            default: {
                const QModelIndex i = TrackedView<QTableView>::moveCursor(action, modifiers);
                return i.isValid() ? i.siblingAtColumn(0) : i;
            }
        }
    }

private:
    // The height a row of text and icon takes, as the item delegate lays it out.
    void updateRowHeight() {
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this) + 1;
        // The taller of text and icon plus a margin on both sides: a text height of 17, an icon of
        // 16 and a style margin of 1 give 17 + 2 * 2 = 21.
        const int h = qMax(fontMetrics().height(), m_iconSize.height()) + 2 * margin;
        verticalHeader()->setDefaultSectionSize(h);
    }

    QSize m_iconSize = kNewIconSize;
};

namespace {

// Holds at most one list waiting for reuse. The QPointer turns null by itself if that list is
// deleted.
QPointer<ListView>& spareList() {
    static QPointer<ListView> spare;
    return spare;
}

// Keeps the clean-up routine from being added twice. The routine clears the flag, so a later
// application object in the same process gets its own.
bool spareRoutineAdded = false;

}  // namespace

ListView* ListView::Take(QWidget* parent) {
    ListView* list = spareList().data();
    // Emptied before the list is handed out, so two callers can never get the same one.
    spareList().clear();
    if (!list) return new ListView(parent);
    list->setParent(parent);
    // The font it waited with goes: it takes its new parent's, as a new list does. Under a
    // parent of that same font nothing inside resolves again.
    if (list->testAttribute(Qt::WA_SetFont)) list->setFont(QFont());
    // Shown with its new parent, as a new child is: a new child of a parent not yet shown is
    // not hidden, of a shown one it waits for show().
    list->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    list->setAttribute(Qt::WA_WState_Hidden, !parent || parent->isVisible());
    return list;
}

// Takes the list over from the caller, who must not use the pointer afterwards: it is either
// deleted or kept as the spare. Its signals to owner are cut first, so none reaches owner during
// the reset.
void ListView::GiveBack(ListView* list, const QObject* owner) {
    if (!list) return;
    if (owner) QObject::disconnect(list, nullptr, owner, nullptr);
    if (spareList() || QCoreApplication::closingDown() || !QCoreApplication::instance()) {
        delete list;
        return;
    }
    // It waits with the font it has: unparented, nothing inside resolves its font again, and
    // nothing does at Take under a parent of the same font (the next view of the module).
    list->setFont(list->font());
    // Out of its old parent, the list is not deleted along with it.
    list->setParent(nullptr);
    list->resetAsNew();
    spareList() = list;
    if (!spareRoutineAdded) {
        spareRoutineAdded = true;
        // No widget outlives the application: the spare goes with its first clean-up step.
        qAddPostRoutine([] {
            spareRoutineAdded = false;
            // The spare may have been taken meanwhile; deleting null does nothing.
            delete spareList().data();
        });
    }
}

void ListView::resetAsNew() {
    // Silences the list itself. The model still signals, which the two views need in order to drop
    // their old rows.
    const QSignalBlocker block(this);
    // A search the user was typing does not go on in the next view.
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)})
        if (m_model->rowCount() > 0 && m_model->columnCount() > 0) v->keyboardSearch(QString());
    // Comes after the searches are ended, since the loop above needs rows and columns to be
    // present.
    m_model->clearAll();
    m_selection->clear();
    m_selected = m_focused = -1;
    m_exStyle = 0;
    m_large = ImageList{};
    m_small = ImageList{};
    setObjectName(QString());
    setEnabled(true);
    if (testAttribute(Qt::WA_SetPalette)) setPalette(QPalette());
    // recolor() gives the inner views palettes of their own, so resetting the list's palette alone
    // would leave the old colours.
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)}) {
        v->setAccessibleName(QString());
        v->setPalette(QPalette());
        if (v->testAttribute(Qt::WA_SetFont)) v->setFont(QFont());
        v->horizontalScrollBar()->setValue(0);
        v->verticalScrollBar()->setValue(0);
        // Hidden views lay out only when shown or resized: the empty model's scroll bars go
        // now, as a new view has none.
        v->doItemsLayout();
        QResizeEvent resized(v->size(), v->size());
        QCoreApplication::sendEvent(v, &resized);
    }
    // Set explicitly, because setViewStyle() changes the row icon size only when the small image
    // list has a valid one.
    m_details->setRowIconSize(DetailsView::kNewIconSize);
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setWrapping(true);
    m_icons->setUniformItemSizes(false);
    // Inner widgets shown with the old view read as never shown, as in a new list; the stack
    // then shows the icon view as the constructor does.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->isHidden()) w->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    // With the details view on top, setViewStyle() below makes a real change of page; the stack
    // ignores a request for the page it already shows.
    m_stack->setCurrentWidget(m_details);
    setViewStyle(LVS_ICON);
    // Not placed yet: shown without a size of its own, it takes its size hint. The stack
    // places only the view it shows.
    setGeometry(m_newGeometry);
    setAttribute(Qt::WA_Resized, false);
    setAttribute(Qt::WA_Moved, false);
    m_details->setGeometry(m_newViewGeometry);
    m_icons->setGeometry(m_newViewGeometry);
}

ListView::ListView(QWidget* parent) : QWidget(parent) {
    markRecordList(this);
    m_model = new ListModel(this);
    m_details = new DetailsView(this);
    m_icons = new TrackedView<QListView>(this);
    m_details->setModel(m_model);
    m_icons->setModel(m_model);
    // One selection model for both views: a change of style keeps the selection and the current
    // row, and readFromViews() has one place to look.
    m_selection = new QItemSelectionModel(m_model, this);
    // setModel() gave each view a selection model of its own, and replacing it does not delete it.
    // The pointers are fetched first so the old ones can be deleted after the swap.
    auto* oldDetails = m_details->selectionModel();
    auto* oldIcons = m_icons->selectionModel();
    m_details->setSelectionModel(m_selection);
    m_icons->setSelectionModel(m_selection);
    delete oldDetails;
    delete oldIcons;

    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)}) {
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setDragEnabled(false);
    }
    m_details->setItemDelegate(new GridLineDelegate(this, m_details));
    QHeaderView* header = m_details->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    connect(header, &QHeaderView::sectionClicked, this, &ListView::columnClick);

    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setWrapping(true);
    m_icons->setUniformItemSizes(false);

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_icons);
    m_stack->addWidget(m_details);
    setViewStyle(LVS_ICON);
    // Kept for resetAsNew(), which puts these unplaced geometries back.
    m_newGeometry = geometry();
    m_newViewGeometry = m_details->geometry();
}

ListView::~ListView() = default;

QAbstractItemView* ListView::activeView() const {
    if (m_style == LVS_REPORT) return m_details;
    return m_icons;
}

void ListView::setViewStyle(int style) {
    // Keeps the two bits that select the style; other bits a caller passes along are ignored.
    style &= 3;
    // Asked before m_style changes, since activeView() goes by it. The stack hides the old view,
    // which would lose the focus, so it is handed to the new one at the end.
    const bool hadFocus = activeView()->hasFocus();
    m_style = style;
    switch (style) {
        case LVS_ICON:
            m_icons->setViewMode(QListView::IconMode);
            m_icons->setFlow(QListView::LeftToRight);
            m_icons->setIconSize(m_large.size.isValid() ? m_large.size : QSize(32, 32));
            break;
        case LVS_SMALLICON:
            m_icons->setViewMode(QListView::ListMode);
            m_icons->setFlow(QListView::LeftToRight);
            m_icons->setIconSize(m_small.size);
            break;
        case LVS_LIST:
            m_icons->setViewMode(QListView::ListMode);
            m_icons->setFlow(QListView::TopToBottom);
            m_icons->setIconSize(m_small.size);
            break;
        default:
            break;
    }
    // Set after setViewMode(), which can bring in a wrapping and movement of its own.
    m_icons->setWrapping(true);
    m_icons->setMovement(QListView::Static);
    // The details rows use the small images; without a valid size they keep the height they have.
    if (m_small.size.isValid()) m_details->setRowIconSize(m_small.size);
    m_model->style = style;
    m_model->images = style == LVS_ICON ? &m_large : &m_small;
    refreshIcons();
    QAbstractItemView* v = activeView();
    m_stack->setCurrentWidget(v);
    // Focus given to the list goes on to the view now showing.
    setFocusProxy(v);
    if (hadFocus) v->setFocus();
}

void ListView::setExtendedStyle(unsigned exStyle) {
    m_exStyle = exStyle;
    m_details->viewport()->update();
}

void ListView::setImageList(const ImageList& images, int which) {
    if (which == LVSIL_NORMAL)
        m_large = images;
    else
        m_small = images;
    // Applies the current style again, which takes over the new icon size and makes the views
    // fetch the icons anew.
    setViewStyle(m_style);
}

// Both views get the colours, so they survive a change of style. Each starts from its present
// palette, so roles not named keep their colours.
void ListView::recolor(std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colors) {
    for (QWidget* w : {static_cast<QWidget*>(m_details), static_cast<QWidget*>(m_icons)}) {
        QPalette p = w->palette();
        for (const auto& [role, color] : colors) p.setColor(role, color);
        w->setPalette(p);
    }
}

void ListView::setBkColor(const QColor& color) { recolor({{QPalette::Base, color}}); }

void ListView::setColors(const QColor& bk, const QColor& text) {
    recolor({{QPalette::Base, bk}, {QPalette::Text, text}});
}

void ListView::setTextColor(const QColor& color) { recolor({{QPalette::Text, color}}); }

int ListView::insertColumn(int column, const QString& heading, int format, int width) {
    if (column < 0) return -1;
    // A column past the end is appended: 9 in a list of two columns becomes 2, which is also the
    // value returned.
    column = qMin(column, m_model->columnCount());
    m_model->insertColumnAt(column, heading, format);
    // The header has no such section before the model has inserted it. A negative width leaves the
    // header's default.
    if (width >= 0) m_details->setColumnWidth(column, width);
    // The selection spans all columns of its row, so it is made again to take in the new one.
    syncToViews();
    return column;
}

void ListView::appendColumns(const QList<Column>& columns) {
    const int first = m_model->columnCount();
    QStringList heads;
    QList<int> fmts;
    for (const Column& c : columns) {
        heads << c.heading;
        fmts << c.format;
    }
    // One signal for all the columns, where repeated insertColumn() calls would send one each and
    // set the selection each time.
    m_model->insertColumnsAt(first, heads, fmts);
    for (int k = 0; k < int(columns.size()); ++k)
        if (columns[k].width >= 0) m_details->setColumnWidth(first + k, columns[k].width);
    syncToViews();
}

bool ListView::deleteColumn(int column) {
    if (column < 0 || column >= columnCount()) return false;
    m_model->removeColumnAt(column);
    syncToViews();
    return true;
}

int ListView::columnCount() const { return int(m_model->headings.size()); }

QString ListView::columnHeading(int column) const { return m_model->headings.value(column); }

int ListView::columnWidth(int column) const { return m_details->columnWidth(column); }

int ListView::insertItem(int item, const QString& text, int image) {
    // Without a column no cell has a valid index, so a column with an empty heading is made first.
    if (m_model->headings.isEmpty()) m_model->insertColumnAt(0, QString(), LVCFMT_LEFT);
    item = qBound(0, item, m_model->count());
    auto row = std::make_unique<ListModel::Row>();
    row->text.append(text);
    row->image = image;
    m_model->insertRowAt(item, std::move(row));
    // With nothing selected or focused the views are left alone, and appended rows go on waiting
    // for a single flush. Otherwise syncToViews() announces them now, because the marks may have
    // moved.
    const bool marked = m_selected >= 0 || m_focused >= 0;
    // A row at or after the insertion point moves down by one: selected row 3 becomes 4 when a row
    // is inserted at 1.
    if (m_selected >= item) ++m_selected;
    if (m_focused >= item) ++m_focused;
    if (marked) syncToViews();
    return item;
}

bool ListView::setItemText(int item, int subItem, const QString& text) {
    if (item < 0 || item >= m_model->count() || subItem < 0 || subItem >= columnCount())
        return false;
    m_model->setText(item, subItem, text);
    return true;
}

QString ListView::itemText(int item, int subItem) const {
    if (item < 0 || item >= m_model->count() || subItem < 0) return {};
    return m_model->textAt(item, subItem);
}

void ListView::setItemSource(const ItemSource* source) {
    // The pointer is kept, not a copy: the source must live until it is replaced here or the list
    // is reset or gone.
    m_model->source = source;
    m_model->refreshAll();
}

void ListView::setItemCount(int count) {
    m_model->resetTo(qMax(0, count));
    // The old numbers would mark unrelated rows among the new ones.
    m_selected = m_focused = -1;
    syncToViews();
}

int ListView::insertSourcedItem(int item) {
    if (m_model->headings.isEmpty()) m_model->insertColumnAt(0, QString(), LVCFMT_LEFT);
    item = qBound(0, item, m_model->count());
    // The source is asked by row number, and the rows from item on have now moved down by one; its
    // own numbering has to match by the time the views read it.
    m_model->insertRowAt(item, nullptr);
    const bool marked = m_selected >= 0 || m_focused >= 0;
    if (m_selected >= item) ++m_selected;
    if (m_focused >= item) ++m_focused;
    if (marked) syncToViews();
    return item;
}

bool ListView::deleteItem(int item) {
    if (item < 0 || item >= m_model->count()) return false;
    m_model->removeRowAt(item);
    // Keeps a mark on its row: with row 2 deleted, selected row 5 becomes 4; with row 5 itself
    // deleted, the mark goes to -1 instead of a neighbour.
    auto shift = [item](int& r) {
        if (r == item)
            r = -1;
        else if (r > item)
            --r;
    };
    shift(m_selected);
    shift(m_focused);
    // The views move the selection to a neighbour of a removed row; ours stays as it was.
    syncToViews();
    return true;
}

void ListView::deleteAllItems() {
    // Drops the rows but keeps the columns and the source.
    m_model->clear();
    m_selected = m_focused = -1;
    syncToViews();
}

int ListView::itemCount() const { return m_model->count(); }

// Changes the states named in mask to their values in state; item -1 means every row. The fields
// are worked out first and the views brought in line once at the end. No itemChanged is emitted on
// this path.
bool ListView::setItemState(int item, unsigned state, unsigned mask) {
    if (item < -1 || item >= m_model->count()) return false;
    auto apply = [&](int r) {
        if (mask & LVIS_SELECTED) {
            if (state & LVIS_SELECTED) {
                m_selected = r;
                // One active row: a row chosen by code takes the focus mark away from the
                // others, so that the user's next click on any other row reads 0 -> 3.
                if (!(mask & state & LVIS_FOCUSED)) m_focused = -1;
            } else if (m_selected == r) {
                m_selected = -1;
            }
        }
        if (mask & LVIS_FOCUSED) {
            if (state & LVIS_FOCUSED)
                m_focused = r;
            else if (m_focused == r)
                m_focused = -1;
        }
    };
    if (item == -1) {
        // Single selection: setting a state on every item leaves it on the last one.
        for (int r = 0; r < m_model->count(); ++r) apply(r);
    } else {
        apply(item);
    }
    syncToViews();
    return true;
}

unsigned ListView::itemState(int item, unsigned mask) const {
    unsigned s = 0;
    // The test for 0 matters: -1 would equal a mark of -1 and report a state when no row has one.
    if (item >= 0 && item == m_selected) s |= LVIS_SELECTED;
    if (item >= 0 && item == m_focused) s |= LVIS_FOCUSED;
    return s & mask;
}

bool ListView::ensureVisible(int item, bool partialOk) {
    // A row still waiting has no valid index and could not be scrolled to.
    flushPending();
    const QModelIndex idx = m_model->index(item, 0);
    if (!idx.isValid()) return false;
    QAbstractItemView* v = activeView();
    if (partialOk && v->visualRect(idx).intersects(v->viewport()->rect())) return true;
    v->scrollTo(idx, QAbstractItemView::EnsureVisible);
    return true;
}

// The flow changes in the two icon styles only: top to bottom for LVA_ALIGNLEFT, left to right for
// any other code. The layout is done again in every style.
void ListView::arrange(int code) {
    flushPending();
    if (m_style == LVS_ICON || m_style == LVS_SMALLICON)
        m_icons->setFlow(code == LVA_ALIGNLEFT ? QListView::TopToBottom : QListView::LeftToRight);
    m_icons->doItemsLayout();
}

void ListView::refreshIcons() { m_model->refreshAll(); }

void ListView::flushPending() const { m_model->flush(); }

void ListView::readFromViews(int& selected, int& focused) const {
    selected = -1;
    // A selected row comes as one index per column, all with the same row number, so the first is
    // enough.
    const QModelIndexList rows = m_selection->selectedIndexes();
    if (!rows.isEmpty()) selected = rows.first().row();
    const QModelIndex cur = m_selection->currentIndex();
    focused = cur.isValid() ? cur.row() : -1;
}

// Makes the shared selection model match m_selected and m_focused. A mark outside the rows is set
// to -1 first, so callers may leave a stale one. The flush at the start gives even a row added a
// moment ago a valid index.
void ListView::syncToViews() {
    flushPending();
    const int cols = qMax(1, m_model->columnCount());
    if (m_selected >= 0 && m_selected < m_model->rowCount()) {
        m_selection->select(
            QItemSelection(m_model->index(m_selected, 0), m_model->index(m_selected, cols - 1)),
            QItemSelectionModel::ClearAndSelect);
    } else {
        m_selected = -1;
        m_selection->clearSelection();
    }
    if (m_focused < 0 || m_focused >= m_model->rowCount()) m_focused = -1;
    // Without a focused row the keyboard still starts from the selected one.
    const int anchor = m_focused >= 0 ? m_focused : m_selected;
    // NoUpdate moves the current row without touching the selection made above. With row 3
    // selected and none focused, the current row becomes 3 while m_focused stays -1.
    if (anchor >= 0)
        m_selection->setCurrentIndex(m_model->index(anchor, 0), QItemSelectionModel::NoUpdate);
    else
        m_selection->clearCurrentIndex();
}

}  // namespace mv::gui
