#pragma once

#include "platform/gui/ResourceBundle.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace mv::gui {

class CommandRouter;

// Fills Qt menus and toolbars from the bundle's data with the router's shared actions, so a
// command's enabled and checked state is the same wherever it appears.
void populateMenuBar(QMenuBar* bar, const MenuData& menu, CommandRouter& router);
void populateMenu(QMenu* menu, const QList<MenuItem>& items, CommandRouter& router);
// Buttons take the cells of toolbar image strip `imageStrip`; a placeholder becomes an empty
// widget of its width named by its id, for the owner to fill.
void populateToolBar(QToolBar* bar, const ToolbarData& data, CommandRouter& router, int imageStrip);
// Gives an action without an icon the button's named theme icon, else its cell of the strip.
void setToolbarIcon(QAction* action, const ToolbarButton& button, int imageStrip);

}  // namespace mv::gui
