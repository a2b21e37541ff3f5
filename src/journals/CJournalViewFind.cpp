#include <QLineEdit>
#include <QSet>

#include "journals/CJournalView.h"
#include "journals/CJournalViewShared.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/FindDialog.h"
#include "ui/AppState.h"

// Finding a record: the find commands, the modeless dialog's notifications and the search of
// the stored title and memo.

using namespace mv::journals;
namespace gui = mv::gui;

namespace {

constexpr int kFind = 57636;
constexpr int kFindRecord = 32782;
constexpr unsigned IDS_NOTHING_TO_FIND = 51502;
constexpr unsigned IDS_FIND_AT_END = 51454;
// The dialog opens with this text; searching for it is searching for nothing.
const QString kPlaceholder = QStringLiteral("Text");

// Only the letters A to Z, as SQLite's own lower() does: the search text and the stored text
// are lowered alike.
QString lowerAscii(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return text;
}

}  // namespace

void CJournalView::InstallFindCommands() {
    on({kFind, kFindRecord}, [this](int) { OnFind(); });
    enableWhen({kFind, kFindRecord}, [this](int) {
        return !emptyFlag() && m_pSet->GetKeyCount() != 1 && NotAddingOrFinding();
    });
}

void CJournalView::OnFind() {
    // Unsaved changes are offered for saving before the search leaves the record.
    // A save refused with the text kept: the record stays, no search starts.
    if (!SavePrompt()) return;
    ResetModified(true);
    EditMode = EditFind;
    m_bFoundOnce = false;
    m_nFindStart = RecordPosition;
    if (m_pFindDlg) m_pFindDlg->destroyWindow();
    m_pFindDlg = gui::FindDialog::create(kPlaceholder, gui::FR_DOWN | gui::FR_HIDEWHOLEWORD, this);
    connect(m_pFindDlg, &gui::FindDialog::findReplace, this,
            [this](gui::FindReplace* record) { gui::runGuarded([&] { OnFindReplace(record); }); });
}

gui::FindDialog* CJournalView::FindDlg() const { return m_pFindDlg; }

void CJournalView::holdForEditing() {
    EditMode = EditBrowsing;
    if (m_pSet->GetEditMode() == mv::db::RecordSet::noEditMode && !m_pSet->IsBOF() &&
        !m_pSet->IsEOF())
        m_pSet->Edit();
}

void CJournalView::OnFindReplace(gui::FindReplace* record) {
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
            ask(IDS_NOTHING_TO_FIND, gui::MB_OK | gui::MB_ICONSTOP);
        }
        holdForEditing();
        return;
    }
    // A record found before may have been changed since: offer the changes for saving first.
    if (IsChanged()) {
        holdForEditing();
        if (!SavePrompt()) return;
    }
    const bool down = record->flags & gui::FR_DOWN;
    const bool matchCase = record->flags & gui::FR_MATCHCASE;
    if (!matchCase) record->findWhat = lowerAscii(record->findWhat);
    long from = RecordPosition - 1;
    if (m_bFoundOnce) from += down ? 1 : -1;
    m_bFoundOnce = true;

    const long row = findFrom(from, down, matchCase, record->findWhat);
    if (row >= 0) {
        if (m_pSet->GetEditMode() != mv::db::RecordSet::noEditMode) m_pSet->CancelUpdate();
        m_pSet->MoveFirst();
        m_pSet->Move(row);
        RecordPosition = int(row + 1);
        SelectRow(int(row));
        ShowRecordPosition(m_pSet.get(), false);
        ShowRecord();
        return;
    }
    if (m_pFindDlg) m_pFindDlg->destroyWindow();
    m_pFindDlg = nullptr;
    SelectRow(int(m_nFindStart - 1));
    LoadSelected();
    holdForEditing();
    ask(IDS_FIND_AT_END, gui::MB_OK | gui::MB_ICONSTOP);
}

long CJournalView::findFrom(long row, bool down, bool matchCase, const QString& text) {
    if (emptyFlag() || row < 0 || row >= m_pSet->GetKeyCount()) return -1;
    // The stored rows are read and compared as they are (no pattern, no SQL made from the
    // text); without match case only the letters A to Z are folded, on both sides.
    const QSet<qint64> keys =
        m_pSet->KeysWithText({QStringLiteral("title"), m_module.memoColumn}, text, matchCase);
    return m_pSet->NextRowWithKey(row, down ? 1 : -1, keys);
}
