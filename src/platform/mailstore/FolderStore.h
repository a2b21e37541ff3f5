#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/mailstore/MailStore.h"

namespace mv::mailstore {

// Contact and mail files in a folder tree. The root's subfolders are the stores, theirs the
// folders. A folder's items are its vCard files (contacts; a file may hold several cards), or
// its mail: .eml files, the messages of its mbox files and, when it is a Maildir, those of cur/
// and new/. A folder that holds vCard files and no mail holds contacts.
class FolderStore : public MailStore {
public:
    // nullptr when root is not a readable folder.
    static std::unique_ptr<FolderStore> open(const QString& root);
    ~FolderStore() override;

    int storeCount() override;
    Folder* store(int index) override;

    // A message file larger than this shows its headers, and a note in place of its text;
    // a vCard file larger than this is skipped with a note.
    static constexpr qint64 kMaxMessageBytes = 32 * 1024 * 1024;
    static constexpr qint64 kMaxCardFileBytes = 16 * 1024 * 1024;

private:
    explicit FolderStore(const QString& root);
    std::unique_ptr<Folder> m_root;
};

}  // namespace mv::mailstore
