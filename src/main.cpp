#include <QApplication>

#include "app/AppIdentity.h"
#include "app/CPIMApp.h"
#include "app/WorkerThreads.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    ConnectSessionBusEarly();
    mv::app::ApplyIdentity();
    InstallShellStartup();
    // The program takes no command line of its own.
    CPIMApp app;
    if (!app.InitInstance()) return app.ExitInstance();
    qapp.exec();
    return app.ExitInstance();
}
