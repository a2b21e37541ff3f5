/*
 * Builds a tree of folders and items in memory and serves it through the store interfaces. Adding
 * a folder or store returns the new node, while adding an item returns the same folder, so item
 * calls can be chained. Lookups take indexes from 1, check the range and step down by one for the
 * vector.
 */
#include "platform/mailstore/MemoryStore.h"

namespace mv::mailstore {

namespace {

class MemoryItems : public Items {
public:
    explicit MemoryItems(std::vector<Item> items) : m_items(std::move(items)) {}
    int count() const override { return int(m_items.size()); }
    // The flag is ignored: the body comes along even when only a listing is wanted.
    std::optional<Item> item(int index, bool) override {
        if (index < 1 || index > count()) return std::nullopt;
        return m_items[size_t(index - 1)];
    }

private:
    std::vector<Item> m_items;
};

}  // namespace

MemoryFolder& MemoryFolder::addFolder(const QString& name, bool contacts) {
    m_folders.push_back(std::make_unique<MemoryFolder>(name, contacts));
    return *m_folders.back();
}

MemoryFolder& MemoryFolder::addItem(Item item) {
    m_items.push_back(std::move(item));
    return *this;
}

MemoryFolder& MemoryFolder::addMail(const QString& subject, const QString& sender,
                                    const QString& to, const QDateTime& received,
                                    const QString& body) {
    Item item;
    item.kind = ItemKind::Mail;
    item.text = {
        {prop::Subject, subject}, {prop::SenderName, sender}, {prop::To, to}, {prop::Body, body}};
    item.receivedTime = received;
    return addItem(std::move(item));
}

MemoryFolder& MemoryFolder::addContact(const QHash<int, QString>& properties) {
    Item item;
    item.kind = ItemKind::Contact;
    item.text = properties;
    return addItem(std::move(item));
}

Folder* MemoryFolder::folder(int index) {
    if (index < 1 || index > folderCount()) return nullptr;
    return m_folders[size_t(index - 1)].get();
}

std::unique_ptr<Items> MemoryFolder::items(const Progress&) {
    // The list gets its own copy, so items added later do not show in it and it may outlive the
    // folder. Progress is not called, so the result is never nullptr.
    return std::make_unique<MemoryItems>(m_items);
}

MemoryFolder& MemoryStore::addStore(const QString& name) {
    m_stores.push_back(std::make_unique<MemoryFolder>(name));
    return *m_stores.back();
}

Folder* MemoryStore::store(int index) {
    if (index < 1 || index > storeCount()) return nullptr;
    return m_stores[size_t(index - 1)].get();
}

}  // namespace mv::mailstore
