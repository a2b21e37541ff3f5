#include "app/StartupServices.h"

#include "app/CategoryBarManagers.h"
#include "categories/CCategoryManager.h"

namespace {
IStartupServices g_defaultServices;
IStartupServices* g_services = nullptr;
ICategoryBarManagers* g_managers = nullptr;

// The program's own managers, one per record module.
class ProgramCategoryManagers : public ICategoryBarManagers {
public:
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

ProgramCategoryManagers g_programManagers;
}  // namespace

void SetStartupServices(IStartupServices* services) { g_services = services; }

IStartupServices& StartupServices() { return g_services ? *g_services : g_defaultServices; }

void SetCategoryBarManagers(ICategoryBarManagers* managers) { g_managers = managers; }

ICategoryBarManagers* CategoryBarManagers() { return g_managers ? g_managers : &g_programManagers; }
