#pragma once

#include "platform/gui/ResourceBundle.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace mv::gui {

class CommandRouter;

// Fills Qt menus from the bundle's data. Each entry gets its own action (the router's
// boundAction, owned by its menu) that follows the command's shared action, so a command's
// enabled and checked state is the same wherever it appears and every menu lists all its
// entries to a screen reader. An entry's shortcut sits on its own action only.
void populateMenuBar(QMenuBar* bar, const MenuData& menu, CommandRouter& router);
// List-scoped shortcuts need a window: a menu filled here has none of them.
void populateMenu(QMenu* menu, const QList<MenuItem>& items, CommandRouter& router);
// Marks a record list: while the focus is in it (or in a child), list-scoped shortcuts fire.
void markRecordList(QWidget* list);
bool inRecordList(const QWidget* w);
// Toolbars hold the router's shared actions.
// Buttons take the cells of toolbar image strip `imageStrip`; a placeholder becomes an empty
// widget of its width named by its id, for the owner to fill.
void populateToolBar(QToolBar* bar, const ToolbarData& data, CommandRouter& router, int imageStrip);
// Gives an action without an icon the button's named theme icon, else its cell of the strip.
void setToolbarIcon(QAction* action, const ToolbarButton& button, int imageStrip);

}  // namespace mv::gui
