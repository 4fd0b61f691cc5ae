// Archive reader speed: a 30 MB stored entry beside memcpy of the same bytes, and RAR 2.0
// decompression beside unar extracting the same archive.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>

#include "archive/archive.h"
#include "os/os.h"
#include "tests/support/rar20_writer.h"
#include "tests/support/rar_test_support.h"
#include "tools/rar_writer.h"

namespace {

constexpr size_t kStoredSize = 30u << 20;

// Built on the first call, ahead of the timed loops, and shared by the stored and memcpy
// benchmarks; the fixed seed repeats the same bytes every run.
const std::vector<uint8_t>& StoredArchive() {
    static const std::vector<uint8_t> archive = [] {
        std::vector<uint8_t> bytes(kStoredSize);
        std::mt19937 rng(1);
        for (uint8_t& b : bytes) b = uint8_t(rng());
        return PackStoredArchive({{"Textures", {}, true}, {"Music\\Music.ogg", std::move(bytes), false}});
    }();
    return archive;
}

void BM_StoredExtract(benchmark::State& state) {
    const std::vector<uint8_t>& archive = StoredArchive();
    for (auto _ : state) {
        ArchiveCursor cursor{archive.data(), uint32_t(archive.size()), 0};
        AssetBytes out;
        // The entry was packed as Music\Music.ogg, so the lookup has to match across case and
        // slash direction, or the run ends in an error.
        if (!ExtractRarEntry(cursor, "Music/music.ogg", {}, &out)) state.SkipWithError("extraction failed");
        benchmark::DoNotOptimize(out.data.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStoredSize));
}
BENCHMARK(BM_StoredExtract)->Unit(benchmark::kMillisecond);

// The same bytes copied into a fresh buffer, as an extraction must, and into a warm one.
void BM_MemcpyFreshBuffer(benchmark::State& state) {
    // The copy reads up to kStoredSize + 100, so the archive's headers and payload together must
    // be at least that long.
    const uint8_t* source = StoredArchive().data() + 100;
    for (auto _ : state) {
        // The array is left uninitialised, so the copy is the first to write to it and pays for
        // new pages; allocation and release are timed too.
        std::unique_ptr<uint8_t[]> out(new uint8_t[kStoredSize]);
        std::memcpy(out.get(), source, kStoredSize);
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStoredSize));
}
BENCHMARK(BM_MemcpyFreshBuffer)->Unit(benchmark::kMillisecond);

void BM_MemcpyWarmBuffer(benchmark::State& state) {
    const uint8_t* source = StoredArchive().data() + 100;
    // Filling with 1 touches every page before timing starts.
    std::vector<uint8_t> out(kStoredSize, 1);
    for (auto _ : state) {
        std::memcpy(out.data(), source, kStoredSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStoredSize));
}
BENCHMARK(BM_MemcpyWarmBuffer)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------- compressed
// Text-like data (words drawn unevenly from a vocabulary, with numbers) compressed by a
// greedy matcher through the test encoder: a few MB that decode like a real archive.
std::vector<uint8_t> SampleData(size_t size) {
    std::mt19937 rng(7);
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) {
        std::string w;
        int len = 2 + int(rng() % 9);
        for (int k = 0; k < len; ++k) w += char('a' + rng() % 26);
        words.push_back(w);
    }
    std::vector<uint8_t> out;
    while (out.size() < size) {
        double u = std::uniform_real_distribution<double>(0, 1)(rng);
        // Cubing u favours low indexes: u = 0.5 gives 0.125 * 3000 = 375, so half the draws come
        // from the first eighth of the words.
        const std::string& w = words[size_t(std::pow(u, 3.0) * double(words.size()))];
        out.insert(out.end(), w.begin(), w.end());
        uint32_t r = rng() % 20;
        out.push_back(r == 0 ? '\n' : r == 1 ? ',' : ' ');
        if (r == 2) {
            std::string n = std::to_string(rng() % 100000);
            out.insert(out.end(), n.begin(), n.end());
        }
    }
    out.resize(size);
    return out;
}

// Remembers where each three-byte key was last seen and tries that one candidate, without
// searching for a longer match.
std::vector<rar20test::Block> Compress(const std::vector<uint8_t>& data) {
    using namespace rar20test;
    std::vector<Block> blocks;
    std::unordered_map<uint32_t, size_t> last;
    Block block;
    for (size_t i = 0; i < data.size();) {
        // Blocks are cut at 32768 operations, but `last` is kept, so a match can reach back into
        // an earlier block's data.
        if (block.ops.size() >= 0x8000) blocks.push_back(std::move(block)), block = {};
        size_t best = 0, distance = 0;
        if (i + 3 <= data.size()) {
            uint32_t key = data[i] | data[i + 1] << 8 | data[i + 2] << 16;
            auto it = last.find(key);
            // Distances stop at 1048575, just under 1 MiB; an older occurrence counts as no match.
            if (it != last.end() && i - it->second <= 0xFFFFF) {
                // The source may run into the bytes being matched: in a run of equal bytes,
                // distance 1 still matches up to 255.
                size_t from = it->second, n = 0;
                while (i + n < data.size() && n < 255 && data[from + n] == data[i + n]) ++n;
                best = n;
                distance = i - from;
            }
            // Stored after the lookup, or the position would find itself at distance 0. Positions
            // inside a match are not recorded.
            last[key] = i;
        }
        // A hit of 3 or 4 bytes is passed over for a single literal, and the next byte then gets
        // its own lookup.
        if (best >= 5) {
            block.ops.push_back(Match(uint32_t(best), uint32_t(distance)));
            i += best;
        } else {
            block.ops.push_back(Lit(data[i]));
            ++i;
        }
    }
    // A full block is only cut when another operation follows, so this last one is empty only for
    // empty input.
    blocks.push_back(std::move(block));
    return blocks;
}

struct CompressedSample {
    std::vector<uint8_t> archive;
    std::vector<uint8_t> data;
};

// Built once, so both decompression benchmarks read the same archive; the original is kept for its
// size.
const CompressedSample& Compressed() {
    static const CompressedSample sample = [] {
        CompressedSample s;
        s.data = SampleData(4u << 20);
        rar20test::EncodedEntry e = rar20test::Encode(Compress(s.data));
        s.archive = rartest::BuildArchive({rartest::CompressedEntry("sample.txt", e.packed, e.unpacked)});
        return s;
    }();
    return sample;
}

void BM_Decompress(benchmark::State& state) {
    const CompressedSample& s = Compressed();
    for (auto _ : state) {
        ArchiveCursor cursor{s.archive.data(), uint32_t(s.archive.size()), 0};
        AssetBytes out;
        if (!ExtractRarEntry(cursor, "sample.txt", {}, &out) || out.size != s.data.size())
            state.SkipWithError("extraction failed");
        benchmark::DoNotOptimize(out.data.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
    state.counters["ratio"] = double(s.archive.size()) / double(s.data.size());
}
BENCHMARK(BM_Decompress)->Unit(benchmark::kMillisecond);

// unar extracting the same archive to a scratch folder, process start included.
void BM_UnarDecompress(benchmark::State& state) {
    if (std::system("command -v unar >/dev/null 2>&1") != 0) {
        state.SkipWithError("unar is not installed");
        return;
    }
    const CompressedSample& s = Compressed();
    std::string path = os::CreateTempFile("tv-bench-");
    os::WriteWholeFile(path, s.archive.data(), s.archive.size());
    // With -f each pass overwrites what the one before extracted, so cleanup can wait until after
    // the timed loop.
    std::string command = "unar -q -f -o '" + path + ".out' '" + path + "' >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("unar failed");
    }
    std::filesystem::remove_all(path + ".out");
    os::RemoveFile(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
}
// unar works in a child process, so the wall clock is used: this process's own CPU time would miss
// that work.
BENCHMARK(BM_UnarDecompress)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
