/*
 * Shows a list of addresses read once from the address book and hands the chosen one to the
 * desktop. OnInitDialog filters and sorts the entries, then adds each usable one to the visible
 * list and to m_favourites in the same step, so a row number finds its record. OnOpenFavourite
 * goes the other way: it takes the current row, completes the stored address with OpenTarget and
 * lets only web and FTP schemes through to ShellOpen.
 */
#include "addressbook/CPPInetFav.h"

#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "data/CPIMSet.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "ui/AppServices.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"
#include "ui/StringIds.h"
#include "ui/ViewHelpers.h"
#include "ui/WaitCursor.h"

namespace gui = mv::gui;

namespace {

constexpr long kModule = 1;

// A favourite is a web or FTP address: never mail, never a local file.
bool isWebOrFtp(const QString& target) {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("ftp"), QStringLiteral("ftps"),
                                     QStringLiteral("sftp")};
    return schemes.contains(QUrl(target, QUrl::TolerantMode).scheme().toLower());
}

}  // namespace

CPPInetFav::CPPInetFav(CVeyOptions* sheet) : QWidget(nullptr) {
    Q_UNUSED(sheet);
    setObjectName(QString::number(IDD));
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(ListId));
    m_list->setAccessibleName(tr("Internet favourites"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_open = new QPushButton(tr("Open"), this);
    m_open->setObjectName(QString::number(OpenId));
    m_open->setAccessibleName(tr("Open"));
    connect(m_open, &QPushButton::clicked, this,
            mv::ui::guarded([this](bool) { OnOpenFavourite(); }));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_open, 0, Qt::AlignRight);
}

CPPInetFav::~CPPInetFav() = default;

// Appends without clearing, so it must run only once; the sheet tests Initialised() first. The
// flag is set before the read, so a failed read is not tried again when the page is next shown.
void CPPInetFav::OnInitDialog() {
    m_initialised = true;
    mv::ui::WaitCursor wait;
    if (ActiveModuleView && ActiveModuleView->HasViewFont())
        m_list->setFont(ActiveModuleView->ViewFont());
    CPIMSet set(CurrentDatabase);
    set.m_strSort = QStringLiteral("[Company]");
    set.m_strFilter = QString::asprintf(
        "[cID] IN (SELECT Primary_Relation.ownerID FROM Primary_Relation WHERE [primaryID] = 2 "
        "AND [dialogID] = %ld)",
        kModule);
    try {
        set.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [AB]"));
        // An empty set has no first row to move to, so the loop is skipped.
        if (!set.IsBOF()) {
            for (set.MoveFirst(); !set.IsEOF(); set.MoveNext()) {
                // A web address counts only together with a company, while an FTP address is
                // enough alone. An entry with just a company is left out.
                const bool listed =
                    (!set.m_Company.isEmpty() && !set.m_URL.isEmpty()) || !set.m_FTP.isEmpty();
                if (!listed) continue;
                Favourite f;
                // The size before the push equals the row the new item gets, 0 for the first. This
                // holds as long as the list widget itself does not sort or drop lines.
                f.position = int(m_favourites.size());
                f.text = set.m_Company;
                f.target = set.m_URL.isEmpty() ? set.m_FTP : set.m_URL;
                m_favourites.push_back(f);
                m_list->addItem(f.text);
            }
            if (m_list->count() > 0) m_list->setCurrentRow(0);
        }
    } catch (const mv::db::DbError& e) {
        // The wait cursor goes before the message box opens, since the box waits for the user.
        // Lines read before the failure stay in the list.
        wait.release();
        gui::MessageService::current().showText(e.text(), gui::MB_OK | gui::MB_ICONSTOP);
    }
    if (set.IsOpen()) set.Close();
    m_list->setFocus();
}

QString CPPInetFav::OpenTarget(const QString& stored) {
    const QString v = stored.trimmed();
    // Checked before the scheme: "www.example.com:8080" would read as the scheme
    // "www.example.com".
    if (v.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QStringLiteral("http://") + v;
    if (v.startsWith(QLatin1String("ftp."), Qt::CaseInsensitive))
        return QStringLiteral("ftp://") + v;
    return v;
}

void CPPInetFav::OnOpenFavourite() {
    const int pos = m_list->currentRow();
    if (pos < 0) return;
    for (const Favourite& f : m_favourites) {
        if (f.position != pos) continue;
        const QString target = OpenTarget(f.target);
        if (!isWebOrFtp(target)) {
            mv::ui::ask(IDS_LAUNCH_REFUSED, gui::MB_OK | gui::MB_ICONSTOP);
            return;
        }
        // The application's opener says itself when the address could not be handed on.
        mv::ui::AppServices::current().ShellOpen(target);
        return;
    }
}
