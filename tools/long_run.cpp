// The long run: the saver's own loading and main loop driven by a frame clock that moves
// exactly one frame (1/55 s) per frame drawn, as fast as the machine draws, for the
// equivalent of HOURS hours. Local time starts at START (UTC, default 24 December 06:00, so
// the run crosses midnight and Christmas) and moves with the frame clock. Every sampled hour
// prints the resident memory and the counters below; the end compares memory over the second
// half of the run with its growth slack and says which counters stopped or ran away.
//   long-run [HOURS=60] [SAMPLE_HOURS=1] [START=2026-12-24T06:00] [DRAW_EVERY=1]
// Run it on a small virtual screen (scripts/long-run does): the frames are what is timed.
// With DRAW_EVERY above 1, one frame in that many is drawn in full; see FrameDrawn.
#include <GL/glew.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "archive/archive.h"
#include "effects/effects.h"
#include "models/models.h"
#include "overlay/overlay.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "settings/settings.h"
#include "textures/textures.h"

namespace {

constexpr int64_t kFrequency = 1'000'000'000;  // counter units per second
constexpr int64_t kFramesPerSecond = 55;

int64_t gFrames = 0;     // frames drawn since the main loop started
int64_t gLastFrame = 0;  // when the run ends
int64_t gSampleEvery = 0;
std::time_t gStart = 0;

// ---------------------------------------------------------------------------- the clocks
int64_t Nanoseconds() { return gFrames * kFrequency / kFramesPerSecond; }
bool ReadCounter(int64_t* out) {
    *out = Nanoseconds();
    return true;
}
int64_t CounterFrequency() { return kFrequency; }
uint32_t TickCount() { return uint32_t(Nanoseconds() / 1'000'000); }
const os::ClockSource kFrameClock{ReadCounter, CounterFrequency, TickCount};

os::SystemTime FrameLocalTime() {
    const int64_t ms = Nanoseconds() / 1'000'000;
    const std::time_t t = gStart + std::time_t(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return os::ToSystemTime(tm, uint16_t(ms % 1000));
}

// ---------------------------------------------------------------------------- frames not drawn
// In software nearly all of a frame's time goes on pushing the meshes' triangles through the
// rasterizer, and a weekend of frames drawn in full takes two days. A frame not drawn runs
// exactly as a drawn one (camera, key tracks, visibility and its queries, animation, emitters
// spawned, particles moved and their quads written); only what changes no state of ours is
// left out: the meshes' and particles' own draw calls and the swap, stopped here at their
// entry points, and the overlay (CountFrame); the pointer is asked of the server only on
// frames drawn (XQueryPointer below). The queries then see an empty depth buffer, so more of
// the room counts as visible, never less.
int64_t gDrawEvery = 1;
bool FrameDrawn() { return gFrames % gDrawEvery == 0; }

template <typename Function>
Function RealEntry(const char* name) {
    static_assert(sizeof(Function) == sizeof(void*));
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    using Draw = void(GLAPIENTRY*)(GLenum, GLint, GLsizei);
    static const Draw real = RealEntry<Draw>("glDrawArrays");
    if (real && FrameDrawn()) real(mode, first, count);
}

extern "C" void GLAPIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    using Draw = void(GLAPIENTRY*)(GLenum, GLsizei, GLenum, const void*);
    static const Draw real = RealEntry<Draw>("glDrawElements");
    if (real && FrameDrawn()) real(mode, count, type, indices);
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const Swap real = RealEntry<Swap>("SDL_GL_SwapWindow");
    if (real && FrameDrawn()) real(window);
}

// The saver asks the X server for the pointer's buttons every frame, a round trip that costs
// a frame not drawn more than the rest of its work. Nothing moves the pointer of the run's
// private screen, so the server's last answer stands in on those frames.
extern "C" Bool XQueryPointer(Display* display, Window window, Window* root, Window* child, int* rootX,
                              int* rootY, int* winX, int* winY, unsigned* mask) {
    using Query = Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned*);
    static const Query real = RealEntry<Query>("XQueryPointer");
    struct Answer {
        Bool ok = False;
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned mask = 0;
    };
    static Answer last;
    static bool asked = false;
    if (!real) return False;
    if (FrameDrawn() || !asked) {
        last.ok = real(display, window, &last.root, &last.child, &last.rootX, &last.rootY, &last.winX, &last.winY,
                       &last.mask);
        asked = true;
    }
    *root = last.root;
    *child = last.child;
    *rootX = last.rootX;
    *rootY = last.rootY;
    *winX = last.winX;
    *winY = last.winY;
    *mask = last.mask;
    return last.ok;
}

namespace {

// ---------------------------------------------------------------------------- what is watched
long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// One watched value: one that must change between samples (an animation or a clock) is
// reported when it freezes; one that must keep its first sampled value (what loading made)
// when it changes; any value beyond its bound when it gets there.
enum class Expect { Moves, Steady, Free };
struct Counter {
    const char* name;
    double (*read)();
    Expect expect;
    double bound;  // |value| at most this; 0 for none
};

// A group's own live count is of its emitters; each emitter counts its live particles.
double LiveParticles() {
    double n = 0;
    for (const EmitterGroup& g : gParticleManager.groups)
        for (const auto& e : g.emitters) n += e->liveCount;
    return n;
}
double Emitters() {
    double n = 0;
    for (const EmitterGroup& g : gParticleManager.groups) n += double(g.emitters.size());
    return n;
}

// Camera path changes: counted whenever the current path differs from the last frame's.
int32_t gLastCamera = -2;
int64_t gCameraChanges = 0;
void WatchCamera() {
    if (gScene.currentCamera != gLastCamera) ++gCameraChanges;
    gLastCamera = gScene.currentCamera;
}

// A new watched value is one line here with its reader.
const Counter kCounters[] = {
    {"frames", [] { return double(gFrames); }, Expect::Moves, 0},
    {"dt", [] { return double(gRenderer.clock.dt); }, Expect::Free, 2},
    {"fps", [] { return double(gRenderer.clock.fps); }, Expect::Free, 0},
    {"fadeTimer", [] { return double(gRenderer.fadeTimer); }, Expect::Moves, 0},
    {"fadeAlpha", [] { return double(gRenderer.fadeAlpha); }, Expect::Free, 0},
    {"transitionAlpha", [] { return double(gTransitionAlpha); }, Expect::Free, 0},
    {"countdownSeconds", [] { return double(gLocalClock.secondsLeft + 60 * (gLocalClock.minutesLeft + 60 * (gLocalClock.hoursLeft + 24 * gLocalClock.daysLeft))); }, Expect::Free, 0},
    {"localSecond", [] { return double((gLocalClock.now.hour * 60 + gLocalClock.now.minute) * 60 + gLocalClock.now.second); }, Expect::Moves, 0},
    // What malloc has handed out and not had back: growth here is ours (or a library's
    // allocations through us); growth of the resident size alone is the allocator or the driver.
    {"heapKb", [] { const struct mallinfo2 m = mallinfo2(); return double(m.uordblks + m.hblkhd) / 1024; }, Expect::Free, 0},
    {"particles", LiveParticles, Expect::Free, 0},
    {"emitters", Emitters, Expect::Free, 0},
    {"cameraChanges", [] { return double(gCameraChanges); }, Expect::Moves, 0},
    {"cameraPhase", [] { return double(gCameraPathPhase); }, Expect::Free, 1.5},
    {"trainParameter", [] { return double(gTrainParameter); }, Expect::Moves, 0},
    {"textures", [] { return double(gTextureManager.textures.size()); }, Expect::Steady, 0},
    {"quadQueueCapacity", [] { return double(gRenderer.quadQueue.capacity()); }, Expect::Steady, 0},
};
constexpr size_t kCounterCount = sizeof kCounters / sizeof kCounters[0];

struct Sample {
    double hours;
    long rssKb;
    double values[kCounterCount];
};
std::vector<Sample> gSamples;

void TakeSample() {
    Sample s{double(gFrames) / (kFramesPerSecond * 3600.0), ResidentKilobytes(), {}};
    for (size_t i = 0; i < kCounterCount; ++i) s.values[i] = kCounters[i].read();
    gSamples.push_back(s);
    std::printf("%8.2f h  rss %7ld kB", s.hours, s.rssKb);
    for (size_t i = 0; i < kCounterCount; ++i) std::printf("  %s %.6g", kCounters[i].name, s.values[i]);
    std::printf("\n");
    std::fflush(stdout);
}

// Runs in the overlay's place in every frame: draws it when the frame is drawn (it only
// draws; each of its letters is a draw call of its own), counts the frame, samples, and
// ends the run.
void (*gDrawOverlay)() = nullptr;
void CountFrame() {
    if (gDrawOverlay && FrameDrawn()) gDrawOverlay();
    WatchCamera();
    ++gFrames;
    if (gFrames % gSampleEvery == 0) TakeSample();
    if (gFrames >= gLastFrame) os::gRunMode = os::RunMode::Quit;
}

int Report() {
    if (gSamples.size() < 2) {
        std::printf("long run: %zu sample(s), too few to judge; sample at least twice\n", gSamples.size());
        return 1;
    }
    const Sample& first = gSamples.front();
    const Sample& middle = gSamples[gSamples.size() / 2];
    const Sample& last = gSamples.back();
    std::printf("\nrss: %ld kB at %.2f h, %ld kB at %.2f h, %ld kB at %.2f h\n", first.rssKb,
                first.hours, middle.rssKb, middle.hours, last.rssKb, last.hours);
    int problems = 0;
    // Flat: over the run's second half, and at the least from an hour of frames on (every
    // camera path flown, every texture loaded), nothing may keep growing; 4 MiB of slack for
    // the allocator and the driver's caches. The settling before it may take a few hours of
    // frames; a leak keeps growing through the second half too.
    const double settledHours = std::max(1.0, last.hours / 2);
    auto settled = std::find_if(gSamples.begin(), gSamples.end(), [&](const Sample& s) { return s.hours >= settledHours; });
    if (settled == gSamples.end()) settled = gSamples.begin();
    if (last.rssKb - settled->rssKb > 4096) {
        std::printf("memory grew by %ld kB after %.2f h\n", last.rssKb - settled->rssKb, settled->hours);
        ++problems;
    }
    for (size_t i = 0; i < kCounterCount; ++i) {
        const Counter& c = kCounters[i];
        const double before = gSamples[gSamples.size() - 2].values[i], now = last.values[i];
        if (c.expect == Expect::Moves && before == now) {
            std::printf("%s is frozen at %.9g\n", c.name, now);
            ++problems;
        }
        if (c.expect == Expect::Steady && first.values[i] != now) {
            std::printf("%s went from %.9g to %.9g\n", c.name, first.values[i], now);
            ++problems;
        }
        if (c.bound > 0 && !(std::fabs(now) <= c.bound)) {
            std::printf("%s is %.9g, beyond %g\n", c.name, now, c.bound);
            ++problems;
        }
        if (!std::isfinite(now)) {
            std::printf("%s is not finite\n", c.name);
            ++problems;
        }
    }
    std::printf(problems ? "long run: %d problem(s)\n" : "long run: memory flat, nothing frozen\n", problems);
    return problems ? 1 : 0;
}

std::time_t ParseStart(const char* text) {
    std::tm tm{};
    if (!strptime(text, "%Y-%m-%dT%H:%M", &tm)) return 0;
    return timegm(&tm);
}

}  // namespace

int main(int argc, char** argv) {
    const double hours = argc > 1 ? std::atof(argv[1]) : 60;
    const double sampleHours = argc > 2 ? std::atof(argv[2]) : 1;
    gStart = ParseStart(argc > 3 ? argv[3] : "2026-12-24T06:00");
    gDrawEvery = argc > 4 ? std::atoll(argv[4]) : 1;
    if (!(hours > 0) || !(sampleHours > 0) || gStart == 0 || gDrawEvery < 1) {
        std::fprintf(stderr, "usage: long-run [HOURS=60] [SAMPLE_HOURS=1] [START=2026-12-24T06:00] [DRAW_EVERY=1]\n");
        return 2;
    }
    gLastFrame = int64_t(hours * 3600 * kFramesPerSecond);
    gSampleEvery = std::max<int64_t>(1, int64_t(sampleHours * 3600 * kFramesPerSecond));
    // SIGTERM, SIGINT or SIGHUP end the run early with its report so far.
    os::InstallQuitSignals();
    os::SetClockSource(&kFrameClock);
    os::SetLocalTimeSource(FrameLocalTime);

    // The saver's start-up, without the music (no sound device here) and at the desktop size.
    ParseEmbeddedDefaults();
    LoadDefaults(gSettings);
    // The frame clock here moves a whole frame per frame whatever the frame took, which the
    // automatic scale would read as frames too slow for the display: the whole window.
    gSettings.renderScalePercent = 100;
    gSettings.musicEnabled = 0;
    gSettings.exitOnMouseMove = 0;
    gSettings.useDesktopMode = 1;
    gSettings.currentMode = kDesktopMode;
    const os::ScreenSize screen = os::PrimaryScreenSize();
    gSettings.videoModes[kDesktopMode] = {screen.width, screen.height, 32};
    OpenAssetPack();
    os::gRunMode = os::RunMode::Saver;

    const VideoMode& mode = SelectedVideoMode(gSettings);
    gRenderer.width = mode.width;
    gRenderer.height = mode.height;
    gRenderer.bitsPerPixel = mode.bitsPerPixel;
    gRenderer.fullScreen = true;
    gRenderer.window = CreateSaverWindow("Tindervale", mode.width, mode.height);
    if (!gRenderer.window) {
        std::fprintf(stderr, "long-run: no window\n");
        return 2;
    }
    LoadSequence();
    gDrawOverlay = gFramePasses.drawOverlay;
    gFramePasses.drawOverlay = CountFrame;
    std::printf("long run: %g h of frames at %lld/s, one in %lld drawn in full, %dx%d, loaded with rss %ld kB\n",
                hours, static_cast<long long>(kFramesPerSecond), static_cast<long long>(gDrawEvery),
                mode.width, mode.height, ResidentKilobytes());
    RunMainLoop();
    if (gFrames % gSampleEvery != 0) TakeSample();  // where a stop found it
    if (gFrames < gLastFrame) std::printf("long run: stopped at %.2f h\n", gSamples.empty() ? 0 : gSamples.back().hours);
    ShutdownSaver();
    return Report();
}
