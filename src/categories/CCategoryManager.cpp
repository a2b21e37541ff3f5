/*
 * Holds a module's primary and secondary categories in memory and ties them to the current
 * selection and the category bar. Init opens the two record sets, Load copies their rows into node
 * lists, and the fill, select and lookup methods work from those lists without going back to the
 * sets. Secondary fills and lookups depend on CurrentPrimaryID, so the primary has to be selected
 * before anything below it. A requery renews a set but not its list, which must be cleared and
 * loaded again. The data layer reads the current ids through a context object that finds the
 * manager anew on each call.
 */
#include "categories/CCategoryManager.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

#include "categories/CategoryBar.h"
#include "data/CCounterSet.h"
#include "data/CNounFarmSet.h"
#include "data/CNounSet.h"
#include "data/CVerbFarmSet.h"
#include "data/CVerbSet.h"
#include "data/CategoryContext.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/gui/MessageService.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"
#include "ui/StringIds.h"

namespace {

QString allRecordsSelect() { return QString::fromLatin1(kAllRecordsSelect); }

// Both ends must be reported at once: EOF alone is also true after a walk past the last row of a
// filled set.
bool isEmptySet(const mv::db::RecordSet& set) { return set.IsBOF() && set.IsEOF(); }

// A null bar gives a null combo, which the callers take as "no widget" while they still keep the
// ids and names up to date.
QComboBox* primaryCombo(ICategoryBar* bar) { return bar ? bar->PrimaryList() : nullptr; }
QComboBox* secondaryCombo(ICategoryBar* bar) { return bar ? bar->SecondaryList() : nullptr; }

// Moves the combo without its change signal, so a selection made by code does not come back as if
// the user had made it.
void selectIn(QComboBox* box, int position) {
    if (!box) return;
    const QSignalBlocker block(box);
    box->setCurrentIndex(position);
}

// Opens a category set; a failure is shown and leaves the set closed and counted empty.
void openCategorySet(mv::db::RecordSet& set, bool& emptyFlag) {
    try {
        // The filter and sort must already be in the set when it is opened. The empty flag comes
        // in separately because this works on the base type, while the flag belongs to the
        // concrete set.
        set.Open(mv::db::RecordSet::dynaset,
                 QStringLiteral("SELECT * FROM ") + set.GetDefaultSQL());
        emptyFlag = isEmptySet(set);
    } catch (const mv::db::DbError& e) {
        emptyFlag = true;
        mv::gui::MessageService::current().showText(e.text(),
                                                    mv::gui::MB_OK | mv::gui::MB_ICONSTOP);
    }
}

// The data layer's view of the managers: the active module and its current categories.
class ManagerContext : public ICategoryContext {
public:
    int ActiveModuleId() const override { return ActiveCategoryModule(); }
    bool HasManager(int module) const override {
        return CategoryManagerForModule(module) != nullptr;
    }
    // Without a manager the id is 0, the same value as "no category", so the caller needs no extra
    // check.
    long CurrentPrimaryID(int module) const override {
        const CCategoryManager* m = CategoryManagerForModule(module);
        return m ? m->CurrentPrimaryID : 0;
    }
    long CurrentSecondaryID(int module) const override {
        const CCategoryManager* m = CategoryManagerForModule(module);
        return m ? m->CurrentSecondaryID : 0;
    }
};

// Has no state of its own, so the managers can share this one object and register it again at each
// Init.
ManagerContext g_context;

}  // namespace

CCategoryManager CategoryManagers[kCategoryModules.size()];

// Relies on CategoryManagers and kCategoryModules having the same order: the position of the id in
// the table is the position of its manager.
CCategoryManager* CategoryManagerForModule(int moduleId) {
    for (size_t i = 0; i < std::size(kCategoryModules); ++i)
        if (kCategoryModules[i] == moduleId) return &CategoryManagers[i];
    return nullptr;
}

void SetCategoryBar(ICategoryBar* bar) { ICategoryBar::setCurrent(bar); }

int ActiveCategoryModule() { return ActiveModuleView ? ActiveModuleView->ModuleId : 0; }

// With no active view the module id is 0, which the table lookup turns into nullptr, so callers
// have to test the result.
CCategoryManager* ActiveCategoryManager() {
    return CategoryManagerForModule(ActiveCategoryModule());
}

// ---------------------------------------------------------------- CCategoryManager

CCategoryManager::CCategoryManager() = default;

CCategoryManager::~CCategoryManager() {
    FreeLists();
    // Closed in this order; a connection that went first has closed them already.
    for (mv::db::RecordSet* set : std::initializer_list<mv::db::RecordSet*>{
             m_secondarySet.get(), m_primarySet.get(), m_tempSecondaryRelation.get(),
             m_tempPrimaryRelation.get(), m_counterSet.get()})
        if (set && set->IsOpen()) set->Close();
}

// Load must follow, since this leaves both lists empty. The context is registered before the
// connection is checked, so the data layer can ask the managers even when no database is open.
void CCategoryManager::Init(int moduleId) {
    ModuleID = moduleId;
    m_bar = ICategoryBar::installed();
    SetCategoryContext(&g_context);
    // Another login in the same run starts from fresh sets and lists.
    FreeLists();
    m_secondarySet.reset();
    m_primarySet.reset();
    // Both sets stay null from here, and Load and the requery methods then do nothing.
    if (!CurrentDatabase) return;
    m_secondarySet = std::make_unique<CVerbSet>(CurrentDatabase);
    m_primarySet = std::make_unique<CNounSet>(CurrentDatabase);

    m_secondarySet->m_strFilter = QString::asprintf("[dialogID] = %d", moduleId);
    // LoadSecondaryList needs the rows of one primary next to each other, so primaryID has to stay
    // the first sort key.
    m_secondarySet->m_strSort = QStringLiteral("primaryID, vName");
    openCategorySet(*m_secondarySet, m_secondarySet->m_bEmpty);

    m_primarySet->m_strFilter = QString::asprintf("[primaryID] < 3 OR [dialogID] = %d", moduleId);
    m_primarySet->m_strSort = QStringLiteral("nName");
    openCategorySet(*m_primarySet, m_primarySet->m_bEmpty);
}

// Appends to the lists and does not clear them. A second call without FreeLists would enter each
// category twice.
void CCategoryManager::Load() {
    if (m_secondarySet && !m_secondarySet->m_bEmpty) LoadSecondaryList();
    if (m_primarySet && !m_primarySet->m_bEmpty) LoadPrimaryList();
}

void CCategoryManager::FreeLists() {
    m_secondaryList.clear();
    m_primaryList.clear();
}

// Numbers the nodes from 1 and starts again whenever the primary changes. Rows with primaries 1,
// 1, 4 get the indexes 1, 2, 1, which are their rows in a combo that shows one primary's names
// below the "All Records Select" entry.
void CCategoryManager::LoadSecondaryList() {
    CVerbSet* set = m_secondarySet.get();
    if (!set || !set->IsOpen() || set->m_bEmpty) return;
    set->MoveFirst();
    m_loadIndex = 1;
    // Taken from the first row, so the first pass sees no change of primary; the empty check above
    // guarantees that there is such a row.
    qint32 runPrimary = set->m_primaryID;
    while (!set->IsEOF()) {
        if (set->m_primaryID != runPrimary) {
            m_loadIndex = 1;
            runPrimary = set->m_primaryID;
        }
        m_secondaryList.push_back(
            {m_loadIndex, set->m_primaryID, set->m_secondaryID, set->m_vName});
        set->MoveNext();
        ++m_loadIndex;
    }
}

// Starts at 0 because a primary combo has no extra first entry, so the node index is directly the
// combo row.
void CCategoryManager::LoadPrimaryList() {
    CNounSet* set = m_primarySet.get();
    if (!set || !set->IsOpen() || set->m_bEmpty) return;
    set->MoveFirst();
    m_loadIndex = 0;
    while (!set->IsEOF()) {
        m_primaryList.push_back({m_loadIndex, set->m_primaryID, 0, set->m_nName});
        set->MoveNext();
        ++m_loadIndex;
    }
}

// Adds to what the combo already holds, so callers clear it first. Names go in list order, which
// keeps the n-th name at row n, the node's index.
void CCategoryManager::fillSecondaryCombo() {
    QComboBox* box = secondaryCombo(m_bar);
    if (!box) return;
    const QSignalBlocker block(box);
    box->addItem(allRecordsSelect());
    for (const CategoryNode& n : m_secondaryList)
        if (n.primaryID == CurrentPrimaryID) box->addItem(n.name);
}

void CCategoryManager::fillPrimaryCombo() {
    QComboBox* box = primaryCombo(m_bar);
    if (!box) return;
    const QSignalBlocker block(box);
    for (const CategoryNode& n : m_primaryList) box->addItem(n.name);
}

void CCategoryManager::FillComboBoxes() {
    fillSecondaryCombo();
    fillPrimaryCombo();
}

// The combos are emptied and refilled before selecting, because clearing loses their current row.
// With no primary chosen yet, the category with id 1 is selected, provided the list has one.
void CCategoryManager::Refresh() {
    for (QComboBox* box : {secondaryCombo(m_bar), primaryCombo(m_bar)}) {
        if (!box) continue;
        const QSignalBlocker block(box);
        box->clear();
    }
    FillComboBoxes();
    SelectSecondaryById(CurrentSecondaryID);
    SelectPrimaryById(CurrentPrimaryID != 0 ? CurrentPrimaryID : 1);
}

// Needed after a change of primary, since the combo still shows the former primary's names. The
// secondary id should be set to 0 beforehand or belong to the new primary, otherwise no node
// matches and the selection fields stay as they were.
void CCategoryManager::RefreshSecondary() {
    if (QComboBox* box = secondaryCombo(m_bar)) {
        const QSignalBlocker block(box);
        box->clear();
    }
    fillSecondaryCombo();
    SelectSecondaryById(CurrentSecondaryID);
}

void CCategoryManager::RefreshPrimary() {
    if (QComboBox* box = primaryCombo(m_bar)) {
        const QSignalBlocker block(box);
        box->clear();
    }
    fillPrimaryCombo();
    SelectPrimaryById(CurrentPrimaryID != 0 ? CurrentPrimaryID : 1);
}

// The result points into m_secondaryList and is valid only until that list is changed or cleared.
const CategoryNode* CCategoryManager::secondaryOfCurrent(
    const std::function<bool(const CategoryNode&)>& match) const {
    for (const CategoryNode& n : m_secondaryList)
        if (n.primaryID == CurrentPrimaryID && match(n)) return &n;
    return nullptr;
}

const CategoryNode* CCategoryManager::primaryWhere(
    const std::function<bool(const CategoryNode&)>& match) const {
    for (const CategoryNode& n : m_primaryList)
        if (match(n)) return &n;
    return nullptr;
}

// Id 0 means no secondary filter and is handled first, since no node stands for "All Records
// Select". An id that is not under the current primary changes nothing.
void CCategoryManager::SelectSecondaryById(long id) {
    if (id == 0) {
        selectIn(secondaryCombo(m_bar), 0);
        CurrentSecondaryIndex = 0;
        CurrentSecondaryName = allRecordsSelect();
        CurrentSecondaryID = 0;
        return;
    }
    const CategoryNode* n =
        secondaryOfCurrent([id](const CategoryNode& c) { return c.secondaryID == id; });
    if (!n) return;
    selectIn(secondaryCombo(m_bar), n->index);
    CurrentSecondaryIndex = n->index;
    CurrentSecondaryName = n->name;
    CurrentSecondaryID = n->secondaryID;
}

// Leaves the secondary selection alone, so a caller that changes the primary has to reset the
// secondary itself.
void CCategoryManager::SelectPrimaryById(long id) {
    const CategoryNode* n = primaryWhere([id](const CategoryNode& c) { return c.primaryID == id; });
    if (!n) return;
    selectIn(primaryCombo(m_bar), n->index);
    CurrentPrimaryIndex = n->index;
    CurrentPrimaryName = n->name;
    CurrentPrimaryID = n->primaryID;
}

// Unlike selection by id, this does not move the combo; it only brings the current fields in line
// with a given row.
void CCategoryManager::SelectSecondaryByIndex(long position) {
    if (position == 0) {
        CurrentSecondaryIndex = 0;
        CurrentSecondaryName = allRecordsSelect();
        CurrentSecondaryID = 0;
        return;
    }
    const CategoryNode* n =
        secondaryOfCurrent([position](const CategoryNode& c) { return c.index == position; });
    if (!n) return;
    CurrentSecondaryIndex = n->index;
    CurrentSecondaryName = n->name;
    CurrentSecondaryID = n->secondaryID;
}

void CCategoryManager::SelectPrimaryByIndex(long position) {
    const CategoryNode* n =
        primaryWhere([position](const CategoryNode& c) { return c.index == position; });
    if (!n) return;
    CurrentPrimaryIndex = n->index;
    CurrentPrimaryName = n->name;
    CurrentPrimaryID = n->primaryID;
}

// Appends, so the caller clears the box. With primary 0 only the "All Records Select" entry
// appears.
void CCategoryManager::FillSecondaryListBox(QListWidget* listBox) const {
    if (!listBox) return;
    const QSignalBlocker block(listBox);
    listBox->addItem(allRecordsSelect());
    if (CurrentPrimaryID == 0) return;
    for (const CategoryNode& n : m_secondaryList)
        if (n.primaryID == CurrentPrimaryID) listBox->addItem(n.name);
}

void CCategoryManager::FillPrimaryListBox(QListWidget* listBox) const {
    if (!listBox) return;
    const QSignalBlocker block(listBox);
    for (const CategoryNode& n : m_primaryList) listBox->addItem(n.name);
}

// Renews the rows of an open set. After a failure the user is told and the empty flag keeps its
// former value, and the node lists are not rebuilt in either case.
void CCategoryManager::requery(mv::db::RecordSet& set, bool& emptyFlag) {
    if (!set.CanRestart() || !set.Requery()) {
        mv::gui::MessageService::current().showId(IDS_REQUERY_FAILED,
                                                  mv::gui::MB_OK | mv::gui::MB_ICONSTOP);
        return;
    }
    emptyFlag = isEmptySet(set);
}

void CCategoryManager::RequeryPrimary() {
    if (m_primarySet) requery(*m_primarySet, m_primarySet->m_bEmpty);
}

void CCategoryManager::RequerySecondary() {
    if (m_secondarySet) requery(*m_secondarySet, m_secondarySet->m_bEmpty);
}

// A result of 0 can mean the "All Records Select" row or a row that does not exist.
long CCategoryManager::SecondaryIdAt(long position) const {
    if (position == 0) return 0;
    const CategoryNode* n =
        secondaryOfCurrent([position](const CategoryNode& c) { return c.index == position; });
    return n ? n->secondaryID : 0;
}

// The comparison is exact, including case. The same name under another primary is not found.
long CCategoryManager::SecondaryIdByName(const QString& name) const {
    const CategoryNode* n =
        secondaryOfCurrent([&name](const CategoryNode& c) { return c.name == name; });
    return n ? n->secondaryID : 0;
}

QString CCategoryManager::SecondaryName(long secondaryId) const {
    const CategoryNode* n = secondaryOfCurrent(
        [secondaryId](const CategoryNode& c) { return c.secondaryID == secondaryId; });
    return n ? n->name : QString();
}

long CCategoryManager::PrimaryIdAt(long position) const {
    const CategoryNode* n =
        primaryWhere([position](const CategoryNode& c) { return c.index == position; });
    return n ? n->primaryID : 0;
}

long CCategoryManager::PrimaryIdByName(const QString& name) const {
    const CategoryNode* n = primaryWhere([&name](const CategoryNode& c) { return c.name == name; });
    return n ? n->primaryID : 0;
}

// Not found is -1 here because 0 is the position of the first primary.
long CCategoryManager::PrimaryIndexOf(long primaryId) const {
    const CategoryNode* n =
        primaryWhere([primaryId](const CategoryNode& c) { return c.primaryID == primaryId; });
    return n ? n->index : -1;
}

QString CCategoryManager::PrimaryName(long primaryId) const {
    const CategoryNode* n =
        primaryWhere([primaryId](const CategoryNode& c) { return c.primaryID == primaryId; });
    return n ? n->name : QString();
}
