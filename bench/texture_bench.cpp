// Decoding a large 32-bit TGA against a plain copy of the same bytes: the decoder should
// stay within a small factor of memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "textures/textures.h"

namespace {

constexpr int kSide = 2048;

std::vector<uint8_t> LargeTga() {
    std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 uint8_t(kSide & 0xFF), uint8_t(kSide >> 8),
                                 uint8_t(kSide & 0xFF), uint8_t(kSide >> 8), 32, 8};
    file.resize(file.size() + size_t(kSide) * kSide * 4);
    for (size_t i = 18; i < file.size(); ++i) file[i] = uint8_t(i * 131);
    return file;
}

void BM_DecodeTga32(benchmark::State& state) {
    const std::vector<uint8_t> file = LargeTga();
    for (auto _ : state) {
        auto image = DecodeTgaBytes(file);
        benchmark::DoNotOptimize(image->pixels.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size() - 18));
}
BENCHMARK(BM_DecodeTga32)->Unit(benchmark::kMillisecond);

// The same bytes into a fresh buffer, as the decoder's output is.
void BM_MemcpyTga32Bytes(benchmark::State& state) {
    const std::vector<uint8_t> file = LargeTga();
    const size_t bytes = file.size() - 18;
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[bytes]);
        std::memcpy(out.get(), file.data() + 18, bytes);
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyTga32Bytes)->Unit(benchmark::kMillisecond);

}  // namespace
