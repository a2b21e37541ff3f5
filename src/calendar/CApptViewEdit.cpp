#include <QSignalBlocker>

#include "calendar/CApptTextDlg.h"
#include "calendar/CApptView.h"
#include "calendar/CApptViewShared.h"
#include "data/CApptSet.h"
#include "data/CCounterSet.h"
#include "data/CNounFarmSet.h"
#include "data/CVerbFarmSet.h"
#include "data/CounterIndex.h"
#include "data/CurrentIds.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/Dialogs.h"
#include "ui/AppState.h"
#include "ui/CMSFlexGrid.h"
#include "ui/CMsacal70.h"

// The editing cycle: a new day, saving, cancelling, deleting, and the grid's clicks.

using mv::db::RecordSet;
using mv::gui::MessageService;
using namespace mv::calendar;
namespace gui = mv::gui;

namespace {

// A step of the write failed and has shown its own message.
struct StepReported {};

}  // namespace

void CApptView::InstallEditCommands() {
    using namespace RecordCmd;
    on({New, NewRecord}, [this](int) { OnCalendarClick(); });
    on({Cancel, CancelRecord}, [this](int) { OnCancel(); });
    on({Delete, DeleteRecord}, [this](int) { OnDelete(); });
    on(Save, [this] { OnSaveCommand(); });
    enableWhen({New, NewRecord}, [](int) { return NotAddingOrFinding(); });
    enableWhen({Cancel, CancelRecord},
               [this](int) { return EditMode == EditAdding || m_bModified; });
    enableWhen({Delete, DeleteRecord}, [](int) { return EditMode == EditBrowsing; });
    enableWhen(Save, [] { return EditMode != EditNone && EditMode != EditFind; });
}

void CApptView::OnCalendarClick() {
    const int month = m_wndCalendar->GetMonth();
    const int day = m_wndCalendar->GetDay();
    const int year = m_wndCalendar->GetYear();
    if (month == 0 || day == 0 || year == 0) return;
    if (EditMode == EditAdding) {
        OnSaveCommand();
        ResetModified(true);
    } else {
        // Changes of the shown day are offered for saving before a new day replaces them.
        SavePrompt();
    }
    // The new day takes the clicked day, whether or not a pending one was saved in between.
    // A save shows the saved day; the calendar goes back to the clicked one, the view's own
    // move, not the user's: no events.
    CurrentApptDate = dayWithTimeNow(year, month, day);
    {
        const QSignalBlocker block(m_wndCalendar);
        showCalendarDate(CurrentApptDate);
    }
    SavedRecordID = CurrentApptID;
    EditMode = EditAdding;
    if (ask(IDS_START_NEW, gui::MB_OKCANCEL | gui::MB_ICONINFORMATION) != gui::IDOK) {
        OnCancel();
        return;
    }
    setWindowTitleText(QStringLiteral("%1 %2 %3")
                           .arg(str(kTitleString), str(IDS_RECORD_WORD), str(IDS_NEW_RECORD)));
    ClearSlots();
    m_pSet->AddNew();
    setPane(RecordPositionPane, str(IDS_NEW_RECORD));
    m_wndGrid->setFocus();
}

void CApptView::SavePrompt() {
    if (!m_bModified) return;
    const unsigned question = EditMode == EditAdding ? IDS_SAVE_NEW : IDS_SAVE_CHANGES;
    if (ask(question, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) {
        ResetModified(true);
        return;
    }
    UpdateData(true);
    if (m_bExchangeFailed) {
        ResetModified(true);
        ask(IDS_EXCHANGE_FAILED, gui::MB_OK | gui::MB_ICONSTOP);
        return;
    }
    if (EditMode == EditAdding)
        SaveNewDay();
    else
        SaveEditedDay();
}

bool CApptView::WriteDay(WaitCursor& wait, const std::function<void()>& write) {
    try {
        write();
    } catch (const mv::db::DbError& e) {
        wait.release();
        MessageService::current().showText(e.text(), gui::MB_OK | gui::MB_ICONSTOP);
        RestoreAfterError();
        return false;
    } catch (const StepReported&) {
        wait.release();
        RestoreAfterError();
        return false;
    }
    setPane(0, str(IDS_SAVED));
    SavedRecordDate = savedDateFromCalendar();
    ResetModified(false);
    return true;
}

void CApptView::SaveNewDay() {
    WaitCursor wait;
    setPane(0, str(IDS_SAVING_NEW));
    long id = CCounterSet::kNoId;
    // The id, the category links and the day are one transaction: a refused insert leaves no
    // link to a missing day and gives the id back.
    const bool written = WriteDay(wait, [&] {
        m_pSet->m_pDatabase->Transaction([&] {
            id = m_pCounterSet->GetNextId(mv::data::kCounterAppt, true);
            if (id == CCounterSet::kNoId) throw StepReported{};
            m_pSet->m_cID = qint32(id);
            CurrentApptID = id;
            if (m_pVerbFarmSet->LinkNewRecord(id) == 0 || m_pNounFarmSet->LinkNewRecord(id) == 0)
                throw StepReported{};
            m_pSet->Update();
        });
    });
    if (!written) return;
    wait.release();
    // The new row joins the list and the keyset at its sorted place; no requery.
    if (!ListSavedDay()) Requery();
    setPane(0, str(IDS_IDLE));
}

void CApptView::SaveEditedDay() {
    WaitCursor wait;
    setPane(0, str(IDS_SAVING_CHANGES));
    if (!WriteDay(wait, [this] { m_pSet->Update(); })) return;
    // The row shows what is stored: it is rewritten once the write went through.
    const int row = m_nSelectedRow;
    m_wndList->deleteItem(row);
    const QStringList texts = RowTexts();
    const int at = m_wndList->insertItem(row, texts[0], 0);
    for (int c = 1; c < texts.size(); ++c) m_wndList->setItemText(at, c, texts[c]);
    SelectRow(row);
    setPane(0, str(IDS_IDLE));
    wait.release();
    LoadSelected();
}

void CApptView::RestoreAfterError() {
    if (m_pSet->m_bEmpty) {
        ClearSlots();
        ResetModified(true);
        return;
    }
    ResetModified(true);
    RecordPosition = m_nSelectedRow + 1;
    ShowRecordPosition(m_pSet.get(), false);
    m_pSet->MoveFirst();
    m_pSet->Move(m_nSelectedRow);
    SelectRow(m_nSelectedRow);
    if (EditMode != EditAdding) {
        ShowDay();
        return;
    }
    CurrentApptDate = SavedRecordDate;
    CurrentApptID = SavedRecordID;
    // The day shown before, not held for editing.
    EditMode = EditNone;
    UpdateData(false);
    showCalendarDate(m_pSet->m_date);
}

void CApptView::OnSaveCommand() {
    if (!m_pSet->m_bEmpty || EditMode == EditAdding) OnMove(0);
}

void CApptView::OnCancel() {
    if (EditMode == EditBrowsing) {
        if (m_bModified &&
            ask(IDS_DISCARD_CHANGES, gui::MB_YESNO | gui::MB_ICONQUESTION) == gui::IDNO)
            return;
        ResetModified(true);
        UpdateData(false);
        holdForEditing();
    } else if (EditMode == EditAdding) {
        if (m_bModified &&
            ask(IDS_DISCARD_CHANGES, gui::MB_YESNO | gui::MB_ICONQUESTION) == gui::IDNO) {
            // No new day was started (its question was refused): the changes belong to the
            // day still held, so the view goes back to browsing it. A later save writes that
            // day, never a copy of it under a new id.
            if (m_pSet->GetEditMode() != RecordSet::addnew) {
                CurrentApptID = SavedRecordID;
                if (m_pSet->m_bEmpty)
                    EditMode = EditNone;
                else
                    holdForEditing();
            }
            return;
        }
        ResetModified(true);
        CurrentApptDate = SavedRecordDate;
        CurrentApptID = SavedRecordID;
        LoadSelected();
        // Nothing to load (no row): the day is not held any more.
        if (EditMode == EditAdding) EditMode = m_pSet->m_bEmpty ? EditNone : EditBrowsing;
    }
    if (m_pSet->m_bEmpty) {
        ClearSlots();
        EnterEmptyState();
        EditMode = EditNone;
    }
}

void CApptView::OnDelete() {
    // A pending edit is dropped, also when the deletion is then declined; the grid shows the
    // stored day again, held for editing.
    ResetModified(true);
    if (EditMode == EditBrowsing) {
        UpdateData(false);
        holdForEditing();
    }
    if (m_pSet->m_bEmpty || m_wndList->firstSelectedItem() < 0) return;
    if (ask(IDS_DELETE_RECORD, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) return;
    WaitCursor wait;
    // The shown day's id for its links and its row alike.
    const long id = CurrentApptID;
    // The links and the row in one transaction: a link delete that fails (it shows its own
    // message) leaves the day and all its links in place.
    try {
        m_pSet->m_pDatabase->Transaction([&] {
            if (m_pVerbFarmSet->DeleteForRecord(id) == 0 ||
                m_pNounFarmSet->DeleteForRecord(id) == 0)
                throw StepReported{};
            m_pSet->DeleteDay(id);
        });
    } catch (const StepReported&) {
    } catch (const mv::db::DbError& e) {
        MessageService::current().showText(e.text(), gui::MB_OK | gui::MB_ICONSTOP);
    }
    wait.release();
    // The row leaves the list and the keyset; only a delete that left the row in the table
    // (or a set that is not on it) reopens and requeries.
    if (m_pSet->m_cID == id && ListDeletedDay()) return;
    m_pSet->Close();
    m_pSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Appt]"));
    Requery();
}

void CApptView::OnGridClick() {
    // While the find dialog is open no day is held for editing: a change would have nowhere
    // to go.
    if (EditMode == EditNone || EditMode == EditFind) return;
    const int row = int(m_wndGrid->GetClickedRow());
    const int col = int(m_wndGrid->GetClickedCol());
    if (row < 1 || row >= kGridRows || col < 0 || col >= kGridCols) return;
    if (col == 0) {
        if (!OwnerName.isEmpty()) InsertOwnerName(row);
        return;
    }
    QString& slot = m_pSet->m_slot[SlotOfCell(row, col)];
    m_strSlotText = slot;
    CApptTextDlg dlg;
    if (gui::Dialogs::current().exec(dlg) != QDialog::Accepted) return;
    m_bModified = true;
    slot = m_strSlotText;
    UpdateData(false);
}

void CApptView::InsertOwnerName(int row) {
    if (EditMode == EditNone || row < 1 || row >= kGridRows) return;
    int& toggle = m_nOwnerToggle[row - 1];
    m_pSet->m_slot[SlotOfCell(row, toggle == 0 ? 1 : 2)] = OwnerName;
    toggle = (toggle + 1) % 2;
    m_bModified = true;
    UpdateData(false);
}
