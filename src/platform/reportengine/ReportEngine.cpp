/*
 * Runs reports through numbered print jobs, with calls that return 0 on failure and mostly leave a
 * text for getErrorText. A caller opens the engine, opens a job on a template, chooses a preview
 * window or an export, and then starts the job. Starting it queries the database, builds the
 * output, keeps it on the job and shows or writes it. An error belongs to the job if there is one,
 * else to the engine. Preview windows are listed apart from the jobs and can outlast them.
 */
#include "platform/reportengine/ReportEngine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/reportengine/PreviewWindow.h"
#include "platform/reportengine/ReportExport.h"

namespace mv::reportengine {

PrintEngine::~PrintEngine() = default;

PrintEngine& PrintEngine::production() {
    static ReportEngine engine;
    return engine;
}

ReportEngine::ReportEngine() = default;

ReportEngine::~ReportEngine() {
    // Widgets may only go while the application object lives.
    if (!QCoreApplication::instance()) return;
    // The QPointer is null for a window already deleted elsewhere, which prevents a second delete.
    for (const QPointer<PreviewWindow>& w : std::as_const(m_windows))
        if (w) delete w.data();
}

QList<PreviewWindow*> ReportEngine::previewWindows() const {
    QList<PreviewWindow*> out;
    for (const QPointer<PreviewWindow>& w : m_windows)
        if (w) out.append(w.data());
    return out;
}

// Looks the job up directly instead of through job(), so an unknown handle gives null and leaves
// the error text alone.
std::shared_ptr<const ReportOutput> ReportEngine::lastOutput(JobHandle handle) const {
    const auto it = m_jobs.constFind(handle);
    return it == m_jobs.constEnd() ? nullptr : it->output;
}

// The pointer leads into m_jobs and must not be used once the job is removed.
ReportEngine::Job* ReportEngine::job(JobHandle handle) {
    const auto it = m_jobs.find(handle);
    if (it == m_jobs.end()) {
        m_error = QStringLiteral("There is no print job %1.").arg(handle);
        return nullptr;
    }
    return &it.value();
}

// Stores the text on the job, or on the engine when j is null. It returns 0 so that callers can
// fail in one statement.
int ReportEngine::fail(Job* j, const QString& text) {
    (j ? j->error : m_error) = text;
    return 0;
}

int ReportEngine::openEngine() {
    m_open = true;
    m_error.clear();
    return 1;
}

// Error texts already handed out by getErrorText are not cleared here and can still be read.
int ReportEngine::closeEngine() {
    // The jobs end with the engine; their preview windows stay.
    m_jobs.clear();
    m_servers.clear();
    m_choices.clear();
    m_open = false;
    return 1;
}

JobHandle ReportEngine::openPrintJob(const QString& path) {
    if (!m_open) {
        m_error = QStringLiteral("The print engine is not open.");
        return 0;
    }
    Job j;
    QString error;
    // The template is loaded before a handle is chosen, so a failed load uses up no number.
    if (!ReportTemplate::load(path, &j.report, &error)) {
        m_error = error;
        return 0;
    }
    // Handles run from 1 to 32767 and then start again, passing over those still open.
    for (int tries = 0; tries < 32767 && m_jobs.contains(m_next); ++tries)
        m_next = m_next == 32767 ? JobHandle(1) : JobHandle(m_next + 1);
    // Still taken after a full round, so no handle is free.
    if (m_jobs.contains(m_next)) {
        m_error = QStringLiteral("Too many print jobs are open.");
        return 0;
    }
    const JobHandle h = m_next;
    // Moves on at once, so that a handle just closed is not given to the next job. After 32767
    // comes 1, never 0, which means failure.
    m_next = m_next == 32767 ? JobHandle(1) : JobHandle(m_next + 1);
    m_jobs.insert(h, std::move(j));
    m_error.clear();
    return h;
}

// An unknown handle gives 0 without an error text. The job's preview window is not closed here.
int ReportEngine::closePrintJob(JobHandle handle) { return m_jobs.remove(handle) ? 1 : 0; }

// The first that applies wins: the engine's own file, the template's database, its data source,
// then a default file beside the template. A relative name is resolved from the template's folder,
// not the working directory. A data source that is not found falls through to the default.
QString ReportEngine::databaseFor(const ReportTemplate& t) const {
    if (!m_databaseFile.isEmpty()) return m_databaseFile;
    const QDir here = QFileInfo(t.path).dir();
    if (!t.database.isEmpty()) return here.absoluteFilePath(t.database);
    if (!t.dataSource.isEmpty()) {
        if (const auto source = mv::db::DataSourceRegistry().Lookup(t.dataSource))
            return source->file;
    }
    return here.absoluteFilePath(QStringLiteral("qorvel.mdb"));
}

std::shared_ptr<const ReportOutput> ReportEngine::run(Job& j, QString* error) {
    const ReportTemplate& t = j.report;
    // A query set on the job replaces the template's; the template's sort applies to either.
    QString query = j.query.isEmpty() ? t.query : j.query;
    const QString given = query;
    if (!t.sort.isEmpty()) {
        QStringList keys;
        for (const QString& s : t.sort) keys.append(QStringLiteral("\"%1\"").arg(s));
        // The sort goes around the query, which may have an order of its own. "SELECT A, B FROM T"
        // sorted by B becomes SELECT * FROM (SELECT A, B FROM T) ORDER BY "B". Both parts go into
        // one arg call, so a "%2" inside the query is not replaced.
        query = QStringLiteral("SELECT * FROM (%1) ORDER BY %2")
                    .arg(query, keys.join(QLatin1String(", ")));
    }
    // The CSV and text exports need no layout.
    const bool rowsOnly =
        j.destination == Destination::Export && (j.exportChoice.format == QLatin1String("csv") ||
                                                 j.exportChoice.format == QLatin1String("txt"));
    ReportBuilder builder(
        t, QLocale::c().toString(QDate::currentDate(), QStringLiteral("MMMM d, yyyy")), !rowsOnly);
    try {
        mv::db::Database db;
        db.OpenFile(databaseFor(t), true);
        // The query as given is checked first: the sort's wrapping would hide what it does.
        db.CheckReadOnly(given);
        // The builder needs the columns before the first row, as its patterns are compiled from
        // them.
        db.QueryReadOnly(
            query, [&](const QStringList& columns) { builder.setColumns(columns); },
            [&](const QVariantList& row) { builder.addRow(row); });
    } catch (const mv::db::DbError& e) {
        *error = QStringLiteral("The report %1 cannot be run: %2")
                     .arg(QFileInfo(t.path).fileName(), e.text());
        // Rows read before the error are dropped with the builder; a partial report is never
        // returned.
        return nullptr;
    }
    return builder.finish();
}

// Can be called again for the same job, which then runs its query afresh.
int ReportEngine::startPrintJob(JobHandle handle, int) {
    Job* j = job(handle);
    if (!j) return 0;
    if (j->destination == Destination::None)
        return fail(j,
                    QStringLiteral("Choose a preview window or an export for the report first."));
    QString error;
    auto output = run(*j, &error);
    if (!output) return fail(j, error);
    // Kept before the export is written, so lastOutput has the result even if writing fails.
    j->output = output;
    if (j->destination == Destination::Export) {
        if (!WriteExport(output, j->exportChoice, &error)) return fail(j, error);
        j->error.clear();
        return 1;
    }
    // A later start of the job refreshes its window instead of opening another.
    if (!j->window) {
        j->window = new PreviewWindow(output);
        m_windows.append(j->window);
    } else {
        j->window->setReport(output);
    }
    j->window->setWindowTitle(j->windowTitle);
    if (j->windowRect.isValid()) j->window->setGeometry(j->windowRect);
    j->window->show();
    j->window->raise();
    j->error.clear();
    return 1;
}

int ReportEngine::outputToWindow(JobHandle handle, const QString& title, int left, int top,
                                 int width, int height, std::uint32_t, quintptr) {
    Job* j = job(handle);
    if (!j) return 0;
    // Tested before anything is stored, so a refused call leaves the earlier destination in force.
    if (width <= 0 || height <= 0)
        return fail(j, QStringLiteral("The preview window has no size."));
    // Only notes the choice; the window appears when the job is started.
    j->destination = Destination::Window;
    j->windowTitle = title;
    j->windowRect = QRect(left, top, width, height);
    return 1;
}

int ReportEngine::closeWindow(JobHandle handle) {
    Job* j = job(handle);
    if (!j) return 0;
    if (j->window) j->window->close();
    // Forgotten so that the next start makes a new window rather than refilling the closed one.
    j->window = nullptr;
    return 1;
}

// The first of two steps: it stores the text under a new handle and gives the length with the
// ending zero, and getHandleString then copies it. A handle without a job gives the engine's own
// error. With no error the result is 0.
int ReportEngine::getErrorText(JobHandle handle, std::uint32_t* textHandle, std::int16_t* length) {
    if (!textHandle || !length) return 0;
    const auto it = m_jobs.constFind(handle);
    const QString text = it == m_jobs.constEnd() ? m_error : it->error;
    if (text.isEmpty()) return 0;
    // With the ending zero this makes at most 32767, the largest value the 16-bit length can hold.
    QByteArray bytes = text.toUtf8().left(32766);
    const std::uint32_t h = m_nextText++;
    m_texts.insert(h, bytes);
    *textHandle = h;
    *length = std::int16_t(bytes.size() + 1);
    return 1;
}

int ReportEngine::getHandleString(std::uint32_t textHandle, char* buffer, std::int16_t length) {
    const auto it = m_texts.find(textHandle);
    if (it == m_texts.end() || !buffer || length <= 0) return 0;
    // Leaves room for the ending zero: a buffer of 10 gets at most 9 bytes of text.
    const qsizetype n = std::min<qsizetype>(it->size(), length - 1);
    std::memcpy(buffer, it->constData(), size_t(n));
    buffer[n] = 0;
    // A text can be fetched once only, even if it was cut short. A call refused above keeps it.
    m_texts.erase(it);
    return 1;
}

int ReportEngine::getNthTableType(JobHandle handle, int table, ReportTableTypeRecord* type) {
    Job* j = job(handle);
    // The caller must set StructSize first; another size means another record layout, so nothing
    // is written to it.
    if (!j || !type || type->StructSize != sizeof(ReportTableTypeRecord)) return 0;
    if (table != 0) return fail(j, QStringLiteral("The report has one table only."));
    CopyField(type->DriverName, kDriverName);
    return 1;
}

int ReportEngine::getNthTableLogOnInfo(JobHandle handle, int table, ReportLogOnRecord* logOn) {
    Job* j = job(handle);
    if (!j || !logOn || logOn->StructSize != sizeof(ReportLogOnRecord)) return 0;
    if (table != 0) return fail(j, QStringLiteral("The report has one table only."));
    const ReportTemplate& t = j->report;
    CopyField(logOn->ServerName,
              (t.dataSource.isEmpty() ? QStringLiteral("QORVEL") : t.dataSource).toUtf8());
    // Gives the file's name without its folder.
    CopyField(logOn->DatabaseName, QFileInfo(databaseFor(t)).fileName().toUtf8());
    CopyField(logOn->UserID, "admin");
    CopyField(logOn->Password, QByteArray());
    return 1;
}

int ReportEngine::logOnServer(const char* driver, ReportLogOnRecord* logOn) {
    if (!driver || !logOn || logOn->StructSize != sizeof(ReportLogOnRecord)) return 0;
    // There is no job in this call, so its errors go to the engine.
    if (qstrcmp(driver, kDriverName) != 0) {
        m_error = QStringLiteral("The database driver of the report is not known.");
        return 0;
    }
    const QByteArray server = FieldText(logOn->ServerName);
    if (server.isEmpty()) {
        m_error = QStringLiteral("The report names no database server.");
        return 0;
    }
    // A database file has no password of its own; the one given is neither kept nor checked.
    m_servers.insert(server);
    return 1;
}

int ReportEngine::logOffServer(const char* driver, ReportLogOnRecord* logOn) {
    if (!driver || !logOn) return 0;
    // Gives 1 only for a server that was logged on.
    return m_servers.remove(FieldText(logOn->ServerName)) ? 1 : 0;
}

int ReportEngine::getExportOptions(JobHandle handle, ReportExportOptions* options) {
    Job* j = job(handle);
    if (!j || !options || options->StructSize != sizeof(ReportExportOptions)) return 0;
    const auto choice = ReportDialogs::current().chooseExport(
        j->report.title.isEmpty() ? QFileInfo(j->report.path).fileName() : j->report.title,
        nullptr);
    // The user cancelled: the result is 0, but no error text is set.
    if (!choice) return 0;
    const int format = int(ExportFormats().indexOf(choice->format));
    if (format < 0) return fail(j, QStringLiteral("The export format is not known."));
    // The record carries the choice by number: a file path does not fit its fields.
    m_choices.append(*choice);
    CopyField(options->FormatDLLName, choice->format.toUtf8());
    options->FormatType = std::uint32_t(format);
    CopyField(options->DestinationDLLName, "file");
    // The number counts from 1, being the list's size after the append, so 0 never names a choice.
    // The list is emptied only by closeEngine, and earlier numbers stay valid until then.
    options->DestinationType = std::uint32_t(m_choices.size());
    return 1;
}

int ReportEngine::exportTo(JobHandle handle, ReportExportOptions* options) {
    Job* j = job(handle);
    if (!j || !options || options->StructSize != sizeof(ReportExportOptions)) return 0;
    // Back to an index from 0; a record never filled in, with 0 here, gives -1 and is refused. The
    // format name must also match the stored choice.
    const qsizetype at = qsizetype(options->DestinationType) - 1;
    if (at < 0 || at >= m_choices.size() ||
        FieldText(options->FormatDLLName) != m_choices[at].format.toUtf8())
        return fail(j, QStringLiteral("The export options are not valid."));
    j->destination = Destination::Export;
    j->exportChoice = m_choices[at];
    return 1;
}

int ReportEngine::setSqlQuery(JobHandle handle, const QString& query) {
    Job* j = job(handle);
    if (!j) return 0;
    // A first check on the opening word, ignoring case and leading blanks; run checks the whole
    // query before using it. An empty query is refused as well, so this call cannot bring back the
    // template's own.
    if (!query.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        return fail(j, QStringLiteral("A report query may only read: one SELECT statement."));
    j->query = query;
    return 1;
}

}  // namespace mv::reportengine
