// The generated main archive folder: every file parses to its last byte, and every name a
// file gives (texture, model, sprite, particle definition) is a file that exists.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "tests/content/room/layout_readers.h"

namespace {

namespace fs = std::filesystem;
// Every path these tests open or check is built from this folder, whose parent is fixed at compile
// time by TV_ASSETS_DIR.
const fs::path kMain = fs::path(TV_ASSETS_DIR) / "main";

// Only a regular file counts. An empty name leaves the path at the folder itself and gives false,
// so callers with optional names test empty() first.
bool Exists(const std::string& folder, const std::string& name) { return fs::is_regular_file(kMain / folder / name); }

// The scene is parsed once, on the first call, and then shared by the tests of this process. Being
// static, it also keeps the pointers handed out by FindObject valid.
const layout::Scene& TheScene() {
    static layout::Scene scene = layout::ParseScene(layout::ReadFile(kMain / "Models" / "test.BSS"));
    return scene;
}

// Returns the first object with exactly this name, or null, so a caller must check the pointer
// before reading through it.
const layout::Object* FindObject(const std::string& name) {
    for (const auto& o : TheScene().objects)
        if (o.name == name) return &o;
    return nullptr;
}

TEST(RoomScene, ObjectsFormOneRoomWithItsSpecialMembers) {
    const auto& s = TheScene();
    EXPECT_GE(s.objects.size(), 30u);
    EXPECT_LE(s.objects.size(), 40u);
    EXPECT_EQ(s.portals, 0u);
    int top = 0, twoSided = 0, unlit = 0;
    for (const auto& o : s.objects) {
        // The tree is two levels deep: "room" is the single child of "Scene Root", and the other
        // objects hang directly from "room".
        if (o.parent == "Scene Root") {
            ++top;
            EXPECT_EQ(o.name, "room");
        } else {
            EXPECT_EQ(o.parent, "room") << o.name;
        }
        // ranges follow each other and cover every corner
        uint32_t next = 0;
        // `next` is the corner at which the following range has to start. Counts of 6, 0 and 12
        // need first values of 0, anything, and 6, and end at 18, which is three corners for each
        // of 6 faces. Empty entries are skipped, so their first value is free.
        for (const auto& e : o.entries) {
            if (e.count == 0) continue;
            EXPECT_EQ(e.first, next) << o.name;
            EXPECT_EQ(e.count % 3, 0u);
            next = e.first + e.count;
            twoSided += e.twoSided;
        }
        EXPECT_EQ(next, 3 * o.faces) << o.name;
        // "glass" and "vismesh" are left out of the count, so they cannot by themselves satisfy
        // the check below that some object has no lightmap.
        if (!o.hasLightmap && o.name != "glass" && o.name != "vismesh") ++unlit;
    }
    EXPECT_EQ(top, 1);
    EXPECT_GE(twoSided, 1);
    EXPECT_GE(unlit, 1);
    for (const char* name : {"glass", "vismesh", "panorama", "panorama01", "floor", "fireplace", "couch", "carpet", "doors"})
        EXPECT_NE(FindObject(name), nullptr) << name;
    for (const char* name : {"panorama", "panorama01"}) {
        const auto* o = FindObject(name);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->hasLightmap);
        // The material index is one past the last entry: with 2 entries, numbered 0 and 1, each of
        // them must say 2.
        for (const auto& e : o->entries) EXPECT_EQ(e.material, o->entries.size());
    }
}

TEST(RoomScene, EveryNamedTextureExists) {
    for (const auto& o : TheScene().objects) {
        for (const auto& e : o.entries) {
            // Names of four characters or fewer, such as "None", are not looked up as files.
            if (e.texture.size() > 4) {
                EXPECT_TRUE(Exists("Textures", e.texture)) << o.name << ": " << e.texture;
            }
            EXPECT_TRUE(e.env.empty() || Exists("Textures", e.env)) << e.env;
            EXPECT_TRUE(e.illum.empty() || Exists("Textures", e.illum)) << e.illum;
        }
        EXPECT_TRUE(!o.hasLightmap || Exists("Textures", o.lightmap)) << o.lightmap;
    }
}

TEST(RoomScene, InstancesNameModelsFireAndParticlesThatExist) {
    std::map<std::string, int> placed, names;
    int emitters = 0, animated = 0;
    for (const auto& in : TheScene().instances) {
        EXPECT_EQ(in.parent, "room");
        // Keeps what follows the first blank: "instance candle 1" gives "candle 1" and "emit Fire"
        // gives "Fire". With no blank, npos + 1 wraps to 0 and the whole name stays.
        std::string shortName = in.name.substr(in.name.find(' ') + 1);
        if (in.kind == 3) {
            // The reader finds the model by the short name cut before its last blank.
            const size_t last = shortName.rfind(' ');
            // "candle 1" becomes "candle", while "fir" has no blank left and is used whole.
            // Numbered placements thus share one model file.
            const std::string model = last == std::string::npos ? shortName : shortName.substr(0, last);
            EXPECT_EQ(in.name.rfind("instance ", 0), 0u) << in.name;
            EXPECT_TRUE(Exists("Models", model + ".BSM")) << in.name;
            EXPECT_EQ(in.keys, 300u);
            // the tracks hold still
            for (size_t k = 1; k < in.keys; ++k) EXPECT_EQ(in.positions[3 * k], in.positions[0]);
            ++placed[model];
            // Counted under the full name, unlike `placed`, so these counts can show duplicate
            // placements and be compared with the light's list.
            ++names[in.name];
        } else if (in.kind == 4) {
            EXPECT_EQ(in.name, "animmodel fireplace_fire");
            EXPECT_TRUE(Exists("Models", shortName + ".BSA"));
            EXPECT_TRUE(Exists("Models", shortName + "_anim.BSA"));
            ++animated;
        } else {
            EXPECT_EQ(in.kind, 2u);
            EXPECT_EQ(in.name.rfind("emit ", 0), 0u);
            EXPECT_TRUE(Exists("Particles", shortName + ".bin")) << in.name;
            ++emitters;
        }
    }
    EXPECT_EQ(animated, 1);
    EXPECT_GE(emitters, 6);
    // Indexing the map with a model that was never placed yields 0, so a missing model fails the
    // comparison instead of throwing.
    EXPECT_GE(placed["candle"], 2);
    EXPECT_EQ(placed["curtains"], 3);
    for (const char* m : {"fir", "railroad", "Clock", "illumination", "firewood"}) EXPECT_EQ(placed[m], 1) << m;
    // every placement has a name of its own: a model placed once keeps the plain name
    for (const auto& [name, count] : names) EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(names.count("instance fir"), 1u);
    // Each count is 0 or 1, so the sum is 2 only when both names are present.
    EXPECT_EQ(names.count("instance candle 1") + names.count("instance curtains 3"), 2u);

    // one light names every placement once, so each is lit by one copy of it
    ASSERT_EQ(TheScene().lights.size(), 1u);
    std::map<std::string, int> included;
    for (const auto& n : TheScene().lights[0].includes) ++included[n];
    // Comparing whole maps checks names and counts together: a placement the light leaves out,
    // lists twice or invents makes them differ.
    EXPECT_EQ(included, names);
}

TEST(RoomScene, CameraPathsStayInsideTheRoomAndLookWhereMeant) {
    const auto& s = TheScene();
    ASSERT_EQ(s.cameras.size(), 5u);
    const auto* room = FindObject("room");
    ASSERT_NE(room, nullptr);
    // The bounds start inside out, so the first vertex replaces both ends on each axis.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    // Positions are a flat x, y, z list, so i % 3 is the axis. The result is the bounding box of
    // the "room" mesh, and the cameras are held to that box, not to the furniture within it.
    for (size_t i = 0; i < room->pos.size(); ++i) lo[i % 3] = std::min(lo[i % 3], room->pos[i]), hi[i % 3] = std::max(hi[i % 3], room->pos[i]);
    // Where the camera looks: the conjugate of the stored rotation turns (0, 0, −1).
    auto forward = [](const std::vector<float>& q, size_t k) {
        // Negating x, y and z conjugates a unit quaternion. A stored (0, 0, 0, 1) looks along (0,
        // 0, −1); a stored (0.7071, 0, 0, 0.7071) gives 2 · (−0.7071) · 0.7071 = −1 for y, so it
        // looks towards −y.
        float x = -q[4 * k], y = -q[4 * k + 1], z = -q[4 * k + 2], w = q[4 * k + 3];
        // rotate (0, 0, −1) by (x, y, z, w)
        return std::array<float, 3>{-(2 * (x * z + y * w)), -(2 * (y * z - x * w)), -(1 - 2 * (x * x + y * y))};
    };
    for (const auto& c : s.cameras) {
        // A fatal check, because the loop below indexes 300 keys without looking at the size
        // again.
        ASSERT_EQ(c.fovs.size(), 300u);
        for (size_t k = 0; k < 300; ++k) {
            // The two allowed fields of view are 75 and 65 degrees in radians. Each key must hold
            // one of them, so a gradual zoom between the two would fail.
            EXPECT_TRUE(std::fabs(c.fovs[k] - 1.3089969f) < 1e-6f || std::fabs(c.fovs[k] - 1.1344640f) < 1e-6f);
            for (int a = 0; a < 3; ++a) {
                EXPECT_GT(c.positions[3 * k + a], lo[a]);
                EXPECT_LT(c.positions[3 * k + a], hi[a]);
            }
            // smooth: neighbouring keys are close together
            if (k > 0) {
                // Only x and y enter the distance; a jump in height between two keys is not
                // measured here.
                float d = std::hypot(c.positions[3 * k] - c.positions[3 * k - 3], c.positions[3 * k + 1] - c.positions[3 * k - 2]);
                EXPECT_LT(d, 2.0f);
            }
        }
    }
    // Only the first key of each path is examined. For a unit vector, a component beyond 0.8 means
    // the view lies within about 37 degrees of that axis.
    auto f1 = forward(s.cameras[1].rotations, 0), f3 = forward(s.cameras[3].rotations, 0);
    EXPECT_LT(f1[1], -0.8f);  // the fireplace lies towards −y
    EXPECT_GT(f3[0], 0.8f);   // the east windows lie towards +x
}

TEST(RoomModels, EveryModelParsesAndItsTexturesExist) {
    int models = 0;
    for (const auto& entry : fs::directory_iterator(kMain / "Models")) {
        // The folder also holds the scene and the .BSA files, which have other layouts and must
        // not reach ParseModel.
        if (entry.path().extension() != ".BSM") continue;
        ++models;
        auto m = layout::ParseModel(layout::ReadFile(entry.path()));
        ASSERT_FALSE(m.meshes.empty()) << entry.path();
        bool hull = false;
        for (const auto& me : m.meshes) {
            // One mesh that has both this name and this parent is enough; a "Hull" hanging from
            // another node does not count.
            hull |= me.name == "Hull" && me.parent == "Scene Root";
            EXPECT_TRUE(Exists("Textures", me.texture)) << me.texture;
            EXPECT_TRUE(me.env.empty() || Exists("Textures", me.env));
            EXPECT_TRUE(me.illum.empty() || Exists("Textures", me.illum));
            // A scrolling texture is allowed on "firewood_core" alone, and other meshes must store
            // exactly zero.
            EXPECT_TRUE(me.name == "firewood_core" || me.scrollV == 0.0f) << me.name;
        }
        EXPECT_TRUE(hull) << entry.path();
        for (const auto& a : m.attachments) {
            EXPECT_EQ(a.kind, 2u);
            // Drops the five characters of "emit ", so "emit candle" leads to candle.bin. A name
            // shorter than that makes substr throw, which also fails the test.
            EXPECT_TRUE(Exists("Particles", a.name.substr(5) + ".bin")) << a.name;
        }
    }
    EXPECT_GE(models, 15);
}

TEST(RoomModels, AnimatedPartsHangWhereTheProgramTurnsThem) {
    auto rail = layout::ParseModel(layout::ReadFile(kMain / "Models" / "railroad.BSM"));
    std::vector<std::string> names;
    for (const auto& me : rail.meshes) names.push_back(me.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Hull", "wagon02", "lollipopsinwagon", "wagon01", "teddy", "loco", "CollMesh"}));
    for (const auto& me : rail.meshes)
        EXPECT_TRUE(me.name == "Hull" || me.name == "CollMesh" || (me.pivot[0] == 0 && me.pivot[1] == 0)) << me.name;
    ASSERT_EQ(rail.attachments.size(), 1u);
    EXPECT_EQ(rail.attachments[0].name, "emit locosteam");
    EXPECT_EQ(rail.attachments[0].parent, "wagon01");

    auto clock = layout::ParseModel(layout::ReadFile(kMain / "Models" / "Clock.BSM"));
    ASSERT_EQ(clock.meshes.size(), 5u);
    for (int i = 1; i <= 3; ++i) {
        const auto& hand = clock.meshes[size_t(i)];
        EXPECT_EQ(hand.name, "Arrow0" + std::to_string(i));
        // the hands lie in the dial's plane, which faces +y, and start at the pivot
        for (size_t k = 0; k < hand.positions.size(); k += 3) EXPECT_GT(hand.positions[k + 1], clock.meshes[0].pivot[1] + 4);
        EXPECT_EQ(hand.pivot[0], clock.meshes[1].pivot[0]);
        EXPECT_EQ(hand.pivot[2], clock.meshes[1].pivot[2]);
    }

    auto fir = layout::ParseModel(layout::ReadFile(kMain / "Models" / "fir.BSM"));
    std::map<std::string, int> perNode;
    for (const auto& a : fir.attachments) ++perNode[a.parent];
    int most = 0, all = 0;
    for (const auto& [node, n] : perNode) most = std::max(most, n), all += n;
    EXPECT_EQ(all, 72);
    EXPECT_LT(most, 20);  // every bulb's glow spawned on every update
    bool env = false;
    for (const auto& me : fir.meshes) env |= !me.env.empty();
    EXPECT_TRUE(env);

    auto garland = layout::ParseModel(layout::ReadFile(kMain / "Models" / "illumination.BSM"));
    EXPECT_GE(garland.attachments.size(), 40u);
    for (const char* name : {"candle", "tallcandle"}) {
        auto c = layout::ParseModel(layout::ReadFile(kMain / "Models" / (std::string(name) + ".BSM")));
        ASSERT_EQ(c.attachments.size(), 1u);
        EXPECT_EQ(c.attachments[0].name, "emit candle");
        EXPECT_FALSE(c.meshes[0].illum.empty());
    }
    auto wood = layout::ParseModel(layout::ReadFile(kMain / "Models" / "firewood.BSM"));
    bool core = false;
    for (const auto& me : wood.meshes) core |= me.name == "firewood_core" && me.scrollV == 0.5f;
    EXPECT_TRUE(core);
}

TEST(RoomModels, TheCurtainsAreCentredOnTheirOrigin) {
    // The program centres an occlusion box of twice the model's extent on the placement, so
    // a mesh centred on its origin lies inside it on every axis.
    auto curtains = layout::ParseModel(layout::ReadFile(kMain / "Models" / "curtains.BSM"));
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const auto& me : curtains.meshes)
        for (size_t i = 0; i < me.positions.size(); ++i)
            lo[i % 3] = std::min(lo[i % 3], me.positions[i]), hi[i % 3] = std::max(hi[i % 3], me.positions[i]);
    // lo + hi is twice the centre, so the tolerance lets the centre sit at most 0.005 off the
    // origin: bounds of −30 and 30 sum to 0.
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(lo[axis] + hi[axis], 0.0f, 0.01f) << "axis " << axis;
}

TEST(RoomFire, MeshAndClipParseWithThreeBones) {
    auto mesh = layout::ParseAnimatedMesh(layout::ReadFile(kMain / "Models" / "fireplace_fire.BSA"));
    EXPECT_EQ(mesh.texture, "add_flame.tga");
    EXPECT_TRUE(Exists("Textures", mesh.texture));
    EXPECT_GT(mesh.scrollV, 0.0f);
    ASSERT_EQ(mesh.bones.size(), 3u);
    std::map<std::string, std::string> parent;
    // Pairing bones with parents by name leaves the order of the bones in the file free. A missing
    // bone reads as an empty parent and fails.
    for (size_t i = 0; i < 3; ++i) parent[mesh.bones[i]] = mesh.parents[i];
    EXPECT_EQ(parent["Bone03"], "Scene Root");
    EXPECT_EQ(parent["Bone01"], "Bone03");
    EXPECT_EQ(parent["Bone02"], "Bone03");
    auto clip = layout::ParseAnimation(layout::ReadFile(kMain / "Models" / "fireplace_fire_anim.BSA"));
    EXPECT_GT(clip.frames, 1);
    // Track i must drive bone i, with one track for each of the three bones.
    EXPECT_EQ(clip.trackBones, (std::vector<int32_t>{0, 1, 2}));
}

TEST(RoomParticles, DefinitionsParseAndTheirSpritesExist) {
    std::map<std::string, layout::ParticleEmitterRec> first;
    for (const char* name : {"Fire", "grefirglow", "redfirglow", "yelfirglow", "snowfall", "locosteam", "candle"}) {
        auto emitters = layout::ParseParticles(layout::ReadFile(kMain / "Particles" / (std::string(name) + ".bin")));
        ASSERT_FALSE(emitters.empty()) << name;
        for (const auto& e : emitters) {
            EXPECT_TRUE(Exists("Sprites", e.sprite)) << e.sprite;
            EXPECT_EQ(e.blendSource, 770);
            EXPECT_EQ(e.blendDest, 1);
            EXPECT_GT(e.alphaRate, 0.0f);
        }
        first[name] = emitters[0];
    }
    EXPECT_EQ(first["Fire"].kind, 1);
    // the bulbs' halos: billboards that live one tick (alpha 1 less 1.5 ticks of their rate)
    for (const char* glow : {"grefirglow", "redfirglow", "yelfirglow"}) {
        EXPECT_EQ(first[glow].kind, 0) << glow;
        EXPECT_EQ(first[glow].alphaStart, 100.0f) << glow;
        EXPECT_LT(first[glow].alphaStart - 1.5f * first[glow].alphaRate, 0.0f) << glow;
    }
    EXPECT_EQ(first["snowfall"].kind, 0);
    EXPECT_EQ(first["snowfall"].frameCount, 4);
    EXPECT_EQ(first["locosteam"].kind, 0);
}

TEST(RoomArchive, TexturesAreWholeTgaFilesAndTheArchiveStaysSmall) {
    uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kMain)) {
        if (!entry.is_regular_file()) continue;
        // Added before the extension test, so files of every type count towards the size limit.
        total += entry.file_size();
        if (entry.path().extension() != ".tga") continue;
        auto b = layout::ReadFile(entry.path());
        // A TGA header takes 18 bytes; the reads up to b[16] rely on this check.
        ASSERT_GE(b.size(), 18u);
        // Width and height are little-endian 16-bit values: bytes 0 and 4 give 0 | 4 << 8 = 1024.
        size_t w = b[12] | b[13] << 8, h = b[14] | b[15] << 8, bpp = b[16];
        // Type 2 is uncompressed true colour, the form for which the size formula below holds.
        EXPECT_EQ(b[2], 2) << entry.path();
        EXPECT_TRUE(bpp == 24 || bpp == 32);
        // The pixels must follow the header directly and end the file: 64 × 64 at 32 bits needs 18
        // + 16384 = 16402 bytes. A truncated file, an image ID or a footer would fail.
        EXPECT_EQ(b.size(), 18 + w * h * bpp / 8) << entry.path();
    }
    EXPECT_LT(total, 40u * 1024 * 1024);
}

}  // namespace
