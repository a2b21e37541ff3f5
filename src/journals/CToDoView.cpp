#include "journals/CToDoView.h"

#include "data/CToDoSet.h"
#include "data/CounterIndex.h"
#include "data/CurrentIds.h"
#include "ui/AppState.h"

CJournalView::JournalModule CToDoView::ToDoModule() {
    JournalModule m;
    m.moduleId = kModuleId;
    m.counterIndex = mv::data::kCounterTodo;
    m.nameString = kTitleString;
    m.firstHeader = QStringLiteral("Things To Do Calendar Subject");
    m.openSql = QStringLiteral("SELECT * FROM [Todo]");
    m.dateSort = QStringLiteral("[date]");
    m.printCommand = kPrintCommand;
    m.currentId = &CurrentToDoID;
    m.currentTitle = &CurrentToDoTitle;
    m.currentDate = &CurrentToDoDate;
    // Pointers to globals: a sort or list style chosen in the view is written through them and so
    // outlives it.
    m.sort = &ToDoSort;
    m.listStyle = &ToDoListStyle;
    return m;
}

CToDoView::CToDoView(QWidget* parent) : CToDoView(new CToDoSet(CurrentDatabase), parent) {}

// The base takes ownership of the set; m_set only keeps the concrete type for DeleteCurrentRecord
// and must not be deleted here.
CToDoView::CToDoView(CToDoSet* set, QWidget* parent)
    : CJournalView(ToDoModule(), std::unique_ptr<mv::db::RecordSet>(set),
                   {&set->m_cID, &set->m_date, &set->m_title, &set->m_memo, &set->m_bEmpty},
                   parent),
      m_set(set) {}

void CToDoView::DeleteCurrentRecord() { m_set->DeleteCurrent(); }
