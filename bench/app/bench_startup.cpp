// Start-up to the first shown frame: this program started as `--app` (the application object
// up to its shown main frame) against itself started as `--bare` (a minimal Qt program that
// shows a QMainWindow), each as a process of its own, alternately, in one run. Each child
// ends as soon as its window is exposed. Prints both medians and their ratio.
// Run with QT_QPA_PLATFORM=offscreen for the offscreen figures; MV_BENCH_SMALL=1 for a few
// rounds only (CI). A failed child prints the pair as MISSING and fails the program.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/AppIdentity.h"
#include "app/CMainFrame.h"
#include "app/CPIMApp.h"
#include "common/Ratio.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Profile.h"

namespace {

const int kRounds = mv::bench::Size(15, 3);

constexpr const char* kOurs = "morvane start to shown main frame";
constexpr const char* kReference = "minimal QMainWindow start to shown window";
constexpr double kTarget = 2.0;

int runBare(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QMainWindow w;
    w.resize(800, 600);
    w.show();
    return QTest::qWaitForWindowExposed(&w) ? 0 : 1;
}

int runApp(int argc, char** argv) {
    QApplication qapp(argc, argv);
    mv::app::ApplyIdentity();
    // A profile and a data-source list of its own, so no real profile is touched.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    mv::gui::Profile profile(dir.filePath(QStringLiteral("profile.ini")));
    mv::gui::Profile::setCurrent(&profile);
    mv::gui::ScriptedMessageService messages;
    mv::gui::MessageService::setCurrent(&messages);
    CMainFrame::SetWindowClassName(
        QStringLiteral("CMainFrame-bench-%1").arg(QCoreApplication::applicationPid()));
    CPIMApp app(
        CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), dir.filePath(QStringLiteral("ds.ini"))});
    const bool ok = app.InitInstance() && QTest::qWaitForWindowExposed(app.MainFrame());
    app.ExitInstance();
    return ok ? 0 : 1;
}

double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Wall time of one child run in ms; negative when it failed.
double timeChild(const QString& self, const QString& mode) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    p.start(self, {mode});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return runBare(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--app") == 0) return runApp(argc, argv);

    QCoreApplication core(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> bare, ours;
    auto missing = [] {
        mv::bench::PrintRatio(kOurs, kReference, 0, 0, kTarget, "a child run failed");
        return 1;
    };
    // One warm-up of each, so both find the libraries in the page cache.
    if (timeChild(self, QStringLiteral("--bare")) < 0 ||
        timeChild(self, QStringLiteral("--app")) < 0)
        return missing();
    for (int i = 0; i < kRounds; ++i) {
        const double b = timeChild(self, QStringLiteral("--bare"));
        const double a = timeChild(self, QStringLiteral("--app"));
        if (b < 0 || a < 0) return missing();
        bare.push_back(b);
        ours.push_back(a);
    }
    const double b = median(bare);
    const double a = median(ours);
    std::printf("%s: %.1f ms\n", kReference, b);
    std::printf("%s: %.1f ms\n", kOurs, a);
    return mv::bench::PrintRatio(kOurs, kReference, a, b, kTarget) ? 0 : 1;
}
