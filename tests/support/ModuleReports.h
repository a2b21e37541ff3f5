#pragma once

// A module report run from a view: the report host the application would be, with the
// recording engine (the calls and the query) or with the real engine on a test database
// (the report's rows, exported from its preview window as CSV).

#include <QCoreApplication>
#include <QFile>
#include <QRect>
#include <QStringList>

#include "platform/reportengine/PreviewWindow.h"
#include "platform/reportengine/RecordingPrintEngine.h"
#include "platform/reportengine/ReportDialogs.h"
#include "platform/reportengine/ReportEngine.h"
#include "reports/ReportSequence.h"

namespace mv::test {

// Opens jobs straight on the current engine, in folder.
struct ReportHostStub : mv::reports::ReportHost {
    QString folder;
    QStringList opened;
    explicit ReportHostStub(QString f) : folder(std::move(f)) {}
    int OpenReportJob(mv::reportengine::JobHandle& job, const QString& path) override {
        opened << path;
        job = mv::reportengine::PrintEngine::current().openPrintJob(path);
        return job > 0 ? 0 : 1;
    }
    QString ReportFolder() const override { return folder; }
    QString ReportPassword() const override { return QStringLiteral("db-secret"); }
    QRect MainWindowRect() const override { return QRect(100, 100, 800, 600); }
};

struct RecordedReports {
    mv::reportengine::RecordingPrintEngine engine;
    mv::reportengine::PrintEngineScope engineScope{&engine};
    ReportHostStub host{QStringLiteral("/inst")};
    mv::reports::ReportHostScope hostScope{&host};

    // The query handed to the engine (entry point 76), empty when none was.
    QString query() const {
        const QStringList q = engine.callsOf({76});
        return q.isEmpty() ? QString() : q.last().section(u' ', 2);
    }
};

// The real engine on databaseFile and the shipped templates in folder.
struct RealReports {
    mv::reportengine::ReportEngine engine;
    mv::reportengine::PrintEngineScope engineScope{&engine};
    ReportHostStub host;
    mv::reports::ReportHostScope hostScope{&host};
    mv::reportengine::FixedReportDialogs dialogs;
    mv::reportengine::ReportDialogsScope dialogsScope{&dialogs};

    RealReports(const QString& databaseFile, const QString& folder) : host(folder) {
        engine.setDatabaseFile(databaseFile);
        engine.openEngine();
    }
    ~RealReports() {
        mv::reportengine::ClosePreviewWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The last preview window's report exported as format to path; its bytes, or empty.
    QByteArray exported(const QString& format, const QString& path) {
        const auto windows = engine.previewWindows();
        if (windows.isEmpty()) return {};
        dialogs.exportAnswer = mv::reportengine::ExportChoice{format, path};
        if (!windows.last()->exportReport()) return {};
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString title() const {
        const auto windows = engine.previewWindows();
        return windows.isEmpty() ? QString() : windows.last()->windowTitle();
    }
};

}  // namespace mv::test
