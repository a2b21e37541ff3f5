#include "addressbook/CAddressBookView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "addressbook/CAddressBookViewShared.h"
#include "categories/CCategoryManager.h"
#include "categories/CategoryFilters.h"
#include "data/CCallSet.h"
#include "data/CCounterSet.h"
#include "data/CCountrySet.h"
#include "data/CNounFarmSet.h"
#include "data/CStateSet.h"
#include "data/CVerbFarmSet.h"
#include "data/ModuleTable.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/FindDialog.h"
#include "ui/AppState.h"
#include "ui/DDX.h"

// Construction, the record sets, the exchange between form and row, the state and country
// lists, the display name and the empty state.

using mv::db::RecordSet;
using namespace mv::addressbook;

namespace {

constexpr int kModule = 1;

struct Label {
    int control;
    const char* text;
    int row;
    int column;  // 1 or 3
};

// The 31 labels of the template, in the layout grid.
const Label kLabels[] = {
    {1238, "First name", 1, 1},
    {1239, "Middle name", 2, 1},
    {1240, "Last name", 3, 1},
    {1241, "Company", 4, 1},
    {1242, "Title", 5, 1},
    {1243, "Address 1", 6, 1},
    {1250, "Address 2", 7, 1},
    {1251, "Address 3", 8, 1},
    {1244, "City", 9, 1},
    {1245, "State", 10, 1},
    {1247, "Postal code", 11, 1},
    {1246, "Country", 12, 1},
    {1270, "Login", 16, 1},
    {1271, "Password", 17, 1},
    {1254, "ID", 1, 3},
    {1255, "Home area code", 2, 3},
    {1256, "Home phone", 3, 3},
    {1257, "Home fax", 4, 3},
    {1258, "Work area code", 5, 3},
    {1259, "Work phone", 6, 3},
    {1260, "Work fax", 7, 3},
    {1261, "Extension", 8, 3},
    {1268, "Mobile area code", 9, 3},
    {1269, "Mobile phone", 10, 3},
    {1262, "Pager area code", 11, 3},
    {1263, "Pager", 12, 3},
    {1265, "Other area code", 13, 3},
    {1264, "Other phone", 14, 3},
    {1266, "Other fax", 15, 3},
    {1267, "ID number", 16, 3},
    {1253, "Account number", 17, 3},
};

}  // namespace

const std::vector<CAddressBookView::FieldEdit>& CAddressBookView::Fields() {
    // The exchange order of the template; the maximum is what typing may reach.
    static const std::vector<FieldEdit> fields = {
        {1274, &CPIMSet::m_NameL, 80, "Last name", 3, 2},
        {1272, &CPIMSet::m_NameF, 80, "First name", 1, 2},
        {1273, &CPIMSet::m_NameM, 40, "Middle name", 2, 2},
        {1276, &CPIMSet::m_Title, 80, "Title", 5, 2},
        {1275, &CPIMSet::m_Company, 80, "Company", 4, 2},
        {1277, &CPIMSet::m_Adr1, 80, "Address 1", 6, 2},
        {1278, &CPIMSet::m_Adr2, 80, "Address 2", 7, 2},
        {1279, &CPIMSet::m_Adr3, 80, "Address 3", 8, 2},
        {1280, &CPIMSet::m_City, 80, "City", 9, 2},
        {1282, &CPIMSet::m_Zip, 24, "Postal code", 11, 2},
        {1284, &CPIMSet::m_EMAIL, 128, "Mail address", 13, 2},
        {1285, &CPIMSet::m_URL, 128, "Web address", 14, 2},
        {1286, &CPIMSet::m_FTP, 128, "FTP address", 15, 2},
        {1303, &CPIMSet::m_IdNumber, 80, "ID number", 16, 4},
        {1287, &CPIMSet::m_AcctNbr, 80, "Account number", 17, 4},
        {1290, &CPIMSet::m_HAC, 24, "Home area code", 2, 4},
        {1283, &CPIMSet::m_PH, 24, "Home phone", 3, 4},
        {1291, &CPIMSet::m_FH, 24, "Home fax", 4, 4},
        {1293, &CPIMSet::m_WAC, 24, "Work area code", 5, 4},
        {1292, &CPIMSet::m_PW, 24, "Work phone", 6, 4},
        {1294, &CPIMSet::m_FW, 24, "Work fax", 7, 4},
        {1295, &CPIMSet::m_PWExt, 24, "Extension", 8, 4},
        {1288, &CPIMSet::m_MAC, 24, "Mobile area code", 9, 4},
        {1289, &CPIMSet::m_PM, 24, "Mobile phone", 10, 4},
        {1296, &CPIMSet::m_PAC, 24, "Pager area code", 11, 4},
        {1299, &CPIMSet::m_PP, 24, "Pager", 12, 4},
        {1301, &CPIMSet::m_OAC, 24, "Other area code", 13, 4},
        {1300, &CPIMSet::m_PO, 24, "Other phone", 14, 4},
        {1302, &CPIMSet::m_FO, 24, "Other fax", 15, 4},
        {1297, &CPIMSet::m_Login, 40, "Login", 16, 2},
        {1298, &CPIMSet::m_Password, 40, "Password", 17, 2},
    };
    return fields;
}

CAddressBookView::CAddressBookView(QWidget* parent) : CMVView(166, parent) {
    RecordPosition = 1;
    buildControls();
    InstallEditCommands();
    InstallFindCommands();
    InstallLaunchCommands();
}

CAddressBookView::~CAddressBookView() {
    // The find dialog goes with its owner; it is closed first so it notifies nothing.
    if (m_pFindDlg) m_pFindDlg->destroyWindow();
    FreeStates();
    FreeCountries();
    for (RecordSet* s : std::initializer_list<RecordSet*>{
             m_pSet.get(), m_pStateSet.get(), m_pCountrySet.get(), m_pCounterSet.get(),
             m_pVerbFarmSet.get(), m_pNounFarmSet.get(), m_pCallSet.get()}) {
        if (s && s->IsOpen()) s->Close();
    }
}

void CAddressBookView::buildControls() {
    auto makeEdit = [this](int id, const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        e->setAccessibleName(name);
        return e;
    };
    m_wndId = makeEdit(AddressCtl::Id, tr("ID"));
    m_wndId->setReadOnly(true);
    for (const FieldEdit& f : Fields()) {
        QLineEdit* e = makeEdit(f.control, tr(f.label));
        e->setMaxLength(f.maxChars);
        m_edits.push_back(e);
    }
    m_wndNotes = new QPlainTextEdit(this);
    m_wndNotes->setObjectName(QString::number(AddressCtl::Notes));
    m_wndNotes->setAccessibleName(tr("Notes"));
    connect(m_wndNotes, &QPlainTextEdit::textChanged, this, [this] { m_bNotesModified = true; });

    auto makeList = [this](int id, const QString& name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::number(id));
        c->setAccessibleName(name);
        c->setEditable(false);
        return c;
    };
    m_wndState = makeList(AddressCtl::State, tr("State"));
    m_wndCountry = makeList(AddressCtl::Country, tr("Country"));
    // The user's choice only: a list filled or selected by the view notifies nothing.
    connect(m_wndState, &QComboBox::activated, this,
            guarded([this](int index) { OnStateChange(index); }));
    connect(m_wndCountry, &QComboBox::activated, this,
            guarded([this](int index) { OnCountryChange(index); }));

    auto makeButton = [this](int id, const QString& name) {
        auto* b = new QPushButton(name, this);
        b->setObjectName(QString::number(id));
        b->setAccessibleName(name);
        return b;
    };
    m_wndMail = makeButton(AddressCtl::MailButton, tr("Mail"));
    m_wndWeb = makeButton(AddressCtl::WebButton, tr("Web"));
    m_wndFtp = makeButton(AddressCtl::FtpButton, tr("FTP"));
    connect(m_wndMail, &QPushButton::clicked, this, guarded([this](bool) { OnMailButton(); }));
    connect(m_wndWeb, &QPushButton::clicked, this, guarded([this](bool) { OnWebButton(); }));
    connect(m_wndFtp, &QPushButton::clicked, this, guarded([this](bool) { OnFtpButton(); }));

    for (const Label& l : kLabels) {
        auto* label = new QLabel(tr(l.text), this);
        label->setObjectName(QString::number(l.control));
        label->setAccessibleName(tr(l.text));
        label->setTextFormat(Qt::PlainText);
        label->setProperty("mvRow", l.row);
        label->setProperty("mvColumn", l.column);
        m_labels.push_back(label);
    }
}

mv::db::RecordSet* CAddressBookView::OnGetRecordset() { return m_pSet.get(); }
mv::db::RecordSet* CAddressBookView::GetRecordset() { return m_pSet.get(); }
bool CAddressBookView::IsEmpty() { return !m_pSet || m_pSet->m_bEmpty; }

bool CAddressBookView::NotAddingOrFinding() {
    return EditMode != EditAdding && EditMode != EditFind;
}

QLineEdit* CAddressBookView::Edit(int controlId) const {
    if (controlId == AddressCtl::Id) return m_wndId;
    for (size_t i = 0; i < m_edits.size(); ++i)
        if (Fields()[i].control == controlId) return m_edits[i];
    return nullptr;
}

QPushButton* CAddressBookView::Button(int controlId) const {
    switch (controlId) {
        case AddressCtl::MailButton:
            return m_wndMail;
        case AddressCtl::WebButton:
            return m_wndWeb;
        case AddressCtl::FtpButton:
            return m_wndFtp;
        default:
            return nullptr;
    }
}

// --- record sets -----------------------------------------------------------------------

void CAddressBookView::OnInitialUpdate() {
    WaitCursor wait;
    // Whatever mode another module left has no meaning here.
    EditMode = EditNone;
    if (CCategoryManager* manager = CategoryManagerForModule(kModule)) manager->Refresh();
    OpenRecordsets();
    FillStates();
    FillCountries();
    if (m_pSet->m_bEmpty) {
        SetReadOnly(true);
        ClearFields();
    } else {
        UpdateData(false);
    }
    ApplyFont(0);
    ApplyColors();
}

void CAddressBookView::OpenRecordsets() {
    mv::db::Database* db = CurrentDatabase;
    const CCategoryManager* manager = CategoryManagerForModule(kModule);
    const long primary = manager ? manager->CurrentPrimaryID : 0;

    // The relation sets serve their statements; they read keys only if asked for rows.
    m_pVerbFarmSet = std::make_unique<CVerbFarmSet>(db);
    m_pVerbFarmSet->m_bKeysOnly = true;
    m_pVerbFarmSet->m_bKeysWhenUsed = true;
    m_pVerbFarmSet->m_strFilter =
        QString::asprintf("[primaryID] = %ld AND [dialogID] = %ld", primary, long(kModule));
    m_pVerbFarmSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Secondary_Relation]"));
    m_pNounFarmSet = std::make_unique<CNounFarmSet>(db);
    m_pNounFarmSet->m_bKeysOnly = true;
    m_pNounFarmSet->m_bKeysWhenUsed = true;
    m_pNounFarmSet->m_strFilter = QString::asprintf("[dialogID] = %ld", long(kModule));
    m_pNounFarmSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Primary_Relation]"));
    m_pCounterSet = std::make_unique<CCounterSet>(db);
    m_pCounterSet->m_bKeysWhenUsed = true;
    m_pCounterSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));

    m_pStateSet = std::make_unique<CStateSet>(db);
    m_pStateSet->m_strSort = QStringLiteral("[sName]");
    m_pStateSet->Open();
    m_pStateSet->m_bEmpty = m_pStateSet->IsBOF();
    m_pCountrySet = std::make_unique<CCountrySet>(db);
    m_pCountrySet->m_strSort = QStringLiteral("[cName]");
    m_pCountrySet->Open();
    m_pCountrySet->m_bEmpty = m_pCountrySet->IsBOF();

    // The entries: only the keys are read when the set opens, a row as the view shows it.
    m_pSet = std::make_unique<CPIMSet>(db);
    m_pSet->m_bKeysOnly = true;
    BuildFilter();
    m_pSet->Open(RecordSet::dynaset, QStringLiteral("SELECT * FROM [AB]"));
    if (m_pSet->IsBOF()) {
        m_pSet->m_bEmpty = true;
        ShowNoRecordPosition();
        return;
    }
    m_pSet->m_bEmpty = false;
    // The keyset is the count: no walk over every row.
    m_pSet->CountAllRows();
    RecordPosition = 1;
    if (CurrentEntryID != 0) {
        const long row = m_pSet->FindRow("cID", CurrentEntryID);
        if (row > 0) {
            m_pSet->Move(row);
            RecordPosition = int(row + 1);
        }
    }
    ShowRecordPosition(m_pSet.get(), false);
}

QString CAddressBookView::ViewFilter() const { return ViewCategoryFilterFor(kModule); }

void CAddressBookView::BuildFilter() {
    m_pSet->m_strFilter = ViewFilter();
    m_pSet->m_strSort = QStringLiteral("[NameL], [Company]");
}

bool CAddressBookView::RequeryAndSelect(long id) {
    // The requery moves the set: what is pending is offered for saving first.
    if (!SavePrompt()) return false;
    WaitCursor wait;
    BuildFilter();
    if (!m_pSet->CanRestart() || !m_pSet->Requery()) {
        wait.release();
        ask(IDS_REQUERY_FAILED, gui::MB_OK | gui::MB_ICONSTOP);
        return true;
    }
    if (m_pSet->IsBOF()) {
        wait.release();
        EnterEmptyState(true);
        return true;
    }
    SetReadOnly(false);
    m_pSet->m_bEmpty = false;
    m_pSet->CountAllRows();
    RecordPosition = 1;
    if (id != 0) {
        const long row = m_pSet->FindRow("cID", id);
        if (row > 0) {
            m_pSet->Move(row);
            RecordPosition = int(row + 1);
        }
    }
    showCurrent();
    return true;
}

void CAddressBookView::showCurrent() {
    UpdateData(false);
    ShowRecordPosition(m_pSet.get(), false);
}

// --- the exchange ----------------------------------------------------------------------

void CAddressBookView::takeForm() {
    CPIMSet& s = *m_pSet;
    const bool adding = EditMode == EditAdding;
    const std::vector<FieldEdit>& fields = Fields();
    // A stored entry takes only what the user changed, so a stored value the form could not
    // hold unchanged is never rewritten.
    for (size_t i = 0; i < fields.size(); ++i)
        if (adding || m_edits[i]->isModified()) s.*(fields[i].member) = m_edits[i]->text();
    if (adding || m_bNotesModified) s.m_Notes = m_wndNotes->toPlainText();
    if (adding) {
        CDataExchange dx(this, true);
        long id = s.m_cID;
        DDX_Long(&dx, AddressCtl::Id, id);
        s.m_cID = qint32(id);
    }
    // No selection counts as the first entry; an empty id list leaves the column as it is.
    if (!m_stateIds.empty())
        s.m_stateID = qint32(idAtPosition(m_stateIds, m_wndState->currentIndex()));
    if (!m_countryIds.empty())
        s.m_countryID = qint32(idAtPosition(m_countryIds, m_wndCountry->currentIndex()));
}

void CAddressBookView::DoDataExchange(bool save) {
    CPIMSet& s = *m_pSet;
    if (save) {
        takeForm();
    } else {
        const std::vector<FieldEdit>& fields = Fields();
        for (size_t i = 0; i < fields.size(); ++i) {
            const QString& value = s.*(fields[i].member);
            // Typing is limited; a longer stored or imported value is shown whole.
            m_edits[i]->setMaxLength(qMax(fields[i].maxChars, int(value.size())));
            m_edits[i]->setText(value);
            m_edits[i]->setCursorPosition(0);
        }
        {
            const QSignalBlocker block(m_wndNotes);
            m_wndNotes->setPlainText(s.m_Notes);
        }
        CDataExchange dx(this, false);
        long id = s.m_cID;
        DDX_Long(&dx, AddressCtl::Id, id);
        selectById(m_wndState, m_stateIds, s.m_stateID);
        selectById(m_wndCountry, m_countryIds, s.m_countryID);
    }
    CurrentEntryID = s.m_cID;
    OwnerName = DisplayName(s.m_NameF, s.m_NameM, s.m_NameL, s.m_Company, s.m_Title);
    setTitleForEntry();
    markUnmodified();
}

void CAddressBookView::markUnmodified() {
    for (QLineEdit* e : m_edits) e->setModified(false);
    m_bNotesModified = false;
    m_bComboChanged = false;
}

QString CAddressBookView::DisplayName(const QString& first, const QString& middle,
                                      const QString& last, const QString& company,
                                      const QString& title) {
    QString name;
    for (const QString* part : {&first, &middle, &last})
        if (!part->isEmpty()) name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + *part;
    for (const QString* part : {&company, &title})
        if (!part->isEmpty()) name += (name.isEmpty() ? QString() : QStringLiteral(", ")) + *part;
    return name.isEmpty() ? QStringLiteral("N/A") : name;
}

void CAddressBookView::setTitleForEntry() {
    mv::ui::setFrameTitle(QStringLiteral("%1 %2 %3, %4")
                              .arg(str(IDS_ADDRESS_BOOK), str(IDS_RECORD_WORD),
                                   QString::number(CurrentEntryID), OwnerName));
}

void CAddressBookView::setEmptyTitle() {
    mv::ui::setFrameTitle(QStringLiteral("%1: %2").arg(str(IDS_ADDRESS_BOOK), str(IDS_NO_RECORDS)));
}

bool CAddressBookView::IsModified() const {
    if (m_bComboChanged || m_bNotesModified) return true;
    for (const QLineEdit* e : m_edits)
        if (e->isModified()) return true;
    return false;
}

void CAddressBookView::SetReadOnly(bool readOnly) {
    for (QLineEdit* e : m_edits) e->setReadOnly(readOnly);
    m_wndNotes->setReadOnly(readOnly);
    m_wndState->setVisible(!readOnly);
    m_wndCountry->setVisible(!readOnly);
}

void CAddressBookView::ClearFields() {
    CPIMSet& s = *m_pSet;
    s.m_cID = 0;
    s.m_stateID = 0;
    s.m_countryID = 0;
    for (const FieldEdit& f : Fields()) (s.*(f.member)).clear();
    s.m_Notes.clear();
    UpdateData(false);
    m_wndState->setCurrentIndex(-1);
    m_wndCountry->setCurrentIndex(-1);
}

void CAddressBookView::EnterEmptyState(bool withMessage) {
    m_pSet->m_bEmpty = true;
    ClearFields();
    ShowNoRecordPosition();
    SetReadOnly(true);
    setEmptyTitle();
    EditMode = EditNone;
    if (withMessage) ask(IDS_NO_ENTRIES, gui::MB_OK | gui::MB_ICONINFORMATION);
}

// --- the state and country lists -------------------------------------------------------

void CAddressBookView::FillStates() {
    const QSignalBlocker block(m_wndState);
    if (m_pStateSet->m_bEmpty) return;
    m_pStateSet->MoveFirst();
    for (int pos = 0; !m_pStateSet->IsEOF(); ++pos, m_pStateSet->MoveNext()) {
        m_stateIds.push_back({pos, m_pStateSet->m_stateID});
        m_wndState->addItem(m_pStateSet->m_sName);
    }
}

void CAddressBookView::FillCountries() {
    const QSignalBlocker block(m_wndCountry);
    if (m_pCountrySet->m_bEmpty) return;
    m_pCountrySet->MoveFirst();
    for (int pos = 0; !m_pCountrySet->IsEOF(); ++pos, m_pCountrySet->MoveNext()) {
        m_countryIds.push_back({pos, m_pCountrySet->m_countryID});
        m_wndCountry->addItem(m_pCountrySet->m_cName);
    }
}

void CAddressBookView::FreeStates() { m_stateIds.clear(); }
void CAddressBookView::FreeCountries() { m_countryIds.clear(); }

void CAddressBookView::selectById(QComboBox* list, const std::vector<IdEntry>& ids, long id) {
    const QSignalBlocker block(list);
    if (ids.empty()) {
        list->setCurrentIndex(-1);
        return;
    }
    // An id without a row (its state was deleted) shows the first entry.
    int position = ids.front().position;
    for (const IdEntry& e : ids)
        if (e.id == id) {
            position = e.position;
            break;
        }
    list->setCurrentIndex(position);
}

long CAddressBookView::idAtPosition(const std::vector<IdEntry>& ids, int position) const {
    if (position < 0) position = 0;
    for (const IdEntry& e : ids)
        if (e.position == position) return e.id;
    return ids.front().id;
}

void CAddressBookView::refreshList(bool states, bool requery) {
    RecordSet* set = states ? static_cast<RecordSet*>(m_pStateSet.get()) : m_pCountrySet.get();
    QComboBox* list = states ? m_wndState : m_wndCountry;
    const std::vector<IdEntry>& ids = states ? m_stateIds : m_countryIds;
    // What the form has chosen, by id: a save question that the requery below may ask takes
    // the form over, and it must find the same choice in the new list, not its first line. A
    // choice whose row is gone falls to the first line (the row with id 0).
    const int chosenAt = list->currentIndex();
    const long chosen = chosenAt >= 0 && !ids.empty() ? idAtPosition(ids, chosenAt) : 0;
    if (states)
        FreeStates();
    else
        FreeCountries();
    {
        const QSignalBlocker block(list);
        list->clear();
    }
    if (!set->Requery()) {
        ask(IDS_REQUERY_FAILED, gui::MB_OK | gui::MB_ICONSTOP);
        return;
    }
    const bool empty = set->IsBOF();
    if (states) {
        m_pStateSet->m_bEmpty = empty;
        FillStates();
    } else {
        m_pCountrySet->m_bEmpty = empty;
        FillCountries();
    }
    if (chosenAt >= 0) {
        selectById(list, ids, chosen);
    } else {
        const QSignalBlocker block(list);
        list->setCurrentIndex(-1);
    }
    if (requery && !RequeryAndSelect(0)) return;
    if (m_pSet->m_bEmpty || EditMode == EditAdding) return;
    if (states)
        selectById(m_wndState, m_stateIds, m_pSet->m_stateID);
    else
        selectById(m_wndCountry, m_countryIds, m_pSet->m_countryID);
}
