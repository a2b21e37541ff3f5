#pragma once

#include <memory>

#include "platform/reportengine/ReportDialogs.h"
#include "platform/reportengine/ReportDocument.h"

namespace mv::reportengine {

// Writes the report in the chosen format; false and a readable text when it cannot.
bool WriteExport(std::shared_ptr<const ReportOutput> output, const ExportChoice& choice,
                 QString* error);

}  // namespace mv::reportengine
