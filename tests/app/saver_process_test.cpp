// The real saver executable, started as a user would start it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstring>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/saver_process.h"
#include "tests/support/x_input.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ExitStatus;
using testsupport::Spawn;
using testsupport::SpawnSaver;

TEST(SaverProcess, ASecondCopyEndsAtOnceInEveryMode) {
    // Any program running under the saver's file name counts as a running copy.
    fs::path dir = fs::temp_directory_path() / "other-copy";
    fs::create_directories(dir);
    fs::path other = dir / "Tindervale.scr";
    fs::copy_file("/bin/sleep", other, fs::copy_options::overwrite_existing);
    pid_t running = Spawn(other.string(), {"60"});
    ASSERT_GT(running, 0);

    const std::vector<std::vector<std::string>> modes = {{"/s"}, {"/c"}, {"/p", "1234"}, {}, {"-x"}};
    for (const auto& args : modes) {
        pid_t copy = SpawnSaver(args);
        ASSERT_GT(copy, 0);
        EXPECT_EQ(testsupport::ExitStatusWithin(copy, 30000), 0) << (args.empty() ? "(none)" : args[0]);
    }
    kill(running, SIGKILL);
    ExitStatus(running);
}

// Installed, the saver runs as "tindervale" or through a link of any name: a copy of the
// same name, or of the same file under another name, still counts.
TEST(SaverProcess, ACopyUnderTheInstalledNameOrOfTheSameFileCounts) {
    fs::path dir = fs::temp_directory_path() / "installed-copy";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file("/bin/sleep", dir / "tindervale");
    pid_t running = Spawn((dir / "tindervale").string(), {"60"});
    ASSERT_GT(running, 0);
    fs::create_directories(dir / "bin");
    fs::create_symlink(fs::path(TV_BINARY_DIR) / "Tindervale.scr", dir / "bin/tindervale");
    pid_t copy = Spawn((dir / "bin/tindervale").string(), {"/c"});
    EXPECT_EQ(testsupport::ExitStatusWithin(copy, 30000), 0) << "a copy of the same name";
    kill(running, SIGKILL);
    ExitStatus(running);

    // The dialog stays until it is closed: a first copy that keeps running.
    fs::create_symlink(fs::path(TV_BINARY_DIR) / "Tindervale.scr", dir / "first-name");
    fs::create_symlink(fs::path(TV_BINARY_DIR) / "Tindervale.scr", dir / "second-name");
    testsupport::WindowWatch watch;
    running = Spawn((dir / "first-name").string(), {"/c"});
    ASSERT_GT(running, 0);
    EXPECT_TRUE(watch.WaitForMappedWindow(running, 30000));
    copy = Spawn((dir / "second-name").string(), {"/s"});
    EXPECT_EQ(testsupport::ExitStatusWithin(copy, 30000), 0) << "the same file under another name";
    kill(running, SIGTERM);
    ExitStatus(running);
    fs::remove_all(dir);
}

TEST(SaverProcess, AZombieCopyDoesNotCount) {
    // A copy that ended but was never reaped by its parent (this test).
    fs::path dir = fs::temp_directory_path() / "zombie-copy";
    fs::create_directories(dir);
    fs::path other = dir / "Tindervale.scr";
    fs::copy_file("/bin/true", other, fs::copy_options::overwrite_existing);
    pid_t zombie = Spawn(other.string(), {});
    ASSERT_GT(zombie, 0);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, id_t(zombie), &info, WEXITED | WNOWAIT), 0);  // ended, still listed

    testsupport::WindowWatch watch;
    pid_t saver = SpawnSaver({"/s"});
    ASSERT_GT(saver, 0);
    EXPECT_TRUE(watch.WaitForMappedWindow(saver, 30000));
    EXPECT_EQ(testsupport::PressKeyUntilExit(saver, testsupport::kKeyA), 1);
    ExitStatus(zombie);
}

TEST(SaverProcess, WithoutADisplayTheSaverFailsToCreateItsWindow) {
    pid_t saver = SpawnSaver({"/s"}, {"DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_GT(saver, 0);
    EXPECT_EQ(testsupport::ExitStatusWithin(saver, 30000), 1);
}

TEST(SaverProcess, AQuitSignalAtTheFirstMomentEndsTheRun) {
    // Blocked at the start, the signal waits until the saver takes it: the earliest moment
    // it can arrive, before the command line is read.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        pid_t saver = testsupport::SpawnSaverWithSignalsBlocked({"/s"}, {signal});
        ASSERT_GT(saver, 0);
        kill(saver, signal);
        EXPECT_EQ(testsupport::ExitStatusWithin(saver, 30000), 1) << strsignal(signal);
    }
}

// The window's _NET_WM_ICON as width, height and pixels; waits for the property to be set
// (it may come just after the window is mapped).
// A window that goes away meanwhile gives no icon instead of Xlib's exit on BadWindow.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

std::vector<unsigned long> WindowIcon(Display* display, Window window, int timeoutMs) {
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    struct Restore {
        XErrorHandler handler;
        ~Restore() { XSetErrorHandler(handler); }
    } restore{previous};
    XSelectInput(display, window, PropertyChangeMask);
    for (;;) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success && data && count >= 2) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            std::vector<unsigned long> result(values, values + count);
            XFree(data);
            return result;
        }
        if (data) XFree(data);
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        while (!XPending(display)) {
            if (poll(&fd, 1, timeoutMs) <= 0) return {};
        }
        XEvent event;
        XNextEvent(display, &event);
    }
}

TEST(SaverProcess, AKeyEndsTheSaverWithStatusOneAndTheDisplayAsItWas) {
    testsupport::WindowWatch watch;
    Display* display = static_cast<Display*>(watch.display());
    ASSERT_NE(display, nullptr);
    Window root = DefaultRootWindow(display);
    int width = DisplayWidth(display, DefaultScreen(display));

    pid_t saver = SpawnSaver({"/s"});
    ASSERT_GT(saver, 0);
    // However the test ends, no saver outlives it (one left running would hold the test
    // runner's output open).
    struct EndSaver {
        pid_t& pid;
        ~EndSaver() {
            if (pid > 0) testsupport::ExitStatusWithin(pid, 0);
        }
    } endSaver{saver};
    ASSERT_TRUE(watch.WaitForMappedWindow(saver, 30000));
    // The window carries the saver's icon, 48 x 48.
    const std::vector<unsigned long> icon = WindowIcon(display, watch.mappedWindow(), 30000);
    EXPECT_EQ(icon.size(), 2u + 48 * 48);
    if (icon.size() >= 2) {
        EXPECT_EQ(icon[0], 48u);
        EXPECT_EQ(icon[1], 48u);
    }
    testsupport::MovePointer(100, 100);
    EXPECT_EQ(testsupport::PressKeyUntilExit(saver, testsupport::kKeyA), 1);
    saver = -1;

    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, root);
    ASSERT_TRUE(res && res->ncrtc > 0);
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, res, res->crtcs[0]);
    EXPECT_EQ(int(crtc->width), width);
    XRRFreeCrtcInfo(crtc);
    XRRFreeScreenResources(res);
}

}  // namespace
