#include <QSignalBlocker>

#include "journals/CJournalView.h"
#include "journals/CJournalViewShared.h"
#include "platform/core/Clock.h"
#include "platform/core/RandomSource.h"
#include "platform/db/RecordSet.h"
#include "ui/AppState.h"
#include "ui/CMsacal70.h"
#include "ui/CalendarRepair.h"

// Moving between records: the record commands, the list's selection, sort and style, and the
// calendar's month and year events.

using namespace mv::journals;
namespace gui = mv::gui;

namespace {

constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2037;

// The list style a list-style command chooses.
int styleOfCommand(int command) {
    using namespace RecordCmd;
    return command == SmallIcons   ? gui::LVS_SMALLICON
           : command == LargeIcons ? gui::LVS_ICON
           : command == ListStyle  ? gui::LVS_LIST
                                   : gui::LVS_REPORT;
}

}  // namespace

void CJournalView::InstallNavCommands() {
    using namespace RecordCmd;
    enableWhen({ID_RECORD_FIRST, ID_RECORD_PREV},
               [this](int) { return !emptyFlag() && NotAddingOrFinding() && RecordPosition != 1; });
    enableWhen({ID_RECORD_LAST, ID_RECORD_NEXT}, [this](int) {
        return !emptyFlag() && NotAddingOrFinding() && RecordPosition != m_pSet->GetRecordCount();
    });
    on({SmallIcons, LargeIcons, ListStyle, Details}, [this](int id) { OnListStyle(id); });
    enableWhen({SmallIcons, LargeIcons, ListStyle, Details},
               [this](int id) { return styleOfCommand(id) != *m_module.listStyle; });
}

bool CJournalView::OnMove(int commandId) {
    // A refused save keeps the user's text shown: no move.
    if (!SavePrompt()) return false;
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
            LoadSelected();
            return false;
    }
    SelectRow(row);
    LoadSelected();
    return false;
}

void CJournalView::SelectRow(int row) {
    m_nSelectedRow = row;
    // All state bits in the mask: the row is selected without the focus, so no load follows.
    m_wndList->setItemState(row, gui::LVIS_SELECTED, 0xFF);
    m_wndList->ensureVisible(row, true);
}

void CJournalView::OnItemChanged(int, unsigned oldState, unsigned newState) {
    if (oldState == 0 && newState == (gui::LVIS_SELECTED | gui::LVIS_FOCUSED)) LoadSelected();
}

void CJournalView::LoadSelected() {
    if (emptyFlag()) return;
    int row = m_wndList->firstSelectedItem();
    if (row < 0) return;
    if (IsChanged()) {
        // Saving a new record inserts its row and may move the one asked for: that record is
        // found again by its id, and the list then marks the row that is shown.
        const qint64 id = rowId(row);
        if (!SavePrompt()) return;
        if (emptyFlag()) return;
        row = id != 0 ? int(m_pSet->FindRow("cID", id)) : -1;
        if (row < 0) row = m_wndList->firstSelectedItem();
        if (row < 0) return;
        SelectRow(row);
    }
    m_nSelectedRow = row;
    RecordPosition = row + 1;
    ShowRecordPosition(m_pSet.get(), false);
    m_pSet->MoveFirst();
    m_pSet->Move(row);
    ShowRecord();
}

qint64 CJournalView::rowId(int row) const {
    const std::vector<QVariant>* peek = m_pSet->PeekRow(row);
    return peek && !peek->empty() ? peek->front().toLongLong() : 0;
}

void CJournalView::OnColumnClick(int column) {
    if (emptyFlag() || m_pSet->GetRecordCount() < 2) return;
    if (column == 0)
        *m_module.sort = QStringLiteral("[title]");
    else if (column == 1)
        *m_module.sort = QStringLiteral("[cID]");
    else if (column >= 2 && column <= 5)
        *m_module.sort = m_module.dateSort;
    else
        return;
    Requery();
}

void CJournalView::OnListStyle(int command) {
    const int style = styleOfCommand(command);
    *m_module.listStyle = style;
    m_wndList->setViewStyle(style);
    if (style != gui::LVS_REPORT) m_wndList->arrange(gui::LVA_ALIGNLEFT);
}

void CJournalView::OnCalendarEvent3() {
    if (EditMode == EditAdding) {
        // A day of another month was chosen (a greyed day clicked): the save shows the saved
        // record's day, so the calendar is put back on the chosen one for the click that
        // follows. Without a chosen day (the month arrows) the calendar stays as the save left it.
        const int year = m_wndCalendar->GetYear();
        const int month = m_wndCalendar->GetMonth();
        const int day = m_wndCalendar->GetDay();
        OnSaveCommand();
        if (!m_bSaveRefused) ResetModified(false);
        if (day != 0) {
            // Putting it back is the view's own move, not the user's: no events.
            const QSignalBlocker block(m_wndCalendar);
            showCalendarDate(QDateTime(QDate(year, month, day), QTime()));
        }
        return;
    }
    if (m_wndCalendar->GetDay() == 0) m_wndCalendar->SetDay(short(RandomInRange(1, 28)));
}

void CJournalView::OnCalendarEvent4() {
    if (SavesPendingOnYearChange() && EditMode == EditAdding) {
        OnSaveCommand();
        if (!m_bSaveRefused) ResetModified(false);
    }
    if (m_bYearGuard) {
        m_bYearGuard = false;
        return;
    }
    const QDate moduleDay = moduleDate().date();
    mv::ui::RepairCalendarMonthAndDay(*m_wndCalendar, moduleDay);
    // What the calendar shows after the repairs, not what was read before them.
    const int month = m_wndCalendar->GetMonth();
    const int day = m_wndCalendar->GetDay();
    const int year = m_wndCalendar->GetYear();
    if (year < 1) {
        showCalendarDate(moduleDate());
    } else if (year < kFirstYear || year > kLastYear) {
        m_bYearGuard = true;
        ask(IDS_YEAR_RANGE, gui::MB_OK | gui::MB_ICONINFORMATION);
        showCalendarDate(moduleDate());
    } else if (year == moduleDay.year()) {
        showCalendarDate(moduleDate());
    } else {
        moduleDate() = dayWithTimeNow(year, month, day);
    }
}

void CJournalView::showCalendarDate(const QDateTime& when) {
    const QDate d = when.date();
    m_wndCalendar->SetYear(short(d.year()));
    m_wndCalendar->SetMonth(short(d.month()));
    m_wndCalendar->SetDay(short(d.day()));
}

QDateTime CJournalView::dayWithTimeNow(int year, int month, int day) const {
    const QDateTime now = mv::core::Clock::current().Now();
    ScratchTime = now;
    ScratchTimeT = now.toSecsSinceEpoch();
    const QDate first(year, month, 1);
    const QDate date(year, month, qBound(1, day, first.isValid() ? first.daysInMonth() : 28));
    const QTime t = now.time();
    return QDateTime(date, QTime(t.hour(), t.minute(), t.second()));
}

QDateTime CJournalView::savedDateFromCalendar() const {
    const QDate d = moduleDate().date();
    const int y = m_wndCalendar->GetYear() ? m_wndCalendar->GetYear() : d.year();
    const int m = m_wndCalendar->GetMonth() ? m_wndCalendar->GetMonth() : d.month();
    const int day = m_wndCalendar->GetDay() ? m_wndCalendar->GetDay() : d.day();
    return dayWithTimeNow(y, m, day);
}
