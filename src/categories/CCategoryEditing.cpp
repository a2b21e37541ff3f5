// Adding, renaming and deleting categories.
#include <QString>
#include <optional>

#include "categories/CCategoryManager.h"
#include "categories/CTextEntryDlg.h"
#include "categories/CategoryIds.h"
#include "data/CCounterSet.h"
#include "data/CNounFarmSet.h"
#include "data/CNounSet.h"
#include "data/CVerbFarmSet.h"
#include "data/CVerbSet.h"
#include "data/CounterIndex.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/AppServices.h"
#include "ui/AppState.h"
#include "ui/WaitCursor.h"

using namespace mv::gui;
using namespace CategoryEdit;
using mv::db::DbError;
using mv::db::RecordSet;

namespace {

// A step that failed and has shown why; the transaction it is in rolls back.
struct StepReported {};

// The shared answer for categories that may be neither renamed nor deleted: the secondary at
// position 0 and the primaries with ids up to 2.
void refuse() {
    mv::ui::AppServices::current().MessageBoxId(IDS_CATEGORY_FIXED, MB_OK | MB_ICONSTOP);
}

void showError(const DbError& e) {
    MessageService::current().showText(e.text(), MB_OK | MB_ICONSTOP);
}

// The name the user entered, or nothing when the dialog was cancelled or the name cannot be
// stored (said so). The name is kept exactly as typed: not trimmed, never cut.
std::optional<QString> askName(unsigned prompt, const QString& initial) {
    CTextEntryDlg dlg(prompt, initial);
    if (Dialogs::current().exec(dlg) != QDialog::Accepted) return std::nullopt;
    const QString name = dlg.GetText();
    // A refused name ends the dialog's work: the user is not asked again, and callers treat it
    // like a cancel.
    if (!CheckCategoryName(name)) return std::nullopt;
    return name;
}

// "<first part> <name>\n<last part>" in an OK/Cancel box; true on OK.
bool confirmDelete(unsigned firstPart, const QString& name) {
    // The three texts go in with one arg() call, so a category name that itself contains "%1" or
    // "%3" is not taken for a place marker.
    const QString text = QStringLiteral("%1 %2\n%3")
                             .arg(ResourceBundle::LoadString(int(firstPart)), name,
                                  ResourceBundle::LoadString(int(IDS_DELETE_CATEGORY_END)));
    return MessageService::current().show(0, text, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// The filter and the key setting must be in place before Open(), which builds the set from them.
// The caller keeps ownership and closes the set.
template <typename Set>
void openTemporary(Set& set, const QString& filter) {
    set.m_strFilter = filter;
    // Only its statements are used: its keys are never read.
    set.m_bKeysWhenUsed = true;
    set.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM ") + set.GetDefaultSQL());
}

}  // namespace

void CCategoryManager::reloadSecondaryList() {
    m_secondaryList.clear();
    LoadSecondaryList();
}

// Clearing the list ends the life of its nodes, so a pointer from primaryAt() must not be used
// after this call. Callers copy the id out first.
void CCategoryManager::reloadPrimaryList() {
    m_primaryList.clear();
    LoadPrimaryList();
}

// Walks the set from its first row and, on success, leaves it standing on the row with this id.
// The Edit() or Delete() that follows acts on that row, so nothing may move the set in between. A
// closed set or an unknown id gives false.
bool CCategoryManager::moveToSecondary(long id) {
    CVerbSet* set = m_secondarySet.get();
    if (!set || !set->IsOpen()) return false;
    set->MoveFirst();
    while (!set->IsEOF() && set->m_secondaryID != id) set->MoveNext();
    return !set->IsEOF();
}

// Same contract as moveToSecondary(), for the primary set: true means the set now stands on the
// wanted row.
bool CCategoryManager::moveToPrimary(long id) {
    CNounSet* set = m_primarySet.get();
    if (!set || !set->IsOpen()) return false;
    set->MoveFirst();
    while (!set->IsEOF() && set->m_primaryID != id) set->MoveNext();
    return !set->IsEOF();
}

// Matches the node's own index field, not its place in the container. The result points into
// m_primaryList and is null when no node has that index.
const CategoryNode* CCategoryManager::primaryAt(long position) const {
    for (const CategoryNode& n : m_primaryList)
        if (n.index == position) return &n;
    return nullptr;
}

// On failure m_counterSet is left null. A database error has then been shown here, but a missing
// database is reported only by the return value.
bool CCategoryManager::openCounterSet() {
    m_counterSet.reset();
    if (!CurrentDatabase) return false;
    m_counterSet = std::make_unique<CCounterSet>(CurrentDatabase);
    try {
        m_counterSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
        return true;
    } catch (const DbError& e) {
        showError(e);
        m_counterSet.reset();
        return false;
    }
}

// Skips sets that are null or already closed, so it can run again after a step that has closed
// some of them. The delete methods rely on this to tidy up after success and failure alike.
void CCategoryManager::closeTemporarySets() {
    for (RecordSet* set : std::initializer_list<RecordSet*>{
             m_tempSecondaryRelation.get(), m_tempPrimaryRelation.get(), m_counterSet.get()})
        if (set && set->IsOpen()) set->Close();
    m_tempSecondaryRelation.reset();
    m_tempPrimaryRelation.reset();
    m_counterSet.reset();
}

// Adds to the primary or the secondary list, by the flag. The name is asked for before anything is
// opened, so a cancel leaves no trace. A new secondary is filed under the current primary and the
// active module.
long CCategoryManager::addCategory(bool primary) {
    const auto name = askName(primary ? IDS_PRIMARY_NAME_PROMPT : IDS_SECONDARY_NAME_PROMPT, {});
    if (!name) return NothingDone;
    if (!(primary ? m_primarySet != nullptr : m_secondarySet != nullptr)) return NothingDone;
    if (!openCounterSet()) return NothingDone;
    const long module = ActiveCategoryModule();
    // The id and the row are one step: a refused insert gives the id back.
    bool added = false;
    try {
        CurrentDatabase->Transaction([&] {
            const long id = m_counterSet->GetNextId(
                primary ? mv::data::kCounterPrimary : mv::data::kCounterSecondary, true);
            if (id == CCounterSet::kNoId) throw StepReported{};
            const int failed = primary
                                   ? m_primarySet->Insert(id, module, *name)
                                   : m_secondarySet->Insert(CurrentPrimaryID, id, module, *name);
            // Insert() reports failure with a non-zero value, while the DeleteFor... calls further
            // down report it with 0.
            if (failed != 0) throw StepReported{};
        });
        // Reached only when Transaction() returned without throwing, so the flag stands for a
        // completed step.
        added = true;
    } catch (const StepReported&) {
    } catch (const DbError& e) {
        showError(e);
    }
    if (!added) {
        closeTemporarySets();
        return NothingDone;
    }
    mv::ui::WaitCursor wait;
    if (!primary) {
        // The set is read again first and the list rebuilt from it, and only then is the display
        // refreshed.
        RequerySecondary();
        closeTemporarySets();
        reloadSecondaryList();
        RefreshSecondary();
        return SecondaryAdded;
    }
    RequeryPrimary();
    closeTemporarySets();
    // Taken before the refresh, which can change CurrentPrimaryID.
    const long remembered = CurrentPrimaryID;
    reloadPrimaryList();
    RefreshPrimary();
    // Refresh makes primary 1 current when primary 0 was; the current one stays current, so
    // the list and the current index agree.
    SelectPrimaryById(remembered);
    return PrimaryAdded;
}

long CCategoryManager::AddSecondary() { return addCategory(false); }

long CCategoryManager::AddPrimary() { return addCategory(true); }

// Returns SecondaryRenamed only after the row was written and the list rebuilt. NothingDone covers
// a refusal, a cancel, an unknown position and a database error.
long CCategoryManager::RenameSecondary(long position) {
    if (position == 0) {
        refuse();
        return NothingDone;
    }
    const long id = SecondaryIdAt(position);
    // A position the list does not hold, or a row no longer there: nothing is edited.
    if (id == 0 || !moveToSecondary(id)) return NothingDone;
    CVerbSet* set = m_secondarySet.get();
    // The dialog starts with the name in the row the set stands on, and that row must still be
    // current when Edit() is called.
    const auto name = askName(IDS_SECONDARY_NAME_PROMPT, set->m_vName);
    if (!name) return NothingDone;
    try {
        set->Edit();
        set->m_vName = *name;
        set->Update();
    } catch (const DbError& e) {
        // Takes the set out of edit mode before the message, so the rejected name is not left
        // pending.
        set->CancelUpdate();
        showError(e);
        return NothingDone;
    }
    RequerySecondary();
    reloadSecondaryList();
    RefreshSecondary();
    return SecondaryRenamed;
}

// Turns the list position into a node and then an id, because the fixed primaries are known by id
// and not by position. Id 2 is refused; id 3 is the first that can be renamed.
long CCategoryManager::RenamePrimary(long position) {
    const CategoryNode* node = primaryAt(position);
    if (!node) return NothingDone;
    const long id = node->primaryID;
    if (id <= 2) {
        refuse();
        return NothingDone;
    }
    if (!moveToPrimary(id)) return NothingDone;
    CNounSet* set = m_primarySet.get();
    const auto name = askName(IDS_PRIMARY_NAME_PROMPT, set->m_nName);
    if (!name) return NothingDone;
    try {
        set->Edit();
        set->m_nName = *name;
        set->Update();
    } catch (const DbError& e) {
        set->CancelUpdate();
        showError(e);
        return NothingDone;
    }
    RequeryPrimary();
    // Kept across the refresh and selected again, for the reason given in addCategory().
    const long remembered = CurrentPrimaryID;
    reloadPrimaryList();
    RefreshPrimary();
    SelectPrimaryById(remembered);
    return PrimaryRenamed;
}

// Asks for confirmation, then removes the category's filings and its row in one transaction. The
// secondary set is positioned only after the user agrees and before the transaction starts.
long CCategoryManager::DeleteSecondary(long position) {
    if (position == 0) {
        refuse();
        return NothingDone;
    }
    const long id = SecondaryIdAt(position);
    if (id == 0) return NothingDone;
    if (!confirmDelete(IDS_DELETE_SECONDARY, SecondaryName(id))) return NothingDone;
    mv::ui::WaitCursor wait;
    if (!moveToSecondary(id)) return NothingDone;
    const long module = ActiveCategoryModule();
    // The filings and the category go together or not at all.
    bool deleted = false;
    try {
        CurrentDatabase->Transaction([&] {
            m_tempSecondaryRelation = std::make_unique<CVerbFarmSet>(CurrentDatabase);
            // With primary 5 current in module 3 the filter reads "[primaryID] = 5 AND [dialogID]
            // = 3".
            openTemporary(*m_tempSecondaryRelation,
                          QString::asprintf("[primaryID] = %ld AND [dialogID] = %ld",
                                            long(CurrentPrimaryID), module));
            // Zero means the step failed. Throwing out of the lambda is what makes the transaction
            // roll back.
            if (m_tempSecondaryRelation->DeleteForSecondary(id) == 0) throw StepReported{};
            closeTemporarySets();
            // Deletes the row that moveToSecondary() found.
            m_secondarySet->Delete();
        });
        deleted = true;
    } catch (const StepReported&) {
    } catch (const DbError& e) {
        showError(e);
    }
    // An exception can leave the lambda with its temporary set still open, so the sets are closed
    // here too.
    closeTemporarySets();
    if (!deleted) {
        // The set may count the row as deleted although the rollback kept it.
        RequerySecondary();
        return NothingDone;
    }
    RequerySecondary();
    reloadSecondaryList();
    RefreshSecondary();
    // The deleted secondary may have been the current one, so the selection falls back to id 0.
    SelectSecondaryById(0);
    return Deleted;
}

// Works like DeleteSecondary(), but what depends on the primary goes before the primary itself.
// The id is copied from the node at once, since the lists are freed later on.
long CCategoryManager::DeletePrimary(long position) {
    const CategoryNode* node = primaryAt(position);
    if (!node) return NothingDone;
    const long id = node->primaryID;
    if (id <= 2) {
        refuse();
        return NothingDone;
    }
    if (!confirmDelete(IDS_DELETE_PRIMARY, PrimaryName(id))) return NothingDone;
    mv::ui::WaitCursor wait;
    if (!moveToPrimary(id)) return NothingDone;
    const long module = ActiveCategoryModule();
    // Its secondary filings, its secondaries, its filings in every module and the category
    // itself: one transaction, so a failure leaves all of it in place.
    bool deleted = false;
    try {
        CurrentDatabase->Transaction([&] {
            m_tempSecondaryRelation = std::make_unique<CVerbFarmSet>(CurrentDatabase);
            openTemporary(*m_tempSecondaryRelation,
                          QString::asprintf("[primaryID] = %ld AND [dialogID] = %ld", id, module));
            if (m_tempSecondaryRelation->DeleteForPrimary(id) == 0) throw StepReported{};
            m_tempSecondaryRelation->Close();
            m_tempSecondaryRelation.reset();
            if (m_secondarySet->DeleteForPrimary(id) == 0) throw StepReported{};
            m_tempPrimaryRelation = std::make_unique<CNounFarmSet>(CurrentDatabase);
            // Opened with no filter because the filings of all modules go, unlike the secondary
            // filings above, which are opened for the active module.
            openTemporary(*m_tempPrimaryRelation, QString());
            if (m_tempPrimaryRelation->DeleteForPrimary(id) == 0) throw StepReported{};
            m_tempPrimaryRelation->Close();
            m_tempPrimaryRelation.reset();
            // The set still stands on the row found before the transaction; the steps above work
            // through other sets.
            m_primarySet->Delete();
        });
        deleted = true;
    } catch (const StepReported&) {
    } catch (const DbError& e) {
        showError(e);
    }
    closeTemporarySets();
    if (!deleted) {
        // Rows were deleted through both sets before the rollback, so both are read again to match
        // the tables.
        RequeryPrimary();
        RequerySecondary();
        return NothingDone;
    }
    // Both lists are emptied and both sets read again before either list is loaded, so neither is
    // built from rows that are gone.
    FreeLists();
    RequeryPrimary();
    RequerySecondary();
    LoadPrimaryList();
    LoadSecondaryList();
    RefreshPrimary();
    // Primary 1 becomes current before the secondary list is filled, so the bar lists its
    // secondaries and not those of the deleted one.
    SelectSecondaryById(0);
    SelectPrimaryById(1);
    RefreshSecondary();
    return Deleted;
}
