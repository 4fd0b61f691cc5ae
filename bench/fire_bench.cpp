// The fire's CPU work per frame: one playback step, posing the bones and skinning every
// vertex into the draw array, on the generated model.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/animated_model.h"

namespace {

std::vector<uint8_t> ReadAsset(const char* name) {
    std::ifstream in(std::string(TV_BINARY_DIR) + "/assets/main/Models/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_FireUpdate(benchmark::State& state) {
    AnimatedModel model;
    if (!ReadAnimatedMesh(ReadAsset("fireplace_fire.BSA"), model, nullptr)) {
        state.SkipWithError("build/assets has no fire: build first");
        return;
    }
    model.clips.resize(1);
    ReadAnimationClip(ReadAsset("fireplace_fire_anim.BSA"), model.bones.size(), model.clips[0], nullptr);
    StartAnimatedModel(model);
    for (auto _ : state) {
        UpdateAnimatedModel(model, 1.0f);
        benchmark::DoNotOptimize(model.drawArray.data());
    }
    state.counters["corners"] = double(model.drawArray.size());
}
BENCHMARK(BM_FireUpdate);

}  // namespace

BENCHMARK_MAIN();
