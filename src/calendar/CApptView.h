#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/gui/ListView.h"
#include "ui/CMVView.h"
#include "ui/EmptyHint.h"
#include "ui/RecordCommands.h"

class CApptSet;
class CCounterSet;
class CMSFlexGrid;
class CMsacal70;
class CNounFarmSet;
class CVerbFarmSet;
class QPushButton;

namespace mv::gui {
class FindDialog;
struct FindReplace;
}  // namespace mv::gui

namespace mv::ui {
class WaitCursor;
}

// Control ids of the appointment template 160 (each widget's objectName).
namespace ApptCtl {
inline constexpr int Calendar = 1208;
inline constexpr int List = 1212;
inline constexpr int Grid = 1309;
inline constexpr int NewButton = 1214;
}  // namespace ApptCtl

// The appointment calendar (module 3): day records of table Appt, one row a day of 48 half-hour
// slots. A calendar, the list of the day records that pass the category filter, and a grid of
// 25 rows by 3 columns that shows the selected day one hour a row, the :00 slot beside the :30
// slot. The grid only shows the slots: they change in the set's fields (the slot-text dialog,
// the owner's name) and are exchanged into the grid again.
//
// One class over several files: CApptView.cpp (construction, record sets, list rows, grid,
// exchange, the day shown), CApptViewEdit.cpp (new day, save, cancel, delete, grid clicks),
// CApptViewNav.cpp (moves, selection, sort and style, calendar events, clipboard),
// CApptViewFind.cpp (find) and CApptViewLayout.cpp (geometry, colours, font).
//
// Edit states (EditMode): 0 no day shown, 1 a new day is being added (the set is in AddNew),
// 2 browsing with the shown day held for editing (Edit), 4 the find dialog is open.
class CApptView : public CMVView {
    Q_OBJECT
public:
    static constexpr int kModuleId = 3;
    static constexpr int kTitleString = 59665;
    static constexpr int kGridRows = 25;
    static constexpr int kGridCols = 3;

    // The view's sets are made on CurrentDatabase.
    explicit CApptView(QWidget* parent = nullptr);
    ~CApptView() override;

    mv::db::RecordSet* OnGetRecordset() override;
    bool OnMove(int commandId) override;
    void DoDataExchange(bool save) override;
    void OnInitialUpdate() override;
    void ApplyColors() override;
    void ApplyFont(int keep) override;
    bool HideControls() override;
    bool SaveBeforeCategoryChange() override;
    void OnBroadcast(int code) override;
    mv::db::RecordSet* GetRecordset() override;
    bool IsEmpty() override;

    // Records, list and grid (CApptView.cpp).
    void OpenRecordsets();
    void FillList();
    void SelectRow(int row);
    void LoadSelected();
    void ShowDay();
    int CountSlots();
    void ClearSlots();
    void BuildFilter();
    void Requery();
    void EnterEmptyState();
    void ResetModified(bool cancel);

    // The editing cycle (CApptViewEdit.cpp).
    void OnCalendarClick();
    void OnSaveCommand();
    void OnCancel();
    void OnDelete();
    // Offers a changed day for saving; any answer but OK drops the changes.
    void SavePrompt();
    void SaveNewDay();
    void SaveEditedDay();
    void RestoreAfterError();
    void OnGridClick();
    void InsertOwnerName(int row);

    // Moves, selection, sort, styles, calendar events, clipboard (CApptViewNav.cpp).
    void OnItemChanged(int item, unsigned oldState, unsigned newState);
    void OnColumnClick(int column);
    void OnListStyle(int command);
    void OnCalendarEvent3();
    void OnCalendarEvent4();

    // The day, month and year reports on the day-record template (CApptViewReports.cpp):
    // the shown day record; the days of CurrentApptDate's month or year under the category
    // filter of the report. The month is the half-open range up to the next month's first day.
    void PrintTodaysAppointments();
    void PrintMonthlyAppointments();
    void PrintYearlyAppointments();
    static QString DayReportQuery(long apptId);
    static QString MonthReportQuery(int month, int year, long primaryId, long secondaryId);
    static QString YearReportQuery(int year, long primaryId, long secondaryId);

    // Find over the 48 slots (CApptViewFind.cpp).
    void OnEditFind();
    void OnFindReplace(mv::gui::FindReplace* record);
    mv::gui::FindDialog* FindDlg() const;

    // The slot k (0 to 47) that grid cell (row 1 to 24, column 1 or 2) shows, and back.
    static int SlotOfCell(int row, int col);
    static int RowOfSlot(int slot);
    static int ColOfSlot(int slot) { return slot % 2 + 1; }
    // The hour label of grid row 1 to 24 ("6 AM" ... "5 AM").
    static QString HourLabel(int row);
    // The six texts of a list row for a day of that id, date and filled-slot count.
    static QString RowText(int column, qint32 id, const QDate& day, int filled);
    QStringList RowTexts() const;

    CApptSet* Set() const { return m_pSet.get(); }
    CMsacal70* Calendar() const { return m_wndCalendar; }
    mv::gui::ListView* List() const { return m_wndList; }
    CMSFlexGrid* Grid() const { return m_wndGrid; }
    int SelectedRow() const { return m_nSelectedRow; }
    bool Modified() const { return m_bModified; }
    int OwnerToggle(int row) const { return m_nOwnerToggle[row - 1]; }
    int CalendarSize() const { return m_nCalendarSize; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    using WaitCursor = mv::ui::WaitCursor;
    void InstallEditCommands();
    void InstallNavCommands();
    void InstallFindCommands();
    void InstallClipboardCommands();
    void InstallReportCommands();
    static bool NotAddingOrFinding();

    // Writes the pending day; false after a driver error (shown, then RestoreAfterError).
    bool WriteDay(WaitCursor& wait, const std::function<void()>& write);
    // After a new day is written or the shown one deleted: the list and the keyset take that
    // one row. False when it cannot be taken over row by row (the caller then requeries).
    bool ListSavedDay();
    bool ListDeletedDay();
    void ShowListAfterChange();
    qint64 rowId(int row) const;
    void holdForEditing();
    void OnSize(int cx, int cy);
    void setWindowTitleText(const QString& title);
    void showCalendarDate(const QDateTime& when);
    QDateTime dayWithTimeNow(int year, int month, int day) const;
    QDateTime savedDateFromCalendar() const;
    // The row index of the first day from row on, in the direction, one of whose slots holds
    // text (letter case counts); -1 when none does.
    long findFrom(long row, bool down, const QString& text);

    EmptyHintRecord m_emptyHint;
    int m_nSelectedRow = 0;
    bool m_bYearGuard = false;
    bool m_bModified = false;
    std::unique_ptr<CNounFarmSet> m_pNounFarmSet;
    std::unique_ptr<CVerbFarmSet> m_pVerbFarmSet;
    std::unique_ptr<CCounterSet> m_pCounterSet;
    int m_nOwnerToggle[24] = {};
    int m_nCalendarSize = 220;
    QPointer<mv::gui::FindDialog> m_pFindDlg;
    bool m_bFoundOnce = false;
    long m_nFindStart = 0;
    mv::gui::FindReplace* m_pFindNotify = nullptr;
    mv::gui::ImageList m_largeImages;
    mv::gui::ImageList m_smallImages;
    mv::gui::ListView* m_wndList = nullptr;
    std::unique_ptr<CApptSet> m_pSet;
    class RowSource;
    std::unique_ptr<RowSource> m_rowSource;
    CMsacal70* m_wndCalendar = nullptr;
    CMSFlexGrid* m_wndGrid = nullptr;
    QPushButton* m_wndNew = nullptr;
    // The last save-direction exchange found a slot longer than its column.
    bool m_bExchangeFailed = false;
};
