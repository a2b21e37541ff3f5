#include "platform/gui/MenuBuilder.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "platform/gui/CommandRouter.h"

namespace mv::gui {

namespace {

QAction* commandAction(const MenuItem& item, CommandRouter& router) {
    QAction* a = router.action(item.command);
    a->setText(item.text);
    if (!item.shortcut.isEmpty()) a->setShortcut(QKeySequence(item.shortcut));
    if (item.checkable) a->setCheckable(true);
    if (!item.icon.isEmpty() && a->icon().isNull())
        a->setIcon(ResourceBundle::themeIcon(item.icon));
    return a;
}

}  // namespace

void setToolbarIcon(QAction* action, const ToolbarButton& button, int imageStrip) {
    if (!action->icon().isNull()) return;
    QIcon icon = ResourceBundle::themeIcon(button.icon);
    if (icon.isNull()) {
        const QPixmap img = ResourceBundle::toolbarImage(imageStrip, button.image);
        if (!img.isNull()) icon = QIcon(img);
    }
    action->setIcon(icon);
}

void populateMenu(QMenu* menu, const QList<MenuItem>& items, CommandRouter& router) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu->addSeparator();
                break;
            case MenuItem::Kind::Popup: {
                QMenu* sub = menu->addMenu(item.text);
                router.watchMenu(sub);
                populateMenu(sub, item.items, router);
                break;
            }
            case MenuItem::Kind::Command:
                menu->addAction(commandAction(item, router));
                break;
        }
    }
}

void populateMenuBar(QMenuBar* bar, const MenuData& menu, CommandRouter& router) {
    for (const MenuItem& item : menu.items) {
        if (item.kind == MenuItem::Kind::Popup) {
            QMenu* sub = bar->addMenu(item.text);
            router.watchMenu(sub);
            populateMenu(sub, item.items, router);
        } else if (item.kind == MenuItem::Kind::Command) {
            bar->addAction(commandAction(item, router));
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
                if (a->text().isEmpty()) a->setText(b.tip);
                bar->addAction(a);
                break;
            }
        }
    }
}

}  // namespace mv::gui
