/*
 * Opens print jobs with retry and runs a module report from template to preview window.
 * RunModuleReport gets the job, folder, password and window rectangle from the current ReportHost,
 * then drives the print engine directly: it reads table 0's driver and log-on record, adds the
 * password, logs on, sets the query and opens the preview. Once logged on, its exits go through
 * one closing step that logs off, clears the record and closes the job.
 */
#include "reports/ReportSequence.h"

#include "platform/gui/MessageService.h"
#include "reports/CReportEngine.h"
#include "ui/AppServices.h"

using mv::gui::MessageService;
using mv::reportengine::ClearRecord;
using mv::reportengine::CopyField;
using mv::reportengine::JobHandle;
using mv::reportengine::PrintEngine;

namespace mv::reports {

ReportHost::~ReportHost() = default;

namespace {

class NoReportHost : public ReportHost {
public:
    int OpenReportJob(JobHandle& job, const QString&) override {
        job = 0;
        // A nonzero result makes RunModuleReport return before it calls the print engine.
        return 1;
    }
    QString ReportFolder() const override { return {}; }
    QString ReportPassword() const override { return {}; }
    QRect MainWindowRect() const override { return {}; }
};

}  // namespace

ReportHost& ReportHost::production() {
    static NoReportHost host;
    return host;
}

int OpenReportJobOn(CReportEngine& engine, JobHandle& job, const QString& path) {
    if (IsReportEngineClosed() && !engine.Open()) {
        MessageService::current().show(0, engine.GetErrorText(),
                                       mv::gui::MB_OK | mv::gui::MB_ICONSTOP);
        return 1;
    }
    PrintEngine& pe = PrintEngine::current();
    job = pe.openPrintJob(path);
    // Zero and negative handles both mean failure, and the failed value also selects the error
    // text: 0 asks for the engine's own.
    while (job <= 0) {
        const QString text = QStringLiteral("Open error: %1, %2").arg(path, ReportErrorText(job));
        const int button = MessageService::current().show(
            0, text, mv::gui::MB_RETRYCANCEL | mv::gui::MB_ICONEXCLAMATION);
        if (button != mv::gui::IDRETRY) return 1;
        job = pe.openPrintJob(path);
    }
    return 0;
}

void RunModuleReport(const QString& fileName, const QString& title, const QString& query) {
    ReportHost& host = ReportHost::current();
    const QString path = host.ReportFolder() + u'/' + fileName;
    JobHandle job = 0;
    if (host.OpenReportJob(job, path) != 0) return;

    PrintEngine& pe = PrintEngine::current();
    ReportTableTypeRecord tableType;
    ReportLogOnRecord logOn;
    if (pe.getNthTableType(job, 0, &tableType)) pe.getNthTableLogOnInfo(job, 0, &logOn);
    // The driver name is read once, bounded, before the record is handed around again.
    const QByteArray driver = mv::reportengine::FieldText(tableType.DriverName);
    // Set after getNthTableLogOnInfo, which writes to the same record.
    CopyField(logOn.Password, host.ReportPassword().toUtf8());

    auto finish = [&](bool loggedOn) {
        // The log-off uses the record, so it must come before the clearing.
        if (loggedOn) pe.logOffServer(driver.constData(), &logOn);
        ClearRecord(logOn);
        pe.closePrintJob(job);
    };
    if (pe.logOnServer(driver.constData(), &logOn) != 1) {
        // Cleared before the message box, so the password does not stay in the record while the
        // box waits for an answer.
        ClearRecord(logOn);
        mv::ui::AppServices::current().MessageBoxId(kLogOnFailed,
                                                    mv::gui::MB_OK | mv::gui::MB_ICONSTOP);
        pe.closePrintJob(job);
        return;
    }
    if (pe.setSqlQuery(job, query) == 0) return finish(true);
    const QRect r = host.MainWindowRect();
    // Moves the top left corner in by 20 and keeps the right and bottom edges: a main window at
    // 100,50 of 800 by 600 gives a preview at 120,70 of 780 by 580.
    if (pe.outputToWindow(job, title, r.left() + 20, r.top() + 20, r.width() - 20, r.height() - 20,
                          kPreviewStyle, 0) == 0)
        return finish(true);
    if (pe.startPrintJob(job, 0) == 0)
        mv::ui::AppServices::current().MessageBoxId(kNotStarted,
                                                    mv::gui::MB_OK | mv::gui::MB_ICONSTOP);
    finish(true);
}

}  // namespace mv::reports
