#pragma once

#include "journals/CJournalView.h"

class CToDoSet;

// The things to do (module 8): dated items in table Todo, ids from counter 11. Undo also
// follows the title edit, and a year change while an item is added leaves the item pending.
class CToDoView : public CJournalView {
    Q_OBJECT
public:
    static constexpr int kModuleId = 8;
    static constexpr int kTitleString = 59664;
    static constexpr int kPrintCommand = 33087;

    // The view's sets are made on CurrentDatabase.
    explicit CToDoView(QWidget* parent = nullptr);

    CToDoSet* Set() const { return m_set; }
    static JournalModule ToDoModule();

protected:
    void DeleteCurrentRecord() override;
    bool SavesPendingOnYearChange() const override { return false; }
    bool UndoEnabled() const override { return IsChanged(); }

private:
    CToDoView(CToDoSet* set, QWidget* parent);

    CToDoSet* m_set;  // owned by the base
};
