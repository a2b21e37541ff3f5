/*
 * Sets the shared journal view up for the Calls table, narrowed to one address-book entry. The
 * base works through the pointers it is given here, to the set's fields and to the globals of the
 * current call, while the overrides bring CurrentEntryID into the filter, the save and the reopen.
 */
#include "journals/CCallView.h"

#include "categories/CategoryFilters.h"
#include "data/CCallSet.h"
#include "data/CounterIndex.h"
#include "data/CurrentIds.h"
#include "journals/CJournalViewShared.h"
#include "ui/AppState.h"

using namespace mv::journals;

CJournalView::JournalModule CCallView::CallModule() {
    JournalModule m;
    m.moduleId = kModuleId;
    m.counterIndex = mv::data::kCounterCalls;
    m.nameString = kTitleString;
    m.firstHeader = QStringLiteral("Communications Calendar Subject");
    m.openSql = QStringLiteral("SELECT * FROM [Calls]");
    m.dateSort = QStringLiteral("[callDate]");
    m.memoColumn = QStringLiteral("callNote");
    m.printCommand = kPrintCommand;
    m.currentId = &CurrentCallID;
    m.currentTitle = &CurrentCallTitle;
    m.currentDate = &CurrentCallDate;
    m.sort = &CallSort;
    m.listStyle = &CallListStyle;
    return m;
}

CCallView::CCallView(QWidget* parent) : CCallView(new CCallSet(CurrentDatabase), parent) {}

CCallView::CCallView(CCallSet* set, QWidget* parent)
    : CJournalView(CallModule(), std::unique_ptr<mv::db::RecordSet>(set),
                   {&set->m_cID, &set->m_callDate, &set->m_title, &set->m_callNote, &set->m_bEmpty},
                   parent),
      m_set(set) {}

// Read anew at each call, so a changed CurrentEntryID shows at the next requery, and
// ListSavedRecord in the base sees that the set's filter is out of date.
QString CCallView::FilterClause() const { return CommunicationsCategoryFilterFor(CurrentEntryID); }

QString CCallView::RecordWindowTitle() const {
    return QStringLiteral("%1 %2 %3, %4")
        .arg(str(kTitleString), str(IDS_RECORD_WORD), QString::number(CurrentCallID), OwnerName);
}

QString CCallView::EmptyWindowTitle() const {
    return QStringLiteral("%1: %2").arg(str(kTitleString), OwnerName);
}

// Every save, of a new or of an edited record, files it under the current entry.
void CCallView::ExchangeExtraOnSave() { m_set->m_ownerID = qint32(CurrentEntryID); }

void CCallView::DeleteCurrentRecord() { m_set->DeleteCurrent(); }

// The entry's condition alone, where the base returns the set's present filter: for entry 12 it
// gives "[ownerID] = 12".
QString CCallView::ReopenFilter() const {
    return QString::asprintf("[ownerID] = %ld", CurrentEntryID);
}
