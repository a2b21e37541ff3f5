#pragma once

#include <QFont>
#include <QMainWindow>
#include <QRect>
#include <QToolBar>
#include <array>
#include <initializer_list>
#include <optional>

#include "categories/CategoryBar.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/FrameHost.h"

class CFontBar;
class CMVView;
class CPIMApp;
class QComboBox;
class QLabel;
class QScrollArea;

// The bars a module shows. One record per record module and one for what is shown now.
struct BarRecord {
    bool SetUp = false;
    bool FormatToolbar = false;
    bool CategoryBar = false;
    bool ModuleToolbar = false;
    bool LauncherToolbar = false;

    bool operator==(const BarRecord&) const = default;
};

// Toolbar 159 with the two category lists of the active module's manager. Its lists and
// buttons report to the frame.
class CCategoryBar : public QToolBar {
public:
    explicit CCategoryBar(QWidget* parent = nullptr);

    QComboBox* SecondaryList = nullptr;
    QComboBox* PrimaryList = nullptr;

    // The lists as the category managers reach them.
    class Link : public ICategoryBar {
    public:
        explicit Link(CCategoryBar& bar) : m_bar(bar) {}
        QComboBox* PrimaryList() override;
        QComboBox* SecondaryList() override;

    private:
        CCategoryBar& m_bar;
    };
    Link& link() { return m_link; }

private:
    Link m_link{*this};
};

// The one top-level window: the module view in its client area, two menus, the module,
// launcher and format toolbars, the category bar and a status bar of five panes.
class CMainFrame : public QMainWindow, public mv::gui::CommandMap, public IFrameHost {
    Q_OBJECT
public:
    // Commands of the bars.
    static constexpr int ID_VIEW_TOOLBAR = 59392;
    static constexpr int ID_VIEW_FORMATBAR = 33128;
    static constexpr int ID_VIEW_CATEGORYBAR = 33129;
    static constexpr int ID_SHOW_CATEGORY = 1000;
    // The colour dialog and the view font of the active module.
    static constexpr int ID_COLOR_COMMAND = 33001;
    static constexpr int ID_FONT_COMMAND = 33002;
    // The date dialog.
    static constexpr int ID_DATE_DIALOG = 32796;
    // The frame's icon and its toolbars (each toolbar's image strip has the toolbar's id).
    static constexpr int FrameIcon = 129;
    static constexpr int ModuleToolbarId = 350;
    static constexpr int LauncherToolbarId = 184;
    static constexpr int CategoryToolbarId = 159;

    // Places the window from the profile (PreCreateWindow).
    explicit CMainFrame(CPIMApp& app);
    ~CMainFrame() override;

    // Builds the bars, panes and menus; false when a bar cannot be made.
    bool OnCreate();
    // Shows the frame; the first time, runs the login and then starts the reminder threads.
    void ActivateFrame();

    // Opens module m (the module commands).
    void SwitchModule(int module);
    // The window title of module m as the module table composes it.
    static QString ModuleTitle(int module);

    // The commands that belong to no view.
    static constexpr int ID_FILTER_SHEET = 33065;
    static constexpr int ID_FILTER_SHEET_SECONDARY = 33066;
    static constexpr int ID_HELP_DOCUMENT = 33012;
    static constexpr int ID_WEB_PAGE = 32810;
    static constexpr int ID_WEB_PAGE_2 = 33029;
    static constexpr int ID_CALCULATOR = 33003;
    static constexpr int ID_WORD_PROCESSOR = 33044;
    static constexpr int ID_OPTIONS_SHEET = 33127;

    // The filter sheet of the active module, captioned with the module and its current record;
    // command 33066 opens it on its secondary page.
    void OnFilterSheet(int commandId);
    // "<module> <Record> <id>, <title>", or "<module> <Record> <no record>" for an empty view.
    static QString FilterSheetCaption();
    // The address book's states, countries and internet favourites.
    void OnOptionsSheet();
    void OnHelpDocument();
    void OnWebPage();
    void OnCalculator();
    void OnWordProcessor();
    // The help document that ships with the program, in the installation folder.
    static QString HelpDocumentPath();

    void OnCategoryChange();
    void OnShowCategory();
    void OnColorCommand();
    // The date dialog (32796); disabled where the module has a calendar of its own.
    void OnDateDialog();
    static bool HasOwnCalendar(int module);
    void OnFontCommand();
    void OnViewToolbar();
    void OnViewFormatBar();
    void OnViewCategoryBar();

    // The placement when the profile holds none, by screen size.
    static QRect DefaultPlacement(const QSize& screen);
    // "Settings" x, y, width, height when all four are non-zero, else the default.
    static QRect Placement(const QSize& screen);
    // Width of the category lists by screen width.
    static int DropDownWidth(int screenWidth);
    // The name written to "Initialization/ClassName" and looked for by a later start.
    static QString WindowClassName();
    // Tests give their frames a name of their own, so they never meet a running program.
    static void SetWindowClassName(const QString& name);

    // The pane: puts the view in the client area (the previous one is taken out, not deleted).
    void SetPaneView(CMVView* view);
    CMVView* PaneView() const;
    // Takes the view out of the client area and hides it; it stays the frame's child.
    void ReleasePaneView(CMVView* view);

    QString PaneText(int pane) const;
    int PaneWidth(int pane) const;
    // The menu shown: 120 or 164.
    int ShownMenu() const { return m_shownMenu; }

    // IFrameHost
    void SetPaneText(int pane, const QString& text) override;
    void SetPaneWidth(int pane, int width) override;
    QWidget* FrameWindow() override { return this; }
    void SetViewFont(const QFont& font) override;
    void PostRelayout() override;

    // The width of the category bar's buttons (its button at position 1), from the bar's font.
    static int CategoryButtonWidth(const QFont& font);
    // Lays the category lists out for the client width and the active view's line height.
    void LayoutCategoryLists(int clientWidth);

    QRect WindowRect;
    bool FirstActivation = true;
    // Indexed by module id; only the record modules' entries are used.
    std::array<BarRecord, 9> ModuleBars{};
    BarRecord CurrentBars;

    QStatusBar* StatusBar = nullptr;
    QToolBar* LauncherToolbar = nullptr;
    // The bars the launcher does not show, built at the first need of one of them (the first
    // switch to a record module, a bar command, the category managers filling the lists).
    CCategoryBar* CategoryBar();
    CFontBar* FormatBar();
    QToolBar* ModuleToolbar();
    bool RecordBarsBuilt() const { return m_moduleToolbar != nullptr; }
    mv::gui::MenuData RecordMenu;
    mv::gui::MenuData LauncherMenu;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    enum class Bar { Format, Category, Module, Launcher };
    // The category bar's placeholders for its two lists.
    static constexpr int CategoryPrimaryPlaceholder = 970;
    static constexpr int CategorySecondaryPlaceholder = 968;
    // The category lists as the managers reach them: asking for one builds the bars.
    class CategoryLink : public ICategoryBar {
    public:
        explicit CategoryLink(CMainFrame& frame) : m_frame(frame) {}
        QComboBox* PrimaryList() override;
        QComboBox* SecondaryList() override;

    private:
        CMainFrame& m_frame;
    };
    void ShowMenu(int menuId);
    void ShowBar(Bar bar, bool show);
    QToolBar* BarWidget(Bar bar);
    void BuildRecordBars();
    static bool HasPlaceholders(const mv::gui::ToolbarData& data, std::initializer_list<int> ids);
    static bool& Flag(BarRecord& r, Bar bar);
    void ApplyModuleBars(int module);
    void ToggleBar(Bar bar, int command);
    void InstallCommands();
    int ActiveModule() const;
    void MakeToolBar(QToolBar* bar, const mv::gui::ToolbarData& data, int id);

    CPIMApp& m_app;
    std::optional<mv::gui::ToolbarData> m_moduleBarData;
    std::optional<mv::gui::ToolbarData> m_categoryBarData;
    QToolBar* m_moduleToolbar = nullptr;
    CFontBar* m_formatBar = nullptr;
    CCategoryBar* m_categoryBar = nullptr;
    std::optional<QFont> m_viewFont;
    CategoryLink m_categoryLink{*this};
    QScrollArea* m_pane = nullptr;
    std::array<QLabel*, 5> m_panes{};
    int m_shownMenu = 0;
    // The view's save question is asked once, at the first close.
    bool m_closing = false;
};

// Loads every module's category manager again (after each successful login).
void ReloadCategoryManagers();
