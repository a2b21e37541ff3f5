#include "app/CPIMApp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QThreadPool>

#include "app/AppIdentity.h"
#include "app/CAboutDlg.h"
#include "app/CDataCentral.h"
#include "app/CMainFrame.h"
#include "app/CPIMDoc.h"
#include "app/ModuleViews.h"
#include "app/StartupServices.h"
#include "data/ErrorSink.h"
#include "platform/core/Clock.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/gui/Launcher.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Profile.h"
#include "platform/gui/ResourceBundle.h"
#include "platform/gui/SingleInstance.h"
#include "platform/reportengine/PreviewWindow.h"
#include "ui/AppState.h"
#include "ui/CFontBar.h"
#include "ui/CMVView.h"
#include "ui/ColorScheme.h"

using namespace mv::gui;

QString InstallFolder;
QString UserName;
QString UserCompany;
QString WebPageAddress;
CPIMApp* theApp = nullptr;

namespace {
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_APP_ABOUT = 57664;
const char* const kDefaultWebPage = "https://www.tarnwick.example/morvane/";
int g_exitStatus = 0;
}  // namespace

void SetExitStatus(int status) { g_exitStatus = status; }

int ExitStatus() { return g_exitStatus; }

CPIMApp::CPIMApp() : CPIMApp(Options{}) {}

CPIMApp::CPIMApp(Options options) : m_options(std::move(options)) {
    theApp = this;
    AppServices::setCurrent(this);
    mv::reports::ReportHost::setCurrent(this);
    RegisterReportCommands();
    on(ID_APP_EXIT, [this] {
        if (m_frame) m_frame->close();
    });
    on(ID_APP_ABOUT, [this] { OnAppAbout(); });
    enableWhen(ID_APP_ABOUT, [] { return true; });
}

CPIMApp::~CPIMApp() {
    ExitInstance();
    if (AppServices::installed() == this) AppServices::setCurrent(nullptr);
    if (mv::reports::ReportHost::installed() == this) mv::reports::ReportHost::setCurrent(nullptr);
    if (theApp == this) theApp = nullptr;
}

bool CPIMApp::InitInstance() {
    m_exited = false;
    // The product's one name in window and message titles; the profile keeps its own key.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Morvane"));
    SetExitStatus(0);
    Profile& profile = Profile::current();

    // A running program of the stored frame class comes to the front and this start ends.
    const QString className = profile.GetProfileString(
        QStringLiteral("Initialization"), QStringLiteral("ClassName"), QStringLiteral("None"));
    if (SingleInstance(className).raiseRunning()) return false;

    // Without the bundle there are no message texts either: end without a word.
    const QString programDir = m_options.programDir.isEmpty()
                                   ? QCoreApplication::applicationDirPath()
                                   : m_options.programDir;
    if (!ResourceBundle::load(programDir)) {
        SetExitStatus(kStartupFailed);
        return false;
    }
    ResourceModule = true;
    PreloadStartBitmaps();
    SetDriverErrorHandler([](const QString& text, unsigned flags) {
        MessageService::current().show(0, text, flags);
    });

    StartupServices().StartSplash();

    FontBarSize = 0;
    FontBarFace.clear();
    ViewTable.fill(nullptr);
    SetStartTime(
        QDateTime::fromSecsSinceEpoch(mv::core::Clock::current().Now().toSecsSinceEpoch()));

    const QStringList folders = Launcher::current().settings().programFolders;
    SystemFolder = folders.value(0, QStringLiteral("/usr/bin"));
    WindowsFolder = folders.value(1, QStringLiteral("/bin"));

    const QString section = QStringLiteral("7.6");
    InstallFolder =
        profile.GetProfileString(section, QStringLiteral("Path"), mv::app::DefaultInstallFolder());
    UserName = profile.GetProfileString(section, QStringLiteral("Name"), QStringLiteral("My Name"));
    UserCompany =
        profile.GetProfileString(section, QStringLiteral("Company"), QStringLiteral("My Company"));
    WebPageAddress =
        profile.GetProfileString(QStringLiteral("Settings"), QStringLiteral("WebPageAddress"),
                                 QString::fromLatin1(kDefaultWebPage));

    if (profile.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Initialize"), 0) == 1 &&
        !FirstRunSetup()) {
        SetExitStatus(kStartupFailed);
        return false;
    }

    if (!OpenDocument()) {
        SetExitStatus(kStartupFailed);
        return false;
    }

    ResetModuleState();
    return true;
}

void CPIMApp::PreloadStartBitmaps() {
    // Decoding them is most of the work before the first frame; the workers do it while the
    // frame is built. The launcher's background first: it takes longest.
    QList<int> ids{CDataCentral::BackgroundBitmap, CMainFrame::FrameIcon};
    for (const CDataCentral::Button& b : CDataCentral::Buttons) ids.append(b.bitmap);
    ids += {CMainFrame::ModuleToolbarId, CMainFrame::LauncherToolbarId, CFontBar::IDR,
            CMainFrame::CategoryToolbarId};
    ResourceBundle::preload(ids);
    // The frame's menus and toolbars are read and parsed meanwhile too.
    ResourceBundle::preloadLayouts({mv::data::kRecordMenu, mv::data::kLauncherMenu},
                                   {CMainFrame::LauncherToolbarId, CMainFrame::ModuleToolbarId,
                                    CMainFrame::CategoryToolbarId, CFontBar::IDR});
    // And the message texts: the frame's title is the first of them.
    ResourceBundle::preloadStrings();
    // The font bar lists the font families: reading the font configuration takes a while and
    // the splash needs none of it. The first font the frame lays out is then looked up: its
    // engine is this thread's own, but the fallback families found for it are kept for every
    // thread. The pool is waited for when the application object goes.
    QThreadPool::globalInstance()->start([] {
        QFontDatabase::families();
        QFontMetrics(QGuiApplication::font()).height();
    });
}

bool CPIMApp::FirstRunSetup() {
    MessageBoxId(51491, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    // The controls are built into the program: there is nothing to register.
    mv::db::DataSourceRegistry registry(m_options.registryPath);
    if (!registry.AddSource(QString::fromLatin1(DataSourceName),
                            QString::fromLatin1(DataSourceDriver),
                            InstallFolder + QStringLiteral("/qorvel.mdb"))) {
        MessageBoxId(51492, MB_OK | MB_ICONSTOP);
        return false;
    }
    Profile::current().WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Initialize"), 0);
    Profile::current().sync();
    return true;
}

bool CPIMApp::OpenDocument() {
    RegisterBuiltInViews();
    m_doc = std::make_unique<CPIMDoc>();
    if (!m_doc->OnNewDocument()) return false;
    // The file is opened and checked on a worker while the frame is built; the login joins it.
    StartupServices().PrepareLogin();
    m_frame = std::make_unique<CMainFrame>(*this);
    if (!m_frame->OnCreate()) return false;

    CMVView* launcher = ModuleView(0)();
    launcher->SetWindowId(FirstPaneId);
    ViewTable[0] = launcher;
    ActiveModuleView = launcher;
    launcher->CreateView(0);
    m_frame->SetPaneView(launcher);
    launcher->OnInitialUpdate();
    m_frame->setWindowTitle(CMainFrame::ModuleTitle(0));

    m_router.setApp(this);
    m_router.setFrame(m_frame.get());
    m_router.setView(launcher);
    CommandRouter::setInstance(&m_router);

    // The frame has written its class name: from now on a later start finds this one.
    m_instance = std::make_unique<SingleInstance>(CMainFrame::WindowClassName());
    m_instance->listen();
    QObject::connect(m_instance.get(), &SingleInstance::raiseRequested, m_frame.get(),
                     [this] { SingleInstance::bringToFront(m_frame.get()); });

    m_frame->ActivateFrame();
    m_router.startIdleUpdates();
    return true;
}

int CPIMApp::ExitInstance() {
    if (m_exited) return ExitStatus();
    m_exited = true;
    m_router.stopIdleUpdates();
    m_router.setView(nullptr);
    m_router.setFrame(nullptr);
    m_router.setApp(nullptr);
    if (CommandRouter::instance() == &m_router) CommandRouter::setInstance(nullptr);
    m_instance.reset();
    delete m_about;
    m_about = nullptr;
    // The views are the frame's children and go with it.
    m_frame.reset();
    ViewTable.fill(nullptr);
    ActiveModuleView = nullptr;
    m_doc.reset();
    CurrentReportJob = nullptr;
    m_reportEngine.Close();
    mv::reportengine::ClosePreviewWindows();
    if (ResourceModule) {
        SetDriverErrorHandler({});
        ResourceBundle::unload();
        ResourceModule = false;
    }
    return ExitStatus();
}

CMVView* CPIMApp::SwitchView(int m, QString title) {
    LoadColors(m);
    if (!ActiveModuleView || !m_frame || m < 0 || m >= int(ViewTable.size())) return nullptr;
    const int o = ActiveModuleView->ModuleId;
    if (o == m) return ActiveModuleView;
    CMVView* oldView = ViewTable[o];
    CMVView* newView = ViewTable[m];
    // An empty slot cannot become the pane.
    if (!oldView || !newView) return nullptr;
    if (newView == oldView) return newView;

    m_frame->SetPaneText(RecordPositionPane, QString());
    const int paneId = oldView->WindowId();
    oldView->SetWindowId(newView->IsCreated() ? newView->WindowId() : 0);
    m_frame->ReleasePaneView(oldView);
    m_router.setView(nullptr);
    if (o != mv::data::Module::Launcher) {
        ViewTable[o] = nullptr;
        // Later, not now: the command that led here may still be running in the old view.
        oldView->deleteLater();
    }
    ActiveModuleView = newView;
    m_frame->setWindowTitle(title);
    newView->CreateView(m);
    newView->SetWindowId(paneId);
    m_frame->SetPaneView(newView);
    newView->show();
    m_router.setView(newView);
    m_frame->update();
    newView->update();
    m_router.updateActions();
    return newView;
}

void CPIMApp::ShowAbout() {
    if (!m_frame) return;
    if (!m_about) {
        // The frame is its parent: a module view goes at every switch, the box must not.
        m_about = new CAboutDlg(m_frame.get());
        m_about->setModal(false);
        m_about->adjustSize();
    }
    m_about->OnInitDialog();
    const QRect m = m_frame->frameGeometry();
    const QSize size = m_about->size();
    m_about->move(m.left() + m.width() / 2 - size.width() / 2,
                  m.top() + m.height() / 2 - size.height() / 2);
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void CPIMApp::CloseAbout(CAboutDlg* box) {
    if (!box) return;
    box->hide();
    box->deleteLater();
    if (box != m_about) return;
    m_about = nullptr;
    if (ActiveModuleView) ActiveModuleView->OnBroadcast(Broadcast::AboutClosed);
}
