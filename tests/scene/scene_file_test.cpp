// The scene file reader on fixtures built here, damaged files, and the generated room.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>

#include "archive/archive.h"
#include "os/os.h"
#include "scene/scene.h"
#include "tests/content/room/layout_readers.h"
#include "tests/support/gl_context.h"
#include "tests/support/scene_fixture.h"
#include "textures/textures.h"

namespace {

using Names = std::vector<std::string>;

// The encoded bytes die when this returns, so the tests that use it depend on SceneFile owning its
// names, vertices and records rather than pointing into the input.
SceneFile Read(const fixture::Scene& scene) {
    const std::vector<uint8_t> bytes = fixture::Encode(scene);
    return ReadSceneFile(bytes);
}

// Builds into a fresh scene, recording every texture request and message box.
struct Built {
    Scene scene;
    Names textures;
    Names boxes;
};
// Built lives on the heap because the two callbacks below and the fixture's scene list hold raw
// pointers to it, which must stay good when the unique_ptr is moved. BuildScene consumes the file,
// so a test that still wants to look at it afterwards has to read it again.
std::unique_ptr<Built> Build(SceneFile file) {
    auto built = std::make_unique<Built>();
    // The recorder is installed only around BuildScene. The argument has been read before Build
    // starts, so every box recorded here was raised by building and none by reading.
    os::SetMessageBoxRecorder([b = built.get()](const os::MessageBoxCall& call) {
        b->boxes.push_back(call.text + "|" + call.caption);
    });
    // Each request gets its own running number as the texture id, starting at 1. A test can thus
    // tell from an id which request filled a field: id 4 is the fourth name in textures.
    BuildScene(built->scene, std::move(file), [b = built.get()](std::string_view name) {
        b->textures.emplace_back(name);
        return uint32_t(b->textures.size());
    });
    // The recorder holds a raw pointer to this Built, so it is cleared before the caller gets
    // ownership and may destroy it.
    os::SetMessageBoxRecorder({});
    return built;
}

// Owns what the tests build and undoes the global state they touch. TearDown runs before the
// members are destroyed, so the pointers in scenes_ still lead into live Built objects when
// DestroyScene is called on them.
class SceneFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (Scene* scene : scenes_) DestroyScene(*scene);
        // The hooks are global, so the defaults are put back to keep one test's lambdas from being
        // called by the next.
        gWorldHooks = WorldHooks{};
        // Only the test that calls LoadScene fills gScene; after the others this runs on a scene
        // that was left empty.
        DestroyScene(gScene);
    }
    // The scene's address is taken before the move. Moving the unique_ptr, or growing owned_,
    // leaves the Built where it is, so both that address and the returned reference hold until the
    // fixture goes away.
    Built& Keep(std::unique_ptr<Built> built) {
        scenes_.push_back(&built->scene);
        owned_.push_back(std::move(built));
        return *owned_.back();
    }
    std::vector<Scene*> scenes_;
    std::vector<std::unique_ptr<Built>> owned_;
};

// Makes an object whose triangles all reuse positions 0, 1 and 2, so the corner count can be
// chosen without adding geometry: count 8 gives 24 corners for entry ranges to cover. The default
// face arrays are cleared first, otherwise their triangle would be counted too.
fixture::Object Triangles(int count) {
    fixture::Object o;
    o.faces.clear();
    o.uvFaces.clear();
    o.lightmapUvFaces.clear();
    o.normals.clear();
    for (int i = 0; i < count; ++i) {
        o.faces.insert(o.faces.end(), {0, 1, 2});
        o.uvFaces.insert(o.uvFaces.end(), {0, 1, 2});
        o.lightmapUvFaces.insert(o.lightmapUvFaces.end(), {0, 0, 0});
        // Normals are stored per corner and not per position, so each triangle needs three of
        // them, nine floats.
        o.normals.insert(o.normals.end(), {0, 0, 1, 0, 0, 1, 0, 0, 1});
    }
    return o;
}

// A range takes its textures and flags from the slot its material index names.
TEST_F(SceneFileTest, EntriesTakeTheirLookFromTheSlotTheyName) {
    // Eight triangles give 24 corners, and the ranges below cover them without a gap, the last
    // being 21 + 3 = 24. No batch is therefore dropped for running past the end.
    fixture::Object o = Triangles(8);
    o.entries = {
        {.texture = "tex_zero.tga", .twoSided = 1, .first = 0, .count = 3, .material = 0},
        {.texture = "C:\\maps/tex_door.tga", .twoSided = 0, .count = 0},  // no range, keeps its slot
        {.texture = "None", .twoSided = 1, .first = 3, .count = 3, .material = 2},
        {.texture = "abcde", .first = 6, .count = 3, .material = 3},
        {.texture = "adglow.tga", .env = "C:/e/env.tga", .illum = "il.tga", .first = 9, .count = 3, .material = 4},
        {.texture = "tex_five.tga", .first = 12, .count = 3, .material = 1},
        {.texture = "tex_six.tga", .first = 15, .count = 6, .material = 8},  // = entry count: the empty slot
        {.texture = "tex_seven.tga", .first = 21, .count = 3, .material = 9},  // past it: slot 0
    };
    const SceneFile file = Read({.objects = {o}});
    ASSERT_FALSE(file.damaged) << file.damageReason;
    ASSERT_EQ(file.objects.size(), 1u);
    const auto& batches = file.objects[0]->batches;
    struct Expect {
        int first, count, material;
        std::string diffuse, env, illum;
        int twoSided, additive;
    };
    // Seven rows for eight entries, since the entry with count 0 makes no batch. Its slot still
    // counts: the range at 12 names material 1 and gets tex_door.tga, not the tex_five.tga written
    // beside it. The range at 3 names the "None" slot and expects twoSided 0 although that slot
    // sets 1, so a slot without a texture gives up its flags as well. Paths lose their
    // directories, with either slash, and gain "Textures/".
    const Expect expected[] = {
        {0, 3, 0, "Textures/tex_zero.tga", "", "", 1, 0},
        {3, 3, 2, "", "", "", 0, 0},
        {6, 3, 3, "Textures/abcde", "", "", 0, 0},
        {9, 3, 4, "Textures/adglow.tga", "Textures/env.tga", "Textures/il.tga", 0, 1},
        {12, 3, 1, "Textures/tex_door.tga", "", "", 0, 0},
        {15, 6, 8, "", "", "", 0, 0},
        {21, 3, 0, "Textures/tex_zero.tga", "", "", 1, 0},
    };
    // This has to be an assertion that stops the test, because the loop uses the batch index to
    // look into expected.
    ASSERT_EQ(batches.size(), std::size(expected));
    for (size_t i = 0; i < batches.size(); ++i) {
        SCOPED_TRACE(i);
        const SurfaceBatch& b = batches[i];
        EXPECT_EQ(b.firstVertex, expected[i].first);
        EXPECT_EQ(b.vertexCount, expected[i].count);
        EXPECT_EQ(b.materialIndex, expected[i].material);
        EXPECT_EQ(b.diffuseName, expected[i].diffuse);
        EXPECT_EQ(b.environmentName, expected[i].env);
        // The flags must agree with the names, so an empty name may never come with a set flag.
        EXPECT_EQ(b.hasEnvironmentMap, !expected[i].env.empty());
        EXPECT_EQ(b.illuminationName, expected[i].illum);
        EXPECT_EQ(b.hasIllumination, !expected[i].illum.empty());
        EXPECT_EQ(b.twoSided, expected[i].twoSided);
        EXPECT_EQ(b.additive, expected[i].additive);
        EXPECT_FALSE(b.glass);
    }
}

TEST_F(SceneFileTest, NamesGlassLightmapsBoundsAndCorners) {
    // The first three keep the default geometry of one triangle each and differ in name only: the
    // glass mark needs exactly "glass", in lower case and with nothing after it.
    fixture::Object glass, glassCase, glassLonger, lit;
    glass.name = "glass";
    glassCase.name = "Glass";
    // The explicit length keeps the zero byte and the text after it in the string (6 + 1 + 4 =
    // 11). The reader has to end the name at the zero, which leaves "glass2".
    glassLonger.name = std::string("glass2\0junk", 11);
    lit.name = std::string("lamp\0tail", 9);
    lit.lightmap = "C:\\baked\\lm_lamp.tga";
    // Three points with a different extent on each axis, so swapped axes would show. x runs from
    // -1 to 4, y from -5 to 2 and z from -7 to 6, which puts the centre at (1.5, -1.5, -0.5).
    lit.positions = {-1, 2, 3, 4, -5, 6, 0, 0, -7};
    // Lengths 2, 0 and 3: two normals that need scaling and one that cannot be scaled.
    lit.normals = {0, 0, 2, 0, 0, 0, 3, 0, 0};
    const SceneFile file = Read({.objects = {glass, glassCase, glassLonger, lit}});
    ASSERT_FALSE(file.damaged);
    ASSERT_EQ(file.objects.size(), 4u);
    EXPECT_TRUE(file.objects[0]->glass && file.objects[0]->batches[0].glass);
    EXPECT_FALSE(file.objects[1]->glass || file.objects[1]->batches[0].glass);
    EXPECT_EQ(file.objects[2]->name, "glass2");
    EXPECT_FALSE(file.objects[2]->glass);

    const SceneObject& lamp = *file.objects[3];
    EXPECT_EQ(lamp.name, "lamp");
    EXPECT_TRUE(lamp.hasLightmap);
    EXPECT_EQ(lamp.lightmapName, "Textures/lm_lamp.tga");
    EXPECT_TRUE(lamp.batches[0].hasLightmap);
    EXPECT_EQ(lamp.batches[0].firstVertex, 9);  // after three objects of one triangle
    EXPECT_EQ(lamp.boundsMax, (Vector3{4, 2, 6}));
    EXPECT_EQ(lamp.boundsMin, (Vector3{-1, -5, -7}));
    EXPECT_EQ(lamp.position, (Vector3{1.5f, -1.5f, -0.5f}));
    // The culling size is the whole diagonal of the bounds and not half of it: the extents 5, 7
    // and 13 give the square root of 243, about 15.6.
    EXPECT_FLOAT_EQ(lamp.cullingSize, std::sqrt(25.0f + 49 + 169));
    EXPECT_FALSE(lamp.topLevel);

    // Four objects of one triangle share this array, so the lamp's corners are 9 to 11. The size
    // is asserted first because v points straight into it.
    ASSERT_EQ(file.vertices.size(), 12u);
    const SceneVertex* v = &file.vertices[9];
    EXPECT_EQ(v[0].position, (Vector3{-1, 2, 3}));
    EXPECT_EQ(v[0].normal, (Vector3{0, 0, 1}));  // scaled to unit length
    EXPECT_EQ(v[1].normal, kZeroVector);          // a zero normal stays zero
    EXPECT_EQ(v[2].normal, (Vector3{1, 0, 0}));
    EXPECT_EQ(v[1].uv[0], 1.0f);
    EXPECT_EQ(v[2].lightmapUv[0], 0.5f);
    EXPECT_EQ(v[2].lightmapUv[1], 0.25f);
    // Without a lightmap the lightmap coordinates stay zero even though the table is there.
    EXPECT_EQ(file.vertices[0].lightmapUv[0], 0.0f);
}

TEST_F(SceneFileTest, BuildOrdersObjectsRequestsTexturesAndCallsTheHooks) {
    // Static so that the hooks below can reach it without a capture. It outlives the test, hence
    // the clear before use.
    static std::vector<std::string> calls;
    calls.clear();
    gWorldHooks.buildModelInstance = [](std::string_view name, Quaternion rotation, Vector3* size) {
        // The w component is recorded as a whole number of tenths, so the identity rotation shows
        // up as w=10.
        calls.push_back("model " + std::string(name) + " w=" + std::to_string(int(rotation.w * 10)));
        *size = {1, 2, 3};
        return ModelInstancePtr{};
    };
    gWorldHooks.buildAnimatedModel = [](std::string_view name, const Matrix4& orientation) {
        calls.push_back("animated " + std::string(name) + " m0=" + std::to_string(int(orientation[0])));
        return AnimatedModelPtr{};
    };

    fixture::Object room, vismesh, chair;
    room.name = "room";
    room.parent = "Scene Root";
    room.lightmap = "lm_room.tga";
    room.entries[0].illum = "tex_il.tga";
    vismesh.name = "vismesh";
    vismesh.entries[0].texture = "tex_vis.tga";
    chair.entries[0].texture = "tex_chair.tga";
    chair.entries[0].env = "env.tga";
    // Two keys: two positions of three floats and two identity quaternions of four, with w last.
    fixture::Instance candle{.name = "instance candle", .kind = 3, .positions = {1, 2, 3, 4, 5, 6},
                             .rotations = {0, 0, 0, 1, 0, 0, 0, 1}};
    fixture::Instance tall{.name = "instance my tall candle", .kind = 3};
    fixture::Instance fire{.name = "animmodel fireplace_fire", .kind = 4};
    fixture::Instance snow{.name = "emit snowfall", .kind = 2};
    fixture::Instance odd{.name = "oddity", .kind = 7};
    // The instances are deliberately out of order by kind, with the emitter and the animated model
    // between the two candles, so that the file's order and the built order can be told apart.
    Built& b = Keep(Build(Read({.objects = {room, vismesh, chair}, .instances = {candle, snow, fire, tall, odd}})));

    // Requests follow the file's order of objects. Within an object the diffuse name comes first,
    // then illumination or environment, and the lightmap comes after the batch's own textures. The
    // ids checked below are positions in this list.
    EXPECT_EQ(b.textures, (Names{"Textures/tex_wall.tga", "Textures/tex_il.tga", "Textures/lm_room.tga",
                                 "Textures/tex_vis.tga", "Textures/tex_chair.tga", "Textures/env.tga"}));
    // The hooks run in file order, so the animated model comes before the second candle. The name
    // passed on leaves out the leading word and keeps at most two words after it: "instance my
    // tall candle" asks for "my tall".
    EXPECT_EQ(calls, (Names{"model candle w=10", "animated fireplace_fire m0=1", "model my tall w=10"}));

    Names order;
    for (const auto& o : b.scene.objects) order.push_back(o->name);
    // The built list is grouped and not in file order: meshes, then model instances, then animated
    // models. The visibility mesh is taken out of the list and kept on its own, which makes chair
    // index 1.
    EXPECT_EQ(order, (Names{"room", "chair", "instance candle", "instance my tall candle", "animmodel fireplace_fire"}));
    ASSERT_TRUE(b.scene.visibilityMesh);
    EXPECT_EQ(b.scene.visibilityMesh->batches[0].diffuseTexture, 4u);
    EXPECT_EQ(b.scene.objects[0]->batches[0].lightmapTexture, 3u);
    EXPECT_EQ(b.scene.objects[1]->batches[0].environmentTexture, 6u);
    // The shared array holds every object's corners, the visibility mesh's too.
    EXPECT_EQ(gSceneVertices.size(), 9u);

    const SceneObject& placed = *b.scene.objects[2];
    EXPECT_TRUE(placed.isModelInstance && placed.hasKeyTrack);
    EXPECT_EQ(placed.keyCount, 2);
    EXPECT_EQ(placed.position, (Vector3{1, 2, 3}));
    EXPECT_EQ(placed.size, (Vector3{1, 2, 3}));
    // A placed model gets this fixed culling size, and not one worked out from the size its hook
    // returned.
    EXPECT_EQ(placed.cullingSize, 1000.0f);
    EXPECT_FALSE(b.scene.objects[3]->hasKeyTrack);  // one key: no track
    EXPECT_TRUE(b.scene.objects[4]->isAnimatedModel);

    // Kinds 3 and 4 have become objects, so only the emitter and the unknown kind stay instances.
    // The short name drops the leading word, while a name of a single word, such as "oddity", is
    // kept whole.
    ASSERT_EQ(b.scene.instances.size(), 2u);
    EXPECT_EQ(b.scene.instances[0]->shortName, "snowfall");
    EXPECT_EQ(b.scene.instances[0]->currentPosition, (Vector3{1, 2, 3}));
    EXPECT_EQ(b.scene.instances[1]->shortName, "oddity");
    EXPECT_EQ(b.scene.currentCamera, 0);
}

TEST_F(SceneFileTest, TablesOverTheirLimitShowTheBoxAndKeepWhatFits) {
    fixture::Object big = Triangles(1);
    // Every entry names the same valid range and slot, so each could become a batch and the
    // table's limit alone decides how many do. Overlapping ranges are accepted.
    big.entries.assign(321, {.texture = "None", .first = 0, .count = 3, .material = 0});
    fixture::Light light;
    for (int i = 0; i < 41; ++i) light.includes.push_back("name" + std::to_string(i));
    fixture::Object after;
    Built& b = Keep(Build(Read({.objects = {big, after}, .lights = {light}})));
    // One box for each table that is too long, one for the entries and one for the include names,
    // not one per surplus item.
    EXPECT_EQ(b.boxes, (Names{"adas|Error", "adas|Error"}));
    ASSERT_EQ(b.scene.objects.size(), 2u);  // the object after the long table is read in step
    EXPECT_EQ(b.scene.objects[0]->batches.size(), kMaxEntries);
    ASSERT_EQ(b.scene.lights.size(), 1u);
    EXPECT_EQ(b.scene.lights[0]->includeNames.size(), kMaxIncludeNames);
    // Names count from 0, so a last name of "name38" means that the first 39 of the 41 were kept,
    // in order.
    EXPECT_EQ(b.scene.lights[0]->includeNames.back(), "name38");
}

// Counts and indices that do not fit: the record and everything after it are left out,
// and the reader says where; flaws that spoil only one batch or portal drop just that.
TEST_F(SceneFileTest, DamagedRecordsAreLeftOut) {
    // One way to spoil a good scene and what should be left of it. The counts are for the whole
    // file, so the untouched first object always accounts for one object and one batch.
    struct Case {
        const char* what;
        std::function<void(fixture::Scene&)> spoil;
        bool damaged;
        size_t objects, batches, portals;
    };
    // Damage in the second object leaves 1, 1, 0: the first object survives, and the portal is
    // lost because portals come after objects in the file. Undamaged cases keep both objects. The
    // limits are exact: three positions make index 3 the first bad one, and a range of 3 starting
    // at corner 1 ends at 4, one past the object's corners.
    const Case cases[] = {
        {"face index equal to the position count", [](auto& s) { s.objects[1].faces[2] = 3; }, true, 1, 1, 0},
        {"face index not a number", [](auto& s) { s.objects[1].faces[0] = NAN; }, true, 1, 1, 0},
        {"negative uv index", [](auto& s) { s.objects[1].uvFaces[1] = -1; }, true, 1, 1, 0},
        {"fewer uv faces than faces", [](auto& s) { s.objects[1].uvFaceCount = 0; }, true, 1, 1, 0},
        {"lightmap uv index outside, with a lightmap",
         [](auto& s) { s.objects[1].lightmap = "lm.tga", s.objects[1].lightmapUvFaces[0] = 1; }, true, 1, 1, 0},
        {"lightmap uv index outside, without a lightmap", [](auto& s) { s.objects[1].lightmapUvFaces[0] = 1; },
         false, 2, 2, 1},
        {"range past the object's corners", [](auto& s) { s.objects[1].entries[0].first = 1; }, false, 2, 1, 1},
        {"range longer than the corners", [](auto& s) { s.objects[1].entries[0].count = 0xFFFFFFFF; }, false, 2, 1, 1},
        {"portal index outside its vertices", [](auto& s) { s.portals[0].triangles[1] = 3; }, false, 2, 2, 0},
        {"portal without vertices", [](auto& s) { s.portals[0].vertices.clear(), s.portals[0].triangles.clear(); },
         false, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so one case's spoiling cannot leak into the next.
        fixture::Scene scene{.objects = {fixture::Object{}, fixture::Object{}}, .portals = {fixture::Portal{}}};
        c.spoil(scene);
        const SceneFile file = Read(scene);
        EXPECT_EQ(file.damaged, c.damaged) << file.damageReason;
        EXPECT_EQ(file.objects.size(), c.objects);
        size_t batches = 0;
        for (const auto& o : file.objects) batches += o->batches.size();
        EXPECT_EQ(batches, c.batches);
        EXPECT_EQ(file.portals.size(), c.portals);
        // Cameras are stored after objects, and every damaged case here stops inside an object, so
        // none may have been read.
        if (c.damaged) {
            EXPECT_GT(file.damageOffset, 0u);
            EXPECT_TRUE(file.cameras.empty());
        }
    }
}

TEST_F(SceneFileTest, HugeCountsFailBeforeAnythingIsAllocated) {
    // The second offset is 21: the object count, the length and five letters of the default
    // object's name, two more four-byte fields, and then the entry count. A change to the
    // fixture's default object moves it.
    for (size_t at : {size_t(0), size_t(4) + 4 + 5 + 4 + 4}) {  // the object count, the entry count
        std::vector<uint8_t> bytes = fixture::Encode({});
        // All four bytes are set, which makes the largest 32-bit count whatever the byte order.
        bytes[at] = bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0xFF;
        const SceneFile file = ReadSceneFile(bytes);
        EXPECT_TRUE(file.damaged);
        EXPECT_EQ(file.damageReason, "count larger than the data");
        // The offset reported is the one just after the count, 4 and 25 here, since the count has
        // been read by the time it is refused.
        EXPECT_EQ(file.damageOffset, at + 4);
    }
}

// Every prefix of a file with all five tables reads as a partial scene, whole records only,
// and builds without reading outside anything.
TEST_F(SceneFileTest, TruncatedAtEveryOffset) {
    fixture::Object room;
    room.name = "room";
    room.parent = "Scene Root";
    room.lightmap = "lm_room.tga";
    fixture::Light light;
    light.includes = {"instance candle", "chair"};
    const fixture::Scene scene{.objects = {room, fixture::Object{}},
                               .portals = {fixture::Portal{}},
                               .cameras = {fixture::StraightPath(3), fixture::StraightPath(4)},
                               .instances = {{.name = "instance candle", .kind = 3}, {}},
                               .lights = {light}};
    const std::vector<uint8_t> bytes = fixture::Encode(scene);
    const SceneFile whole = ReadSceneFile(bytes);
    ASSERT_FALSE(whole.damaged);
    // Holds the record count of the last shorter prefix, so a record that was complete once may
    // not vanish when more bytes follow.
    size_t previous = 0;
    for (size_t n = 0; n < bytes.size(); ++n) {
        // Copied into a vector of exactly n bytes. A view into the full buffer would let a read
        // past the cut find valid data and go unnoticed.
        const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        SceneFile file = ReadSceneFile(prefix);
        // No bytes at all count as an empty scene, not a damaged one; any cut after that, up to
        // one byte short of the end, must be reported.
        ASSERT_EQ(file.damaged, n > 0) << n;
        if (n > 0) {
            ASSERT_LE(file.damageOffset, n);
        }
        const size_t records = file.objects.size() + file.portals.size() + file.cameras.size() +
                               file.instances.size() + file.lights.size();
        ASSERT_GE(records, previous) << n;  // a longer prefix never holds fewer records
        // The whole scene has 2 objects, 1 portal, 2 cameras, 2 instances and 1 light, 8 records,
        // so a cut file can hold 7 at most.
        ASSERT_LT(records, 8u) << n;
        previous = records;
        Scene built;
        BuildScene(built, std::move(file), [](std::string_view) { return 1u; });
        // Even when the cut falls between the two camera paths, the chosen camera must be one that
        // was read.
        if (!built.cameras.empty()) {
            ASSERT_NE(CurrentCamera(built), nullptr);
        }
        // This scene is a local that the fixture does not know of, so each round has to destroy it
        // before the next one builds.
        DestroyScene(built);
    }
}

// The room the content generator writes, read by the saver's reader and by the generator's
// own independent one.
TEST_F(SceneFileTest, TheGeneratedRoom) {
    const std::filesystem::path path = std::filesystem::path(TV_ASSETS_DIR) / "main" / "Models" / "test.BSS";
    const std::vector<uint8_t> bytes = layout::ReadFile(path);
    const layout::Scene written = layout::ParseScene(bytes);
    const SceneFile file = ReadSceneFile(bytes);
    ASSERT_FALSE(file.damaged) << file.damageReason << " at " << file.damageOffset;

    size_t writtenBatches = 0, writtenCorners = 0, readBatches = 0, writtenKeys = 0, readKeys = 0;
    for (const auto& o : written.objects) {
        writtenCorners += 3 * size_t(o.faces);
        // Adds 1 for each entry with a range and 0 for the others, as the reader makes no batch
        // from an empty range.
        for (const auto& e : o.entries) writtenBatches += e.count > 0;
    }
    for (const auto& o : file.objects) readBatches += o->batches.size();
    for (const auto& c : written.cameras) writtenKeys += c.fovs.size();
    for (const auto& c : file.cameras) readKeys += size_t(c.keyCount);
    std::map<int, int> writtenKinds, readKinds;
    for (const auto& in : written.instances) ++writtenKinds[int(in.kind)];
    for (const auto& in : file.instances) ++readKinds[in->kind];
    EXPECT_EQ(file.objects.size(), written.objects.size());
    EXPECT_EQ(readBatches, writtenBatches);
    EXPECT_EQ(file.vertices.size(), writtenCorners);
    EXPECT_EQ(file.portals.size(), size_t(written.portals));
    EXPECT_EQ(file.cameras.size(), written.cameras.size());
    EXPECT_EQ(readKeys, writtenKeys);
    EXPECT_EQ(readKinds, writtenKinds);
    ASSERT_EQ(file.lights.size(), written.lights.size());
    EXPECT_EQ(file.lights[0]->includeNames, written.lights[0].includes);
    // The reader drops bad batches and portals without calling the file damaged, so this sum has
    // to be checked separately: the generated room must need none of that leniency.
    EXPECT_EQ(file.droppedBatches + file.droppedPortals + file.tooLongTables, 0u);

    // Read a second time because building consumes its file, and the first one is still needed for
    // the summary at the end.
    Built& b = Keep(Build(ReadSceneFile(bytes)));
    size_t models = 0, animated = 0, lit = 0;
    for (const auto& o : b.scene.objects) {
        models += o->isModelInstance;
        animated += o->isAnimatedModel;
        lit += !o->lights.empty();
    }
    EXPECT_EQ(models, size_t(writtenKinds[3]));
    EXPECT_EQ(animated, size_t(writtenKinds[4]));
    // Every record must end up in exactly one place. The visibility mesh leaves the object list
    // and is added back here, while models and animated models move from the instances into the
    // objects; the next check takes the same number off the instances.
    EXPECT_EQ(b.scene.objects.size() + (b.scene.visibilityMesh ? 1 : 0), written.objects.size() + models + animated);
    EXPECT_EQ(b.scene.instances.size(), written.instances.size() - models - animated);
    EXPECT_TRUE(b.boxes.empty());
    // "glass" draws after every other mesh object.
    for (size_t i = 0; i + 1 < b.scene.objects.size(); ++i)
        if (b.scene.objects[i]->glass) {
            // An object without batches is a placed model, and those follow the meshes, so this
            // holds only if no mesh comes after the glass.
            EXPECT_TRUE(b.scene.objects[i + 1]->batches.empty());
        }

    std::cout << "room read: " << file.objects.size() << " objects, " << readBatches << " batches, "
              << file.vertices.size() << " corners, " << file.portals.size() << " portals, " << file.cameras.size()
              << " camera paths with " << readKeys << " keys, instances";
    for (const auto& [kind, count] : readKinds) std::cout << " kind " << kind << ": " << count;
    std::cout << ", " << file.lights.size() << " lights with " << file.lights[0]->includeNames.size()
              << " include names; built: " << b.scene.objects.size() << " objects (" << models << " models, "
              << animated << " animated), " << lit << " lit by lights, " << b.textures.size()
              << " texture requests, " << bytes.size() << " bytes\n";
}

}  // namespace

namespace {

// The saver's own load: the generated main archive through the asset pack, every texture
// through the texture manager on a real context.
TEST_F(SceneFileTest, LoadSceneReadsTheRoomFromTheArchive) {
    ASSERT_TRUE(testsupport::EnsureGlContext());
    // The pack is given a pointer into this vector, so the vector has to stay alive until the pack
    // is set back to empty at the end of the test.
    const std::vector<uint8_t> archive =
        layout::ReadFile(std::filesystem::path(TV_ASSETS_DIR) / "main.rar");
    OpenAssetPack({archive.data(), uint32_t(archive.size())}, {});
    // Fills the global gScene and gSceneVertices, which TearDown clears through DestroyScene.
    LoadScene();
    size_t models = 0, animated = 0, batches = 0, untextured = 0;
    for (const auto& o : gScene.objects) {
        models += o->isModelInstance;
        animated += o->isAnimatedModel;
        for (const SurfaceBatch& b : o->batches) {
            ++batches;
            // Texture id 0 stands for no texture. Some batches may have it, as a slot named "None"
            // asks for nothing, so below it is only required that not all of them do; a lightmap
            // that is named must load.
            untextured += b.diffuseTexture == 0;
            if (b.hasLightmap) {
                EXPECT_NE(b.lightmapTexture, 0u) << o->name;
            }
        }
    }
    // These counts are fixed by the generated content and must be changed along with it. The 23
    // models, 1 animated model and 7 remaining instances together account for 31 instance records.
    EXPECT_EQ(gScene.cameras.size(), 5u);
    EXPECT_EQ(models, 23u);
    EXPECT_EQ(animated, 1u);
    EXPECT_EQ(gScene.instances.size(), 7u);
    EXPECT_EQ(gScene.lights.size(), 1u);
    EXPECT_GT(batches, 30u);
    EXPECT_LT(untextured, batches);
    EXPECT_GE(gScene.currentCamera, 0);
    EXPECT_EQ(gScene.topLevelObjects.size(), 1u);
    EXPECT_FALSE(gSceneVertices.empty());
    ReleaseAllTextures();
    // Points the pack at empty data before the archive vector goes out of scope, so later tests do
    // not read through a dead pointer.
    OpenAssetPack({}, {});
}

}  // namespace
