// The real saver executable, started as a user would start it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/saver_process.h"
#include "tests/support/x_input.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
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

std::string OurLines(const std::string& text) {
    std::string ours;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(at, 12, "Tindervale: ") == 0) ours += text.substr(at, end - at);
        at = end;
    }
    return ours;
}

TEST(SaverProcess, WithoutADisplayTheSaverFailsToCreateItsWindowAndSaysSo) {
    const std::string errors = std::filesystem::temp_directory_path() / "saver-no-display.txt";
    pid_t saver = testsupport::Spawn("/bin/sh", {"-c", "exec \"$0\" /s 2>\"$SAVER_ERRORS\"",
                                                 std::string(TV_BINARY_DIR) + "/Tindervale.scr"},
                                     {"DISPLAY=", "WAYLAND_DISPLAY=", "SAVER_ERRORS=" + errors});
    ASSERT_GT(saver, 0);
    EXPECT_EQ(testsupport::ExitStatusWithin(saver, 30000), 1);
    std::ifstream file(errors);
    const std::string said{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Only our own lines: without a display the toolkit's other backends may say things too.
    EXPECT_EQ(OurLines(said), "Tindervale: no X display to draw on\n");
}

TEST(SaverProcess, AContextThatCannotDrawEndsTheModeAndSaysSo) {
    // The test display refuses indirect contexts: GL loads, but no context draws.
    const std::string errors = std::filesystem::temp_directory_path() / "saver-no-context.txt";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 48, 0, 0, 0);
    XSync(display, False);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", host);
    struct Case {
        std::string program, argument;
    };
    const Case cases[] = {{std::string(TV_BINARY_DIR) + "/Tindervale.scr", "/s"},
                          {testsupport::HackProgram(), "-window-id"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        pid_t saver = testsupport::Spawn("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>\"$SAVER_ERRORS\"", c.program, c.argument, hex},
                                         {"LIBGL_ALWAYS_INDIRECT=1", "SAVER_ERRORS=" + errors, "XSCREENSAVER_WINDOW="});
        ASSERT_GT(saver, 0);
        EXPECT_EQ(testsupport::ExitStatusWithin(saver, 30000), 1);
        std::ifstream file(errors);
        const std::string said{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(said.starts_with("Tindervale: the OpenGL context cannot draw (") &&
                    std::count(said.begin(), said.end(), '\n') == 1)
            << said;
    }
    XDestroyWindow(display, host);
    XCloseDisplay(display);
}

// Windows of other tests on the display may be gone by the time they are looked at: such a
// request's BadWindow must not end the test through Xlib's default handler.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Blocks until a window named `title` is mapped on the display; false after `timeoutMs`.
bool WaitForWindowNamed(Display* display, const char* title, int timeoutMs) {
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    struct Restore {
        XErrorHandler handler;
        ~Restore() { XSetErrorHandler(handler); }
    } restore{previous};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify) continue;
            // The toolkit may store the name as UTF-8 or compound text: the bytes of an ASCII
            // title are the same in each.
            XTextProperty name{};
            const bool match = XGetWMName(display, event.xmap.window, &name) && name.value &&
                               std::string(reinterpret_cast<char*>(name.value), name.nitems) == title;
            if (name.value) XFree(name.value);
            if (match) return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, int(left.count()));
    }
}

TEST(SaverProcess, TheMessageBoxEndsWithTheSaver) {
    // 800x600 on a display that has only its own mode: "Display Mode Not Compatible".
    const std::filesystem::path config = std::filesystem::temp_directory_path() / "box-config";
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config / "Quorvane/Tindervale");
    std::ofstream(config / "Quorvane/Tindervale/registry.reg")
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tindervale]\n"
           "\"Resolution:\"=dword:00000000\n\"Usemon:\"=dword:00000000\n\"Enable music:\"=dword:00000000\n";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    // Killed, the saver takes the box with it; asked to quit, it ends the box and quits.
    for (int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        pid_t saver = SpawnSaver({"/s"}, {"XDG_CONFIG_HOME=" + config.string()});
        ASSERT_GT(saver, 0);
        if (!WaitForWindowNamed(display, "Error", 30000)) {
            kill(saver, SIGKILL);
            ExitStatus(saver);
            FAIL() << "no message box was shown";
        }
        std::ifstream list("/proc/" + std::to_string(saver) + "/task/" + std::to_string(saver) + "/children");
        std::vector<int> boxes;
        for (pid_t child; list >> child;) boxes.push_back(int(syscall(SYS_pidfd_open, child, 0)));
        ASSERT_FALSE(boxes.empty()) << "the box is shown by a process of its own";
        kill(saver, signal);
        const int status = testsupport::ExitStatusWithin(saver, 30000);
        if (signal == SIGKILL) {
            EXPECT_EQ(status, 128 + SIGKILL);
        } else {
            EXPECT_TRUE(status >= 0 && status < 128) << "status " << status;
        }
        for (int box : boxes) {
            pollfd p{box, POLLIN, 0};
            EXPECT_EQ(poll(&p, 1, 10000), 1) << "the box's process outlived the saver";
            close(box);
        }
    }
    XCloseDisplay(display);
    std::filesystem::remove_all(config);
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
