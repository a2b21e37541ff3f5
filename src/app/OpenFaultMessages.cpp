/*
 * Turns the outcome of opening a database file into a stop box. The fault selects a string id, and
 * the placeholders in the loaded string decide whether the file name, or the file name and the
 * detail, are filled in. An outcome without a fault shows nothing.
 */
#include "app/OpenFaultMessages.h"

#include <QDir>

#include "data/FileFormat.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"

using mv::data::OpenFault;
using namespace mv::gui;

namespace {

unsigned messageId(const mv::data::OpenOutcome& outcome) {
    // Other leaves the switch and shares 51541 with any value that has no case, so a newly added
    // fault still gives a message.
    switch (outcome.fault) {
        case OpenFault::None:
            return 0;
        case OpenFault::NoSource:
            return 51530;
        case OpenFault::Missing:
            return 51531;
        case OpenFault::Unreadable:
            return 51532;
        case OpenFault::ReadOnly:
            return 51533;
        case OpenFault::FolderReadOnly:
            return 51534;
        case OpenFault::NotADatabase:
            return 51535;
        case OpenFault::Damaged:
            return 51536;
        case OpenFault::DiskFull:
            return 51537;
        case OpenFault::Newer:
            return 51538;
        case OpenFault::BackupFailed:
            return 51539;
        case OpenFault::UpgradeFailed:
            return 51540;
        case OpenFault::Other:
            break;
    }
    return 51541;
}

}  // namespace

// For example, Missing loads 51531: if that text holds %1 but no %2, the file name goes in and the
// detail is dropped.
void ShowOpenFault(const mv::data::OpenOutcome& outcome) {
    const unsigned id = messageId(outcome);
    if (id == 0) return;
    const QString text = ResourceBundle::LoadString(int(id));
    const QString file = QDir::toNativeSeparators(outcome.file);
    // One pass, so that a '%' in the file name or the driver's text stays as it is.
    const QString shown = text.contains(QLatin1String("%2"))   ? text.arg(file, outcome.detail)
                          : text.contains(QLatin1String("%1")) ? text.arg(file)
                                                               : text;
    MessageService::current().show(id, shown, MB_OK | MB_ICONSTOP);
}
