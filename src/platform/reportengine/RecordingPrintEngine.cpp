/*
 * Stands in for the report print engine, logging each call as text and answering with made-up
 * results. An operation appends its line to calls first and then asks next() for its result, so a
 * call scripted to fail is logged too. Records handed in are inspected before they are filled, and
 * output fields are filled only when the result is nonzero. The log-on record is also remembered
 * by address from logOnServer until closePrintJob, so it must stay alive that long.
 */
#include "platform/reportengine/RecordingPrintEngine.h"

namespace mv::reportengine {

namespace {

// Starts at byte 2 to skip the 16-bit StructSize. The records are packed, so there are no padding
// bytes with stray values to upset the check.
template <class Record>
bool clearAfterSize(const Record& r) {
    const auto* p = reinterpret_cast<const unsigned char*>(&r);
    for (std::size_t i = 2; i < sizeof(Record); ++i)
        if (p[i]) return false;
    return true;
}

}  // namespace

// Takes queued results from the front and returns to the fallback once they run out. With 0 and 5
// queued for 11, startPrintJob returns 0, then 5, then 1.
int RecordingPrintEngine::next(int ordinal, int fallback) {
    auto it = results.find(ordinal);
    if (it == results.end() || it->isEmpty()) return fallback;
    return it->takeFirst();
}

QStringList RecordingPrintEngine::callsOf(std::initializer_list<int> ordinals) const {
    QStringList out;
    for (const QString& c : calls)
        for (int o : ordinals)
            if (c.section(u' ', 0, 0).toInt() == o) out.append(c);
    return out;
}

QList<int> RecordingPrintEngine::ordinals() const {
    QList<int> out;
    for (const QString& c : calls) out.append(c.section(u' ', 0, 0).toInt());
    return out;
}

int RecordingPrintEngine::openEngine() {
    calls.append(QStringLiteral("6"));
    return next(6, 1);
}

int RecordingPrintEngine::closeEngine() {
    calls.append(QStringLiteral("7"));
    return next(7, 1);
}

JobHandle RecordingPrintEngine::openPrintJob(const QString& path) {
    calls.append(QStringLiteral("9 ") + path);
    // The handle advances even when a queued result is used: after a first open scripted to return
    // 0, the next unscripted one returns 2.
    return JobHandle(next(9, ++m_handle));
}

int RecordingPrintEngine::closePrintJob(JobHandle job) {
    calls.append(QStringLiteral("10 %1").arg(job));
    // Reads the caller's own record through the saved pointer, not the copy in lastLogOn, so it
    // shows whether the password has been wiped since. The pointer is then dropped and not read
    // again.
    if (m_logOn) passwordAtClose = FieldText(m_logOn->Password);
    m_logOn = nullptr;
    return next(10, 1);
}

int RecordingPrintEngine::startPrintJob(JobHandle job, int flag) {
    calls.append(QStringLiteral("11 %1 %2").arg(job).arg(flag));
    return next(11, 1);
}

int RecordingPrintEngine::outputToWindow(JobHandle job, const QString& title, int left, int top,
                                         int width, int height, std::uint32_t style,
                                         quintptr parent) {
    calls.append(QStringLiteral("17 %1 %2 %3 %4 %5 %6 0x%7 %8")
                     .arg(job)
                     .arg(title)
                     .arg(left)
                     .arg(top)
                     .arg(width)
                     .arg(height)
                     .arg(style, 8, 16, QChar(u'0'))
                     .arg(parent));
    return next(17, 1);
}

int RecordingPrintEngine::closeWindow(JobHandle job) {
    calls.append(QStringLiteral("20 %1").arg(job));
    return next(20, 1);
}

int RecordingPrintEngine::getErrorText(JobHandle job, std::uint32_t* textHandle,
                                       std::int16_t* length) {
    calls.append(QStringLiteral("36 %1").arg(job));
    // Without an error text the default result is 0, and the two outputs are left alone. The
    // length counts the closing NUL: "engine error" has 12 bytes and reports 13.
    const int r = next(36, errorText.isEmpty() ? 0 : 1);
    if (r) {
        *textHandle = 77;
        *length = std::int16_t(errorText.toUtf8().size() + 1);
    }
    return r;
}

int RecordingPrintEngine::getHandleString(std::uint32_t textHandle, char* buffer,
                                          std::int16_t length) {
    calls.append(QStringLiteral("37 %1 %2").arg(textHandle).arg(length));
    const QByteArray t = errorText.toUtf8();
    // Leaves room for the NUL: a length of 5 gives "engi". A length of 0 makes n negative, and
    // nothing is written.
    const int n = std::min<int>(int(t.size()), length - 1);
    if (n >= 0 && buffer) {
        std::memcpy(buffer, t.constData(), size_t(n));
        buffer[n] = 0;
    }
    return next(37, 1);
}

int RecordingPrintEngine::getNthTableType(JobHandle job, int table, ReportTableTypeRecord* type) {
    calls.append(QStringLiteral("54 %1 %2 %3").arg(job).arg(table).arg(type->StructSize));
    // Has to run before the driver name is filled in, or the record would never count as clear.
    tableTypeWasClear = clearAfterSize(*type);
    const int r = next(54, 1);
    if (r) CopyField(type->DriverName, "fakedriver");
    return r;
}

int RecordingPrintEngine::getNthTableLogOnInfo(JobHandle job, int table, ReportLogOnRecord* logOn) {
    calls.append(QStringLiteral("57 %1 %2 %3").arg(job).arg(table).arg(logOn->StructSize));
    logOnWasClear = clearAfterSize(*logOn);
    const int r = next(57, 1);
    // The password field is left as it came; supplying it is up to the caller.
    if (r) {
        CopyField(logOn->ServerName, "QORVEL");
        CopyField(logOn->DatabaseName, "qorvel.mdb");
        CopyField(logOn->UserID, "admin");
    }
    return r;
}

int RecordingPrintEngine::logOnServer(const char* driver, ReportLogOnRecord* logOn) {
    calls.append(QStringLiteral("62 %1").arg(QString::fromUtf8(driver)));
    // Keeps both a copy of the record as it is now and its address for closePrintJob. The logged
    // line carries the driver only, not the password.
    lastLogOn = *logOn;
    m_logOn = logOn;
    return next(62, 1);
}

// Leaves the remembered address in place, so a close that follows the log-off can still read the
// record.
int RecordingPrintEngine::logOffServer(const char* driver, ReportLogOnRecord*) {
    calls.append(QStringLiteral("63 %1").arg(QString::fromUtf8(driver)));
    return next(63, 1);
}

int RecordingPrintEngine::getExportOptions(JobHandle job, ReportExportOptions* options) {
    // Checked before FormatType is set below, and logged as "clear" or "set".
    const bool clear = clearAfterSize(*options);
    calls.append(QStringLiteral("66 %1 %2 %3")
                     .arg(job)
                     .arg(options->StructSize)
                     .arg(clear ? QStringLiteral("clear") : QStringLiteral("set")));
    const int r = next(66, 1);
    if (r) options->FormatType = 7;
    return r;
}

int RecordingPrintEngine::exportTo(JobHandle job, ReportExportOptions* options) {
    // Logs the format type, so a caller passing on the record filled by getExportOptions shows up
    // as "67 1 7" for job 1.
    calls.append(QStringLiteral("67 %1 %2").arg(job).arg(options->FormatType));
    return next(67, 1);
}

int RecordingPrintEngine::setSqlQuery(JobHandle job, const QString& query) {
    // The query is appended after arg() has run, so a "%1" inside it stays as written.
    calls.append(QStringLiteral("76 %1 ").arg(job) + query);
    lastQuery = query;
    return next(76, 1);
}

}  // namespace mv::reportengine
