#pragma once

// What the files of the appointment view share: the message and pane helpers of every view,
// with the string ids and the wait cursor they go with. Included by the CApptView*.cpp files
// only.

#include "calendar/CApptView.h"
#include "ui/StringIds.h"
#include "ui/ViewHelpers.h"
#include "ui/WaitCursor.h"

namespace mv::calendar {

// The grid's label row and the list's slot word.
inline constexpr unsigned IDS_GRID_HOUR = 51494;
inline constexpr unsigned IDS_GRID_ON_THE_HOUR = 51495;
inline constexpr unsigned IDS_GRID_HALF_PAST = 51496;
inline constexpr unsigned IDS_SLOTS_WORD = 51499;

using mv::ui::ask;
using mv::ui::guarded;
using mv::ui::setPane;
using mv::ui::str;

}  // namespace mv::calendar
