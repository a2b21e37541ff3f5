#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "platform/reportengine/PrintEngine.h"

class QWidget;

// The print engine's records, under the names the program has always used.
using ReportTableTypeRecord = mv::reportengine::ReportTableTypeRecord;
using ReportLogOnRecord = mv::reportengine::ReportLogOnRecord;
using ReportExportOptions = mv::reportengine::ReportExportOptions;

class CReportJob;

// The program's hold on the print engine: open or closed, the jobs opened through it, and
// the engine's error texts. It shows no messages; every result goes back to the caller.
// The engine it drives is the current PrintEngine seam.
class CReportEngine {
public:
    static constexpr int kNoMemory = 500;

    explicit CReportEngine(bool openNow = false);
    virtual ~CReportEngine();
    CReportEngine(const CReportEngine&) = delete;
    CReportEngine& operator=(const CReportEngine&) = delete;

    bool Open();
    int Close();
    // A new job on the report file, or none (the engine's error text tells why).
    CReportJob* OpenJob(const QString& path);
    QString GetErrorText();
    // Copies the engine's text into out; 0 when it could not (last error 500 without room).
    int CopyErrorText(std::uint32_t textHandle, std::int16_t length, QString& out);
    int GetJobCount() const { return int(m_jobs.size()); }
    void AddJob(CReportJob* job);
    void RemoveJob(CReportJob* job);

    int ClosedFlag() const { return m_closed; }
    int LastError() const { return m_lastError; }
    const QList<CReportJob*>& Jobs() const { return m_jobs; }

private:
    int m_closed = 1;
    QList<CReportJob*> m_jobs;
    int m_lastError = 0;
};

// One open print job; deleting it closes the engine's job.
class CReportJob {
public:
    explicit CReportJob(mv::reportengine::JobHandle handle);
    virtual ~CReportJob();
    CReportJob(const CReportJob&) = delete;
    CReportJob& operator=(const CReportJob&) = delete;

    int Start();
    int OutputToWindow(const QString& title, int left, int top, int width, int height,
                       std::uint32_t style, QWidget* parent);
    int CloseWindow();
    int GetExportOptions(ReportExportOptions* options);
    int ExportTo(ReportExportOptions* options);
    QString GetErrorText();
    mv::reportengine::JobHandle Handle() const { return m_handle; }

private:
    mv::reportengine::JobHandle m_handle;
};

void DeleteReportJob(CReportJob* job);
// The newest engine object, or none.
CReportEngine* GetReportEngine();
// The registered engine's closed flag, or 2 when there is none; nonzero counts as closed.
int IsReportEngineClosed();

// The engine's error text for a job handle (0: the engine's own), fetched and copied as the
// module reports do; empty when there is none.
QString ReportErrorText(mv::reportengine::JobHandle handle);
