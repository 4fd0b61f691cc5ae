/*
 * Checks when a particle definition is served from the manager's cache and when its file is read
 * again. Each test asks for a name, swaps the archive for one with other content, and asks again:
 * old content means the cache answered. Known texture handles are seeded beforehand, so an
 * emitter's handle tells which sprite was requested.
 */
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "effects/effects.h"
#include "tests/support/definition_fixtures.h"
#include "textures/textures.h"
#include "tools/rar_writer.h"

namespace {

using fixtures::DefinitionFile;
using fixtures::EmitterBlock;

// The archive the definitions come from; reopening the pack over another one shows which
// requests read the file again.
struct Pack {
    // The archive is opened on a pointer into this buffer, so a Pack stays in a named variable
    // while definitions are requested.
    std::vector<uint8_t> bytes;
    explicit Pack(std::vector<PackEntry> entries) : bytes(PackStoredArchive(entries)) {
        OpenAssetPack({bytes.data(), static_cast<uint32_t>(bytes.size())}, {});
    }
};

// The manager is new for each test, but the texture manager is global and has to be cleared
// afterwards.
class DefinitionCache : public ::testing::Test {
protected:
    void SetUp() override {
        // Textures already in the cache are handed out without GL.
        gTextureManager.textures = {{"Sprites/spark.tga", 41}, {"Sprites/glow.tga", 42}, {"Sprites/", 43}};
    }
    void TearDown() override { gTextureManager.textures.clear(); }
    ParticleManager manager;
};

TEST_F(DefinitionCache, ReadsOnceAndRequestsTheSpritesInFileOrder) {
    Pack first({{"Particles\\sparks.bin", DefinitionFile({{"Sprites\\spark.tga", EmitterBlock()},
                                                          {"glow.tga", EmitterBlock()}}), false}});
    const ParticleDefinition& d = GetDefinition(manager, "sparks");
    ASSERT_EQ(d.emitters.size(), 2u);
    EXPECT_EQ(d.emitters[0].texture, 41u);
    EXPECT_EQ(d.emitters[1].texture, 42u);

    Pack second({{"Particles\\sparks.bin", DefinitionFile({{"glow.tga", EmitterBlock()}}), false}});
    // The same address and still two emitters, though the new file has one: it was not read.
    EXPECT_EQ(&GetDefinition(manager, "sparks"), &d);
    EXPECT_EQ(d.emitters.size(), 2u);
}

TEST_F(DefinitionCache, AnEmptyFirstSpriteIsReadAgainAtEveryRequest) {
    Pack first({{"Particles\\blank.bin", DefinitionFile({{"", EmitterBlock()}}), false}});
    const ParticleDefinition& d = GetDefinition(manager, "blank");
    ASSERT_EQ(d.emitters.size(), 1u);
    // An empty name leaves just the folder, "Sprites/", which is seeded as 43.
    EXPECT_EQ(d.emitters[0].texture, 43u);

    Pack second({{"Particles\\blank.bin", DefinitionFile({{"spark.tga", EmitterBlock()}}), false}});
    const ParticleDefinition& again = GetDefinition(manager, "blank");
    ASSERT_EQ(again.emitters.size(), 1u);
    EXPECT_EQ(again.emitters[0].sprite, "spark.tga");
    EXPECT_EQ(again.emitters[0].texture, 41u);
}

TEST_F(DefinitionCache, AMissingFileIsAnEmptyDefinitionThatStaysCached) {
    Pack empty({{"Particles\\other.bin", DefinitionFile({{"spark.tga", EmitterBlock()}}), false}});
    EXPECT_TRUE(GetDefinition(manager, "absent").emitters.empty());

    Pack later({{"Particles\\absent.bin", DefinitionFile({{"spark.tga", EmitterBlock()}}), false}});
    EXPECT_TRUE(GetDefinition(manager, "absent").emitters.empty());
    // Spawning from the empty definition must not leave an empty group behind.
    SpawnEmitters(manager, "absent", {}, {});
    EXPECT_TRUE(manager.groups.empty());
}

}  // namespace
