// The room's frame beside a bare frame (clear and swap only) at 1024x768, both on the same
// display and driver in the same run. Needs an X display with GLX (xvfb-run for a headless
// run); set LP_NUM_THREADS to choose llvmpipe's thread count. Besides the rate, each reports
// cpu_ms: the CPU time of all the process's threads (the rasterizer's included) per frame,
// steadier than the rate on a loaded machine and the figure to compare two builds by.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "effects/effects.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "tools/shot_session.h"

namespace {

bool gOpen = false;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times `frame` in the benchmark loop and sets the counters.
template <typename Frame>
void RunFrames(benchmark::State& state, Frame frame) {
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) frame();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000 / double(std::max<int64_t>(state.iterations(), 1)));
}

bool Open(benchmark::State& state) {
    if (gOpen) return true;
    std::string error;
    ShotSession session;
    if (!OpenShotSession(session, 4, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    gOpen = true;
    return true;
}

// Every frame of the camera flight through the real passes; the flight wraps round and
// changes path as in the saver.
void BM_RoomFrame(benchmark::State& state) {
    if (!Open(state)) return;
    RunFrames(state, [] {
        RenderShotFrame();
        glFinish();
    });
}
BENCHMARK(BM_RoomFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The same flight with the 3D passes at the argument's percent of the width and height,
// stretched over the frame (the render-scale setting).
void BM_RoomFrameAtScale(benchmark::State& state) {
    if (!Open(state)) return;
    gRenderer.renderScale = RenderScaleFromPercent(uint32_t(state.range(0)));
    RunFrames(state, [] {
        RenderShotFrame();
        glFinish();
    });
    gRenderer.renderScale = 1.0f;
}
BENCHMARK(BM_RoomFrameAtScale)->Arg(75)->Arg(50)->Arg(40)->Arg(25)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The same flight without updating or drawing particles: the difference to the frame above is
// what the room's effects cost.
void BM_RoomFrameWithoutParticles(benchmark::State& state) {
    if (!Open(state)) return;
    const FramePasses passes = gFramePasses;
    gFramePasses.updateParticles = nullptr;
    gFramePasses.drawParticles = nullptr;
    RunFrames(state, [] {
        RenderShotFrame();
        glFinish();
    });
    gFramePasses = passes;
}
BENCHMARK(BM_RoomFrameWithoutParticles)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The particles of the flight's current moment drawn again and again from the camera, with
// nothing else: what blending the room's effects costs the rasteriser.
void BM_ParticlesDrawnAlone(benchmark::State& state) {
    if (!Open(state)) return;
    for (int frame = 0; frame < 200; ++frame) RenderShotFrame();
    const Camera* camera = CurrentCamera(gScene);
    if (!camera) {
        state.SkipWithError("no camera");
        return;
    }
    ApplyCamera(*camera);
    for (auto _ : state) {
        DrawParticles(gParticleManager);
        glFinish();
    }
    glLoadIdentity();
    state.counters["vertices"] = double(gParticleManager.vertexCount);
}
BENCHMARK(BM_ParticlesDrawnAlone)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_BareFrame(benchmark::State& state) {
    if (!Open(state)) return;
    RunFrames(state, [] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SwapFrame(gRenderer);
        glFinish();
    });
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (gOpen) CloseShotSession();
    benchmark::Shutdown();
    return 0;
}
