#include <QSet>

#include "calendar/CApptView.h"
#include "calendar/CApptViewShared.h"
#include "data/CApptSet.h"
#include "data/Schema.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/FindDialog.h"
#include "ui/AppState.h"

// Finding a day: the find commands, the modeless dialog's notifications and the search of
// the 48 slots as stored. Letter case always counts.

using namespace mv::calendar;
namespace gui = mv::gui;

namespace {

constexpr int kFind = 57636;
constexpr int kFindRecord = 32782;
constexpr unsigned IDS_NOTHING_TO_FIND = 51502;
constexpr unsigned IDS_FIND_AT_END = 51454;
// The dialog opens with this text; searching for it is searching for nothing.
const QString kPlaceholder = QStringLiteral("Text");

}  // namespace

void CApptView::InstallFindCommands() {
    on({kFind, kFindRecord}, [this](int) { OnEditFind(); });
    enableWhen({kFind, kFindRecord}, [this](int) {
        return !m_pSet->m_bEmpty && m_pSet->GetKeyCount() != 1 && NotAddingOrFinding();
    });
}

void CApptView::OnEditFind() {
    // Unsaved changes are offered for saving before the search leaves the day.
    SavePrompt();
    ResetModified(true);
    EditMode = EditFind;
    m_bFoundOnce = false;
    m_nFindStart = RecordPosition;
    if (m_pFindDlg) m_pFindDlg->destroyWindow();
    m_pFindDlg = gui::FindDialog::create(
        kPlaceholder, gui::FR_DOWN | gui::FR_HIDEMATCHCASE | gui::FR_HIDEWHOLEWORD, this);
    connect(m_pFindDlg, &gui::FindDialog::findReplace, this,
            [this](gui::FindReplace* record) { gui::runGuarded([&] { OnFindReplace(record); }); });
}

gui::FindDialog* CApptView::FindDlg() const { return m_pFindDlg; }

void CApptView::OnFindReplace(gui::FindReplace* record) {
    WaitCursor wait;
    m_pFindNotify = record;
    if (record->flags & gui::FR_DIALOGTERM) {
        m_pFindDlg = nullptr;
        if (EditMode == EditFind) holdForEditing();
        return;
    }
    if (record->findWhat.isEmpty() || record->findWhat == kPlaceholder) {
        if (record->flags & gui::FR_FINDNEXT) {
            if (m_pFindDlg) m_pFindDlg->destroyWindow();
            m_pFindDlg = nullptr;
            wait.release();
            ask(IDS_NOTHING_TO_FIND, gui::MB_OK | gui::MB_ICONSTOP);
        }
        holdForEditing();
        return;
    }
    // A day found before may have been changed since: its changes are offered first.
    if (m_bModified) SavePrompt();
    const bool down = record->flags & gui::FR_DOWN;
    long from = RecordPosition - 1;
    if (m_bFoundOnce) from += down ? 1 : -1;
    m_bFoundOnce = true;

    const long row = findFrom(from, down, record->findWhat);
    if (row >= 0) {
        if (m_pSet->GetEditMode() != mv::db::RecordSet::noEditMode) m_pSet->CancelUpdate();
        m_pSet->MoveFirst();
        m_pSet->Move(row);
        RecordPosition = int(row + 1);
        SelectRow(int(row));
        ShowRecordPosition(m_pSet.get(), false);
        ShowDay();
        return;
    }
    if (m_pFindDlg) m_pFindDlg->destroyWindow();
    m_pFindDlg = nullptr;
    SelectRow(int(m_nFindStart - 1));
    LoadSelected();
    holdForEditing();
    wait.release();
    ask(IDS_FIND_AT_END, gui::MB_OK | gui::MB_ICONSTOP);
}

long CApptView::findFrom(long row, bool down, const QString& text) {
    if (m_pSet->m_bEmpty || row < 0 || row >= m_pSet->GetKeyCount()) return -1;
    // The stored slots are read and compared as they are (no pattern, no SQL made from the
    // text), in column order from am0000 to pm2330.
    QStringList columns;
    for (int k = 0; k < mv::data::kApptSlots; ++k) columns << mv::data::ApptSlotColumn(k);
    const QSet<qint64> keys = m_pSet->KeysWithText(columns, text, true);
    return m_pSet->NextRowWithKey(row, down ? 1 : -1, keys);
}
