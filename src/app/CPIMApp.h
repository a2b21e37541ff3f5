#pragma once

#include <QString>
#include <array>
#include <memory>

#include "data/ModuleTable.h"
#include "platform/gui/CommandRouter.h"
#include "reports/CReportEngine.h"
#include "reports/ReportSequence.h"
#include "ui/AppServices.h"

class CAboutDlg;
class CMVView;
class CMainFrame;
class CPIMDoc;

namespace mv::gui {
class SingleInstance;
}

// The installation folder (database file, report templates, help document) and the user's
// name and company, read from section "7.6" of the profile at start-up.
extern QString InstallFolder;
extern QString UserName;
extern QString UserCompany;
// The maker's home page, which the web-page commands open ("Settings/WebPageAddress").
extern QString WebPageAddress;

// The root of the program: profile, single instance, resource bundle, first-run set-up, the
// document and the main frame. The program's command route ends here. It is the program's
// AppServices while it lives: MessageBoxId, ShellOpen, ShellOpenFile and SendMailTo.
// It is also the module reports' ReportHost, and owns the program's one print engine.
class CPIMApp : public mv::gui::CommandMap,
                public mv::ui::StandardAppServices,
                public mv::reports::ReportHost {
public:
    static constexpr const char* DataSourceName = "QORVEL";
    static constexpr const char* DataSourceDriver = "Microsoft Access Driver (*.mdb)";

    struct Options {
        // Where the resource bundle is looked for; empty: the program's own folder.
        QString programDir;
        // The data-source registry file; empty: the user's default one.
        QString registryPath;
    };

    CPIMApp();
    explicit CPIMApp(Options options);
    ~CPIMApp() override;
    CPIMApp(const CPIMApp&) = delete;
    CPIMApp& operator=(const CPIMApp&) = delete;

    // True when the program is to run its event loop, false when it is to end at once.
    bool InitInstance();
    // Closes the frame and the document, frees the bundle; returns the exit status.
    int ExitInstance();

    // The about command (57664): shows the about box, centred on the main window. There is
    // one box: a second command brings the open (or hidden) one back.
    void OnAppAbout() { ShowAbout(); }
    void ShowAbout();
    // The box's OK: the box goes, and the active view hears of it (broadcast 13). A box that
    // is not the one kept is only closed.
    void CloseAbout(CAboutDlg* box);
    CAboutDlg* AboutBox() const { return m_about; }

    // Makes module m's view the frame's pane; returns it, or null when the switch cannot be made.
    CMVView* SwitchView(int module, QString title);

    // The folders where programs are looked for (the launcher's first and second folder).
    QString WindowsFolder;
    QString SystemFolder;
    // The module views by module id; slot 0 is the launcher, which is never removed.
    std::array<CMVView*, mv::data::kViewTableSize> ViewTable{};
    bool ResourceModule = false;

    // Report commands.
    static constexpr int ID_OPEN_REPORT = 32800;
    static constexpr int ID_CLOSE_REPORT_WINDOW = 32802;
    static constexpr int ID_CLOSE_REPORT_ENGINE = 32804;
    static constexpr int ID_SHOW_REPORT_AGAIN = 32806;
    static constexpr int ID_REPORT_PRINT_SETUP = 32807;
    static constexpr int ID_EXPORT_REPORT = 32808;
    static constexpr int ID_EXPORT_REPORT2 = 32809;

    // 0 when a print job is open on path and its handle is in job, 1 when not.
    int OpenReportJob(mv::reportengine::JobHandle& job, const QString& path) override;
    void OnOpenReport();
    void OnCloseReportWindow();
    void OnCloseReportEngine();
    void OnShowReportAgain();
    void OnReportPrintSetup();
    void OnExportReport();

    CReportEngine& ReportEngine() { return m_reportEngine; }
    CReportJob* CurrentReportJob = nullptr;
    // The file title of the report file last chosen; the title of its preview window.
    QString ReportTitle;

    CPIMDoc* Document() const { return m_doc.get(); }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    mv::gui::CommandRouter& Router() { return m_router; }
    mv::gui::SingleInstance* Instance() const { return m_instance.get(); }

private:
    void RegisterReportCommands();
    QString ReportFolder() const override;
    QString ReportPassword() const override;
    QRect MainWindowRect() const override;
    void PreloadStartBitmaps();
    bool FirstRunSetup();
    bool OpenDocument();

    Options m_options;
    // Constructed closed; opened on first use, closed with every job at the end.
    CReportEngine m_reportEngine{false};
    mv::gui::CommandRouter m_router;
    std::unique_ptr<mv::gui::SingleInstance> m_instance;
    std::unique_ptr<CPIMDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    CAboutDlg* m_about = nullptr;
    bool m_exited = false;
};

// The status the program ends with: 0, or kStartupFailed once start-up has met an error it
// cannot go on from (the user has been told why).
inline constexpr int kStartupFailed = 1;
void SetExitStatus(int status);
int ExitStatus();

// The one application object, or null when none is alive.
extern CPIMApp* theApp;
