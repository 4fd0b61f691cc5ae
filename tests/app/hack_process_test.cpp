// The real saver run as a screensaver daemon runs it: in a window the test makes and hands
// over, ended by the window's destruction or by SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/saver_process.h"
#include "tests/support/x_input.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrandr.h>

namespace {

using testsupport::ExitStatusWithin;
using testsupport::SpawnHack;

// Whether the frame-rate digits, which sit in the top-left corner of every frame, are
// drawn in the rows they take at the window's current size.
bool DigitsInTopLeft(Display* display, Window window, int width, int height) {
    const int top = height * 45 / 1000, rows = height * 2 / 100 + 1, columns = width * 12 / 100;
    XImage* image = XGetImage(display, window, 0, top, unsigned(columns), unsigned(rows), AllPlanes, ZPixmap);
    if (!image) return false;
    bool found = false;
    for (int y = 0; y < rows && !found; ++y) {
        for (int x = 0; x < columns && !found; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            found = ((p >> 16) & 255) > 60;  // the golden lettering, through the gamma below
        }
    }
    XDestroyImage(image);
    return found;
}

// Polls the window until the digits show at its size; false after the bound.
bool WaitForFrame(Display* display, Window window, int width, int height) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (DigitsInTopLeft(display, window, width, height)) return true;
        XSync(display, False);
    }
    return false;
}

struct DisplayState {
    int width = 0, height = 0;
    std::vector<uint16_t> ramp;
    bool operator==(const DisplayState&) const = default;
};

DisplayState ReadDisplay(Display* display) {
    DisplayState state;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!res || res->ncrtc == 0) return state;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, res, res->crtcs[0]);
    state.width = int(crtc->width);
    state.height = int(crtc->height);
    XRRFreeCrtcInfo(crtc);
    if (XRRCrtcGamma* g = XRRGetCrtcGamma(display, res->crtcs[0])) {
        state.ramp.assign(g->red, g->red + g->size);
        XRRFreeGamma(g);
    }
    XRRFreeScreenResources(res);
    return state;
}

std::string Hex(Window w) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", w);
    return text;
}

class HackProcess : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        before = ReadDisplay(display);
        NewWindow();
    }
    // A fresh black window: one that a finished run drew into still shows its last frame.
    void NewWindow() {
        if (window) XDestroyWindow(display, window);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 320, 240, 0, 0, 0);
        // Kept off screen by the server: windows of tests running beside this one cannot
        // cover the pixels read back.
        XCompositeRedirectWindow(display, window, CompositeRedirectAutomatic);
        XMapRaised(display, window);
        XSync(display, False);
    }
    void TearDown() override {
        if (window) XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    // Starts the hack with the frame rate on and a gamma setting that would darken the
    // display if it were applied there; true once its first frame shows.
    bool Start(std::vector<std::string> args, std::vector<std::string> environment = {}) {
        args.insert(args.end(), {"-fps", "-gamma", "2"});
        environment.push_back("XSCREENSAVER_WINDOW=");  // none unless the case sets one
        pid = SpawnHack(args, environment);
        return pid > 0 && WaitForFrame(display, window, 320, 240);
    }
    void EndBySigterm() {
        kill(pid, SIGTERM);
        EXPECT_EQ(ExitStatusWithin(pid, 30000), 0);
    }
    void EndByDestroyingTheWindow() {
        XDestroyWindow(display, window);
        XSync(display, False);
        window = 0;
        EXPECT_EQ(ExitStatusWithin(pid, 30000), 0);
    }

    Display* display = nullptr;
    DisplayState before;
    Window window = 0;
    pid_t pid = -1;
};

TEST_F(HackProcess, HexIdFollowsAResizeIgnoresInputAndEndsWithTheWindow) {
    ASSERT_TRUE(Start({"-window-id", Hex(window)}));
    EXPECT_EQ(ReadDisplay(display), before);

    // Input and a large pointer movement are the host's business.
    testsupport::MovePointer(150, 150);
    testsupport::PressKey(testsupport::kKeyA);
    testsupport::SetLeftButton(true);
    testsupport::SetLeftButton(false);
    testsupport::MovePointer(900, 700);

    XResizeWindow(display, window, 640, 480);
    XSync(display, False);
    EXPECT_TRUE(WaitForFrame(display, window, 640, 480));
    EndByDestroyingTheWindow();
    EXPECT_EQ(ReadDisplay(display), before);
}

TEST_F(HackProcess, DecimalIdEndsOnSigterm) {
    ASSERT_TRUE(Start({"-window-id", std::to_string(window)}));
    EndBySigterm();
    EXPECT_EQ(ReadDisplay(display), before);
}

TEST_F(HackProcess, TheDaemonsVariableAloneAndWithRoot) {
    ASSERT_TRUE(Start({}, {"XSCREENSAVER_WINDOW=" + Hex(window)}));
    EndBySigterm();

    NewWindow();
    ASSERT_TRUE(Start({"--root"}, {"XSCREENSAVER_WINDOW=" + std::to_string(window)}));
    EndByDestroyingTheWindow();
    EXPECT_EQ(ReadDisplay(display), before);
}

TEST_F(HackProcess, AWindowThatDoesNotExistEndsWithStatusOne) {
    pid = SpawnHack({"-window-id", "0x7ffffff"});
    EXPECT_EQ(ExitStatusWithin(pid, 30000), 1);
    pid = SpawnHack({"-window-id", "twelve"});
    EXPECT_EQ(ExitStatusWithin(pid, 30000), 1);
}

// A command line of the kind daemons keep for other hacks: the display named by -display
// (the environment's is wrong), the window where -geometry puts it, the ignored words taken.
TEST_F(HackProcess, OtherHacksWordsRunAndGeometryPlacesTheWindow) {
    const char* real = std::getenv("DISPLAY");
    ASSERT_NE(real, nullptr);
    // Found by its owner: other test programs' windows come and go on the same display.
    testsupport::WindowWatch watch;
    pid = SpawnHack({"-window", "-display", real, "-geometry", "200x150+30+40", "-delay", "20000", "-visual",
                     "default", "-install", "-mono", "-pair", "-no-music"},
                    {"DISPLAY=:99999", "XSCREENSAVER_WINDOW="});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(watch.WaitForMappedWindow(pid, 60000)) << "the hack made no window";
    const Window own = watch.mappedWindow();
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(display, own, &a));
    EXPECT_EQ(a.width, 200);
    EXPECT_EQ(a.height, 150);
    EXPECT_EQ(a.x, 30);  // no window manager on the test display moves it
    EXPECT_EQ(a.y, 40);
    EndBySigterm();
}

TEST_F(HackProcess, HelpAndVersionEndAtOnceWithoutADisplayAndABadWordWithStatusOne) {
    for (const char* word : {"--help", "-help", "-h", "--version"}) {
        pid = SpawnHack({word}, {"DISPLAY="});
        EXPECT_EQ(ExitStatusWithin(pid, 30000), 0) << word;
    }
    pid = SpawnHack({"-root", "-bogus"}, {"DISPLAY="});
    EXPECT_EQ(ExitStatusWithin(pid, 30000), 1);
    pid = SpawnHack({"--bogus"}, {"DISPLAY="});
    EXPECT_EQ(ExitStatusWithin(pid, 30000), 1);
}

}  // namespace
