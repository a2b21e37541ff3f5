#include "journals/CJournalView.h"

// Importing mail-program items into the journal.

void CJournalView::InstallImportCommands() {
    // The import dialog comes later: until it does, its command stays disabled rather than
    // doing nothing when chosen.
    constexpr int kOutlookImport = 33136;
    enableWhen(kOutlookImport, [] { return false; });
}
