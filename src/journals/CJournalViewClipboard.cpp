#include <QApplication>

#include "journals/CJournalView.h"
#include "journals/CJournalViewShared.h"
#include "platform/gui/Clipboard.h"
#include "ui/AppState.h"
#include "ui/CRichText.h"

// The clipboard commands and select all: they act on the control that has the focus, the
// title edit or the body.

using namespace mv::journals;
namespace gui = mv::gui;

namespace {

constexpr int kCopy = 57634;
constexpr int kCut = 57635;
constexpr int kPaste = 57637;
constexpr int kSelectAll = 33090;
constexpr unsigned IDS_CLIPBOARD_REFUSED = 59690;

bool editing() { return EditMode == EditAdding || EditMode == EditBrowsing; }

}  // namespace

void CJournalView::InstallClipboardCommands() {
    on(kCopy, [this] { OnEditCopy(); });
    on(kCut, [] { gui::Clipboard::cut(); });
    on(kPaste, [] { gui::Clipboard::paste(); });
    on(kSelectAll, [this] { OnSelectAll(); });
    enableWhen({kCopy, kCut, kPaste, kSelectAll}, [](int) { return editing(); });
}

void CJournalView::OnEditCopy() {
    if (QApplication::focusWidget() != m_wndBody->GetHWnd()) {
        gui::Clipboard::copy();
        return;
    }
    // Other programs get the body's words, not its formatting.
    if (!gui::Clipboard::setText(m_wndBody->GetSelText()))
        ask(IDS_CLIPBOARD_REFUSED, gui::MB_OK | gui::MB_ICONSTOP);
}

void CJournalView::OnSelectAll() {
    // The whole body as it is now, also while a new note is being written.
    m_wndBody->selectAll();
    m_wndBody->setFocus();
}
