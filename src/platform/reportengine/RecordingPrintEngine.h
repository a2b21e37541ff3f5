#pragma once

#include <QHash>
#include <QList>
#include <QStringList>

#include "platform/reportengine/PrintEngine.h"

namespace mv::reportengine {

// A print engine that records every call, one line each, starting with the entry point's
// number ("9 /folder/nameaddr.rpt", "11 3 0"), and answers from scripted results: each
// entry point takes its next queued result, else its default (success; 9 hands out 1, 2, ...).
class RecordingPrintEngine : public PrintEngine {
public:
    QStringList calls;
    // Queued results by entry point number.
    QHash<int, QList<int>> results;
    // The text that 36 and 37 give for any handle; empty: none available.
    QString errorText = QStringLiteral("engine error");
    // What 62 was given: the log-on record's fields (the password included, for the tests
    // that check it was handed over), and the query 76 was given last.
    ReportLogOnRecord lastLogOn;
    QString lastQuery;
    // Whether a record's bytes were all zero (after its size word) when 54 and 57 got them.
    bool tableTypeWasClear = false;
    bool logOnWasClear = false;
    // The password field of the record given to 62, as it was when the job was closed (10):
    // the caller clears the record once it has logged off.
    QByteArray passwordAtClose;

    // Only the calls whose entry point is one of these.
    QStringList callsOf(std::initializer_list<int> ordinals) const;
    // Just the entry point numbers, in order.
    QList<int> ordinals() const;

    int openEngine() override;
    int closeEngine() override;
    JobHandle openPrintJob(const QString& path) override;
    int closePrintJob(JobHandle job) override;
    int startPrintJob(JobHandle job, int flag) override;
    int outputToWindow(JobHandle job, const QString& title, int left, int top, int width,
                       int height, std::uint32_t style, quintptr parent) override;
    int closeWindow(JobHandle job) override;
    int getErrorText(JobHandle job, std::uint32_t* textHandle, std::int16_t* length) override;
    int getHandleString(std::uint32_t textHandle, char* buffer, std::int16_t length) override;
    int getNthTableType(JobHandle job, int table, ReportTableTypeRecord* type) override;
    int getNthTableLogOnInfo(JobHandle job, int table, ReportLogOnRecord* logOn) override;
    int logOnServer(const char* driver, ReportLogOnRecord* logOn) override;
    int logOffServer(const char* driver, ReportLogOnRecord* logOn) override;
    int getExportOptions(JobHandle job, ReportExportOptions* options) override;
    int exportTo(JobHandle job, ReportExportOptions* options) override;
    int setSqlQuery(JobHandle job, const QString& query) override;

private:
    int next(int ordinal, int fallback);
    JobHandle m_handle = 0;
    const ReportLogOnRecord* m_logOn = nullptr;
};

}  // namespace mv::reportengine
