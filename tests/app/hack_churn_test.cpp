// A daemon may destroy its window at any moment, the first instants of the hack's start-up
// and loading included: the hack must end by itself, with status 0, every time.
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/saver_process.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string Hex(Window w) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", w);
    return text;
}

struct HackRun {
    Window window = 0;
    pid_t pid = -1;
    int pidfd = -1;
    int destroyAtMs = 0;
    bool endedEarly = false;
    std::string errors;  // the file of its standard error
};

std::string ErrorFile(size_t slot) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/churn-" + std::to_string(getpid()) + "-" + std::to_string(slot);
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The cycles and the seed of their moments can be set for a longer hunt:
// TV_CHURN_CYCLES, TV_CHURN_SEED.
int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

TEST(HackChurn, TheHostWindowDestroyedAtRandomMomentsOfTheFirstThreeSeconds) {
    const int cycles = EnvInt("TV_CHURN_CYCLES", 200);
    const unsigned seed = unsigned(EnvInt("TV_CHURN_SEED", 33));
    // Hacks started side by side, each in its own window: two a core, at most eight, so that
    // on a small machine most still take their window over before it goes.
    cpu_set_t cpus;
    const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
    const int kAtOnce = std::clamp(cores * 2, 2, 8);
    constexpr int kWindowMs = 3000;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    std::mt19937 random(seed);
    // Half of the moments in the first half second, where start-up and the first loading
    // steps are; the rest over the whole span.
    std::uniform_int_distribution<int> early(0, 500), anywhere(0, kWindowMs);
    int failures = 0, gone = 0;
    for (int done = 0; done < cycles;) {
        std::vector<HackRun> runs(size_t(std::min(kAtOnce, cycles - done)));
        const Clock::time_point start = Clock::now();
        for (size_t i = 0; i < runs.size(); ++i) {
            HackRun& r = runs[i];
            r.window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 48, 0, 0, 0);
            XCompositeRedirectWindow(display, r.window, CompositeRedirectAutomatic);
            XMapWindow(display, r.window);
            XSync(display, False);
            r.destroyAtMs = (done + int(i)) % 2 ? early(random) : anywhere(random);
            r.errors = ErrorFile(i);
            r.pid = testsupport::SpawnHackWithErrors({"-window-id", Hex(r.window), "-no-music"},
                                                     {"XSCREENSAVER_WINDOW="}, r.errors);
            ASSERT_GT(r.pid, 0);
            r.pidfd = int(syscall(SYS_pidfd_open, r.pid, 0));
        }
        std::vector<size_t> order(runs.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return runs[a].destroyAtMs < runs[b].destroyAtMs; });
        for (size_t i : order) {
            HackRun& r = runs[i];
            // Until the window's moment; a hack that ends before it has failed on its own.
            const auto left = std::chrono::milliseconds(r.destroyAtMs) - (Clock::now() - start);
            const int leftMs = int(std::max<long>(0, long(std::chrono::duration_cast<std::chrono::milliseconds>(left).count())));
            pollfd p{r.pidfd, POLLIN, 0};
            if (r.pidfd >= 0 && poll(&p, 1, leftMs) > 0) r.endedEarly = true;
            XDestroyWindow(display, r.window);
            XSync(display, False);
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            HackRun& r = runs[i];
            const int status = testsupport::ExitStatusWithin(r.pid, 60000);
            if (r.pidfd >= 0) close(r.pidfd);
            const std::string errors = ReadAll(r.errors);
            std::remove(r.errors.c_str());
            // A window destroyed before the hack first asked for it is a window that is not
            // there: status 1, with that said.
            const bool notThere = status == 1 && errors.find("there is no such window") != std::string::npos &&
                                  std::count(errors.begin(), errors.end(), '\n') == 1;
            if (notThere) ++gone;
            if ((status != 0 && !notThere) || r.endedEarly) {
                ++failures;
                ADD_FAILURE() << "cycle " << done + int(i) << ": window destroyed at " << r.destroyAtMs << " ms: "
                              << (status == -1 ? std::string("still running a minute later")
                                               : "status " + std::to_string(status))
                              << (r.endedEarly ? ", ended before the window went" : "") << "\n" << errors;
            }
        }
        done += int(runs.size());
    }
    std::printf("churn: %d cycles, %d failed, %d destroyed before the hack looked at the window\n", cycles,
                failures, gone);
    XCloseDisplay(display);
}

}  // namespace
