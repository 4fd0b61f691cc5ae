// The full-screen saver on a screen of two monitors, the right one primary: the room on
// the primary, the other covered black, and everything back as it was afterwards.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/private_display.h"
#include "tests/support/saver_process.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace {

namespace fs = std::filesystem;

struct Region {
    int x, y, width, height;
};

// Pixels of the region that are not pure white and not black: the saver's lettering.
bool HasLettering(Display* display, const Region& r) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), r.x, r.y, unsigned(r.width),
                              unsigned(r.height), AllPlanes, ZPixmap);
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
long UniformColour(Display* display, const Region& r) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), r.x, r.y, unsigned(r.width),
                              unsigned(r.height), AllPlanes, ZPixmap);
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

    EXPECT_TRUE(PollFor(60, [&] { return HasLettering(display, rightCountdown); }));
    EXPECT_FALSE(HasLettering(display, leftCountdown));
    EXPECT_EQ(UniformColour(display, left), 0) << "the other monitor is not covered black";
    EXPECT_NE(UniformColour(display, right), 0xffffff);

    kill(saver, SIGTERM);
    EXPECT_EQ(testsupport::ExitStatusWithin(saver, 30000), 1);
    XSync(display, False);
    EXPECT_EQ(UniformColour(display, left), 0xffffff);
    EXPECT_EQ(UniformColour(display, right), 0xffffff);
    EXPECT_EQ(DisplayWidth(display, 0), 2048);
    XCloseDisplay(display);
    fs::remove_all(config);
}

}  // namespace
