// The display guard after a saver that switched the mode dies without restoring anything,
// on an X server with real modes and ramps that read back as written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/dummy_xorg.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

struct CrtcRecord {
    RRMode mode = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
    std::vector<uint16_t> red, green, blue;
    bool operator==(const CrtcRecord&) const = default;
};

struct DisplayRecord {
    unsigned width = 0, height = 0;  // the screen's
    std::vector<CrtcRecord> crtcs;
    bool operator==(const DisplayRecord&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DisplayRecord& r) {
    out << "screen " << r.width << "x" << r.height;
    for (const CrtcRecord& c : r.crtcs) {
        out << ", crtc mode " << c.mode << " " << c.width << "x" << c.height << "+" << c.x << "+" << c.y
            << " ramp[" << c.red.size() << "] mid " << (c.red.empty() ? 0 : c.red[c.red.size() / 2]);
    }
    return out;
}

DisplayRecord Read(Display* display) {
    DisplayRecord record;
    Window root = 0;
    int x = 0, y = 0;
    unsigned border = 0, depth = 0;
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &record.width, &record.height, &border, &depth);
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    for (int i = 0; res && i < res->ncrtc; ++i) {
        CrtcRecord crtc;
        if (XRRCrtcInfo* info = XRRGetCrtcInfo(display, res, res->crtcs[i])) {
            crtc.mode = info->mode;
            crtc.x = info->x;
            crtc.y = info->y;
            crtc.width = info->width;
            crtc.height = info->height;
            XRRFreeCrtcInfo(info);
        }
        if (XRRCrtcGamma* g = XRRGetCrtcGamma(display, res->crtcs[i])) {
            crtc.red.assign(g->red, g->red + g->size);
            crtc.green.assign(g->green, g->green + g->size);
            crtc.blue.assign(g->blue, g->blue + g->size);
            XRRFreeGamma(g);
        }
        record.crtcs.push_back(crtc);
    }
    if (res) XRRFreeScreenResources(res);
    return record;
}

// A curve on every CRTC that no power curve reproduces: only an exact restore gives it back.
void Calibrate(Display* display) {
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    for (int i = 0; res && i < res->ncrtc; ++i) {
        const int size = XRRGetCrtcGammaSize(display, res->crtcs[i]);
        if (size <= 1) continue;
        XRRCrtcGamma* g = XRRAllocGamma(size);
        for (int j = 0; j < size; ++j) {
            const double x = double(j) / (size - 1);
            g->red[j] = uint16_t(65535 * (x * x * (3 - 2 * x)) * 0.9 + 1200);
            g->green[j] = uint16_t(60000 * x + 900);
            g->blue[j] = uint16_t(65535 * x * x * 0.95);
        }
        XRRSetCrtcGamma(display, res->crtcs[i], g);
        XRRFreeGamma(g);
    }
    if (res) XRRFreeScreenResources(res);
    XSync(display, False);
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child; file >> child;) children.push_back(child);
    return children;
}

// The saver's start-up as far as the display goes: the window at the mode, which starts the
// guard and switches, and the gamma of a dark setting. Then it waits to be killed.
pid_t StartSwitchingSaver(int width, int height) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        gRenderer.bitsPerPixel = 32;
        gRenderer.fullScreen = true;
        gRenderer.window = CreateSaverWindow("Tindervale", width, height);
        SaveDisplayGamma();
        SetGammaExponent(2.0);
        // Dies by the signal itself, as a crash without a handler does (a sanitizer's own
        // handler would turn SIGSEGV into a report and an exit).
        signal(SIGSEGV, SIG_DFL);
        (void)!write(ready[1], gRenderer.window ? "y" : "n", 1);
        for (;;) pause();
    }
    close(ready[1]);
    char answer = 0;
    const bool up = read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
    if (!up && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

class DisplayGuard : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new testsupport::DummyXorg;
        if (server->Start()) setenv("DISPLAY", server->name.c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (server->name.empty()) GTEST_SKIP() << server->failure;
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        Calibrate(display);
        before = Read(display);
        ASSERT_FALSE(before.crtcs.empty());
        ASSERT_EQ(before.width, 1024u);
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    static testsupport::DummyXorg* server;
    Display* display = nullptr;
    DisplayRecord before;
};
testsupport::DummyXorg* DisplayGuard::server = nullptr;

TEST_F(DisplayGuard, ModeScreenSizeAndRampsComeBackAfterTheSaverDies) {
    struct Case {
        int width, height, signal;
    };
    const Case cases[] = {
        {800, 600, SIGKILL}, {800, 600, SIGSEGV}, {1280, 1024, SIGKILL}, {1280, 1024, SIGSEGV},
        {800, 600, SIGKILL}, {1280, 1024, SIGSEGV},  // and once more: each run starts from the last
    };
    prctl(PR_SET_CHILD_SUBREAPER, 1);  // the guard outlives the saver and is ours to wait for
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " then signal " +
                     std::to_string(c.signal));
        const pid_t saver = StartSwitchingSaver(c.width, c.height);
        ASSERT_GT(saver, 0);
        const DisplayRecord during = Read(display);
        EXPECT_EQ(during.crtcs[0].width, unsigned(c.width)) << "the mode did not switch: " << during;
        EXPECT_NE(during, before);
        const std::vector<pid_t> guards = ChildrenOf(saver);
        EXPECT_EQ(guards.size(), 1u);
        kill(saver, c.signal);
        int status = 0;
        waitpid(saver, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal);
        for (pid_t guard : guards) {
            int guardStatus = -1;
            waitpid(guard, &guardStatus, 0);
            EXPECT_TRUE(WIFEXITED(guardStatus) && WEXITSTATUS(guardStatus) == 0);
        }
        EXPECT_EQ(Read(display), before);
        Calibrate(display);  // a failed case must not spoil the next
    }
}

}  // namespace
