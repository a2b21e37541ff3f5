#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "data/ModuleTable.h"

class CCounterSet;
class CNounFarmSet;
class CNounSet;
class CVerbFarmSet;
class CVerbSet;
class ICategoryBar;
class QListWidget;

namespace mv::db {
class RecordSet;
}

// The constant first entry of every secondary list: no secondary filter (id 0).
inline constexpr const char* kAllRecordsSelect = "All Records Select";

// One category of a manager's list. Secondary lists number their nodes from 1 within each
// primary (position 0 of a secondary list is "All Records Select"); primary lists from 0.
struct CategoryNode {
    qint32 index = 0;
    qint32 primaryID = 0;
    qint32 secondaryID = 0;  // secondary lists only
    QString name;
};

// One module's primary and secondary categories, its current category filter, and the
// category bar's two lists while the module is active.
class CCategoryManager {
public:
    CCategoryManager();
    ~CCategoryManager();
    CCategoryManager(const CCategoryManager&) = delete;
    CCategoryManager& operator=(const CCategoryManager&) = delete;

    // Opens the module's category sets on the document's connection (CurrentDatabase) and
    // takes the installed category bar. A set that cannot be opened is reported and counts
    // as empty. From the first Init on, the managers are the data layer's category context.
    void Init(int moduleId);
    void Load();
    void FreeLists();
    void LoadSecondaryList();
    void LoadPrimaryList();

    void FillComboBoxes();
    void Refresh();
    void RefreshSecondary();
    void RefreshPrimary();

    void SelectSecondaryById(long id);
    void SelectPrimaryById(long id);
    void SelectSecondaryByIndex(long position);
    void SelectPrimaryByIndex(long position);

    void FillSecondaryListBox(QListWidget* listBox) const;
    void FillPrimaryListBox(QListWidget* listBox) const;

    void RequeryPrimary();
    void RequerySecondary();

    // Lookups give the first match in list order; not found: 0 for an id, -1 for a
    // position, "" for a name. Secondary lookups search the current primary's nodes only.
    long SecondaryIdAt(long position) const;
    long SecondaryIdByName(const QString& name) const;
    QString SecondaryName(long secondaryId) const;
    long PrimaryIdAt(long position) const;
    long PrimaryIdByName(const QString& name) const;
    long PrimaryIndexOf(long primaryId) const;
    QString PrimaryName(long primaryId) const;

    // Category editing: each asks for a name or a confirmation, writes the change at once,
    // rebuilds the list concerned, refills the category bar's list and gives a result code of
    // CategoryEdit (categories/CategoryIds.h). Positions are those of the pages' list 1311.
    long AddSecondary();
    long DeleteSecondary(long position);
    long RenameSecondary(long position);
    long AddPrimary();
    long DeletePrimary(long position);
    long RenamePrimary(long position);

    const std::vector<CategoryNode>& SecondaryNodes() const { return m_secondaryList; }
    const std::vector<CategoryNode>& PrimaryNodes() const { return m_primaryList; }
    CVerbSet* SecondarySet() const { return m_secondarySet.get(); }
    CNounSet* PrimarySet() const { return m_primarySet.get(); }
    ICategoryBar* Bar() const { return m_bar; }

    qint32 ModuleID = 0;
    qint32 CurrentSecondaryID = 0;
    qint32 CurrentPrimaryID = 0;
    qint32 CurrentSecondaryIndex = 0;
    qint32 CurrentPrimaryIndex = 0;
    QString CurrentSecondaryName;
    QString CurrentPrimaryName;

private:
    void fillSecondaryCombo();
    void fillPrimaryCombo();
    void requery(mv::db::RecordSet& set, bool& emptyFlag);
    const CategoryNode* secondaryOfCurrent(
        const std::function<bool(const CategoryNode&)>& match) const;
    const CategoryNode* primaryWhere(const std::function<bool(const CategoryNode&)>& match) const;

    // Category editing (CCategoryEditing.cpp).
    long addCategory(bool primary);
    bool moveToSecondary(long id);
    bool moveToPrimary(long id);
    const CategoryNode* primaryAt(long position) const;
    void reloadSecondaryList();
    void reloadPrimaryList();
    bool openCounterSet();
    void closeTemporarySets();

    std::unique_ptr<CVerbSet> m_secondarySet;
    std::unique_ptr<CNounSet> m_primarySet;
    // Only while a category is deleted or added.
    std::unique_ptr<CVerbFarmSet> m_tempSecondaryRelation;
    std::unique_ptr<CNounFarmSet> m_tempPrimaryRelation;
    std::unique_ptr<CCounterSet> m_counterSet;
    ICategoryBar* m_bar = nullptr;
    qint32 m_loadIndex = 0;
    std::vector<CategoryNode> m_secondaryList;
    std::vector<CategoryNode> m_primaryList;
};

// The modules that have a manager, in the order the managers are built.
inline constexpr auto kCategoryModules =
    mv::data::ModulesWith<&mv::data::ModuleTraits::hasCategories>();

// One manager per module of kCategoryModules, in that order; they live as long as the program.
extern CCategoryManager CategoryManagers[kCategoryModules.size()];

// The manager of a module id; nullptr for modules without categories (0, 5, ...).
CCategoryManager* CategoryManagerForModule(int moduleId);

// The frame's category bar, which Init hands to the managers (not owned; null: the managers
// keep their lists and ids but fill no widgets). Install it before ReloadCategoryManagers.
void SetCategoryBar(ICategoryBar* bar);

// The module id of ActiveModuleView, 0 when there is none.
int ActiveCategoryModule();
// The manager of the active module, or nullptr.
CCategoryManager* ActiveCategoryManager();
