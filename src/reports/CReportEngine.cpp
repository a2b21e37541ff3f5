/*
 * Ties a print engine session and its jobs to objects the program can hold. The newest engine
 * object registers itself in g_engine; a job made while one is registered joins that object's list
 * and leaves it on destruction, so closing the engine can delete the jobs still open. Job calls
 * pass straight to PrintEngine::current(). An error text takes two engine calls: one yields a text
 * handle and a length, the next copies the characters.
 */
#include "reports/CReportEngine.h"

#include <QWidget>
#include <new>
#include <vector>

using mv::reportengine::JobHandle;
using mv::reportengine::PrintEngine;

namespace {
CReportEngine* g_engine = nullptr;
}

CReportEngine::CReportEngine(bool openNow) {
    // A later engine object takes over the registration, and new jobs then go into its list,
    // whichever object opened them.
    g_engine = this;
    if (openNow) Open();
}

CReportEngine::~CReportEngine() {
    Close();
    // An older object must leave a newer registration alone: with A made before B, deleting A
    // keeps g_engine at B.
    if (g_engine == this) g_engine = nullptr;
}

bool CReportEngine::Open() {
    m_lastError = 0;
    if (!m_closed) return true;
    if (PrintEngine::current().openEngine()) {
        m_closed = 0;
        return true;
    }
    m_closed = 1;
    return false;
}

int CReportEngine::Close() {
    m_lastError = 0;
    // Closing twice is harmless to the engine: the second call returns the flag itself, 1, without
    // calling closeEngine.
    if (m_closed) return m_closed;
    // Each job is taken off this list before it is deleted: its destructor looks in the
    // registered engine's list, which need not be this one, and the loop must end anyway.
    while (!m_jobs.isEmpty()) {
        CReportJob* job = m_jobs.takeFirst();
        delete job;
    }
    // Comes after the loop because each job's destructor still calls closePrintJob.
    const int result = PrintEngine::current().closeEngine();
    m_closed = 1;
    return result;
}

CReportJob* CReportEngine::OpenJob(const QString& path) {
    m_lastError = 0;
    const JobHandle handle = PrintEngine::current().openPrintJob(path);
    if (handle == 0) return nullptr;
    // The nothrow form gives null when memory runs out, so the handle, which no job object owns
    // yet, can be closed here.
    auto* job = new (std::nothrow) CReportJob(handle);
    if (!job) {
        PrintEngine::current().closePrintJob(handle);
        m_lastError = kNoMemory;
    }
    return job;
}

QString CReportEngine::GetErrorText() {
    QString text;
    // After a memory failure the engine is not asked, and the text stays empty until Open, Close
    // or OpenJob resets the error to 0.
    if (m_lastError) return text;
    std::uint32_t textHandle = 0;
    std::int16_t length = 0;
    if (PrintEngine::current().getErrorText(0, &textHandle, &length))
        CopyErrorText(textHandle, length, text);
    return text;
}

int CReportEngine::CopyErrorText(std::uint32_t textHandle, std::int16_t length, QString& out) {
    out.clear();
    if (length <= 0) return 0;
    std::vector<char> buffer;
    try {
        // One zeroed byte beyond the length keeps the text terminated: a length of 5 makes a
        // buffer of 6.
        buffer.assign(size_t(length) + 1, 0);
    } catch (const std::bad_alloc&) {
        m_lastError = kNoMemory;
        return 0;
    }
    const int result = PrintEngine::current().getHandleString(textHandle, buffer.data(), length);
    // The text ends at its first NUL, wherever the engine put it.
    out = QString::fromUtf8(buffer.data(), qsizetype(strnlen(buffer.data(), size_t(length))));
    return result;
}

void CReportEngine::AddJob(CReportJob* job) { m_jobs.append(job); }

void CReportEngine::RemoveJob(CReportJob* job) {
    // A job that is not in the list, such as one Close has already taken off, changes nothing.
    for (qsizetype i = m_jobs.size() - 1; i >= 0; --i) {
        if (m_jobs[i] == job) {
            m_jobs.removeAt(i);
            return;
        }
    }
}

CReportJob::CReportJob(JobHandle handle) : m_handle(handle) {
    if (g_engine) g_engine->AddJob(this);
}

CReportJob::~CReportJob() {
    if (g_engine) g_engine->RemoveJob(this);
    PrintEngine::current().closePrintJob(m_handle);
}

int CReportJob::Start() { return PrintEngine::current().startPrintJob(m_handle, 1); }

int CReportJob::OutputToWindow(const QString& title, int left, int top, int width, int height,
                               std::uint32_t style, QWidget* parent) {
    return PrintEngine::current().outputToWindow(m_handle, title, left, top, width, height, style,
                                                 parent ? quintptr(parent->winId()) : 0);
}

int CReportJob::CloseWindow() { return PrintEngine::current().closeWindow(m_handle); }

int CReportJob::GetExportOptions(ReportExportOptions* options) {
    return PrintEngine::current().getExportOptions(m_handle, options);
}

int CReportJob::ExportTo(ReportExportOptions* options) {
    return PrintEngine::current().exportTo(m_handle, options);
}

QString CReportJob::GetErrorText() {
    QString text;
    std::uint32_t textHandle = 0;
    std::int16_t length = 0;
    // The copy goes through the registered engine object, which also records a lack of memory;
    // with none registered the text is empty.
    if (PrintEngine::current().getErrorText(m_handle, &textHandle, &length) && g_engine)
        g_engine->CopyErrorText(textHandle, length, text);
    return text;
}

void DeleteReportJob(CReportJob* job) { delete job; }

CReportEngine* GetReportEngine() { return g_engine; }

int IsReportEngineClosed() { return g_engine ? g_engine->ClosedFlag() : 2; }

// Needs no registered engine object, unlike CReportJob::GetErrorText, and leaves every last error
// untouched.
QString ReportErrorText(JobHandle handle) {
    std::uint32_t textHandle = 0;
    std::int16_t length = 0;
    if (!PrintEngine::current().getErrorText(handle, &textHandle, &length) || length <= 0)
        return {};
    std::vector<char> buffer(size_t(length) + 1, 0);
    PrintEngine::current().getHandleString(textHandle, buffer.data(), length);
    return QString::fromUtf8(buffer.data(), qsizetype(strnlen(buffer.data(), size_t(length))));
}
