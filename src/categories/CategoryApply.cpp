/*
 * Turns the user's choices in the category bar into changes of the module's category manager or
 * current record id, then tells the view by a broadcast code. Each action has a form that takes
 * the module and a broadcast function, and a short form that supplies the active module and
 * toActiveView. An empty broadcast function is accepted: the state changes, but nobody is told.
 */
#include "categories/CategoryApply.h"

#include <QComboBox>

#include "categories/CCategoryManager.h"
#include "categories/CategoryBar.h"
#include "data/CurrentIds.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

namespace {

void toActiveView(int code) {
    if (ActiveModuleView) ActiveModuleView->OnBroadcast(code);
}

}  // namespace

bool ApplyCategoryListChange(int activeModule, const BroadcastFn& broadcast) {
    CCategoryManager* m = CategoryManagerForModule(activeModule);
    if (!m || !m->Bar()) return false;
    QComboBox* secondary = m->Bar()->SecondaryList();
    QComboBox* primary = m->Bar()->PrimaryList();
    // A missing list falls back to the manager's own index and so counts as unchanged.
    const int s = secondary ? secondary->currentIndex() : m->CurrentSecondaryIndex;
    const int p = primary ? primary->currentIndex() : m->CurrentPrimaryIndex;
    if (s == m->CurrentSecondaryIndex && p == m->CurrentPrimaryIndex) return false;
    if (s != m->CurrentSecondaryIndex) m->SelectSecondaryByIndex(s);
    // A new primary overrides any secondary set just above. With the manager at primary 2,
    // secondary 3 and the lists at 5 and 3, primary 5 is selected, then secondary 0, then the
    // secondary list is refreshed.
    if (p != m->CurrentPrimaryIndex) {
        m->SelectPrimaryByIndex(p);
        m->SelectSecondaryByIndex(0);
        m->RefreshSecondary();
    }
    if (broadcast) broadcast(Broadcast::CategoryReset);
    return true;
}

bool ApplyCategoryListChange() {
    return ApplyCategoryListChange(ActiveCategoryModule(), toActiveView);
}

void ClearCurrentRecordId(int moduleId) {
    switch (moduleId) {
        case mv::data::Module::AddressBook:
            CurrentEntryID = 0;
            break;
        case mv::data::Module::Notepad:
            CurrentNotepadID = 0;
            break;
        case mv::data::Module::Appointments:
            CurrentApptID = 0;
            break;
        case mv::data::Module::Communications:
            CurrentCallID = 0;
            break;
        case mv::data::Module::Diary:
            CurrentDiaryID = 0;
            break;
        case mv::data::Module::ToDo:
            CurrentToDoID = 0;
            break;
        default:
            break;
    }
}

void ApplyShowCategory(int activeModule, const BroadcastFn& broadcast) {
    // Cleared before the broadcast, so the view already finds 0 when it handles the requery.
    ClearCurrentRecordId(activeModule);
    if (broadcast) broadcast(Broadcast::Requery);
}

void ApplyShowCategory() { ApplyShowCategory(ActiveCategoryModule(), toActiveView); }
