// RAR 2.0 decompression: streams from the test encoder that reach every kind of symbol, each
// checked against the bytes it was made from and against unar; and a real archive.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "archive/archive.h"
#include "tests/support/rar20_writer.h"
#include "tests/support/rar_test_support.h"

namespace {

using namespace rar20test;

std::vector<uint8_t> Extract(const std::vector<uint8_t>& archive, const std::string& name, bool* ok) {
    ArchiveCursor cursor{archive.data(), uint32_t(archive.size()), 0};
    AssetBytes out;
    *ok = ExtractRarEntry(cursor, name, {}, &out);
    return out ? std::vector<uint8_t>(out.data.get(), out.data.get() + out.size) : std::vector<uint8_t>{};
}

// Bytes without long repeats, so that every copy in a test is one the test asked for.
void AddNoise(std::vector<Op>& ops, size_t n, uint32_t seed) {
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        ops.push_back(Lit(uint8_t(seed >> 16)));
    }
}

Block LzBlock(std::vector<Op> ops, bool keepPrevious = false) { return {false, 1, keepPrevious, std::move(ops)}; }

// Interleaved channels of slow waves, the kind of data the predictor is for.
Block AudioBlock(int channels, size_t frames, double phase, bool keepPrevious = false) {
    Block b{true, channels, keepPrevious, {}};
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            b.ops.push_back(Audio(uint8_t(128 + 100 * std::sin(phase + 0.05 * double(f) * (c + 1)) + (f * 7 % 5))));
    return b;
}

struct StreamCase {
    const char* name;
    std::function<std::vector<std::vector<Block>>()> entries;  // more than one: a solid archive
    SolidTables where = SolidTables::Leading;
    // unar does not read tables sent after an entry's last symbol; it starts the next entry
    // with the old ones. Those streams are checked against the intended bytes only.
    bool unarReadsIt = true;
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::vector<Block>> LongCodes() {
    // Fibonacci counts give the deepest Huffman tree: codes of up to 15 bits.
    std::vector<Op> ops;
    uint32_t a = 1, b = 1;
    for (int symbol = 0; symbol < 18; ++symbol) {
        for (uint32_t i = 0; i < a; ++i) ops.push_back(Lit(uint8_t('A' + symbol)));
        uint32_t c = a + b;
        a = b;
        b = c;
    }
    return {{LzBlock(ops)}};
}

std::vector<std::vector<Block>> EveryCopy() {
    std::vector<Op> ops;
    AddLiterals(ops, "abcdefghijklmnopqrstuvwxyz");
    for (uint32_t d = 1; d <= 256; d += 17) ops.push_back(Short(d));  // all eight short codes
    ops.push_back(Short(256));
    ops.push_back(Match(3, 1));    // overlapping: a run
    ops.push_back(Match(258, 7));  // the longest coded length
    ops.push_back(RepeatLast());
    ops.push_back(Match(40, 1000));  // beyond what was written: the fresh window is zero
    AddNoise(ops, 0x48000, 7);
    for (uint32_t d : {0x100u, 0x101u, 0x1FFFu, 0x2000u, 0x3FFFFu, 0x40000u, 0x47000u}) {
        ops.push_back(Match(20, d));  // the length steps at 0x2000 and 0x40000
        ops.push_back(Lit('x'));
    }
    for (uint32_t slot = 0; slot < 4; ++slot) ops.push_back(Recent(slot, 9));  // steps at 0x101 too
    ops.push_back(Recent(3, 257));
    ops.push_back(RepeatLast());
    ops.push_back(Match(4, 0x100));
    for (uint32_t len : {2u, 5u, 13u, 60u, 200u}) ops.push_back(Recent(0, len));
    return {{LzBlock(ops)}};
}

std::vector<std::vector<Block>> WindowWraps() {
    // More than the 1 MiB window, copies at the largest distance across the wrap.
    std::vector<Op> ops;
    AddNoise(ops, 0x40000, 3);
    for (int i = 0; i < 4000; ++i) ops.push_back(Match(258, 0x3FFFF + (i % 3)));
    for (int i = 0; i < 20; ++i) {
        ops.push_back(Match(100, 0x100000));
        ops.push_back(Match(50, 0xFFFFF - i));
    }
    return {{LzBlock(ops)}};
}

std::vector<std::vector<Block>> TableRereads() {
    std::vector<Op> a, b, c;
    AddLiterals(a, "the first table codes these letters ");
    a.push_back(Match(12, 10));
    AddLiterals(b, "THE SECOND TABLE, AS DELTAS TO THE FIRST ");
    b.push_back(Match(30, 20));
    b.push_back(Recent(0, 4));
    AddLiterals(c, "and a third, coded from nothing again; ");
    c.push_back(Match(64, 100));
    return {{LzBlock(a), LzBlock(b, true), LzBlock(c), LzBlock(a, true)}};
}

std::vector<std::vector<Block>> AudioOneChannel() { return {{AudioBlock(1, 600, 0.0)}}; }
std::vector<std::vector<Block>> AudioTwoChannels() { return {{AudioBlock(2, 300, 1.0)}}; }

std::vector<std::vector<Block>> AudioFourChannelsAndBack() {
    std::vector<Op> lz;
    AddLiterals(lz, "after the sound: ");
    lz.push_back(Match(100, 300));  // a copy out of decoded multimedia bytes
    // 257 frames leave the channel turn at 1 when the next multimedia table comes.
    return {{AudioBlock(4, 257, 0.5), LzBlock(lz, true), AudioBlock(2, 101, 2.0), AudioBlock(4, 80, 3.0, true)}};
}

std::vector<std::vector<Block>> SolidPair() {
    std::vector<Op> first, second;
    AddLiterals(first, "solid entries share one window and one set of tables. ");
    AddNoise(first, 3000, 11);
    second.push_back(Match(50, 3040));  // reaches back into the first entry
    second.push_back(Recent(0, 20));
    AddLiterals(second, " and its own words");
    return {{LzBlock(first)}, {LzBlock(second), AudioBlock(2, 90, 0.2)}};
}

std::vector<std::vector<Block>> SolidPairAudioTables() {
    return {{AudioBlock(2, 70, 0.0)}, {AudioBlock(4, 70, 1.0, true)}, {LzBlock({Match(200, 100)})}};
}

class Rar20Stream : public testing::TestWithParam<StreamCase> {};

TEST_P(Rar20Stream, DecodesToTheIntendedBytesAndAgreesWithUnar) {
    std::vector<std::vector<Block>> entries = GetParam().entries();
    std::vector<EncodedEntry> encoded = EncodeSolid(entries, GetParam().where);
    bool solid = encoded.size() > 1;
    std::vector<rartest::Entry> records;
    for (size_t i = 0; i < encoded.size(); ++i) {
        records.push_back(rartest::CompressedEntry("Data\\part" + std::to_string(i) + ".bin", encoded[i].packed,
                                                   encoded[i].unpacked));
        if (i > 0) records.back().flags |= 0x0010;
    }
    std::vector<uint8_t> archive = rartest::BuildArchive(records, solid ? 0x0008 : 0);

    for (size_t i = 0; i < encoded.size(); ++i) {
        bool ok = false;
        std::vector<uint8_t> got = Extract(archive, "data/PART" + std::to_string(i) + ".bin", &ok);
        ASSERT_TRUE(ok) << "entry " << i;
        ASSERT_EQ(got.size(), encoded[i].unpacked.size()) << "entry " << i;
        EXPECT_TRUE(got == encoded[i].unpacked) << "entry " << i;
    }

    if (!GetParam().unarReadsIt) return;
    if (!rartest::UnarAvailable()) GTEST_SKIP() << "unar is not installed: the cross-check is skipped";
    auto files = rartest::UnarExtract(archive);
    ASSERT_TRUE(files.has_value()) << "unar rejected the archive";
    for (size_t i = 0; i < encoded.size(); ++i) {
        std::string path = "Data/part" + std::to_string(i) + ".bin";
        ASSERT_EQ(files->count(path), 1u) << path;
        EXPECT_TRUE(files->at(path) == encoded[i].unpacked) << "unar disagrees on " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, Rar20Stream,
                         testing::Values(StreamCase{"LongCodes", LongCodes}, StreamCase{"EveryCopy", EveryCopy},
                                         StreamCase{"WindowWraps", WindowWraps},
                                         StreamCase{"TableRereads", TableRereads},
                                         StreamCase{"AudioOneChannel", AudioOneChannel},
                                         StreamCase{"AudioTwoChannels", AudioTwoChannels},
                                         StreamCase{"AudioFourChannelsAndBack", AudioFourChannelsAndBack},
                                         StreamCase{"SolidPair", SolidPair},
                                         StreamCase{"SolidPairAudioTables", SolidPairAudioTables},
                                         StreamCase{"SolidTrailingTables", SolidPair, SolidTables::Trailing, false},
                                         StreamCase{"SolidTrailingAudioTables", SolidPairAudioTables,
                                                    SolidTables::Trailing, false}),
                         [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

TEST(Rar20, RealArchiveExtractsWithItsCrc) {
    std::ifstream file(TV_SOURCE_DIR "/tests/fixtures/rar/v20.rar", std::ios::binary);
    std::vector<uint8_t> archive{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_EQ(archive.size(), 350u);
    bool ok = false;
    std::vector<uint8_t> clam = Extract(archive, "CLAM.EXE", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(clam.size(), 544u);
    EXPECT_EQ(Crc32(clam.data(), clam.size()), 0xEF073CFDu);
}

TEST(Rar20, AnEmptyCompressedEntryIsAnEmptyFile) {
    // Sizes 0 and CRC 0, with a compressed neighbour on each side in one solid stream.
    std::vector<Op> ops;
    AddLiterals(ops, "before and after the empty file");
    EncodedEntry full = Encode({LzBlock(ops)});
    rartest::Entry before = rartest::CompressedEntry("before", full.packed, full.unpacked);
    rartest::Entry empty{"empty", {}, 0, 0};
    rartest::Entry solidEmpty = empty;
    solidEmpty.name = "solid-empty";
    solidEmpty.flags |= 0x10;  // continues the solid stream
    const std::vector<uint8_t> archive = rartest::BuildArchive({before, empty, solidEmpty});

    for (const char* name : {"empty", "solid-empty"}) {
        ArchiveCursor cursor{archive.data(), uint32_t(archive.size()), 0};
        AssetBytes out;
        EXPECT_TRUE(ExtractRarEntry(cursor, name, {}, &out)) << name;
        EXPECT_TRUE(out) << name << ": found, not missing";
        EXPECT_EQ(out.size, 0u) << name;
    }
    bool ok = false;
    EXPECT_EQ(Extract(archive, "before", &ok), full.unpacked);
    EXPECT_TRUE(ok);

    if (!rartest::UnarAvailable()) GTEST_SKIP() << "unar is not installed: the cross-check is skipped";
    auto files = rartest::UnarExtract(rartest::BuildArchive({empty}));
    ASSERT_TRUE(files.has_value());
    EXPECT_TRUE(files->count("empty") && files->at("empty").empty());
}

// Damage anywhere in a compressed entry fails that entry and nothing else, and a solid
// entry cannot be had without the one it continues.
TEST(Rar20, DamagedStreamsFailCleanly) {
    std::vector<Op> ops;
    AddLiterals(ops, "a stream long enough to be damaged in many places, ");
    ops.push_back(Match(120, 40));
    AddNoise(ops, 500, 5);
    EncodedEntry good = Encode({LzBlock(ops)});
    std::vector<uint8_t> stored(good.unpacked);
    rartest::Entry neighbour = rartest::CompressedEntry("next", stored, stored);
    neighbour.method = 0x30;

    for (size_t cut : {size_t(0), size_t(1), size_t(8), good.packed.size() / 2, good.packed.size() - 2}) {
        std::vector<uint8_t> truncated(good.packed.begin(), good.packed.begin() + cut);
        rartest::Entry e = rartest::CompressedEntry("e", truncated, good.unpacked);
        bool ok = true;
        Extract(rartest::BuildArchive({e, neighbour}), "e", &ok);
        EXPECT_FALSE(ok) << "cut at " << cut;
    }
    for (size_t at = 0; at < good.packed.size(); at += 7) {
        std::vector<uint8_t> flipped = good.packed;
        flipped[at] ^= 0x24;
        std::vector<uint8_t> archive = rartest::BuildArchive({rartest::CompressedEntry("e", flipped, good.unpacked), neighbour});
        bool ok = true;
        Extract(archive, "e", &ok);
        EXPECT_FALSE(ok) << "flip at " << at;
        EXPECT_TRUE(Extract(archive, "next", &ok) == stored && ok) << "flip at " << at;
    }

    // An unpacked size no stream of this length can reach is refused before allocating.
    rartest::Entry huge = rartest::CompressedEntry("e", good.packed, good.unpacked);
    huge.unpackedSize = 0xFFFFFFF0u;
    bool ok = true;
    Extract(rartest::BuildArchive({huge}), "e", &ok);
    EXPECT_FALSE(ok);

    std::vector<EncodedEntry> pair = EncodeSolid({{LzBlock(ops)}, {LzBlock({Match(100, 300)})}});
    rartest::Entry second = rartest::CompressedEntry("second", pair[1].packed, pair[1].unpacked);
    second.flags |= 0x0010;
    rartest::Entry first = rartest::CompressedEntry("first", pair[0].packed, pair[0].unpacked);
    EXPECT_TRUE(Extract(rartest::BuildArchive({first, second}, 0x0008), "second", &ok) == pair[1].unpacked && ok);
    Extract(rartest::BuildArchive({second}, 0x0008), "second", &ok);  // nothing to continue
    EXPECT_FALSE(ok);
}

}  // namespace
