/*
 * Supplies the objects that stand behind two seams until something else is installed, with free
 * functions to replace and reach them. Category calls find the manager by module number and are
 * forwarded to it; start-up calls land on a base object whose methods do nothing.
 */
#include "app/StartupServices.h"

#include "app/CategoryBarManagers.h"
#include "categories/CCategoryManager.h"

namespace {

// The program's own managers, one per record module.
class ProgramCategoryManagers : public ICategoryBarManagers {
public:
    // The guard for the methods below: they dereference the same lookup unchecked, so a module
    // that answers false here must not reach them.
    bool HasManager(int module) const override {
        return CategoryManagerForModule(module) != nullptr;
    }
    int CurrentPrimaryIndex(int module) const override {
        return manager(module).CurrentPrimaryIndex;
    }
    int CurrentSecondaryIndex(int module) const override {
        return manager(module).CurrentSecondaryIndex;
    }
    void SelectPrimaryByIndex(int module, int index) override {
        manager(module).SelectPrimaryByIndex(index);
    }
    void SelectSecondaryByIndex(int module, int index) override {
        manager(module).SelectSecondaryByIndex(index);
    }
    void RefreshSecondary(int module) override { manager(module).RefreshSecondary(); }
    void Init(int module) override { manager(module).Init(module); }
    void Load(int module) override { manager(module).Load(); }

private:
    // Callers ask HasManager first.
    static CCategoryManager& manager(int module) { return *CategoryManagerForModule(module); }
};

// Holds no state of its own; the manager is looked up again on each call, so no pointer is cached
// here.
ProgramCategoryManagers g_programManagers;
}  // namespace

IStartupServices& IStartupServices::production() {
    // The base class itself serves as the default: its LoginPending answers false, so without
    // installed services no login is awaited.
    static IStartupServices none;
    return none;
}

void SetStartupServices(IStartupServices* services) { IStartupServices::setCurrent(services); }

IStartupServices& StartupServices() { return IStartupServices::current(); }

ICategoryBarManagers& ICategoryBarManagers::production() { return g_programManagers; }

void SetCategoryBarManagers(ICategoryBarManagers* managers) {
    ICategoryBarManagers::setCurrent(managers);
}

// The address of a reference, so callers need no null test, even after null was passed to the
// setter.
ICategoryBarManagers* CategoryBarManagers() { return &ICategoryBarManagers::current(); }
