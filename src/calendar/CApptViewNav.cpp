/*
 * Registers the view's record, list style, clipboard and report commands, each with a rule that
 * says when it is enabled, and carries out the moves between days. A move offers unsaved changes,
 * selects a list row and loads it. The calendar's events work the other way: they save a day being
 * added, or bring CurrentApptDate and the calendar back into step. EditMode, RecordPosition and
 * the current sort and style are shared with the rest of the view.
 */
#include "calendar/CApptView.h"
#include "calendar/CApptViewShared.h"
#include "data/CApptSet.h"
#include "platform/core/RandomSource.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/Clipboard.h"
#include "ui/AppState.h"
#include "ui/CMsacal70.h"
#include "ui/CalendarRepair.h"

// Moving between days: the record commands, sort and style, the calendar's month and year
// events, the clipboard commands and the rules of the report commands.

using namespace mv::calendar;
namespace gui = mv::gui;

namespace {

// Both limits are inclusive: 1970 and 2037 are themselves accepted.
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2037;

constexpr int kCopy = 57634;
constexpr int kCut = 57635;
constexpr int kPaste = 57637;
constexpr int kUndo = 57643;

// The day, month and year reports.
constexpr int kDayReport = 33033;
constexpr int kMonthReport = 33038;
constexpr int kYearReport = 33039;

// Details has no branch of its own: it, like an id not named here, gives the report style.
int styleOfCommand(int command) {
    using namespace RecordCmd;
    return command == SmallIcons   ? gui::LVS_SMALLICON
           : command == LargeIcons ? gui::LVS_ICON
           : command == ListStyle  ? gui::LVS_LIST
                                   : gui::LVS_REPORT;
}

// Find mode is left out, so the clipboard commands are disabled during a search.
bool editing() { return EditMode == EditAdding || EditMode == EditBrowsing; }

}  // namespace

void CApptView::InstallNavCommands() {
    using namespace RecordCmd;
    // RecordPosition counts from 1, so it equals the record count on the last day.
    enableWhen({ID_RECORD_FIRST, ID_RECORD_PREV}, [this](int) {
        return !m_pSet->m_bEmpty && NotAddingOrFinding() && RecordPosition != 1;
    });
    enableWhen({ID_RECORD_LAST, ID_RECORD_NEXT}, [this](int) {
        return !m_pSet->m_bEmpty && NotAddingOrFinding() &&
               RecordPosition != m_pSet->GetRecordCount();
    });
    on({SmallIcons, LargeIcons, ListStyle, Details}, [this](int id) { OnListStyle(id); });
    // The style in effect is the one that cannot be chosen again.
    enableWhen({SmallIcons, LargeIcons, ListStyle, Details},
               [](int id) { return styleOfCommand(id) != ApptListStyle; });
}

void CApptView::InstallClipboardCommands() {
    // They go to the control that has the focus.
    on(kCopy, [] { gui::Clipboard::copy(); });
    on(kCut, [] { gui::Clipboard::cut(); });
    on(kPaste, [] { gui::Clipboard::paste(); });
    on(kUndo, [] { gui::Clipboard::undo(); });
    enableWhen({kCopy, kCut, kPaste, kUndo}, [](int) { return editing(); });
}

void CApptView::InstallReportCommands() {
    on(kDayReport, [this] { PrintTodaysAppointments(); });
    on(kMonthReport, [this] { PrintMonthlyAppointments(); });
    on(kYearReport, [this] { PrintYearlyAppointments(); });
    enableWhen({kDayReport, kMonthReport, kYearReport},
               [this](int) { return !m_pSet->m_bEmpty && EditMode != EditAdding; });
}

// SavePrompt() must come first, because loading another row replaces the day on show. Previous
// from row 0 and Last on an empty list both give -1, which selects nothing and reloads the current
// selection. Next has no upper check here; the enable rule keeps it from running on the last
// record.
bool CApptView::OnMove(int commandId) {
    SavePrompt();
    int row = -1;
    switch (commandId) {
        case ID_RECORD_FIRST:
            row = 0;
            break;
        case ID_RECORD_LAST:
            row = m_wndList->itemCount() - 1;
            break;
        case ID_RECORD_NEXT:
            row = m_nSelectedRow + 1;
            break;
        case ID_RECORD_PREV:
            row = m_nSelectedRow - 1;
            break;
        default:
            break;
    }
    if (row >= 0) SelectRow(row);
    LoadSelected();
    return false;
}

void CApptView::OnColumnClick(int column) {
    if (m_pSet->m_bEmpty || m_pSet->GetKeyCount() < 2) return;
    // Column 0 (the slot count) has no column of the table to sort by: it does nothing.
    if (column == 1)
        ApptSort = QStringLiteral("[cID]");
    else if (column >= 2 && column <= 5)
        ApptSort = QStringLiteral("[date]");
    else
        return;
    Requery();
}

void CApptView::OnListStyle(int command) {
    const int style = styleOfCommand(command);
    // Stored as well as shown, since the enable rule of the style commands compares against it.
    ApptListStyle = style;
    m_wndList->setViewStyle(style);
    if (style != gui::LVS_REPORT) m_wndList->arrange(gui::LVA_ALIGNLEFT);
}

void CApptView::OnCalendarEvent3() {
    if (EditMode == EditAdding) {
        OnSaveCommand();
        ResetModified(false);
        return;
    }
    // Day 0 means no day is selected. Days up to 28 exist in every month, February included.
    if (m_wndCalendar->GetDay() == 0) m_wndCalendar->SetDay(short(RandomInRange(1, 28)));
}

void CApptView::OnCalendarEvent4() {
    // Set when a year was out of range; the next event is then dropped once and the flag cleared.
    if (m_bYearGuard) {
        m_bYearGuard = false;
        return;
    }
    const QDate moduleDay = CurrentApptDate.date();
    mv::ui::RepairCalendarMonthAndDay(*m_wndCalendar, moduleDay);
    // What the calendar shows after the repairs, as the journals take it.
    const int month = m_wndCalendar->GetMonth();
    const int day = m_wndCalendar->GetDay();
    const int year = m_wndCalendar->GetYear();
    // Only a change of year moves the current date: from 10 May 2024, a calendar showing 7 March
    // 2025 makes that the new day. With the year unchanged, control falls through and the calendar
    // is put back to CurrentApptDate.
    if (year >= 1 && year != moduleDay.year() && year >= kFirstYear && year <= kLastYear) {
        CurrentApptDate = dayWithTimeNow(year, month, day);
        return;
    }
    if (year >= 1 && (year < kFirstYear || year > kLastYear)) {
        // Raised before the message and the reset below, so an event that either one causes is
        // already covered.
        m_bYearGuard = true;
        ask(IDS_YEAR_RANGE, gui::MB_OK | gui::MB_ICONINFORMATION);
    }
    showCalendarDate(CurrentApptDate);
}
