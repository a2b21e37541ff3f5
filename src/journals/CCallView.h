#pragma once

#include "journals/CJournalView.h"

class CCallSet;

// The communications (module 6): the dated log of the current address-book entry
// (CurrentEntryID, named OwnerName) in table Calls, ids from counter 9. Every record listed,
// shown, saved and deleted is the entry's; the window titles name the entry, not the record.
// Undo also follows the title edit, and a year change while a record is added leaves it pending.
class CCallView : public CJournalView {
    Q_OBJECT
public:
    static constexpr int kModuleId = 6;
    static constexpr int kTitleString = 59667;
    static constexpr int kPrintCommand = 33076;

    // The view's sets are made on CurrentDatabase, for the entry current now.
    explicit CCallView(QWidget* parent = nullptr);

    CCallSet* Set() const { return m_set; }
    static JournalModule CallModule();

protected:
    QString FilterClause() const override;
    QString RecordWindowTitle() const override;
    QString EmptyWindowTitle() const override;
    void ExchangeExtraOnSave() override;
    void DeleteCurrentRecord() override;
    QString ReopenFilter() const override;
    bool SavesPendingOnYearChange() const override { return false; }
    bool UndoEnabled() const override { return IsChanged(); }

private:
    CCallView(CCallSet* set, QWidget* parent);

    CCallSet* m_set;  // owned by the base
};
