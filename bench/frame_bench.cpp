// The room's frame beside a bare frame (clear and swap only) at 1024x768, both on the same
// display and driver in the same run. Needs an X display with GLX (xvfb-run for a headless
// run); set LP_NUM_THREADS to choose llvmpipe's thread count.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "tools/shot_session.h"

namespace {

bool gOpen = false;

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
    for (auto _ : state) {
        RenderShotFrame();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoomFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The same flight without updating or drawing particles: the difference to the frame above is
// what the room's effects cost.
void BM_RoomFrameWithoutParticles(benchmark::State& state) {
    if (!Open(state)) return;
    const FramePasses passes = gFramePasses;
    gFramePasses.updateParticles = nullptr;
    gFramePasses.drawParticles = nullptr;
    for (auto _ : state) {
        RenderShotFrame();
        glFinish();
    }
    gFramePasses = passes;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoomFrameWithoutParticles)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_BareFrame(benchmark::State& state) {
    if (!Open(state)) return;
    for (auto _ : state) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SwapFrame(gRenderer);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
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
