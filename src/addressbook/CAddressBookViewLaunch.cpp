#include <QRegularExpression>
#include <QUrl>

#include "addressbook/CAddressBookView.h"
#include "addressbook/CAddressBookViewShared.h"
#include "ui/AppServices.h"
#include "ui/AppState.h"

// The web, FTP and mail buttons. They open what the entry holds as stored, not what is typed
// into the form, and only through the application's launch services (an argument list, no
// shell).

using namespace mv::addressbook;

namespace {

// "scheme://" at the start: the value names its own scheme.
bool hasSchemeAndSlashes(const QString& value) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return re.match(value).hasMatch();
}

}  // namespace

void CAddressBookView::InstallLaunchCommands() {
    // The buttons are always available; their commands go to the same handlers.
    on(AddressCtl::MailButton, [this] { OnMailButton(); });
    on(AddressCtl::WebButton, [this] { OnWebButton(); });
    on(AddressCtl::FtpButton, [this] { OnFtpButton(); });
    enableWhen({AddressCtl::MailButton, AddressCtl::WebButton, AddressCtl::FtpButton},
               [](int) { return true; });
}

QString CAddressBookView::LaunchTarget(const QString& value, const QString& prefix) {
    const QString v = value.trimmed();
    if (v.isEmpty()) return {};
    // "https://..." keeps its scheme; a bare host gets the button's own.
    return hasSchemeAndSlashes(v) ? v : prefix + v;
}

void CAddressBookView::launch(const QString& value, const QString& prefix,
                              const QStringList& schemes) {
    const QString target = LaunchTarget(value, prefix);
    if (target.isEmpty()) return;
    // A web or FTP button opens only its own kind of address: never mail (a mailto URL could
    // carry a query that makes the mail program attach a file), never a local file.
    const QString scheme = QUrl(target, QUrl::TolerantMode).scheme().toLower();
    if (!schemes.contains(scheme)) {
        ask(IDS_LAUNCH_REFUSED, gui::MB_OK | gui::MB_ICONSTOP);
        return;
    }
    mv::ui::AppServices::current().ShellOpen(target);
}

void CAddressBookView::OnWebButton() {
    if (IsEmpty() || EditMode == EditAdding) return;
    launch(m_pSet->m_URL, QStringLiteral("http://"),
           {QStringLiteral("http"), QStringLiteral("https")});
}

void CAddressBookView::OnFtpButton() {
    if (IsEmpty() || EditMode == EditAdding) return;
    launch(m_pSet->m_FTP, QStringLiteral("ftp://"),
           {QStringLiteral("ftp"), QStringLiteral("ftps"), QStringLiteral("sftp")});
}

void CAddressBookView::OnMailButton() {
    if (IsEmpty() || EditMode == EditAdding || m_pSet->m_EMAIL.trimmed().isEmpty()) return;
    // The launcher makes a mailto URL of the address alone, percent-encoded: a '?' of the
    // stored value never becomes a query.
    mv::ui::AppServices::current().SendMailTo(m_pSet->m_EMAIL);
}
