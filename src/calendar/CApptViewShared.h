#pragma once

// What the files of the appointment view share: the message and pane helpers and the string
// ids of this view. Included by the CApptView*.cpp files only.

#include <QString>

#include "calendar/CApptView.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/FrameHost.h"
#include "ui/StringIds.h"
#include "ui/WaitCursor.h"

namespace mv::calendar {

// The grid's label row and the list's slot word.
inline constexpr unsigned IDS_GRID_HOUR = 51494;
inline constexpr unsigned IDS_GRID_ON_THE_HOUR = 51495;
inline constexpr unsigned IDS_GRID_HALF_PAST = 51496;
inline constexpr unsigned IDS_SLOTS_WORD = 51499;

inline QString str(unsigned id) { return mv::gui::ResourceBundle::LoadString(int(id)); }

inline int ask(unsigned id, unsigned flags) {
    return mv::gui::MessageService::current().showId(id, flags);
}

inline void setPane(int pane, const QString& text) {
    if (IFrameHost* host = FrameHost()) host->SetPaneText(pane, text);
}

// Handlers of control events: nothing thrown may leave the event.
template <class F>
auto guarded(F f) {
    return [f](auto&&... args) { mv::gui::runGuarded([&] { f(args...); }); };
}

}  // namespace mv::calendar
