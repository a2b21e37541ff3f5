/*
 * Keeps one process-wide hash from module number to the factory that makes its view. No lock
 * guards the hash, so registration and lookup belong on one thread. The built-in registration only
 * fills gaps: a factory registered beforehand stays, while a later direct registration replaces
 * the built-in one.
 */
#include "app/ModuleViews.h"

#include <QHash>

#include "addressbook/CAddressBookView.h"
#include "app/CDataCentral.h"
#include "app/CSecurityView.h"
#include "calendar/CApptView.h"
#include "import/COutlookImportDlg.h"
#include "journals/CCallView.h"
#include "journals/CDiaryView.h"
#include "journals/CNotepadView.h"
#include "journals/CToDoView.h"
#include "ui/ImportDialog.h"

namespace {

QHash<int, ModuleViewFactory>& Factories() {
    // Built at first use, so a registration made during another file's static initialisation finds
    // it ready.
    static QHash<int, ModuleViewFactory> f;
    return f;
}

}  // namespace

void RegisterModuleView(int module, ModuleViewFactory factory) {
    if (factory)
        Factories().insert(module, std::move(factory));
    else
        Factories().remove(module);
}

// An unregistered module yields an empty function; test it, or ask HasModuleView, before calling
// it.
ModuleViewFactory ModuleView(int module) { return Factories().value(module); }

bool HasModuleView(int module) { return Factories().contains(module); }

void RegisterBuiltInViews() {
    // What is registered already (a test's views) stays.
    auto add = [](int module, ModuleViewFactory f) {
        if (!HasModuleView(module)) RegisterModuleView(module, std::move(f));
    };
    // Module 4 gets no factory, just as kModules has no command for it.
    add(0, [] { return new CDataCentral; });
    add(1, [] { return new CAddressBookView; });
    add(2, [] { return new CNotepadView; });
    add(3, [] { return new CApptView; });
    add(5, [] { return new CSecurityView; });
    add(6, [] { return new CCallView; });
    add(7, [] { return new CDiaryView; });
    add(8, [] { return new CToDoView; });
    // The views' import command (33136) opens the import dialog, which sits above them.
    if (!HasImportDialogOpener()) mv::import::InstallImportDialog();
}
