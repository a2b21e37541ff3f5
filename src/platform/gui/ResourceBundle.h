#pragma once

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>
#include <optional>

namespace mv::gui {

// One entry of a menu: a command, a separator or a submenu.
struct MenuItem {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    int command = 0;   // Command only
    QString text;      // with '&' for the mnemonic
    QString shortcut;  // QKeySequence text, may be empty
    // "shortcutScope":"list": the shortcut works only while a record list has the focus, so
    // that the key keeps its meaning in text fields (Delete).
    bool listShortcut = false;
    QString icon;  // freedesktop icon name, may be empty
    bool checkable = false;
    QList<MenuItem> items;  // Popup only
};

struct MenuData {
    int id = 0;
    QList<MenuItem> items;  // the top-level entries (usually popups)
};

struct ToolbarButton {
    enum class Kind { Button, Separator, Placeholder };
    Kind kind = Kind::Button;
    int command = 0;  // Button: the command; Placeholder: its id
    int image = -1;   // Button: the cell of the toolbar's image strip
    int width = 0;    // Placeholder: its width in pixels
    QString tip;
    QString icon;  // Button: freedesktop icon name, may be empty
};

struct ToolbarData {
    int id = 0;
    QList<ToolbarButton> buttons;
};

// The program's resource bundle mvres.rcc: string table, menus, toolbars and images.
// Layout inside the bundle:
//   :/mvres/strings/*.tsv        lines "id<TAB>text" (\n, \t and \\ escapes; '#' starts a comment)
//   :/mvres/menus/<id>.json
//   {"id":120,"items":[{"text":"&File","items":[{"command":57665,"text":"E&xit"},{"separator":true}]}]}
//   :/mvres/toolbars/<id>.json
//   {"id":350,"buttons":[{"command":32792,"image":0,"tip":".."},{"separator":true},{"placeholder":970,"width":250}]}
//   :/mvres/images/<id>.png      bitmaps and icons by id; toolbar <id>'s images are one strip of
//   square cells
//   :/mvres/icons/<FallbackIconTheme>/  an icon theme with the named icons the menus and
//   toolbars use, for when the user's theme lacks them
class ResourceBundle {
public:
    static constexpr const char* FileName = "mvres.rcc";
    static constexpr const char* FallbackIconTheme = "morvane-fallback";

    // The bundle in programDir, else in programDir/../share/morvane; empty when neither exists.
    static QString locate(const QString& programDir);
    // Locates and registers the bundle; false when it is missing or unreadable.
    static bool load(const QString& programDir);
    // Registering also makes the bundle's icon theme the fallback of QIcon::fromTheme.
    static bool registerFile(const QString& path);
    static void unload();
    static bool isLoaded();

    // Empty when the id is not in the table.
    static QString LoadString(int id);
    static bool hasString(int id);
    // Ids that more than one string file defines (the first file in name order wins).
    static QList<int> duplicateStringIds();
    // Starts reading the string table on a worker thread, so that the first LoadString() only
    // waits for what is left of it.
    static void preloadStrings();

    static std::optional<MenuData> menu(int id);
    static std::optional<ToolbarData> toolbar(int id);
    // Starts reading these menus and toolbars on a worker thread, so that a later menu() or
    // toolbar() of one of them only waits for what is left of it. Kept until unload().
    static void preloadLayouts(const QList<int>& menus, const QList<int>& toolbars);

    static QPixmap bitmap(int id);
    // Starts decoding these bitmaps on worker threads, so that a later bitmap() of one of them
    // only waits for what is left of it. They are kept until unload().
    static void preload(const QList<int>& ids);
    static QIcon icon(int id);
    // The icon of that name from the user's icon theme, else from the bundle's fallback theme;
    // null when neither has it. Its pictures are read when first drawn.
    static QIcon themeIcon(const QString& name);
    // Cell index of the toolbar's image strip; null when out of range.
    static QPixmap toolbarImage(int toolbarId, int index);

    // Any other file of the bundle, by its path inside it ("templates/nameaddr.rpt").
    static QByteArray data(const QString& path);

    // Parsers, public for the tests of the formats.
    static QHash<int, QString> parseStrings(const QByteArray& tsv,
                                            QList<int>* duplicates = nullptr);
    static std::optional<MenuData> parseMenu(const QByteArray& json);
    static std::optional<ToolbarData> parseToolbar(const QByteArray& json);
};

}  // namespace mv::gui
