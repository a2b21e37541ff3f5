#pragma once

#include "journals/CJournalView.h"

class CalendarSet;

// The notepad (module 2): dated notes in table NotePad, ids from counter 7.
class CNotepadView : public CJournalView {
    Q_OBJECT
public:
    static constexpr int kModuleId = 2;
    static constexpr int kTitleString = 59666;
    static constexpr int kPrintCommand = 33032;

    // The view's sets are made on CurrentDatabase.
    explicit CNotepadView(QWidget* parent = nullptr);

    CalendarSet* Set() const { return m_set; }
    static JournalModule NotepadModule();

protected:
    void DeleteCurrentRecord() override;

private:
    CNotepadView(CalendarSet* set, QWidget* parent);

    CalendarSet* m_set;  // owned by the base
};
