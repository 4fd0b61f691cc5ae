// The real X11 screensaver daemon, on a virtual display of its own, with the saver as its
// only hack: activated, it runs the saver in its window; deactivated, the saver is gone.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/private_display.h"
#include "tests/support/saver_process.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testsupport::ExitStatusWithin;
using testsupport::Spawn;

// Calls `attempt` every 100 ms until it holds or the bound passes.
template <class Attempt>
bool PollFor(std::chrono::seconds bound, Attempt attempt) {
    const auto end = Clock::now() + bound;
    for (;;) {
        if (attempt()) return true;
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The process's parent, or 0; a zombie counts as ended.
pid_t ParentOfLiving(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 >= line.size()) return 0;
    char state = line[close + 2];
    if (state == 'Z' || state == 'X') return 0;
    return pid_t(std::atol(line.c_str() + close + 4));
}

// A living process named `comm` that descends from `ancestor`; -1 when there is none.
pid_t FindDescendant(pid_t ancestor, const std::string& comm) {
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string id = entry.path().filename().string();
        if (id.empty() || id[0] < '1' || id[0] > '9') continue;
        std::ifstream in(entry.path() / "comm");
        std::string name;
        if (!std::getline(in, name) || name != comm) continue;
        const pid_t pid = pid_t(std::atol(id.c_str()));
        for (pid_t p = ParentOfLiving(pid), steps = 0; p > 1 && steps < 16; p = ParentOfLiving(p), ++steps) {
            if (p == ancestor) return pid;
        }
    }
    return -1;
}

// Whether the frame-rate digits show in the top-left corner of the screen.
bool DigitsShown(Display* display) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 30, 120, 20, AllPlanes, ZPixmap);
    if (!image) return false;
    bool found = false;
    for (int y = 0; y < 20 && !found; ++y) {
        for (int x = 0; x < 120 && !found; ++x) found = ((XGetPixel(image, x, y) >> 16) & 255) > 120;
    }
    XDestroyImage(image);
    return found;
}

// The screen as a PPM, for a person to look at.
void SaveScreen(Display* display, const fs::path& path) {
    const int w = DisplayWidth(display, 0), h = DisplayHeight(display, 0);
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) return;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            const char rgb[3] = {char((p >> 16) & 255), char((p >> 8) & 255), char(p & 255)};
            out.write(rgb, 3);
        }
    }
    XDestroyImage(image);
}

TEST(Daemon, RunsTheSaverInItsWindowAndEndsItOnDeactivation) {
    // The daemon grabs the keyboard and pointer and covers the screen: not on the display
    // the other tests share. Under root it runs as nobody, so the display is open to all.
    testsupport::PrivateDisplay x;
    ASSERT_TRUE(x.Start("1024x768x24"));

    const fs::path home = fs::temp_directory_path() / ("daemon-home-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    std::ofstream(home / ".xscreensaver")
        << "mode: one\nselected: 0\nsplash: False\nfade: False\nunfade: False\nlock: False\n"
        << "timeout: 0:30:00\ncycle: 0:00:00\n"
        << "programs: GL: " << testsupport::HackProgram() << " -root -fps \\n\n";

    // As root the daemon would not start a hack: it and its commands run as nobody.
    std::vector<std::string> asUser;
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        asUser = {"--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid),
                  "--clear-groups", "--"};
    }
    const std::vector<std::string> env = {"DISPLAY=" + x.name, "HOME=" + home.string(),
                                          "XDG_CONFIG_HOME=" + home.string(), "TMPDIR=" + home.string()};
    auto run = [&](std::vector<std::string> command) {
        if (asUser.empty()) {
            const std::string program = command.front();
            command.erase(command.begin());
            return Spawn(program, command, env);
        }
        command.insert(command.begin(), asUser.begin(), asUser.end());
        return Spawn("/usr/bin/setpriv", command, env);
    };
    auto command = [&](const char* verb) { return ExitStatusWithin(run({"/usr/bin/xscreensaver-command", verb}), 10000) == 0; };

    const pid_t daemon = run({"/usr/bin/xscreensaver", "-no-splash"});
    ASSERT_GT(daemon, 0);
    Display* display = XOpenDisplay(x.name.c_str());
    ASSERT_NE(display, nullptr);

    EXPECT_TRUE(PollFor(std::chrono::seconds(30), [&] { return command("-activate"); }));
    pid_t hack = -1;
    EXPECT_TRUE(PollFor(std::chrono::seconds(30), [&] { return (hack = FindDescendant(daemon, "tindervale")) > 0; }));
    EXPECT_TRUE(PollFor(std::chrono::seconds(60), [&] { return DigitsShown(display); }));
    SaveScreen(display, fs::temp_directory_path() / "daemon-screen.ppm");

    EXPECT_TRUE(command("-deactivate"));
    EXPECT_TRUE(PollFor(std::chrono::seconds(30), [&] { return hack < 0 || ParentOfLiving(hack) == 0; }))
        << "the hack outlived the deactivation";
    EXPECT_LT(FindDescendant(daemon, "tindervale"), 0);

    XCloseDisplay(display);
    kill(daemon, SIGTERM);
    EXPECT_GE(ExitStatusWithin(daemon, 10000), 0);
    fs::remove_all(home);
}

}  // namespace
