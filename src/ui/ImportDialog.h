#pragma once

#include <functional>

// The mail and contact import dialog lives above the views that open it (the address book and
// the journals run it on their command 33136). The program installs the opener; with none
// installed the command stays disabled.
using ImportDialogOpener = std::function<void()>;

// Returns the previous opener; an empty one removes it.
ImportDialogOpener SetImportDialogOpener(ImportDialogOpener opener);
bool HasImportDialogOpener();
// Runs the dialog modally, when an opener is installed.
void OpenImportDialog();

// After a contact import: the active view (the address book) requeries and shows the new
// entry. Implemented by the address-book view; the import asks the active view for it.
struct IRequeryAndSelect {
    virtual ~IRequeryAndSelect() = default;
    // False when the view did not requery (a pending change whose save was refused).
    virtual bool RequeryAndSelect(long id) = 0;
};
