/*
 * Checks how ReadDefinitionFile turns the bytes of a particle file into emitters, and what it
 * makes of bad input. The fixtures build a file as a 4-byte count, then for each emitter 4 bytes,
 * the sprite name and a 133-byte block whose fields are set by offset. Bad counts and blend
 * factors are mended and the emitter kept, while a non-finite float or a short file ends the
 * reading and keeps the emitters before it. The last test reads the real files from the assets
 * directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "effects/effects.h"
#include "tests/support/definition_fixtures.h"

namespace {

using fixtures::DefinitionFile;
using fixtures::EmitterBlock;

// A failure is reported at these lines and not at the caller's, so the printed values are what
// identifies the field.
void ExpectVector(Vector3 v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// Nearly every number differs from its neighbours, so a field read from the wrong offset shows up
// as a wrong value.
TEST(DefinitionReader, ReadsEveryFieldAtItsOffset) {
    EmitterBlock b;
    // Offsets 0 to 32 get 1 to 9: motionRange.y, the fifth float, lies at 16 and must read 5.
    for (int i = 0; i < 9; ++i) b.F32(4 * i, 1.0f + float(i));      // motion base, range, box
    b.I32(36, 17);
    for (int i = 0; i < 9; ++i) b.F32(40 + 4 * i, 11.0f + float(i)); // size base, range, shrink
    // The 999 at 76 must not turn up in any field. The one-byte field at 84 puts the next integer
    // at 85: the block is packed, without alignment padding.
    b.F32(76, 999).F32(80, 0.5f).U8(84, 1).I32(85, 0x0302).I32(89, 0x0303);
    b.F32(93, 20).F32(97, 80).F32(101, 2.5f).F32(105, 7).U8(109, 1).U8(110, 1);
    // The last integer starts at 129 and ends the block at 133.
    b.F32(111, 3.5f).I32(115, 4).F32(119, 1.25f).U8(123, 1).U8(124, 1).F32(125, 10).I32(129, 1);

    const ParticleDefinition d = ReadDefinitionFile(DefinitionFile({{"spark.tga", b}}));
    ASSERT_EQ(d.emitters.size(), 1u);
    const EmitterDefinition& e = d.emitters[0];
    EXPECT_EQ(e.sprite, "spark.tga");
    // Reading alone requests no texture; the handle stays 0 until the definition is fetched
    // through the manager.
    EXPECT_EQ(e.texture, 0u);
    ExpectVector(e.motionBase, 1, 2, 3);
    ExpectVector(e.motionRange, 4, 5, 6);
    ExpectVector(e.spawnBox, 7, 8, 9);
    EXPECT_EQ(e.particleCount, 17);
    ExpectVector(e.sizeBase, 11, 12, 13);
    ExpectVector(e.sizeRange, 14, 15, 16);
    ExpectVector(e.shrinkRate, 17, 18, 19);
    EXPECT_FLOAT_EQ(e.gravity, 0.5f);
    EXPECT_EQ(e.exactDirection, 1);
    EXPECT_EQ(e.blendSource, 0x0302u);
    EXPECT_EQ(e.blendDest, 0x0303u);
    EXPECT_FLOAT_EQ(e.alphaStart, 20);
    EXPECT_FLOAT_EQ(e.alphaPeak, 80);
    EXPECT_FLOAT_EQ(e.alphaRate, 2.5f);  // not the copy at 76
    EXPECT_FLOAT_EQ(e.alphaRange, 7);
    EXPECT_EQ(e.hasTail, 1);
    EXPECT_EQ(e.steered, 1);
    EXPECT_FLOAT_EQ(e.cameraPull, 3.5f);
    EXPECT_EQ(e.frameCount, 4);
    EXPECT_FLOAT_EQ(e.frameRate, 1.25f);
    EXPECT_EQ(e.playOnce, 1);
    EXPECT_EQ(e.spin, 1);
    EXPECT_FLOAT_EQ(e.spinSpeed, 10);
    EXPECT_EQ(e.kind, 1);
}

TEST(DefinitionReader, CountsAndSpriteNames) {
    // The explicit length keeps the NUL and what follows it: 8 + 1 + 3 = 12 bytes. Built from the
    // literal alone, the string would end at the NUL.
    const std::string nulCut = std::string("fire.tga\0abc", 12);
    struct Case {
        // Written to the header as it stands, so it can disagree with the number of emitters that
        // follow.
        int32_t count;
        std::vector<std::string> sprites;  // written to the file
        std::vector<std::string> expected;
    };
    // At most five emitters are kept, so 7 gives a to e; zero or a negative count gives none, even
    // with an emitter present. Names lose a leading Sprites folder with either slash and end at
    // the first NUL. An empty name still makes an emitter.
    const Case cases[] = {
        {7, {"a", "b", "c", "d", "e", "f", "g"}, {"a", "b", "c", "d", "e"}},
        {0, {"a"}, {}},
        {-3, {"a"}, {}},
        {3, {"Sprites\\fire.tga", "Sprites/fire.tga", nulCut}, {"fire.tga", "fire.tga", "fire.tga"}},
        {1, {""}, {""}},
    };
    for (const Case& c : cases) {
        std::vector<fixtures::EmitterBytes> emitters;
        for (const std::string& s : c.sprites) emitters.push_back({s, EmitterBlock()});
        const ParticleDefinition d = ReadDefinitionFile(DefinitionFile(c.count, emitters));
        std::vector<std::string> got;
        for (const EmitterDefinition& e : d.emitters) got.push_back(e.sprite);
        // Comparing whole lists checks number, order and names at once.
        EXPECT_EQ(got, c.expected) << "count " << c.count;
    }
}

TEST(DefinitionReader, MendsCountsFramesAndBlendFactors) {
    struct Case {
        const char* what;
        EmitterBlock block;
        int32_t particles, frames;
        uint32_t source, dest;
    };
    // The particle count is held between 0 and 25000, and the frame count is at least 1. The blend
    // factors are mended as a pair: with source 999 and dest 0 the result is 770 and 1, so the
    // valid 0 is replaced too. 0x0308 is accepted as a source but not as a dest. Fields a case
    // leaves alone show the fixture's defaults, 1 particle and 1 frame.
    const Case cases[] = {
        {"valid values kept", EmitterBlock().I32(36, 25000).I32(115, 4).I32(85, 1).I32(89, 0x0303), 25000, 4, 1, 0x0303},
        {"negative particle count", EmitterBlock().I32(36, -5), 0, 1, 770, 1},
        {"huge particle count", EmitterBlock().I32(36, 2000000000), 25000, 1, 770, 1},
        {"frame count 0", EmitterBlock().I32(115, 0), 1, 1, 770, 1},
        {"negative frame count", EmitterBlock().I32(115, -2), 1, 1, 770, 1},
        {"unknown source", EmitterBlock().I32(85, 999).I32(89, 0), 1, 1, 770, 1},
        {"unknown dest", EmitterBlock().I32(85, 0).I32(89, -1), 1, 1, 770, 1},
        {"saturate as source", EmitterBlock().I32(85, 0x0308).I32(89, 0), 1, 1, 0x0308, 0},
        {"saturate as dest", EmitterBlock().I32(85, 0x0302).I32(89, 0x0308), 1, 1, 770, 1},
    };
    for (const Case& c : cases) {
        const ParticleDefinition d = ReadDefinitionFile(DefinitionFile({{"s.tga", c.block}}));
        // A mended emitter is kept, not dropped.
        ASSERT_EQ(d.emitters.size(), 1u) << c.what;
        const EmitterDefinition& e = d.emitters[0];
        EXPECT_EQ(e.particleCount, c.particles) << c.what;
        EXPECT_EQ(e.frameCount, c.frames) << c.what;
        EXPECT_EQ(e.blendSource, c.source) << c.what;
        EXPECT_EQ(e.blendDest, c.dest) << c.what;
    }
}

// The middle emitter of three is damaged: the one before it survives, and the sound one after it
// is lost as well.
TEST(DefinitionReader, ANonFiniteFloatEndsTheFileAtThatEmitter) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Even offsets get a NaN and odd ones an infinity, so both kinds are tried across the block.
    for (size_t offset : {0u, 24u, 64u, 93u, 101u, 119u, 125u}) {
        const ParticleDefinition d = ReadDefinitionFile(DefinitionFile(
            {{"a", EmitterBlock()}, {"b", EmitterBlock().F32(offset, offset % 2 ? inf : nan)}, {"c", EmitterBlock()}}));
        ASSERT_EQ(d.emitters.size(), 1u) << "offset " << offset;
        EXPECT_EQ(d.emitters[0].sprite, "a");
    }
    // The skipped copy of the alpha rate is never looked at.
    EXPECT_EQ(ReadDefinitionFile(DefinitionFile({{"a", EmitterBlock().F32(76, nan)}})).emitters.size(), 1u);
}

TEST(DefinitionReader, TruncatedAtEveryOffsetKeepsTheWholeEmittersOnly) {
    const std::vector<uint8_t> file = DefinitionFile(
        {{"Sprites\\one.tga", EmitterBlock().I32(36, 3)}, {"two.tga", EmitterBlock().I32(129, 1)}});
    // Count, 4 bytes, the 15 characters of "Sprites\one.tga" and the block: 156 bytes.
    const size_t firstEnd = 4 + 4 + 15 + 133;
    // Ties the sums done by hand to what the fixture writes, 156 + 144 = 300 bytes; if the layout
    // changes, this fails before the loop can mislead.
    ASSERT_EQ(file.size(), firstEnd + 4 + 7 + 133);
    // From the empty file up to and including the complete one. From length 4 on the header
    // promises two emitters, so the reader has to go by the bytes that are left.
    for (size_t length = 0; length <= file.size(); ++length) {
        // An exact-size copy, so a read past the end touches memory it does not own.
        const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        const ParticleDefinition d = ReadDefinitionFile(cut);
        // Lengths 0 to 155 give no emitter, 156 to 299 give one, and 300 gives both.
        const size_t expected = length < firstEnd ? 0 : length < file.size() ? 1 : 2;
        ASSERT_EQ(d.emitters.size(), expected) << "length " << length;
        if (expected >= 1) {
            EXPECT_EQ(d.emitters[0].sprite, "one.tga");
            EXPECT_EQ(d.emitters[0].particleCount, 3);
        }
        // The kind fills the last four bytes of the file, so this shows that the final field was
        // read in full.
        if (expected == 2) { EXPECT_EQ(d.emitters[1].kind, 1); }
    }
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> GeneratedFile(const std::string& name) {
    std::ifstream in(std::string(TV_ASSETS_DIR) + "/main/Particles/" + name + ".bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DefinitionReader, ReadsTheRoomsFiles) {
    struct Case {
        const char* file;
        int32_t kind;
        const char* sprite;
        int32_t particles;
    };
    // The expected values mirror the files in the assets directory, so a change to one of those
    // needs the same change here.
    const Case cases[] = {
        {"Fire", 1, "fire2.tga", 4},
        {"grefirglow", 0, "fir_grelight.tga", 1},
        {"redfirglow", 0, "fir_redlight.tga", 1},
        {"yelfirglow", 0, "fir_yellight.tga", 1},
        {"snowfall", 0, "tex_snowflake.tga", 3},
        {"locosteam", 0, "tex_prt_steam.tga", 2},
        {"candle", 0, "tex_candleglow.tga", 1},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = GeneratedFile(c.file);
        // Tells a missing file from one that was read but held no emitter.
        ASSERT_FALSE(bytes.empty()) << c.file;
        const ParticleDefinition d = ReadDefinitionFile(bytes);
        ASSERT_EQ(d.emitters.size(), 1u) << c.file;
        const EmitterDefinition& e = d.emitters[0];
        EXPECT_EQ(e.kind, c.kind) << c.file;
        EXPECT_EQ(e.sprite, c.sprite) << c.file;
        EXPECT_EQ(e.particleCount, c.particles) << c.file;
        EXPECT_EQ(e.blendSource, 770u) << c.file;
        EXPECT_EQ(e.blendDest, 1u) << c.file;
    }

    // The definition is a temporary that is gone after this statement, so the emitter is copied,
    // not bound by reference. at(0) throws if there is none, which fails the test instead of
    // reading past the end.
    const EmitterDefinition fire = ReadDefinitionFile(GeneratedFile("Fire")).emitters.at(0);
    ExpectVector(fire.spawnBox, 2600, 1200, 0);
    ExpectVector(fire.sizeBase, 5, 0.01f, 0);
    ExpectVector(fire.shrinkRate, 0.02f, -0.07f, 0);
    EXPECT_FLOAT_EQ(fire.alphaRate, 1.55f);
    EXPECT_EQ(fire.hasTail, 1);
    EXPECT_EQ(fire.steered, 0);
    EXPECT_EQ(fire.exactDirection, 1);

    // Snow covers what fire does not: a negative motion base, several frames and spin.
    const EmitterDefinition snow = ReadDefinitionFile(GeneratedFile("snowfall")).emitters.at(0);
    ExpectVector(snow.motionBase, -10, -10, -30);
    EXPECT_EQ(snow.frameCount, 4);
    EXPECT_FLOAT_EQ(snow.frameRate, 1);
    EXPECT_EQ(snow.spin, 1);
    EXPECT_FLOAT_EQ(snow.spinSpeed, 10);
}

}  // namespace
