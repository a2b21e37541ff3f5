#include "journals/CJournalView.h"
#include "ui/ImportDialog.h"

// Importing mail-program items into the journal.

void CJournalView::InstallImportCommands() {
    // The dialog sits above the journals and is reached through its opener; the dialog itself
    // sends broadcast 11 after an import, which requeries this view.
    constexpr int kOutlookImport = 33136;
    on(kOutlookImport, [] { OpenImportDialog(); });
    enableWhen(kOutlookImport, [] { return HasImportDialogOpener(); });
}
