// The application's report commands and its part in the module reports.
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#include "app/CMainFrame.h"
#include "app/CPIMApp.h"
#include "app/CPIMDoc.h"
#include "app/CUserLogin.h"
#include "data/ModuleTable.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "platform/reportengine/ReportEngine.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

using namespace mv::gui;

namespace {

// The preview window of the report commands.
constexpr int kLeft = 50, kTop = 50, kWidth = 550, kHeight = 500;
constexpr unsigned kShowError = MB_OK;  // the engine's texts: OK, no icon

struct ModulePrint {
    int command;
    int module;
};
// The modules' print commands: each enabled only while its module is active, where the
// module's view decides and carries it out.
constexpr ModulePrint kModulePrints[] = {
    {33031, 1}, {33035, 1}, {33033, 3}, {33038, 3}, {33039, 3},
    {33032, 2}, {33076, 6}, {33079, 7}, {33087, 8},
};

// The filter list of string 32901: its last character separates description and pattern;
// the pairs become the file dialog's filters.
QString dialogFilter(const QString& list) {
    if (list.isEmpty()) return {};
    const QStringList parts = list.left(list.size() - 1).split(list.back());
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString& pattern = parts[i + 1];
        filters.append(description.contains(u'(')
                           ? description
                           : QStringLiteral("%1 (%2)").arg(description, pattern));
    }
    return filters.join(QLatin1String(";;"));
}

// The real engine reads the database the program has open, whatever data source a template
// names; another engine (a test's) is left as it is.
void pointEngineAtDocument(CPIMDoc* doc) {
    auto* engine =
        dynamic_cast<mv::reportengine::ReportEngine*>(&mv::reportengine::PrintEngine::current());
    if (engine && doc && doc->Database.IsOpen()) engine->setDatabaseFile(doc->Database.FilePath());
}

}  // namespace

void CPIMApp::RegisterReportCommands() {
    on(ID_OPEN_REPORT, [this] { OnOpenReport(); });
    on(ID_CLOSE_REPORT_WINDOW, [this] { OnCloseReportWindow(); });
    on(ID_CLOSE_REPORT_ENGINE, [this] { OnCloseReportEngine(); });
    on(ID_SHOW_REPORT_AGAIN, [this] { OnShowReportAgain(); });
    on(ID_REPORT_PRINT_SETUP, [this] { OnReportPrintSetup(); });
    on({ID_EXPORT_REPORT, ID_EXPORT_REPORT2}, [this](int) { OnExportReport(); });
    enableWhen({ID_CLOSE_REPORT_WINDOW, ID_SHOW_REPORT_AGAIN, ID_EXPORT_REPORT, ID_EXPORT_REPORT2},
               [this](int) { return CurrentReportJob != nullptr; });
    enableWhen(ID_CLOSE_REPORT_ENGINE, [this] { return m_reportEngine.GetJobCount() != 0; });
    for (const ModulePrint& p : kModulePrints) {
        const int module = p.module;
        enableWhen(p.command,
                   [module] { return ActiveModuleView && ActiveModuleView->ModuleId == module; });
        // The command goes to the active view's own print function; the enable rule has made
        // sure that it is a view of the right module.
        on(p.command, [id = p.command] {
            if (ActiveModuleView && ActiveModuleView->handlesCommand(id))
                ActiveModuleView->onCommand(id);
        });
    }
}

QString CPIMApp::ReportFolder() const { return InstallFolder; }

QString CPIMApp::ReportPassword() const { return DatabasePassword(); }

QRect CPIMApp::MainWindowRect() const { return m_frame ? m_frame->frameGeometry() : QRect(); }

int CPIMApp::OpenReportJob(mv::reportengine::JobHandle& job, const QString& path) {
    pointEngineAtDocument(m_doc.get());
    return mv::reports::OpenReportJobOn(m_reportEngine, job, path);
}

void CPIMApp::OnOpenReport() {
    pointEngineAtDocument(m_doc.get());
    MessageService& box = MessageService::current();
    if (IsReportEngineClosed() && !m_reportEngine.Open())
        box.show(0, m_reportEngine.GetErrorText(), kShowError);

    QString folder = ResourceBundle::LoadString(32900);
    if (folder.isEmpty()) folder = InstallFolder;
    const QString path =
        Dialogs::current().openFileName(m_frame.get(), QStringLiteral("Open Report"), folder,
                                        dialogFilter(ResourceBundle::LoadString(32901)));
    if (path.isEmpty()) return;

    // The title goes with the job: a failed open gives both back.
    CReportJob* const formerJob = CurrentReportJob;
    const QString formerTitle = ReportTitle;
    ReportTitle = QFileInfo(path).fileName().left(259);
    auto restore = [&] {
        CurrentReportJob = formerJob;
        ReportTitle = formerTitle;
    };
    CurrentReportJob = m_reportEngine.OpenJob(path);
    if (!CurrentReportJob) {
        box.show(0, m_reportEngine.GetErrorText(), kShowError);
        return restore();
    }
    if (!CurrentReportJob->OutputToWindow(ReportTitle, kLeft, kTop, kWidth, kHeight,
                                          mv::reports::kPreviewStyle, nullptr)) {
        box.show(0, CurrentReportJob->GetErrorText(), kShowError);
        return restore();
    }
    if (!CurrentReportJob->Start()) {
        box.show(0, CurrentReportJob->GetErrorText(), kShowError);
        DeleteReportJob(CurrentReportJob);
        return restore();
    }
}

void CPIMApp::OnShowReportAgain() {
    if (!CurrentReportJob) return;
    if (!CurrentReportJob->OutputToWindow(ReportTitle, kLeft, kTop, kWidth, kHeight,
                                          mv::reports::kPreviewStyle, nullptr) ||
        !CurrentReportJob->Start())
        MessageService::current().show(0, CurrentReportJob->GetErrorText(), kShowError);
}

void CPIMApp::OnCloseReportWindow() {
    if (!CurrentReportJob) return;
    CurrentReportJob->CloseWindow();
    DeleteReportJob(CurrentReportJob);
    CurrentReportJob = nullptr;
}

void CPIMApp::OnCloseReportEngine() {
    CurrentReportJob = nullptr;
    m_reportEngine.Close();
}

void CPIMApp::OnExportReport() {
    if (!CurrentReportJob) return;
    ReportExportOptions options;
    if (!CurrentReportJob->GetExportOptions(&options)) return;
    if (!CurrentReportJob->ExportTo(&options) || !CurrentReportJob->Start())
        MessageService::current().show(0, CurrentReportJob->GetErrorText(), kShowError);
}

void CPIMApp::OnReportPrintSetup() {
    // Its choices are not kept: no report uses them.
    QPrinter printer;
    QPrintDialog dialog(&printer, m_frame.get());
    dialog.setObjectName(QStringLiteral("PrintSetup"));
    dialog.setAccessibleName(QStringLiteral("Print setup"));
    // No selection button and no print-to-file box; the copies stay in the printer settings.
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, 65535);
    dialog.setFromTo(1, 65535);
    Dialogs::current().exec(dialog);
}
