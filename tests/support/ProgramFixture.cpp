/*
 * Puts the application's global hooks and the login under a test's control and registers undo
 * steps for them. The constructor adds the broad resets first, so they run last, after the undo
 * steps that the install methods add. prepareFirstRun lays out the folder, profile and registry
 * path for a first start, and answerLogin scripts the dialog that takes the name and password.
 */
#include "support/ProgramFixture.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/CMainFrame.h"
#include "app/CUserLogin.h"
#include "app/ModuleViews.h"
#include "app/StartupServices.h"
#include "app/WorkerThreads.h"
#include "data/Seed.h"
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

// Runs the undo steps while the base class's members still exist. The list is emptied on the way,
// so a second run does nothing.
ProgramFixture::~ProgramFixture() { teardown.run(); }

void ProgramFixture::installStartup(IStartupServices* services) {
    SetStartupServices(services);
    teardown.add([] { SetStartupServices(nullptr); });
}

void ProgramFixture::installCategoryBarManagers(ICategoryBarManagers* managers) {
    SetCategoryBarManagers(managers);
    teardown.add([] { SetCategoryBarManagers(nullptr); });
}

QString ProgramFixture::prepareFirstRun(const QString& frameName) {
    InstallShellStartup().SplashMs = 10;
    CMainFrame::SetWindowClassName(
        QStringLiteral("%1-%2").arg(frameName).arg(QCoreApplication::applicationPid()));
    const QString install = dir.filePath(QStringLiteral("install"));
    QDir().mkpath(install);
    mv::data::MakeDatabaseFile(install + QStringLiteral("/qorvel.mdb"));
    const QString registry = dir.filePath(QStringLiteral("sources.ini"));
    UserLogin.RegistryPath = registry;
    profile.WriteProfileString(QStringLiteral("7.6"), QStringLiteral("Path"), install);
    profile.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Initialize"), 1);
    return registry;
}

void ProgramFixture::answerLogin(const QString& name, const QString& password) {
    // The handler runs after this method has returned, so name and password are captured by value.
    // The result it returns is what the click on the button left in the dialog.
    dialogs.onExec(QStringLiteral("179"), [name, password](QDialog& d) {
        d.show();
        QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("1202")), name);
        QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("1204")), password);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        return d.result();
    });
}

}  // namespace mv::test
