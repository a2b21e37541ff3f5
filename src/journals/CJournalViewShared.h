#pragma once

// What the files of the journal view share: the message and pane helpers, with the string
// ids and the wait cursor they go with. Included by the CJournalView*.cpp files only.

#include <QString>

#include "journals/CJournalView.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/FrameHost.h"
#include "ui/StringIds.h"
#include "ui/WaitCursor.h"

namespace mv::journals {

inline QString str(unsigned id) { return mv::gui::ResourceBundle::LoadString(int(id)); }

inline int ask(unsigned id, unsigned flags) {
    return mv::gui::MessageService::current().showId(id, flags);
}

inline void setPane(int pane, const QString& text) {
    if (IFrameHost* host = FrameHost()) host->SetPaneText(pane, text);
}

}  // namespace mv::journals
