#include "calendar/CApptView.h"

#include <QAbstractItemView>
#include <QLocale>
#include <QPushButton>

#include "calendar/CApptViewShared.h"
#include "categories/CCategoryManager.h"
#include "categories/CategoryFilters.h"
#include "data/CApptSet.h"
#include "data/CCounterSet.h"
#include "data/CNounFarmSet.h"
#include "data/CVerbFarmSet.h"
#include "data/CurrentIds.h"
#include "data/Schema.h"
#include "platform/core/Clock.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/CommandRouter.h"
#include "ui/AppState.h"
#include "ui/CMSFlexGrid.h"
#include "ui/CMsacal70.h"

// Construction, the record sets, the list rows, the grid and its exchange, and the day shown.

using mv::db::RecordSet;
using mv::gui::ResourceBundle;
using namespace mv::calendar;
namespace gui = mv::gui;

namespace {

constexpr int kSlots = mv::data::kApptSlots;
constexpr int kSlotWidth = mv::data::kTextWidth;

// Trailing white space, as the slots have always been trimmed before they are counted.
QString trimmedRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return n == s.size() ? s : s.left(n);
}

bool filled(const QString& s) {
    for (qsizetype i = s.size(); i > 0; --i)
        if (!s.at(i - 1).isSpace()) return true;
    return false;
}

}  // namespace

// The list's texts come from the set's keyset, read for the rows the list shows: row i is the
// i-th record of the set. The first column counts the filled slots of the row as stored.
class CApptView::RowSource : public gui::ItemSource {
public:
    explicit RowSource(RecordSet* set) : m_set(set) {}
    QString itemText(int item, int subItem) const override {
        const std::vector<QVariant>* row = nullptr;
        try {
            row = m_set->PeekRow(item);
        } catch (const mv::db::DbError&) {
            // Painting goes on; the error shows at the next move of the set.
        }
        if (!row || row->size() < 2) return {};
        int count = 0;
        if (subItem == 0)
            for (size_t k = 2; k < row->size(); ++k) count += filled(row->at(k).toString()) ? 1 : 0;
        return RowText(subItem, row->at(0).toInt(), row->at(1).toDateTime().date(), count);
    }

private:
    RecordSet* m_set;
};

CApptView::CApptView(QWidget* parent) : CMVView(160, parent) {
    RecordPosition = 1;
    m_pSet = std::make_unique<CApptSet>(CurrentDatabase);

    m_wndList = new gui::ListView(this);
    m_wndList->setObjectName(QString::number(ApptCtl::List));
    m_wndList->setAccessibleName(tr("Day records"));
    m_rowSource = std::make_unique<RowSource>(m_pSet.get());
    m_wndList->setItemSource(m_rowSource.get());
    for (auto* view : m_wndList->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
        view->setAccessibleName(tr("Day records"));
    m_wndCalendar = new CMsacal70(this);
    m_wndCalendar->setObjectName(QString::number(ApptCtl::Calendar));
    m_wndCalendar->setAccessibleName(tr("Calendar"));
    m_wndGrid = new CMSFlexGrid(this);
    m_wndGrid->setObjectName(QString::number(ApptCtl::Grid));
    m_wndGrid->setAccessibleName(tr("Half hours of the day"));
    m_wndGrid->SetRows(kGridRows);
    m_wndGrid->SetCols(kGridCols);
    // The template's New button; the layout leaves it out of sight, its command is on the menu.
    m_wndNew = new QPushButton(this);
    m_wndNew->setObjectName(QString::number(ApptCtl::NewButton));
    m_wndNew->setAccessibleName(tr("New"));
    m_wndNew->hide();

    connect(m_wndCalendar, &CMsacal70::click, this, guarded([this] { OnCalendarClick(); }));
    connect(m_wndCalendar, &CMsacal70::event3, this, guarded([this] { OnCalendarEvent3(); }));
    connect(m_wndCalendar, &CMsacal70::event4, this, guarded([this] { OnCalendarEvent4(); }));
    connect(m_wndGrid, &CMSFlexGrid::click, this, guarded([this] { OnGridClick(); }));
    connect(m_wndList, &gui::ListView::itemChanged, this,
            guarded([this](int item, unsigned o, unsigned n) { OnItemChanged(item, o, n); }));
    connect(m_wndList, &gui::ListView::columnClick, this,
            guarded([this](int column) { OnColumnClick(column); }));
    connect(m_wndNew, &QPushButton::clicked, this, guarded([this](bool) { OnCalendarClick(); }));

    InstallEditCommands();
    InstallNavCommands();
    InstallFindCommands();
    InstallClipboardCommands();
    InstallReportCommands();
}

CApptView::~CApptView() {
    m_wndList->setItemSource(nullptr);
    for (RecordSet* s :
         {static_cast<RecordSet*>(m_pSet.get()), static_cast<RecordSet*>(m_pCounterSet.get()),
          static_cast<RecordSet*>(m_pVerbFarmSet.get()),
          static_cast<RecordSet*>(m_pNounFarmSet.get())}) {
        if (s && s->IsOpen()) s->Close();
    }
}

RecordSet* CApptView::OnGetRecordset() { return m_pSet.get(); }
RecordSet* CApptView::GetRecordset() { return m_pSet.get(); }
bool CApptView::IsEmpty() { return m_pSet->m_bEmpty; }

bool CApptView::NotAddingOrFinding() { return EditMode != EditAdding && EditMode != EditFind; }

// --- the grid's mapping ----------------------------------------------------------------

int CApptView::SlotOfCell(int row, int col) {
    if (row < 1 || row > 24 || col < 1 || col > 2) return -1;
    const int hour = (row + 5) % 24;
    return 2 * hour + (col - 1);
}

int CApptView::RowOfSlot(int slot) { return (slot / 2 + 18) % 24 + 1; }

QString CApptView::HourLabel(int row) {
    const int hour = (row + 5) % 24;
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1 %2").arg(twelve).arg(hour < 12 ? QLatin1String("AM")
                                                             : QLatin1String("PM"));
}

// --- record sets -----------------------------------------------------------------------

void CApptView::OnInitialUpdate() {
    WaitCursor wait;
    const long remembered = CurrentApptID;
    EditMode = EditNone;
    if (CCategoryManager* manager = CategoryManagerForModule(kModuleId)) manager->Refresh();
    OpenRecordsets();
    m_wndList->setViewStyle(ApptListStyle & 3);
    m_wndList->setExtendedStyle(gui::LVS_EX_GRIDLINES | gui::LVS_EX_FULLROWSELECT);
    m_largeImages = gui::ImageList{QSize(32, 32), {}};
    m_smallImages = gui::ImageList{QSize(16, 16), {}};
    for (int icon : {120, 129}) {
        m_largeImages.add(ResourceBundle::icon(icon));
        m_smallImages.add(ResourceBundle::icon(icon));
    }
    m_wndList->setImageList(m_largeImages, gui::LVSIL_NORMAL);
    m_wndList->setImageList(m_smallImages, gui::LVSIL_SMALL);
    m_wndList->appendColumns({{QStringLiteral("Appointment Calendar"), gui::LVCFMT_LEFT, 200},
                              {QStringLiteral("ID"), gui::LVCFMT_LEFT, 50},
                              {QStringLiteral("Day"), gui::LVCFMT_LEFT, 50},
                              {QStringLiteral("Month"), gui::LVCFMT_LEFT, 100},
                              {QStringLiteral("Year"), gui::LVCFMT_LEFT, 50},
                              {QStringLiteral("DOW"), gui::LVCFMT_LEFT, 100}});
    ApplyFont(0);
    ApplyColors();
    if (remembered != 0) CurrentApptID = remembered;
    m_wndGrid->SetTextMatrix(0, 0, str(IDS_GRID_HOUR));
    m_wndGrid->SetTextMatrix(0, 1, str(IDS_GRID_ON_THE_HOUR));
    m_wndGrid->SetTextMatrix(0, 2, str(IDS_GRID_HALF_PAST));
    for (int r = 1; r < kGridRows; ++r) m_wndGrid->SetTextMatrix(r, 0, HourLabel(r));
    showCalendarDate(CurrentApptDate);
    if (m_pSet->m_bEmpty) {
        ClearSlots();
    } else {
        m_wndList->setFocus();
        FillList();
        LoadSelected();
        // Arranging lays out icons only; the details and list styles have none to place.
        if (m_wndList->viewStyle() == gui::LVS_ICON || m_wndList->viewStyle() == gui::LVS_SMALLICON)
            m_wndList->arrange(gui::LVA_ALIGNLEFT);
        holdForEditing();
    }
}

void CApptView::OpenRecordsets() {
    mv::db::Database* db = m_pSet->m_pDatabase;
    const CCategoryManager* manager = CategoryManagerForModule(kModuleId);
    const long primary = manager ? manager->CurrentPrimaryID : 0;

    // No set of the view is walked row by row: the main set reads only its keys when it
    // opens; the relation sets serve their statements and read keys only if asked for rows.
    m_pVerbFarmSet = std::make_unique<CVerbFarmSet>(db);
    m_pVerbFarmSet->m_bKeysOnly = true;
    m_pVerbFarmSet->m_bKeysWhenUsed = true;
    m_pVerbFarmSet->m_strFilter =
        QString::asprintf("[primaryID] = %ld AND [dialogID] = %ld", primary, long(kModuleId));
    m_pVerbFarmSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Secondary_Relation]"));
    m_pNounFarmSet = std::make_unique<CNounFarmSet>(db);
    m_pNounFarmSet->m_bKeysOnly = true;
    m_pNounFarmSet->m_bKeysWhenUsed = true;
    m_pNounFarmSet->m_strFilter = QString::asprintf("[dialogID] = %ld", long(kModuleId));
    m_pNounFarmSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Primary_Relation]"));
    m_pCounterSet = std::make_unique<CCounterSet>(db);
    m_pCounterSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));

    ApptSort = QStringLiteral("[date]");
    BuildFilter();
    m_pSet->m_bKeysOnly = true;
    QStringList peek{QStringLiteral("cID"), QStringLiteral("date")};
    for (int k = 0; k < kSlots; ++k) peek << mv::data::ApptSlotColumn(k);
    m_pSet->SetPeekColumns(peek);
    m_pSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Appt]"));
    if (m_pSet->IsBOF()) {
        EnterEmptyState();
    } else {
        // The record position is written once the list is filled: FillList counts every row
        // of the keyset, so a recount here would read the table for nothing.
        m_pSet->m_bEmpty = false;
    }
}

void CApptView::BuildFilter() {
    m_pSet->m_strFilter = ViewCategoryFilterFor(kModuleId);
    m_pSet->m_strSort = ApptSort;
}

void CApptView::Requery() {
    // The requery moves the set: a changed day is offered for saving first, or its changes
    // would go into whichever record the set lands on.
    if ((EditMode == EditAdding || EditMode == EditBrowsing) && m_bModified) SavePrompt();
    WaitCursor wait;
    BuildFilter();
    if (!m_pSet->CanRestart() || !m_pSet->Requery()) {
        wait.release();
        ask(IDS_REQUERY_FAILED, gui::MB_OK | gui::MB_ICONSTOP);
        // The list and the shown day stay as they were, and the day is held again: the failed
        // requery dropped its edit.
        if (EditMode == EditBrowsing) holdForEditing();
        return;
    }
    m_wndList->deleteAllItems();
    if (m_pSet->IsBOF()) {
        ClearSlots();
        m_pSet->m_bEmpty = true;
        EnterEmptyState();
        EditMode = EditNone;
    } else {
        m_pSet->m_bEmpty = false;
        // No recount: FillList counts every row and the position is written after it.
        FillList();
        LoadSelected();
        m_wndList->setFocus();
        holdForEditing();
    }
}

void CApptView::EnterEmptyState() {
    m_pSet->m_bEmpty = true;
    m_emptyHint.show = true;
    StartEmptyHint(m_emptyHint);
    setWindowTitleText(QStringLiteral("%1: %2").arg(str(kTitleString), str(IDS_NO_RECORDS)));
    ShowNoRecordPosition();
}

void CApptView::ResetModified(bool cancel) {
    if (cancel) m_pSet->CancelUpdate();
    m_bModified = false;
}

bool CApptView::SaveBeforeCategoryChange() {
    // A new day is filed under the categories it was started in.
    if (EditMode == EditAdding || EditMode == EditBrowsing) SavePrompt();
    return true;
}

void CApptView::OnBroadcast(int code) {
    switch (code) {
        case Broadcast::CategoryReset:
            // The view empties: a changed day is offered for saving first, as a module switch
            // offers it.
            if (EditMode == EditAdding || EditMode == EditBrowsing) {
                SavePrompt();
                ResetModified(true);
            }
            CurrentApptID = 0;
            m_pSet->m_bEmpty = true;
            m_wndList->deleteAllItems();
            ClearSlots();
            setWindowTitleText(
                QStringLiteral("%1: %2").arg(str(kTitleString), str(IDS_NO_RECORDS)));
            ShowNoRecordPosition();
            EditMode = EditNone;
            break;
        case Broadcast::Requery:
            Requery();
            break;
        default:
            break;
    }
}

// --- list rows -------------------------------------------------------------------------

QString CApptView::RowText(int column, qint32 id, const QDate& day, int filledSlots) {
    // Names in the C locale, as the list has always shown them.
    static const QLocale c = QLocale::c();
    switch (column) {
        case 0:
            return QStringLiteral("%1 %2").arg(filledSlots).arg(str(IDS_SLOTS_WORD));
        case 1:
            return QString::number(id);
        case 2:
            return QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0'));
        case 3:
            return c.monthName(day.month());
        case 4:
            return QString::number(day.year());
        case 5:
            return c.dayName(day.dayOfWeek());
        default:
            return {};
    }
}

QStringList CApptView::RowTexts() const {
    int count = 0;
    for (const QString& s : m_pSet->m_slot) count += filled(s) ? 1 : 0;
    QStringList texts;
    for (int c = 0; c < 6; ++c) texts << RowText(c, m_pSet->m_cID, m_pSet->m_date.date(), count);
    return texts;
}

void CApptView::FillList() {
    // One row per record of the keyset, its texts read when the list shows it; the count is
    // the keyset's, as a walk over every row would leave it.
    m_wndList->setItemCount(int(m_pSet->GetKeyCount()));
    m_pSet->CountAllRows();
    const long remembered = CurrentApptID != 0 ? m_pSet->FindRow("cID", CurrentApptID) : -1;
    m_pSet->MoveFirst();
    if (remembered >= 0) {
        SelectRow(int(remembered));
        RecordPosition = int(remembered + 1);
        ShowRecordPosition(m_pSet.get(), false);
    } else {
        SelectRow(m_wndList->itemCount() - 1);
    }
}

bool CApptView::ListSavedDay() {
    // The new day is linked to the categories the filter was built from, so it passes the
    // filter as long as nothing has changed it since; then it takes its sorted place.
    if (m_pSet->m_strFilter != ViewCategoryFilterFor(kModuleId) || m_pSet->m_strSort != ApptSort)
        return false;
    const long row = m_pSet->AddToKeyset(m_pSet->LastAddedKey(), false);
    if (row < 0) return false;
    m_wndList->insertSourcedItem(int(row));
    SelectRow(int(row));
    ShowListAfterChange();
    return true;
}

bool CApptView::ListDeletedDay() {
    const long row = m_pSet->DropCurrentIfGone();
    if (row < 0) return false;
    m_wndList->deleteItem(int(row));
    if (m_pSet->GetKeyCount() == 0) {
        m_wndList->deleteAllItems();
        ClearSlots();
        EnterEmptyState();
        EditMode = EditNone;
        return true;
    }
    // The deleted day is not listed any more: as after a requery, the last row is shown.
    SelectRow(m_wndList->itemCount() - 1);
    ShowListAfterChange();
    return true;
}

void CApptView::ShowListAfterChange() {
    m_pSet->m_bEmpty = false;
    LoadSelected();
    m_wndList->setFocus();
    holdForEditing();
}

qint64 CApptView::rowId(int row) const {
    const std::vector<QVariant>* peek = m_pSet->PeekRow(row);
    return peek && !peek->empty() ? peek->front().toLongLong() : 0;
}

void CApptView::holdForEditing() {
    EditMode = EditBrowsing;
    if (m_pSet->GetEditMode() == RecordSet::noEditMode && !m_pSet->IsBOF() && !m_pSet->IsEOF())
        m_pSet->Edit();
}

void CApptView::SelectRow(int row) {
    m_nSelectedRow = row;
    // All state bits in the mask: the row is selected without the focus, so no load follows.
    m_wndList->setItemState(row, gui::LVIS_SELECTED, 0xFF);
    m_wndList->ensureVisible(row, true);
}

void CApptView::OnItemChanged(int, unsigned oldState, unsigned newState) {
    if (oldState == 0 && newState == (gui::LVIS_SELECTED | gui::LVIS_FOCUSED)) LoadSelected();
}

void CApptView::LoadSelected() {
    if (m_pSet->m_bEmpty) return;
    int row = m_wndList->firstSelectedItem();
    if (row < 0) return;
    if (m_bModified) {
        // Saving a new day inserts its row and may move the one asked for: that day is found
        // again by its id, and the list then marks the row that is shown.
        const qint64 id = rowId(row);
        SavePrompt();
        if (m_pSet->m_bEmpty) return;
        row = id != 0 ? int(m_pSet->FindRow("cID", id)) : -1;
        if (row < 0) row = m_wndList->firstSelectedItem();
        if (row < 0) return;
        SelectRow(row);
    }
    m_nSelectedRow = row;
    RecordPosition = row + 1;
    ShowRecordPosition(m_pSet.get(), false);
    m_pSet->MoveFirst();
    m_pSet->Move(row);
    ShowDay();
}

// --- the day shown ---------------------------------------------------------------------

void CApptView::ShowDay() {
    UpdateData(false);
    holdForEditing();
    CurrentApptDate = m_pSet->m_date;
    showCalendarDate(CurrentApptDate);
    CurrentApptID = m_pSet->m_cID;
    CurrentApptTitle = QStringLiteral("%1, %2 %3")
                           .arg(m_pSet->m_date.toString(QStringLiteral("MM/dd/yyyy")))
                           .arg(CountSlots())
                           .arg(str(IDS_SLOTS_WORD));
    setWindowTitleText(QStringLiteral("%1 %2 %3, %4")
                           .arg(str(kTitleString), str(IDS_RECORD_WORD),
                                QString::number(CurrentApptID), CurrentApptTitle));
}

int CApptView::CountSlots() {
    int count = 0;
    for (QString& slot : m_pSet->m_slot) {
        slot = trimmedRight(slot);
        if (!slot.isEmpty()) ++count;
    }
    return count;
}

void CApptView::ClearSlots() {
    for (QString& slot : m_pSet->m_slot) slot.clear();
    UpdateData(false);
}

void CApptView::DoDataExchange(bool save) {
    WaitCursor wait;
    setPane(0, str(IDS_LOADING));
    m_bExchangeFailed = false;
    // The grid shows the slots in both directions; it never gives text back.
    for (int r = 1; r < kGridRows; ++r) {
        for (int c = 1; c <= 2; ++c) {
            const QString& slot = m_pSet->m_slot[SlotOfCell(r, c)];
            m_wndGrid->SetTextMatrix(r, c, slot);
            if (save && mv::db::TextWidth(slot) > kSlotWidth) {
                m_bExchangeFailed = true;
                return;
            }
        }
    }
    if (save) {
        setPane(0, str(IDS_TAKING_FIELDS));
        const QDate day = CurrentApptDate.date();
        m_pSet->m_date = dayWithTimeNow(day.year(), day.month(), day.day());
    }
    setPane(0, str(IDS_IDLE));
}

void CApptView::setWindowTitleText(const QString& title) { mv::ui::setFrameTitle(title); }

void CApptView::showCalendarDate(const QDateTime& when) {
    const QDate d = when.date();
    m_wndCalendar->SetYear(short(d.year()));
    m_wndCalendar->SetMonth(short(d.month()));
    m_wndCalendar->SetDay(short(d.day()));
}

QDateTime CApptView::dayWithTimeNow(int year, int month, int day) const {
    const QDateTime now = mv::core::Clock::current().Now();
    ScratchTime = now;
    ScratchTimeT = now.toSecsSinceEpoch();
    const QDate first(year, month, 1);
    const QDate date(year, month, qBound(1, day, first.isValid() ? first.daysInMonth() : 28));
    const QTime t = now.time();
    return QDateTime(date, QTime(t.hour(), t.minute(), t.second()));
}

QDateTime CApptView::savedDateFromCalendar() const {
    const QDate d = CurrentApptDate.date();
    const int y = m_wndCalendar->GetYear() ? m_wndCalendar->GetYear() : d.year();
    const int m = m_wndCalendar->GetMonth() ? m_wndCalendar->GetMonth() : d.month();
    const int day = m_wndCalendar->GetDay() ? m_wndCalendar->GetDay() : d.day();
    return dayWithTimeNow(y, m, day);
}
