#include "journals/CJournalView.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextCharFormat>
#include <cstdlib>

#include "categories/CCategoryManager.h"
#include "categories/CategoryFilters.h"
#include "data/CCounterSet.h"
#include "data/CNounFarmSet.h"
#include "data/CVerbFarmSet.h"
#include "platform/core/Clock.h"
#include "platform/core/RandomSource.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/AppState.h"
#include "ui/CMsacal70.h"
#include "ui/CRichText.h"
#include "ui/ColorScheme.h"
#include "ui/FrameHost.h"
#include "ui/StringIds.h"
#include "ui/WaitCursor.h"

using mv::db::RecordSet;
using mv::gui::MessageService;
using mv::gui::ResourceBundle;
namespace gui = mv::gui;

namespace {

constexpr int kMaxTitleChars = 128;
constexpr long kMaxBodyChars = 10240000;
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2037;
constexpr int kRepairTries = 10;

QString str(unsigned id) { return ResourceBundle::LoadString(int(id)); }

int ask(unsigned id, unsigned flags) { return MessageService::current().showId(id, flags); }

void setPane(int pane, const QString& text) {
    if (IFrameHost* host = FrameHost()) host->SetPaneText(pane, text);
}

// Handlers of control events: nothing thrown may leave the event.
template <class F>
auto guarded(F f) {
    return [f](auto&&... args) { gui::runGuarded([&] { f(args...); }); };
}

}  // namespace

CJournalView::CJournalView(JournalModule module, std::unique_ptr<RecordSet> set,
                           JournalFields fields, QWidget* parent)
    : CMVView(149, parent), m_module(std::move(module)), m_fields(fields), m_pSet(std::move(set)) {
    RecordPosition = 1;
    const QDateTime now = mv::core::Clock::current().Now();
    moduleDate() = now;
    SavedRecordDate = now;

    m_wndLabel = new QLabel(this);
    m_wndLabel->setObjectName(QString::number(JournalCtl::Label));
    m_wndLabel->setTextFormat(Qt::PlainText);
    m_wndTitle = new QLineEdit(this);
    m_wndTitle->setObjectName(QString::number(JournalCtl::Title));
    m_wndList = new gui::ListView(this);
    m_wndList->setObjectName(QString::number(JournalCtl::List));
    m_wndCalendar = new CMsacal70(this);
    m_wndCalendar->setObjectName(QString::number(JournalCtl::Calendar));
    m_wndBody = new CRichText(this);
    m_wndBody->setObjectName(QString::number(JournalCtl::Body));
    // The template's New button; the layout leaves it out of sight, its command is on the menu.
    m_wndNew = new QPushButton(this);
    m_wndNew->setObjectName(QString::number(JournalCtl::NewButton));
    m_wndNew->hide();

    connect(m_wndCalendar, &CMsacal70::click, this, guarded([this] { OnCalendarClick(); }));
    connect(m_wndCalendar, &CMsacal70::event3, this, guarded([this] { OnCalendarEvent3(); }));
    connect(m_wndCalendar, &CMsacal70::event4, this, guarded([this] { OnCalendarEvent4(); }));
    connect(m_wndBody, &CRichText::change, this, [this] { OnRichTextChange(); });
    connect(m_wndBody, &CRichText::keyPress, this, [this](short& key) { OnRichTextKeyPress(key); });
    connect(m_wndList, &gui::ListView::itemChanged, this,
            guarded([this](int item, unsigned o, unsigned n) { OnItemChanged(item, o, n); }));
    connect(m_wndList, &gui::ListView::columnClick, this,
            guarded([this](int column) { OnColumnClick(column); }));
    connect(m_wndNew, &QPushButton::clicked, this, guarded([this](bool) { OnCalendarClick(); }));

    using namespace RecordCmd;
    on({New, NewRecord}, [this](int) { OnCalendarClick(); });
    on({Cancel, CancelRecord}, [this](int) { OnCancel(); });
    on({Delete, DeleteRecord}, [this](int) { OnDelete(); });
    on(Save, [this] { OnSaveCommand(); });
    on({SmallIcons, LargeIcons, ListStyle, Details}, [this](int id) { OnListStyle(id); });
    // Format commands: the view's own broadcasts, before the frame's forwarding.
    const std::pair<int, int> formats[] = {
        {33099, Broadcast::Bold},      {33100, Broadcast::Italic},
        {33101, Broadcast::Underline}, {33102, Broadcast::StrikeOut},
        {33109, Broadcast::AlignLeft}, {33110, Broadcast::AlignRight},
        {33111, Broadcast::Center},    {33112, Broadcast::Bullet},
        {33108, Broadcast::TextColor}};
    for (const auto& [command, code] : formats)
        on(command, [this, code = code] { OnBroadcast(code); });

    const auto notAddingOrFinding = [] { return EditMode != EditAdding && EditMode != EditFind; };
    enableWhen({New, NewRecord}, [=](int) { return notAddingOrFinding(); });
    enableWhen({Cancel, CancelRecord},
               [this](int) { return IsChanged() || EditMode == EditAdding; });
    enableWhen({Delete, DeleteRecord}, [](int) { return EditMode == EditBrowsing; });
    enableWhen(Save, [] { return EditMode == EditAdding || EditMode == EditBrowsing; });
    enableWhen({ID_RECORD_FIRST, ID_RECORD_PREV}, [=, this](int) {
        return !emptyFlag() && notAddingOrFinding() && RecordPosition != 1;
    });
    enableWhen({ID_RECORD_LAST, ID_RECORD_NEXT}, [=, this](int) {
        return !emptyFlag() && notAddingOrFinding() && RecordPosition != m_pSet->GetRecordCount();
    });
    enableWhen({SmallIcons, LargeIcons, ListStyle, Details}, [this](int id) {
        const int style = id == SmallIcons   ? gui::LVS_SMALLICON
                          : id == LargeIcons ? gui::LVS_ICON
                          : id == ListStyle  ? gui::LVS_LIST
                                             : gui::LVS_REPORT;
        return style != *m_module.listStyle;
    });
    if (m_module.printCommand)
        enableWhen(m_module.printCommand,
                   [this] { return !emptyFlag() && EditMode != EditAdding; });
}

CJournalView::~CJournalView() {
    for (RecordSet* s : {m_pSet.get(), static_cast<RecordSet*>(m_pCounterSet.get()),
                         static_cast<RecordSet*>(m_pVerbFarmSet.get()),
                         static_cast<RecordSet*>(m_pNounFarmSet.get())}) {
        if (s && s->IsOpen()) s->Close();
    }
}

bool CJournalView::IsEmpty() { return emptyFlag(); }

bool CJournalView::IsChanged() const { return m_bBodyChanged || m_wndTitle->isModified(); }

// --- records, list and memo storage -----------------------------------------------------

void CJournalView::OnInitialUpdate() {
    WaitCursor wait;
    EditMode = EditNone;
    if (CCategoryManager* manager = CategoryManagerForModule(m_module.moduleId)) manager->Refresh();
    OpenRecordsets();
    UpdateData(false);
    m_wndBody->SetMaxLength(kMaxBodyChars);
    m_wndList->setViewStyle(*m_module.listStyle & 3);
    m_wndList->setExtendedStyle(gui::LVS_EX_GRIDLINES | gui::LVS_EX_FULLROWSELECT);
    m_largeImages = gui::ImageList{QSize(32, 32), {}};
    m_smallImages = gui::ImageList{QSize(16, 16), {}};
    for (int icon : {120, 129}) {
        m_largeImages.add(ResourceBundle::icon(icon));
        m_smallImages.add(ResourceBundle::icon(icon));
    }
    m_wndList->setImageList(m_largeImages, gui::LVSIL_NORMAL);
    m_wndList->setImageList(m_smallImages, gui::LVSIL_SMALL);
    const QString headers[] = {m_module.firstHeader,   QStringLiteral("ID"),
                               QStringLiteral("Day"),  QStringLiteral("Month"),
                               QStringLiteral("Year"), QStringLiteral("DOW")};
    const int widths[] = {400, 50, 50, 100, 50, 100};
    for (int c = 0; c < 6; ++c) m_wndList->insertColumn(c, headers[c], gui::LVCFMT_LEFT, widths[c]);
    ApplyFont(0);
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

    m_pVerbFarmSet = std::make_unique<CVerbFarmSet>(db);
    m_pVerbFarmSet->m_strFilter =
        QString::asprintf("[primaryID] = %ld AND [dialogID] = %ld", primary, module);
    m_pVerbFarmSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Secondary_Relation]"));
    m_pNounFarmSet = std::make_unique<CNounFarmSet>(db);
    m_pNounFarmSet->m_strFilter = QString::asprintf("[dialogID] = %ld", module);
    m_pNounFarmSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Primary_Relation]"));
    m_pCounterSet = std::make_unique<CCounterSet>(db);
    m_pCounterSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));

    *m_module.sort = m_module.dateSort;
    BuildFilter();
    m_pSet->Open(RecordSet::dynaset, m_module.openSql);
    if (m_pSet->IsBOF()) {
        EnterEmptyState();
    } else {
        // The record position is written once the list is filled: FillList visits every row,
        // so the count it leaves is the total, and a recount here would read the table twice.
        emptyFlag() = false;
    }
}

QStringList CJournalView::RowTexts() const {
    // Names in the C locale, as the list has always shown them.
    static const QLocale c = QLocale::c();
    const QDate day = m_fields.date->date();
    const QString& title = *m_fields.title;
    return {title.isEmpty() ? QStringLiteral("untitled") : title,
            QString::number(*m_fields.id),
            QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0')),
            c.monthName(day.month()),
            QString::number(day.year()),
            c.dayName(day.dayOfWeek())};
}

void CJournalView::FillList() {
    int remembered = -1;
    m_pSet->MoveFirst();
    for (int i = 0; !m_pSet->IsEOF(); ++i) {
        const QStringList texts = RowTexts();
        const int row = m_wndList->insertItem(i, texts[0], 0);
        for (int c = 1; c < texts.size(); ++c) m_wndList->setItemText(row, c, texts[c]);
        if (currentId() != 0 && currentId() == *m_fields.id) remembered = i;
        m_pSet->MoveNext();
    }
    m_pSet->MoveFirst();
    if (remembered >= 0) {
        SelectRow(remembered);
        RecordPosition = remembered + 1;
        ShowRecordPosition(m_pSet.get(), false);
    } else {
        SelectRow(m_wndList->itemCount() - 1);
    }
}

void CJournalView::SelectRow(int row) {
    m_nSelectedRow = row;
    // All state bits in the mask: the row is selected without the focus, so no load follows.
    m_wndList->setItemState(row, gui::LVIS_SELECTED, 0xFF);
    m_wndList->ensureVisible(row, true);
}

void CJournalView::OnItemChanged(int, unsigned oldState, unsigned newState) {
    if (oldState == 0 && newState == (gui::LVIS_SELECTED | gui::LVIS_FOCUSED)) LoadSelected();
}

void CJournalView::LoadSelected() {
    if (emptyFlag()) return;
    const int row = m_wndList->firstSelectedItem();
    if (row < 0) return;
    SavePrompt();
    m_nSelectedRow = row;
    RecordPosition = row + 1;
    ShowRecordPosition(m_pSet.get(), false);
    m_pSet->MoveFirst();
    m_pSet->Move(row);
    ShowRecord();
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
        // The edit takes at most 128 characters from the user, but never cuts a stored title.
        m_wndTitle->setMaxLength(qMax(kMaxTitleChars, int(m_fields.title->size())));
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
    m_wndTitle->setMaxLength(kMaxTitleChars);
    m_wndTitle->setText(QString());
}

QString CJournalView::FilterClause() const { return ViewCategoryFilterFor(m_module.moduleId); }

void CJournalView::BuildFilter() {
    m_pSet->m_strFilter = FilterClause();
    m_pSet->m_strSort = *m_module.sort;
}

void CJournalView::Requery() {
    // The requery moves the set: changes of the shown record are offered for saving first, or
    // they would go into whichever record the set lands on.
    if ((EditMode == EditAdding || EditMode == EditBrowsing) && IsChanged()) SavePrompt();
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
        // No recount: FillList visits every row and the position is written after it.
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

QString CJournalView::RecordWindowTitle() const {
    return QStringLiteral("%1 %2 %3, %4")
        .arg(str(m_module.nameString), str(IDS_RECORD_WORD), QString::number(currentId()),
             *m_module.currentTitle);
}

QString CJournalView::EmptyWindowTitle() const {
    return QStringLiteral("%1: %2").arg(str(m_module.nameString), str(IDS_NO_RECORDS));
}

void CJournalView::OnBroadcast(int code) {
    switch (code) {
        case Broadcast::CategoryReset:
            if (EditMode == EditAdding || EditMode == EditBrowsing) ResetModified(true);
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

void CJournalView::HideControls() {
    // A new record pending on an empty table is offered too.
    if (!emptyFlag() || EditMode == EditAdding) SavePrompt();
    for (QWidget* w : std::initializer_list<QWidget*>{m_wndCalendar, m_wndList, m_wndLabel,
                                                      m_wndTitle, m_wndBody})
        w->hide();
    repaint();
}

// --- the editing cycle ------------------------------------------------------------------

void CJournalView::OnCalendarClick() {
    const int month = m_wndCalendar->GetMonth();
    const int day = m_wndCalendar->GetDay();
    const int year = m_wndCalendar->GetYear();
    if (month == 0 || day == 0 || year == 0) return;
    if (EditMode == EditAdding) {
        OnSaveCommand();
        ResetModified(true);
        m_wndCalendar->SetYear(short(year));
        m_wndCalendar->SetMonth(short(month));
        m_wndCalendar->SetDay(short(day));
    } else {
        // Changes of the shown record are offered for saving before a new one replaces it.
        SavePrompt();
    }
    // The new record takes the clicked day, whether or not a pending one was saved.
    moduleDate() = dayWithTimeNow(year, month, day);
    SavedRecordID = currentId();
    EditMode = EditAdding;
    if (ask(IDS_START_NEW, gui::MB_OKCANCEL | gui::MB_ICONINFORMATION) != gui::IDOK) {
        OnCancel();
        return;
    }
    setWindowTitleText(
        QStringLiteral("%1 %2 %3")
            .arg(str(m_module.nameString), str(IDS_RECORD_WORD), str(IDS_NEW_RECORD)));
    setFieldsEditable(true);
    ClearFields();
    m_pSet->AddNew();
    setPane(RecordPositionPane, str(IDS_NEW_RECORD));
    m_wndTitle->setFocus();
}

void CJournalView::SavePrompt() {
    if (!IsChanged()) return;
    const unsigned question = EditMode == EditAdding ? IDS_SAVE_NEW : IDS_SAVE_CHANGES;
    if (ask(question, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) {
        ResetModified(true);
        return;
    }
    if (!UpdateData(true)) {
        ResetModified(true);
        ask(IDS_EXCHANGE_FAILED, gui::MB_OK | gui::MB_ICONSTOP);
        return;
    }
    if (EditMode == EditAdding)
        SaveNewRecord();
    else
        SaveEditedRecord();
}

void CJournalView::SaveNewRecord() {
    WaitCursor wait;
    setPane(0, str(IDS_SAVING_NEW));
    const long id = m_pCounterSet->GetNextId(m_module.counterIndex, true);
    if (id == CCounterSet::kNoId) {
        // No id could be handed out (already reported): the record cannot be written.
        wait.release();
        RestoreAfterError();
        return;
    }
    *m_fields.id = qint32(id);
    currentId() = id;
    m_pVerbFarmSet->LinkNewRecord(id);
    m_pNounFarmSet->LinkNewRecord(id);
    if (!WriteRecord(wait)) return;
    wait.release();
    Requery();
    setPane(0, str(IDS_IDLE));
}

// Writes the pending new or changed record. A driver error is shown and the view goes back
// to its last consistent state; the caller then stops.
bool CJournalView::WriteRecord(WaitCursor& wait) {
    try {
        m_pSet->Update();
    } catch (const mv::db::DbError& e) {
        wait.release();
        MessageService::current().showText(e.text(), gui::MB_OK | gui::MB_ICONSTOP);
        RestoreAfterError();
        return false;
    }
    setPane(0, str(IDS_SAVED));
    SavedRecordDate = savedDateFromCalendar();
    ResetModified(false);
    return true;
}

void CJournalView::SaveEditedRecord() {
    WaitCursor wait;
    setPane(0, str(IDS_SAVING_CHANGES));
    const int row = m_nSelectedRow;
    m_wndList->deleteItem(row);
    const QStringList texts = RowTexts();
    const int at = m_wndList->insertItem(row, texts[0], 0);
    for (int c = 1; c < texts.size(); ++c) m_wndList->setItemText(at, c, texts[c]);
    SelectRow(row);
    if (!WriteRecord(wait)) return;
    setPane(0, str(IDS_IDLE));
}

void CJournalView::RestoreAfterError() {
    if (emptyFlag()) {
        ClearFields();
        ResetModified(true);
        return;
    }
    ResetModified(true);
    RecordPosition = m_nSelectedRow + 1;
    ShowRecordPosition(m_pSet.get(), false);
    m_pSet->MoveFirst();
    m_pSet->Move(m_nSelectedRow);
    SelectRow(m_nSelectedRow);
    if (EditMode == EditAdding) {
        moduleDate() = SavedRecordDate;
        currentId() = SavedRecordID;
        EditMode = EditNone;
        UpdateData(false);
        showCalendarDate(*m_fields.date);
    } else {
        ShowRecord();
    }
}

void CJournalView::OnSaveCommand() {
    if (!emptyFlag() || EditMode == EditAdding) OnMove(0);
}

bool CJournalView::OnMove(int commandId) {
    SavePrompt();
    int row = -1;
    switch (commandId) {
        case ID_RECORD_FIRST:
            row = 0;
            break;
        case ID_RECORD_LAST:
            row = m_wndList->itemCount() - 1;
            break;
        case ID_RECORD_NEXT:
            row = m_nSelectedRow + 1;
            break;
        case ID_RECORD_PREV:
            row = m_nSelectedRow - 1;
            break;
        default:
            LoadSelected();
            return false;
    }
    SelectRow(row);
    LoadSelected();
    return false;
}

void CJournalView::OnCancel() {
    if (EditMode == EditBrowsing) {
        if (IsChanged() &&
            ask(IDS_DISCARD_CHANGES, gui::MB_YESNO | gui::MB_ICONQUESTION) == gui::IDNO)
            return;
        ResetModified(true);
        UpdateData(false);
        EditMode = EditBrowsing;
        if (!m_pSet->IsBOF() && !m_pSet->IsEOF()) m_pSet->Edit();
    } else if (EditMode == EditAdding) {
        if (IsChanged() &&
            ask(IDS_DISCARD_CHANGES, gui::MB_YESNO | gui::MB_ICONQUESTION) == gui::IDNO) {
            // No new record was started (its question was refused): the changes belong to
            // the record still held, so the view goes back to browsing it.
            if (m_pSet->GetEditMode() != RecordSet::addnew) {
                currentId() = SavedRecordID;
                EditMode = emptyFlag() ? EditNone : EditBrowsing;
            }
            return;
        }
        ResetModified(true);
        moduleDate() = SavedRecordDate;
        currentId() = SavedRecordID;
        LoadSelected();
    }
    if (emptyFlag()) {
        ClearFields();
        EnterEmptyState();
        EditMode = EditNone;
    }
}

void CJournalView::OnDelete() {
    if (m_wndList->firstSelectedItem() < 0) return;
    if (ask(IDS_DELETE_RECORD, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) return;
    // Only now are the shown record's changes dropped: a refused delete keeps them.
    ResetModified(true);
    WaitCursor wait;
    const long id = *m_fields.id;
    m_pVerbFarmSet->DeleteForRecord(id);
    m_pNounFarmSet->DeleteForRecord(id);
    DeleteCurrentRecord();
    m_pSet->Close();
    m_pSet->Open(RecordSet::dynaset, m_module.openSql);
    wait.release();
    Requery();
}

void CJournalView::OnCalendarEvent3() {
    if (EditMode == EditAdding) {
        OnSaveCommand();
        ResetModified(false);
        return;
    }
    if (m_wndCalendar->GetDay() == 0) m_wndCalendar->SetDay(short(RandomInRange(1, 28)));
}

void CJournalView::OnCalendarEvent4() {
    if (SavesPendingOnYearChange() && EditMode == EditAdding) {
        OnSaveCommand();
        ResetModified(false);
    }
    if (m_bYearGuard) {
        m_bYearGuard = false;
        return;
    }
    const QDate moduleDay = moduleDate().date();
    if (m_wndCalendar->GetMonth() < 1) {
        bool repaired = false;
        for (int i = 0; i < kRepairTries && !repaired; ++i) {
            m_wndCalendar->SetMonth(short(RandomInRange(1, 12)));
            repaired = m_wndCalendar->GetMonth() >= 1;
        }
        if (!repaired) ask(IDS_NO_VALID_DATE, gui::MB_OK | gui::MB_ICONSTOP);
        m_wndCalendar->SetMonth(short(moduleDay.month()));
    }
    if (m_wndCalendar->GetDay() < 1) {
        bool repaired = false;
        for (int i = 0; i < kRepairTries && !repaired; ++i) {
            m_wndCalendar->SetDay(short(RandomInRange(1, 28)));
            repaired = m_wndCalendar->GetDay() >= 1;
        }
        if (!repaired) ask(IDS_NO_VALID_DATE, gui::MB_OK | gui::MB_ICONSTOP);
        m_wndCalendar->SetDay(short(moduleDay.day()));
    }
    // What the calendar shows after the repairs, not what was read before them.
    const int month = m_wndCalendar->GetMonth();
    const int day = m_wndCalendar->GetDay();
    const int year = m_wndCalendar->GetYear();
    if (year < 1) {
        showCalendarDate(moduleDate());
    } else if (year < kFirstYear || year > kLastYear) {
        m_bYearGuard = true;
        ask(IDS_YEAR_RANGE, gui::MB_OK | gui::MB_ICONINFORMATION);
        showCalendarDate(moduleDate());
    } else if (year == moduleDay.year()) {
        showCalendarDate(moduleDate());
    } else {
        moduleDate() = dayWithTimeNow(year, month, day);
    }
}

// --- control events, list styles, formatting, layout ------------------------------------

void CJournalView::OnRichTextChange() {
    // While a new record is added the body counts even on an empty table; otherwise a first
    // record with a body and no title could never be saved.
    if (!emptyFlag() || EditMode == EditAdding) m_bBodyChanged = true;
}

void CJournalView::OnRichTextKeyPress(short& keyAscii) {
    if (keyAscii == 9 || keyAscii == 13) {
        m_wndBody->SetSelText(keyAscii == 9 ? QStringLiteral("\t") : QStringLiteral("\n"));
        m_wndBody->setFocus();
    }
}

void CJournalView::OnColumnClick(int column) {
    if (emptyFlag() || m_pSet->GetRecordCount() < 2) return;
    if (column == 0)
        *m_module.sort = QStringLiteral("[title]");
    else if (column == 1)
        *m_module.sort = QStringLiteral("[cID]");
    else if (column >= 2 && column <= 5)
        *m_module.sort = m_module.dateSort;
    else
        return;
    Requery();
}

void CJournalView::OnListStyle(int command) {
    using namespace RecordCmd;
    const int style = command == SmallIcons   ? gui::LVS_SMALLICON
                      : command == LargeIcons ? gui::LVS_ICON
                      : command == ListStyle  ? gui::LVS_LIST
                                              : gui::LVS_REPORT;
    *m_module.listStyle = style;
    m_wndList->setViewStyle(style);
    if (style != gui::LVS_REPORT) m_wndList->arrange(gui::LVA_ALIGNLEFT);
}

void CJournalView::formatBody(int code) {
    const auto toggled = [](const QVariant& v) {
        return QVariant::fromValue<qint16>(v.value<qint16>() == -1 ? 0 : 1);
    };
    CRichText* b = m_wndBody;
    switch (code) {
        case Broadcast::Bold:
            b->SetSelBold(toggled(b->GetSelBold()));
            break;
        case Broadcast::Italic:
            b->SetSelItalic(toggled(b->GetSelItalic()));
            break;
        case Broadcast::Underline:
            b->SetSelUnderline(toggled(b->GetSelUnderline()));
            break;
        case Broadcast::StrikeOut:
            b->SetSelStrikeThrough(toggled(b->GetSelStrikeThrough()));
            break;
        case Broadcast::AlignLeft:
        case Broadcast::AlignRight:
        case Broadcast::Center: {
            const qint16 want = qint16(code - Broadcast::AlignLeft);
            if (b->GetSelAlignment().value<qint16>() == want) return;
            b->SetSelAlignment(QVariant::fromValue<qint16>(want));
            break;
        }
        case Broadcast::Bullet:
            b->SetBulletIndent(20.0f);
            b->SetSelBullet(toggled(b->GetSelBullet()));
            break;
        case Broadcast::TextColor: {
            const std::optional<QColor> c =
                gui::Dialogs::current().chooseColor(QColor(0, 0, 0), nullptr);
            if (!c) return;
            b->SetSelColor(QVariant::fromValue<qint32>(qint32(FromQColor(*c))));
            break;
        }
        case Broadcast::FontNameSize:
            b->SetSelFontName(FontBarFace);
            b->SetSelFontSize(FontBarSize);
            break;
        default:
            return;
    }
    // Formatting set by code raises no change event of the body, yet it changes the record.
    OnRichTextChange();
}

void CJournalView::ApplyColors() {
    repaint();
    m_wndCalendar->SetBackColor(long(ColorScheme.CalBack));
    m_wndCalendar->SetDayFontColor(long(ColorScheme.CalDayFont));
    m_wndCalendar->SetGridFontColor(long(ColorScheme.CalGridFont));
    m_wndCalendar->SetGridLineColor(long(ColorScheme.CalGridLine));
    m_wndCalendar->SetTitleFontColor(long(ColorScheme.CalTitleFont));
    m_wndList->setBkColor(ToQColor(ColorScheme.EditBg));
    m_wndList->setTextColor(ToQColor(ColorScheme.EditText));
    m_wndBody->SetBackColor(long(ColorScheme.EditBg));
}

void CJournalView::ApplyFont(int keep) {
    CMVView::ApplyFont(keep);
    const QFont f = HasViewFont() ? ViewFont() : QFont();
    m_wndList->setFont(f);
    m_wndLabel->setFont(f);
    m_wndTitle->setFont(f);
    CRichTextFont font = m_wndBody->GetFont();
    font.SetName(FontDescription.Face);
    font.SetWeight(short(FontDescription.Weight));
    font.SetCharset(short(FontDescription.CharSet));
    m_wndBody->SetFont(font);
}

void CJournalView::resizeEvent(QResizeEvent* e) {
    CMVView::resizeEvent(e);
    OnSize(e->size().width(), e->size().height());
}

void CJournalView::OnSize(int cx, int cy) {
    cx = qMax(cx, 580);
    cy = qMax(cy, 480);
    setMinimumSize(580, 480);
    const int w = cx - 14;
    const int h = std::abs(LineHeight) + 10;
    m_nRowHeight = h;
    m_wndCalendar->setGeometry(4, 4, 228, 220);
    m_wndList->setGeometry(236, 4, cx - 257, 220);
    m_wndLabel->setGeometry(4, 228, w / 10, h);
    m_wndTitle->setGeometry(w / 10 + 8, 228, w - w / 10 - 15, h);
    // The body ends inside the view (4 pixels above its bottom) rather than below it, since
    // the pane's scroll area sizes the view to what it shows.
    m_wndBody->setGeometry(4, h + 232, cx - 24, qMax(0, cy - h - 236));
}

// --- helpers ----------------------------------------------------------------------------

void CJournalView::setFieldsEditable(bool on) {
    m_wndBody->SetEnabled(on);
    m_wndTitle->setReadOnly(!on);
}

void CJournalView::setWindowTitleText(const QString& title) {
    if (IFrameHost* host = FrameHost())
        if (QWidget* w = host->FrameWindow()) w->setWindowTitle(title);
}

void CJournalView::showCalendarDate(const QDateTime& when) {
    const QDate d = when.date();
    m_wndCalendar->SetYear(short(d.year()));
    m_wndCalendar->SetMonth(short(d.month()));
    m_wndCalendar->SetDay(short(d.day()));
}

QDateTime CJournalView::dayWithTimeNow(int year, int month, int day) const {
    const QDateTime now = mv::core::Clock::current().Now();
    ScratchTime = now;
    ScratchTimeT = now.toSecsSinceEpoch();
    const QDate first(year, month, 1);
    const QDate date(year, month, qBound(1, day, first.isValid() ? first.daysInMonth() : 28));
    const QTime t = now.time();
    return QDateTime(date, QTime(t.hour(), t.minute(), t.second()));
}

QDateTime CJournalView::savedDateFromCalendar() const {
    const QDate d = moduleDate().date();
    const int y = m_wndCalendar->GetYear() ? m_wndCalendar->GetYear() : d.year();
    const int m = m_wndCalendar->GetMonth() ? m_wndCalendar->GetMonth() : d.month();
    const int day = m_wndCalendar->GetDay() ? m_wndCalendar->GetDay() : d.day();
    return dayWithTimeNow(y, m, day);
}
