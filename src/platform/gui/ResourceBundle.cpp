/*
 * Serves strings, pictures, icons, menus and toolbars out of one resource file that is mapped at
 * run time. The shared state sits in one struct behind one mutex. The preload calls put futures
 * into it and start threads to fulfil them; a later lookup takes the future's result, waiting if
 * need be, or reads the bundle itself when nothing was ordered. Strings are read as one table at
 * the first lookup. Registering a file drops the previous one, and unloading joins the threads
 * before the mapping goes.
 */
#include "platform/gui/ResourceBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QResource>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace mv::gui {

namespace {

// The bundle is mapped under its own root so that it never mixes with resources compiled
// into the program or the tests.
const QString kRoot = QStringLiteral("/mvres");
// Has to spell kRoot: the leading colon is Qt's mark for resource paths.
const QString kPrefix = QStringLiteral(":/mvres/");

// The mutex guards every field. Worker threads never take it: they read the bundle and fulfil
// promises, nothing more. That is what lets loadStrings, bitmap and dropPreloaded wait for them
// with the mutex held; a worker that locked it would hang those calls.
struct State {
    QMutex mutex;
    QString registered;
    bool stringsLoaded = false;
    QHash<int, QString> strings;
    QList<int> duplicates;
    // The string table being read by preloadStrings().
    std::shared_future<std::pair<QHash<int, QString>, QList<int>>> pendingStrings;
    // Bitmaps being decoded by preload(), and those of them that bitmap() has taken since.
    QHash<int, std::shared_future<QImage>> pending;
    QHash<int, QPixmap> preloaded;
    // Menus and toolbars read by preloadLayouts().
    QHash<int, std::shared_future<std::optional<MenuData>>> menus;
    QHash<int, std::shared_future<std::optional<ToolbarData>>> toolbars;
    // Threads stay here, finished or not, until dropPreloaded joins them. Destroying a joinable
    // std::thread ends the program, so after a preload unload() has to run before the static state
    // is destroyed at exit.
    std::vector<std::thread> workers;
    // Theme icons by name, looked up once for the theme they were found in: every menu build
    // asks again for the same names, and each lookup searches the theme's folders.
    QHash<QString, QIcon> themeIcons;
    QString themeIconsTheme;
};

State& state() {
    static State s;
    return s;
}

QString unescape(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // The character after a backslash is consumed with it, so an escaped backslash followed by
        // n stays a backslash and an n and makes no line break. Unknown pairs and a lone backslash
        // at the end are kept as they are.
        if (c == u'\\' && i + 1 < s.size()) {
            const QChar n = s[++i];
            if (n == u'n')
                out += u'\n';
            else if (n == u't')
                out += u'\t';
            else if (n == u'\\')
                out += u'\\';
            else {
                out += c;
                out += n;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// The string files in name order: the first file that defines an id wins. Reads the
// registered bundle only, so a worker may run it.
std::pair<QHash<int, QString>, QList<int>> readStrings() {
    std::pair<QHash<int, QString>, QList<int>> out;
    auto& [strings, duplicates] = out;
    QDir dir(kPrefix + QStringLiteral("strings"));
    const QStringList files = dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        QList<int> dups;
        const QHash<int, QString> table = ResourceBundle::parseStrings(f.readAll(), &dups);
        // An id can be listed more than once: twice in the first file and again in the second
        // gives two entries.
        duplicates += dups;
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (strings.contains(it.key())) {
                qWarning("string %d is defined twice (again in %s)", it.key(), qPrintable(name));
                duplicates.append(it.key());
                continue;
            }
            strings.insert(it.key(), it.value());
        }
    }
    return out;
}

// Callers hold the mutex.
void loadStrings(State& s) {
    if (s.stringsLoaded) return;
    // If preloadStrings() was called its table is used, after a wait if the worker is still
    // reading; otherwise the files are read here. The flag below is set even for an empty table,
    // so a bundle without strings is searched once.
    auto [strings, duplicates] = s.pendingStrings.valid() ? s.pendingStrings.get() : readStrings();
    s.pendingStrings = {};
    s.strings = std::move(strings);
    s.duplicates = std::move(duplicates);
    s.stringsLoaded = true;
}

// The bitmap's path inside the bundle; empty when it has none.
QString bitmapPath(int id) {
    for (const char* ext : {"png", "xpm"}) {
        const QString path =
            kPrefix + QStringLiteral("images/%1.%2").arg(id).arg(QLatin1String(ext));
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

// A large picture is also in the bundle as raw pixels, stored uncompressed (the build's
// mkimages): "MVIM", the number 0x01020304 in the byte order of the machine that wrote it, the
// width, the height and the QImage format, four bytes each, then the rows without padding.
// Null when there is none, or it is not for this machine.
QImage rawImage(int id) {
    const QResource res(kPrefix + QStringLiteral("images/%1.raw").arg(id));
    if (!res.isValid()) return {};
    QByteArray unpacked;
    const uchar* data = res.data();
    qint64 size = res.size();
    // Normally data points straight at the resource's own bytes. For a compressed entry it points
    // into unpacked, which has to live until the rows are copied.
    if (res.compressionAlgorithm() != QResource::NoCompression) {
        unpacked = res.uncompressedData();
        data = reinterpret_cast<const uchar*>(unpacked.constData());
        size = unpacked.size();
    }
    constexpr qint64 kHeader = 20;
    if (!data || size < kHeader || std::memcmp(data, "MVIM", 4) != 0) return {};
    std::uint32_t h[4];
    std::memcpy(h, data + 4, sizeof h);
    const auto format = QImage::Format(h[3]);
    if (h[0] != 0x01020304u || h[1] == 0 || h[2] == 0 || h[1] > 16384 || h[2] > 16384 ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
        return {};
    // Both accepted formats take four bytes a pixel. A picture of 100 by 50 has rows of 400 bytes
    // and needs 20000 after the header, so 20020 in all; a shorter entry is refused and extra
    // bytes are ignored. At the limit of 16384 a side the product is 1073741824.
    const qint64 row = qint64(h[1]) * 4;
    if (size - kHeader < row * h[2]) return {};
    // A copy: the mapped bundle goes when it is unloaded, the picture may stay.
    QImage image{int(h[1]), int(h[2]), format};
    if (image.isNull()) return {};
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), data + kHeader + y * row, size_t(row));
    return image;
}

// Raw pixels come first, since they need no decoding, then png or xpm; null when there is none. It
// returns a QImage because workers run it, and pixmaps belong to the GUI thread.
QImage readImage(int id) {
    QImage image = rawImage(id);
    if (!image.isNull()) return image;
    const QString path = bitmapPath(id);
    return path.isEmpty() ? QImage() : QImage(path);
}

// Callers hold the mutex. The workers read the registered bundle: it stays until they end.
void dropPreloaded(State& s) {
    for (std::thread& t : s.workers) t.join();
    s.workers.clear();
    s.pending.clear();
    s.preloaded.clear();
    s.menus.clear();
    s.toolbars.clear();
    s.pendingStrings = {};
}

QByteArray readBundleFile(const QString& path) {
    QFile f(kPrefix + path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Lets QIcon::fromTheme fall back on the bundle's icon theme: the user's theme (and what it
// inherits) is still asked first.
void registerIconFallback() {
    // The icon theme settings need a QGuiApplication. A bundle registered before one exists gets
    // no fallback from this call, so create the application first.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    const QString themes = kPrefix + QStringLiteral("icons");
    const QString fallback = QLatin1String(ResourceBundle::FallbackIconTheme);
    if (!QFileInfo::exists(themes + u'/' + fallback + QStringLiteral("/index.theme"))) return;
    QStringList paths = QIcon::themeSearchPaths();
    // unload() leaves the path in place, so registering again would otherwise add it twice.
    if (!paths.contains(themes)) {
        paths.append(themes);
        QIcon::setThemeSearchPaths(paths);
    }
    if (QIcon::fallbackThemeName() != fallback) QIcon::setFallbackThemeName(fallback);
    // A desktop that names no theme of its own gets hicolor, which has no action icons but a
    // large index that takes longer to read than the whole frame takes to build: use ours.
    const QString user = QIcon::themeName();
    if (user.isEmpty() || user == QLatin1String("hicolor")) QIcon::setThemeName(fallback);
}

// A number in quotes or with a fraction counts as missing: "12" and 12.5 both give def.
int intOf(const QJsonValue& v, int def = 0) { return v.isDouble() ? v.toInt(def) : def; }

// Decides the kind in a fixed order: separator, then popup, then command. The mere presence of
// items makes a popup, even with an empty list. A command without a positive number, or an entry
// that is no JSON object, gives nullopt, and that passes up through the popups until the whole
// menu is refused.
std::optional<MenuItem> parseMenuItem(const QJsonObject& o) {
    MenuItem item;
    if (o.value(QStringLiteral("separator")).toBool()) {
        item.kind = MenuItem::Kind::Separator;
        return item;
    }
    item.text = o.value(QStringLiteral("text")).toString();
    if (o.contains(QStringLiteral("items"))) {
        item.kind = MenuItem::Kind::Popup;
        for (const QJsonValue& v : o.value(QStringLiteral("items")).toArray()) {
            auto child = parseMenuItem(v.toObject());
            if (!child) return std::nullopt;
            item.items.append(*child);
        }
        return item;
    }
    item.command = intOf(o.value(QStringLiteral("command")));
    if (item.command <= 0) return std::nullopt;
    item.shortcut = o.value(QStringLiteral("shortcut")).toString();
    item.listShortcut =
        o.value(QStringLiteral("shortcutScope")).toString() == QLatin1String("list");
    item.icon = o.value(QStringLiteral("icon")).toString();
    item.checkable = o.value(QStringLiteral("checkable")).toBool();
    return item;
}

}  // namespace

QString ResourceBundle::locate(const QString& programDir) {
    const QString here = QDir(programDir).filePath(QLatin1String(FileName));
    if (QFileInfo(here).isFile()) return QFileInfo(here).absoluteFilePath();
    const QString shared =
        QDir(programDir).filePath(QStringLiteral("../share/morvane/") + QLatin1String(FileName));
    if (QFileInfo(shared).isFile()) return QFileInfo(shared).absoluteFilePath();
    return {};
}

bool ResourceBundle::load(const QString& programDir) {
    // registerFile unloads too, but is not reached when no file is found; a failed load thus
    // leaves no bundle rather than the old one.
    unload();
    const QString path = locate(programDir);
    return !path.isEmpty() && registerFile(path);
}

bool ResourceBundle::registerFile(const QString& path) {
    // unload() takes the mutex itself, and QMutex is not recursive, so it runs before the lock
    // below.
    unload();
    if (!QResource::registerResource(path, kRoot)) return false;
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.registered = path;
    // Needed although unload() cleared it: a lookup from another thread between the two locks
    // could have marked an empty table as loaded.
    s.stringsLoaded = false;
    registerIconFallback();
    return true;
}

void ResourceBundle::unload() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    dropPreloaded(s);
    if (!s.registered.isEmpty()) QResource::unregisterResource(s.registered, kRoot);
    s.registered.clear();
    s.stringsLoaded = false;
    s.strings.clear();
    s.duplicates.clear();
    s.themeIcons.clear();
}

bool ResourceBundle::isLoaded() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return !s.registered.isEmpty();
}

// The first call reads the whole table. An unknown id gives a null string; hasString tells it from
// one defined as empty.
QString ResourceBundle::LoadString(int id) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    loadStrings(s);
    return s.strings.value(id);
}

bool ResourceBundle::hasString(int id) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    loadStrings(s);
    return s.strings.contains(id);
}

QList<int> ResourceBundle::duplicateStringIds() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    loadStrings(s);
    return s.duplicates;
}

QHash<int, QString> ResourceBundle::parseStrings(const QByteArray& tsv, QList<int>* duplicates) {
    QHash<int, QString> table;
    const QString text = QString::fromUtf8(tsv);
    int lineNo = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNo;
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#')) continue;
        // Only the first tab separates. In a line of 101, a tab and Open it is at index 3: the id
        // is the 3 characters before it, the text starts at 4, and later tabs belong to the text.
        // A tab at index 0 leaves no id, so ok stays false.
        const qsizetype tab = line.indexOf(u'\t');
        bool ok = false;
        const int id = tab > 0 ? line.left(tab).trimmed().toInt(&ok) : 0;
        if (!ok) {
            qWarning("string table line %d has no id and tab", lineNo);
            continue;
        }
        if (table.contains(id)) {
            qWarning("string %d is defined twice in one file", id);
            if (duplicates) duplicates->append(id);
            continue;
        }
        table.insert(id, unescape(line.mid(tab + 1)));
    }
    return table;
}

// All or nothing: broken JSON, a root that is no object or one bad entry gives nullopt. A missing
// id gives 0, and missing items an empty menu.
std::optional<MenuData> ResourceBundle::parseMenu(const QByteArray& json) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject root = doc.object();
    MenuData menu;
    menu.id = intOf(root.value(QStringLiteral("id")));
    for (const QJsonValue& v : root.value(QStringLiteral("items")).toArray()) {
        auto item = parseMenuItem(v.toObject());
        if (!item) return std::nullopt;
        menu.items.append(*item);
    }
    return menu;
}

std::optional<ToolbarData> ResourceBundle::parseToolbar(const QByteArray& json) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject root = doc.object();
    ToolbarData bar;
    bar.id = intOf(root.value(QStringLiteral("id")));
    for (const QJsonValue& v : root.value(QStringLiteral("buttons")).toArray()) {
        const QJsonObject o = v.toObject();
        ToolbarButton b;
        if (o.value(QStringLiteral("separator")).toBool()) {
            b.kind = ToolbarButton::Kind::Separator;
        } else if (o.contains(QStringLiteral("placeholder"))) {
            b.kind = ToolbarButton::Kind::Placeholder;
            b.command = intOf(o.value(QStringLiteral("placeholder")));
            b.width = intOf(o.value(QStringLiteral("width")));
        } else {
            b.command = intOf(o.value(QStringLiteral("command")));
            // Without an image the index is -1, which toolbarImage answers with a null pixmap.
            b.image = intOf(o.value(QStringLiteral("image")), -1);
            b.tip = o.value(QStringLiteral("tip")).toString();
            b.icon = o.value(QStringLiteral("icon")).toString();
            if (b.command <= 0) return std::nullopt;
        }
        bar.buttons.append(b);
    }
    return bar;
}

namespace {

std::optional<MenuData> readMenu(int id) {
    const QByteArray json = readBundleFile(QStringLiteral("menus/%1.json").arg(id));
    return json.isEmpty() ? std::nullopt : ResourceBundle::parseMenu(json);
}

std::optional<ToolbarData> readToolbar(int id) {
    const QByteArray json = readBundleFile(QStringLiteral("toolbars/%1.json").arg(id));
    return json.isEmpty() ? std::nullopt : ResourceBundle::parseToolbar(json);
}

}  // namespace

std::optional<MenuData> ResourceBundle::menu(int id) {
    std::shared_future<std::optional<MenuData>> read;
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        // Only the copy of the future is made under the mutex; the wait comes after, so other
        // lookups go on meanwhile. An id never ordered gives an invalid future and is read here,
        // at each call anew.
        read = s.menus.value(id);
    }
    return read.valid() ? read.get() : readMenu(id);
}

std::optional<ToolbarData> ResourceBundle::toolbar(int id) {
    std::shared_future<std::optional<ToolbarData>> read;
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        read = s.toolbars.value(id);
    }
    return read.valid() ? read.get() : readToolbar(id);
}

void ResourceBundle::preloadLayouts(const QList<int>& menus, const QList<int>& toolbars) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.registered.isEmpty()) return;
    // The thread holds this through a shared pointer, so the promises live until the last result
    // is set.
    struct Job {
        QList<int> menuIds, toolbarIds;
        std::vector<std::promise<std::optional<MenuData>>> menus;
        std::vector<std::promise<std::optional<ToolbarData>>> toolbars;
    };
    auto job = std::make_shared<Job>();
    for (int id : menus)
        if (!s.menus.contains(id) && !job->menuIds.contains(id)) job->menuIds.append(id);
    for (int id : toolbars)
        if (!s.toolbars.contains(id) && !job->toolbarIds.contains(id)) job->toolbarIds.append(id);
    if (job->menuIds.isEmpty() && job->toolbarIds.isEmpty()) return;
    job->menus.resize(size_t(job->menuIds.size()));
    job->toolbars.resize(size_t(job->toolbarIds.size()));
    // The futures go in before the thread starts and the mutex is released, so a lookup right
    // after this call waits for the thread instead of reading the file a second time.
    for (qsizetype i = 0; i < job->menuIds.size(); ++i)
        s.menus.insert(job->menuIds[i], job->menus[size_t(i)].get_future().share());
    for (qsizetype i = 0; i < job->toolbarIds.size(); ++i)
        s.toolbars.insert(job->toolbarIds[i], job->toolbars[size_t(i)].get_future().share());
    s.workers.emplace_back([job] {
        for (qsizetype i = 0; i < job->toolbarIds.size(); ++i)
            job->toolbars[size_t(i)].set_value(readToolbar(job->toolbarIds[i]));
        for (qsizetype i = 0; i < job->menuIds.size(); ++i)
            job->menus[size_t(i)].set_value(readMenu(job->menuIds[i]));
    });
}

void ResourceBundle::preloadStrings() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.registered.isEmpty() || s.stringsLoaded || s.pendingStrings.valid()) return;
    auto job = std::make_shared<std::promise<std::pair<QHash<int, QString>, QList<int>>>>();
    s.pendingStrings = job->get_future().share();
    s.workers.emplace_back([job] { job->set_value(readStrings()); });
}

QPixmap ResourceBundle::bitmap(int id) {
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        if (const auto it = s.preloaded.constFind(id); it != s.preloaded.cend()) return *it;
        // The wait happens with the mutex held, and the pixmap is made here on the caller's
        // thread. A picture that failed to load is kept as a null pixmap, so it is not tried again
        // until unload().
        if (const auto it = s.pending.find(id); it != s.pending.end()) {
            QImage image = it->get();
            s.pending.erase(it);
            const QPixmap pixmap = QPixmap::fromImage(std::move(image));
            s.preloaded.insert(id, pixmap);
            return pixmap;
        }
    }
    QImage image = readImage(id);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

void ResourceBundle::preload(const QList<int>& ids) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.registered.isEmpty()) return;
    struct Job {
        QList<int> ids;
        std::vector<std::promise<QImage>> images;
        std::atomic<qsizetype> next{0};
    };
    auto job = std::make_shared<Job>();
    for (int id : ids) {
        if (s.pending.contains(id) || s.preloaded.contains(id) || job->ids.contains(id)) continue;
        job->ids.append(id);
    }
    if (job->ids.isEmpty()) return;
    job->images.resize(size_t(job->ids.size()));
    for (qsizetype i = 0; i < job->ids.size(); ++i)
        s.pending.insert(job->ids[i], job->images[size_t(i)].get_future().share());
    // A few threads, each taking the next bitmap in the given order.
    const qsizetype count = std::min<qsizetype>(job->ids.size(), 4);
    for (qsizetype w = 0; w < count; ++w) {
        s.workers.emplace_back([job] {
            // Each index is handed to one thread, so a promise is set once and needs no lock. With
            // 10 ids four threads run and the counter ends at 14, since each takes one index past
            // the end before it stops.
            for (qsizetype i; (i = job->next++) < job->ids.size();) {
                QImage image = readImage(job->ids[i]);
                // The format a pixmap keeps a picture with alpha in: fromImage() has nothing
                // left to convert.
                if (image.format() == QImage::Format_ARGB32)
                    image.convertTo(QImage::Format_ARGB32_Premultiplied);
                job->images[size_t(i)].set_value(std::move(image));
            }
        });
    }
}

QIcon ResourceBundle::icon(int id) {
    const QPixmap p = bitmap(id);
    return p.isNull() ? QIcon() : QIcon(p);
}

QIcon ResourceBundle::themeIcon(const QString& name) {
    if (name.isEmpty()) return {};
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // Theme, fallback and search paths together tell when the cache is stale; a change in one of
    // them empties it at the next call.
    const QString theme = QIcon::themeName() + u'\n' + QIcon::fallbackThemeName() + u'\n' +
                          QIcon::themeSearchPaths().join(u'\n');
    if (theme != s.themeIconsTheme) {
        s.themeIcons.clear();
        s.themeIconsTheme = theme;
    }
    if (const auto it = s.themeIcons.constFind(name); it != s.themeIcons.cend()) return *it;
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) icon = QIcon();
    // A miss is stored too, as a null icon, so an unknown name is not searched for again while the
    // theme stays the same.
    s.themeIcons.insert(name, icon);
    return icon;
}

QPixmap ResourceBundle::toolbarImage(int toolbarId, int index) {
    const QPixmap strip = bitmap(toolbarId);
    const int cell = strip.height();
    // Cells are squares as high as the strip. In a strip 80 wide and 16 high, index 4 ends at 5 *
    // 16 = 80 and is cut out from x 64; index 5 would end at 96 and gives null.
    if (strip.isNull() || cell <= 0 || index < 0 || (index + 1) * cell > strip.width()) return {};
    return strip.copy(index * cell, 0, cell, cell);
}

// The path is relative to the bundle's root. A missing file and an empty one both give an empty
// array.
QByteArray ResourceBundle::data(const QString& path) { return readBundleFile(path); }

}  // namespace mv::gui
