/*
 * Shows the folders of a mail store in a tree, lists the items of the chosen folder, previews one
 * and copies one or all of them into the database. Choosing a folder fills m_items, which the
 * preview and both import paths read by 1-based number, while list rows count from 0. The active
 * module decides the target: contacts go to the address book, mail to the notepad, diary, to-do or
 * call table. Each item is written in its own transaction by WriteNewRow, which needs
 * OpenSharedSets to have succeeded first. The ids of new rows end up in the application's
 * current-id globals.
 */
#include "import/COutlookImportDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

#include "addressbook/CAddressBookView.h"
#include "data/CCallSet.h"
#include "data/CCounterSet.h"
#include "data/CJournalSet.h"
#include "data/CNounFarmSet.h"
#include "data/CPIMSet.h"
#include "data/CVerbFarmSet.h"
#include "data/CategoryContext.h"
#include "data/CounterIndex.h"
#include "data/CurrentIds.h"
#include "data/ModuleTable.h"
#include "import/MailStoreSource.h"
#include "platform/db/DbError.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ListView.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"
#include "ui/CRichText.h"
#include "ui/ImportDialog.h"
#include "ui/StringIds.h"
#include "ui/WaitCursor.h"

namespace gui = mv::gui;
namespace ms = mv::mailstore;
namespace Module = mv::data::Module;
using mv::ui::WaitCursor;

namespace {

// String resource numbers: str() loads the text, ask() shows it as a message by number.
constexpr unsigned IDS_ITEM_IMPORTED = 59699;
constexpr unsigned IDS_WRONG_KIND = 59700;
constexpr unsigned IDS_NO_STORE = 59701;
constexpr unsigned IDS_ITEM_GONE = 59702;
constexpr unsigned IDS_LISTING = 59703;
constexpr unsigned IDS_IMPORTING = 59704;
constexpr unsigned IDS_ITEMS_IMPORTED = 59705;

// Tells the active view, through OnBroadcast, to read its rows again after an import.
constexpr int kBroadcastRequery = 11;
// Equals kUnitedStatesCountryId in data/Seed.h, the country's row number in a seeded database. The
// two have to change together.
constexpr long kUnitedStates = 187;
// Room under the dialog's own controls for the folder button, the import-all button and the
// notes on what could not be read.
constexpr int kStripHeight = 30;

// Tree items keep where their folder is: the store's index, then the folder's, then the
// subfolder's (1-based), so that two folders of one name each list their own items.
constexpr int kPathRole = Qt::UserRole + 1;

QString str(unsigned id) { return gui::ResourceBundle::LoadString(int(id)); }

int ask(unsigned id, unsigned flags) { return gui::MessageService::current().showId(id, flags); }

// Gives 0 when no module view is active, so callers need no null check of their own.
int activeModule() { return ActiveModuleView ? ActiveModuleView->ModuleId : 0; }

// A failed step that its operation has already reported.
struct StepReported {};

// Puts sender and recipient above the body, since the journal and call rows have no separate
// fields filled for them. Lines end in CR LF.
QString ImportText(const ms::Item& item) {
    return QStringLiteral(" Microsoft Outlook Import\r\nFrom: ") + item.get(ms::prop::SenderName) +
           QStringLiteral("\r\nTo: ") + item.get(ms::prop::To) + QStringLiteral("\r\n\r\n") +
           item.get(ms::prop::Body) + QLatin1Char(' ');
}

}  // namespace

// Only builds and connects the widgets; the store is opened when the dialog is first shown. The
// tree, list, preview and three main buttons belong to m_area and are laid out by OnSize, while
// the folder button, import-all button and notes sit in the strip below and are placed by
// resizeEvent.
COutlookImportDlg::COutlookImportDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("390"));
    setWindowTitle(tr("Import Contacts and Mail"));
    m_area = new QWidget(this);
    m_tree = new QTreeWidget(m_area);
    m_tree->setObjectName(QStringLiteral("1353"));
    m_tree->setAccessibleName(tr("Folders"));
    m_tree->setHeaderHidden(true);
    m_list = new gui::ListView(m_area);
    m_list->setObjectName(QStringLiteral("1351"));
    m_list->setAccessibleName(tr("Items"));
    m_list->setViewStyle(1);
    m_preview = new CRichText(m_area);
    m_preview->setObjectName(QStringLiteral("1352"));
    m_preview->setAccessibleName(tr("Preview"));
    m_preview->setReadOnly(true);
    m_ok = new QPushButton(tr("OK"), m_area);
    m_ok->setObjectName(QStringLiteral("1"));
    m_cancel = new QPushButton(tr("Cancel"), m_area);
    m_cancel->setObjectName(QStringLiteral("2"));
    m_import = new QPushButton(tr("&Import"), m_area);
    m_import->setObjectName(QStringLiteral("1354"));
    m_chooseFolder = new QPushButton(tr("&Folder..."), this);
    m_chooseFolder->setObjectName(QStringLiteral("chooseFolder"));
    m_importAll = new QPushButton(tr("Import &All"), this);
    m_importAll->setObjectName(QStringLiteral("importAll"));
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setTextFormat(Qt::PlainText);
    m_notes->setWordWrap(false);
    // The accessible name drops the shortcut mark, so "Import &All" is read as "Import All". With
    // autoDefault off, a button does not become the Enter key's target merely by having the focus.
    for (QPushButton* b : {m_ok, m_cancel, m_import, m_chooseFolder, m_importAll}) {
        b->setAccessibleName(b->text().remove(QLatin1Char('&')));
        b->setAutoDefault(false);
    }
    m_notes->setAccessibleName(tr("Notes"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_import, &QPushButton::clicked, this, &COutlookImportDlg::OnImport);
    connect(m_importAll, &QPushButton::clicked, this, &COutlookImportDlg::OnImportAll);
    connect(m_chooseFolder, &QPushButton::clicked, this, &COutlookImportDlg::OnChooseFolder);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnFolderSelected(current); });
    connect(m_list, &gui::ListView::itemChanged, this, &COutlookImportDlg::OnItemChanged);
    resize(640, 520);
}

// The item list came from a folder of the store, so it is released before the store logs off.
COutlookImportDlg::~COutlookImportDlg() {
    m_items.reset();
    if (m_store) m_store->logoff();
    // The record sets close as they go.
}

// Qt sends a show event each time the dialog appears, so m_started limits the set-up to the first.
// When no store opens, the reject is queued and runs after this show event has finished.
void COutlookImportDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_started) return;
    m_started = true;
    if (!OnInitDialog()) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// A repeated call does no work and just reports whether a store is open. False makes showEvent
// close the dialog.
bool COutlookImportDlg::OnInitDialog() {
    if (m_initialized) return bool(m_store);
    m_initialized = true;
    gui::ImageList images;
    images.add(QIcon::fromTheme(QStringLiteral("folder")));
    images.add(QIcon::fromTheme(QStringLiteral("text-x-generic")));
    m_list->setImageList(images, 1);
    m_list->setExtendedStyle(0x21);
    m_store = mv::import::MailStoreSource::current().open(this, false);
    if (!m_store) {
        ask(IDS_NO_STORE, gui::MB_OK | gui::MB_ICONSTOP);
        return false;
    }
    // The store is logged on before BuildTree asks it for folders; OnChooseFolder keeps the same
    // order.
    m_store->logon();
    BuildTree();
    return true;
}

// Needs an open, logged-on store. Three levels are shown: stores, their folders and one level of
// subfolders; anything deeper gets no tree item.
void COutlookImportDlg::BuildTree() {
    // Clearing and filling the tree can change its current item. Blocking the signals keeps
    // OnFolderSelected from listing a folder while the tree is half built.
    QSignalBlocker block(m_tree);
    m_tree->clear();
    const QIcon folderIcon = QIcon::fromTheme(QStringLiteral("folder"));
    // The path is what identifies a folder later: {1, 2, 3} is the third subfolder of the second
    // folder of the first store.
    auto add = [&](QTreeWidgetItem* parent, const QString& name, const QList<int>& path) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, name);
        item->setIcon(0, folderIcon);
        item->setData(0, kPathRole, QVariant::fromValue(path));
        return item;
    };
    for (int s = 1; s <= m_store->storeCount(); ++s) {
        ms::Folder* store = m_store->store(s);
        QTreeWidgetItem* storeItem = add(nullptr, store->name(), {s});
        for (int f = 1; f <= store->folderCount(); ++f) {
            ms::Folder* folder = store->folder(f);
            QTreeWidgetItem* folderItem = add(storeItem, folder->name(), {s, f});
            for (int g = 1; g <= folder->folderCount(); ++g)
                add(folderItem, folder->folder(g)->name(), {s, f, g});
            if (folderItem->childCount() > 0) folderItem->setExpanded(true);
        }
        storeItem->setExpanded(true);
    }
}

// The strip sits just under the area. At 640 x 520 the area is 490 high and the strip starts at
// 492. At a height of 400 the layout still counts with 510, so the strip starts at 482, below the
// area's minimum of 480, and is cut off by the window instead of overlapping the buttons.
void COutlookImportDlg::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    const int w = e->size().width();
    const int h = e->size().height();
    m_area->setGeometry(0, 0, w, qMax(0, h - kStripHeight));
    OnSize(w, h - kStripHeight);
    const int y = qMax(h, 480 + kStripHeight) - kStripHeight + 2;
    m_chooseFolder->setGeometry(4, y, 110, kStripHeight - 4);
    m_importAll->setGeometry(118, y, 110, kStripHeight - 4);
    m_notes->setGeometry(232, y, qMax(w, 580) - 236, kStripHeight - 4);
}

// Below 580 x 480 the layout stops shrinking and the area grows past the window edge. Integer
// division sets the split: at 640 x 490 the tree is 160 wide, the list starts at x = 164 and ends
// at 636, and the preview runs from y = 167 to 443, clear of the buttons at 448.
void COutlookImportDlg::OnSize(int w, int h) {
    if (!m_tree) return;
    w = qMax(w, 580);
    h = qMax(h, 480);
    m_area->resize(w, h);
    m_tree->setGeometry(4, 4, w / 4, h - 50);
    m_list->setGeometry(w / 4 + 4, 4, 3 * (w / 4) - 8, h / 3);
    m_preview->setGeometry(w / 4 + 4, h / 3 + 4, 3 * (w / 4) - 8, 2 * (h / 3) - 50);
    m_ok->setGeometry(4, h - 42, w / 3 - 10, 42);
    m_import->setGeometry(w / 3, h - 42, w / 3 - 10, 42);
    m_cancel->setGeometry(2 * (w / 3), h - 42, w / 3 - 10, 42);
}

// The new store is obtained before the old one is given up, so cancelling the choice leaves the
// current listing as it was.
void COutlookImportDlg::OnChooseFolder() {
    auto store = mv::import::MailStoreSource::current().open(this, true);
    if (!store) return;
    // Items go before the store they were read from, as in the destructor.
    m_items.reset();
    if (m_store) m_store->logoff();
    m_store = std::move(store);
    m_store->logon();
    m_list->deleteAllItems();
    m_preview->SetText(QString());
    OutlookFolderName.clear();
    m_listedContacts = false;
    BuildTree();
    ShowNotes();
}

// Runs on each change of the current tree item, including a change to none, when item is null.
void COutlookImportDlg::OnFolderSelected(QTreeWidgetItem* item) {
    if (!m_tree || !m_store) return;
    m_list->deleteAllItems();
    m_preview->SetText(QString());
    ShowNotes();
    if (!item || !item->parent()) return;  // a store lists nothing
    const QList<int> path = item->data(0, kPathRole).value<QList<int>>();
    ms::Folder* folder = path.isEmpty() ? nullptr : m_store->store(path[0]);
    // path[0] has picked the store; each further number goes one level down, so {1, 2, 3} ends at
    // store 1, folder 2, subfolder 3. A null at any level ends the walk and nothing is listed.
    for (int k = 1; folder && k < path.size(); ++k) folder = folder->folder(path[k]);
    if (!folder) return;
    OutlookFolderName = item->text(0);
    // "Contacts" is the contact folder by name; a folder of vCard files is one by its content.
    const bool contacts = OutlookFolderName == QLatin1String("Contacts") || folder->holdsContacts();
    if (contacts)
        ListContacts(folder);
    else
        ListMailItems(folder);
}

// The bar has a fixed scale of 1000, which Step converts to. With auto reset and auto close off,
// reaching the end neither rewinds nor hides it; it disappears when the caller drops the returned
// object. It opens only if the work outlasts progressDelay.
std::unique_ptr<QProgressDialog> COutlookImportDlg::MakeProgress(const QString& label) {
    auto progress = std::make_unique<QProgressDialog>(label, tr("Cancel"), 0, 1000, this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setAccessibleName(label);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(progressDelay);
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    return progress;
}

// Moves the bar and lets the window go on painting and take the cancel; false once cancelled.
bool COutlookImportDlg::Step(QProgressDialog* progress, qint64 done, qint64 total) {
    // Without a progress dialog there is nothing to cancel, so the work goes on.
    if (!progress) return true;
    // 50 of 200 gives 250 on the scale of 1000. A total of 0 gives 0 instead of a division by
    // zero, and done beyond total stays at 1000.
    const int value = total > 0 ? int(qMin<qint64>(1000, done * 1000 / total)) : 0;
    if (value != progress->value()) progress->setValue(value);
    // Runs even when the bar has not moved, because a click on Cancel is noticed only while events
    // are handled.
    QCoreApplication::processEvents();
    return !progress->wasCanceled();
}

void COutlookImportDlg::ListMailItems(ms::Folder* folder) { ListFolder(folder, false); }
void COutlookImportDlg::ListContacts(ms::Folder* folder) { ListFolder(folder, true); }

// Rebuilds columns and rows for the kind of folder, then fills the list in two phases sharing one
// progress bar: finding the items, then reading each one for its row. m_listedContacts records the
// kind so that the import commands later know which path to take.
void COutlookImportDlg::ListFolder(ms::Folder* folder, bool contacts) {
    m_list->deleteAllItems();
    while (m_list->columnCount() > 0) m_list->deleteColumn(0);
    if (contacts)
        m_list->appendColumns({{tr("Full Name"), gui::LVCFMT_LEFT, 150},
                               {tr("E-Mail"), gui::LVCFMT_LEFT, 150},
                               {tr("Company"), gui::LVCFMT_LEFT, 125},
                               {tr("Title"), gui::LVCFMT_LEFT, 125},
                               {tr("Business Address"), gui::LVCFMT_LEFT, 125},
                               {tr("Home Address"), gui::LVCFMT_LEFT, 125}});
    else
        m_list->appendColumns({{tr("Subject"), gui::LVCFMT_LEFT, 325},
                               {tr("From"), gui::LVCFMT_LEFT, 125},
                               {tr("To"), gui::LVCFMT_LEFT, 125},
                               {tr("Date"), gui::LVCFMT_LEFT, 125}});
    // The former folder's items are dropped before the new ones are requested, so a cancelled
    // search leaves m_items null and the import commands find nothing to work on.
    m_items.reset();
    m_listedContacts = contacts;
    auto progress = MakeProgress(str(IDS_LISTING));
    // Finding the items (a large mbox file is read through) is the first tenth of the bar.
    m_items = folder->items([&](qint64 done, qint64 total) {
        // Dividing done by ten confines this phase to the first tenth: 500 of 1000 is passed on as
        // 50 of 1000. With an unknown total it reports 0 of 1, so the bar rests at zero while
        // Cancel still works.
        return Step(progress.get(), total > 0 ? done / 10 : 0, total > 0 ? total : 1);
    });
    if (!m_items) return;  // cancelled
    const int n = m_items->count();
    const QLocale locale;
    for (int i = 1; i <= n; ++i) {
        // Rows use the other nine tenths, and the bar is touched only at every 25th. With n = 200
        // and i = 100 it gets 20 + 90 = 110 of 200, which shows as 550. Cancelling here keeps the
        // rows listed so far, and they still match their items.
        if ((i % 25) == 0 && !Step(progress.get(), n / 10 + qint64(i) * 9 / 10, n)) break;
        // The listing passes false here; the preview and the imports, which use the body, pass
        // true.
        const std::optional<ms::Item> item = m_items->item(i, false);
        if (!item) break;
        QStringList texts;
        // Both lists of texts must follow the order of the columns appended above, since cells are
        // filled by position.
        if (contacts) {
            texts = {item->get(ms::prop::FullName),        item->get(ms::prop::Email1Address),
                     item->get(ms::prop::CompanyName),     item->get(ms::prop::JobTitle),
                     item->get(ms::prop::BusinessAddress), item->get(ms::prop::HomeAddress)};
        } else {
            texts = {item->get(ms::prop::Subject), item->get(ms::prop::SenderName),
                     item->get(ms::prop::To),
                     locale.toString(item->receivedTime.date(), QStringLiteral("MMMM dd, yyyy"))};
        }
        // A multi-line address has to fit in one list row.
        for (QString& t : texts) t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Row i - 1 holds item i. The preview and the single import rely on this when they add 1
        // to the selected row.
        const int row = m_list->insertItem(i - 1, texts[0], 1);
        for (int c = 1; c < texts.size(); ++c) m_list->setItemText(row, c, texts[c]);
    }
    ShowNotes();
}

// The note on the previewed item comes first, then those on the whole listing. The label shows
// them on one line, the tooltip one per line; with no notes both are emptied.
void COutlookImportDlg::ShowNotes(const QString& itemNote) {
    QStringList notes;
    if (!itemNote.isEmpty()) notes << itemNote;
    if (m_items) notes << m_items->notes();
    m_notes->setText(notes.join(QStringLiteral(" | ")));
    m_notes->setToolTip(notes.join(QLatin1Char('\n')));
}

void COutlookImportDlg::OnItemChanged(int, unsigned oldState, unsigned newState) {
    constexpr unsigned kFocusedSelected = gui::LVIS_FOCUSED | gui::LVIS_SELECTED;
    // Only a row going from no state at all to focused and selected passes. Rows losing the
    // selection report changes too, and those must not load a preview.
    if (oldState != 0 || (newState & kFocusedSelected) != kFocusedSelected) return;
    // Kept outside this function because OnImport and ImportContact take the item to import from
    // it.
    OutlookSelectedRow = m_list->firstSelectedItem();
    if (OutlookSelectedRow < 0 || !m_items) return;
    // Fetched anew rather than kept from the listing, this time with the body.
    const std::optional<ms::Item> item = m_items->item(OutlookSelectedRow + 1, true);
    if (!item) return;
    m_preview->SetText(item->get(ms::prop::Body));
    ShowNotes(item->note);
}

// ---- importing

bool COutlookImportDlg::OpenSharedSets() {
    // The sets stay open as long as the dialog, so importing many items opens them once. The
    // category and module in the filters are therefore those of the first import.
    mv::db::Database* db = CurrentDatabase;
    if (!db) return false;
    const int module = activeModule();
    const ICategoryContext* context = CategoryContext();
    // Falls back to 0, the built-in "All Records" category, when the module has no category
    // manager.
    const long primary =
        context && context->HasManager(module) ? context->CurrentPrimaryID(module) : 0;
    try {
        if (!m_pVerbFarmSet) {
            m_pVerbFarmSet = std::make_unique<CVerbFarmSet>(db);
            // Narrows the links to the current category within the active module.
            m_pVerbFarmSet->m_strFilter =
                QStringLiteral("[primaryID] = %1 AND [dialogID] = %2").arg(primary).arg(module);
            m_pVerbFarmSet->m_bKeysWhenUsed = true;
            m_pVerbFarmSet->Open(mv::db::RecordSet::dynaset,
                                 QStringLiteral("SELECT * FROM [Secondary_Relation]"));
        }
        if (!m_pNounFarmSet) {
            m_pNounFarmSet = std::make_unique<CNounFarmSet>(db);
            m_pNounFarmSet->m_strFilter = QStringLiteral("[dialogID] = %1").arg(module);
            m_pNounFarmSet->m_bKeysWhenUsed = true;
            m_pNounFarmSet->Open(mv::db::RecordSet::dynaset,
                                 QStringLiteral("SELECT * FROM [Primary_Relation]"));
        }
        if (!m_pCounterSet) {
            m_pCounterSet = std::make_unique<CCounterSet>(db);
            m_pCounterSet->m_bKeysWhenUsed = true;
            m_pCounterSet->Open(mv::db::RecordSet::dynaset,
                                QStringLiteral("SELECT * FROM [Counters]"));
        }
    } catch (const mv::db::DbError& e) {
        gui::MessageService::current().showText(e.text(), gui::MB_OK | gui::MB_ICONSTOP);
        return false;
    }
    return true;
}

// The set is opened just for adding rows. Counters start at 1 or higher, so the filter on id 0
// keeps existing rows out however large the table is. A null sql passes an empty string to Open.
template <class Set>
bool COutlookImportDlg::OpenModuleSet(std::unique_ptr<Set>& set, const char* sql) {
    if (set) return true;
    auto made = std::make_unique<Set>(CurrentDatabase);
    made->m_strFilter = QStringLiteral("[cID] = 0");
    made->m_bKeysWhenUsed = true;
    try {
        made->Open(mv::db::RecordSet::dynaset, sql ? QString::fromLatin1(sql) : QString());
    } catch (const mv::db::DbError& e) {
        gui::MessageService::current().showText(e.text(), gui::MB_OK | gui::MB_ICONSTOP);
        return false;
    }
    // Handed over only after a successful open, so a failed attempt leaves the pointer null and
    // the next import tries again.
    set = std::move(made);
    return true;
}

// Finishes a row the caller has begun with AddNew and filled in. Taking the id, linking the
// categories and storing the row succeed or fail together. newId is written only on success, and a
// false result means the user has already been told. The three shared sets must be open.
bool COutlookImportDlg::WriteNewRow(mv::db::RecordSet& set, long counterIndex, qint32* idField,
                                    long* newId) {
    long id = CCounterSet::kNoId;
    try {
        set.m_pDatabase->Transaction([&] {
            // Drawn inside the transaction so that the counter's change belongs to the same unit
            // as the row that uses the id.
            id = m_pCounterSet->GetNextId(counterIndex, true);
            if (id == CCounterSet::kNoId) throw StepReported{};
            *idField = qint32(id);
            // A result of 0 means the link failed. If the first link fails, the second is not
            // tried.
            if (m_pVerbFarmSet->LinkNewRecord(id) == 0 || m_pNounFarmSet->LinkNewRecord(id) == 0)
                throw StepReported{};
            set.Update();
        });
    } catch (const mv::db::DbError& e) {
        // Nothing of the item stays: the next import starts with a clean row.
        if (set.GetEditMode() != mv::db::RecordSet::noEditMode) set.CancelUpdate();
        gui::MessageService::current().showText(e.text(), gui::MB_OK | gui::MB_ICONSTOP);
        return false;
    } catch (const StepReported&) {
        if (set.GetEditMode() != mv::db::RecordSet::noEditMode) set.CancelUpdate();
        return false;
    }
    *newId = id;
    return true;
}

// The active module picks the table. Notepad, diary and to-do rows share the journal helper; calls
// have other fields and are filled separately. A module with no case here gives false without a
// message.
bool COutlookImportDlg::ImportMailItem(const ms::Item& item, long* newId) {
    // An item without a usable time is filed under the present moment; otherwise the time is
    // converted to the user's zone.
    const QDateTime date = item.receivedTime.isValid() ? item.receivedTime.toLocalTime()
                                                       : QDateTime::currentDateTime();
    // Rebuilding the time from hours, minutes and seconds drops the milliseconds: 14:05:09.730
    // becomes 14:05:09.
    const QDateTime when(date.date(),
                         QTime(date.time().hour(), date.time().minute(), date.time().second()));
    const QString title = item.get(ms::prop::Subject);
    const QString memo = ImportText(item);
    // AddNew comes first because the values belong to the row it begins. The current id of the
    // module changes only after the row has been stored, so a failed import leaves it alone.
    auto journal = [&](CJournalSet& set, long counter, long& current) {
        set.AddNew();
        set.m_date = when;
        set.m_title = title;
        set.m_memo = memo;
        if (!WriteNewRow(set, counter, &set.m_cID, newId)) return false;
        current = *newId;
        return true;
    };
    switch (activeModule()) {
        case Module::Notepad:
            // The && matters: the set is dereferenced only once OpenModuleSet has made it.
            return OpenModuleSet(m_pNotepadSet, "SELECT * FROM [NotePad]") &&
                   journal(*m_pNotepadSet, mv::data::kCounterNotePad, CurrentNotepadID);
        case Module::Diary:
            return OpenModuleSet(m_pDiarySet, nullptr) &&
                   journal(*m_pDiarySet, mv::data::kCounterDiary, CurrentDiaryID);
        case Module::ToDo:
            return OpenModuleSet(m_pToDoSet, "SELECT * FROM [Todo]") &&
                   journal(*m_pToDoSet, mv::data::kCounterTodo, CurrentToDoID);
        case Module::Communications: {
            if (!OpenModuleSet(m_pCallSet, "SELECT * FROM [Calls]")) return false;
            CCallSet& set = *m_pCallSet;
            set.AddNew();
            // A call belongs to an address book entry, so it is attached to the one that is
            // current now.
            set.m_ownerID = qint32(CurrentEntryID);
            set.m_callDate = when;
            set.m_title = title;
            set.m_callNote = memo;
            if (!WriteNewRow(set, mv::data::kCounterCalls, &set.m_cID, newId)) return false;
            CurrentCallID = *newId;
            return true;
        }
        default:
            return false;
    }
}

// Copies the contact's fields into a new address book row, then lets WriteNewRow number and store
// it. Like the mail import, it changes the current entry only after success.
bool COutlookImportDlg::ImportContactItem(const ms::Item& item, long* newId) {
    if (!OpenModuleSet(m_pPIMSet, "SELECT * FROM [AB]")) return false;
    namespace p = ms::prop;
    CPIMSet& set = *m_pPIMSet;
    set.AddNew();
    set.m_stateID = 0;
    set.m_NameF = item.get(p::FirstName);
    set.m_NameM = item.get(p::MiddleName);
    set.m_NameL = item.get(p::FullName);
    set.m_Company = item.get(p::CompanyName);
    const QString usa = QStringLiteral("United States of America");
    // The comparison is exact, and one match among the three addresses is enough. The row then
    // carries the country by id, and the address texts stay as they are.
    if (item.get(p::BusinessAddressCountry) == usa || item.get(p::HomeAddressCountry) == usa ||
        item.get(p::MailingAddressCountry) == usa) {
        set.m_countryID = qint32(kUnitedStates);
        set.m_Adr1 = item.get(p::BusinessAddress);
        set.m_Adr2 = item.get(p::HomeAddress);
        set.m_Adr3 = item.get(p::MailingAddress);
    } else {
        // Any other country is not looked up. The row points to the empty country 0, and the name
        // is kept in the address text, as in "1 Main St, Canada".
        set.m_countryID = 0;
        const QString sep = QStringLiteral(", ");
        set.m_Adr1 = item.get(p::BusinessAddress) + sep + item.get(p::BusinessAddressCountry);
        set.m_Adr2 = item.get(p::HomeAddress) + sep + item.get(p::HomeAddressCountry);
        set.m_Adr3 = item.get(p::MailingAddress) + sep + item.get(p::MailingAddressCountry);
    }
    set.m_City = item.get(p::HomeAddressCity);
    set.m_Zip = item.get(p::BusinessAddressPostalCode);
    set.m_PWExt = QString();
    set.m_EMAIL = item.get(p::Email1Address);
    set.m_URL = item.get(p::BusinessHomePage);
    set.m_Notes = item.get(p::Body);
    set.m_FTP = item.get(p::FtpSite);
    set.m_AcctNbr = item.get(p::GovernmentIdNumber);
    set.m_IdNumber = item.get(p::CustomerId);
    set.m_Title = item.get(p::JobTitle);
    set.m_Login = item.get(p::PrimaryTelephoneNumber);
    set.m_Password = item.get(p::BillingInformation);
    set.m_HAC = QString();
    set.m_PH = item.get(p::HomeTelephoneNumber);
    set.m_FH = item.get(p::HomeFaxNumber);
    set.m_WAC = QString();
    set.m_PW = item.get(p::CompanyMainTelephoneNumber);
    set.m_FW = item.get(p::BusinessFaxNumber);
    set.m_OAC = QString();
    set.m_PO = item.get(p::OtherTelephoneNumber);
    set.m_FO = item.get(p::OtherFaxNumber);
    set.m_MAC = QString();
    set.m_PM = item.get(p::CarTelephoneNumber);
    set.m_PAC = QString();
    set.m_PP = item.get(p::PagerNumber);
    // Worked out while the fields hold this contact, but published as OwnerName only after the row
    // is stored.
    const QString ownerName = CAddressBookView::DisplayName(set.m_NameF, set.m_NameM, set.m_NameL,
                                                            set.m_Company, set.m_Title);
    if (!WriteNewRow(set, mv::data::kCounterAB, &set.m_cID, newId)) return false;
    CurrentEntryID = *newId;
    OwnerName = ownerName;
    return true;
}

// A contact is selected in the view if that view supports it. Mail, or a view without that
// interface, gets the general requery message, and lastId is not used then.
void COutlookImportDlg::AfterImport(bool contact, long lastId) {
    if (!ActiveModuleView) return;
    if (contact) {
        if (auto* select = dynamic_cast<IRequeryAndSelect*>(ActiveModuleView)) {
            select->RequeryAndSelect(lastId);
            return;
        }
    }
    ActiveModuleView->OnBroadcast(kBroadcastRequery);
}

// Asks for confirmation first, for both kinds, then hands contacts to ImportContact. Mail is
// refused while the address book is active, since it has no table for it.
void COutlookImportDlg::OnImport() {
    if (ask(IDS_SAVE_NEW, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) return;
    if (m_listedContacts) {
        ImportContact();
        return;
    }
    if (activeModule() == Module::AddressBook) {
        ask(IDS_WRONG_KIND, gui::MB_OK | gui::MB_ICONSTOP);
        return;
    }
    // Released by hand before a message appears, so the user does not answer it under a wait
    // cursor; on the other returns it ends with its scope.
    WaitCursor wait;
    if (!m_items) return;
    // Turns the 0-based row into the 1-based item number; an empty result means the item can no
    // longer be read.
    const std::optional<ms::Item> item = m_items->item(OutlookSelectedRow + 1, true);
    if (!item) {
        wait.release();
        ask(IDS_ITEM_GONE, gui::MB_OK | gui::MB_ICONSTOP);
        return;
    }
    // Must precede the import, because WriteNewRow uses the counter and link sets without checking
    // them.
    if (!OpenSharedSets()) return;
    long id = 0;
    if (!ImportMailItem(*item, &id)) return;
    wait.release();
    ask(IDS_ITEM_IMPORTED, gui::MB_OK | gui::MB_ICONINFORMATION);
    AfterImport(false, id);
}

// The counterpart of the mail path in OnImport, reached after the user has confirmed there. It
// accepts only the address book as the active module.
void COutlookImportDlg::ImportContact() {
    if (activeModule() != Module::AddressBook) {
        ask(IDS_WRONG_KIND, gui::MB_OK | gui::MB_ICONSTOP);
        return;
    }
    WaitCursor wait;
    if (!m_items) return;
    const std::optional<ms::Item> item = m_items->item(OutlookSelectedRow + 1, true);
    if (!item) {
        wait.release();
        ask(IDS_ITEM_GONE, gui::MB_OK | gui::MB_ICONSTOP);
        return;
    }
    if (!OpenSharedSets()) return;
    long id = 0;
    if (!ImportContactItem(*item, &id)) return;
    wait.release();
    ask(IDS_ITEM_IMPORTED, gui::MB_OK | gui::MB_ICONINFORMATION);
    AfterImport(true, id);
}

// Imports what m_items holds, without regard to the selected row. The checks run before the
// question, so the user is not asked to confirm something that cannot be done.
void COutlookImportDlg::OnImportAll() {
    if (!m_items || m_items->count() == 0) return;
    const bool contacts = m_listedContacts;
    // True when kind and module disagree: contacts outside the address book, or mail inside it.
    if ((activeModule() == Module::AddressBook) != contacts) {
        ask(IDS_WRONG_KIND, gui::MB_OK | gui::MB_ICONSTOP);
        return;
    }
    if (ask(IDS_SAVE_NEW, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK) return;
    if (!OpenSharedSets()) return;
    const int n = m_items->count();
    auto progress = MakeProgress(str(IDS_IMPORTING));
    int imported = 0;
    long lastId = 0;
    // Each item has its own transaction, so a cancel, an unreadable item or an error ends the loop
    // but keeps the rows already written.
    for (int i = 1; i <= n; ++i) {
        // Counts finished items, so with n = 4 the third item starts at 500. A cancel seen here
        // stops before the item is begun.
        if (!Step(progress.get(), i - 1, n)) break;
        const std::optional<ms::Item> item = m_items->item(i, true);
        if (!item) break;
        long id = 0;
        const bool ok = contacts ? ImportContactItem(*item, &id) : ImportMailItem(*item, &id);
        if (!ok) break;  // the error has been shown; what was imported stays
        lastId = id;
        ++imported;
    }
    // Takes the progress window away before the result message opens.
    progress.reset();
    // With nothing written there is no count to show and no reason to refresh the view.
    if (imported == 0) return;
    gui::MessageService::current().show(IDS_ITEMS_IMPORTED,
                                        str(IDS_ITEMS_IMPORTED).arg(QLocale().toString(imported)),
                                        gui::MB_OK | gui::MB_ICONINFORMATION);
    // The view is refreshed once for the whole run; for contacts the last one imported is
    // selected.
    AfterImport(contacts, lastId);
}

namespace mv::import {

// Registers the opener, so other code can start the import without knowing this class. Each
// opening makes a fresh dialog on the stack; its store and record sets are released when the
// dialog ends.
void InstallImportDialog() {
    SetImportDialogOpener([] {
        COutlookImportDlg dialog(nullptr);
        gui::Dialogs::current().exec(dialog);
    });
}

}  // namespace mv::import
