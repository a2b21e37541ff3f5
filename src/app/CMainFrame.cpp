/*
 * Runs the main window: it shows one module's view at a time in a scroll area, with the menu,
 * toolbars and status bar around it. A module command goes through the router to SwitchModule,
 * which first asks the shown view to leave, then changes menu and bars, makes the view if there is
 * none yet and lets the application switch to it. The launcher toolbar is made in OnCreate, the
 * other bars together on first need, so their pointers can be null until then. CurrentBars holds
 * what is on screen and ModuleBars what each record module last showed.
 */
#include "app/CMainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

#include "addressbook/CVeyOptions.h"
#include "app/CPIMApp.h"
#include "app/CategoryBarManagers.h"
#include "app/ModuleViews.h"
#include "app/StartupServices.h"
#include "calendar/CDateDlg.h"
#include "categories/CCategoryManager.h"
#include "categories/CFilterSheet.h"
#include "categories/CategoryApply.h"
#include "categories/CategoryIds.h"
#include "categories/CurrentRecord.h"
#include "data/CurrentIds.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Launcher.h"
#include "platform/gui/MenuBuilder.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Profile.h"
#include "platform/gui/SingleInstance.h"
#include "ui/AppServices.h"
#include "ui/AppState.h"
#include "ui/CColorDlg.h"
#include "ui/CFontBar.h"
#include "ui/CMVView.h"
#include "ui/StringIds.h"
#include "ui/WaitCursor.h"

using namespace mv::gui;
using namespace mv::data;

namespace {

const QString kSettings = QStringLiteral("Settings");

// A static inside the function is made on the first call, so the name can be read or set however
// early that call comes.
QString& ClassNameStore() {
    static QString name = QStringLiteral("CMainFrame");
    return name;
}

QSize ScreenSize() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(800, 600);
}

// Status bar panes: message, caps, num, scroll lock, record position.
constexpr int kPaneIds[5] = {0, 59137, 59138, 59139, 51462};

}  // namespace

CCategoryBar::CCategoryBar(QWidget* parent) : QToolBar(parent) {}

// Reads the bar's own pointers as they are; CMainFrame::CategoryLink is the one that builds the
// bars first.
QComboBox* CCategoryBar::Link::PrimaryList() { return m_bar.PrimaryList; }

QComboBox* CCategoryBar::Link::SecondaryList() { return m_bar.SecondaryList; }

// Centres an 800 by 600 window: a 1920 by 1080 screen gives x = 960 - 400 = 560 and y = 540 - 300
// = 240. A screen 640 wide or less gets 640 by 480 in the corner.
QRect CMainFrame::DefaultPlacement(const QSize& screen) {
    if (screen.width() > 640)
        return QRect(screen.width() / 2 - 400, screen.height() / 2 - 300, 800, 600);
    return QRect(0, 0, 640, 480);
}

// Zero stands for a value the profile does not hold, so a single zero among the four discards the
// other three as well and the default placement is used.
QRect CMainFrame::Placement(const QSize& screen) {
    const Profile& p = Profile::current();
    const int x = p.GetProfileInt(kSettings, QStringLiteral("x"), 0);
    const int y = p.GetProfileInt(kSettings, QStringLiteral("y"), 0);
    const int w = p.GetProfileInt(kSettings, QStringLiteral("width"), 0);
    const int h = p.GetProfileInt(kSettings, QStringLiteral("height"), 0);
    if (x != 0 && y != 0 && w != 0 && h != 0) return QRect(x, y, w, h);
    return DefaultPlacement(screen);
}

// The limits belong to the lower step: 800 gives 300 and 640 gives 250. It is the lists' first
// width, used until LayoutCategoryLists can work one out from the window.
int CMainFrame::DropDownWidth(int screenWidth) {
    if (screenWidth > 800) return 350;
    if (screenWidth > 640) return 300;
    return 250;
}

QString CMainFrame::WindowClassName() { return ClassNameStore(); }

void CMainFrame::SetWindowClassName(const QString& name) { ClassNameStore() = name; }

CMainFrame::CMainFrame(CPIMApp& app) : m_app(app) {
    setObjectName(QStringLiteral("MainFrame"));
    const QRect r = Placement(ScreenSize());
    move(r.topLeft());
    resize(r.size());
    // Set here as well as in resizeEvent, so the destructor has a real rectangle to store even if
    // no resize event came.
    WindowRect = r;
    const QIcon icon = ResourceBundle::icon(FrameIcon);
    if (!icon.isNull()) setWindowIcon(icon);
}

// The frame host and the category bar are reached through global pointers, so they are withdrawn
// before the frame goes. Each is cleared only while it still points here, which leaves a
// successor's registration alone.
CMainFrame::~CMainFrame() {
    if (FrameHost() == this) SetFrameHost(nullptr);
    if (ICategoryBar::installed() == &m_categoryLink) SetCategoryBar(nullptr);
    // WindowRect is stored and not the current geometry, because it skips the minimised state.
    Profile& p = Profile::current();
    p.WriteProfileInt(kSettings, QStringLiteral("x"), WindowRect.left());
    p.WriteProfileInt(kSettings, QStringLiteral("y"), WindowRect.top());
    p.WriteProfileInt(kSettings, QStringLiteral("width"), WindowRect.width());
    p.WriteProfileInt(kSettings, QStringLiteral("height"), WindowRect.height());
    p.sync();
}

// The id serves twice: as the bar's object name and as the id handed on with its buttons. The bar
// is fixed in place, since the rows set up in BuildRecordBars count on the bars staying where they
// were put.
void CMainFrame::MakeToolBar(QToolBar* bar, const ToolbarData& data, int id) {
    bar->setObjectName(QString::number(id));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    populateToolBar(bar, data, m_app.Router(), id);
}

// Returns false when a toolbar or menu resource is missing or the category toolbar lacks one of
// its two placeholders. The toolbars are checked before a widget is made, the menus only after the
// launcher toolbar and status bar exist; those are children of the frame and go with it.
// BuildRecordBars relies on the toolbar data checked here.
bool CMainFrame::OnCreate() {
    Profile::current().WriteProfileString(QStringLiteral("Initialization"),
                                          QStringLiteral("ClassName"), WindowClassName().left(254));

    // The bars the launcher does not show are built when first needed (BuildRecordBars); their
    // toolbars are read now, so that a missing one still stops the frame here.
    std::optional<ToolbarData> launcherBar = ResourceBundle::toolbar(LauncherToolbarId);
    m_moduleBarData = ResourceBundle::toolbar(ModuleToolbarId);
    m_categoryBarData = ResourceBundle::toolbar(CategoryToolbarId);
    if (!launcherBar || !m_moduleBarData || !m_categoryBarData ||
        !ResourceBundle::toolbar(CFontBar::IDR) ||
        !HasPlaceholders(*m_categoryBarData,
                         {CategoryPrimaryPlaceholder, CategorySecondaryPlaceholder}))
        return false;
    LauncherToolbar = new QToolBar(this);
    MakeToolBar(LauncherToolbar, *launcherBar, LauncherToolbarId);
    addToolBar(Qt::TopToolBarArea, LauncherToolbar);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("59393"));
    // Pane 0 takes the width left over and has no id, hence no object name. The other four have
    // fixed widths, 48 pixels for the three key states and 128 for the record position, and sit at
    // the right as permanent widgets.
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(StatusBar);
        label->setTextFormat(Qt::PlainText);
        if (kPaneIds[i]) label->setObjectName(QString::number(kPaneIds[i]));
        if (i == 0) {
            StatusBar->addWidget(label, 1);
        } else {
            label->setFixedWidth(i == 4 ? 128 : 48);
            // The record pane stands out from the bar.
            if (i == 4) label->setFrameStyle(QFrame::Panel | QFrame::Raised);
            StatusBar->addPermanentWidget(label);
        }
        m_panes[i] = label;
    }
    setStatusBar(StatusBar);
    SetPaneText(RecordPositionPane, QString());

    const std::optional<MenuData> record = ResourceBundle::menu(kRecordMenu);
    const std::optional<MenuData> launcher = ResourceBundle::menu(kLauncherMenu);
    if (!record || !launcher) return false;
    // Both menus are kept, because ShowMenu fills the menu bar anew from them at every module
    // switch.
    RecordMenu = *record;
    LauncherMenu = *launcher;

    m_pane = new QScrollArea(this);
    m_pane->setObjectName(QString::number(FirstPaneId));
    // The view grows and shrinks with the pane; scroll bars come up once the pane is smaller than
    // the view's minimum size.
    m_pane->setWidgetResizable(true);
    m_pane->setFrameShape(QFrame::NoFrame);
    setCentralWidget(m_pane);

    // These actions carry the check marks that ShowBar sets and ToggleBar reads, so they are made
    // checkable before the first ShowBar call below.
    for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_FORMATBAR, ID_VIEW_CATEGORYBAR})
        m_app.Router().action(id)->setCheckable(true);
    InstallCommands();

    // A record not set up makes ApplyModuleBars apply a module's default bars on the first visit.
    for (BarRecord& r : ModuleBars) r.SetUp = false;
    CurrentBars.SetUp = false;

    ShowMenu(kLauncherMenu);
    ShowBar(Bar::Module, false);
    ShowBar(Bar::Format, false);
    ShowBar(Bar::Category, false);
    ShowBar(Bar::Launcher, true);

    // The overflow button of a bar too narrow for its buttons shows only an arrow.
    for (QToolButton* more : findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More buttons"));
    // Registered last, so a frame that failed to come up is not reachable through either global
    // pointer.
    SetFrameHost(this);
    SetCategoryBar(&m_categoryLink);
    return true;
}

// Every id must occur as a placeholder; an ordinary button with the same command number does not
// count. An empty list of ids gives true.
bool CMainFrame::HasPlaceholders(const ToolbarData& data, std::initializer_list<int> ids) {
    for (int id : ids) {
        const bool found =
            std::any_of(data.buttons.begin(), data.buttons.end(), [id](const auto& b) {
                return b.kind == ToolbarButton::Kind::Placeholder && b.command == id;
            });
        if (!found) return false;
    }
    return true;
}

// Builds the three bars once, all hidden; ShowBar decides later what is seen. The module toolbar
// doubles as the sign that they exist, here and in ShowBar, so the bars have to be made together.
// Needs a successful OnCreate, which supplies the toolbar data and the launcher toolbar.
void CMainFrame::BuildRecordBars() {
    if (m_moduleToolbar) return;
    // In the order and places they always had: the module toolbar in the launcher toolbar's
    // row and before it, then the format bar and the category bar, each in a row of its own.
    m_moduleToolbar = new QToolBar(this);
    MakeToolBar(m_moduleToolbar, *m_moduleBarData, ModuleToolbarId);
    m_moduleToolbar->hide();
    insertToolBar(LauncherToolbar, m_moduleToolbar);

    m_formatBar = new CFontBar(this, &m_app.Router());
    // Its toolbar was read at creation: it can only fail as the bundle went since.
    if (m_formatBar->OnCreate() != 0) qWarning("the format bar could not be made");
    m_formatBar->setMovable(false);
    m_formatBar->setFloatable(false);
    m_formatBar->hide();
    // Each of these bars takes a row of its own, so that its lists are never folded away.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_formatBar);
    addToolBarBreak(Qt::TopToolBarArea);

    m_categoryBar = new CCategoryBar(this);
    MakeToolBar(m_categoryBar, *m_categoryBarData, CategoryToolbarId);
    m_categoryBar->hide();
    addToolBar(Qt::TopToolBarArea, m_categoryBar);

    // The category lists sit in the bar's two placeholders.
    const int w = DropDownWidth(ScreenSize().width());
    // Looks the placeholder up by its command number, which is its object name, and puts a list
    // inside it. Both lists get the same object name, so only the parent tells them apart. Returns
    // null when the placeholder is not there.
    auto fillPlaceholder = [&](const QString& id) -> QComboBox* {
        QWidget* holder = m_categoryBar->findChild<QWidget*>(id);
        if (!holder) return nullptr;
        holder->setFixedWidth(w);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* list = new QComboBox(holder);
        list->setObjectName(QStringLiteral("159"));
        list->setEditable(false);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setFixedWidth(w);
        // The dropped list reaches down half the screen.
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        // Line height plus 4 pixels, at least 1 so that the division below holds. On a screen 1080
        // high with a 16-pixel font an item takes 20, and 1080 / 2 / 20 gives 27 visible items.
        const int itemHeight = std::max(1, list->fontMetrics().height() + 4);
        if (screen)
            list->setMaxVisibleItems(std::max(1, screen->geometry().height() / 2 / itemHeight));
        layout->addWidget(list);
        // The activated signal comes from the user's choice only, so filling a list or setting its
        // index from code does not start a category change.
        connect(list, &QComboBox::activated, this,
                [this] { runGuarded([this] { OnCategoryChange(); }); });
        return list;
    };
    m_categoryBar->PrimaryList = fillPlaceholder(QString::number(CategoryPrimaryPlaceholder));
    m_categoryBar->SecondaryList = fillPlaceholder(QString::number(CategorySecondaryPlaceholder));
    for (QToolButton* more : findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More buttons"));
    // A font set before the bars existed was only remembered; it is applied now, ahead of the
    // layout.
    if (m_viewFont) SetViewFont(*m_viewFont);
    LayoutCategoryLists(width());
}

// This and the next two accessors build the bars when needed and so do not suit a mere test for
// existence; code that must not cause the building looks at the member pointers.
CCategoryBar* CMainFrame::CategoryBar() {
    BuildRecordBars();
    return m_categoryBar;
}

CFontBar* CMainFrame::FormatBar() {
    BuildRecordBars();
    return m_formatBar;
}

QToolBar* CMainFrame::ModuleToolbar() {
    BuildRecordBars();
    return m_moduleToolbar;
}

// Asking for a list through the frame's link builds the bars, so callers need not know whether a
// record module has been opened yet.
QComboBox* CMainFrame::CategoryLink::PrimaryList() { return m_frame.CategoryBar()->PrimaryList; }

QComboBox* CMainFrame::CategoryLink::SecondaryList() {
    return m_frame.CategoryBar()->SecondaryList;
}

// Gives commands their handler and the rule that enables them. The rules are functions, so they
// look at the active module, the edit mode and the current entry when asked and not at
// installation. ActiveModule gives 0 without a view, so they also hold before the first one is
// shown.
void CMainFrame::InstallCommands() {
    for (const ModuleTraits& info : kModules) {
        // A module that is not built has no handler, so its command stays disabled.
        if (info.module != Module::Launcher && !HasModuleView(info.module)) continue;
        const int m = info.module;
        on(info.command, [this, m] { SwitchModule(m); });
        // The command of the module already shown is disabled. Communications also needs a current
        // entry, as its records belong to one: with CurrentEntryID at 0 its command is disabled in
        // every module.
        enableWhen(info.command, [this, m] {
            const int active = ActiveModule();
            if (m == Module::Communications)
                return CurrentEntryID != 0 && active != Module::Communications;
            return active != m;
        });
    }

    // Kept from running while a record is being added, since it clears the current record id and
    // makes the view query again.
    on(ID_SHOW_CATEGORY, [this] { OnShowCategory(); });
    enableWhen(ID_SHOW_CATEGORY,
               [this] { return IsRecordModule(ActiveModule()) && EditMode != EditAdding; });
    on(ID_VIEW_TOOLBAR, [this] { OnViewToolbar(); });
    enableWhen(ID_VIEW_TOOLBAR, [] { return true; });
    on(ID_VIEW_FORMATBAR, [this] { OnViewFormatBar(); });
    enableWhen(ID_VIEW_FORMATBAR, [] { return FormatCommandsEnabled(); });
    on(ID_VIEW_CATEGORYBAR, [this] { OnViewCategoryBar(); });
    enableWhen(ID_VIEW_CATEGORYBAR, [this] { return IsRecordModule(ActiveModule()); });

    // Two commands share one handler; the id is passed on so that the sheet knows which of them
    // opened it.
    on({ID_FILTER_SHEET, ID_FILTER_SHEET_SECONDARY}, [this](int id) { OnFilterSheet(id); });
    enableWhen({ID_FILTER_SHEET, ID_FILTER_SHEET_SECONDARY},
               [this](int) { return HasCategories(ActiveModule()) && EditMode != EditAdding; });
    on(ID_OPTIONS_SHEET, [this] { OnOptionsSheet(); });
    enableWhen(ID_OPTIONS_SHEET, [this] { return ActiveModule() == Module::AddressBook; });
    on(ID_HELP_DOCUMENT, [this] { OnHelpDocument(); });
    enableWhen(ID_HELP_DOCUMENT, [] { return true; });
    on({ID_WEB_PAGE, ID_WEB_PAGE_2}, [this](int) { OnWebPage(); });
    enableWhen({ID_WEB_PAGE, ID_WEB_PAGE_2}, [](int) { return true; });
    on(ID_CALCULATOR, [this] { OnCalculator(); });
    enableWhen(ID_CALCULATOR, [] { return true; });
    on(ID_WORD_PROCESSOR, [this] { OnWordProcessor(); });
    enableWhen(ID_WORD_PROCESSOR, [] { return true; });

    on(ID_COLOR_COMMAND, [this] { OnColorCommand(); });
    enableWhen(ID_COLOR_COMMAND, [this] { return ActiveModule() != Module::Launcher; });
    on(ID_FONT_COMMAND, [this] { OnFontCommand(); });
    enableWhen(ID_FONT_COMMAND, [this] { return ActiveModule() != Module::Launcher; });
    on(ID_DATE_DIALOG, [this] { OnDateDialog(); });
    enableWhen(ID_DATE_DIALOG, [this] { return !HasOwnCalendar(ActiveModule()); });

    // The format commands of views that do not bind them; the journal views bind them first
    // but take the rule from here.
    const auto formats = {33099, 33100, 33101, 33102, 33108, 33109, 33110, 33111, 33112};
    on(formats, [](int id) { SendFormatBroadcast(id); });
    enableWhen(formats, [](int) { return FormatCommandsEnabled(); });
    on(CFontBar::ApplyCommand, [this] { FormatBar()->OnSelChange(); });
    enableWhen(CFontBar::ApplyCommand, [] { return FormatCommandsEnabled(); });
}

// No view counts as module 0, the launcher.
int CMainFrame::ActiveModule() const { return ActiveModuleView ? ActiveModuleView->ModuleId : 0; }

// A pending login is opened before the reminders start. The first-activation flag is cleared ahead
// of the two calls, so an activation that happens during them does not start the reminders again.
void CMainFrame::ActivateFrame() {
    show();
    raise();
    activateWindow();
    IStartupServices& services = StartupServices();
    if (services.LoginPending()) services.OpenLogin();
    if (FirstActivation) {
        FirstActivation = false;
        services.StartTodoReminder();
        services.StartApptReminder();
    }
}

// The old submenus are listed before the new ones are made, so the deletion cannot hit a new one.
// An id other than kRecordMenu brings up the launcher menu.
void CMainFrame::ShowMenu(int menuId) {
    QMenuBar* bar = menuBar();
    // The bar's submenus are its children; drop them with their entries.
    const QList<QMenu*> old = bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    bar->clear();
    qDeleteAll(old);
    populateMenuBar(bar, menuId == kRecordMenu ? RecordMenu : LauncherMenu, m_app.Router());
    m_shownMenu = menuId;
}

// Asking for a bar other than the launcher's builds all three record bars, even if the caller only
// wants to hide it; ShowBar avoids that with its own test.
QToolBar* CMainFrame::BarWidget(Bar bar) {
    switch (bar) {
        case Bar::Format:
            return FormatBar();
        case Bar::Category:
            return CategoryBar();
        case Bar::Module:
            return ModuleToolbar();
        case Bar::Launcher:
            return LauncherToolbar;
    }
    return nullptr;
}

// Returns a reference, so callers can compare a bar's flag in two records and also assign it. The
// launcher bar is the case left after the switch.
bool& CMainFrame::Flag(BarRecord& r, Bar bar) {
    switch (bar) {
        case Bar::Format:
            return r.FormatToolbar;
        case Bar::Category:
            return r.CategoryBar;
        case Bar::Module:
            return r.ModuleToolbar;
        case Bar::Launcher:
            break;
    }
    return r.LauncherToolbar;
}

// Sets the bar's visibility and its check mark together, but not the flags in CurrentBars, which
// are the caller's task. The launcher and module bars share ID_VIEW_TOOLBAR, so the later call
// decides its mark: when swapping the two, hide one before showing the other.
void CMainFrame::ShowBar(Bar bar, bool show) {
    // A bar not built yet is hidden already.
    if (show || bar == Bar::Launcher || m_moduleToolbar) BarWidget(bar)->setVisible(show);
    const int command = bar == Bar::Format     ? ID_VIEW_FORMATBAR
                        : bar == Bar::Category ? ID_VIEW_CATEGORYBAR
                                               : ID_VIEW_TOOLBAR;
    m_app.Router().action(command)->setChecked(show);
}

// Brings the bars from what CurrentBars says is shown to what module m wants, touching only those
// that differ. Leaving a record module for the launcher hides its bars but leaves ModuleBars as it
// was, so a category bar switched off in one module is still off on return there, whatever other
// modules show.
void CMainFrame::ApplyModuleBars(int m) {
    if (!IsRecordModule(m)) {
        if (!CurrentBars.SetUp) {
            CurrentBars = BarRecord{true, false, false, false, true};
            ShowBar(Bar::Module, false);
            ShowBar(Bar::Format, false);
            ShowBar(Bar::Category, false);
            ShowBar(Bar::Launcher, true);
            return;
        }
        // Flags and widgets change in step; a flag left behind would make a later comparison skip
        // a bar that needs changing.
        for (Bar b : {Bar::Module, Bar::Format, Bar::Category}) {
            if (Flag(CurrentBars, b)) {
                ShowBar(b, false);
                Flag(CurrentBars, b) = false;
            }
        }
        if (!CurrentBars.LauncherToolbar) {
            ShowBar(Bar::Launcher, true);
            CurrentBars.LauncherToolbar = true;
        }
        return;
    }

    BarRecord& r = ModuleBars[m];
    // First visit: category and module bars are on, and the format bar too unless the module has
    // plain records. Each bar is set outright here, as there is no earlier state of this module to
    // compare with.
    if (!r.SetUp) {
        const bool format = !HasPlainRecords(m);
        r = BarRecord{true, format, true, true, false};
        CurrentBars = r;
        ShowBar(Bar::Launcher, false);
        ShowBar(Bar::Format, r.FormatToolbar);
        ShowBar(Bar::Category, r.CategoryBar);
        ShowBar(Bar::Module, r.ModuleToolbar);
        return;
    }
    // The launcher bar goes first, because hiding it clears the check mark it shares with the
    // module bar, which may be shown just below.
    if (CurrentBars.LauncherToolbar) {
        ShowBar(Bar::Launcher, false);
        CurrentBars.LauncherToolbar = false;
    }
    for (Bar b : {Bar::Category, Bar::Module}) {
        if (Flag(CurrentBars, b) != Flag(r, b)) {
            ShowBar(b, Flag(r, b));
            Flag(CurrentBars, b) = Flag(r, b);
        }
    }
    // With plain records the format bar is hidden whatever the module's record says; otherwise it
    // follows the record like the two bars above.
    if (HasPlainRecords(m)) {
        if (CurrentBars.FormatToolbar) {
            ShowBar(Bar::Format, false);
            CurrentBars.FormatToolbar = false;
        }
    } else if (CurrentBars.FormatToolbar != r.FormatToolbar) {
        ShowBar(Bar::Format, r.FormatToolbar);
        CurrentBars.FormatToolbar = r.FormatToolbar;
    }
}

// Gives the caption for SwitchView, or an empty string for a module not listed. Without an owner
// the launcher has a string of its own, so that no colon is left hanging.
QString CMainFrame::ModuleTitle(int m) {
    auto s = [](int id) { return ResourceBundle::LoadString(id); };
    // Composed in one pass, so a "%1" in the owner's name stays as it is.
    switch (m) {
        case Module::Launcher:
            return OwnerName.isEmpty() ? s(59672)
                                       : QStringLiteral("%1: %2").arg(s(59671), OwnerName);
        case Module::AddressBook:
            return s(59663);
        case Module::Notepad:
            return s(59666);
        case Module::Appointments:
            return s(59665);
        case Module::Security:
            return s(59670);
        case Module::Communications:
            return QStringLiteral("%1: %2").arg(s(59667), OwnerName);
        case Module::Diary:
            return s(59668);
        case Module::ToDo:
            return s(59664);
    }
    return QString();
}

// The order matters: the old view is asked first, because after a refusal menu, bars and view must
// all still be those of the old module. A view is made on the first visit and then kept in
// ViewTable for the next ones. A module without a factory leaves its entry as it was, and
// SwitchView is still called.
void CMainFrame::SwitchModule(int m) {
    mv::ui::WaitCursor wait;
    // A refused save keeps the view, its text and the module.
    if (ActiveModuleView && !ActiveModuleView->HideControls()) return;
    if (m != Module::Launcher) BuildRecordBars();
    ShowMenu(MenuOfModule(m));
    ApplyModuleBars(m);
    if (m != Module::Launcher && !m_app.ViewTable[m]) {
        if (const ModuleViewFactory make = ModuleView(m)) m_app.ViewTable[m] = make();
    }
    m_app.SwitchView(m, ModuleTitle(m));
}

// QScrollArea deletes the widget it holds when given another, so the old view is taken out first;
// without that, ViewTable would keep a pointer to a deleted view. Setting the view already shown
// does nothing.
void CMainFrame::SetPaneView(CMVView* view) {
    if (m_pane->widget() == view) return;
    if (m_pane->widget()) ReleasePaneView(static_cast<CMVView*>(m_pane->widget()));
    m_pane->setWidget(view);
}

// The cast holds because SetPaneView is what fills the pane, and it takes views only.
CMVView* CMainFrame::PaneView() const {
    return m_pane ? static_cast<CMVView*>(m_pane->widget()) : nullptr;
}

// takeWidget leaves the view without a parent, so the frame adopts it: it stays owned and does not
// turn into a window of its own. A view that is not in the pane is just hidden.
void CMainFrame::ReleasePaneView(CMVView* view) {
    if (m_pane && m_pane->widget() == view) {
        QWidget* w = m_pane->takeWidget();
        w->setParent(this);
    }
    view->hide();
}

// Compares the two lists with the managers' choice, so picking the same entry again ends early,
// with no save and no broadcast.
void CMainFrame::OnCategoryChange() {
    const int s = CategoryBar()->SecondaryList->currentIndex();
    const int p = CategoryBar()->PrimaryList->currentIndex();
    const int m = ActiveModule();
    ICategoryBarManagers* managers = CategoryBarManagers();
    if (!managers || !managers->HasManager(m) || !ActiveModuleView) return;
    const int curS = managers->CurrentSecondaryIndex(m);
    const int curP = managers->CurrentPrimaryIndex(m);
    if (s == curS && p == curP) return;
    // The view's changes are saved under the categories they were made in, before the
    // managers change; a refused save keeps the view and puts the lists back.
    if (!ActiveModuleView->SaveBeforeCategoryChange()) {
        // The signals are blocked because this puts back the old choice and is not a new one.
        const QSignalBlocker blockS(CategoryBar()->SecondaryList);
        const QSignalBlocker blockP(CategoryBar()->PrimaryList);
        CategoryBar()->SecondaryList->setCurrentIndex(curS);
        CategoryBar()->PrimaryList->setCurrentIndex(curP);
        return;
    }
    if (s != curS) managers->SelectSecondaryByIndex(m, s);
    // A new primary category starts at its first secondary entry, since the old index counted in
    // another list. From primary 1 and secondary 2, picking primary 3 gives primary 3 and
    // secondary 0, and the secondary list is then filled again.
    if (p != curP) {
        managers->SelectPrimaryByIndex(m, p);
        managers->SelectSecondaryByIndex(m, 0);
        managers->RefreshSecondary(m);
    }
    // Sent last, so the view finds the managers already on the new categories.
    ActiveModuleView->OnBroadcast(Broadcast::CategoryReset);
}

// The id is cleared before the requery, so that the view does not query with the old record still
// current.
void CMainFrame::OnShowCategory() {
    ClearCurrentRecordId(ActiveModule());
    if (ActiveModuleView) ActiveModuleView->OnBroadcast(Broadcast::Requery);
}

// Turns the bar over from its check mark and keeps mark, widget and CurrentBars in step. In a
// record module the choice also goes into ModuleBars, which is how it outlasts a switch to another
// module.
void CMainFrame::ToggleBar(Bar bar, int command) {
    QAction* a = m_app.Router().action(command);
    const bool was = a->isChecked();
    const int m = ActiveModule();
    a->setChecked(!was);
    BarWidget(bar)->setVisible(!was);
    Flag(CurrentBars, bar) = !was;
    if (IsRecordModule(m)) Flag(ModuleBars[m], bar) = !was;
}

void CMainFrame::OnColorCommand() {
    CColorDlg dlg;
    Dialogs::current().exec(dlg);
}

void CMainFrame::OnFontCommand() { RunFontCommand(); }

// These modules leave the date dialog's command disabled; the launcher, the address book and the
// security settings keep it.
bool CMainFrame::HasOwnCalendar(int module) {
    return module == Module::Notepad || module == Module::Appointments ||
           module == Module::Communications || module == Module::Diary || module == Module::ToDo;
}

void CMainFrame::OnDateDialog() {
    // Only for looking at dates: nothing is read back.
    CDateDlg dlg;
    Dialogs::current().exec(dlg);
}

// With title T, record word R, id 12 and text "abc" the result is "T R 12, abc". An empty view has
// no id or text to show and gets the no-record wording after T and R instead. The parts go in by
// one arg call, so a "%1" in a record's text stays as it is.
QString CMainFrame::FilterSheetCaption() {
    const int module = ActiveModuleView ? ActiveModuleView->ModuleId : 0;
    const QString record = ResourceBundle::LoadString(int(IDS_RECORD_WORD));
    const CurrentRecord current = CurrentRecordOf(module);
    const QString name = ResourceBundle::LoadString(int(current.titleId));
    if (ActiveModuleView && ActiveModuleView->IsEmpty())
        return QStringLiteral("%1 %2 %3")
            .arg(name, record, ResourceBundle::LoadString(int(IDS_NO_RECORD_SHOWN)));
    return QStringLiteral("%1 %2 %3, %4")
        .arg(name, record, QString::number(current.id), current.text);
}

void CMainFrame::OnFilterSheet(int commandId) {
    mv::ui::WaitCursor wait;
    CFilterSheet sheet(FilterSheetCaption(), commandId, this, 0);
    // The sheet is built: no wait cursor over a dialog that waits for the user.
    wait.release();
    Dialogs::current().exec(sheet);
}

void CMainFrame::OnOptionsSheet() {
    CVeyOptions sheet(QStringLiteral("Address Book Options"), this, 0);
    Dialogs::current().exec(sheet);
}

QString CMainFrame::HelpDocumentPath() { return InstallFolder + QStringLiteral("/qorvel.rtf"); }

void CMainFrame::OnHelpDocument() {
    // The opener has said why when it failed; the word processor is the second way.
    if (mv::ui::AppServices::current().ShellOpenFile(HelpDocumentPath()) == 1) OnWordProcessor();
}

void CMainFrame::OnWebPage() { mv::ui::AppServices::current().ShellOpen(WebPageAddress); }

void CMainFrame::OnCalculator() {
    if (Launcher::current().startCalculator() != Launcher::Result::Started)
        mv::ui::AppServices::current().MessageBoxId(IDS_CANNOT_OPEN, MB_OK | MB_ICONSTOP);
}

void CMainFrame::OnWordProcessor() {
    // One argument of an argument list: the path needs no quotes.
    if (Launcher::current().startWordProcessor(HelpDocumentPath()) != Launcher::Result::Started)
        mv::ui::AppServices::current().MessageBoxId(IDS_CANNOT_OPEN, MB_OK | MB_ICONSTOP);
}

void CMainFrame::OnViewToolbar() { ToggleBar(Bar::Module, ID_VIEW_TOOLBAR); }

void CMainFrame::OnViewFormatBar() { ToggleBar(Bar::Format, ID_VIEW_FORMATBAR); }

void CMainFrame::OnViewCategoryBar() { ToggleBar(Bar::Category, ID_VIEW_CATEGORYBAR); }

QString CMainFrame::PaneText(int pane) const {
    return pane >= 0 && pane < 5 && m_panes[pane] ? m_panes[pane]->text() : QString();
}

// Pane 0 is left out here and in SetPaneWidth, because it stretches and has no width of its own to
// keep.
int CMainFrame::PaneWidth(int pane) const {
    return pane > 0 && pane < 5 && m_panes[pane] ? m_panes[pane]->width() : 0;
}

void CMainFrame::SetPaneText(int pane, const QString& text) {
    if (pane < 0 || pane >= 5 || !m_panes[pane]) return;
    m_panes[pane]->setText(text);
    // Painted at once, so the text shows even while a long operation keeps the event loop waiting.
    m_panes[pane]->repaint();
}

void CMainFrame::SetPaneWidth(int pane, int width) {
    if (pane > 0 && pane < 5 && m_panes[pane]) m_panes[pane]->setFixedWidth(width);
}

// Changes the fonts only; sizes follow from LayoutCategoryLists, which goes by the view's line
// height.
void CMainFrame::SetViewFont(const QFont& font) {
    // The bars built later take it then.
    m_viewFont = font;
    if (m_categoryBar && m_categoryBar->SecondaryList) {
        m_categoryBar->SecondaryList->setFont(font);
        m_categoryBar->PrimaryList->setFont(font);
    }
    if (m_formatBar && m_formatBar->FontNameList) {
        m_formatBar->FontNameList->setFont(font);
        m_formatBar->FontSizeList->setFont(font);
    }
    if (StatusBar) StatusBar->setFont(font);
}

// Runs once control is back in the event loop and reads the width then, not now. With the frame as
// context the call is dropped if the frame is gone by that time.
void CMainFrame::PostRelayout() {
    QTimer::singleShot(0, this, [this] { LayoutCategoryLists(width()); });
}

int CMainFrame::CategoryButtonWidth(const QFont& font) {
    // A button is its picture plus 7 pixels; the picture is the 16-pixel cell of the image
    // strips, or a line of the bar's font when that is taller. Never read back from a button:
    // a style's size hint grows with the picture just given, and the bars with it.
    return std::max(16, QFontMetrics(font).height()) + 7;
}

// Does nothing until the bars exist and a view with a line height is active; the height may be
// negative, so its size alone counts. A width of 1000 and 23-pixel buttons give each list 1000 / 2
// - 3 * 23 = 431 pixels. Below 580 the width counts as 580, which gives 221.
void CMainFrame::LayoutCategoryLists(int clientWidth) {
    const int h = ActiveModuleView ? std::abs(ActiveModuleView->LineHeight) : 0;
    if (!m_categoryBar || !m_categoryBar->PrimaryList || h == 0) return;
    const int w = std::max(clientWidth, 580);
    const int b = CategoryButtonWidth(m_categoryBar->font());
    const int listWidth = std::max(0, w / 2 - 3 * b);
    for (QComboBox* list : {m_categoryBar->PrimaryList, m_categoryBar->SecondaryList}) {
        list->setFixedSize(listWidth, h + 6);
        list->parentWidget()->setFixedWidth(listWidth);
    }
    // Takes off the 7 pixels CategoryButtonWidth added, so a 23-pixel button has a 16-pixel
    // picture. Buttons get the same height as the lists, h + 6.
    const QSize icon(std::max(0, b - 7), h);
    const QSize buttonSize(b, h + 6);
    // The format bar needs no test of its own, as BuildRecordBars makes it before the category bar
    // tested above.
    for (QToolBar* bar :
         {static_cast<QToolBar*>(m_formatBar), static_cast<QToolBar*>(m_categoryBar)}) {
        bar->setIconSize(icon);
        // Separators and the list placeholders are not tool buttons, so the cast passes them by
        // and the lists keep the width set above.
        for (QAction* a : bar->actions())
            if (auto* tb = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                tb->setFixedSize(buttonSize);
    }
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    // Leaving the program leaves the view as a module switch does: its save question first
    // (OK saves, Cancel drops the changes). A refused save keeps the program open with the text.
    if (!m_closing && ActiveModuleView) {
        // Set before the view is asked, so another close event arriving during the save question
        // does not ask it again. A refusal clears it, and the next attempt to close asks anew.
        m_closing = true;
        bool leave = true;
        runGuarded([&leave] {
            if (ActiveModuleView) leave = ActiveModuleView->HideControls();
        });
        if (!leave) {
            m_closing = false;
            e->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(e);
}

// pos() and size() are what move() and resize() take in the constructor, so a stored placement
// comes back without drifting by the window's border.
void CMainFrame::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // A minimised window's rectangle is no placement to come back to.
    if (!isMinimized()) WindowRect = QRect(pos(), size());
    LayoutCategoryLists(e->size().width());
}

// Sets up each record module's category manager anew, Init before Load. Modules without a manager
// are skipped, and without the managers' service nothing happens.
void ReloadCategoryManagers() {
    ICategoryBarManagers* managers = CategoryBarManagers();
    if (!managers) return;
    for (int m : {1, 2, 3, 7, 6, 8}) {
        if (!managers->HasManager(m)) continue;
        managers->Init(m);
        managers->Load(m);
    }
}
