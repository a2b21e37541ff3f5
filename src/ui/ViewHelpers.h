#pragma once

// What the module views share for talking to the user and the frame: a string of the bundle,
// a message box by string id, a status pane's text, the main window's title, and control
// handlers that let nothing thrown leave the event.

#include <QString>

#include "platform/gui/CommandRouter.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/FrameHost.h"

namespace mv::ui {

inline QString str(unsigned id) { return mv::gui::ResourceBundle::LoadString(int(id)); }

inline int ask(unsigned id, unsigned flags) {
    return mv::gui::MessageService::current().showId(id, flags);
}

inline void setPane(int pane, const QString& text) {
    if (IFrameHost* host = FrameHost()) host->SetPaneText(pane, text);
}

// The main window's title (the frame's window; nothing without a frame).
inline void setFrameTitle(const QString& title) {
    if (IFrameHost* host = FrameHost())
        if (QWidget* w = host->FrameWindow()) w->setWindowTitle(title);
}

// Handlers of control events: nothing thrown may leave the event.
template <class F>
auto guarded(F f) {
    return [f](auto&&... args) { mv::gui::runGuarded([&] { f(args...); }); };
}

}  // namespace mv::ui
