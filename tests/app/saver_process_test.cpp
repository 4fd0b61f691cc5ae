// The real saver executable, started as a user would start it.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/x_input.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
const fs::path kSaver = fs::path(TV_BINARY_DIR) / "Tindervale.scr";

pid_t Spawn(const fs::path& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string name = program.string();
    argv.push_back(name.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, name.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int ExitStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SaverProcess, ASecondCopyEndsAtOnceInEveryMode) {
    // Any program running under the saver's file name counts as a running copy.
    fs::path dir = fs::temp_directory_path() / "other-copy";
    fs::create_directories(dir);
    fs::path other = dir / "Tindervale.scr";
    fs::copy_file("/bin/sleep", other, fs::copy_options::overwrite_existing);
    pid_t running = Spawn(other, {"60"});
    ASSERT_GT(running, 0);

    const std::vector<std::vector<std::string>> modes = {{"/s"}, {"/c"}, {"/p", "1234"}, {}, {"-x"}};
    for (const auto& args : modes) {
        pid_t copy = Spawn(kSaver, args);
        ASSERT_GT(copy, 0);
        EXPECT_EQ(ExitStatus(copy), 0) << (args.empty() ? "(none)" : args[0]);
    }
    kill(running, SIGKILL);
    ExitStatus(running);
}

// Waits, without polling, for a window to be mapped on the display.
bool WaitForMappedWindow(Display* display, int timeoutMs) {
    while (true) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) return true;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0) return false;
    }
}

TEST(SaverProcess, AKeyEndsTheSaverWithStatusOneAndTheDisplayAsItWas) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window root = DefaultRootWindow(display);
    int width = DisplayWidth(display, DefaultScreen(display));
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    pid_t saver = Spawn(kSaver, {"/s"});
    ASSERT_GT(saver, 0);
    ASSERT_TRUE(WaitForMappedWindow(display, 30000));
    testsupport::MovePointer(100, 100);
    testsupport::PressKey(testsupport::kKeyA);
    EXPECT_EQ(ExitStatus(saver), 1);

    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, root);
    ASSERT_TRUE(res && res->ncrtc > 0);
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, res, res->crtcs[0]);
    EXPECT_EQ(int(crtc->width), width);
    XRRFreeCrtcInfo(crtc);
    XRRFreeScreenResources(res);
    XCloseDisplay(display);
}

}  // namespace
