#pragma once

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <memory>

#include "platform/reportengine/PrintEngine.h"
#include "platform/reportengine/ReportDialogs.h"
#include "platform/reportengine/ReportDocument.h"
#include "platform/reportengine/ReportTemplate.h"

namespace mv::reportengine {

class PreviewWindow;

// The program's print engine: report templates of our own format (ReportTemplate), the query
// run on a read-only connection of its own, the report laid out by QTextDocument, shown in
// preview windows, printed and exported. Used from the user-interface thread only.
class ReportEngine : public PrintEngine {
public:
    // The name the engine gives its one kind of report table.
    static constexpr const char* kDriverName = "sqlite3";

    ReportEngine();
    ~ReportEngine() override;

    // The database file every report reads from; empty: the template's own data source (the
    // file it names beside itself, else its data source's file, else qorvel.mdb beside it).
    void setDatabaseFile(const QString& path) { m_databaseFile = path; }
    QString databaseFile() const { return m_databaseFile; }
    // The preview windows still open, newest last; they outlive their jobs.
    QList<PreviewWindow*> previewWindows() const;
    // The output of the job's last start (none before its first).
    std::shared_ptr<const ReportOutput> lastOutput(JobHandle job) const;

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
    enum class Destination { None, Window, Export };
    struct Job {
        ReportTemplate report;
        QString query;  // the replaced query; empty: the template's
        Destination destination = Destination::None;
        QString windowTitle;
        QRect windowRect;
        ExportChoice exportChoice;
        QPointer<PreviewWindow> window;
        std::shared_ptr<const ReportOutput> output;
        QString error;
    };

    Job* job(JobHandle handle);
    int fail(Job* j, const QString& text);
    QString databaseFor(const ReportTemplate& t) const;
    std::shared_ptr<const ReportOutput> run(Job& j, QString* error);

    bool m_open = false;
    QHash<JobHandle, Job> m_jobs;
    JobHandle m_next = 1;
    QString m_error;
    QHash<std::uint32_t, QByteArray> m_texts;
    std::uint32_t m_nextText = 1;
    QList<ExportChoice> m_choices;
    QSet<QByteArray> m_servers;
    QString m_databaseFile;
    QList<QPointer<PreviewWindow>> m_windows;
};

}  // namespace mv::reportengine
