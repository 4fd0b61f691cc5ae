// The saver's mode switch on an Xorg server of two screens with real modes, DISPLAY naming
// the second: that screen takes the mode and gets it back, the first never changes.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/support/dummy_xorg.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// A screen's size and the place and size of each lit CRTC.
struct ScreenRecord {
    int width = 0, height = 0;
    std::vector<std::vector<int>> crtcs;  // x, y, width, height
    bool operator==(const ScreenRecord&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ScreenRecord& r) {
    out << "screen " << r.width << "x" << r.height;
    for (const std::vector<int>& c : r.crtcs) out << ", crtc " << c[2] << "x" << c[3] << "+" << c[0] << "+" << c[1];
    return out;
}

ScreenRecord Read(Display* display) {
    ScreenRecord record;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    for (int i = 0; res && i < res->ncrtc; ++i) {
        if (XRRCrtcInfo* info = XRRGetCrtcInfo(display, res, res->crtcs[i])) {
            if (info->mode != None) record.crtcs.push_back({info->x, info->y, int(info->width), int(info->height)});
            XRRFreeCrtcInfo(info);
        }
    }
    if (res) XRRFreeScreenResources(res);
    // A fresh query: the connection's own screen size is the one it was opened with.
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth);
    record.width = int(w);
    record.height = int(h);
    return record;
}

// One byte from the other process; false when none comes in time.
bool ReadByte(int fd, char* byte, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0 && read(fd, byte, 1) == 1;
}

class ScreenMode : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new testsupport::DummyXorg;
        if (server->Start(2)) setenv("DISPLAY", (server->name + ".1").c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (server->name.empty()) GTEST_SKIP() << server->failure;
        first = XOpenDisplay((server->name + ".0").c_str());
        second = XOpenDisplay((server->name + ".1").c_str());
        ASSERT_TRUE(first && second);
        ASSERT_EQ(ScreenCount(second), 2);
    }
    void TearDown() override {
        if (first) XCloseDisplay(first);
        if (second) XCloseDisplay(second);
    }

    static testsupport::DummyXorg* server;
    Display* first = nullptr;   // screen 0
    Display* second = nullptr;  // screen 1, the one DISPLAY names
};
testsupport::DummyXorg* ScreenMode::server = nullptr;

// The saver's window at a smaller and at a larger mode, then its leaving full screen, in a
// child process that waits for the word between the two.
TEST_F(ScreenMode, TheScreenDisplayNamesSwitchesAndComesBack) {
    const ScreenRecord firstBefore = Read(first), secondBefore = Read(second);
    ASSERT_EQ(secondBefore.crtcs.size(), 1u);
    ASSERT_EQ(secondBefore.width, 1024);
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1280, 1024}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        int down[2], up[2];
        ASSERT_EQ(pipe(down), 0);
        ASSERT_EQ(pipe(up), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            gRenderer.bitsPerPixel = 32;
            gRenderer.fullScreen = true;
            gRenderer.window = CreateSaverWindow("Tindervale", width, height);
            char byte = gRenderer.window ? 'y' : 'n';
            (void)!write(up[1], &byte, 1);
            (void)!read(down[0], &byte, 1);
            LeaveFullScreen(gRenderer);
            StopDisplayGuard();  // what is put back here, not by the guard, is checked
            (void)!write(up[1], "d", 1);
            (void)!read(down[0], &byte, 1);
            _exit(0);
        }
        close(down[0]);
        close(up[1]);
        char byte = 0;
        // A mode that cannot be had shows a message box, which waits for ever.
        EXPECT_TRUE(ReadByte(up[0], &byte, 30000) && byte == 'y') << "no window at the mode";
        const ScreenRecord during = Read(second);
        ASSERT_EQ(during.crtcs.size(), 1u);
        EXPECT_EQ(during.crtcs[0], (std::vector<int>{0, 0, width, height})) << "screen 1 did not switch: " << during;
        EXPECT_EQ(Read(first), firstBefore) << "screen 0 was switched";
        (void)!write(down[1], "x", 1);
        EXPECT_TRUE(ReadByte(up[0], &byte, 30000) && byte == 'd');
        EXPECT_EQ(Read(second), secondBefore);
        EXPECT_EQ(Read(first), firstBefore);
        close(down[1]);
        close(up[0]);
        kill(pid, SIGKILL);  // ends the box of a failed case as well
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace
