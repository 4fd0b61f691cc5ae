// A window the test makes, handed over as a daemon would hand over its own.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/platform.h"
#include "settings/settings.h"

// After gtest and our headers: Xlib's macros (None, Bool, Status) would clash with them.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrandr.h>

namespace {

Display* gTest = nullptr;  // the test's own connection, standing in for the host

using Rgb = std::array<int, 3>;

Rgb PixelAt(Window window, int x, int y) {
    XImage* image = XGetImage(gTest, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return {-1, -1, -1};
    unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}

// The four corners and the centre of a width x height window.
std::vector<Rgb> Probe(Window window, int width, int height) {
    return {PixelAt(window, 0, 0), PixelAt(window, width - 1, 0), PixelAt(window, 0, height - 1),
            PixelAt(window, width - 1, height - 1), PixelAt(window, width / 2, height / 2)};
}

// The frame reaches the window through the saver's own connection, and the server takes the
// requests of two clients in no set order: a round trip on that connection before the test's
// reads the pixels back.
void DrawFlat(float grey) {
    glClearColor(grey, grey * 0.5f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SwapFrame(gRenderer);
    glFinish();
    XSync(glXGetCurrentDisplay(), False);
}

std::vector<uint16_t> RampOfFirstCrtc() {
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(gTest, DefaultRootWindow(gTest));
    std::vector<uint16_t> ramp;
    if (res && res->ncrtc > 0) {
        if (XRRCrtcGamma* g = XRRGetCrtcGamma(gTest, res->crtcs[0])) {
            ramp.assign(g->red, g->red + g->size);
            XRRFreeGamma(g);
        }
    }
    if (res) XRRFreeScreenResources(res);
    return ramp;
}

// Runs the loop's event step until the condition holds; every swap is a round trip, so the
// host's events have reached us within a few steps.
template <class Condition>
bool PumpUntil(Condition done) {
    for (int step = 0; step < 500 && !done(); ++step) {
        PumpHostWindow(gRenderer);
        DrawFlat(0);
    }
    return done();
}

class HostWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        gTest = XOpenDisplay(nullptr);
        ASSERT_NE(gTest, nullptr);
        rampBefore = RampOfFirstCrtc();
        window = XCreateSimpleWindow(gTest, DefaultRootWindow(gTest), 0, 0, 320, 240, 0, 0, 0);
        // Kept off screen by the server, so that windows of tests running beside this one
        // cannot cover the pixels read back.
        XCompositeRedirectWindow(gTest, window, CompositeRedirectAutomatic);
        XMapRaised(gTest, window);
        XSync(gTest, False);
        gSettings.gamma = 1;  // would darken the whole display if it were applied there
        ASSERT_TRUE(OpenHostWindow(gRenderer, window));
        StartOpenGl(gRenderer);
    }
    static void TearDownTestSuite() {
        CloseHostWindow(gRenderer);
        XCloseDisplay(gTest);
    }
    static inline Window window = 0;
    static inline std::vector<uint16_t> rampBefore;
};

TEST_F(HostWindowTest, TheFrameFillsTheWindowAtItsSizeAndTheDisplayGammaStays) {
    EXPECT_EQ(gRenderer.hostWindow, window);
    EXPECT_EQ(gRenderer.width, 320);
    EXPECT_EQ(gRenderer.height, 240);
    EXPECT_EQ(gRenderer.snapshotSize, 256);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);

    SetWindowGammaExponent(1.0);
    DrawFlat(1);
    for (const Rgb& p : Probe(window, 320, 240)) EXPECT_EQ(p, (Rgb{255, 128, 0}));
    EXPECT_EQ(RampOfFirstCrtc(), rampBefore);
}

TEST_F(HostWindowTest, GammaChangesTheWindowsPixelsOnly) {
    // Setting 1 is the exponent 3: a half-bright channel drops to an eighth, and full
    // brightness follows the same curve as the display ramp would.
    SetWindowGammaExponent(4.0 - gSettings.gamma);
    DrawFlat(1);
    const int full = BuildGammaRamp(3.0).red[255] >> 8;
    for (const Rgb& p : Probe(window, 320, 240)) {
        EXPECT_NEAR(p[0], full, 1);
        EXPECT_NEAR(p[1], 32, 2);
    }
    SetWindowGammaExponent(1.0);
    EXPECT_EQ(RampOfFirstCrtc(), rampBefore);
}

TEST_F(HostWindowTest, AResizeByTheHostIsFollowed) {
    XResizeWindow(gTest, window, 800, 600);
    XSync(gTest, False);
    ASSERT_TRUE(PumpUntil([] { return gRenderer.width == 800 && gRenderer.height == 600; }));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    EXPECT_EQ(gRenderer.snapshotSize, 512);
    DrawFlat(1);
    for (const Rgb& p : Probe(window, 800, 600)) EXPECT_EQ(p, (Rgb{255, 128, 0}));
}

TEST_F(HostWindowTest, InputAndMouseMovementLeaveItRunning) {
    gSettings.exitOnMouseMove = 1;
    os::gRunMode = os::RunMode::Saver;
    gRenderer.cursorPrevious = {0, 0};
    XWarpPointer(gTest, 0, DefaultRootWindow(gTest), 0, 0, 0, 0, 500, 500);
    XSync(gTest, False);
    RunFrameTiming(gRenderer);
    gRenderer.quadQueue.clear();
    EXPECT_EQ(os::gRunMode, os::RunMode::Saver);
    // Nothing is grabbed: the host can take the keyboard and pointer at any time.
    EXPECT_EQ(XGrabKeyboard(gTest, DefaultRootWindow(gTest), False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    EXPECT_EQ(XGrabPointer(gTest, DefaultRootWindow(gTest), False, 0, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime), GrabSuccess);
    XUngrabKeyboard(gTest, CurrentTime);
    XUngrabPointer(gTest, CurrentTime);
    gSettings.exitOnMouseMove = 0;
}

TEST_F(HostWindowTest, TheWindowGoingAwayEndsTheRunWithoutAnXError) {
    os::gRunMode = os::RunMode::Saver;
    XDestroyWindow(gTest, window);
    XSync(gTest, False);
    // The frame's swap reads the host's events first and leaves a window that is gone alone.
    SwapFrame(gRenderer);
    EXPECT_TRUE(PumpUntil([] { return os::gRunMode == os::RunMode::Quit; }));
}

TEST(HostWindow, AWindowThatDoesNotExistIsRefused) {
    Renderer renderer;
    EXPECT_FALSE(OpenHostWindow(renderer, 0x7ffffff));
    EXPECT_EQ(renderer.hostWindow, 0u);
}

}  // namespace
