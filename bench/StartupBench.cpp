// Start-up of Vantrel against an empty Qt Widgets window of the same size
// (vantrel_bench_emptywindow), each timed from the exec of the program until
// the X server maps its window. Run under an X server without a window
// manager, e.g.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/default/bench/vantrel_bench_startup [runs]
//
// VANTREL=path/to/vantrel times another build of the program (an earlier
// one, for a before and after) against the same empty window.
//
// Runs (default 15) rounds per setting, the programs taking turns at going
// first, and prints per setting the median milliseconds of each, the median
// of the rounds' ratios to the empty window and the ratio of the medians.
// The third program is the empty window showing one label (--label): the
// floor of any window with text, below which Vantrel's ratio cannot go.
// Three settings, each with a fresh home folder: a plain one, and one with a
// user icon folder that has no icon cache (~/.local/share/icons/hicolor, as
// programs that install icons for one user leave it), where every icon-theme
// look-up becomes a search of the disk, both with a session bus of their own
// as a desktop session has one (dbus-daemon); and the plain one without a
// session bus. There Qt's accessibility bridge, as it connects, tries to
// start a bus (a fork and exec of dbus-launch), which falls before the map in
// Vantrel and the labelled window, whose controls report changes while they
// are built, and after it in the empty window.

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Median.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 727;
constexpr int kHeight = 439;

using TClock = std::chrono::steady_clock;

// Waits for the map of a top-level window of the main window's size; false
// after 30 seconds or when the program ends first.
bool WaitForMainWindowMap(Display* display, pid_t child)
{
    const TClock::time_point deadline = TClock::now() + std::chrono::seconds(30);
    const int fd = ConnectionNumber(display);
    while (TClock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.override_redirect)
                continue;
            Window root = 0;
            int x = 0, y = 0;
            unsigned width = 0, height = 0, border = 0, depth = 0;
            if (XGetGeometry(display, event.xmap.window, &root, &x, &y, &width, &height, &border, &depth)
                && int(width) == kWidth && int(height) == kHeight) {
                return true;
            }
        }
        if (waitpid(child, nullptr, WNOHANG) == child)
            return false;
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, 50);
    }
    return false;
}

// Milliseconds from the exec of program until its window is mapped; a
// negative number when that failed.
double TimeStart(Display* display, const std::string& program, const char* argument, const std::string& home,
                 const std::string& bus)
{
    // Events of earlier runs (their windows going away) do not count.
    XSync(display, True);
    const TClock::time_point start = TClock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (bus.empty())
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        const std::string runtime = home + "/runtime";
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        std::freopen("/dev/null", "w", stderr);
        execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0)
        return -1;
    const bool mapped = WaitForMainWindowMap(display, child);
    const double ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    return mapped ? ms : -1;
}

fs::path MakeHome(const fs::path& base, const char* name, bool userIcons)
{
    const fs::path home = base / name;
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    if (userIcons)
        fs::create_directories(home / ".local/share/icons/hicolor");
    return home;
}

// A session bus of its own, as a desktop session has one: its address and
// the daemon's process, or an empty address when dbus-daemon is missing.
struct TSessionBus {
    std::string Address;
    pid_t Daemon = -1;
};

TSessionBus StartSessionBus()
{
    TSessionBus bus;
    FILE* out = popen("dbus-daemon --session --fork --nosyslog --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out)
        return bus;
    char line[512];
    if (std::fgets(line, sizeof line, out))
        bus.Address = std::string(line, strcspn(line, "\n"));
    if (std::fgets(line, sizeof line, out))
        bus.Daemon = static_cast<pid_t>(std::atoi(line));
    pclose(out);
    if (bus.Daemon <= 0)
        bus.Address.clear();
    return bus;
}

}  // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display: run under xvfb-run (see the head of StartupBench.cpp)\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    char pattern[] = "/tmp/vantrel_bench_startup.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path base = pattern;
    const char* const other = std::getenv("VANTREL");
    constexpr int kPrograms = 3;
    const std::string programs[kPrograms] = {other && *other ? other : VANTREL_PROGRAM, EMPTY_WINDOW_PROGRAM,
                                             EMPTY_WINDOW_PROGRAM};
    const char* const arguments[kPrograms] = {nullptr, nullptr, "--label"};

    const TSessionBus bus = StartSessionBus();
    if (bus.Address.empty())
        std::printf("no dbus-daemon (Debian package dbus-daemon): the settings with a session bus are left out\n");

    struct TSetting {
        const char* name;
        bool userIcons;
        bool sessionBus;
    };
    const TSetting settings[] = {{"plain home, session bus", false, true},
                                 {"home with an uncached user icon folder, session bus", true, true},
                                 {"plain home, no session bus", false, false}};
    for (const TSetting& setting : settings) {
        if (setting.sessionBus && bus.Address.empty())
            continue;
        const std::string home = MakeHome(base, setting.userIcons ? "icons" : "plain", setting.userIcons);
        const std::string address = setting.sessionBus ? bus.Address : std::string();
        // One start of each unmeasured: the first start reads the libraries from disk.
        for (int which = 0; which < kPrograms; ++which)
            TimeStart(display, programs[which], arguments[which], home, address);
        std::vector<double> times[kPrograms];
        std::vector<double> ratios[kPrograms];  // to the empty window
        for (int run = 0; run < runs; ++run) {
            double ms[kPrograms] = {};
            for (int turn = 0; turn < kPrograms; ++turn) {
                const int which = (run + turn) % kPrograms;  // each goes first in turn
                ms[which] = TimeStart(display, programs[which], arguments[which], home, address);
                if (ms[which] < 0) {
                    std::fprintf(stderr, "%s: no window of %dx%d mapped\n", programs[which].c_str(), kWidth, kHeight);
                    if (bus.Daemon > 0)
                        kill(bus.Daemon, SIGTERM);
                    fs::remove_all(base);
                    return 1;
                }
            }
            for (int which = 0; which < kPrograms; ++which) {
                times[which].push_back(ms[which]);
                ratios[which].push_back(ms[which] / ms[1]);
            }
        }
        const double vantrel = Median(times[0]);
        const double empty = Median(times[1]);
        const double label = Median(times[2]);
        std::printf(
            "%s, %d runs each: vantrel %.1f ms, empty Qt window %.1f ms, with one label %.1f ms (medians); "
            "median ratio %.2f, ratio of medians %.2f; the label's: %.2f, %.2f\n",
            setting.name, runs, vantrel, empty, label, Median(ratios[0]), vantrel / empty, Median(ratios[2]),
            label / empty);
        std::fflush(stdout);
    }
    if (bus.Daemon > 0)
        kill(bus.Daemon, SIGTERM);
    fs::remove_all(base);
    XCloseDisplay(display);
    return 0;
}
