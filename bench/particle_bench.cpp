// Particles: how many particles a tick moves and writes per second for each emitter kind,
// and the CPU time of the room's own effects per frame and per tick in their steady state
// (every emitter of the room visible and spawning on every frame that ticks).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "effects/effects.h"

namespace {

ParticleDefinition RoomDefinition(const std::string& name, uint32_t texture) {
    std::ifstream in(std::string(TV_BINARY_DIR) + "/assets/main/Particles/" + name + ".bin", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ParticleDefinition d = ReadDefinitionFile(bytes);
    for (EmitterDefinition& e : d.emitters) e.texture = texture;
    return d;
}

void Camera(ParticleManager& m) {
    // Looking along +x from the room's middle, z up.
    const float view[16] = {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    SetParticleCamera(m, view);
}

struct Place {
    const char* definition;
    Vector3 at;
};
// The room's emitters that spawn on one frame: the fire, snow at the six windows, the seven
// candles, one glow of the tree and one of the garland (nodes with many attachments spawn
// one a frame) and the locomotive's steam.
const Place kRoom[] = {
    {"Fire", {-40, -135, 4}},        {"snowfall", {250, 10, 150}},  {"snowfall", {250, 95, 150}},
    {"snowfall", {300, 55, 160}},    {"snowfall", {90, 200, 150}},  {"snowfall", {40, 240, 160}},
    {"snowfall", {140, 240, 160}},   {"candle", {-96, -121, 76}},   {"candle", {15, -121, 76}},
    {"candle", {-30, -16, 31}},      {"candle", {195, 12, 43}},     {"candle", {195, 97, 43}},
    {"candle", {-187, 2, 80}},       {"candle", {-187, 48, 80}},    {"redfirglow", {120, -70, 60}},
    {"yelfirglow", {100, -60, 90}},  {"locosteam", {150, -80, 12}},
};

void RoomManager(ParticleManager& m) {
    const char* names[] = {"Fire", "snowfall", "candle", "grefirglow", "redfirglow", "yelfirglow", "locosteam"};
    uint32_t texture = 1;
    for (const char* name : names) m.definitions[name] = RoomDefinition(name, texture++);
    Camera(m);
}

void SpawnRoom(ParticleManager& m) {
    for (const Place& p : kRoom) SpawnEmitters(m, p.definition, p.at, {});
}

int64_t LiveParticles(const ParticleManager& m) {
    int64_t n = 0;
    for (const EmitterGroup& g : m.groups)
        for (const auto& e : g.emitters) n += e->liveCount;
    return n;
}

// One frame of the saver at a frame step of 1 (55 frames a second): spawn, then update.
void BM_RoomFrame(benchmark::State& state) {
    auto m = std::make_unique<ParticleManager>();
    RoomManager(*m);
    for (int frame = 0; frame < 2000; ++frame) {
        SpawnRoom(*m);
        UpdateParticles(*m, 1.0f);
    }
    for (auto _ : state) {
        SpawnRoom(*m);
        UpdateParticles(*m, 1.0f);
        benchmark::DoNotOptimize(m->vertexCount);
    }
    state.counters["particles"] = double(LiveParticles(*m));
    state.counters["vertices"] = double(m->vertexCount);
}
BENCHMARK(BM_RoomFrame)->Unit(benchmark::kMicrosecond);

// The tick alone (spawn and fill) of the same steady room.
void BM_RoomTick(benchmark::State& state) {
    auto m = std::make_unique<ParticleManager>();
    RoomManager(*m);
    for (int tick = 0; tick < 1000; ++tick) {
        SpawnRoom(*m);
        TickParticles(*m, {1.5f, 1.0f});
    }
    int64_t filled = 0;
    for (auto _ : state) {
        SpawnRoom(*m);
        TickParticles(*m, {1.5f, 1.0f});
        filled += m->vertexCount / 4;
    }
    state.SetItemsProcessed(filled);
    state.counters["particles"] = double(LiveParticles(*m));
}
BENCHMARK(BM_RoomTick)->Unit(benchmark::kMicrosecond);

// Particles that never die, so every tick fills the same number: kind 0 spinning and
// animated, or kind 1.
void BM_FillParticles(benchmark::State& state) {
    auto m = std::make_unique<ParticleManager>();
    Camera(*m);
    EmitterDefinition e;
    e.sprite = "s.tga";
    e.kind = int32_t(state.range(0));
    e.particleCount = kMaxParticlesPerEmitter;
    e.alphaStart = e.alphaPeak = 100;
    e.spawnBox = {5000, 5000, 5000};
    e.motionBase = {1, 1, 1};
    e.motionRange = {1, 0, 0};
    e.sizeBase = {1, 0.3f, 0};
    e.frameCount = 4;
    e.frameRate = 1;
    e.spin = 1;
    e.spinSpeed = 10;
    m->definitions["many"] = ParticleDefinition{{e}};
    for (int i = 0; i < 2; ++i) SpawnEmitters(*m, "many", {}, {});
    for (auto _ : state) {
        TickParticles(*m, {1.5f, 1.0f});
        benchmark::DoNotOptimize(m->vertexCount);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kMaxParticlesPerEmitter);
}
BENCHMARK(BM_FillParticles)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
