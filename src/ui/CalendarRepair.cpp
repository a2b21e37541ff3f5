/*
 * Puts a month and a day back into a calendar control that reports a value below 1, the month
 * before the day.
 */
#include "ui/CalendarRepair.h"

#include "platform/core/RandomSource.h"
#include "ui/CMsacal70.h"
#include "ui/StringIds.h"
#include "ui/ViewHelpers.h"

namespace mv::ui {

namespace {
constexpr int kRepairTries = 10;
}

void RepairCalendarMonthAndDay(CMsacal70& calendar, const QDate& moduleDay) {
    if (calendar.GetMonth() < 1) {
        bool repaired = false;
        for (int i = 0; i < kRepairTries && !repaired; ++i) {
            calendar.SetMonth(short(RandomInRange(1, 12)));
            repaired = calendar.GetMonth() >= 1;
        }
        if (!repaired) ask(IDS_NO_VALID_DATE, mv::gui::MB_OK | mv::gui::MB_ICONSTOP);
        // This runs after a successful draw too, so the module's month is the last one set.
        calendar.SetMonth(short(moduleDay.month()));
    }
    if (calendar.GetDay() < 1) {
        bool repaired = false;
        for (int i = 0; i < kRepairTries && !repaired; ++i) {
            // Every month has 28 days, so a draw up to 28 suits whichever month is set.
            calendar.SetDay(short(RandomInRange(1, 28)));
            repaired = calendar.GetDay() >= 1;
        }
        if (!repaired) ask(IDS_NO_VALID_DATE, mv::gui::MB_OK | mv::gui::MB_ICONSTOP);
        calendar.SetDay(short(moduleDay.day()));
    }
}

}  // namespace mv::ui
