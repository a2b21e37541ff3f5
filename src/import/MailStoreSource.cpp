/*
 * Opens the mail store for the import dialog from a root folder remembered between runs, and falls
 * back to a folder picker when that root does not open.
 */
#include "import/MailStoreSource.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/gui/Dialogs.h"
#include "platform/gui/Profile.h"
#include "platform/mailstore/FolderStore.h"

namespace mv::import {

MailStoreSource::~MailStoreSource() = default;

MailStoreSource& MailStoreSource::production() {
    static FolderStoreSource source;
    return source;
}

std::unique_ptr<mv::mailstore::MailStore> FolderStoreSource::open(QWidget* parent, bool choose) {
    auto& profile = mv::gui::Profile::current();
    const QString section = QLatin1String(kImportSection);
    const QString key = QLatin1String(kImportRootKey);
    const QString root = profile.GetProfileString(section, key);
    if (!choose) {
        if (auto store = mv::mailstore::FolderStore::open(root)) return store;
    }
    const QString picked = mv::gui::Dialogs::current().existingDirectory(
        parent,
        QCoreApplication::translate("COutlookImportDlg",
                                    "Choose the folder that holds your contacts and mail"),
        root.isEmpty() ? QDir::homePath() : root);
    // A cancelled picker keeps the old root when the user had asked for another; otherwise that
    // root has just failed to open above, so there is no store.
    if (picked.isEmpty()) return choose ? mv::mailstore::FolderStore::open(root) : nullptr;
    auto store = mv::mailstore::FolderStore::open(picked);
    // Written only once the store has opened, so a bad pick leaves the kept root alone.
    if (store) profile.WriteProfileString(section, key, QDir(picked).absolutePath());
    return store;
}

}  // namespace mv::import
