#include "ui/ImportDialog.h"

namespace {
ImportDialogOpener& opener() {
    static ImportDialogOpener o;
    return o;
}
}  // namespace

ImportDialogOpener SetImportDialogOpener(ImportDialogOpener next) {
    ImportDialogOpener previous = std::move(opener());
    opener() = std::move(next);
    return previous;
}

bool HasImportDialogOpener() { return bool(opener()); }

void OpenImportDialog() {
    // A copy: the dialog may install another opener while it runs.
    if (ImportDialogOpener o = opener()) o();
}
