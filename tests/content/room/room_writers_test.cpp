// The writers on small fixtures, and the baker's independence from the thread count.
#include <gtest/gtest.h>

#include "content/room/tracer.h"
#include "tests/content/room/layout_readers.h"

namespace {

using namespace content::room;
using content::Image;

Material M(const std::string& texture, bool twoSided = false, const std::string& illum = "") {
    Material m;
    m.texture = texture;
    m.twoSided = twoSided;
    m.illum = illum;
    return m;
}

// Each quad adds two triangles, or six corners, in the material order 1, 0, 1. Sorted by material,
// that makes corners 0 to 5 for material 0 and 6 to 17 for material 1.
RoomObject TwoMaterialObject() {
    RoomObject o;
    o.name = "box";
    o.materials = {M("tex_a.tga"), M("tex_b.tga", true, "tex_b_i.tga")};
    // triangles of material 1 come first: the writer must still give contiguous ranges
    AddQuad(o.mesh, Frame{}, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, 1, Tile(10));
    AddQuad(o.mesh, Frame{}, {0, 0, 5}, {10, 0, 0}, {0, 10, 0}, 0, Tile(10));
    AddQuad(o.mesh, Frame{}, {0, 0, 9}, {10, 0, 0}, {0, 10, 0}, 1, Tile(10));
    return o;
}

TEST(RoomWriters, SceneEntriesAreContiguousRangesInMaterialOrder) {
    RoomScene s;
    s.objects.push_back(TwoMaterialObject());
    // Only this first object goes without a lightmap; the backdrop below is built afresh, so it
    // does not inherit the setting.
    s.objects[0].hasLightmap = false;
    RoomObject backdrop = TwoMaterialObject();
    backdrop.name = "panorama";
    backdrop.backdrop = true;
    backdrop.lightmapName = "lm_panorama.tga";
    // One lightmap coordinate per corner, filled by hand because no packing runs in this test.
    backdrop.mesh.lm.assign(backdrop.mesh.corners.size(), {0.5f, 0.5f});
    s.objects.push_back(backdrop);
    s.cameras.push_back({CameraKey{{1, 2, 3}, {}, 1.3089969f}});
    s.lights.push_back(Light{});
    auto scene = layout::ParseScene(EncodeScene(s));
    ASSERT_EQ(scene.objects.size(), 2u);
    const auto& box = scene.objects[0];
    ASSERT_EQ(box.entries.size(), 2u);
    EXPECT_EQ(box.entries[0].first, 0u);
    EXPECT_EQ(box.entries[0].count, 6u);
    EXPECT_EQ(box.entries[1].first, 6u);
    // Two of the three quads use material 1, hence 12 corners, starting right after the 6 of
    // material 0.
    EXPECT_EQ(box.entries[1].count, 12u);
    EXPECT_EQ(box.entries[1].material, 1u);
    EXPECT_TRUE(box.entries[1].twoSided);
    EXPECT_EQ(box.entries[1].illum, "tex_b_i.tga");
    EXPECT_FALSE(box.hasLightmap);  // its lightmap uv faces are still present (the parse ends exactly)
    const auto& pano = scene.objects[1];
    EXPECT_TRUE(pano.hasLightmap);
    for (const auto& e : pano.entries) EXPECT_EQ(e.material, 2u);  // the slot past the last entry
    ASSERT_EQ(scene.cameras.size(), 1u);
    EXPECT_EQ(scene.cameras[0].positions, (std::vector<float>{1, 2, 3}));
}

TEST(RoomWriters, ModelKeepsPivotsParentsAndAttachments) {
    Model m;
    m.name = "toy";
    m.meshes.resize(2);
    m.meshes[0].name = "Hull";
    m.meshes[0].parent = "Scene Root";
    m.meshes[0].texture = "tex_toys.tga";
    AddBox(m.meshes[0].mesh, Frame{}, {0, 0, 0}, {1, 1, 1}, 0, Tile(1));
    m.meshes[1].name = "wheel";
    m.meshes[1].parent = "Hull";
    m.meshes[1].texture = "tex_toys.tga";
    m.meshes[1].env = "tex_env.tga";
    m.meshes[1].scrollV = 0.5f;
    m.meshes[1].pivot = {0, 0, 6.4f};
    AddSphere(m.meshes[1].mesh, Frame{}, {0, 0, 6.4f}, 1, 8, 0, Tile(1));
    // The attachment hangs from the second mesh, not the root, so the check on its parent shows
    // that the name survives encoding.
    m.attachments.push_back({{1, 2, 3}, "emit candle", "wheel", {}});
    auto parsed = layout::ParseModel(EncodeModel(m));
    ASSERT_EQ(parsed.meshes.size(), 2u);
    // Six sides of two triangles each.
    EXPECT_EQ(parsed.meshes[0].faces, 12u);
    EXPECT_EQ(parsed.meshes[0].positions.size(), 8u * 3);  // shared corners stored once
    EXPECT_EQ(parsed.meshes[1].env, "tex_env.tga");
    EXPECT_EQ(parsed.meshes[1].scrollV, 0.5f);
    // The float must come back bit for bit, so no tolerance is given.
    EXPECT_EQ(parsed.meshes[1].pivot[2], 6.4f);
    ASSERT_EQ(parsed.attachments.size(), 1u);
    EXPECT_EQ(parsed.attachments[0].parent, "wheel");
    EXPECT_EQ(parsed.attachments[0].offset[2], 3.0f);
}

TEST(RoomWriters, ParticleBlocksAre133BytesAfterTheirSprite) {
    ParticleDefinition d{"two", {ParticleEmitter{}, ParticleEmitter{}}};
    d.emitters[0].sprite = "a.tga";
    d.emitters[1].sprite = "bb.tga";
    d.emitters[1].kind = 1;
    d.emitters[1].frameCount = 4;
    auto bytes = EncodeParticles(d);
    // Four leading bytes, then for each emitter four bytes, the sprite name and the block: 4 + 142
    // + 143 = 289. Sprite names of different lengths show that the second block is found by the
    // length of the first name.
    EXPECT_EQ(bytes.size(), 4u + (4 + 5 + 133) + (4 + 6 + 133));
    auto e = layout::ParseParticles(bytes);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].kind, 1);
    EXPECT_EQ(e[1].frameCount, 4);
}

// A floor with a block on it and one light: the bake must not depend on the thread count,
// and the block must shade the floor behind it.
TEST(RoomBaker, ResultIsTheSameForAnyThreadCountAndCastsShadows) {
    // Builds the whole scene anew on each call, so the two bakes share no state and differ only in
    // the number of threads.
    auto bake = [](unsigned threads) {
        RoomScene s;
        s.objects.resize(2);
        s.objects[0].name = "floor";
        s.objects[0].materials = {M("None")};
        AddQuad(s.objects[0].mesh, Frame{}, {-50, -50, 0}, {100, 0, 0}, {0, 100, 0}, 0, Tile(10));
        s.objects[1].name = "block";
        s.objects[1].materials = {M("None")};
        AddBox(s.objects[1].mesh, Frame{}, {-5, -5, 0}, {5, 5, 20}, 0, Tile(10));
        // The light is lower than the block's top, 15 against 20. Its ray to floor point (20, 0)
        // crosses the block's near side at x = −5 at a height of 7.5, so the block stops it.
        s.bakeLights.push_back({{-30, 0, 15}, {1, 1, 1}, 1});
        s.moonDir = {0, 0, 1};
        // Each object gets an image of the size that packing returns, before the tracer is built
        // and the bake runs. Iterating by reference is needed, or the images would land in copies.
        for (RoomObject& o : s.objects) {
            auto [w, h] = PackLightmap(o.mesh, 2.0f, 64);
            o.lightmap = Image(w, h);
        }
        TextureStore store;
        auto tracer = BuildTracer(s, store);
        BakeLightmaps(s, *tracer, threads);
        return s.objects[0];
    };
    RoomObject one = bake(1), many = bake(5);
    // Exact equality of the pixel data, with no tolerance for rounding that varies with how the
    // work is divided.
    EXPECT_EQ(one.lightmap.rgba, many.lightmap.rgba);
    // the texel of floor point (x, y), found through the floor's lightmap coordinates
    float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
    for (const auto& lm : one.mesh.lm) u0 = std::min(u0, lm[0]), u1 = std::max(u1, lm[0]), v0 = std::min(v0, lm[1]), v1 = std::max(v1, lm[1]);
    const Image& im = one.lightmap;
    auto at = [&](float x, float y) {
        // Maps the floor's −50 to 50 onto the span its coordinates occupy: x = −20 lies 0.3 of the
        // way from u0 to u1. This relies on u growing with x and v with y.
        float u = u0 + (u1 - u0) * (x + 50) / 100, v = v0 + (v1 - v0) * (y + 50) / 100;
        int px = int(u * float(im.width)), py = int(v * float(im.height));
        // Image rows run opposite to v, so the row is counted back from the last one. The red
        // channel is enough, as the light is white.
        return int(im.At(px, im.height - 1 - py)[0]);
    };
    // The margin of 40 levels keeps a slight difference in brightness from passing as a shadow.
    EXPECT_GT(at(-20, 0), at(20, 0) + 40);  // lit beside the light, in shadow past the block
    EXPECT_GT(at(-20, 0), at(-20, 40));     // and dimmer further away
}

}  // namespace
