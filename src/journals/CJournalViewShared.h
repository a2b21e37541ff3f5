#pragma once

// What the files of the journal view share: the message and pane helpers of every view, with
// the string ids and the wait cursor they go with. Included by the CJournalView*.cpp files only.

#include "journals/CJournalView.h"
#include "ui/StringIds.h"
#include "ui/ViewHelpers.h"
#include "ui/WaitCursor.h"

namespace mv::journals {

using mv::ui::ask;
using mv::ui::guarded;
using mv::ui::setPane;
using mv::ui::str;

}  // namespace mv::journals
