// The room's frame over the whole flight at 1024x768, beside the unit it is counted in (one
// lightmapped, trilinear full-screen layer) and a bare clear-and-swap frame, all in one run on
// the same display and driver. Needs an X display with GLX (xvfb-run for a headless run); set
// LP_NUM_THREADS to choose llvmpipe's thread count.
//
// A flight benchmark times frames at fixed moments of every camera path (10, 35, 60 and 85 %
// of each of the five, twenty moments in all). Each moment starts afresh: the particles gone,
// the random generator seeded by the moment, the camera put a little before the moment; warm-up
// frames then let the visibility queries, the fire and the steam settle (the snow only starts
// to fall), and the frames timed come after them, so every build and every variant draws the
// same frames. Its
// counters, per frame: mean_ms (the mean over all timed frames), worst_ms (the moment whose
// frames take longest on average), cpu_ms (CPU time of every thread of the process, the
// rasterizer's included: steadier than the rate on a loaded machine), main_ms (the CPU time of
// the thread that issues the frame: our code, the driver's vertex work and binning, which the
// rasterizer's threads wait for), camK_ms and camK_cpu_ms per camera path (the dear paths of a
// reduced scale show in the CPU more than in the time),
// and the same mean and worst in units of BM_FullScreenLayer (layers_mean, layers_worst), the
// layer timed again after every frame timed (unit_ms, its mean), so that a machine whose load
// changes during the run still counts each frame in what a layer cost at the same time. A script
// reads them from --benchmark_format=json (or --benchmark_out). With FRAME_BENCH_MOMENTS set
// in the environment, each moment's figures go to the standard error as well.
//
// FRAME_BENCH_LEAVE_OUT takes a comma-separated list of what every frame of the run leaves
// out, so that a run beside a plain one shows what that part costs: particles, glass, overlay,
// opaque (the whole opaque pass), queries-twice (the occlusion queries issued a second time:
// the difference is their cost; leaving them out would hide every model), object:NAME (opaque
// objects whose name begins so), node:NAME (model nodes whose name begins so) and list
// (prints the objects and nodes there are). FRAME_BENCH_COUNT adds the driver's own counts (below).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "effects/effects.h"
#include "models/models.h"
#include "platform/platform.h"
#include "render/render.h"
#include "scene/scene.h"
#include "textures/textures.h"
#include "tools/shot_session.h"

namespace {

bool gOpen = false;
bool gCountShading = false;  // see BeginShadingCount

constexpr std::array<float, 4> kMoments = {0.10f, 0.35f, 0.60f, 0.85f};
// Frames drawn before a moment's timed frames: most of them with the room at a quarter of the
// size (cheap, and the particles, queries and animations move on exactly as at full size),
// the last few at the size measured, so that its queries and caches are its own.
constexpr int kWarmUpSmallFrames = 60;
constexpr int kWarmUpFullFrames = 4;
constexpr int kTimedFrames = 8;
constexpr float kCameraKeysPerFrame = 0.075f;  // the camera's phase per frame step (scene/camera.cpp)

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The calling thread's alone: the driver's vertex work and binning, which the rasterizer's
// threads wait for, and ours.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// ---------------------------------------------------------------------------- leaving out
std::vector<std::string> gLeftOutObjects;

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

void DrawOpaquePassLeavingOut() {
    std::erase_if(gScene.opaqueVisible, [](const SceneObject* object) {
        return std::any_of(gLeftOutObjects.begin(), gLeftOutObjects.end(),
                           [&](const std::string& name) { return StartsWith(object->name, name); });
    });
    DrawOpaquePass(gScene);
}

void IssueQueriesTwice() {
    IssueOcclusionQueries(gScene);
    IssueOcclusionQueries(gScene);
}

// A node left out keeps its place in the tree and its emitters; only its triangles go.
void LeaveOutNodes(std::string_view prefix) {
    for (const auto& object : gScene.objects) {
        if (!object->modelInstance) continue;
        for (ModelNode& node : object->modelInstance->nodes)
            if (StartsWith(node.name, prefix)) node.indexCount = 0;
    }
}

void ApplyLeaveOuts() {
    const char* list = std::getenv("FRAME_BENCH_LEAVE_OUT");
    if (!list) return;
    std::string_view rest = list;
    while (!rest.empty()) {
        const size_t comma = std::min(rest.find(','), rest.size());
        const std::string_view item = rest.substr(0, comma);
        rest.remove_prefix(std::min(comma + 1, rest.size()));
        if (item == "particles") {
            gFramePasses.updateParticles = nullptr;
            gFramePasses.drawParticles = nullptr;
            gWorldHooks.spawnEmitters = nullptr;
        } else if (item == "glass") {
            gFramePasses.drawGlassPass = nullptr;
        } else if (item == "overlay") {
            gFramePasses.drawOverlay = nullptr;
        } else if (item == "opaque") {
            gFramePasses.drawOpaquePass = nullptr;
        } else if (item == "queries-twice") {
            gFramePasses.issueQueries = IssueQueriesTwice;
        } else if (StartsWith(item, "object:")) {
            gLeftOutObjects.emplace_back(item.substr(7));
            gFramePasses.drawOpaquePass = DrawOpaquePassLeavingOut;
        } else if (StartsWith(item, "node:")) {
            LeaveOutNodes(item.substr(5));
        } else if (item == "list") {  // what there is to leave out
            for (const auto& object : gScene.objects) {
                std::fprintf(stderr, "object %s\n", object->name.c_str());
                if (object->modelInstance)
                    for (const ModelNode& node : object->modelInstance->nodes)
                        std::fprintf(stderr, "  node %s (%u indices)\n", node.name.c_str(), node.indexCount);
            }
        } else if (!item.empty()) {
            std::fprintf(stderr, "FRAME_BENCH_LEAVE_OUT: nothing called %.*s\n", int(item.size()), item.data());
        }
    }
}

bool Open(benchmark::State& state) {
    if (gOpen) return true;
    std::string error;
    ShotSession session;
    if (!OpenShotSession(session, 4, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    ApplyLeaveOuts();
    gCountShading = std::getenv("FRAME_BENCH_COUNT") && GLEW_ARB_pipeline_statistics_query;
    gOpen = true;
    return true;
}

void DrawFrame() {
    RenderShotFrame();
    glFinish();
}

// Camera path `camera` made current with its camera `frames` frames before `fraction` of the
// path, nothing of the particles left and the random generator seeded by the moment.
void StartMoment(int camera, float fraction, int frames) {
    ReleaseAllEmitters(gParticleManager);
    gParticleManager.accumulator = 0;
    SeedSceneRandom(uint32_t(1 + camera * 16) + uint32_t(fraction * 100));
    MakeCameraCurrent(gScene, camera);
    Camera& c = gScene.cameras[size_t(camera)];
    const float key = fraction * float(std::max(c.keyCount - 2, 1)) - float(frames) * kCameraKeysPerFrame;
    c.currentKey = std::clamp(int32_t(key), 0, std::max(c.keyCount - 3, 0));
    gCameraPathPhase = 0;
    gTransitionPending = 0;
    gTransitionAlpha = 0;
}

// With FRAME_BENCH_COUNT set and the driver's pipeline statistics, each frame timed also
// counts the fragments shaded and the primitives rasterized (fragments_M, primitives_k per
// frame): the same frames give the same counts on a busy machine, where times wander.
GLuint gShadingQueries[2] = {0, 0};

void BeginShadingCount() {
    if (!gShadingQueries[0]) glGenQueries(2, gShadingQueries);
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, gShadingQueries[0]);
    glBeginQuery(GL_CLIPPING_OUTPUT_PRIMITIVES_ARB, gShadingQueries[1]);
}

void EndShadingCount(double& fragments, double& primitives) {
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    glEndQuery(GL_CLIPPING_OUTPUT_PRIMITIVES_ARB);
    GLuint64 n = 0;
    glGetQueryObjectui64v(gShadingQueries[0], GL_QUERY_RESULT, &n);
    fragments += double(n);
    glGetQueryObjectui64v(gShadingQueries[1], GL_QUERY_RESULT, &n);
    primitives += double(n);
}

double TimeFullScreenLayer(int layers = 8);
constexpr int kUnitLayersInFlight = 3;

struct FlightFigures {
    double totalMs = 0, worstMs = 0, cpuMs = 0, mainMs = 0;
    double fragments = 0, primitives = 0;  // counted by the driver, when asked for
    double unitFrameMs = 0;  // the local unit times the frames timed beside it, summed
    double worstLayers = 0;
    int frames = 0;
    std::array<double, 5> cameraMs{}, cameraCpuMs{};
    std::array<int, 5> cameraFrames{};
};

// The twenty moments at render scale `scale` (1: full size), or the four of one camera path.
FlightFigures FlyOnce(float scale, int only = -1) {
    FlightFigures f;
    const int cameras = std::min<int>(int(gScene.cameras.size()), 5);
    for (int k = 0; k < cameras; ++k) {
        if (only >= 0 && k != only) continue;
        for (float fraction : kMoments) {
            StartMoment(k, fraction, kWarmUpSmallFrames + kWarmUpFullFrames);
            gRenderer.renderScale = 0.25f;
            for (int i = 0; i < kWarmUpSmallFrames; ++i) DrawFrame();
            gRenderer.renderScale = scale;
            for (int i = 0; i < kWarmUpFullFrames; ++i) DrawFrame();
            // The unit is timed again after every frame timed: on a machine whose load
            // changes, each frame is counted in what a layer cost at the same time.
            double ms = 0, unit = 0;
            const double fragments0 = f.fragments, cpuMs0 = f.cpuMs;
            for (int i = 0; i < kTimedFrames; ++i) {
                const double cpu0 = ProcessCpuSeconds(), main0 = ThreadCpuSeconds(), t0 = Now();
                if (gCountShading) BeginShadingCount();
                DrawFrame();
                if (gCountShading) EndShadingCount(f.fragments, f.primitives);
                ms += (Now() - t0) * 1000;
                f.cpuMs += (ProcessCpuSeconds() - cpu0) * 1000;
                f.mainMs += (ThreadCpuSeconds() - main0) * 1000;
                unit += TimeFullScreenLayer(kUnitLayersInFlight);
            }
            unit /= kTimedFrames;

            f.totalMs += ms;
            f.frames += kTimedFrames;
            f.worstMs = std::max(f.worstMs, ms / kTimedFrames);
            f.unitFrameMs += unit * kTimedFrames;
            if (std::getenv("FRAME_BENCH_MOMENTS"))
                std::fprintf(stderr, "camera %d at %2.0f %%: %6.2f ms, %4.2f layers of %5.2f ms, %5.2f M fragments\n", k,
                             double(fraction * 100), ms / kTimedFrames, ms / kTimedFrames / unit, unit,
                             (f.fragments - fragments0) / kTimedFrames / 1e6);
            f.worstLayers = std::max(f.worstLayers, ms / kTimedFrames / unit);
            f.cameraMs[size_t(k)] += ms;
            f.cameraCpuMs[size_t(k)] += f.cpuMs - cpuMs0;
            f.cameraFrames[size_t(k)] += kTimedFrames;
        }
    }
    gRenderer.renderScale = 1.0f;
    return f;
}

void RunFlight(benchmark::State& state, float scale, int only = -1) {
    if (!Open(state)) return;
    FlightFigures all;
    for (auto _ : state) {
        const FlightFigures f = FlyOnce(scale, only);
        state.SetIterationTime(f.totalMs / 1000);
        all.totalMs += f.totalMs;
        all.cpuMs += f.cpuMs;
        all.mainMs += f.mainMs;
        all.fragments += f.fragments;
        all.primitives += f.primitives;
        all.frames += f.frames;
        all.worstMs = std::max(all.worstMs, f.worstMs);
        all.unitFrameMs += f.unitFrameMs;
        all.worstLayers = std::max(all.worstLayers, f.worstLayers);
        for (size_t k = 0; k < 5; ++k) {
            all.cameraMs[k] += f.cameraMs[k];
            all.cameraCpuMs[k] += f.cameraCpuMs[k];
            all.cameraFrames[k] += f.cameraFrames[k];
        }
    }
    if (all.frames == 0) return;
    const double mean = all.totalMs / all.frames;
    state.counters["mean_ms"] = mean;
    state.counters["worst_ms"] = all.worstMs;
    state.counters["cpu_ms"] = all.cpuMs / all.frames;
    state.counters["main_ms"] = all.mainMs / all.frames;
    if (gCountShading) {
        state.counters["fragments_M"] = all.fragments / all.frames / 1e6;
        state.counters["primitives_k"] = all.primitives / all.frames / 1e3;
    }
    state.counters["fps"] = 1000 / mean;
    for (size_t k = 0; k < 5; ++k) {
        if (all.cameraFrames[k] == 0) continue;
        const std::string camera = "cam" + std::to_string(k);
        state.counters[camera + "_ms"] = all.cameraMs[k] / all.cameraFrames[k];
        state.counters[camera + "_cpu_ms"] = all.cameraCpuMs[k] / all.cameraFrames[k];
    }
    state.counters["unit_ms"] = all.unitFrameMs / all.frames;
    state.counters["layers_mean"] = all.totalMs / all.unitFrameMs;
    state.counters["layers_worst"] = all.worstLayers;
}

// The unit: one full-screen layer textured as the room's surfaces are, the floor's mipmapped
// texture (trilinear filtering, its second level one texel to the pixel) times its lightmap
// in the second unit, depth tested and written, neither blended nor alpha tested. Several
// layers, each nearer than the last; the figure is one layer's share. (Between two levels, at
// 1.4 texels to the pixel, the layer costs about a sixth more.) Leaves the GL state record
// invalidated.
double TimeFullScreenLayer(int layers) {
    static const uint32_t texture = GetTexture("Textures", "Textures/tex_floorboards.tga");
    static const uint32_t lightmap = GetTexture("Textures", "Textures/lm_floor.tga");
    const float uMax = float(gRenderer.width) * 2 / 512, vMax = float(gRenderer.height) * 2 / 512;
    InvalidateGlState();
    glViewport(0, 0, gRenderer.width, gRenderer.height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GlSetEnabled(GlCap::Fog, false);
    GlSetEnabled(GlCap::Lighting, false);
    GlSetEnabled(GlCap::Blend, false);
    GlSetEnabled(GlCap::AlphaTest, false);
    GlSetEnabled(GlCap::CullFace, false);
    GlSetEnabled(GlCap::DepthTest, true);
    GlDepthFunc(GL_LESS);
    GlDepthMask(true);
    GlTexEnvMode(GL_MODULATE);
    // Trilinear by definition, whatever filter the room gives these textures.
    GLint filters[2] = {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR};
    const uint32_t textures[2] = {texture, lightmap};
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filters[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    GlSetEnabled(GlCap::Texture2D, true);
    GlBindTexture(texture);
    GlSetSecondTexture(lightmap);
    glColor4f(1, 1, 1, 1);
    glFinish();
    const double t0 = Now();
    for (int layer = 0; layer < layers; ++layer) {
        const float z = 0.9f - 0.2f * float(layer);
        glBegin(GL_QUADS);
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, 0, 0), glMultiTexCoord2fARB(GL_TEXTURE1_ARB, 0, 0), glVertex3f(-1, -1, z);
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, uMax, 0), glMultiTexCoord2fARB(GL_TEXTURE1_ARB, 1, 0), glVertex3f(1, -1, z);
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, uMax, vMax), glMultiTexCoord2fARB(GL_TEXTURE1_ARB, 1, 1), glVertex3f(1, 1, z);
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, 0, vMax), glMultiTexCoord2fARB(GL_TEXTURE1_ARB, 0, 1), glVertex3f(-1, 1, z);
        glEnd();
    }
    glFinish();
    const double ms = (Now() - t0) * 1000 / layers;
    GlSetSecondTexture(0);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filters[i]);
    }
    InvalidateGlState();
    return ms;
}

void BM_FullScreenLayer(benchmark::State& state) {
    if (!Open(state)) return;
    for (int i = 0; i < 3; ++i) TimeFullScreenLayer();  // the rasterizer builds its code for the state
    double sum = 0;
    int64_t n = 0;
    const double cpu0 = ProcessCpuSeconds();
    for (auto _ : state) {
        const double ms = TimeFullScreenLayer();
        state.SetIterationTime(ms / 1000);
        sum += ms;
        ++n;
    }
    if (n == 0) return;
    state.counters["layer_ms"] = sum / double(n);
    state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpu0) * 1000 / double(n * 8);
}
BENCHMARK(BM_FullScreenLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

void BM_BareFrame(benchmark::State& state) {
    if (!Open(state)) return;
    const double cpu0 = ProcessCpuSeconds();
    for (auto _ : state) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SwapFrame(gRenderer);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpu0) * 1000 / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The whole flight through the real passes at full size.
void BM_Flight(benchmark::State& state) { RunFlight(state, 1.0f); }
BENCHMARK(BM_Flight)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// One camera path's four moments (its figures are in the flight's too): for looking into one
// view, e.g. --benchmark_filter=FlightOfCamera/0.
void BM_FlightOfCamera(benchmark::State& state) { RunFlight(state, 1.0f, int(state.range(0))); }
BENCHMARK(BM_FlightOfCamera)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The same frames with the 3D passes at the argument's percent of the width and height,
// stretched over the frame (the render-scale setting and its automatic steps).
void BM_FlightAtScale(benchmark::State& state) { RunFlight(state, RenderScaleFromPercent(uint32_t(state.range(0)))); }
BENCHMARK(BM_FlightAtScale)->Arg(75)->Arg(60)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The same frames without particles: none spawned, updated or drawn. The difference to the
// flight above is what the room's effects cost.
void BM_FlightWithoutParticles(benchmark::State& state) {
    if (!Open(state)) return;
    const FramePasses passes = gFramePasses;
    const auto spawn = gWorldHooks.spawnEmitters;
    gFramePasses.updateParticles = nullptr;
    gFramePasses.drawParticles = nullptr;
    gWorldHooks.spawnEmitters = nullptr;
    RunFlight(state, 1.0f);
    gFramePasses = passes;
    gWorldHooks.spawnEmitters = spawn;
}
BENCHMARK(BM_FlightWithoutParticles)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The particles of one settled moment (the fireplace, camera 1 at 35 %) drawn again and again
// from its camera, with nothing else: what blending the room's effects costs the rasterizer.
void BM_ParticlesDrawnAlone(benchmark::State& state) {
    if (!Open(state)) return;
    StartMoment(1, 0.35f, kWarmUpSmallFrames + kWarmUpFullFrames);
    for (int frame = 0; frame < kWarmUpSmallFrames + kWarmUpFullFrames; ++frame) DrawFrame();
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
BENCHMARK(BM_ParticlesDrawnAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (gOpen) CloseShotSession();
    benchmark::Shutdown();
    return 0;
}
