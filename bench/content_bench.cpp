// The content generator's slow parts: synthesising the music and encoding it.
#include <thread>

#include <benchmark/benchmark.h>

#include "content/music.h"
#include "content/vorbis_writer.h"

namespace {

// Ten seconds of the arrangement, on one thread and on all of them.
void BM_RenderMusic(benchmark::State& state) {
    const std::vector<content::NoteEvent> events = content::ArrangeMusic();
    const int threads = state.range(0) ? int(std::thread::hardware_concurrency()) : 1;
    for (auto _ : state) benchmark::DoNotOptimize(content::RenderMusic(events, 10 * content::kMusicRate, threads));
    state.SetLabel(std::to_string(threads) + " threads");
}
BENCHMARK(BM_RenderMusic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncodeVorbis(benchmark::State& state) {
    const std::vector<float> samples = content::RenderMusic(content::ArrangeMusic(), 10 * content::kMusicRate, 4);
    for (auto _ : state) benchmark::DoNotOptimize(content::EncodeVorbis(samples, 2, content::kMusicRate, 0.35f));
}
BENCHMARK(BM_EncodeVorbis)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
