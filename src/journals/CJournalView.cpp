#include "journals/CJournalView.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <optional>
#include <utility>

#include "categories/CCategoryManager.h"
#include "categories/CategoryFilters.h"
#include "data/CCounterSet.h"
#include "data/CNounFarmSet.h"
#include "data/CVerbFarmSet.h"
#include "data/Schema.h"
#include "journals/CJournalViewShared.h"
#include "platform/core/Clock.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/AppState.h"
#include "ui/CMsacal70.h"
#include "ui/CRichText.h"

// Construction, the record sets, the list rows and the memo storage. The editing cycle, the
// moves, the format commands and the layout each have a file of their own (CJournalView*.cpp).

using mv::db::RecordSet;
using mv::gui::ResourceBundle;
using namespace mv::journals;
namespace gui = mv::gui;

namespace {

constexpr long kMaxBodyChars = 10240000;
constexpr unsigned IDS_PASTED_IMAGES_DROPPED = 51563;

// The width of a column of the set's table, as the file's layout gives it.
int columnWidth(const RecordSet& set, const QString& column) {
    QString table = set.GetDefaultSQL();
    table.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (const mv::data::TableDef* t = mv::data::FindTable(table))
        for (const mv::data::ColumnDef& c : t->columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0) return c.width;
    return 0;
}

// The list's two pictures (a note, a note with a clip) at both sizes, the same for every
// journal and every opening: taken from the bundle once, by the first opening that finds them.
struct ListImages {
    gui::ImageList large{QSize(32, 32), {}};
    gui::ImageList small{QSize(16, 16), {}};
};

ListImages listImages() {
    static std::optional<ListImages> kept;
    if (kept) return *kept;
    ListImages made;
    bool found = true;
    for (int icon : {120, 129}) {
        const QIcon picture = ResourceBundle::icon(icon);
        found = found && !picture.isNull();
        made.large.add(picture);
        made.small.add(picture);
    }
    if (found) {
        kept = made;
        // Pictures are let go while the application still runs.
        qAddPostRoutine([] { kept.reset(); });
    }
    return made;
}

// The font each journal's last view got, by module: a new view takes it before it builds or
// takes its controls, so that they start with the font the view most likely gets. A spare
// calendar and list then keep theirs, and ApplyFont finds the font in place.
QHash<long, QFont>& lastViewFonts() {
    static QHash<long, QFont> fonts;
    static const bool routine = [] {
        // Fonts are let go while the application still runs.
        qAddPostRoutine([] { fonts.clear(); });
        return true;
    }();
    Q_UNUSED(routine);
    return fonts;
}

}  // namespace

void CJournalView::KeepViewFont() {
    if (HasViewFont()) lastViewFonts().insert(m_module.moduleId, ViewFont());
}

// The list's texts come from the set's keyset, read for the rows the list shows: row i is the
// i-th record of the set, as FillList counts them.
class CJournalView::RowSource : public gui::ItemSource {
public:
    explicit RowSource(RecordSet* set) : m_set(set) {}
    QString itemText(int item, int subItem) const override {
        const std::vector<QVariant>* row = nullptr;
        try {
            row = m_set->PeekRow(item);
        } catch (const mv::db::DbError&) {
            // Painting goes on; the error shows at the next move of the set.
        }
        if (!row || row->size() < 3) return {};
        return RowText(subItem, row->at(0).toInt(), row->at(1).toDateTime().date(),
                       row->at(2).toString());
    }

private:
    RecordSet* m_set;
};

CJournalView::CJournalView(JournalModule module, std::unique_ptr<RecordSet> set,
                           JournalFields fields, QWidget* parent)
    : CMVView(149, parent), m_module(std::move(module)), m_fields(fields), m_pSet(std::move(set)) {
    const auto kept = lastViewFonts().constFind(m_module.moduleId);
    if (kept != lastViewFonts().cend()) setFont(*kept);
    RecordPosition = 1;
    const QDateTime now = mv::core::Clock::current().Now();
    moduleDate() = now;
    SavedRecordDate = now;

    m_wndLabel = new QLabel(this);
    m_wndLabel->setObjectName(QString::number(JournalCtl::Label));
    m_wndLabel->setTextFormat(Qt::PlainText);
    m_wndTitle = new QLineEdit(this);
    m_wndTitle->setObjectName(QString::number(JournalCtl::Title));
    m_wndTitle->setAccessibleName(tr("Title"));
    m_wndList = gui::ListView::Take(this);
    m_wndList->setObjectName(QString::number(JournalCtl::List));
    m_rowSource = std::make_unique<RowSource>(m_pSet.get());
    m_wndList->setItemSource(m_rowSource.get());
    for (auto* view : m_wndList->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
        view->setAccessibleName(tr("Records"));
    m_wndCalendar = CMsacal70::Take(this);
    m_wndCalendar->setObjectName(QString::number(JournalCtl::Calendar));
    m_wndBody = new CRichText(this);
    m_wndBody->setObjectName(QString::number(JournalCtl::Body));
    m_wndBody->setAccessibleName(tr("Text"));
    // The template's New button; the layout leaves it out of sight, its command is on the menu.
    m_wndNew = new QPushButton(this);
    m_wndNew->setObjectName(QString::number(JournalCtl::NewButton));
    m_wndNew->hide();

    connect(m_wndCalendar, &CMsacal70::click, this, guarded([this] { OnCalendarClick(); }));
    connect(m_wndCalendar, &CMsacal70::event3, this, guarded([this] { OnCalendarEvent3(); }));
    connect(m_wndCalendar, &CMsacal70::event4, this, guarded([this] { OnCalendarEvent4(); }));
    connect(m_wndBody, &CRichText::change, this, [this] { OnRichTextChange(); });
    connect(m_wndBody, &CRichText::keyPress, this, [this](short& key) { OnRichTextKeyPress(key); });
    // The user sees in the status bar that the note will not keep the pasted pictures.
    connect(m_wndBody, &CRichText::pastedImagesDropped, this,
            [] { setPane(0, str(IDS_PASTED_IMAGES_DROPPED)); });
    connect(m_wndList, &gui::ListView::itemChanged, this,
            guarded([this](int item, unsigned o, unsigned n) { OnItemChanged(item, o, n); }));
    connect(m_wndList, &gui::ListView::columnClick, this,
            guarded([this](int column) { OnColumnClick(column); }));
    connect(m_wndNew, &QPushButton::clicked, this, guarded([this](bool) { OnCalendarClick(); }));

    InstallEditCommands();
    InstallNavCommands();
    InstallFormatCommands();
    InstallFindCommands();
    InstallClipboardCommands();
    InstallPrintCommands();
    InstallImportCommands();
}

CJournalView::~CJournalView() {
    m_wndList->setItemSource(nullptr);
    // The next view takes the calendar and the list instead of building them.
    CMsacal70::GiveBack(std::exchange(m_wndCalendar, nullptr), this);
    gui::ListView::GiveBack(std::exchange(m_wndList, nullptr), this);
    for (RecordSet* s : {m_pSet.get(), static_cast<RecordSet*>(m_pCounterSet.get()),
                         static_cast<RecordSet*>(m_pVerbFarmSet.get()),
                         static_cast<RecordSet*>(m_pNounFarmSet.get())}) {
        if (s && s->IsOpen()) s->Close();
    }
}

bool CJournalView::IsEmpty() { return emptyFlag(); }

bool CJournalView::IsChanged() const { return m_bBodyChanged || m_wndTitle->isModified(); }

bool CJournalView::NotAddingOrFinding() { return EditMode != EditAdding && EditMode != EditFind; }

// --- record sets -----------------------------------------------------------------------

void CJournalView::OnInitialUpdate() {
    WaitCursor wait;
    EditMode = EditNone;
    if (CCategoryManager* manager = CategoryManagerForModule(m_module.moduleId)) manager->Refresh();
    OpenRecordsets();
    // No exchange of the first record here: an empty set shows nothing, and a filled one
    // shows the record its list selects below, which replaces every field.
    m_wndBody->SetMaxLength(kMaxBodyChars);
    // The font before the list's columns: the header measures its sections once.
    ApplyFont(0);
    m_wndList->setViewStyle(*m_module.listStyle & 3);
    m_wndList->setExtendedStyle(gui::LVS_EX_GRIDLINES | gui::LVS_EX_FULLROWSELECT);
    const ListImages images = listImages();
    m_largeImages = images.large;
    m_smallImages = images.small;
    m_wndList->setImageList(m_largeImages, gui::LVSIL_NORMAL);
    m_wndList->setImageList(m_smallImages, gui::LVSIL_SMALL);
    m_wndList->appendColumns({{m_module.firstHeader, gui::LVCFMT_LEFT, 400},
                              {QStringLiteral("ID"), gui::LVCFMT_LEFT, 50},
                              {QStringLiteral("Day"), gui::LVCFMT_LEFT, 50},
                              {QStringLiteral("Month"), gui::LVCFMT_LEFT, 100},
                              {QStringLiteral("Year"), gui::LVCFMT_LEFT, 50},
                              {QStringLiteral("DOW"), gui::LVCFMT_LEFT, 100}});
    ApplyColors();
    showCalendarDate(moduleDate());
    if (emptyFlag()) {
        ClearFields();
        setFieldsEditable(false);
    } else {
        m_wndList->setFocus();
        FillList();
        LoadSelected();
        // Arranging lays out icons only; the details and list styles have none to place.
        if (m_wndList->viewStyle() == gui::LVS_ICON || m_wndList->viewStyle() == gui::LVS_SMALLICON)
            m_wndList->arrange(gui::LVA_ALIGNLEFT);
        EditMode = EditBrowsing;
        if (!m_pSet->IsBOF() && !m_pSet->IsEOF()) m_pSet->Edit();
    }
}

void CJournalView::OpenRecordsets() {
    mv::db::Database* db = m_pSet->m_pDatabase;
    const long module = m_module.moduleId;
    const CCategoryManager* manager = CategoryManagerForModule(m_module.moduleId);
    const long primary = manager ? manager->CurrentPrimaryID : 0;

    // No set of the view is walked row by row: the main set reads only its keys when it
    // opens; the relation sets serve their statements and read keys only if asked for rows.
    m_pVerbFarmSet = std::make_unique<CVerbFarmSet>(db);
    m_pVerbFarmSet->m_bKeysOnly = true;
    m_pVerbFarmSet->m_bKeysWhenUsed = true;
    m_pVerbFarmSet->m_strFilter =
        QString::asprintf("[primaryID] = %ld AND [dialogID] = %ld", primary, module);
    m_pVerbFarmSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Secondary_Relation]"));
    m_pNounFarmSet = std::make_unique<CNounFarmSet>(db);
    m_pNounFarmSet->m_bKeysOnly = true;
    m_pNounFarmSet->m_bKeysWhenUsed = true;
    m_pNounFarmSet->m_strFilter = QString::asprintf("[dialogID] = %ld", module);
    m_pNounFarmSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Primary_Relation]"));
    m_pCounterSet = std::make_unique<CCounterSet>(db);
    m_pCounterSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));

    *m_module.sort = m_module.dateSort;
    BuildFilter();
    m_pSet->m_bKeysOnly = true;
    QString dateColumn = m_module.dateSort;
    dateColumn.remove(u'[').remove(u']');
    m_pSet->SetPeekColumns({QStringLiteral("cID"), dateColumn, QStringLiteral("title")});
    m_pSet->Open(RecordSet::dynaset, m_module.openWithDefaultSql ? QString() : m_module.openSql);
    if (m_pSet->IsBOF()) {
        EnterEmptyState();
    } else {
        // The record position is written once the list is filled: FillList counts every row
        // of the keyset, so a recount here would read the table for nothing.
        emptyFlag() = false;
    }
}

QString CJournalView::ReopenFilter() const { return m_pSet->m_strFilter; }

QString CJournalView::FilterClause() const { return ViewCategoryFilterFor(m_module.moduleId); }

void CJournalView::BuildFilter() {
    m_pSet->m_strFilter = FilterClause();
    m_pSet->m_strSort = *m_module.sort;
}

void CJournalView::Requery() {
    // The requery moves the set: changes of the shown record are offered for saving first, or
    // they would go into whichever record the set lands on.
    if ((EditMode == EditAdding || EditMode == EditBrowsing) && IsChanged() && !SavePrompt())
        return;
    WaitCursor wait;
    BuildFilter();
    if (!m_pSet->CanRestart() || !m_pSet->Requery()) {
        wait.release();
        ask(IDS_REQUERY_FAILED, gui::MB_OK | gui::MB_ICONSTOP);
        return;
    }
    m_wndList->deleteAllItems();
    if (m_pSet->IsBOF()) {
        ClearFields();
        EnterEmptyState();
        EditMode = EditNone;
    } else {
        setFieldsEditable(true);
        emptyFlag() = false;
        // No recount: FillList counts every row and the position is written after it.
        FillList();
        LoadSelected();
        m_wndList->setFocus();
        EditMode = EditBrowsing;
        if (!m_pSet->IsBOF() && !m_pSet->IsEOF()) m_pSet->Edit();
    }
}

void CJournalView::EnterEmptyState() {
    emptyFlag() = true;
    m_emptyHint.show = true;
    StartEmptyHint(m_emptyHint);
    setFieldsEditable(false);
    setWindowTitleText(EmptyWindowTitle());
    ShowNoRecordPosition();
}

void CJournalView::ResetModified(bool cancel) {
    if (cancel) m_pSet->CancelUpdate();
    m_bBodyChanged = false;
    m_wndTitle->setModified(false);
}

bool CJournalView::SaveBeforeCategoryChange() {
    // Saved now, a new record takes the links of the categories it was started under.
    if (EditMode != EditAdding && EditMode != EditBrowsing) return true;
    return SavePrompt();
}

void CJournalView::OnBroadcast(int code) {
    switch (code) {
        case Broadcast::CategoryReset:
            // The view empties: a changed record is offered for saving first, as a module
            // switch offers it. A refused save keeps the record and its text on screen.
            if (EditMode == EditAdding || EditMode == EditBrowsing) {
                if (!SavePrompt()) break;
                ResetModified(true);
            }
            currentId() = 0;
            emptyFlag() = true;
            m_wndList->deleteAllItems();
            ClearFields();
            setFieldsEditable(false);
            setWindowTitleText(EmptyWindowTitle());
            ShowNoRecordPosition();
            EditMode = EditNone;
            break;
        case Broadcast::Requery:
            Requery();
            break;
        default:
            if (code >= Broadcast::Bold && code <= Broadcast::FontNameSize) formatBody(code);
            break;
    }
}

// --- list rows and memo storage --------------------------------------------------------

QString CJournalView::RowText(int column, qint32 id, const QDate& day, const QString& title) {
    // Names in the C locale, as the list has always shown them.
    static const QLocale c = QLocale::c();
    switch (column) {
        case 0:
            return title.isEmpty() ? QStringLiteral("untitled") : title;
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

QStringList CJournalView::RowTexts() const {
    QStringList texts;
    for (int c = 0; c < 6; ++c)
        texts << RowText(c, *m_fields.id, m_fields.date->date(), *m_fields.title);
    return texts;
}

void CJournalView::FillList() {
    // One row per record of the keyset, its texts read when the list shows it; the count is
    // the keyset's, as a walk over every row would leave it.
    m_wndList->setItemCount(int(m_pSet->GetKeyCount()));
    m_pSet->CountAllRows();
    const long remembered = currentId() != 0 ? m_pSet->FindRow("cID", currentId()) : -1;
    m_pSet->MoveFirst();
    if (remembered >= 0) {
        SelectRow(int(remembered));
        RecordPosition = remembered + 1;
        ShowRecordPosition(m_pSet.get(), false);
    } else {
        SelectRow(m_wndList->itemCount() - 1);
    }
}

bool CJournalView::ListSavedRecord() {
    // The new record is linked to the categories the filter was built from, so it passes
    // the filter as long as nothing has changed it since; then it takes its sorted place.
    if (m_pSet->m_strFilter != FilterClause() || m_pSet->m_strSort != *m_module.sort) return false;
    const long row = m_pSet->AddToKeyset(m_pSet->LastAddedKey(), false);
    if (row < 0) return false;
    m_wndList->insertSourcedItem(int(row));
    SelectRow(int(row));
    ShowListAfterChange();
    return true;
}

bool CJournalView::ListDeletedRecord() {
    const long row = m_pSet->DropCurrentIfGone();
    if (row < 0) return false;
    m_wndList->deleteItem(int(row));
    if (m_pSet->GetKeyCount() == 0) {
        m_wndList->deleteAllItems();
        ClearFields();
        EnterEmptyState();
        EditMode = EditNone;
        return true;
    }
    // The deleted record is not listed any more: as after a requery, the last row is shown.
    SelectRow(m_wndList->itemCount() - 1);
    ShowListAfterChange();
    return true;
}

void CJournalView::ShowListAfterChange() {
    setFieldsEditable(true);
    emptyFlag() = false;
    LoadSelected();
    m_wndList->setFocus();
    EditMode = EditBrowsing;
    if (!m_pSet->IsBOF() && !m_pSet->IsEOF()) m_pSet->Edit();
}

void CJournalView::ShowRecord() {
    UpdateData(false);
    EditMode = EditBrowsing;
    if (!m_pSet->IsBOF() && !m_pSet->IsEOF()) m_pSet->Edit();
    moduleDate() = *m_fields.date;
    showCalendarDate(moduleDate());
    currentId() = *m_fields.id;
    *m_module.currentTitle = *m_fields.title;
    setWindowTitleText(RecordWindowTitle());
}

void CJournalView::DoDataExchange(bool save) {
    WaitCursor wait;
    if (emptyFlag() && EditMode != EditAdding) return;
    if (save) {
        setPane(0, str(IDS_TAKING_FIELDS));
        ExchangeExtraOnSave();
        *m_fields.title = m_wndTitle->text();
        const QDate day = moduleDate().date();
        *m_fields.date = dayWithTimeNow(day.year(), day.month(), day.day());
        *m_fields.memo = QLatin1Char('\'') + m_wndBody->GetRtfText() + QLatin1Char('\'');
    } else {
        setPane(0, str(IDS_LOADING));
        // The edit takes what the column holds; a stored title is never cut (an edit's limit
        // counts UTF-16 units, a column characters).
        m_wndTitle->setMaxLength(qMax(titleWidth(), int(m_fields.title->size())));
        m_wndTitle->setText(*m_fields.title);
        const QString& memo = *m_fields.memo;
        if (memo.size() >= 3) {
            const QString inner = memo.mid(1, memo.size() - 2);
            if (inner.startsWith(QLatin1Char('{'))) {
                m_wndBody->SetRtfText(inner);
            } else {
                // Plain text takes none of the formatting the previous body left at the cursor.
                m_wndBody->setCurrentCharFormat(QTextCharFormat());
                m_wndBody->SetText(inner);
                m_wndBody->SetHideSelection(true);
                m_wndBody->SetSelStart(0);
                m_wndBody->SetSelLength(inner.size());
                m_wndBody->SetSelColor(QVariant::fromValue<qint32>(0));
                CRichTextFont font = m_wndBody->GetFont();
                font.SetName(FontDescription.Face);
                font.SetWeight(short(FontDescription.Weight));
                font.SetCharset(short(FontDescription.CharSet));
                m_wndBody->SetFont(font);
                m_wndBody->SetSelStart(0);
                m_wndBody->SetSelLength(0);
                m_wndBody->SetHideSelection(false);
            }
        } else {
            // Too short to hold a body: show none, or the next save would store the body of
            // the record shown before.
            m_wndBody->SetRtfText(QString());
        }
    }
    setPane(0, str(IDS_IDLE));
}

void CJournalView::ClearFields() {
    m_fields.title->clear();
    m_fields.memo->clear();
    m_wndBody->SetRtfText(QString());
    m_wndTitle->setMaxLength(titleWidth());
    m_wndTitle->setText(QString());
}

int CJournalView::titleWidth() const {
    const int w = columnWidth(*m_pSet, QStringLiteral("title"));
    return w > 0 ? w : 32767;
}

int CJournalView::memoWidth() const { return columnWidth(*m_pSet, m_module.memoColumn); }

// --- window title and fields -----------------------------------------------------------

QString CJournalView::RecordWindowTitle() const {
    return QStringLiteral("%1 %2 %3, %4")
        .arg(str(m_module.nameString), str(IDS_RECORD_WORD), QString::number(currentId()),
             *m_module.currentTitle);
}

QString CJournalView::EmptyWindowTitle() const {
    return QStringLiteral("%1: %2").arg(str(m_module.nameString), str(IDS_NO_RECORDS));
}

void CJournalView::setFieldsEditable(bool on) {
    m_wndBody->SetEnabled(on);
    m_wndTitle->setReadOnly(!on);
}

void CJournalView::setWindowTitleText(const QString& title) { mv::ui::setFrameTitle(title); }
