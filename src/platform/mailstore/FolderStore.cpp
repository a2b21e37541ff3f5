/*
 * Shows a directory tree as mail folders and their contents. FolderStore wraps a root DirFolder,
 * whose subdirectories are the stores and load one level at a time. Asking a folder for its items
 * scans its files once and records only where each message or card lies; FileItems opens the file
 * again and parses that stretch when an item is asked for. Folder and item indexes start at 1, and
 * files that cannot be used end up in the notes instead of stopping the scan.
 */
#include "platform/mailstore/FolderStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "platform/mailstore/MailReader.h"
#include "platform/mailstore/VCard.h"

namespace mv::mailstore {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("mv::mailstore", text); }

bool isCardFile(const QFileInfo& f) {
    const QString s = f.suffix().toLower();
    return s == QLatin1String("vcf") || s == QLatin1String("vcard");
}

bool isMessageFile(const QFileInfo& f) { return f.suffix().toLower() == QLatin1String("eml"); }

// An mbox file: named so, or one that begins with a "From " line.
bool isMboxFile(const QFileInfo& f) {
    const QString s = f.suffix().toLower();
    if (s == QLatin1String("mbox") || s == QLatin1String("mbx")) return true;
    // Only a file without a suffix is opened and looked into, such as "Inbox"; one with some other
    // suffix is turned down by its name alone.
    if (!s.isEmpty()) return false;
    QFile file(f.filePath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    return file.read(5) == "From ";
}

bool isMaildirPart(const QString& name) {
    return name == QLatin1String("cur") || name == QLatin1String("new") ||
           name == QLatin1String("tmp");
}

// Sorting by name gives an unchanged folder the same item numbers on each scan. A directory that
// does not exist gives an empty list.
QFileInfoList filesOf(const QString& path) {
    return QDir(path).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
}

// One item of a folder: a message file, a message inside an mbox file, or a card of a file.
struct ItemRef {
    enum Kind { Message, MboxMessage, Card } kind = Message;
    QString path;
    qint64 offset = 0;
    // -1 means up to the end of the file, measured when the item is read.
    qint64 length = -1;
    bool cutOff = false;
};

QString sizeText(qint64 bytes) { return QLocale().formattedDataSize(bytes); }

class FileItems : public Items {
public:
    std::vector<ItemRef> refs;
    QStringList skipped;

    int count() const override { return int(refs.size()); }
    QStringList notes() const override { return skipped; }

    std::optional<Item> item(int index, bool full) override {
        if (index < 1 || index > count()) return std::nullopt;
        const ItemRef& ref = refs[size_t(index - 1)];
        QFile file(ref.path);
        Item item;
        // A file that has gone since the scan still yields an item, with the reason in its note,
        // so the numbers of the others hold.
        if (!file.open(QIODevice::ReadOnly)) {
            item.kind = ref.kind == ItemRef::Card ? ItemKind::Contact : ItemKind::Mail;
            item.source = ref.path;
            item.note = tr("%1 could not be read: %2").arg(ref.path, file.errorString());
            return item;
        }
        const qint64 length = ref.length < 0 ? file.size() - ref.offset : ref.length;
        file.seek(ref.offset);
        if (ref.kind == ItemRef::Card) {
            item = ReadCard(file.read(length));
            if (ref.cutOff && item.note.isEmpty()) item.note = tr("This card is cut off.");
        } else {
            // A read for the headers alone stops at 1 MiB (1 << 20 bytes), however long the
            // message is.
            const bool tooLarge = length > FolderStore::kMaxMessageBytes;
            // A list shows headers only; a message too large to read whole shows them too.
            QByteArray bytes =
                (full && !tooLarge) ? file.read(length) : file.read(qMin<qint64>(length, 1 << 20));
            // Must come before parsing, as the quoting belongs to the mbox file and not to the
            // message. Single message files are left as they are.
            if (ref.kind == ItemRef::MboxMessage) unquoteFrom(bytes);
            item = ReadMessage(bytes, !full || tooLarge);
            if (full && tooLarge) {
                item.text.insert(prop::Body, QString());
                item.note = tr("This message is too large to be shown (%1).").arg(sizeText(length));
            }
            // Without a usable date the file's own time stands in; for an mbox message that is the
            // time of the whole mbox file.
            if (!item.receivedTime.isValid())
                item.receivedTime = QFileInfo(ref.path).lastModified();
        }
        // Cards and mbox messages share a file, so their offset is added to tell them apart, as in
        // "/mail/box.mbox @1200".
        item.source = ref.kind == ItemRef::Message
                          ? ref.path
                          : QStringLiteral("%1 @%2").arg(ref.path).arg(ref.offset);
        return item;
    }

private:
    // mbox writers quote body lines beginning ">From " (and ">>From "...): one ">" comes off.
    static void unquoteFrom(QByteArray& bytes) {
        qsizetype at = 0;
        while ((at = bytes.indexOf(">From ", at)) >= 0) {
            qsizetype start = at;
            while (start > 0 && bytes[start - 1] == '>') --start;
            // The run of ">" must begin its line. In ">>From x" the match is at 1 and start goes
            // back to 0; one ">" is removed, and the search goes on from 1, past the ">" that
            // remains, so a line loses just one.
            if (start == 0 || bytes[start - 1] == '\n') {
                bytes.remove(at, 1);
            } else {
                ++at;
            }
        }
    }
};

// A separator line names a sender and a date ("From sender Sun Aug  7 11:40:37 2022"): a time
// of day and a four-digit year. A body line "From time to time" that a writer left unquoted
// has neither.
bool looksLikeFromLine(QByteArrayView line) {
    bool time = false;
    bool year = false;
    for (qsizetype i = 0; i + 2 < line.size(); ++i) {
        auto digit = [&](qsizetype k) {
            return k < line.size() && line[k] >= '0' && line[k] <= '9';
        };
        if (line[i + 1] == ':' && digit(i) && digit(i + 2)) time = true;
        // Exactly four digits in a row: "2022" counts, while "12345" fails at its first digit
        // because a fifth follows and at its second because a digit comes before. The digit helper
        // checks the upper bound, so looking past the end of the line is allowed.
        if (digit(i) && digit(i + 1) && digit(i + 2) && digit(i + 3) && !digit(i + 4) &&
            (i == 0 || !digit(i - 1)))
            year = true;
    }
    return time && year;
}

// The messages of an mbox file: each begins with a separator line "From " at the start of the
// file or after an empty line.
bool scanMbox(const QString& path, FileItems& items, const Progress& progress, qint64& done,
              qint64 total) {
    // Returns false only when progress asks to stop. A file that cannot be read is noted and gives
    // true, so that the caller goes on with the next one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        items.skipped.append(tr("%1 could not be read: %2").arg(path, file.errorString()));
        return true;
    }
    const qint64 size = file.size();
    uchar* map = file.map(0, size);
    // A null map is accepted for an empty file, which then ends as one that holds no messages.
    if (!map && size > 0) {
        items.skipped.append(tr("%1 could not be read.").arg(path));
        return true;
    }
    const QByteArrayView data(reinterpret_cast<const char*>(map), size);
    std::vector<qint64> starts;
    qint64 at = 0;
    qint64 sinceReport = 0;
    while (at < size) {
        qint64 nl = data.indexOf('\n', at);
        if (data.sliced(at).startsWith("From ") &&
            looksLikeFromLine(data.sliced(at, (nl < 0 ? size : nl) - at))) {
            // A "From " line after an empty line (or at the start) begins a message.
            const bool afterBlank = at == 0 || (at >= 2 && data[at - 2] == '\n') ||
                                    (at >= 3 && data[at - 2] == '\r' && data[at - 3] == '\n');
            // At a line start, data[at - 1] is the newline of the line before. That line was empty
            // if another newline stands right before it, or before its "\r" in a file with CRLF
            // endings.
            if (afterBlank) starts.push_back(at);
        }
        if (nl < 0) break;
        sinceReport += nl + 1 - at;
        at = nl + 1;
        // Progress is reported, and can cancel, about once per 4 MiB and not at each line.
        if (sinceReport > (4 << 20)) {
            done += sinceReport;
            sinceReport = 0;
            if (progress && !progress(done, total)) return false;
        }
    }
    done += sinceReport;
    if (starts.empty()) {
        items.skipped.append(tr("%1 holds no mail messages.").arg(path));
        return true;
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        // The message starts after its "From " line.
        qint64 begin = data.indexOf('\n', starts[i]);
        begin = begin < 0 ? size : begin + 1;
        // A message runs up to the next separator, so the empty line before that separator still
        // belongs to it. Anything ahead of the first separator belongs to no message.
        const qint64 end = i + 1 < starts.size() ? starts[i + 1] : size;
        items.refs.push_back(
            {ItemRef::MboxMessage, path, begin, qMax<qint64>(0, end - begin), false});
    }
    return true;
}

bool addCards(const QFileInfo& f, FileItems& items) {
    // Checked before opening, because the file is read into memory whole.
    if (f.size() > FolderStore::kMaxCardFileBytes) {
        items.skipped.append(tr("%1 is too large for a vCard file (%2) and was skipped.")
                                 .arg(f.filePath(), sizeText(f.size())));
        return false;
    }
    QFile file(f.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        items.skipped.append(tr("%1 could not be read: %2").arg(f.filePath(), file.errorString()));
        return false;
    }
    const QByteArray data = file.readAll();
    const std::vector<CardSpan> spans = SplitCards(data);
    if (spans.empty()) {
        items.skipped.append(tr("%1 holds no vCard and was skipped.").arg(f.filePath()));
        return false;
    }
    // Only the spans are kept; item() reads each card again from its offset, s.begin, over s.end -
    // s.begin bytes.
    for (const CardSpan& s : spans)
        items.refs.push_back({ItemRef::Card, f.filePath(), s.begin, s.end - s.begin, s.cutOff});
    return true;
}

class DirFolder : public Folder {
public:
    explicit DirFolder(const QString& path) : m_path(path) {}

    QString name() const override { return QFileInfo(m_path).fileName(); }

    int folderCount() override {
        loadFolders();
        return int(m_folders.size());
    }

    // The folder stays owned by this one, so the pointer must not be deleted or outlive it.
    Folder* folder(int index) override {
        loadFolders();
        if (index < 1 || index > int(m_folders.size())) return nullptr;
        return m_folders[size_t(index - 1)].get();
    }

    // A single message or mbox file makes this a mail folder, whatever cards lie beside it. A
    // maildir counts as mail too, though its messages are in subdirectories that this loop does
    // not see.
    bool holdsContacts() override {
        bool cards = false;
        for (const QFileInfo& f : filesOf(m_path)) {
            if (isMessageFile(f) || isMboxFile(f)) return false;
            cards = cards || isCardFile(f);
        }
        return cards && !isMaildir();
    }

    // Gives nullptr when progress cancels, and an empty list when there is nothing to show. In a
    // mail folder card files are passed over without a note.
    std::unique_ptr<Items> items(const Progress& progress) override {
        auto items = std::make_unique<FileItems>();
        const bool contacts = holdsContacts();
        const QFileInfoList files = filesOf(m_path);
        qint64 total = 0;
        for (const QFileInfo& f : files) total += f.size();
        qint64 done = 0;
        for (const QFileInfo& f : files) {
            if (progress && !progress(done, total)) return nullptr;
            if (contacts) {
                if (isCardFile(f)) addCards(f, *items);
                done += f.size();
            } else if (isMessageFile(f)) {
                items->refs.push_back({ItemRef::Message, f.filePath(), 0, -1, false});
                done += f.size();
            } else if (isMboxFile(f)) {
                // scanMbox moves done forward itself, so the size is not added here as in the
                // other branches.
                if (!scanMbox(f.filePath(), *items, progress, done, total)) return nullptr;
            } else {
                done += f.size();
            }
        }
        // These come after the folder's own files in the numbering. "tmp" is left out because a
        // maildir keeps messages there while they are still being delivered.
        for (const char* part : {"cur", "new"}) {
            const QString dir = m_path + QLatin1Char('/') + QLatin1String(part);
            for (const QFileInfo& f : filesOf(dir)) {
                if (f.fileName().startsWith(QLatin1Char('.'))) continue;
                items->refs.push_back({ItemRef::Message, f.filePath(), 0, -1, false});
            }
        }
        // The maildir files are not part of total, so this last call brings the progress to its
        // end.
        if (progress && !progress(total, total)) return nullptr;
        return items;
    }

private:
    bool isMaildir() const {
        return QFileInfo(m_path + QLatin1String("/cur")).isDir() ||
               QFileInfo(m_path + QLatin1String("/new")).isDir();
    }

    void loadFolders() {
        if (m_loaded) return;
        // Set even if no subfolder turns up, so the directory is listed once; folders created
        // later are not noticed by this object.
        m_loaded = true;
        const bool maildir = isMaildir();
        const QFileInfoList dirs = QDir(m_path).entryInfoList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
        for (const QFileInfo& d : dirs) {
            // Hidden only inside a maildir: an ordinary folder that happens to be called "tmp"
            // stays visible.
            if (maildir && isMaildirPart(d.fileName())) continue;
            m_folders.push_back(std::make_unique<DirFolder>(d.filePath()));
        }
    }

    QString m_path;
    bool m_loaded = false;
    std::vector<std::unique_ptr<DirFolder>> m_folders;
};

}  // namespace

std::unique_ptr<FolderStore> FolderStore::open(const QString& root) {
    const QFileInfo info(root);
    if (root.isEmpty() || !info.isDir() || !info.isReadable()) return nullptr;
    // Cleaning the path drops a trailing slash; with "/home/me/Mail/" the root's name() would
    // otherwise be empty.
    return std::unique_ptr<FolderStore>(new FolderStore(QDir::cleanPath(info.absoluteFilePath())));
}

FolderStore::FolderStore(const QString& root) : m_root(std::make_unique<DirFolder>(root)) {}
FolderStore::~FolderStore() = default;

// The stores are the direct subfolders of the root; mail files lying in the root itself are not
// reached through these two calls.
int FolderStore::storeCount() { return m_root->folderCount(); }
Folder* FolderStore::store(int index) { return m_root->folder(index); }

}  // namespace mv::mailstore
