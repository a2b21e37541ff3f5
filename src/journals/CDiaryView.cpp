/*
 * Sets the shared journal view up for the Diary table. The filter and the window titles stay the
 * base's own, so what is supplied here is the module description, the set with its field
 * addresses, and the delete.
 */
#include "journals/CDiaryView.h"

#include "data/CDiarySet.h"
#include "data/CounterIndex.h"
#include "data/CurrentIds.h"
#include "ui/AppState.h"

CJournalView::JournalModule CDiaryView::DiaryModule() {
    JournalModule m;
    m.moduleId = kModuleId;
    m.counterIndex = mv::data::kCounterDiary;
    m.nameString = kTitleString;
    m.firstHeader = QStringLiteral("Diary Calendar Subject");
    // The first open takes the set's own table; the reopen after a delete names it.
    m.openWithDefaultSql = true;
    m.openSql = QStringLiteral("SELECT * FROM [Diary]");
    // Also gives the column the list rows read their day from: the base strips the brackets, so
    // "[date]" becomes "date".
    m.dateSort = QStringLiteral("[date]");
    m.printCommand = kPrintCommand;
    m.currentId = &CurrentDiaryID;
    m.currentTitle = &CurrentDiaryTitle;
    m.currentDate = &CurrentDiaryDate;
    m.sort = &DiarySort;
    m.listStyle = &DiaryListStyle;
    return m;
}

CDiaryView::CDiaryView(QWidget* parent) : CDiaryView(new CDiarySet(CurrentDatabase), parent) {}

// The base takes ownership of the set, so the field addresses and m_set hold as long as it does.
CDiaryView::CDiaryView(CDiarySet* set, QWidget* parent)
    : CJournalView(DiaryModule(), std::unique_ptr<mv::db::RecordSet>(set),
                   {&set->m_cID, &set->m_date, &set->m_title, &set->m_memo, &set->m_bEmpty},
                   parent),
      m_set(set) {}

void CDiaryView::DeleteCurrentRecord() { m_set->DeleteCurrent(); }
