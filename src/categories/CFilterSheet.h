#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class CCategoryManager;
class CNounFarmSet;
class CPPInfo;
class CVerbFarmSet;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace mv::db {
class RecordSet;
}

class CFilterSheet;

// A category page of the filter sheet: files the active module's current record (or every
// record its view shows) under the module's categories, removes filings, chooses the current
// category and adds, renames and deletes categories. It reaches the module only through the
// active view (CMVView: its module id, record set, emptiness and broadcasts) and the
// module's category manager, so it serves every category module alike.
class CPPCategoryPage : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Primary, Secondary };

    // The strings of the page's two lists.
    static constexpr int ListCategories = 1311;
    static constexpr int ListFiled = 1312;

    CPPCategoryPage(Kind kind, CFilterSheet* sheet);
    ~CPPCategoryPage() override;

    Kind PageKind() const { return m_kind; }

    // Called by the sheet: once when first shown, and at every showing.
    virtual void OnInitDialog();
    virtual bool OnSetActive();
    // OK and Apply both close the sheet.
    bool OnApply();
    // The sheet is going: the page's set is closed and, when the categories or the current
    // category changed, the active view is reset (broadcast 6).
    void OnDestroy();

    // The user's actions (buttons 1313 to 1317 and the double-clicks).
    void OnAdd();
    void OnRename();
    void OnDelete();
    void OnFile();
    void OnRemove();
    void OnDblClkCategories();
    void OnDblClkFiled();
    void OnSelChangeCategories();

    bool CategoriesChanged = false;
    bool RecordNotLinked = false;  // secondary page only
    bool Initialised() const { return m_initialised; }
    long RecordId() const { return m_recordId; }

    QListWidget* Categories() const { return m_list1311; }
    QListWidget* Filed() const { return m_list1312; }
    QPushButton* Button(int id) const;
    QCheckBox* EveryRecord() const { return m_every1348; }

private:
    bool isPrimary() const { return m_kind == Kind::Primary; }
    long module() const;
    long primary() const;
    mv::db::RecordSet* relation() const;
    void setRelationFilter(long owner);
    void requeryRelation();
    void fillCategories();
    void fillFiled();
    void setModified();
    void refileAfterChange();
    void showRecordButtons(bool show);
    bool fileCurrent(long id);
    void fileEvery(long id);
    void removeCurrent(long id);
    void removeEvery(long id);
    void applyViewFont();
    void applyColours();

    Kind m_kind;
    CFilterSheet* m_sheet;
    bool m_initialised = false;
    CCategoryManager* m_manager = nullptr;
    long m_recordId = 0;
    std::unique_ptr<CNounFarmSet> m_nounFarm;  // primary page
    std::unique_ptr<CVerbFarmSet> m_verbFarm;  // secondary page
    QListWidget* m_list1311 = nullptr;
    QListWidget* m_list1312 = nullptr;
    QPushButton* m_add1313 = nullptr;
    QPushButton* m_rename1314 = nullptr;
    QPushButton* m_delete1315 = nullptr;
    QPushButton* m_file1316 = nullptr;
    QPushButton* m_remove1317 = nullptr;
    QCheckBox* m_every1348 = nullptr;
    QLabel* m_label1329 = nullptr;
    QLabel* m_label1330 = nullptr;
};

class CPPPrimary : public CPPCategoryPage {
    Q_OBJECT
public:
    static constexpr int IDD = 387;
    explicit CPPPrimary(CFilterSheet* sheet) : CPPCategoryPage(Kind::Primary, sheet) {}
};

class CPPSecondary : public CPPCategoryPage {
    Q_OBJECT
public:
    static constexpr int IDD = 388;
    explicit CPPSecondary(CFilterSheet* sheet) : CPPCategoryPage(Kind::Secondary, sheet) {}
};

// The modal sheet of the primary, secondary and information pages. Everything the pages do is
// written at once; OK, Apply and Cancel all just close it.
class CFilterSheet : public QDialog {
    Q_OBJECT
public:
    // Command 33066 shows the secondary page first, every other the primary page.
    static constexpr int SecondaryPageCommand = 33066;

    CFilterSheet(const QString& caption, int commandId, QWidget* parent = nullptr,
                 int startPage = 0);
    ~CFilterSheet() override;

    CPPPrimary* PrimaryPage() const { return m_primary; }
    CPPSecondary* SecondaryPage() const { return m_secondary; }
    CPPInfo* InfoPage() const { return m_info; }
    QTabWidget* Tabs() const { return m_tabs; }
    // Shows page 0, 1 or 2 as the user's click on its tab does.
    void SetActivePage(int page);
    // The Apply button becomes available.
    void SetModified();
    QPushButton* ApplyButton() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void activate(int page);

    QTabWidget* m_tabs = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    CPPPrimary* m_primary = nullptr;
    CPPSecondary* m_secondary = nullptr;
    CPPInfo* m_info = nullptr;
    int m_startPage = 0;
};
