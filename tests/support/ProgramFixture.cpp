#include "support/ProgramFixture.h"

#include "app/CUserLogin.h"
#include "app/ModuleViews.h"
#include "app/StartupServices.h"
#include "platform/gui/Launcher.h"

namespace mv::test {

ProgramFixture::ProgramFixture() {
    UserLogin.Reset();
    teardown.add([] { UserLogin.Reset(); });
    teardown.add([] {
        for (int m = 0; m < 14; ++m) RegisterModuleView(m, {});
        mv::gui::Launcher::setCurrent(nullptr);
        SetStartupServices(nullptr);
        SetCategoryBarManagers(nullptr);
    });
}

ProgramFixture::~ProgramFixture() { teardown.run(); }

void ProgramFixture::installStartup(IStartupServices* services) {
    SetStartupServices(services);
    teardown.add([] { SetStartupServices(nullptr); });
}

void ProgramFixture::installCategoryBarManagers(ICategoryBarManagers* managers) {
    SetCategoryBarManagers(managers);
    teardown.add([] { SetCategoryBarManagers(nullptr); });
}

}  // namespace mv::test
