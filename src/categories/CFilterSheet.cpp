/*
 * Runs the category dialog: two pages of the same class, one for primary and one for secondary
 * categories, plus an information page. The sheet initialises a page when it is first activated
 * and then activates it each time it comes to the front. A page edits categories through the
 * active manager and files records through its own relation set, whose filter must be set again
 * and requeried after each change. Changes reach the database at once, so Apply and OK merely
 * close the sheet. RecordNotLinked and CategoriesChanged carry state between the methods, and the
 * view is told of changes when the pages are taken down.
 */
#include "categories/CFilterSheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <vector>

#include "categories/CCategoryManager.h"
#include "categories/CPPInfo.h"
#include "categories/CategoryIds.h"
#include "categories/CurrentRecord.h"
#include "categories/LongWork.h"
#include "data/CNounFarmSet.h"
#include "data/CVerbFarmSet.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"
#include "ui/ColorScheme.h"
#include "ui/StringIds.h"
#include "ui/WaitCursor.h"

using namespace mv::gui;
using mv::db::DbError;
using mv::db::RecordSet;

namespace {

// Item data slot of the filed list: fillFiled stores the category id there and OnRemove reads it
// back.
constexpr int kIdRole = Qt::UserRole;

// Thrown inside a transaction callback to leave it when a step gives 0; the catch beside the
// transaction shows no further message for it.
struct StepReported {};

QString str(unsigned id) { return ResourceBundle::LoadString(int(id)); }

void showError(const DbError& e) {
    MessageService::current().showText(e.text(), MB_OK | MB_ICONSTOP);
}

QString selectAll() { return QString::fromLatin1(kAllRecordsSelect); }

// Filter and key flag are set before the open. A DbError is not handled here, so each call has to
// stand in a try block.
template <typename Set>
void openTemporary(Set& set, const QString& filter) {
    set.m_strFilter = filter;
    set.m_bKeysWhenUsed = true;
    set.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM ") + set.GetDefaultSQL());
}

// Collects the first column of the result, with duplicates merged, for quick membership tests. A
// DbError goes on to the caller.
QSet<qint64> ownersOf(const QString& sql) {
    QSet<qint64> out;
    for (const QVariantList& row : CurrentDatabase->QueryRows(sql))
        out.insert(row.value(0).toLongLong());
    return out;
}

// The object name is the control's number, and the accessible name is the caption without its
// mnemonic mark: "File &under >>" becomes "File under >>".
QPushButton* makeButton(QWidget* parent, int id, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::number(id));
    b->setAccessibleName(QString(text).remove(u'&'));
    return b;
}

}  // namespace

// ---------------------------------------------------------------- CPPCategoryPage

CPPCategoryPage::CPPCategoryPage(Kind kind, CFilterSheet* sheet)
    : QWidget(sheet), m_kind(kind), m_sheet(sheet) {
    setObjectName(QString::number(isPrimary() ? CPPPrimary::IDD : CPPSecondary::IDD));
    const QString what = isPrimary() ? QStringLiteral("primary") : QStringLiteral("secondary");
    m_label1329 = new QLabel(isPrimary() ? QStringLiteral("&Primary categories")
                                         : QStringLiteral("&Secondary categories"),
                             this);
    m_label1329->setObjectName(QStringLiteral("1329"));
    m_label1330 = new QLabel(QStringLiteral("&Filed under"), this);
    m_label1330->setObjectName(QStringLiteral("1330"));
    m_list1311 = new QListWidget(this);
    m_list1311->setObjectName(QStringLiteral("1311"));
    m_list1311->setAccessibleName(m_label1329->text().remove(u'&'));
    // As its buddy, the list gets the focus when the label's mnemonic key is pressed.
    m_label1329->setBuddy(m_list1311);
    m_list1312 = new QListWidget(this);
    m_list1312->setObjectName(QStringLiteral("1312"));
    m_list1312->setAccessibleName(QStringLiteral("Filed under"));
    m_label1330->setBuddy(m_list1312);
    m_add1313 = makeButton(this, 1313, QStringLiteral("&Add..."));
    m_add1313->setToolTip(QStringLiteral("Add a %1 category").arg(what));
    m_rename1314 = makeButton(this, 1314, QStringLiteral("&Rename..."));
    m_delete1315 = makeButton(this, 1315, QStringLiteral("&Delete"));
    m_file1316 = makeButton(this, 1316, QStringLiteral("File &under >>"));
    m_remove1317 = makeButton(this, 1317, QStringLiteral("<< Re&move"));
    m_every1348 = new QCheckBox(QStringLiteral("Every &shown record"), this);
    m_every1348->setObjectName(QStringLiteral("1348"));
    m_every1348->setAccessibleName(QStringLiteral("Every shown record"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_label1329, 0, 0);
    grid->addWidget(m_label1330, 0, 2);
    grid->addWidget(m_list1311, 1, 0, 4, 1);
    grid->addWidget(m_file1316, 1, 1);
    grid->addWidget(m_remove1317, 2, 1);
    grid->addWidget(m_every1348, 3, 1);
    grid->addWidget(m_list1312, 1, 2, 4, 1);
    auto* edit = new QHBoxLayout;
    edit->addWidget(m_add1313);
    edit->addWidget(m_rename1314);
    edit->addWidget(m_delete1315);
    edit->addStretch();
    grid->addLayout(edit, 5, 0, 1, 3);

    connect(m_add1313, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_rename1314, &QPushButton::clicked, this, [this] { OnRename(); });
    connect(m_delete1315, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_file1316, &QPushButton::clicked, this, [this] { OnFile(); });
    connect(m_remove1317, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_list1311, &QListWidget::itemDoubleClicked, this, [this] { OnDblClkCategories(); });
    connect(m_list1312, &QListWidget::itemDoubleClicked, this, [this] { OnDblClkFiled(); });
    // Filled and selected by code under a signal blocker: only the user's choice arrives.
    connect(m_list1311, &QListWidget::currentRowChanged, this, [this] { OnSelChangeCategories(); });
}

CPPCategoryPage::~CPPCategoryPage() = default;

QPushButton* CPPCategoryPage::Button(int id) const {
    switch (id) {
        case 1313:
            return m_add1313;
        case 1314:
            return m_rename1314;
        case 1315:
            return m_delete1315;
        case 1316:
            return m_file1316;
        case 1317:
            return m_remove1317;
        default:
            return nullptr;
    }
}

long CPPCategoryPage::module() const { return ActiveCategoryModule(); }

// Read from the manager at each call, so the secondary page follows a primary chosen on the other
// page.
long CPPCategoryPage::primary() const { return m_manager ? m_manager->CurrentPrimaryID : 0; }

// Null before OnInitDialog, without a database and after OnDestroy. If the open failed the set
// exists but is closed, so a user of the rows has to check IsOpen as well.
RecordSet* CPPCategoryPage::relation() const {
    return isPrimary() ? static_cast<RecordSet*>(m_nounFarm.get())
                       : static_cast<RecordSet*>(m_verbFarm.get());
}

// Only prepares the filter; the rows change with the next open or requery. For record 12, primary
// 5 and module 3, the secondary page gets "[ownerID] = 12 AND [primaryID] = 5 AND [dialogID] = 3".
// Owner 0 drops the record condition and so covers the module's filings of all records.
void CPPCategoryPage::setRelationFilter(long owner) {
    RecordSet* set = relation();
    if (!set) return;
    if (isPrimary())
        set->m_strFilter =
            owner != 0 ? QString::asprintf("[dialogID] = %ld AND [ownerID] = %ld", module(), owner)
                       : QString::asprintf("[dialogID] = %ld", module());
    else
        set->m_strFilter = owner != 0 ? QString::asprintf(
                                            "[ownerID] = %ld AND [primaryID] = %ld AND [dialogID] "
                                            "= %ld",
                                            owner, primary(), module())
                                      : QString::asprintf("[primaryID] = %ld AND [dialogID] = %ld",
                                                          primary(), module());
    set->m_strSort.clear();
}

// Keeps the old empty flag when the requery fails, and tells the user.
void CPPCategoryPage::requeryRelation() {
    RecordSet* set = relation();
    if (!set) return;
    if (!set->CanRestart() || !set->Requery()) {
        MessageService::current().showId(IDS_REQUERY_FAILED, MB_OK | MB_ICONSTOP);
        return;
    }
    const bool empty = set->IsBOF() && set->IsEOF();
    if (isPrimary())
        m_nounFarm->m_bEmpty = empty;
    else
        m_verbFarm->m_bEmpty = empty;
}

// The blocker covers clearing, filling and selecting, since each of them can move the current row
// and would otherwise reach OnSelChangeCategories as a user's choice. Rows and manager indexes
// agree, so the stored index can be used as the row.
void CPPCategoryPage::fillCategories() {
    const QSignalBlocker block(m_list1311);
    m_list1311->clear();
    if (!m_manager) return;
    if (isPrimary()) {
        m_manager->FillPrimaryListBox(m_list1311);
        m_list1311->setCurrentRow(m_manager->CurrentPrimaryIndex);
    } else {
        m_manager->FillSecondaryListBox(m_list1311);
        m_list1311->setCurrentRow(m_manager->CurrentSecondaryIndex);
    }
}

// Shows where the record is filed, below a fixed first entry with id 0. The rows come from the
// relation set as last queried, so a changed filter needs requeryRelation first. No blocker is
// needed, as only double clicks on this list are connected.
void CPPCategoryPage::fillFiled() {
    m_list1312->clear();
    auto* all = new QListWidgetItem(selectAll(), m_list1312);
    all->setData(kIdRole, 0);
    if (!m_manager || m_recordId == 0) return;
    // Secondary filings are shown only for a chosen primary under which the record itself is
    // filed.
    if (!isPrimary() && (primary() == 0 || RecordNotLinked)) return;
    RecordSet* set = relation();
    if (!set || !set->IsOpen() || (set->IsBOF() && set->IsEOF())) return;
    // Each entry keeps the relation row's own id: removal goes by it, never by the name.
    for (set->MoveFirst(); !set->IsEOF(); set->MoveNext()) {
        const long id = isPrimary() ? m_nounFarm->m_primaryID : m_verbFarm->m_secondaryID;
        // The relation rows hold ids only. SecondaryName searches the current primary's nodes,
        // which suits the filter on that same primary.
        const QString name =
            isPrimary() ? m_manager->PrimaryName(id) : m_manager->SecondaryName(id);
        auto* item = new QListWidgetItem(name, m_list1312);
        item->setData(kIdRole, qlonglong(id));
    }
}

void CPPCategoryPage::setModified() {
    if (m_sheet) m_sheet->SetModified();
}

// These three controls act on the current record's filings or on all shown records, and are hidden
// together when there is no record or no link to the primary.
void CPPCategoryPage::showRecordButtons(bool show) {
    for (QWidget* w : {static_cast<QWidget*>(m_remove1317), static_cast<QWidget*>(m_file1316),
                       static_cast<QWidget*>(m_every1348)})
        w->setVisible(show);
}

// Applies to labels and lists only; the buttons and the check box keep the dialog's font.
void CPPCategoryPage::applyViewFont() {
    if (!ActiveModuleView || !ActiveModuleView->HasViewFont()) return;
    const QFont& font = ActiveModuleView->ViewFont();
    for (QWidget* w : {static_cast<QWidget*>(m_label1329), static_cast<QWidget*>(m_label1330),
                       static_cast<QWidget*>(m_list1311), static_cast<QWidget*>(m_list1312)})
        w->setFont(font);
}

void CPPCategoryPage::applyColours() {
    // Sets the text colour for several palette roles because lists, labels and check boxes draw
    // their text from different ones. The back colour goes to Base, the background role of the
    // lists.
    auto paint = [](QWidget* w, ColorRef text, ColorRef back) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, ToQColor(text));
        p.setColor(QPalette::WindowText, ToQColor(text));
        p.setColor(QPalette::ButtonText, ToQColor(text));
        p.setColor(QPalette::Base, ToQColor(back));
        w->setPalette(p);
    };
    for (QListWidget* l : {m_list1311, m_list1312})
        paint(l, ColorScheme.EditText, ColorScheme.EditBg);
    for (QWidget* w : {static_cast<QWidget*>(m_label1329), static_cast<QWidget*>(m_label1330),
                       static_cast<QWidget*>(m_every1348)})
        paint(w, ColorScheme.StaticText, ColorScheme.StaticBg);
}

// Runs once for each page, at its first activation. Manager and record id are taken here and kept
// while the sheet is open. If the relation cannot be opened the error is shown and the page goes
// on with a closed set.
void CPPCategoryPage::OnInitDialog() {
    m_initialised = true;
    m_manager = ActiveCategoryManager();
    m_recordId = CurrentRecordOf(int(module())).id;
    if (m_manager && CurrentDatabase) {
        try {
            if (isPrimary())
                m_nounFarm = std::make_unique<CNounFarmSet>(CurrentDatabase);
            else
                m_verbFarm = std::make_unique<CVerbFarmSet>(CurrentDatabase);
            setRelationFilter(m_recordId);
            relation()->Open(RecordSet::dynaset,
                             QStringLiteral("SELECT * FROM ") + relation()->GetDefaultSQL());
            const bool empty = relation()->IsBOF() && relation()->IsEOF();
            if (isPrimary())
                m_nounFarm->m_bEmpty = empty;
            else
                m_verbFarm->m_bEmpty = empty;
        } catch (const DbError& e) {
            showError(e);
        }
    }
    applyColours();
    applyViewFont();
    // The secondary page fills its lists in OnSetActive instead, because their content depends on
    // the primary chosen at that time.
    if (isPrimary()) {
        fillCategories();
        fillFiled();
        m_list1311->setFocus();
        if (m_recordId == 0) showRecordButtons(false);
    }
    // Without a manager the other handlers return early, so the whole page is disabled.
    if (!m_manager) setEnabled(false);
}

// Brings the secondary page up to date each time it is shown, since the primary may have been
// changed on the other page in between. The primary page needs nothing here.
bool CPPCategoryPage::OnSetActive() {
    if (isPrimary() || !m_manager) return true;
    bool linked = false;
    if (m_recordId != 0 && CurrentDatabase) {
        try {
            // A separate set is used because this page's own relation holds secondary filings,
            // while the question is whether the record is filed under the current primary.
            CNounFarmSet temp(CurrentDatabase);
            temp.m_strFilter =
                QString::asprintf("[ownerID] = %ld AND [primaryID] = %ld AND [dialogID] = %ld",
                                  m_recordId, primary(), module());
            temp.Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Primary_Relation]"));
            linked = !(temp.IsBOF() && temp.IsEOF());
            temp.Close();
        } catch (const DbError& e) {
            showError(e);
        }
    }
    // Must be set before fillFiled, which reads it. After a database error the record counts as
    // not linked, so no filing can be started.
    RecordNotLinked = !linked;
    showRecordButtons(linked);
    if (linked) {
        setRelationFilter(m_recordId);
        requeryRelation();
    }
    const bool hasPrimary = primary() != 0;
    // A secondary category belongs to a primary, so with primary 0 there is nothing to add to,
    // rename or delete.
    for (QWidget* w : {static_cast<QWidget*>(m_rename1314), static_cast<QWidget*>(m_delete1315),
                       static_cast<QWidget*>(m_add1313)})
        w->setVisible(hasPrimary);
    fillCategories();
    fillFiled();
    m_list1311->setFocus();
    return true;
}

// Nothing is written here, as each action has already stored its change. The result code 0 is also
// what Cancel gives, so the caller cannot tell the two apart by it.
bool CPPCategoryPage::OnApply() {
    if (m_sheet) m_sheet->done(0);
    return true;
}

// Called by the sheet before it deletes the page. A page that was never activated has no relation
// set, which the null test covers. CategoriesChanged is not cleared here.
void CPPCategoryPage::OnDestroy() {
    if (RecordSet* set = relation(); set && set->IsOpen()) set->Close();
    m_nounFarm.reset();
    m_verbFarm.reset();
    if (CategoriesChanged && ActiveModuleView)
        ActiveModuleView->OnBroadcast(Broadcast::CategoryReset);
}

// The chosen row becomes the manager's current category, so browsing the list also changes the
// category filter. Choosing the row that is already current does nothing and does not mark a
// change.
void CPPCategoryPage::OnSelChangeCategories() {
    if (!m_manager) return;
    const int pos = m_list1311->currentRow();
    if (pos < 0) return;
    if (isPrimary()) {
        if (pos == m_manager->CurrentPrimaryIndex) return;
        // The order matters: the new primary comes first, then the secondary goes back to "All
        // Records Select", and only then is the bar's secondary combo refilled, because it takes
        // its names from the new primary.
        m_manager->SelectPrimaryById(m_manager->PrimaryIdAt(pos));
        m_manager->SelectSecondaryByIndex(0);
        m_manager->RefreshSecondary();
    } else {
        if (pos == m_manager->CurrentSecondaryIndex) return;
        m_manager->SelectSecondaryById(m_manager->SecondaryIdAt(pos));
    }
    CategoriesChanged = true;
}

void CPPCategoryPage::OnDblClkCategories() {
    if (m_recordId == 0) return;
    OnFile();
}

void CPPCategoryPage::OnDblClkFiled() { OnRemove(); }

// The filter is rebuilt before the requery, and the list is filled after it, so that it shows the
// rows just read.
void CPPCategoryPage::refileAfterChange() {
    setRelationFilter(m_recordId);
    requeryRelation();
    fillFiled();
    setModified();
}

// Files the current record, or each shown record when the box is checked, under the selected
// category. If the single filing already exists, nothing is refreshed and Apply stays as it was.
void CPPCategoryPage::OnFile() {
    if (!m_manager || m_recordId == 0) return;
    if (!isPrimary() && RecordNotLinked) return;
    const int pos = m_list1311->currentRow();
    // Nothing chosen, or "All Records Select" (position 0 of the secondary list).
    if (pos < 0 || (!isPrimary() && pos == 0)) return;
    const long id = isPrimary() ? m_manager->PrimaryIdAt(pos) : m_manager->SecondaryIdAt(pos);
    if (m_every1348->isChecked()) {
        fileEvery(id);
        return;
    }
    if (!fileCurrent(id)) return;
    refileAfterChange();
}

// Returns false when the relation is not open or the filing is already there, which keeps
// duplicates out. Comparing the category id is enough, because the set is filtered to this record
// and, on the secondary page, to the current primary.
bool CPPCategoryPage::fileCurrent(long id) {
    RecordSet* set = relation();
    if (!set || !set->IsOpen()) return false;
    if (!(set->IsBOF() && set->IsEOF())) {
        for (set->MoveFirst(); !set->IsEOF(); set->MoveNext()) {
            const long filed = isPrimary() ? m_nounFarm->m_primaryID : m_verbFarm->m_secondaryID;
            if (filed == id) return false;
        }
    }
    if (isPrimary())
        m_nounFarm->Link(m_recordId, id, module());
    else
        m_verbFarm->Link(m_recordId, primary(), id, module());
    return true;
}

// Works out which shown records still lack the filing, then links just those in one transaction.
// The queries come first, so an error there ends the method before anything is written.
void CPPCategoryPage::fileEvery(long id) {
    mv::ui::WaitCursor wait;
    CMVView* view = ActiveModuleView;
    RecordSet* viewSet = view ? view->GetRecordset() : nullptr;
    if (!viewSet || !CurrentDatabase) return;
    // The view's own set is only read: it stays on its row, and a pending edit in the view
    // stays as it is.
    std::vector<qint64> todo;
    try {
        const std::vector<qint64> owners = viewSet->ColumnOfRows("cID");
        QSet<qint64> filed =
            isPrimary()
                ? ownersOf(QString::asprintf("SELECT [ownerID] FROM Primary_Relation WHERE "
                                             "[primaryID] = %ld AND [dialogID] = %ld",
                                             id, module()))
                : ownersOf(QString::asprintf("SELECT [ownerID] FROM Secondary_Relation WHERE "
                                             "[primaryID] = %ld AND [secondaryID] = %ld AND "
                                             "[dialogID] = %ld",
                                             primary(), id, module()));
        for (qint64 owner : owners)
            if (!filed.contains(owner)) {
                filed.insert(owner);
                todo.push_back(owner);
            }
    } catch (const DbError& e) {
        showError(e);
        return;
    }
    if (isPrimary() && id == 0) todo.clear();  // primary 0 is no filing
    if (!todo.empty()) {
        // Links only: its keys are never read, so a link costs one insert.
        CNounFarmSet nouns(CurrentDatabase);
        CVerbFarmSet verbs(CurrentDatabase);
        try {
            if (isPrimary())
                openTemporary(nouns, QString::asprintf("[dialogID] = %ld", module()));
            else
                openTemporary(verbs, QString::asprintf("[dialogID] = %ld", module()));
        } catch (const DbError& e) {
            showError(e);
            return;
        }
        // Read once, so each link uses the same module and primary.
        const long m = module(), p = primary();
        wait.release();
        mv::categories::RunAsOneTransaction(
            *CurrentDatabase, m_sheet, str(IDS_FILING_PROGRESS), todo.size(), [&](size_t i) {
                const long owner = long(todo[i]);
                return (isPrimary() ? nouns.Link(owner, id, m) : verbs.Link(owner, p, id, m)) == 1;
            });
    }
    refileAfterChange();
}

// Takes the selected filing off the current record or off each shown record. On the primary page
// the user is asked first, because the secondary filings under that primary are removed too.
void CPPCategoryPage::OnRemove() {
    if (!m_manager || m_recordId == 0) return;
    if (!isPrimary() && RecordNotLinked) return;
    const int pos = m_list1312->currentRow();
    // Row 0 is the fixed "All Records Select" entry, which is no filing, and -1 means that nothing
    // is selected.
    if (pos <= 0) return;
    if (isPrimary() && MessageService::current().showId(IDS_REMOVE_PRIMARY_FILING,
                                                        MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // Has to be read before the list is refilled, which deletes the items.
    const long id = long(m_list1312->item(pos)->data(kIdRole).toLongLong());
    if (m_every1348->isChecked())
        removeEvery(id);
    else
        removeCurrent(id);
    CategoriesChanged = true;
    refileAfterChange();
}

// OnRemove comes here with an entry that fillFiled took from the open relation, so the relation
// set of this page exists.
void CPPCategoryPage::removeCurrent(long id) {
    if (!CurrentDatabase) return;
    const long m = module();
    if (!isPrimary()) {
        m_verbFarm->Unlink(m_recordId, primary(), id, m);
        return;
    }
    // The record's secondary filings under the primary go with it, in one step.
    try {
        CurrentDatabase->Transaction([&] {
            CVerbFarmSet temp(CurrentDatabase);
            openTemporary(temp, QString::asprintf(
                                    "[ownerID] = %ld AND [primaryID] = %ld AND [dialogID] = %ld",
                                    m_recordId, id, m));
            // The secondary filings go before the primary one, so a failure here leaves the
            // primary filing untouched. A result of 0 from either step ends the callback at once.
            if (temp.DeleteForRecordPrimary(m_recordId, id, m) == 0) throw StepReported{};
            temp.Close();
            if (m_nounFarm->Unlink(m_recordId, id, m) == 0) throw StepReported{};
        });
    } catch (const StepReported&) {
    } catch (const DbError& e) {
        showError(e);
    }
}

// Like fileEvery, this first reads what is stored and then changes only the records concerned. On
// the primary page a record may need two deletions, which are noted separately in Work.
void CPPCategoryPage::removeEvery(long id) {
    mv::ui::WaitCursor wait;
    CMVView* view = ActiveModuleView;
    RecordSet* viewSet = view ? view->GetRecordset() : nullptr;
    if (!viewSet || !CurrentDatabase) return;
    const long m = module(), p = primary();
    // Only the shown records that carry the filing need a statement: those filed under the
    // primary lose that filing, those with secondary filings under it lose those.
    struct Work {
        qint64 owner;
        bool primaryFiling;
        bool secondaryFilings;
    };
    std::vector<Work> todo;
    try {
        const std::vector<qint64> owners = viewSet->ColumnOfRows("cID");
        QSet<qint64> filed, withSecondaries;
        if (isPrimary()) {
            filed =
                ownersOf(QString::asprintf("SELECT [ownerID] FROM Primary_Relation WHERE "
                                           "[primaryID] = %ld AND [dialogID] = %ld",
                                           id, m));
            // Filled on the primary page only. On the secondary page the set stays empty, so
            // secondaryFilings is false throughout.
            withSecondaries =
                ownersOf(QString::asprintf("SELECT [ownerID] FROM "
                                           "Secondary_Relation WHERE [primaryID] = "
                                           "%ld AND [dialogID] = %ld",
                                           id, m));
        } else {
            filed =
                ownersOf(QString::asprintf("SELECT [ownerID] FROM Secondary_Relation WHERE "
                                           "[primaryID] = %ld AND [secondaryID] = %ld AND "
                                           "[dialogID] = %ld",
                                           p, id, m));
        }
        for (qint64 owner : owners) {
            const bool primaryFiling = filed.remove(owner);
            const bool secondaryFilings = withSecondaries.remove(owner);
            if (primaryFiling || secondaryFilings)
                todo.push_back({owner, primaryFiling, secondaryFilings});
        }
    } catch (const DbError& e) {
        showError(e);
        return;
    }
    if (todo.empty()) return;
    CNounFarmSet nouns(CurrentDatabase);
    CVerbFarmSet verbs(CurrentDatabase);
    try {
        openTemporary(nouns, QString::asprintf("[dialogID] = %ld", m));
        openTemporary(
            verbs, isPrimary() ? QString::asprintf("[primaryID] = %ld AND [dialogID] = %ld", id, m)
                               : QString::asprintf("[dialogID] = %ld", m));
    } catch (const DbError& e) {
        showError(e);
        return;
    }
    wait.release();
    mv::categories::RunAsOneTransaction(
        *CurrentDatabase, m_sheet, str(IDS_UNFILING_PROGRESS), todo.size(), [&](size_t i) {
            const Work& w = todo[i];
            const long owner = long(w.owner);
            if (!isPrimary()) return verbs.Unlink(owner, p, id, m) == 1;
            // A part the record does not have counts as done. The secondary filings go first, and
            // if that fails the primary filing is not tried.
            return (!w.secondaryFilings || verbs.DeleteForRecordPrimary(owner, id, m) == 1) &&
                   (!w.primaryFiling || nouns.Unlink(owner, id, m) == 1);
        });
}

// The manager asks for the name and stores the category. Any result other than the matching
// "added" code leaves the page as it is.
void CPPCategoryPage::OnAdd() {
    if (!m_manager) return;
    if (isPrimary()) {
        if (m_manager->AddPrimary() != CategoryEdit::PrimaryAdded) return;
        // The manager has rebuilt its list, and a new name can shift the positions of the others,
        // so the rows must be loaded again.
        fillCategories();
        fillFiled();
    } else {
        if (m_manager->AddSecondary() != CategoryEdit::SecondaryAdded) return;
        setRelationFilter(m_recordId);
        requeryRelation();
        fillCategories();
    }
    m_list1311->setFocus();
    setModified();
}

// No requery is needed, since the filings refer to categories by id. The filed list is still
// refilled because it shows the names.
void CPPCategoryPage::OnRename() {
    if (!m_manager) return;
    const int pos = m_list1311->currentRow();
    if (pos < 0) return;
    const long r = isPrimary() ? m_manager->RenamePrimary(pos) : m_manager->RenameSecondary(pos);
    if (r != (isPrimary() ? CategoryEdit::PrimaryRenamed : CategoryEdit::SecondaryRenamed)) return;
    fillCategories();
    fillFiled();
    setModified();
}

void CPPCategoryPage::OnDelete() {
    if (!m_manager) return;
    const int pos = m_list1311->currentRow();
    // The "All Records Select" row of the secondary page is no category and cannot be deleted.
    if (pos < 0 || (!isPrimary() && pos == 0)) return;
    const long r = isPrimary() ? m_manager->DeletePrimary(pos) : m_manager->DeleteSecondary(pos);
    // With any other result the page is reloaded, even if it is not Deleted, so that the lists
    // match what is stored. Only a completed deletion marks the categories as changed.
    if (r == CategoryEdit::NothingDone) return;
    if (r == CategoryEdit::Deleted) CategoriesChanged = true;
    setRelationFilter(m_recordId);
    requeryRelation();
    fillCategories();
    fillFiled();
    m_list1311->setFocus();
    setModified();
}

// ---------------------------------------------------------------- CFilterSheet

CFilterSheet::CFilterSheet(const QString& caption, int commandId, QWidget* parent, int startPage)
    : QDialog(parent) {
    setObjectName(QStringLiteral("CFilterSheet"));
    setWindowTitle(caption);
    setAccessibleName(caption);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setAccessibleName(QStringLiteral("Pages"));
    m_primary = new CPPPrimary(this);
    m_secondary = new CPPSecondary(this);
    m_info = new CPPInfo(this);
    m_tabs->addTab(m_primary, QStringLiteral("Primary"));
    m_tabs->addTab(m_secondary, QStringLiteral("Secondary"));
    m_tabs->addTab(m_info, QStringLiteral("Information"));
    m_buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    m_buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    m_buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
    ApplyButton()->setObjectName(QStringLiteral("12321"));
    ApplyButton()->setAccessibleName(QStringLiteral("Apply"));
    ApplyButton()->setEnabled(false);
    // OK and Apply share this handler, which passes the click to the page in front. The button
    // box's accepted signal is not connected, so OK closes the sheet only through here.
    auto apply = [this] {
        QWidget* page = m_tabs->currentWidget();
        if (page == m_info)
            done(0);
        else if (auto* p = qobject_cast<CPPCategoryPage*>(page))
            p->OnApply();
    };
    connect(m_buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, apply);
    connect(ApplyButton(), &QPushButton::clicked, this, apply);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);

    // The command for the secondary page takes precedence over the start page passed in.
    m_startPage = commandId == SecondaryPageCommand ? 1 : startPage;
    {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_startPage);
    }
    // Connected after the pages are added and the start page is chosen, because both change the
    // current tab. A page is first activated when the sheet is shown.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int page) { activate(page); });
}

CFilterSheet::~CFilterSheet() {
    // Removing a page moves the tab widget's current page: no page may be activated while
    // the sheet is being taken down.
    disconnect(m_tabs, nullptr, this, nullptr);
    // The information page first, then the secondary page, then the primary page; each
    // category page resets the view when it changed something.
    delete m_info;
    m_info = nullptr;
    m_secondary->OnDestroy();
    delete m_secondary;
    m_secondary = nullptr;
    m_primary->OnDestroy();
    delete m_primary;
    m_primary = nullptr;
}

QPushButton* CFilterSheet::ApplyButton() const {
    return m_buttons->button(QDialogButtonBox::Apply);
}

// Enables Apply to show that something was changed. It is never switched off again while the sheet
// exists.
void CFilterSheet::SetModified() { ApplyButton()->setEnabled(true); }

// A change of tab goes through currentChanged and so activates the page just as a click would;
// setting the tab that is already current does nothing.
void CFilterSheet::SetActivePage(int page) { m_tabs->setCurrentIndex(page); }

// Can run more than once for a sheet. The page's Initialised check keeps its setup from being
// repeated, while OnSetActive runs again.
void CFilterSheet::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    activate(m_tabs->currentIndex());
}

// Setup has to come before OnSetActive, which uses the manager and record id taken there. Tab 2 is
// the information page, 1 the secondary page, and any other value leads to the primary page.
void CFilterSheet::activate(int page) {
    if (page == 2) {
        if (!m_info->Initialised()) m_info->OnInitDialog();
        m_info->OnSetActive();
        return;
    }
    CPPCategoryPage* p = page == 1 ? static_cast<CPPCategoryPage*>(m_secondary)
                                   : static_cast<CPPCategoryPage*>(m_primary);
    if (!p->Initialised()) p->OnInitDialog();
    p->OnSetActive();
}
