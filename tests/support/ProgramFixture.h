#pragma once

#include <QStringList>

#include "app/CategoryBarManagers.h"
#include "support/Fixtures.h"

class IStartupServices;

namespace mv::test {

// A session for the application object: the login's state as at load, and at teardown no
// module view registered and no launcher, start-up services or category bar managers of the
// test's own left installed, even those a test installed by itself.
class ProgramFixture : public SessionFixture {
public:
    ProgramFixture();
    ~ProgramFixture() override;

    // Until teardown; not owned.
    void installStartup(IStartupServices* services);
    void installCategoryBarManagers(ICategoryBarManagers* managers);

    // The whole program's first start: the frame under a name of this test's own, a new
    // database in an installation folder of the temporary folder, a profile asking for the
    // first-run set-up, the data-source registry beside them and a short splash. Returns the
    // registry's path, for CPIMApp's options.
    QString prepareFirstRun(const QString& frameName);
    // The login dialog answers with this name and password (needs installDialogs()).
    void answerLogin(const QString& name, const QString& password);
};

// The category bar managers as the frame sees them, recording what it asks of them.
struct FakeCategoryBarManagers : ICategoryBarManagers {
    bool HasManager(int m) const override {
        return everyModule || m == 1 || m == 2 || m == 3 || m == 6 || m == 7 || m == 8;
    }
    int CurrentPrimaryIndex(int) const override { return primary; }
    int CurrentSecondaryIndex(int) const override { return secondary; }
    void SelectPrimaryByIndex(int m, int i) override {
        calls << QStringLiteral("p%1:%2").arg(m).arg(i);
        primary = i;
    }
    void SelectSecondaryByIndex(int m, int i) override {
        calls << QStringLiteral("s%1:%2").arg(m).arg(i);
        secondary = i;
    }
    void RefreshSecondary(int m) override { calls << QStringLiteral("r%1").arg(m); }
    void Init(int m) override { record(QStringLiteral("i%1").arg(m)); }
    void Load(int m) override { record(QStringLiteral("l%1").arg(m)); }

    // Every module has a manager, not only the record modules.
    bool everyModule = false;
    int primary = 0;
    int secondary = 0;
    QStringList calls;  // every call, in order
    QStringList loads;  // the Init and Load calls only

private:
    void record(const QString& call) {
        calls << call;
        loads << call;
    }
};

}  // namespace mv::test
