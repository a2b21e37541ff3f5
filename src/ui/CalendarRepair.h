#pragma once

#include <QDate>

class CMsacal70;

namespace mv::ui {

// After a year change the calendar control can report no month or no day. Each is repaired
// the same way in every view: a few random valid values, the message if none takes, then the
// module's own month and day.
void RepairCalendarMonthAndDay(CMsacal70& calendar, const QDate& moduleDay);

}  // namespace mv::ui
