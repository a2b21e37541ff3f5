/*
 * Edits one lookup table through a list and an edit box, with the table-specific parts supplied by
 * Traits and a few virtual methods. Each operation opens m_pTempSet, writes inside a transaction,
 * requeries, rebuilds the list with m_ids, closes the set and then restores a selection. m_ids
 * links list rows to row ids and must be rebuilt together with the list. Writes only mark the page
 * as unapplied; OnApply later broadcasts to the active view, so a committed change outlives a
 * cancelled sheet.
 */
#include "addressbook/CPPLookupPage.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "addressbook/CVeyOptions.h"
#include "data/CCounterSet.h"
#include "data/CCountrySet.h"
#include "data/CPIMSet.h"
#include "data/CStateSet.h"
#include "data/CounterIndex.h"
#include "data/Schema.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"
#include "ui/StringIds.h"
#include "ui/ViewHelpers.h"
#include "ui/WaitCursor.h"

using mv::db::RecordSet;
using mv::ui::ask;
using mv::ui::guarded;
using mv::ui::str;
namespace gui = mv::gui;

namespace {

constexpr unsigned IDS_LOOKUP_NAME_EMPTY = 51610;
constexpr unsigned IDS_LOOKUP_NAME_TOO_LONG = 51611;
constexpr unsigned IDS_LOOKUP_NONE_ROW = 51612;

// A step of a write failed and has shown its own message.
struct StepReported {};

// Callers release their wait cursor before this, as the box waits for the user.
void showDriverError(const mv::db::DbError& e) {
    gui::MessageService::current().showText(e.text(), gui::MB_OK | gui::MB_ICONSTOP);
}

}  // namespace

// Builds the widgets only. The table cannot be read here, because MakeSet and the row accessors
// are pure virtual until the derived object exists; that waits for OnInitDialog.
CPPLookupPage::CPPLookupPage(const Traits& traits, CVeyOptions* sheet)
    : QWidget(nullptr), m_traits(traits), m_sheet(sheet) {
    setObjectName(QString::number(traits.templateId));
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(traits.listId));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(traits.editId));
    // No length limit on typing: a name too long for the column is refused with a message
    // when it is added or saved, never cut without a word.
    auto makeButton = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        b->setAccessibleName(text);
        return b;
    };
    m_add = makeButton(traits.addId, tr("Add"));
    m_delete = makeButton(traits.deleteId, tr("Delete"));
    m_save = makeButton(traits.saveId, tr("Save"));
    connect(m_add, &QPushButton::clicked, this, guarded([this](bool) { OnAdd(); }));
    connect(m_delete, &QPushButton::clicked, this, guarded([this](bool) { OnDelete(); }));
    connect(m_save, &QPushButton::clicked, this, guarded([this](bool) { OnSave(); }));
    // The user's choice of a line; lines selected by the page notify nothing.
    connect(m_list, &QListWidget::currentRowChanged, this, guarded([this](int) { OnSelChange(); }));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_list, 0, 0, 4, 1);
    grid->addWidget(m_edit, 4, 0);
    grid->addWidget(m_add, 0, 1);
    grid->addWidget(m_delete, 1, 1);
    grid->addWidget(m_save, 2, 1);
    grid->setRowStretch(3, 1);
}

// Covers a set left behind when an operation ended with an exception that it does not catch.
CPPLookupPage::~CPPLookupPage() { closeTempSet(); }

// The ids must be compared with this page's own traits, since the pages share numbers: 1343 is Add
// on the states page but Delete on the countries page. An unknown id gives null.
QPushButton* CPPLookupPage::Button(int controlId) const {
    if (controlId == m_traits.addId) return m_add;
    if (controlId == m_traits.deleteId) return m_delete;
    if (controlId == m_traits.saveId) return m_save;
    return nullptr;
}

// Looks the width up in the schema by table and column name, and falls back to the general text
// width when either is not found there.
int CPPLookupPage::NameWidth() const {
    if (const mv::data::TableDef* t = mv::data::FindTable(QLatin1String(m_traits.table)))
        for (const mv::data::ColumnDef& c : t->columns)
            if (c.name == QLatin1String(m_traits.nameColumn)) return c.width;
    return mv::data::kTextWidth;
}

// --- the temporary set -----------------------------------------------------------------

void CPPLookupPage::openTempSet() {
    // The sort has to be set before Open to take part in the query. If Open throws, m_pTempSet is
    // already non-null, which is why the callers' catch blocks call closeTempSet.
    m_pTempSet = MakeSet();
    m_pTempSet->m_strSort = QLatin1String(m_traits.sort);
    m_pTempSet->Open();
}

// Works in every state the set can be in: null, made but not opened, or open.
void CPPLookupPage::closeTempSet() {
    if (m_pTempSet && m_pTempSet->IsOpen()) m_pTempSet->Close();
    m_pTempSet.reset();
}

// Rereads the open set after a write, so that FillList sees new names in sorted order. On false
// the message has been shown and the caller leaves the old list standing, although the write is
// already committed.
bool CPPLookupPage::requeryTempSet() {
    if (m_pTempSet->CanRestart() && m_pTempSet->Requery()) return true;
    ask(IDS_REQUERY_FAILED, gui::MB_OK | gui::MB_ICONSTOP);
    return false;
}

void CPPLookupPage::FillList() {
    // Signals are blocked so that filling does not run OnSelChange and overwrite the edit box.
    const QSignalBlocker block(m_list);
    // With an empty table there is no row to move to; the list and m_ids stay as they are.
    if (m_pTempSet->IsBOF()) return;
    m_pTempSet->MoveFirst();
    for (int pos = 0; !m_pTempSet->IsEOF(); ++pos, m_pTempSet->MoveNext()) {
        // Position and item are added in the same pass, so entry n of m_ids describes row n of the
        // list. Callers must start with both empty, which refill sees to.
        m_ids.push_back({pos, long(RowId(*m_pTempSet))});
        // A list item shows its text as it is: no markup is read.
        m_list->addItem(RowName(*m_pTempSet));
    }
}

// Needs the temporary set open and requeried. The edit box keeps its text, since no selection
// signal gets out.
void CPPLookupPage::refill() {
    m_ids.clear();
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
    }
    FillList();
}

bool CPPLookupPage::moveToId(long id) {
    // FindRow's result is used as an offset from the first row: for 3, MoveFirst and then Move(3)
    // reach the fourth row, and for 0 MoveFirst is enough. A negative result means that no row has
    // the id.
    const long row = m_pTempSet->FindRow(m_traits.idColumn, id);
    if (row < 0) return false;
    m_pTempSet->MoveFirst();
    if (row > 0) m_pTempSet->Move(row);
    return !m_pTempSet->IsEOF();
}

// Gives -1 when no line is selected. Callers must test for less than 0 and not for 0, because 0 is
// the id of a real row.
long CPPLookupPage::selectedId() const {
    const int pos = m_list->currentRow();
    for (const IdEntry& e : m_ids)
        if (e.position == pos) return e.id;
    return -1;
}

// An id that is not in the list selects the first line, and an empty list gets no selection. The
// change is silent, so a caller that wants the edit box to follow must call OnSelChange itself.
void CPPLookupPage::selectId(long id) {
    int pos = 0;
    for (const IdEntry& e : m_ids)
        if (e.id == id) {
            pos = e.position;
            break;
        }
    const QSignalBlocker block(m_list);
    m_list->setCurrentRow(m_ids.empty() ? -1 : pos);
}

void CPPLookupPage::DoDataExchange(bool save) {
    if (!m_pTempSet) return;
    // RowName returns a reference to the set's field, so assigning to it fills the column that the
    // next Update writes. AddNew or Edit has to come first.
    if (save)
        RowName(*m_pTempSet) = m_edit->text();
    else
        m_edit->setText(RowName(*m_pTempSet));
}

// --- checks ----------------------------------------------------------------------------

bool CPPLookupPage::nameAcceptable(const QString& name) const {
    // Trimming serves this test only: blanks alone are refused, but " Ohio" is stored with its
    // leading space.
    if (name.trimmed().isEmpty()) {
        ask(IDS_LOOKUP_NAME_EMPTY, gui::MB_OK | gui::MB_ICONSTOP);
        return false;
    }
    const int width = NameWidth();
    const qsizetype n = mv::db::TextWidth(name);
    // A name exactly as wide as the column passes: at a width of 30, 30 is accepted and 31
    // refused, with both numbers put into the message.
    if (n > width) {
        gui::MessageService::current().show(IDS_LOOKUP_NAME_TOO_LONG,
                                            str(IDS_LOOKUP_NAME_TOO_LONG).arg(width).arg(n),
                                            gui::MB_OK | gui::MB_ICONSTOP);
        return false;
    }
    return true;
}

// True means refused and already reported, so the caller just returns. Deleted rows' entries are
// moved to id 0, so that row has to remain.
bool CPPLookupPage::refuseNoneRow(long id) const {
    if (id != 0) return false;
    ask(IDS_LOOKUP_NONE_ROW, gui::MB_OK | gui::MB_ICONSTOP);
    return true;
}

// Called once the transaction has gone through but before the requery, so a failed requery cannot
// lose the notice owed to the address book. The page also works without a sheet.
void CPPLookupPage::written() {
    m_bUnapplied = true;
    if (m_sheet) m_sheet->SetModified();
}

// --- the operations --------------------------------------------------------------------

void CPPLookupPage::OnInitDialog() {
    // Set before the read, so a failed first read is not repeated when the page is shown again.
    m_initialised = true;
    mv::ui::WaitCursor wait;
    if (ActiveModuleView && ActiveModuleView->HasViewFont()) {
        m_list->setFont(ActiveModuleView->ViewFont());
        m_edit->setFont(ActiveModuleView->ViewFont());
    }
    try {
        openTempSet();
        FillList();
    } catch (const mv::db::DbError& e) {
        closeTempSet();
        wait.release();
        showDriverError(e);
        return;
    }
    closeTempSet();
    // selectId notifies nothing, so OnSelChange is called by hand to put the first name into the
    // edit box.
    selectId(m_ids.empty() ? -1 : m_ids.front().id);
    OnSelChange();
    m_list->setFocus();
}

// Takes the name from the list item, because the temporary set is null between operations. Without
// a current row the edit box keeps what was typed.
void CPPLookupPage::OnSelChange() {
    const int pos = m_list->currentRow();
    if (pos < 0) return;
    m_edit->setText(m_list->item(pos)->text());
}

void CPPLookupPage::OnAdd() {
    const QString name = m_edit->text();
    if (!nameAcceptable(name)) return;
    mv::ui::WaitCursor wait;
    mv::db::Database* db = CurrentDatabase;
    // Lives outside the transaction because the new line is selected by this id after the list is
    // rebuilt.
    long id = CCounterSet::kNoId;
    try {
        openTempSet();
        // The id and the row are one step: a refused row gives its id back.
        db->Transaction([&] {
            CCounterSet counter(db);
            counter.m_bKeysWhenUsed = true;
            counter.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
            id = counter.GetNextId(m_traits.counter, true);
            counter.Close();
            // Leaving by exception is what makes the transaction fail; a plain return would let it
            // complete. The handler stays silent, as the message has been shown.
            if (id == CCounterSet::kNoId) throw StepReported{};
            m_pTempSet->AddNew();
            DoDataExchange(true);
            RowId(*m_pTempSet) = qint32(id);
            ClearOtherColumns(*m_pTempSet);
            m_pTempSet->Update();
        });
    } catch (const StepReported&) {
        closeTempSet();
        return;
    } catch (const mv::db::DbError& e) {
        closeTempSet();
        wait.release();
        showDriverError(e);
        return;
    }
    written();
    if (!requeryTempSet()) {
        closeTempSet();
        return;
    }
    // The refill reads the temporary set, so it comes before the close. The selection comes last,
    // as it looks the id up in the rebuilt m_ids.
    refill();
    closeTempSet();
    selectId(id);
    m_list->setFocus();
}

void CPPLookupPage::OnDelete() {
    const long id = selectedId();
    if (id < 0) return;
    if (refuseNoneRow(id)) return;
    // The question is asked before the set is opened, so neither set nor transaction is held while
    // the user decides.
    if (ask(IDS_DELETE_RECORD, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) return;
    mv::ui::WaitCursor wait;
    mv::db::Database* db = CurrentDatabase;
    try {
        openTempSet();
        // The row and the entries that named it are one step: the entries never keep an id
        // without a row, and a failure leaves both as they were.
        db->Transaction([&] {
            // A row that is already gone is no error: entries still naming its id are moved to id
            // 0 all the same.
            if (moveToId(id)) m_pTempSet->Delete();
            CPIMSet entries(db);
            entries.m_bKeysWhenUsed = true;
            entries.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [AB]"));
            const int ok = ReplaceInEntries(entries, id);
            entries.Close();
            // 0 from the replacement means that it failed, and throwing also takes back the row's
            // deletion. The entries are closed first.
            if (ok == 0) throw StepReported{};
        });
    } catch (const StepReported&) {
        closeTempSet();
        return;
    } catch (const mv::db::DbError& e) {
        closeTempSet();
        wait.release();
        showDriverError(e);
        return;
    }
    // Set only after the transaction succeeded, so a failed delete does not change which broadcast
    // OnApply sends.
    m_bDeleted = true;
    written();
    if (!requeryTempSet()) {
        closeTempSet();
        return;
    }
    refill();
    closeTempSet();
    selectId(m_ids.empty() ? -1 : m_ids.front().id);
    // The edit box shows the line now selected, so a Save that follows renames that line
    // to its own name and not to the deleted one's.
    OnSelChange();
    m_list->setFocus();
}

void CPPLookupPage::OnSave() {
    const long id = selectedId();
    if (id < 0) return;
    if (refuseNoneRow(id)) return;
    if (!nameAcceptable(m_edit->text())) return;
    mv::ui::WaitCursor wait;
    mv::db::Database* db = CurrentDatabase;
    // Stays false when the row has disappeared or the name is unchanged. Apply is then not enabled
    // by this save, but the list is still reread.
    bool changed = false;
    try {
        openTempSet();
        db->Transaction([&] {
            // Returning ends the transaction with nothing written. The refill then drops the
            // missing line, and selectId falls back to the first one.
            if (!moveToId(id)) return;
            m_pTempSet->Edit();
            DoDataExchange(true);
            // False when the name is the same: nothing is written.
            changed = m_pTempSet->Update();
        });
    } catch (const mv::db::DbError& e) {
        closeTempSet();
        wait.release();
        showDriverError(e);
        return;
    }
    if (changed) written();
    if (!requeryTempSet()) {
        closeTempSet();
        return;
    }
    refill();
    closeTempSet();
    // The selection follows the renamed row to its sorted place, so a second Save renames
    // the same row again.
    selectId(id);
    m_list->setFocus();
}

// Sends one broadcast however many changes were made. After a deletion the deleted code is sent on
// this and every later apply, even if only names changed since.
bool CPPLookupPage::OnApply() {
    m_bUnapplied = false;
    if (ActiveModuleView)
        ActiveModuleView->OnBroadcast(m_bDeleted ? m_traits.deletedCode : m_traits.changedCode);
    return true;
}

// --- the twins -------------------------------------------------------------------------

const CPPLookupPage::Traits CPPRegion::kTraits = {IDD,
                                                  "States",
                                                  "[sName]",
                                                  "stateID",
                                                  "sName",
                                                  1339,
                                                  1340,
                                                  1343,
                                                  1344,
                                                  1345,
                                                  mv::data::kCounterStates,
                                                  Broadcast::StatesChanged,
                                                  Broadcast::StateDeleted};

CPPRegion::CPPRegion(CVeyOptions* sheet) : CPPLookupPage(kTraits, sheet) {
    List()->setAccessibleName(tr("States"));
    NameEdit()->setAccessibleName(tr("State name"));
}

// Handed over unopened, because openTempSet still has to set the sort.
std::unique_ptr<RecordSet> CPPRegion::MakeSet() const {
    return std::make_unique<CStateSet>(CurrentDatabase);
}
// The downcast relies on the set coming from this class's own MakeSet, so the two must change
// together. The same holds for the other accessors here and for those of the countries page.
qint32& CPPRegion::RowId(RecordSet& set) const { return static_cast<CStateSet&>(set).m_stateID; }
QString& CPPRegion::RowName(RecordSet& set) const { return static_cast<CStateSet&>(set).m_sName; }
void CPPRegion::ClearOtherColumns(RecordSet& set) const {
    static_cast<CStateSet&>(set).m_sCode.clear();
}
// The new id comes first and the old one second: entries with this id get 0. OnDelete treats a
// result of 0 as failure.
int CPPRegion::ReplaceInEntries(CPIMSet& entries, long id) const {
    return entries.ReplaceState(0, id);
}

const CPPLookupPage::Traits CPPCountry::kTraits = {IDD,
                                                   "Countries",
                                                   "[cName]",
                                                   "countryID",
                                                   "cName",
                                                   1338,
                                                   1341,
                                                   1342,
                                                   1343,
                                                   1344,
                                                   mv::data::kCounterCountries,
                                                   Broadcast::CountriesChanged,
                                                   Broadcast::CountryDeleted};

CPPCountry::CPPCountry(CVeyOptions* sheet) : CPPLookupPage(kTraits, sheet) {
    List()->setAccessibleName(tr("Countries"));
    NameEdit()->setAccessibleName(tr("Country name"));
}

std::unique_ptr<RecordSet> CPPCountry::MakeSet() const {
    return std::make_unique<CCountrySet>(CurrentDatabase);
}
qint32& CPPCountry::RowId(RecordSet& set) const {
    return static_cast<CCountrySet&>(set).m_countryID;
}
QString& CPPCountry::RowName(RecordSet& set) const {
    return static_cast<CCountrySet&>(set).m_cName;
}
// A country has two further columns, so a new row starts with an empty abbreviation and the number
// 0.
void CPPCountry::ClearOtherColumns(RecordSet& set) const {
    auto& s = static_cast<CCountrySet&>(set);
    s.m_cAbbreviation.clear();
    s.m_cNumber = 0;
}
int CPPCountry::ReplaceInEntries(CPIMSet& entries, long id) const {
    return entries.ReplaceCountry(0, id);
}
