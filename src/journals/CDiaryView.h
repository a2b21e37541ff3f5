#pragma once

#include "journals/CJournalView.h"

class CDiarySet;

// The diary (module 7): dated entries in table Diary, ids from counter 10. Undo also follows
// the title edit, and a year change while an entry is added leaves the entry pending.
class CDiaryView : public CJournalView {
    Q_OBJECT
public:
    static constexpr int kModuleId = 7;
    static constexpr int kTitleString = 59668;
    static constexpr int kPrintCommand = 33079;

    // The view's sets are made on CurrentDatabase.
    explicit CDiaryView(QWidget* parent = nullptr);

    CDiarySet* Set() const { return m_set; }
    static JournalModule DiaryModule();

protected:
    void DeleteCurrentRecord() override;
    bool SavesPendingOnYearChange() const override { return false; }
    bool UndoEnabled() const override { return IsChanged(); }

private:
    CDiaryView(CDiarySet* set, QWidget* parent);

    CDiarySet* m_set;  // owned by the base
};
