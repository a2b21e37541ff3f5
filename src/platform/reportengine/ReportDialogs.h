#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/core/Seam.h"

class QPrinter;
class QWidget;

namespace mv::reportengine {

// Where an export goes: a format ("pdf", "csv", "html" or "txt") and a file.
struct ExportChoice {
    QString format;
    QString path;
};

// The formats the engine writes, in the order the export dialog offers them.
QStringList ExportFormats();

// The engine's two questions to the user, a seam so that tests and the command-line exporter
// answer them.
class ReportDialogs : public mv::core::Seam<ReportDialogs> {
public:
    virtual ~ReportDialogs();
    // nullopt when the user cancels.
    virtual std::optional<ExportChoice> chooseExport(const QString& title, QWidget* parent) = 0;
    // True when the user confirmed printing; the printer then holds the choices.
    virtual bool print(QPrinter& printer, QWidget* parent) = 0;

    // A file dialog with the format as its filter, and the print dialog.
    static ReportDialogs& production();
};

// Gives the same answer every time; no answer cancels.
class FixedReportDialogs : public ReportDialogs {
public:
    std::optional<ExportChoice> exportAnswer;
    bool printAnswer = false;
    int exportAsked = 0;
    int printAsked = 0;
    std::optional<ExportChoice> chooseExport(const QString&, QWidget*) override {
        ++exportAsked;
        return exportAnswer;
    }
    bool print(QPrinter&, QWidget*) override {
        ++printAsked;
        return printAnswer;
    }
};

using ReportDialogsScope = mv::core::SeamScope<ReportDialogs>;

}  // namespace mv::reportengine
