// The full-screen saver on a screen of two monitors, the right one primary: the room on
// the primary, the other covered black, and everything back as it was afterwards. And on a
// display of two screens: the room on the one DISPLAY names.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/private_display.h"
#include "tests/support/saver_process.h"
#include "tests/support/x_input.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace {

namespace fs = std::filesystem;

struct Region {
    int x, y, width, height;
};

// Pixels of the region that are not pure white and not black: the saver's lettering.
bool HasLettering(Display* display, const Region& r, Window root) {
    XImage* image = XGetImage(display, root, r.x, r.y, unsigned(r.width), unsigned(r.height), AllPlanes, ZPixmap);
    if (!image) return false;
    bool found = false;
    for (int y = 0; y < r.height && !found; ++y) {
        for (int x = 0; x < r.width && !found; ++x) {
            unsigned long p = XGetPixel(image, x, y) & 0xffffff;
            found = ((p >> 16) & 255) > 120 && p != 0xffffff;
        }
    }
    XDestroyImage(image);
    return found;
}

// The colour every pixel of the region has, or -1 when they differ.
long UniformColour(Display* display, const Region& r, Window root) {
    XImage* image = XGetImage(display, root, r.x, r.y, unsigned(r.width), unsigned(r.height), AllPlanes, ZPixmap);
    if (!image) return -1;
    long colour = long(XGetPixel(image, 0, 0) & 0xffffff);
    for (int y = 0; y < r.height && colour >= 0; y += 7) {
        for (int x = 0; x < r.width && colour >= 0; x += 7) {
            if (long(XGetPixel(image, x, y) & 0xffffff) != colour) colour = -1;
        }
    }
    XDestroyImage(image);
    return colour;
}

template <class Condition>
bool PollFor(int seconds, Condition done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
    }
    return true;
}

void AddMonitor(Display* display, const char* name, int x, bool primary, RROutput output) {
    XRRMonitorInfo* m = XRRAllocateMonitor(display, output ? 1 : 0);
    m->name = XInternAtom(display, name, False);
    m->x = x;
    m->width = 1024;
    m->height = 768;
    m->mwidth = 270;
    m->mheight = 200;
    m->primary = primary;
    if (output) m->outputs[0] = output;
    XRRSetMonitor(display, DefaultRootWindow(display), m);
    XRRFreeMonitors(m);
}

TEST(Monitors, TheRoomOnThePrimaryMonitorTheOtherBlackAndBothBackAfterwards) {
    testsupport::PrivateDisplay x;
    ASSERT_TRUE(x.Start("2048x768x24"));
    Display* display = XOpenDisplay(x.name.c_str());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);

    // Two monitors on the one output; they last as long as this connection does.
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, root);
    ASSERT_TRUE(res && res->noutput > 0);
    AddMonitor(display, "LEFT", 0, false, res->outputs[0]);
    AddMonitor(display, "RIGHT", 1024, true, 0);
    XRRFreeScreenResources(res);
    // A white desktop, so that a monitor left uncovered shows.
    XSetWindowBackground(display, root, WhitePixel(display, 0));
    XClearWindow(display, root);
    XSync(display, False);

    const Region left{0, 0, 1024, 768}, right{1024, 0, 1024, 768};
    const Region rightCountdown{1024, 768 - 90, 400, 90}, leftCountdown{0, 768 - 90, 400, 90};
    const fs::path config = fs::temp_directory_path() / ("monitors-" + std::to_string(getpid()));
    fs::remove_all(config);  // a first run: the desktop-size setting
    pid_t saver = testsupport::SpawnSaver({"/s"}, {"DISPLAY=" + x.name, "XDG_CONFIG_HOME=" + config.string()});
    ASSERT_GT(saver, 0);

    EXPECT_TRUE(PollFor(60, [&] { return HasLettering(display, rightCountdown, root); }));
    EXPECT_FALSE(HasLettering(display, leftCountdown, root));
    EXPECT_EQ(UniformColour(display, left, root), 0) << "the other monitor is not covered black";
    EXPECT_NE(UniformColour(display, right, root), 0xffffff);

    kill(saver, SIGTERM);
    EXPECT_EQ(testsupport::ExitStatusWithin(saver, 30000), 1);
    XSync(display, False);
    EXPECT_EQ(UniformColour(display, left, root), 0xffffff);
    EXPECT_EQ(UniformColour(display, right, root), 0xffffff);
    EXPECT_EQ(DisplayWidth(display, 0), 2048);
    XCloseDisplay(display);
    fs::remove_all(config);
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The windows of `owner` (by their _NET_WM_PID) among the children of the root; one that
// goes meanwhile is not counted.
std::vector<Window> WindowsOf(Display* display, Window root, pid_t owner) {
    const XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    std::vector<Window> found;
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) count = 0;
    for (unsigned i = 0; i < count; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success && data && format == 32 && items == 1 &&
            pid_t(*reinterpret_cast<const unsigned long*>(data)) == owner) {
            found.push_back(children[i]);
        }
        if (data) XFree(data);
    }
    if (children) XFree(children);
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

TEST(Monitors, TheRoomOnTheScreenThatDisplayNames) {
    testsupport::PrivateDisplay x;
    ASSERT_TRUE(x.Start("1024x768x24", 2));
    const std::string second = x.name + ".1";
    Display* display = XOpenDisplay(second.c_str());
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(ScreenCount(display), 2);
    const Window first = RootWindow(display, 0), root = RootWindow(display, 1);
    for (int screen : {0, 1}) {  // white, so that the room shows wherever it goes
        XSetWindowBackground(display, RootWindow(display, screen), WhitePixel(display, screen));
        XClearWindow(display, RootWindow(display, screen));
    }
    XSync(display, False);

    const Region whole{0, 0, 1024, 768}, countdown{0, 768 - 90, 400, 90};
    const fs::path config = fs::temp_directory_path() / ("screens-" + std::to_string(getpid()));
    fs::remove_all(config);
    pid_t saver = testsupport::SpawnSaver({"/s"}, {"DISPLAY=" + second, "XDG_CONFIG_HOME=" + config.string()});
    ASSERT_GT(saver, 0);

    EXPECT_TRUE(PollFor(60, [&] { return HasLettering(display, countdown, root); }));
    EXPECT_EQ(WindowsOf(display, root, saver).size(), 1u) << "the saver's window is not on screen 1";
    EXPECT_TRUE(WindowsOf(display, first, saver).empty());
    EXPECT_EQ(UniformColour(display, whole, first), 0xffffff) << "screen 0 was drawn on";

    EXPECT_EQ(testsupport::PressKeyUntilExit(saver, testsupport::kKeyA, second), 1);
    // Xvfb aborts in its own shutdown when the pointer stays on a second screen where a
    // window had hidden it: the pointer goes back to screen 0 first.
    XWarpPointer(display, None, first, 0, 0, 0, 0, 0, 0);
    XSync(display, False);
    XCloseDisplay(display);
    fs::remove_all(config);
}

}  // namespace
