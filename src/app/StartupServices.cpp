#include "app/CategoryBarManagers.h"
#include "app/StartupServices.h"

namespace {
IStartupServices g_defaultServices;
IStartupServices* g_services = nullptr;
ICategoryBarManagers* g_managers = nullptr;
} // namespace

void SetStartupServices(IStartupServices* services)
{
    g_services = services;
}

IStartupServices& StartupServices()
{
    return g_services ? *g_services : g_defaultServices;
}

void SetCategoryBarManagers(ICategoryBarManagers* managers)
{
    g_managers = managers;
}

ICategoryBarManagers* CategoryBarManagers()
{
    return g_managers;
}
