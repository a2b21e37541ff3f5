#pragma once

#include <QRect>
#include <QString>

#include "platform/core/Seam.h"
#include "platform/reportengine/PrintEngine.h"

class CReportEngine;

namespace mv::reports {

// The print engine's preview window style for every report: popup, system menu, thick frame,
// minimize and maximize boxes.
inline constexpr std::uint32_t kPreviewStyle = 0x800F0000;
inline constexpr int kLogOnFailed = 51458;
inline constexpr int kNotStarted = 51459;

// What the module reports need of the application: its job opening (CPIMApp::OpenReportJob),
// the installation folder, the database password and the main window's screen rectangle.
// The application implements it and installs itself.
class ReportHost : public mv::core::Seam<ReportHost> {
public:
    virtual ~ReportHost();
    // 0 when a job is open and its handle is in job, 1 when not (failures already shown).
    virtual int OpenReportJob(mv::reportengine::JobHandle& job, const QString& path) = 0;
    virtual QString ReportFolder() const = 0;
    virtual QString ReportPassword() const = 0;
    virtual QRect MainWindowRect() const = 0;

    // No application: no job opens.
    static ReportHost& production();
};

using ReportHostScope = mv::core::SeamScope<ReportHost>;

// The job opening of CPIMApp::OpenReportJob on engine: open the engine when it is closed
// (its error text with OK and the stop icon on failure, result 1), then open the job; a
// failed open shows "Open error: path, text" with Retry and Cancel until it opens or the user
// cancels. 0 with the handle in job, or 1.
int OpenReportJobOn(CReportEngine& engine, mv::reportengine::JobHandle& job, const QString& path);

// The report sequence every module report runs: the template fileName in the installation
// folder, the query handed to the engine, the preview window titled title inside the main
// window, started, then logged off and closed. Failures are shown as the sequence says;
// a rejected query or window ends it silently.
void RunModuleReport(const QString& fileName, const QString& title, const QString& query);

}  // namespace mv::reports
