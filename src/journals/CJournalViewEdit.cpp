#include <QLineEdit>
#include <QLocale>

#include "data/CCounterSet.h"
#include "data/CNounFarmSet.h"
#include "data/CVerbFarmSet.h"
#include "journals/CJournalView.h"
#include "journals/CJournalViewShared.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/Clipboard.h"
#include "ui/AppState.h"
#include "ui/CMsacal70.h"
#include "ui/CRichText.h"

// The editing cycle: a new record, saving, cancelling, deleting, and typing in the body.

using mv::db::RecordSet;
using mv::gui::MessageService;
using namespace mv::journals;
namespace gui = mv::gui;

namespace {

// A step of the write failed and has shown its own message.
struct StepReported {};

// The body does not fit its column once stored (%1 the column's width, %2 what it needs).
constexpr unsigned IDS_BODY_TOO_LONG = 51561;

}  // namespace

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
    // Undo goes to the control that has the focus, the title edit or the body.
    constexpr int kUndo = 57643;
    on(kUndo, [] { gui::Clipboard::undo(); });
    enableWhen(kUndo, [this] { return UndoEnabled(); });
}

void CJournalView::OnCalendarClick() {
    const int month = m_wndCalendar->GetMonth();
    const int day = m_wndCalendar->GetDay();
    const int year = m_wndCalendar->GetYear();
    if (month == 0 || day == 0 || year == 0) return;
    if (EditMode == EditAdding) {
        m_bSaveRefused = false;
        OnSaveCommand();
        if (m_bSaveRefused) return;  // the pending record and its text stay
        ResetModified(true);
        m_wndCalendar->SetYear(short(year));
        m_wndCalendar->SetMonth(short(month));
        m_wndCalendar->SetDay(short(day));
    } else {
        // Changes of the shown record are offered for saving before a new one replaces it.
        if (!SavePrompt()) return;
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

bool CJournalView::SavePrompt() {
    m_bSaveRefused = false;
    if (!IsChanged()) return true;
    const unsigned question = EditMode == EditAdding ? IDS_SAVE_NEW : IDS_SAVE_CHANGES;
    if (ask(question, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) {
        ResetModified(true);
        return true;
    }
    if (!UpdateData(true)) {
        ResetModified(true);
        ask(IDS_EXCHANGE_FAILED, gui::MB_OK | gui::MB_ICONSTOP);
        return true;
    }
    if (EditMode == EditAdding)
        SaveNewRecord();
    else
        SaveEditedRecord();
    return !m_bSaveRefused;
}

void CJournalView::SaveNewRecord() {
    WaitCursor wait;
    setPane(0, str(IDS_SAVING_NEW));
    long id = CCounterSet::kNoId;
    // The id, the category links and the record are one transaction: a refused insert, or a
    // stop half way, leaves no link to a missing record and gives the id back. The counter's
    // own transaction becomes a savepoint inside this one.
    const bool written = WriteRecord(wait, [&] {
        m_pSet->m_pDatabase->Transaction([&] {
            id = m_pCounterSet->GetNextId(m_module.counterIndex, true);
            if (id == CCounterSet::kNoId) throw StepReported{};
            *m_fields.id = qint32(id);
            if (m_pVerbFarmSet->LinkNewRecord(id) == 0 || m_pNounFarmSet->LinkNewRecord(id) == 0)
                throw StepReported{};
            m_pSet->Update();
        });
    });
    if (!written) return;
    currentId() = id;
    wait.release();
    // The new row joins the list and the keyset at its sorted place; no requery.
    if (!ListSavedRecord()) Requery();
    setPane(0, str(IDS_IDLE));
}

// The stored body must fit its column. The body's own limit counts characters, while the
// column holds the RTF, which can be several times longer (about 7 for Cyrillic).
bool CJournalView::MemoFits() const {
    const int width = memoWidth();
    return width <= 0 || mv::db::TextWidth(*m_fields.memo) <= width;
}

// Writes the pending new or changed record. A body that does not fit is refused before
// anything is written; a driver error is shown. Either way the view keeps what the user typed
// and the caller stops.
bool CJournalView::WriteRecord(WaitCursor& wait, const std::function<void()>& write) {
    try {
        if (!MemoFits()) {
            wait.release();
            const QString text =
                str(IDS_BODY_TOO_LONG)
                    .arg(QLocale().toString(qlonglong(memoWidth())))
                    .arg(QLocale().toString(qlonglong(mv::db::TextWidth(*m_fields.memo))));
            MessageService::current().show(IDS_BODY_TOO_LONG, text, gui::MB_OK | gui::MB_ICONSTOP);
            throw StepReported{};
        }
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

void CJournalView::SaveEditedRecord() {
    WaitCursor wait;
    setPane(0, str(IDS_SAVING_CHANGES));
    if (!WriteRecord(wait, [this] { m_pSet->Update(); })) return;
    // The row shows what is stored: it is rewritten once the write went through.
    const int row = m_nSelectedRow;
    m_wndList->deleteItem(row);
    const QStringList texts = RowTexts();
    const int at = m_wndList->insertItem(row, texts[0], 0);
    for (int c = 1; c < texts.size(); ++c) m_wndList->setItemText(at, c, texts[c]);
    SelectRow(row);
    setPane(0, str(IDS_IDLE));
}

// After a refused write. The user's title, body (with its formatting) and day stay in the
// controls and the record stays changed and pending, in the same edit state, so the user can
// shorten the text and save again, or cancel. Nothing of the refused write was stored.
void CJournalView::RestoreAfterError() {
    m_bSaveRefused = true;
    if (EditMode == EditAdding) {
        // A write that went through before its commit failed has left the set's addition.
        if (m_pSet->GetEditMode() != RecordSet::addnew) m_pSet->AddNew();
        currentId() = SavedRecordID;
    } else if (m_pSet->GetEditMode() != RecordSet::edit && !m_pSet->IsBOF() && !m_pSet->IsEOF()) {
        m_pSet->Edit();
    }
    // A selection the user moved to another row goes back to the record being saved.
    if (!emptyFlag() && m_nSelectedRow >= 0 && m_nSelectedRow < m_wndList->itemCount())
        SelectRow(m_nSelectedRow);
    setPane(0, str(IDS_IDLE));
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
    try {
        m_pSet->m_pDatabase->Transaction([&] {
            if (m_pVerbFarmSet->DeleteForRecord(id) == 0 ||
                m_pNounFarmSet->DeleteForRecord(id) == 0)
                throw StepReported{};
            DeleteCurrentRecord();
        });
    } catch (const StepReported&) {
    } catch (const mv::db::DbError& e) {
        MessageService::current().showText(e.text(), gui::MB_OK | gui::MB_ICONSTOP);
    }
    wait.release();
    // The row leaves the list and the keyset; only a delete that left the row in the table
    // reopens and requeries.
    if (ListDeletedRecord()) return;
    m_pSet->Close();
    m_pSet->m_strFilter = ReopenFilter();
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
