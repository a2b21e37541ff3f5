#pragma once

#include <QIcon>
#include <QList>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <utility>

class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QStackedLayout;

namespace mv::gui {

class ListModel;
class DetailsView;

// View styles, in the values the views store (0 icons, 1 details, 2 small icons, 3 list).
constexpr int LVS_ICON = 0;
constexpr int LVS_REPORT = 1;
constexpr int LVS_SMALLICON = 2;
constexpr int LVS_LIST = 3;

constexpr unsigned LVS_EX_GRIDLINES = 0x1;
constexpr unsigned LVS_EX_FULLROWSELECT = 0x20;

// Item state bits carried by itemChanged.
constexpr unsigned LVIS_FOCUSED = 0x1;
constexpr unsigned LVIS_SELECTED = 0x2;

constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

constexpr int LVA_DEFAULT = 0;
constexpr int LVA_ALIGNLEFT = 1;
constexpr int LVA_ALIGNTOP = 2;

constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;

struct ImageList {
    QSize size{16, 16};
    QList<QIcon> icons;
    int add(const QIcon& icon) {
        icons.append(icon);
        return int(icons.size()) - 1;
    }
};

// Where the texts of items without texts of their own come from: asked for the items the
// list shows, when it shows them.
class ItemSource {
public:
    virtual ~ItemSource() = default;
    virtual QString itemText(int item, int subItem) const = 0;
    virtual int itemImage(int /*item*/) const { return 0; }
};

// A single-selection list with the four view styles over one set of items.
// An item has texts of its own (insertItem, setItemText) or takes them from the item source
// (setItemCount, insertSourcedItem): a list of many rows stores nothing per row.
// State changes made by the user (mouse, keyboard) are reported through itemChanged, one
// signal per row whose state bits changed; changes made through this class are silent.
class ListView : public QWidget {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // Building the list's item views is a large part of opening a view, so a closing view
    // hands its list back and the next one takes it as if new: no columns, items, pictures,
    // source or selection, the icon style, and the looks, names and visibility of a new list.
    // One spare at most; it goes before the application. Take returns a new list when there
    // is no spare.
    static ListView* Take(QWidget* parent);
    // The list leaves its parent and every connection to owner; the spare, or deleted when
    // there is one already.
    static void GiveBack(ListView* list, const QObject* owner);

    void setViewStyle(int style);  // the two low bits count
    int viewStyle() const { return m_style; }
    void setExtendedStyle(unsigned exStyle);
    unsigned extendedStyle() const { return m_exStyle; }
    void setImageList(const ImageList& images, int which);
    void setBkColor(const QColor& color);
    void setTextColor(const QColor& color);
    // Both, as the two calls leave them, with one palette change of each view.
    void setColors(const QColor& bk, const QColor& text);

    // Returns the index of the new column, -1 when it could not be added.
    int insertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1);
    // Several columns at the end in one insertion: the header measures its sections once.
    struct Column {
        QString heading;
        int format = LVCFMT_LEFT;
        int width = -1;
    };
    void appendColumns(const QList<Column>& columns);
    bool deleteColumn(int column);
    int columnCount() const;
    QString columnHeading(int column) const;
    int columnWidth(int column) const;

    // Returns the index of the new item (clamped to the item count).
    int insertItem(int item, const QString& text, int image = -1);
    bool setItemText(int item, int subItem, const QString& text);
    QString itemText(int item, int subItem) const;
    bool deleteItem(int item);
    // The source stays the caller's; it must outlive the list or be replaced first.
    void setItemSource(const ItemSource* source);
    // Replaces every item by count items whose texts come from the source.
    void setItemCount(int count);
    // Inserts an item whose texts come from the source; returns its index.
    int insertSourcedItem(int item);
    void deleteAllItems();
    int itemCount() const;

    // item -1 applies to every item. Only the focused and selected bits are kept.
    bool setItemState(int item, unsigned state, unsigned mask);
    unsigned itemState(int item, unsigned mask) const;
    // -1 when nothing is selected.
    int firstSelectedItem() const { return m_selected; }
    // Scrolls the item into view; with partialOk a partly visible item does not move.
    bool ensureVisible(int item, bool partialOk);
    void arrange(int code);

    // The widget that shows the current style (a table for details, a list otherwise).
    QAbstractItemView* activeView() const;

signals:
    void itemChanged(int item, unsigned oldState, unsigned newState);
    void columnClick(int column);

private:
    friend class ListViewInput;

    // Back to what the constructor left (Take gives the parent and the font).
    void resetAsNew();
    void syncToViews();
    void readFromViews(int& selected, int& focused) const;
    void refreshIcons();
    // Sets the roles' colours in both views' palettes, one palette change each.
    void recolor(std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colors);
    // Tells the views about rows and texts added since they last looked.
    void flushPending() const;
    ListModel* m_model = nullptr;
    QItemSelectionModel* m_selection = nullptr;
    DetailsView* m_details = nullptr;
    QListView* m_icons = nullptr;
    QStackedLayout* m_stack = nullptr;
    ImageList m_large;
    ImageList m_small;
    int m_style = LVS_ICON;
    unsigned m_exStyle = 0;
    int m_selected = -1;
    int m_focused = -1;
    QRect m_newGeometry;
    QRect m_newViewGeometry;
};

}  // namespace mv::gui
