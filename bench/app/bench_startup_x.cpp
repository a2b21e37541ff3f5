// Start-up as a user sees it, on a real X server (Xvfb): the installed program, started in a
// profile of its own, against a minimal Qt program that shows a QWidget (this program started
// as `--bare`), alternately, each a process of its own. A window counts as shown when the X
// server maps it: this program watches the root window for map notifications, so nothing in
// the product is needed to time it. The windows are told apart by what the program sets on
// them before they are mapped: the splash by its window type, the login dialog by its title,
// the main frame as the one normal window.
//
// Before the timed runs it installs the build into a temporary prefix (cmake --install),
// prepares a new profile there with morvane-setup, and makes the program's first start in it
// (the first-run notice answered with Return, as a user would), so that every timed run
// starts from a copy of that profile: the start a user makes every day. --prefix DIR times an
// installation that is already there instead.
//
// Each round also times startup_windows_peer, a plain Qt program that shows the same three
// windows with nothing behind them; its login dialog and the program's against it are printed
// for information (no target: it shows what the windows themselves cost).
//
// Prints the medians and one ratio line per window; MISSING and a non-zero exit when Xvfb,
// the program or a window is missing. MV_BENCH_SMALL=1: a few rounds only (CI).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/Ratio.h"

namespace fs = std::filesystem;

namespace {

const int kRounds = mv::bench::Size(21, 2);
constexpr double kTarget = 1.5;
constexpr int kRunTimeoutMs = 30000;

constexpr const char* kReference = "minimal Qt start to shown QWidget";
constexpr const char* kWindows = "plain Qt program with the same three windows to its login dialog";
enum Window { Splash, Frame, Login, WindowCount };
constexpr const char* kOurs[WindowCount] = {"morvane start to shown splash",
                                            "morvane start to shown main frame",
                                            "morvane start to shown login dialog"};

int runBare(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.resize(800, 600);
    w.show();
    return app.exec();
}

double nowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t.empty() ? NAN : t[t.size() / 2];
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_startup_x: %s\n", why.c_str());
    for (const char* ours : kOurs) mv::bench::PrintRatio(ours, kReference, 0, 0, kTarget, why);
    std::exit(1);
}

// Runs a command to its end with the output going to log; its exit status, -1 when it could
// not be started.
int runToEnd(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             const fs::path& log);

pid_t spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const fs::path& log) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const auto& [k, v] : env) {
        if (v.empty())
            unsetenv(k.c_str());
        else
            setenv(k.c_str(), v.c_str(), 1);
    }
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

int runToEnd(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             const fs::path& log) {
    const pid_t pid = spawn(args, env, log);
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

void stop(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

std::string tail(const fs::path& log) {
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t at = 0; at <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', at), dirs.size());
        if (end > at && access((dirs.substr(at, end - at) + "/" + name).c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// The X server: a private Xvfb on a display number it picks itself.
struct XServer {
    pid_t pid = -1;
    std::string display;
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    std::map<std::string, xcb_atom_t> atoms;

    ~XServer() {
        if (conn) xcb_disconnect(conn);
        if (pid > 0) stop(pid);
    }

    void start(const fs::path& log) {
        if (!onPath("Xvfb")) fail("Xvfb is not installed (scripts/install-deps.sh installs it)");
        int fds[2];
        if (pipe(fds) != 0) fail("no pipe for Xvfb");
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) fail("Xvfb did not start: " + tail(log));
        display = ":" + number;
        conn = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(conn)) fail("cannot connect to Xvfb on " + display);
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
        for (const char* name : {"_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_SPLASH",
                                 "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_NAME", "UTF8_STRING"}) {
            auto* r = xcb_intern_atom_reply(
                conn, xcb_intern_atom(conn, 0, uint16_t(std::strlen(name)), name), nullptr);
            atoms[name] = r ? r->atom : 0;
            free(r);
        }
        xcb_flush(conn);
    }

    std::optional<std::string> property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
        auto* r = xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, prop, type, 0, 1024),
                                         nullptr);
        if (!r) return std::nullopt;
        std::optional<std::string> value;
        if (r->type != XCB_NONE)
            value = std::string(static_cast<const char*>(xcb_get_property_value(r)),
                                size_t(xcb_get_property_value_length(r)));
        free(r);
        return value;
    }

    uint32_t cardinal(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
        const std::optional<std::string> v = property(w, prop, type);
        uint32_t x = 0;
        if (v && v->size() >= 4) std::memcpy(&x, v->data(), 4);
        return x;
    }
};

struct MappedWindow {
    double ms;  // since the start
    xcb_window_t id;
    bool splash, dialog;
    std::string title;
};

// Starts the command and collects the windows it maps until done() says so or the time runs
// out; the process is then killed.
std::vector<MappedWindow> watch(XServer& x, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env, const fs::path& log,
                                const std::function<bool(const std::vector<MappedWindow>&)>& done,
                                const std::function<void(const MappedWindow&)>& onMap = {}) {
    // Nothing left over from the run before.
    while (xcb_generic_event_t* e = xcb_poll_for_event(x.conn)) free(e);
    const double t0 = nowMs();
    const pid_t pid = spawn(args, env, log);
    std::vector<MappedWindow> mapped;
    const int fd = xcb_get_file_descriptor(x.conn);
    while (!done(mapped)) {
        xcb_generic_event_t* e = xcb_poll_for_event(x.conn);
        if (!e) {
            const double left = kRunTimeoutMs - (nowMs() - t0);
            int status = 0;
            if (left <= 0 || waitpid(pid, &status, WNOHANG) == pid) break;
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, int(std::min(left, 100.0)));
            continue;
        }
        const double at = nowMs() - t0;
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
            const xcb_window_t w = m->window;
            const bool seen = std::any_of(mapped.begin(), mapped.end(),
                                          [w](const MappedWindow& k) { return k.id == w; });
            if (!seen &&
                uint32_t(pid) == x.cardinal(w, x.atoms["_NET_WM_PID"], XCB_ATOM_CARDINAL)) {
                const std::optional<std::string> types =
                    x.property(w, x.atoms["_NET_WM_WINDOW_TYPE"], XCB_ATOM_ATOM);
                auto hasType = [&](const char* name) {
                    const xcb_atom_t a = x.atoms[name];
                    for (size_t i = 0; types && i + 4 <= types->size(); i += 4) {
                        xcb_atom_t t;
                        std::memcpy(&t, types->data() + i, 4);
                        if (t == a) return true;
                    }
                    return false;
                };
                MappedWindow mw{at, w, hasType("_NET_WM_WINDOW_TYPE_SPLASH"),
                                hasType("_NET_WM_WINDOW_TYPE_DIALOG"),
                                x.property(w, x.atoms["_NET_WM_NAME"], x.atoms["UTF8_STRING"])
                                    .value_or(std::string())};
                mapped.push_back(mw);
                if (onMap) onMap(mw);
            }
        }
        free(e);
    }
    stop(pid);
    return mapped;
}

// The login dialog's title is "Login", followed by the program's name where the desktop adds it.
bool isLogin(const MappedWindow& w) { return w.title.rfind("Login", 0) == 0; }

std::optional<double> timeOf(const std::vector<MappedWindow>& mapped, Window which) {
    for (const MappedWindow& w : mapped) {
        const bool match = which == Splash  ? w.splash
                           : which == Login ? w.dialog && isLogin(w)
                                            : !w.splash && !w.dialog;
        if (match) return w.ms;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return runBare(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    fs::path prefix;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--prefix") == 0) prefix = argv[i + 1];

    char pattern[] = "/tmp/mv-startup-XXXXXX";
    if (!mkdtemp(pattern)) fail("no temporary folder");
    const fs::path root = pattern;
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } cleanup{root};
    const fs::path log = root / "log.txt";

    if (prefix.empty()) {
        prefix = root / "prefix";
        if (runToEnd({MV_CMAKE_COMMAND, "--install", MV_BUILD_DIR, "--prefix", prefix.string()}, {},
                     log) != 0)
            fail("cmake --install failed: " + tail(log));
    }
    const fs::path program = prefix / "bin/morvane";
    const fs::path setup = prefix / "bin/morvane-setup";
    if (!fs::exists(program) || !fs::exists(setup))
        fail("no morvane or morvane-setup in " + prefix.string());

    if (!onPath("xdotool"))
        fail(
            "xdotool is not installed (scripts/install-deps.sh installs it); it answers the "
            "first-run notice");
    XServer x;
    x.start(root / "xvfb.txt");

    // Each run's own home, configuration, data and temporary folders.
    auto envFor = [&](const fs::path& home) {
        fs::create_directories(home / "tmp");
        fs::permissions(home / "tmp", fs::perms::owner_all, fs::perm_options::replace);
        return std::map<std::string, std::string>{
            {"HOME", home.string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {"XDG_DATA_HOME", (home / ".local/share").string()},
            {"XDG_CACHE_HOME", (home / ".cache").string()},
            {"XDG_RUNTIME_DIR", (home / "tmp").string()},
            {"TMPDIR", (home / "tmp").string()},
            {"DISPLAY", x.display},
            {"QT_QPA_PLATFORM", "xcb"},
            {"WAYLAND_DISPLAY", ""},
            {"SESSION_MANAGER", ""},
        };
    };

    // The profile as morvane-setup leaves it, then the first start: the notice answered, the
    // program ended once its login dialog is up.
    const fs::path base = root / "base";
    fs::create_directories(base);
    fs::permissions(base, fs::perms::owner_all, fs::perm_options::replace);
    if (runToEnd({setup.string()}, envFor(base), log) != 0)
        fail("morvane-setup failed: " + tail(log));
    // -1: no notice came; else xdotool's exit status.
    int answered = -1;
    const std::vector<MappedWindow> first = watch(
        x, {program.string()}, envFor(base), log,
        [](const std::vector<MappedWindow>& m) { return timeOf(m, Login).has_value(); },
        [&](const MappedWindow& w) {
            if (!w.dialog || isLogin(w)) return;
            const std::string id = std::to_string(w.id);
            answered = runToEnd({"xdotool", "windowfocus", "--sync", id, "key", "Return"},
                                envFor(base), log);
        });
    std::printf("first start, windows in the order mapped:");
    for (const MappedWindow& w : first)
        std::printf(" %s", w.splash ? "splash" : ("'" + w.title + "'").c_str());
    std::printf("\n");
    if (!timeOf(first, Login)) {
        fail(std::string(answered == -1  ? "no first-run notice came; "
                         : answered != 0 ? "xdotool could not answer the first-run notice; "
                                         : "") +
             "the first start showed no login dialog: " + tail(log));
    }

    // The killed first start leaves its instance socket; a program that ended leaves none.
    fs::remove_all(base / "tmp");

    const std::string self = fs::canonical("/proc/self/exe").string();
    std::vector<double> bare, ours[WindowCount], windows;
    std::string why;
    auto round = [&](int n, bool counted) {
        // Each side in a copy of the same home, so neither finds what the other left.
        const fs::path home = root / ("run" + std::to_string(n));
        std::error_code ec;
        fs::remove_all(home, ec);
        fs::copy(base, home, fs::copy_options::recursive);
        const auto env = envFor(home);
        auto b = watch(x, {self, "--bare"}, env, log,
                       [](const std::vector<MappedWindow>& m) { return !m.empty(); });
        fs::remove_all(home, ec);
        fs::copy(base, home, fs::copy_options::recursive);
        auto a = watch(x, {program.string()}, env, log, [](const std::vector<MappedWindow>& m) {
            return timeOf(m, Splash) && timeOf(m, Frame) && timeOf(m, Login);
        });
        fs::remove_all(home, ec);
        fs::copy(base, home, fs::copy_options::recursive);
        auto plain =
            watch(x, {MV_WINDOWS_PROGRAM}, env, log,
                  [](const std::vector<MappedWindow>& m) { return timeOf(m, Login).has_value(); });
        fs::remove_all(home, ec);
        if (!counted) return;
        if (const std::optional<double> t = timeOf(plain, Login))
            windows.push_back(*t);
        else
            why = std::string(kWindows) + ": the window was not shown";
        if (b.empty())
            why = "the minimal program showed no window";
        else
            bare.push_back(b.front().ms);
        for (int w = 0; w < WindowCount; ++w) {
            if (const std::optional<double> t = timeOf(a, Window(w)))
                ours[w].push_back(*t);
            else
                why = std::string(kOurs[w]) + ": the window was not shown";
        }
    };
    round(-1, false);  // warm-up: both find the libraries in the page cache
    for (int i = 0; i < kRounds; ++i) round(i, true);

    const double b = median(bare);
    std::printf("rounds: %d, X server %s, program %s\n", kRounds, x.display.c_str(),
                program.c_str());
    std::printf("%s: %.1f ms (median)\n", kReference, b);
    for (int w = 0; w < WindowCount; ++w)
        std::printf("%s: %.1f ms (median)\n", kOurs[w], median(ours[w]));
    const double plainLogin = median(windows);
    std::printf("%s: %.1f ms (median), %.2f x the minimal start; %s / it = %.2f\n", kWindows,
                plainLogin, plainLogin / b, kOurs[Login], median(ours[Login]) / plainLogin);
    if (!why.empty())
        std::fprintf(stderr, "bench_startup_x: %s\n%s\n", why.c_str(), tail(log).c_str());
    bool ok = true;
    for (int w = 0; w < WindowCount; ++w)
        ok = mv::bench::PrintRatio(
                 kOurs[w], kReference, median(ours[w]), b, kTarget,
                 ours[w].size() == size_t(kRounds) && bare.size() == size_t(kRounds) ? std::string()
                                                                                     : why) &&
             ok;
    return ok ? 0 : 1;
}
