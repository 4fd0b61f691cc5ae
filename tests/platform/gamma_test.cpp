/*
 * Checks gamma curves first as plain tables and then on a live X display, where ramps are written
 * to the first CRTC and read back. The display tests start from a known ramp that SetUp writes,
 * change it through the platform calls and compare the display's table with that ramp at the end.
 * Tests in which a process has to die fork a child, learn over a pipe that its change is in place,
 * signal it, and reap the remaining descendants before the final comparison, because a guard
 * process may still be at work.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

// After gtest and our headers: Xlib's macros (None, Bool, Status) would clash with them.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <vector>

namespace {

// ---------------------------------------------------------------------------- ramp tables
TEST(GammaRamp, PowerCurveTable) {
    // The expected values fit 65536 × (i / 256)^exponent, capped at 65535. Exponent 4 at entry 128
    // gives 65536 / 16 = 4096; exponent 0 gives 65536 throughout, entry 0 included, and the cap
    // makes that 65535.
    GammaRamp one = BuildGammaRamp(4.0 - 3);  // the shipped setting 3
    for (int i = 0; i < 256; ++i) EXPECT_EQ(one.red[i], i * 256) << i;
    EXPECT_EQ(BuildGammaRamp(4.0 - 0).green[128], 4096);
    GammaRamp flat = BuildGammaRamp(4.0 - 4);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(flat.blue[i], 65535) << i;
    for (double exponent : {0.25, 1.0, 2.5, 4.0}) EXPECT_EQ(BuildGammaRamp(exponent).red[0], 0);
}

TEST(GammaRamp, EverySettingHasAUsableCurve) {
    // Up to setting 3 the exponent is 4 − setting; from 3 to 4 it falls half as fast, so 3.5 gives
    // 0.75 and 4 gives 0.5. Settings outside 0 to 4 take the nearer end, and NaN gives the neutral
    // 1.0.
    const std::pair<float, double> cases[] = {
        {0, 4.0}, {1, 3.0}, {2.96f, 1.04}, {3, 1.0}, {3.5f, 0.75}, {4, 0.5}, {100, 0.5}, {-1, 4.0}, {NAN, 1.0},
    };
    for (auto [setting, exponent] : cases) EXPECT_NEAR(GammaExponentFor(setting), exponent, 1e-6) << setting;
    // The brightest setting brightens without washing out: dark entries stay dark.
    const GammaRamp brightest = BuildGammaRamp(GammaExponentFor(4));
    EXPECT_EQ(brightest.red[0], 0);
    // With exponent 0.5, entry 16 is a quarter of 65536, or 16384, against a bound of 21845. Entry
    // 128 is about 46341, above the 32768 of a straight ramp.
    EXPECT_LT(brightest.red[16], 65535 / 3);
    EXPECT_GT(brightest.red[128], 128 * 256);
}

TEST(GammaOutputs, OnlyTheOutputsTheWindowCoversChange) {
    // Two monitors side by side, one above them at an offset, and a CRTC that drives nothing.
    const std::vector<ScreenArea> outputs = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {500, -900, 1600, 900}, {}};
    // Edges are exclusive: the first window begins at y 0, exactly where the upper monitor (y −900
    // to 0) ends, so index 2 is not in its list. The empty area at index 3 is never covered, even
    // when no window area is chosen.
    struct Case {
        const char* what;
        ScreenArea window;
        std::vector<size_t> covered;
    } cases[] = {
        {"the first monitor", {0, 0, 1920, 1080}, {0}},
        {"the second monitor", {1920, 0, 1280, 1024}, {1}},
        {"across the first two", {0, 0, 3200, 1080}, {0, 1}},
        {"touching an edge is not covering", {1920, 1080, 100, 100}, {}},
        {"no area chosen: every output that shows anything", {}, {0, 1, 2}},
        {"the one above", {600, -800, 10, 10}, {2}},
    };
    for (const Case& c : cases) EXPECT_EQ(OutputsCovering(outputs, c.window), c.covered) << c.what;
}

TEST(GammaRamp, Measurement) {
    EXPECT_DOUBLE_EQ(MeasureRampExponent(BuildGammaRamp(1.0)), 1.0);
    GammaRamp ramp257;
    // Reaches 65535 at entry 255, where BuildGammaRamp(1.0) stops at 65280; a straight ramp scaled
    // this way must still measure as about 1.
    for (int i = 0; i < 256; ++i) ramp257.red[i] = ramp257.green[i] = ramp257.blue[i] = uint16_t(i * 257);
    EXPECT_NEAR(MeasureRampExponent(ramp257), 1.0, 0.03);
    EXPECT_DOUBLE_EQ(MeasureRampExponent(GammaRamp{}), 1.0);  // an unreadable ramp
    EXPECT_NEAR(MeasureRampExponent(BuildGammaRamp(2.0)), 2.0, 0.01);
}

// ---------------------------------------------------------------------------- the display
// A calibrated-looking curve that no power curve reproduces.
std::vector<uint16_t> CalibratedCurve(int size) {
    std::vector<uint16_t> curve(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        double x = double(i) / (size - 1);
        // Runs from 1200 to 60181, so it fits 16 bits, and it does not start at 0 as a power curve
        // does.
        curve[size_t(i)] = uint16_t(65535 * (x * x * (3 - 2 * x)) * 0.9 + 1200);
    }
    return curve;
}

// Holds the connection, the first CRTC and its table size for one test. googletest builds a new
// fixture for each test, so the calibrated ramp is written afresh whatever the test before left
// behind.
class DisplayGamma : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
        ASSERT_TRUE(res && res->ncrtc > 0);
        // The id is a plain number, so it stays usable after the resource list is freed.
        crtc = res->crtcs[0];
        XRRFreeScreenResources(res);
        size = XRRGetCrtcGammaSize(display, crtc);
        ASSERT_GT(size, 0);
        calibrated = CalibratedCurve(size);
        Write(calibrated);
    }
    void TearDown() override { XCloseDisplay(display); }

    void Write(const std::vector<uint16_t>& curve) {
        XRRCrtcGamma* g = XRRAllocGamma(size);
        for (int i = 0; i < size; ++i) g->red[i] = g->green[i] = g->blue[i] = curve[size_t(i)];
        XRRSetCrtcGamma(display, crtc, g);
        XRRFreeGamma(g);
        // Waits until the server has handled the request, so other connections and processes see
        // the new ramp from here on.
        XSync(display, False);
    }
    std::vector<uint16_t> Read(int channel) {
        XRRCrtcGamma* g = XRRGetCrtcGamma(display, crtc);
        const unsigned short* table = channel == 0 ? g->red : channel == 1 ? g->green : g->blue;
        std::vector<uint16_t> curve(table, table + g->size);
        XRRFreeGamma(g);
        return curve;
    }
    // Compares for exact equality, so the saved table itself has to come back; a curve rebuilt
    // from a measured exponent would not pass.
    void ExpectCalibratedRestored() {
        for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(Read(channel), calibrated) << channel;
    }

    Display* display = nullptr;
    RRCrtc crtc = 0;
    int size = 0;
    std::vector<uint16_t> calibrated;
};

TEST_F(DisplayGamma, ExponentAppliesAndTheExactRampComesBack) {
    SaveDisplayGamma();
    SetGammaExponent(2.0);
    EXPECT_NEAR(MeasureGammaExponent(), 2.0, 0.01);
    // Without this check the final comparison would also pass if nothing had been set.
    EXPECT_NE(Read(0), calibrated);
    RestoreDisplayGamma();
    StopDisplayGuard();
    ExpectCalibratedRestored();
}

// A child that changes the gamma and reports when it has; the test process adopts the
// guard the child leaves behind, so it can wait for it to finish.
pid_t StartChangingChild(bool handleQuitSignals) {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        sigset_t block, empty;
        sigemptyset(&block);
        sigaddset(&block, SIGTERM);
        sigemptyset(&empty);
        if (handleQuitSignals) {
            os::InstallQuitSignals();
            // SIGTERM is held back before the ready byte is sent. One that arrives between the
            // check of gRunMode and sigsuspend stays pending and is delivered inside sigsuspend,
            // which opens the mask and waits in one step. Unblocked, it could be handled just
            // before the wait, and the child would sleep on.
            sigprocmask(SIG_BLOCK, &block, nullptr);
        }
        SaveDisplayGamma();
        SetGammaExponent(0.5);
        (void)!write(ready[1], "x", 1);
        if (handleQuitSignals) {
            while (os::gRunMode != os::RunMode::Quit) sigsuspend(&empty);
            RestoreDisplayGamma();
            // Skips the exit handlers and stdio buffers inherited from the test process.
            _exit(0);
        }
        for (;;) pause();
    }
    // With this end still open here, the read below could not see end of file. After a failed fork
    // the read therefore returns at once and the caller gets −1.
    close(ready[1]);
    char byte;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    return pid;
}

void WaitForAllChildren() {
    // Each call reaps one child, and the loop ends when waitpid returns −1 because none is left.
    // It blocks while a child lives, so one that does not end by itself must be signalled first.
    while (waitpid(-1, nullptr, 0) > 0) {
    }
}

TEST_F(DisplayGamma, RestoredAfterSigterm) {
    pid_t child = StartChangingChild(true);
    ASSERT_GT(child, 0);
    EXPECT_NE(Read(0), calibrated);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    // Exit code 0 shows that the child left through its own restore; death by SIGTERM would fail
    // WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    WaitForAllChildren();
    ExpectCalibratedRestored();
}

TEST_F(DisplayGamma, RestoredByTheGuardWhenTheSaverIsKilled) {
    pid_t child = StartChangingChild(false);
    ASSERT_GT(child, 0);
    EXPECT_NE(Read(0), calibrated);
    // SIGKILL cannot be caught, so the child has no chance to restore anything itself.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    WaitForAllChildren();  // the guard puts the ramp back, then ends
    ExpectCalibratedRestored();
}

// The CRTC's mode and place, as XRandR reports them.
struct CrtcConfig {
    // Mode 0 means that the CRTC is off; ConfigOf also returns it when the CRTC's information
    // cannot be read.
    RRMode mode = 0;
    int x = 0, y = 0;
    bool operator==(const CrtcConfig&) const = default;
};
CrtcConfig ConfigOf(Display* display, RRCrtc crtc) {
    CrtcConfig config;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (XRRCrtcInfo* info = XRRGetCrtcInfo(display, res, crtc)) {
        config = {info->mode, info->x, info->y};
        XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(res);
    return config;
}

TEST_F(DisplayGamma, TheGuardPutsBackAChangedModeWhenTheSaverIsKilled) {
    // The test display has a single mode, so the change is the one it allows: the CRTC off.
    const CrtcConfig original = ConfigOf(display, crtc);
    ASSERT_NE(original.mode, 0u);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        // Started before the mode is touched, while the original configuration is still in force.
        StartDisplayGuard();
        // The connection inherited through fork shares one socket with the parent, and requests
        // from both would get mixed up, so the child opens its own.
        Display* own = XOpenDisplay(nullptr);
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(own, DefaultRootWindow(own));
        const Status off = XRRSetCrtcConfig(own, res, crtc, CurrentTime, 0, 0, 0, RR_Rotate_0, nullptr, 0);
        XRRFreeScreenResources(res);
        XSync(own, False);
        SetGammaExponent(0.5);
        (void)!write(ready[1], off == RRSetConfigSuccess ? "y" : "n", 1);
        for (;;) pause();
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    const CrtcConfig changed = ConfigOf(display, crtc);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    WaitForAllChildren();
    // Skips only after the child has been killed and reaped, so a refusal leaves no process
    // behind.
    if (answer != 'y') GTEST_SKIP() << "the test display refuses to switch its CRTC off";
    EXPECT_EQ(changed.mode, 0u);
    EXPECT_EQ(ConfigOf(display, crtc), original);
    ExpectCalibratedRestored();
}

}  // namespace
