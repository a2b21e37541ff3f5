/*
 * Declares a folder tree held in memory behind the mail store interfaces. A store owns its top
 * folders and each folder owns its subfolders and items, so the pointers and references handed out
 * live as long as the owner. The add methods fill the tree that the overridden methods then walk.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/mailstore/MailStore.h"

namespace mv::mailstore {

// A store built in code, for tests: folders and items as they are given.
class MemoryFolder : public Folder {
public:
    explicit MemoryFolder(QString name, bool contacts = false)
        : m_name(std::move(name)), m_contacts(contacts) {}

    MemoryFolder& addFolder(const QString& name, bool contacts = false);
    MemoryFolder& addItem(Item item);
    MemoryFolder& addMail(const QString& subject, const QString& sender, const QString& to,
                          const QDateTime& received, const QString& body);
    MemoryFolder& addContact(const QHash<int, QString>& properties);

    QString name() const override { return m_name; }
    int folderCount() override { return int(m_folders.size()); }
    Folder* folder(int index) override;
    std::unique_ptr<Items> items(const Progress& progress = {}) override;
    bool holdsContacts() override { return m_contacts; }

private:
    QString m_name;
    bool m_contacts;
    // Held by pointer so that references returned by addFolder stay valid when the vector grows.
    std::vector<std::unique_ptr<MemoryFolder>> m_folders;
    std::vector<Item> m_items;
};

class MemoryStore : public MailStore {
public:
    MemoryFolder& addStore(const QString& name);

    int storeCount() override { return int(m_stores.size()); }
    Folder* store(int index) override;
    void logon() override { ++logons; }
    void logoff() override { ++logoffs; }

    // Plain call counts; nothing ties a logoff to an earlier logon.
    int logons = 0;
    int logoffs = 0;

private:
    std::vector<std::unique_ptr<MemoryFolder>> m_stores;
};

}  // namespace mv::mailstore
