/*
 * Turns menu and toolbar data into live Qt menus, menu bars and toolbars whose entries run
 * commands through the router. Both menu entry points end in fillMenu, which walks the entries in
 * order and calls itself for popups; they differ in the key scope they hand down, the bar's window
 * or null. For a command the shared action is dressed first, and the menu's own action then copies
 * its icon. List-scoped keys become separate window shortcuts that ask inRecordList at the moment
 * of the key press, so a list may be marked before or after the menus are built.
 */
#include "platform/gui/MenuBuilder.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QToolBar>

#include "platform/gui/CommandRouter.h"

namespace mv::gui {

namespace {

const char* const kRecordListProperty = "mvRecordList";

// The shared action of the command takes the entry's text and kind; toolbars show it.
QAction* commandAction(const MenuItem& item, CommandRouter& router) {
    QAction* a = router.action(item.command);
    // The text is overwritten by each entry built for the command, so the last one stays;
    // checkable is only switched on, and the first icon is kept.
    a->setText(item.text);
    if (item.checkable) a->setCheckable(true);
    if (!item.icon.isEmpty() && a->icon().isNull())
        a->setIcon(ResourceBundle::themeIcon(item.icon));
    return a;
}

// Keys of list-scoped entries fire from anywhere in keyScope's window, but only while a record
// list has the focus; the shortcut lives as long as the menu that shows the entry.
void addListShortcut(QMenu* menu, const MenuItem& item, CommandRouter& router, QWidget* keyScope) {
    if (!keyScope) return;
    auto* shortcut = new QShortcut(QKeySequence(item.shortcut), keyScope);
    shortcut->setContext(Qt::WindowShortcut);
    // The window owns the shortcut and may go before the menu or after it. With the shortcut as
    // the connection's context, a window that goes first takes the connection along, so the delete
    // runs at most once.
    QObject::connect(menu, &QObject::destroyed, shortcut, [shortcut] { delete shortcut; });
    QPointer<CommandRouter> r(&router);
    const int id = item.command;
    QObject::connect(shortcut, &QShortcut::activated, shortcut, [r, id] {
        if (r && inRecordList(QApplication::focusWidget())) r->execute(id);
    });
}

QAction* menuEntry(QMenu* menu, const MenuItem& item, CommandRouter& router, QWidget* keyScope) {
    QAction* shared = commandAction(item, router);
    QAction* a = router.boundAction(item.command, menu);
    a->setText(item.text);
    a->setIcon(shared->icon());
    if (!item.shortcut.isEmpty()) {
        a->setShortcut(QKeySequence(item.shortcut));
        if (item.listShortcut) {
            // The menu shows the key; the window-wide key is the list shortcut's.
            a->setShortcutContext(Qt::WidgetShortcut);
            // Two window-wide holders of one key would be ambiguous to Qt and neither would be
            // activated; hence the narrow context on the action.
            addListShortcut(menu, item, router, keyScope);
        }
    }
    return a;
}

void fillMenu(QMenu* menu, const QList<MenuItem>& items, CommandRouter& router, QWidget* keyScope) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu->addSeparator();
                break;
            case MenuItem::Kind::Popup: {
                QMenu* sub = menu->addMenu(item.text);
                router.watchMenu(sub);
                fillMenu(sub, item.items, router, keyScope);
                break;
            }
            case MenuItem::Kind::Command:
                menu->addAction(menuEntry(menu, item, router, keyScope));
                break;
        }
    }
}

}  // namespace

void setToolbarIcon(QAction* action, const ToolbarButton& button, int imageStrip) {
    // The first icon wins: an action shared by several bars keeps the one it got first. If neither
    // source has a picture, the icon stays null and the next call looks again.
    if (!action->icon().isNull()) return;
    QIcon icon = ResourceBundle::themeIcon(button.icon);
    if (icon.isNull()) {
        const QPixmap img = ResourceBundle::toolbarImage(imageStrip, button.image);
        if (!img.isNull()) icon = QIcon(img);
    }
    action->setIcon(icon);
}

void markRecordList(QWidget* list) { list->setProperty(kRecordListProperty, true); }

bool inRecordList(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (w->property(kRecordListProperty).toBool()) return true;
        // A dialog's parent is often the window that opened it. Stopping at the window, after
        // testing it, keeps a dialog opened over a list from counting as part of that list.
        if (w->isWindow()) break;
    }
    return false;
}

void populateMenu(QMenu* menu, const QList<MenuItem>& items, CommandRouter& router) {
    fillMenu(menu, items, router, nullptr);
}

void populateMenuBar(QMenuBar* bar, const MenuData& menu, CommandRouter& router) {
    for (const MenuItem& item : menu.items) {
        if (item.kind == MenuItem::Kind::Popup) {
            QMenu* sub = bar->addMenu(item.text);
            router.watchMenu(sub);
            // The window is looked up now, so list shortcuts belong to whatever top-level widget
            // holds the bar at this call; put the bar into its window first.
            fillMenu(sub, item.items, router, bar->window());
        } else if (item.kind == MenuItem::Kind::Command) {
            // An entry on the bar itself has no menu to own its action; it keeps the shared one.
            QAction* a = commandAction(item, router);
            if (!item.shortcut.isEmpty()) a->setShortcut(QKeySequence(item.shortcut));
            bar->addAction(a);
        }
    }
}

void populateToolBar(QToolBar* bar, const ToolbarData& data, CommandRouter& router,
                     int imageStrip) {
    for (const ToolbarButton& b : data.buttons) {
        switch (b.kind) {
            case ToolbarButton::Kind::Separator:
                bar->addSeparator();
                break;
            case ToolbarButton::Kind::Placeholder: {
                auto* w = new QWidget(bar);
                w->setObjectName(QString::number(b.command));
                w->setFixedWidth(b.width);
                bar->addWidget(w);
                break;
            }
            case ToolbarButton::Kind::Button: {
                QAction* a = router.action(b.command);
                // A command placed twice on one bar gets a button of its own each time.
                if (bar->actions().contains(a)) a = router.boundAction(b.command, bar);
                setToolbarIcon(a, b, imageStrip);
                if (!b.tip.isEmpty()) a->setToolTip(b.tip);
                // Only an action still without text takes the tip; commandAction replaces it if a
                // menu is built later.
                if (a->text().isEmpty()) a->setText(b.tip);
                bar->addAction(a);
                break;
            }
        }
    }
}

}  // namespace mv::gui
