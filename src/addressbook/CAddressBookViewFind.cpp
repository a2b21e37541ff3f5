#include <QSet>

#include "addressbook/CAddressBookView.h"
#include "addressbook/CAddressBookViewShared.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/FindDialog.h"
#include "ui/AppState.h"

// Finding an entry by its names, company, title, address or city: the find commands, the
// modeless dialog's notifications and the search.

using namespace mv::addressbook;

namespace {

constexpr int kFind = 57636;
constexpr int kFindRecord = 32782;
// The dialog opens with this text; searching for it is searching for nothing.
const QString kPlaceholder = QStringLiteral("Text");

// The columns a search looks at, in the order they are tested.
const QStringList& searchColumns() {
    static const QStringList columns{
        QStringLiteral("NameL"), QStringLiteral("NameF"),   QStringLiteral("NameM"),
        QStringLiteral("Title"), QStringLiteral("Company"), QStringLiteral("Adr1"),
        QStringLiteral("Adr2"),  QStringLiteral("Adr3"),    QStringLiteral("City")};
    return columns;
}

}  // namespace

void CAddressBookView::InstallFindCommands() {
    on({kFind, kFindRecord}, [this](int) { OnFind(); });
    enableWhen({kFind, kFindRecord}, [this](int) {
        return !IsEmpty() && m_pSet->GetKeyCount() != 1 && NotAddingOrFinding();
    });
}

mv::gui::FindDialog* CAddressBookView::FindDlg() const { return m_pFindDlg; }

void CAddressBookView::OnFind() {
    // Changes not saved are offered first; a refused save keeps the entry, no search starts.
    if (!SavePrompt()) return;
    EditMode = EditFind;
    m_bFoundOnce = false;
    m_nFindStartID = m_pSet->m_cID;
    if (m_pFindDlg) m_pFindDlg->destroyWindow();
    m_pFindDlg = gui::FindDialog::create(kPlaceholder, gui::FR_DOWN | gui::FR_HIDEWHOLEWORD, this);
    connect(m_pFindDlg, &gui::FindDialog::findReplace, this,
            [this](gui::FindReplace* record) { gui::runGuarded([&] { OnFindReplace(record); }); });
}

void CAddressBookView::OnFindReplace(gui::FindReplace* record) {
    WaitCursor wait;
    m_pFindNotify = record;
    if (record->flags & gui::FR_DIALOGTERM) {
        m_pFindDlg = nullptr;
        EditMode = EditNone;
        return;
    }
    if (record->findWhat.isEmpty() || record->findWhat == kPlaceholder) {
        if (record->flags & gui::FR_FINDNEXT) {
            wait.release();
            ask(IDS_NOTHING_TO_FIND, gui::MB_OK | gui::MB_ICONSTOP);
        }
        EditMode = EditNone;
        return;
    }
    if (IsEmpty()) return;
    // An entry found before may have been changed since: its changes are offered first.
    if (IsModified()) {
        EditMode = EditNone;
        if (!SavePrompt()) return;
    }
    EditMode = EditFind;
    const bool down = record->flags & gui::FR_DOWN;
    const bool matchCase = record->flags & gui::FR_MATCHCASE;
    long from = RecordPosition - 1;
    if (m_bFoundOnce) {
        from += down ? 1 : -1;
        RecordPosition = int(from + 1);
        ShowRecordPosition(m_pSet.get(), false);
    }
    m_bFoundOnce = true;

    // The stored values are compared as they are, no pattern and no SQL made of the text;
    // without match case the letters A to Z count as a to z on both sides.
    long row = -1;
    if (from >= 0 && from < m_pSet->GetKeyCount()) {
        const QSet<qint64> keys =
            m_pSet->KeysWithText(searchColumns(), record->findWhat, matchCase);
        row = m_pSet->NextRowWithKey(from, down ? 1 : -1, keys);
    }
    if (row >= 0) {
        m_pSet->MoveFirst();
        if (row > 0) m_pSet->Move(row);
        RecordPosition = int(row + 1);
        showCurrent();
        return;
    }
    // Nothing: back to the entry shown when the search began.
    const long start = m_nFindStartID != 0 ? m_pSet->FindRow("cID", m_nFindStartID) : -1;
    m_pSet->MoveFirst();
    if (start > 0) m_pSet->Move(start);
    RecordPosition = int(qMax(start, 0L) + 1);
    showCurrent();
    EditMode = EditNone;
    // A further search starts one row after the entry shown.
    m_bFoundOnce = true;
    wait.release();
    ask(IDS_FIND_AT_END, gui::MB_OK | gui::MB_ICONSTOP);
}
