/*
 * Sets up the journal view for the NotePad table. NotepadModule describes the table and names the
 * globals that hold its current record, sort and list style; the constructors pass this with a new
 * CalendarSet to CJournalView.
 */
#include "journals/CNotepadView.h"

#include "data/CalendarSet.h"
#include "data/CounterIndex.h"
#include "data/CurrentIds.h"
#include "ui/AppState.h"

namespace {

// These point into the set's own members, so they are valid only as long as the set lives.
CJournalView::JournalFields fieldsOf(CalendarSet* s) {
    return {&s->m_cID, &s->m_date, &s->m_title, &s->m_memo, &s->m_bEmpty};
}

}  // namespace

CJournalView::JournalModule CNotepadView::NotepadModule() {
    JournalModule m;
    m.moduleId = kModuleId;
    m.counterIndex = mv::data::kCounterNotePad;
    m.nameString = kTitleString;
    m.firstHeader = QStringLiteral("Notepad Calendar Subject");
    m.openSql = QStringLiteral("SELECT * FROM [NotePad]");
    m.dateSort = QStringLiteral("[date]");
    m.printCommand = kPrintCommand;
    m.currentId = &CurrentNotepadID;
    m.currentTitle = &CurrentNotepadTitle;
    m.currentDate = &CurrentNotepadDate;
    m.sort = &NotepadSort;
    m.listStyle = &NotepadListStyle;
    return m;
}

CNotepadView::CNotepadView(QWidget* parent)
    : CNotepadView(new CalendarSet(CurrentDatabase), parent) {}

// The set is created before this constructor runs because the base needs it twice, as owner and
// for the field pointers.
CNotepadView::CNotepadView(CalendarSet* set, QWidget* parent)
    : CJournalView(NotepadModule(), std::unique_ptr<mv::db::RecordSet>(set), fieldsOf(set), parent),
      m_set(set) {}

void CNotepadView::DeleteCurrentRecord() { m_set->DeleteNote(); }
