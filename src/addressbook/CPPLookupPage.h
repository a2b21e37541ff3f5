#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class CPIMSet;
class CVeyOptions;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace mv::db {
class RecordSet;
}

// A page of the address-book options that keeps one lookup table of the address book (the
// states, the countries): a list of its names, an edit box and Add, Delete and Save. Every
// change is written at once, each one in one transaction; the address-book view hears of them
// when the sheet applies, or when it closes with changes not yet applied.
//
// The page reads its table only during an operation: the temporary set is made, used, closed
// and deleted within it, and is null in between.
class CPPLookupPage : public QWidget {
    Q_OBJECT
public:
    // What tells the two pages apart.
    struct Traits {
        int templateId;
        const char* table;       // "States"
        const char* sort;        // "[sName]"
        const char* idColumn;    // "stateID"
        const char* nameColumn;  // "sName"
        int listId, editId, addId, deleteId, saveId;
        long counter;                  // counter index of new ids
        int changedCode, deletedCode;  // broadcasts on apply
    };

    // One line of the list: its position and the row's id.
    struct IdEntry {
        int position = 0;
        long id = 0;
    };

    ~CPPLookupPage() override;

    // Called by the sheet the first time the page is shown.
    virtual void OnInitDialog();
    bool Initialised() const { return m_initialised; }
    // The sheet applies (OK or Apply): the active view is told that the list changed, or that
    // a row was deleted when one was since the page was made.
    bool OnApply();
    // Something was written since the last apply.
    bool HasUnappliedChanges() const { return m_bUnapplied; }

    void OnAdd();
    void OnDelete();
    void OnSave();
    void OnSelChange();
    // While the temporary set exists: save true takes the edit box into the row's name.
    void DoDataExchange(bool save);

    // The widest name the table's name column holds, in characters.
    int NameWidth() const;

    QListWidget* List() const { return m_list; }
    QLineEdit* NameEdit() const { return m_edit; }
    QPushButton* Button(int controlId) const;
    const std::vector<IdEntry>& Ids() const { return m_ids; }
    bool Deleted() const { return m_bDeleted; }
    mv::db::RecordSet* TempSet() const { return m_pTempSet.get(); }
    const Traits& PageTraits() const { return m_traits; }

protected:
    CPPLookupPage(const Traits& traits, CVeyOptions* sheet);

    // The page's record set, not yet opened.
    virtual std::unique_ptr<mv::db::RecordSet> MakeSet() const = 0;
    virtual qint32& RowId(mv::db::RecordSet& set) const = 0;
    virtual QString& RowName(mv::db::RecordSet& set) const = 0;
    // The columns of a new row besides its id and name.
    virtual void ClearOtherColumns(mv::db::RecordSet& set) const = 0;
    // Moves every address-book entry with the deleted row's id to the row with id 0.
    virtual int ReplaceInEntries(CPIMSet& entries, long id) const = 0;

    // The lines from the temporary set, with the id list.
    void FillList();

private:
    void openTempSet();
    void closeTempSet();
    bool requeryTempSet();
    void refill();
    // Positions the temporary set on the row with that id; false when it has none.
    bool moveToId(long id);
    long selectedId() const;
    void selectId(long id);
    // A name the column can hold and that is not empty; otherwise a message says why.
    bool nameAcceptable(const QString& name) const;
    // The row with id 0 stands for "none" in the entries; it is neither renamed nor deleted.
    bool refuseNoneRow(long id) const;
    void written();

    Traits m_traits;
    CVeyOptions* m_sheet;
    bool m_initialised = false;
    std::unique_ptr<mv::db::RecordSet> m_pTempSet;
    std::vector<IdEntry> m_ids;
    bool m_bDeleted = false;  // a row was deleted since the page was made; never reset
    bool m_bUnapplied = false;
    QListWidget* m_list = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_save = nullptr;
};

// The states page.
class CPPRegion : public CPPLookupPage {
    Q_OBJECT
public:
    static constexpr int IDD = 107;
    static const Traits kTraits;

    explicit CPPRegion(CVeyOptions* sheet);

    void OnAddRegion() { OnAdd(); }
    void OnDeleteRegion() { OnDelete(); }
    void OnSaveRegion() { OnSave(); }

protected:
    std::unique_ptr<mv::db::RecordSet> MakeSet() const override;
    qint32& RowId(mv::db::RecordSet& set) const override;
    QString& RowName(mv::db::RecordSet& set) const override;
    void ClearOtherColumns(mv::db::RecordSet& set) const override;
    int ReplaceInEntries(CPIMSet& entries, long id) const override;
};

// The countries page.
class CPPCountry : public CPPLookupPage {
    Q_OBJECT
public:
    static constexpr int IDD = 363;
    static const Traits kTraits;

    explicit CPPCountry(CVeyOptions* sheet);

    void OnAddCountry() { OnAdd(); }
    void OnDeleteCountry() { OnDelete(); }
    void OnSaveCountry() { OnSave(); }

protected:
    std::unique_ptr<mv::db::RecordSet> MakeSet() const override;
    qint32& RowId(mv::db::RecordSet& set) const override;
    QString& RowName(mv::db::RecordSet& set) const override;
    void ClearOtherColumns(mv::db::RecordSet& set) const override;
    int ReplaceInEntries(CPIMSet& entries, long id) const override;
};
