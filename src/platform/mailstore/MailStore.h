#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Contact and mail folders, in the shape the import dialog walks: a store holds folders, a
// folder holds folders and items, an item is a mail message or a contact with text properties
// named by the property ids the dialog reads.
namespace mv::mailstore {

// Property ids of items (the numbers the dialog's tables use).
namespace prop {
// Mail items.
inline constexpr int Subject = 0x37;
inline constexpr int SenderName = 0x0C1A;
inline constexpr int To = 0x0E04;
// Mail items and contacts.
inline constexpr int Body = 0x9100;
// Contacts.
inline constexpr int FullName = 0x3001;
inline constexpr int FirstName = 0x3A06;
inline constexpr int MiddleName = 0x3A44;
inline constexpr int CompanyName = 0x3A16;
inline constexpr int JobTitle = 0x3A17;
inline constexpr int BusinessAddress = 0x801B;
inline constexpr int BusinessAddressCountry = 0x8049;
inline constexpr int BusinessAddressPostalCode = 0x8048;
inline constexpr int HomeAddress = 0x801A;
inline constexpr int HomeAddressCity = 0x3A59;
inline constexpr int HomeAddressCountry = 0x3A5A;
inline constexpr int MailingAddress = 0x3A15;
inline constexpr int MailingAddressCountry = 0x3A26;
inline constexpr int BillingInformation = 0x8535;
inline constexpr int HomeFaxNumber = 0x3A25;
inline constexpr int BusinessFaxNumber = 0x3A24;
inline constexpr int OtherFaxNumber = 0x3A23;
inline constexpr int OtherTelephoneNumber = 0x3A1F;
inline constexpr int HomeTelephoneNumber = 0x3A09;
inline constexpr int CompanyMainTelephoneNumber = 0x3A57;
inline constexpr int CarTelephoneNumber = 0x3A1E;
inline constexpr int PagerNumber = 0x3A21;
inline constexpr int PrimaryTelephoneNumber = 0x3A1A;
inline constexpr int Email1Address = 0x8083;
inline constexpr int BusinessHomePage = 0x3A51;
inline constexpr int FtpSite = 0x3A4C;
inline constexpr int GovernmentIdNumber = 0x3A07;
inline constexpr int CustomerId = 0x3A4A;
}  // namespace prop

enum class ItemKind { Mail, Contact };

struct Item {
    ItemKind kind = ItemKind::Mail;
    QHash<int, QString> text;
    // Mail: when the message was received (the Date header), local time.
    QDateTime receivedTime;
    // Where the item was read from (a file, with the place inside it), for notes.
    QString source;
    // Set when the item could be read only in part: what was wrong, for the user.
    QString note;

    QString get(int id) const { return text.value(id); }
};

// Long work reports how far it got; returning false asks it to stop.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The items of one folder, fixed when the folder's items were asked for.
class Items {
public:
    virtual ~Items();
    virtual int count() const = 0;
    // index 1 for the first item. full false may leave out what listing does not show (the
    // body). nullopt when index is not an item of the collection.
    virtual std::optional<Item> item(int index, bool full = true) = 0;
    // Files or parts that were skipped, each with a readable reason.
    virtual QStringList notes() const { return {}; }
};

class Folder {
public:
    virtual ~Folder();
    virtual QString name() const = 0;
    virtual int folderCount() = 0;
    // index 1 for the first subfolder; nullptr past the count. Owned by this folder.
    virtual Folder* folder(int index) = 0;
    // nullptr when stopped by progress.
    virtual std::unique_ptr<Items> items(const Progress& progress = {}) = 0;
    // The folder holds contacts rather than mail.
    virtual bool holdsContacts() = 0;
};

// The whole of one source of folders (in place of the mail program and its namespace).
class MailStore {
public:
    virtual ~MailStore();
    virtual void logon() {}
    virtual void logoff() {}
    virtual int storeCount() = 0;
    // index 1 for the first store; nullptr past the count. Owned by the store.
    virtual Folder* store(int index) = 0;
};

}  // namespace mv::mailstore
