#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/core/Seam.h"

namespace mv::reportengine {

// A print job's handle, as the engine hands it out.
using JobHandle = std::int16_t;

// The records exchanged with the engine: little-endian, packed without gaps, their size in
// their first word. The texts are fixed fields: copy into them only with CopyField.
#pragma pack(push, 1)
struct ReportTableTypeRecord {
    std::uint16_t StructSize = sizeof(ReportTableTypeRecord);
    // The NUL-terminated name of the database driver, then whatever the engine keeps there.
    char DriverName[322] = {};
};

struct ReportLogOnRecord {
    std::uint16_t StructSize = sizeof(ReportLogOnRecord);
    char ServerName[128] = {};
    char DatabaseName[128] = {};
    char UserID[128] = {};
    char Password[128] = {};
};

struct ReportExportOptions {
    std::uint16_t StructSize = sizeof(ReportExportOptions);
    char FormatDLLName[64] = {};
    std::uint32_t FormatType = 0;
    std::uint32_t FormatOptions = 0;
    char DestinationDLLName[64] = {};
    std::uint32_t DestinationType = 0;
    std::uint32_t DestinationOptions = 0;
    std::uint16_t FormatOptionsSize = 0;
    std::uint16_t DestinationOptionsSize = 0;
};
#pragma pack(pop)

static_assert(sizeof(ReportTableTypeRecord) == 324);
static_assert(sizeof(ReportLogOnRecord) == 514);
static_assert(offsetof(ReportLogOnRecord, ServerName) == 2);
static_assert(offsetof(ReportLogOnRecord, DatabaseName) == 130);
static_assert(offsetof(ReportLogOnRecord, UserID) == 258);
static_assert(offsetof(ReportLogOnRecord, Password) == 386);
static_assert(sizeof(ReportExportOptions) == 150);
static_assert(offsetof(ReportExportOptions, FormatType) == 66);
static_assert(offsetof(ReportExportOptions, FormatOptions) == 70);
static_assert(offsetof(ReportExportOptions, DestinationDLLName) == 74);
static_assert(offsetof(ReportExportOptions, DestinationType) == 138);
static_assert(offsetof(ReportExportOptions, DestinationOptions) == 142);
static_assert(offsetof(ReportExportOptions, FormatOptionsSize) == 146);
static_assert(offsetof(ReportExportOptions, DestinationOptionsSize) == 148);

// Copies text into a fixed field: at most N - 1 bytes (never a split UTF-8 sequence), the
// rest of the field zeroed, so the field is always NUL-terminated.
template <std::size_t N>
void CopyField(char (&field)[N], const QByteArray& text) {
    std::size_t n = std::min<std::size_t>(std::size_t(text.size()), N - 1);
    while (n > 0 && n < std::size_t(text.size()) && (quint8(text[qsizetype(n)]) & 0xC0) == 0x80)
        --n;
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), n);
}
// The text of a fixed field, up to its first NUL (or its end when it has none).
template <std::size_t N>
QByteArray FieldText(const char (&field)[N]) {
    return QByteArray(field, qsizetype(strnlen(field, N)));
}
// Overwrites a record, so that a password in it does not stay in memory.
template <class Record>
void ClearRecord(Record& record) {
    volatile unsigned char* p = reinterpret_cast<volatile unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof(Record); ++i) p[i] = 0;
    record.StructSize = sizeof(Record);
}

// The sixteen operations of the report print engine, by role; the number in each comment is
// the engine entry point the program has always called. Results are the engine's: nonzero
// (or, for logOnServer, exactly 1) is success unless a comment says otherwise.
class PrintEngine : public mv::core::Seam<PrintEngine> {
public:
    virtual ~PrintEngine();

    virtual int openEngine() = 0;   // 6
    virtual int closeEngine() = 0;  // 7
    // A handle above 0, or 0 on failure (the engine's error text, handle 0, tells why).
    virtual JobHandle openPrintJob(const QString& path) = 0;  // 9
    virtual int closePrintJob(JobHandle job) = 0;             // 10
    virtual int startPrintJob(JobHandle job, int flag) = 0;   // 11
    virtual int outputToWindow(JobHandle job, const QString& title, int left, int top, int width,
                               int height, std::uint32_t style, quintptr parent) = 0;  // 17
    virtual int closeWindow(JobHandle job) = 0;                                        // 20
    // 0 as job: the engine's own last error. Nonzero when a text is available.
    virtual int getErrorText(JobHandle job, std::uint32_t* textHandle,
                             std::int16_t* length) = 0;  // 36
    virtual int getHandleString(std::uint32_t textHandle, char* buffer,
                                std::int16_t length) = 0;                                      // 37
    virtual int getNthTableType(JobHandle job, int table, ReportTableTypeRecord* type) = 0;    // 54
    virtual int getNthTableLogOnInfo(JobHandle job, int table, ReportLogOnRecord* logOn) = 0;  // 57
    virtual int logOnServer(const char* driver, ReportLogOnRecord* logOn) = 0;                 // 62
    virtual int logOffServer(const char* driver, ReportLogOnRecord* logOn) = 0;                // 63
    // Nonzero: the user chose a format and a destination; 0: nothing to export.
    virtual int getExportOptions(JobHandle job, ReportExportOptions* options) = 0;  // 66
    virtual int exportTo(JobHandle job, ReportExportOptions* options) = 0;          // 67
    virtual int setSqlQuery(JobHandle job, const QString& query) = 0;               // 76

    // The real engine of the program (ReportEngine), made on first use.
    static PrintEngine& production();
};

using PrintEngineScope = mv::core::SeamScope<PrintEngine>;

}  // namespace mv::reportengine
