#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "addressbook/CAddressBookView.h"
#include "addressbook/CAddressBookViewShared.h"
#include "data/CCallSet.h"
#include "data/CCounterSet.h"
#include "data/CNounFarmSet.h"
#include "data/CVerbFarmSet.h"
#include "data/CounterIndex.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FindDialog.h"
#include "ui/AppState.h"

// The editing cycle: a new entry, saving, cancelling, deleting, the moves, the state and
// country choice, leaving the view and the broadcasts.

using mv::db::RecordSet;
using namespace mv::addressbook;

namespace {

constexpr int kCopy = 57634;
constexpr int kCut = 57635;
constexpr int kPaste = 57637;
constexpr int kUndo = 57643;
constexpr int kPrintEntry = 33031;
constexpr int kPrintList = 33035;
constexpr int kImportOutlook = 33136;

void showDriverError(const mv::db::DbError& e) {
    mv::gui::MessageService::current().showText(e.text(), gui::MB_OK | gui::MB_ICONSTOP);
}

}  // namespace

void CAddressBookView::InstallEditCommands() {
    using namespace RecordCmd;
    on({New, NewRecord}, [this](int) { OnNewEntry(); });
    on({Delete, DeleteRecord}, [this](int) { OnDeleteEntry(); });
    on({Cancel, CancelRecord}, [this](int) { OnCancel(); });
    on(Save, [this] { OnSaveCommand(); });
    enableWhen({New, NewRecord}, [this](int) {
        return EditMode != EditFind && !(EditMode == EditAdding && !IsModified());
    });
    enableWhen({Delete, DeleteRecord}, [this](int) { return !IsEmpty() && NotAddingOrFinding(); });
    // Typed changes of a stored entry can be dropped as well as a pending new one.
    enableWhen({Cancel, CancelRecord}, [this](int) {
        return EditMode == EditAdding || (EditMode != EditFind && !IsEmpty() && IsModified());
    });
    enableWhen(Save, [this] {
        return (!IsEmpty() || EditMode == EditAdding) && EditMode != EditFind && IsModified();
    });
    enableWhen({ID_RECORD_FIRST, ID_RECORD_PREV},
               [this](int) { return !IsEmpty() && NotAddingOrFinding() && RecordPosition != 1; });
    enableWhen({ID_RECORD_LAST, ID_RECORD_NEXT}, [this](int) {
        return !IsEmpty() && NotAddingOrFinding() && RecordPosition != m_pSet->GetRecordCount();
    });
    on(kCopy, [] { gui::Clipboard::copy(); });
    on(kCut, [] { gui::Clipboard::cut(); });
    on(kPaste, [] { gui::Clipboard::paste(); });
    enableWhen({kCopy, kCut, kPaste}, [](int) { return true; });
    on(kUndo, [] { gui::Clipboard::undo(); });
    enableWhen(kUndo, [this] { return EditMode == EditAdding || IsModified(); });
    on(kPrintEntry, [this] { PrintEntry(); });
    on(kPrintList, [this] { PrintList(); });
    enableWhen({kPrintEntry, kPrintList},
               [this](int) { return !IsEmpty() && EditMode != EditAdding; });
    // The import dialog sits above the address book and is reached through its opener; it
    // requeries this view and shows the new entry itself.
    on(kImportOutlook, [] { OpenImportDialog(); });
    enableWhen(kImportOutlook, [] { return HasImportDialogOpener(); });
}

// --- saving ----------------------------------------------------------------------------

bool CAddressBookView::SaveNewEntry() {
    WaitCursor wait;
    takeForm();
    // The id, the category links and the row are one transaction: a refused insert leaves no
    // link to a missing entry and gives the id back.
    long id = CCounterSet::kNoId;
    try {
        m_pSet->m_pDatabase->Transaction([&] {
            id = m_pCounterSet->GetNextId(mv::data::kCounterAB, true);
            if (id == CCounterSet::kNoId) throw StepReported{};
            m_pSet->m_cID = qint32(id);
            if (m_pVerbFarmSet->LinkNewRecord(id) == 0 || m_pNounFarmSet->LinkNewRecord(id) == 0)
                throw StepReported{};
            m_pSet->Update();
        });
    } catch (const mv::db::DbError& e) {
        wait.release();
        showDriverError(e);
        if (m_pSet->GetEditMode() != RecordSet::addnew) m_pSet->AddNew();
        return false;
    } catch (const StepReported&) {
        wait.release();
        if (m_pSet->GetEditMode() != RecordSet::addnew) m_pSet->AddNew();
        return false;
    }
    EditMode = EditNone;
    markUnmodified();
    m_pSet->m_bEmpty = false;
    SetReadOnly(false);
    // The new row takes its sorted place in the keyset; no requery. It is linked to the
    // categories the filter was built from, so it passes the filter while that is unchanged.
    const long row = m_pSet->m_strFilter == ViewFilter()
                         ? m_pSet->AddToKeyset(m_pSet->LastAddedKey(), false)
                         : -1;
    if (row < 0) {
        wait.release();
        RequeryAndSelect(id);
        return true;
    }
    m_pSet->CountAllRows();
    m_pSet->MoveFirst();
    if (row > 0) m_pSet->Move(row);
    RecordPosition = int(row + 1);
    showCurrent();
    return true;
}

bool CAddressBookView::SaveShownEntry() {
    if (IsEmpty() || m_pSet->IsBOF() || m_pSet->IsEOF()) return true;
    WaitCursor wait;
    try {
        m_pSet->Edit();
        takeForm();
        m_pSet->Update();
    } catch (const mv::db::DbError& e) {
        wait.release();
        // The typed text stays in the form, still marked as changed.
        if (m_pSet->GetEditMode() != RecordSet::noEditMode) m_pSet->CancelUpdate();
        showDriverError(e);
        return false;
    }
    markUnmodified();
    return true;
}

bool CAddressBookView::SavePrompt() {
    if (EditMode == EditAdding) {
        if (ask(IDS_SAVE_NEW, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) {
            dropPending();
            return true;
        }
        return SaveNewEntry();
    }
    if (IsEmpty() || !IsModified()) return true;
    if (ask(IDS_SAVE_CHANGES, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) {
        dropPending();
        return true;
    }
    return SaveShownEntry();
}

void CAddressBookView::dropPending() {
    if (m_pSet->GetEditMode() != RecordSet::noEditMode) m_pSet->CancelUpdate();
    if (EditMode == EditAdding) EditMode = EditNone;
    if (!IsEmpty() && !m_pSet->IsBOF() && !m_pSet->IsEOF()) {
        m_pSet->Move(0);
        UpdateData(false);
        ShowRecordPosition(m_pSet.get(), false);
    } else {
        markUnmodified();
    }
}

// --- the commands ----------------------------------------------------------------------

bool CAddressBookView::OnMove(int commandId) {
    if (EditMode == EditAdding) {
        // The pending new entry is saved and shown; the view does not move.
        SaveNewEntry();
        return false;
    }
    if (IsEmpty()) return false;
    // Changes typed into the shown entry are saved by every move; a refused save stays.
    if (IsModified() && !SaveShownEntry()) return false;
    const long count = m_pSet->GetRecordCount();
    switch (commandId) {
        case ID_RECORD_FIRST:
            RecordPosition = 1;
            m_pSet->MoveFirst();
            break;
        case ID_RECORD_LAST:
            RecordPosition = int(count);
            m_pSet->MoveLast();
            break;
        case ID_RECORD_NEXT:
            if (RecordPosition < count) ++RecordPosition;
            m_pSet->MoveNext();
            if (m_pSet->IsEOF()) m_pSet->MoveLast();
            break;
        case ID_RECORD_PREV:
            if (RecordPosition > 1) --RecordPosition;
            m_pSet->MovePrev();
            if (m_pSet->IsBOF()) m_pSet->MoveFirst();
            break;
        default:
            return false;
    }
    showCurrent();
    return true;
}

void CAddressBookView::OnSaveCommand() { OnMove(ID_RECORD_FIRST); }

void CAddressBookView::OnNewEntry() {
    if (ask(IDS_START_ENTRY, gui::MB_OKCANCEL | gui::MB_ICONINFORMATION) != gui::IDOK) return;
    if (EditMode == EditAdding) {
        // The entry still pending is saved first; a refused save keeps it.
        if (!SaveNewEntry()) return;
    } else if (m_pSet->GetEditMode() != RecordSet::noEditMode) {
        m_pSet->CancelUpdate();
    }
    SetReadOnly(false);
    EditMode = EditAdding;
    m_pSet->AddNew();
    ClearFields();
    setPane(RecordPositionPane, str(IDS_NEW_RECORD));
    // The id the entry will get; the counter itself moves when the entry is written, in the
    // same transaction as the row and its links.
    const long next = m_pCounterSet->GetNextId(mv::data::kCounterAB, false);
    m_pSet->m_cID = qint32(next == CCounterSet::kNoId ? 0 : next);
    m_wndId->setText(QString::number(m_pSet->m_cID));
    Edit(AddressCtl::NameF)->setFocus();
}

void CAddressBookView::OnCancel() {
    if (ask(IDS_DISCARD_CHANGES, gui::MB_YESNO | gui::MB_ICONQUESTION) == gui::IDNO) return;
    if (EditMode == EditAdding) {
        m_pSet->CancelUpdate();
        EditMode = EditNone;
        if (IsEmpty()) {
            EnterEmptyState(true);
            return;
        }
        SetReadOnly(false);
    } else if (m_pSet->GetEditMode() != RecordSet::noEditMode) {
        m_pSet->CancelUpdate();
    }
    if (IsEmpty()) return;
    m_pSet->Move(0);
    showCurrent();
}

void CAddressBookView::OnDeleteEntry() {
    if (IsEmpty()) return;
    if (ask(IDS_DELETE_RECORD, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) return;
    WaitCursor wait;
    if (m_pSet->GetEditMode() != RecordSet::noEditMode) m_pSet->CancelUpdate();
    const long id = m_pSet->m_cID;
    // The communications, the links and the entry in one transaction: a step that fails
    // (it shows its own message) leaves the entry and everything of it in place.
    m_pCallSet = std::make_unique<CCallSet>(m_pSet->m_pDatabase);
    m_pCallSet->m_bKeysWhenUsed = true;
    try {
        m_pCallSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Calls]"));
        m_pSet->m_pDatabase->Transaction([&] {
            if (m_pCallSet->DeleteByOwner(id) == 0 || m_pVerbFarmSet->DeleteForRecord(id) == 0 ||
                m_pNounFarmSet->DeleteForRecord(id) == 0 || m_pSet->DeleteEntry(id) == 0)
                throw StepReported{};
        });
    } catch (const StepReported&) {
    } catch (const mv::db::DbError& e) {
        wait.release();
        showDriverError(e);
    }
    if (m_pCallSet->IsOpen()) m_pCallSet->Close();
    m_pCallSet.reset();
    wait.release();
    // The row leaves the keyset; the view shows the first entry, as a requery would.
    const long row = m_pSet->DropCurrentIfGone();
    if (row < 0) {
        m_pSet->Move(0);
        showCurrent();
        return;
    }
    if (m_pSet->GetKeyCount() == 0) {
        EnterEmptyState(true);
        return;
    }
    RecordPosition = 1;
    m_pSet->MoveFirst();
    showCurrent();
}

void CAddressBookView::OnStateChange(int index) {
    if (index < 0 || m_stateIds.empty()) return;
    const long id = idAtPosition(m_stateIds, index);
    if (EditMode == EditAdding) {
        m_pSet->m_stateID = qint32(id);
        return;
    }
    if (IsEmpty()) return;
    // A stored entry takes the choice at once.
    m_bComboChanged = true;
    try {
        m_pSet->Edit();
        m_pSet->m_stateID = qint32(id);
        m_pSet->Update();
    } catch (const mv::db::DbError& e) {
        if (m_pSet->GetEditMode() != RecordSet::noEditMode) m_pSet->CancelUpdate();
        showDriverError(e);
    }
}

void CAddressBookView::OnCountryChange(int index) {
    if (index < 0 || m_countryIds.empty()) return;
    const long id = idAtPosition(m_countryIds, index);
    if (EditMode == EditAdding) {
        m_pSet->m_countryID = qint32(id);
        return;
    }
    if (IsEmpty()) return;
    m_bComboChanged = true;
    try {
        m_pSet->Edit();
        m_pSet->m_countryID = qint32(id);
        m_pSet->Update();
    } catch (const mv::db::DbError& e) {
        if (m_pSet->GetEditMode() != RecordSet::noEditMode) m_pSet->CancelUpdate();
        showDriverError(e);
    }
}

// --- leaving and broadcasts ------------------------------------------------------------

bool CAddressBookView::HideControls() {
    // A refused save keeps the view and what was typed: the switch stops.
    if (!SavePrompt()) return false;
    if (m_pFindDlg) m_pFindDlg->destroyWindow();
    m_pFindDlg = nullptr;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->hide();
    repaint();
    return true;
}

bool CAddressBookView::SaveBeforeCategoryChange() { return SavePrompt(); }

void CAddressBookView::OnBroadcast(int code) {
    switch (code) {
        case Broadcast::CategoryReset:
            // The view empties: what is pending is offered for saving first. A refused save
            // keeps the entry and its text on screen.
            if (!SavePrompt()) break;
            if (m_pSet->GetEditMode() != RecordSet::noEditMode) m_pSet->CancelUpdate();
            CurrentEntryID = 0;
            EnterEmptyState(false);
            break;
        case Broadcast::StatesChanged:
            refreshList(true, false);
            break;
        case Broadcast::CountriesChanged:
            refreshList(false, false);
            break;
        case Broadcast::StateDeleted:
            refreshList(true, true);
            break;
        case Broadcast::CountryDeleted:
            refreshList(false, true);
            break;
        case Broadcast::Requery:
            RequeryAndSelect(0);
            break;
        case Broadcast::AboutClosed:
            if (IsEmpty()) {
                setEmptyTitle();
                ask(IDS_NO_ENTRIES, gui::MB_OK | gui::MB_ICONINFORMATION);
            }
            break;
        default:
            break;
    }
}
