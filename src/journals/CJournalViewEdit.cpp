#include <QLineEdit>

#include "data/CCounterSet.h"
#include "data/CNounFarmSet.h"
#include "data/CVerbFarmSet.h"
#include "journals/CJournalView.h"
#include "journals/CJournalViewShared.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "ui/AppState.h"
#include "ui/CMsacal70.h"
#include "ui/CRichText.h"

// The editing cycle: a new record, saving, cancelling, deleting, and typing in the body.

using mv::db::RecordSet;
using mv::gui::MessageService;
using namespace mv::journals;
namespace gui = mv::gui;

void CJournalView::InstallEditCommands() {
    using namespace RecordCmd;
    on({New, NewRecord}, [this](int) { OnCalendarClick(); });
    on({Cancel, CancelRecord}, [this](int) { OnCancel(); });
    on({Delete, DeleteRecord}, [this](int) { OnDelete(); });
    on(Save, [this] { OnSaveCommand(); });
    enableWhen({New, NewRecord}, [](int) { return NotAddingOrFinding(); });
    enableWhen({Cancel, CancelRecord},
               [this](int) { return IsChanged() || EditMode == EditAdding; });
    enableWhen({Delete, DeleteRecord}, [](int) { return EditMode == EditBrowsing; });
    enableWhen(Save, [] { return EditMode == EditAdding || EditMode == EditBrowsing; });
}

void CJournalView::OnCalendarClick() {
    const int month = m_wndCalendar->GetMonth();
    const int day = m_wndCalendar->GetDay();
    const int year = m_wndCalendar->GetYear();
    if (month == 0 || day == 0 || year == 0) return;
    if (EditMode == EditAdding) {
        OnSaveCommand();
        ResetModified(true);
        m_wndCalendar->SetYear(short(year));
        m_wndCalendar->SetMonth(short(month));
        m_wndCalendar->SetDay(short(day));
    } else {
        // Changes of the shown record are offered for saving before a new one replaces it.
        SavePrompt();
    }
    // The new record takes the clicked day, whether or not a pending one was saved.
    moduleDate() = dayWithTimeNow(year, month, day);
    SavedRecordID = currentId();
    EditMode = EditAdding;
    if (ask(IDS_START_NEW, gui::MB_OKCANCEL | gui::MB_ICONINFORMATION) != gui::IDOK) {
        OnCancel();
        return;
    }
    setWindowTitleText(
        QStringLiteral("%1 %2 %3")
            .arg(str(m_module.nameString), str(IDS_RECORD_WORD), str(IDS_NEW_RECORD)));
    setFieldsEditable(true);
    ClearFields();
    m_pSet->AddNew();
    setPane(RecordPositionPane, str(IDS_NEW_RECORD));
    m_wndTitle->setFocus();
}

void CJournalView::SavePrompt() {
    if (!IsChanged()) return;
    const unsigned question = EditMode == EditAdding ? IDS_SAVE_NEW : IDS_SAVE_CHANGES;
    if (ask(question, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) {
        ResetModified(true);
        return;
    }
    if (!UpdateData(true)) {
        ResetModified(true);
        ask(IDS_EXCHANGE_FAILED, gui::MB_OK | gui::MB_ICONSTOP);
        return;
    }
    if (EditMode == EditAdding)
        SaveNewRecord();
    else
        SaveEditedRecord();
}

void CJournalView::SaveNewRecord() {
    WaitCursor wait;
    setPane(0, str(IDS_SAVING_NEW));
    const long id = m_pCounterSet->GetNextId(m_module.counterIndex, true);
    if (id == CCounterSet::kNoId) {
        // No id could be handed out (already reported): the record cannot be written.
        wait.release();
        RestoreAfterError();
        return;
    }
    *m_fields.id = qint32(id);
    currentId() = id;
    m_pVerbFarmSet->LinkNewRecord(id);
    m_pNounFarmSet->LinkNewRecord(id);
    if (!WriteRecord(wait)) return;
    wait.release();
    // The new row joins the list and the keyset at its sorted place; no requery.
    if (!ListSavedRecord()) Requery();
    setPane(0, str(IDS_IDLE));
}

// Writes the pending new or changed record. A driver error is shown and the view goes back
// to its last consistent state; the caller then stops.
bool CJournalView::WriteRecord(WaitCursor& wait) {
    try {
        m_pSet->Update();
    } catch (const mv::db::DbError& e) {
        wait.release();
        MessageService::current().showText(e.text(), gui::MB_OK | gui::MB_ICONSTOP);
        RestoreAfterError();
        return false;
    }
    setPane(0, str(IDS_SAVED));
    SavedRecordDate = savedDateFromCalendar();
    ResetModified(false);
    return true;
}

void CJournalView::SaveEditedRecord() {
    WaitCursor wait;
    setPane(0, str(IDS_SAVING_CHANGES));
    const int row = m_nSelectedRow;
    m_wndList->deleteItem(row);
    const QStringList texts = RowTexts();
    const int at = m_wndList->insertItem(row, texts[0], 0);
    for (int c = 1; c < texts.size(); ++c) m_wndList->setItemText(at, c, texts[c]);
    SelectRow(row);
    if (!WriteRecord(wait)) return;
    setPane(0, str(IDS_IDLE));
}

void CJournalView::RestoreAfterError() {
    if (emptyFlag()) {
        ClearFields();
        ResetModified(true);
        return;
    }
    ResetModified(true);
    RecordPosition = m_nSelectedRow + 1;
    ShowRecordPosition(m_pSet.get(), false);
    m_pSet->MoveFirst();
    m_pSet->Move(m_nSelectedRow);
    SelectRow(m_nSelectedRow);
    if (EditMode == EditAdding) {
        moduleDate() = SavedRecordDate;
        currentId() = SavedRecordID;
        EditMode = EditNone;
        UpdateData(false);
        showCalendarDate(*m_fields.date);
    } else {
        ShowRecord();
    }
}

void CJournalView::OnSaveCommand() {
    if (!emptyFlag() || EditMode == EditAdding) OnMove(0);
}

void CJournalView::OnCancel() {
    if (EditMode == EditBrowsing) {
        if (IsChanged() &&
            ask(IDS_DISCARD_CHANGES, gui::MB_YESNO | gui::MB_ICONQUESTION) == gui::IDNO)
            return;
        ResetModified(true);
        UpdateData(false);
        EditMode = EditBrowsing;
        if (!m_pSet->IsBOF() && !m_pSet->IsEOF()) m_pSet->Edit();
    } else if (EditMode == EditAdding) {
        if (IsChanged() &&
            ask(IDS_DISCARD_CHANGES, gui::MB_YESNO | gui::MB_ICONQUESTION) == gui::IDNO) {
            // No new record was started (its question was refused): the changes belong to
            // the record still held, so the view goes back to browsing it.
            if (m_pSet->GetEditMode() != RecordSet::addnew) {
                currentId() = SavedRecordID;
                EditMode = emptyFlag() ? EditNone : EditBrowsing;
            }
            return;
        }
        ResetModified(true);
        moduleDate() = SavedRecordDate;
        currentId() = SavedRecordID;
        LoadSelected();
    }
    if (emptyFlag()) {
        ClearFields();
        EnterEmptyState();
        EditMode = EditNone;
    }
}

void CJournalView::OnDelete() {
    if (m_wndList->firstSelectedItem() < 0) return;
    if (ask(IDS_DELETE_RECORD, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) return;
    // Only now are the shown record's changes dropped: a refused delete keeps them.
    ResetModified(true);
    WaitCursor wait;
    const long id = *m_fields.id;
    // The links and the record in one transaction: one write to the disk, and a link delete
    // that fails (it shows its own message) leaves the record and all its links in place.
    struct LinkDeleteFailed {};
    try {
        m_pSet->m_pDatabase->Transaction([&] {
            if (m_pVerbFarmSet->DeleteForRecord(id) == 0 ||
                m_pNounFarmSet->DeleteForRecord(id) == 0)
                throw LinkDeleteFailed{};
            DeleteCurrentRecord();
        });
    } catch (const LinkDeleteFailed&) {
    } catch (const mv::db::DbError& e) {
        MessageService::current().showText(e.text(), gui::MB_OK | gui::MB_ICONSTOP);
    }
    wait.release();
    // The row leaves the list and the keyset; only a delete that left the row in the table
    // reopens and requeries.
    if (ListDeletedRecord()) return;
    m_pSet->Close();
    m_pSet->Open(RecordSet::dynaset, m_module.openSql);
    Requery();
}

void CJournalView::OnRichTextChange() {
    // While a new record is added the body counts even on an empty table; otherwise a first
    // record with a body and no title could never be saved.
    if (!emptyFlag() || EditMode == EditAdding) m_bBodyChanged = true;
}

void CJournalView::OnRichTextKeyPress(short& keyAscii) {
    if (keyAscii == 9 || keyAscii == 13) {
        m_wndBody->SetSelText(keyAscii == 9 ? QStringLiteral("\t") : QStringLiteral("\n"));
        m_wndBody->setFocus();
    }
}
