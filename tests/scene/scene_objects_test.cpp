// What the scene does with its records: key tracks, camera order, draw order, links, lights.
#include <gtest/gtest.h>

#include <set>

#include "os/os.h"
#include "scene/scene.h"

namespace {

// Checks how a scene behaves once its records are in memory, using objects built by small helpers
// instead of decoded files. Tracks are stepped frame by frame, and camera paths are picked over
// many cycles under a clock the test controls. Sorting, linking and light assignment run on
// hand-made scenes whose pointers and counts are then compared. The camera tests share global
// state, the path phase and the clock source, which has to be set before a scene starts.
std::unique_ptr<SceneObject> Track(std::vector<float> xs, int startDelay) {
    auto object = std::make_unique<SceneObject>();
    for (float x : xs) {
        object->keyPositions.push_back({x, 0, 0});
        object->keyRotations.push_back(kIdentityQuaternion);
    }
    // The count is held apart from the key vectors, so it has to be set to match them.
    object->keyCount = int32_t(xs.size());
    object->hasKeyTrack = 1;
    object->startDelay = startDelay;
    return object;
}

// Keys at x = 0, 10, 20, 30: the track plays 0→1→2, blends back to 0, never shows key 3.
TEST(KeyTrack, PlaysAllButTheLastKeyAndWraps) {
    auto object = Track({0, 10, 20, 30}, 0);
    float maxX = 0;
    std::vector<int> keys;
    for (int frame = 0; frame < 90; ++frame) {
        UpdateTrack(*object, 1);
        maxX = std::max(maxX, object->position.x);
        // Notes a key only when it changes, so 90 frames shrink to the order of keys visited. At
        // 20 frames a key that is four and a half keys, hence five entries.
        if (keys.empty() || keys.back() != object->currentKey) keys.push_back(object->currentKey);
    }
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 0, 1}));
    // Key 3 lies at x = 30, so even a partial blend towards it from 20 would break this bound.
    EXPECT_LT(maxX, 20.0f + 1e-3f);
    // Equal keys hold exactly still.
    auto still = Track({5, 5, 5}, 3);
    for (int frame = 0; frame < 200; ++frame) {
        // The uneven step gives blend factors that are not round numbers; blending 5 with 5 must
        // still return 5 to the last bit, during the delay and after it.
        UpdateTrack(*still, 1.7f);
        ASSERT_EQ(still->position.x, 5.0f);
    }
}

TEST(KeyTrack, StartDelayHoldsKeyZeroForThatManySteps) {
    auto object = Track({0, 10, 20, 30, 40, 50}, 2);
    int held = 0;
    // The limit ends the loop if the delay never runs out. The update that brings the delay to 0
    // leaves before the increment, which is why one is added to held below.
    while (held < 1000) {
        UpdateTrack(*object, 1);
        if (object->startDelay == 0) break;
        ASSERT_EQ(object->position.x, 0.0f);
        ++held;
    }
    EXPECT_EQ(held + 1, 40);  // two steps of 20 frames at dt 1
    // Each held step still counted a key: the track goes on from key 2.
    EXPECT_EQ(object->currentKey, 2);
    UpdateTrack(*object, 1);
    EXPECT_EQ(object->position.x, 20.0f);
}

// All keys of path i sit at x = i, so a camera's position alone tells which path it is playing.
Scene CameraScene(int paths) {
    Scene scene;
    for (int i = 0; i < paths; ++i) {
        Camera camera;
        camera.keyCount = 10;
        camera.keyPositions.assign(10, {float(i), 0, 0});
        camera.keyOrientations.assign(10, kIdentityQuaternion);
        camera.keyFieldsOfView.assign(10, 1);
        scene.cameras.push_back(camera);
    }
    return scene;
}

// Lives at namespace scope so that the lambda in kTicks can read it without a capture. The camera
// test uses it as its loop counter, so each scene starts at a different tick.
uint32_t gTicks = 0;
const os::ClockSource kTicks{[](int64_t*) { return false; }, [] { return int64_t(1); }, [] { return gTicks; }};

// Five paths: in every cycle the first four come in some order and path 4 is always fifth.
TEST(CameraOrder, TheLastPathEndsEveryCycle) {
    os::SetClockSource(&kTicks);
    gCameraPathPhase = 0;
    std::set<std::vector<int>> orders;
    for (gTicks = 0; gTicks < 40; ++gTicks) {
        // A fresh scene per tick: 40 starts of three cycles give 120 orders. The first four paths
        // can be arranged in 24 ways, so more than five distinct orders is a modest demand.
        Scene scene = CameraScene(5);
        StartScene(scene);
        for (int cycle = 0; cycle < 3; ++cycle) {
            // The first path of a cycle is already current, chosen by StartScene or by the extra
            // NextCamera at the end of the previous cycle. Four more picks complete the five.
            std::vector<int> order{scene.currentCamera};
            for (int pick = 1; pick < 5; ++pick) {
                gCameraPathPhase = 0;  // as the finished path left it
                NextCamera(scene, 1);
                order.push_back(scene.currentCamera);
                // The new path restarted at key 0 and advanced once.
                const Camera& now = *CurrentCamera(scene);
                EXPECT_FALSE(now.finished);
                EXPECT_EQ(now.currentKey, 0);
                EXPECT_EQ(now.position.x, float(scene.currentCamera));
            }
            EXPECT_EQ(order.back(), 4);
            EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 5u);
            EXPECT_EQ(scene.camerasLeft.size(), 5u);  // full again after the fifth pick
            orders.insert(order);
            NextCamera(scene, 1);  // the first of the next cycle
        }
    }
    EXPECT_GT(orders.size(), 5u);  // the order is not fixed
    // The clock source is global, so it is put back for the tests that follow.
    os::SetClockSource(nullptr);
}

TEST(CameraOrder, OnePathOrNone) {
    Scene one = CameraScene(1);
    StartScene(one);
    EXPECT_EQ(one.currentCamera, 0);
    // Set by hand to stand for a path that has played out, without stepping through its ten keys.
    one.cameras[0].finished = true;
    NextCamera(one, 1);  // the list was empty: refilled first
    EXPECT_EQ(one.currentCamera, 0);
    EXPECT_EQ(one.camerasLeft.size(), 1u);

    Scene none;
    StartScene(none);
    EXPECT_EQ(none.currentCamera, -1);
    EXPECT_EQ(CurrentCamera(none), nullptr);
    NextCamera(none, 1);
    EXPECT_EQ(none.currentCamera, -1);
}

TEST(SceneRandom, FifteenBitsAndRepeatable) {
    SeedSceneRandom(7);
    std::vector<int32_t> first;
    int32_t highest = 0;
    for (int i = 0; i < 10000; ++i) {
        const int32_t r = SceneRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        highest = std::max(highest, r);
        if (i < 5) first.push_back(r);
    }
    // The bounds above would also accept a generator that stopped at 16383; this shows that the
    // upper part of the range is reached.
    EXPECT_GT(highest, 32000);
    // Seeding again after 10000 draws must replay the first five values, so nothing of the earlier
    // state may survive the seed.
    SeedSceneRandom(7);
    for (int32_t r : first) EXPECT_EQ(SceneRandom(), r);
}

// Builds an object with a single batch that carries the two flags, enough to decide its place in
// the draw order.
std::unique_ptr<SceneObject> Mesh(std::string name, std::string parent, uint8_t glass = 0, uint8_t additive = 0) {
    auto object = std::make_unique<SceneObject>();
    object->name = std::move(name);
    object->parentName = std::move(parent);
    // Reads the stored name because the parameter has just been moved from.
    object->topLevel = object->parentName == "Scene Root";
    SurfaceBatch batch;
    batch.glass = glass;
    batch.additive = additive;
    object->batches.push_back(batch);
    return object;
}
// Has no batches and is marked as a model instance, so sorting has to place it by that mark alone.
std::unique_ptr<SceneObject> Placed(std::string name) {
    auto object = std::make_unique<SceneObject>();
    object->name = std::move(name);
    object->parentName = "room";
    object->isModelInstance = 1;
    return object;
}

std::vector<std::string> Names(const Scene& scene) {
    std::vector<std::string> names;
    for (const auto& o : scene.objects) names.push_back(o->name);
    return names;
}

TEST(SortAndLink, GlassThenAdditiveLastAndModelsStay) {
    Scene scene;
    scene.objects.push_back(Mesh("glass", "room", 1));
    scene.objects.push_back(Mesh("fire", "room", 0, 1));
    scene.objects.push_back(Mesh("room", "Scene Root"));
    scene.objects.push_back(Mesh("chair", "room"));
    scene.objects.push_back(Placed("instance candle"));
    SortAndLinkObjects(scene);
    const auto names = Names(scene);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names.back(), "instance candle");
    EXPECT_EQ(names[3], "fire");
    EXPECT_EQ(names[2], "glass");
    // Sorting moves the owning pointers and not the objects, so the raw addresses kept in the link
    // lists stay usable.
    EXPECT_EQ(scene.topLevelObjects, (std::vector<SceneObject*>{scene.objects[0].get()}));
    EXPECT_EQ(names[0], "room");
    // Everything but the room counts as a child, the placed model included.
    EXPECT_EQ(scene.childObjects.size(), 4u);
}

TEST(SortAndLink, LinksByExactNames) {
    Scene scene;
    scene.objects.push_back(Mesh("room", "Scene Root"));
    scene.objects.push_back(Mesh("room", "Scene Root"));  // a second object of the same name
    scene.objects.push_back(Mesh("chair", "room"));
    // Differs from the parent's name only in the case of one letter, so it must stay without a
    // parent.
    scene.objects.push_back(Mesh("lost", "Room"));
    auto emitter = std::make_unique<SceneInstance>();
    emitter->parentName = "room";
    emitter->kind = 2;
    auto kindOne = std::make_unique<SceneInstance>();
    kindOne->parentName = "room";
    kindOne->kind = 1;
    // Taken before the move; the instance keeps its address when the scene takes ownership.
    SceneInstance* emitterPtr = emitter.get();
    scene.instances.push_back(std::move(emitter));
    scene.instances.push_back(std::move(kindOne));
    auto portal = std::make_unique<Portal>();
    portal->ownerName = "chair";
    portal->targetName = "room";
    Portal* portalPtr = portal.get();
    scene.portals.push_back(std::move(portal));
    SortAndLinkObjects(scene);

    // Looked up by position, which relies on sorting to leave plain meshes in the order they were
    // added.
    SceneObject &room1 = *scene.objects[0], &room2 = *scene.objects[1], &chair = *scene.objects[2],
                &lost = *scene.objects[3];
    // Going down, both rooms of the same name list the chair and the emitter. The instance of kind
    // 1 appears in neither.
    for (SceneObject* room : {&room1, &room2})
        EXPECT_EQ(room->childFlags, (std::vector<uint8_t*>{&chair.visible, &emitterPtr->visible}));
    // Going up, a child holds one parent, and with duplicate names the last match wins. The
    // portal's target is settled the same way.
    EXPECT_EQ(chair.parentVisible, &room2.visible);
    EXPECT_EQ(lost.parentVisible, nullptr);
    EXPECT_EQ(chair.portals, (std::vector<Portal*>{portalPtr}));
    EXPECT_EQ(portalPtr->targetObject, &room2);
    EXPECT_EQ(portalPtr->targetVisible, &room2.visible);
}

TEST(AssignLights, BoundsIncludeNamesAndLightmaps) {
    Scene scene;
    auto box = Mesh("box", "room");
    box->boundsMin = {0, 0, 0};
    box->boundsMax = {10, 10, 10};
    auto far = Mesh("far", "room");
    far->boundsMin = {1000, 1000, 1000};
    far->boundsMax = {1010, 1010, 1010};
    auto baked = Mesh("baked", "room");
    baked->hasLightmap = 1;
    auto many = Mesh("many", "room");
    many->boundsMin = many->boundsMax = {5000, 0, 0};
    scene.objects.push_back(std::move(box));
    scene.objects.push_back(std::move(far));
    scene.objects.push_back(std::move(baked));
    scene.objects.push_back(std::move(many));
    auto light = std::make_unique<SceneLight>();
    // The box ends at 10 and is grown by twice the reach, 2 * 4 = 8, which puts the edge at 18.
    // The light stands at 17.99 on all three axes.
    light->position[0] = light->position[1] = light->position[2] = 10 + 2 * 4 - 0.01f;  // just inside
    light->reach = 4;
    light->includeNames = {"box", "baked"};
    for (int i = 0; i < 7; ++i) light->includeNames.push_back("far");
    // Twelve names against a limit of 8, on an object far from the light, so that names alone fill
    // the list up to the cap.
    for (int i = 0; i < 12; ++i) light->includeNames.push_back("many");
    scene.lights.push_back(std::move(light));
    AssignLights(scene, 8);
    EXPECT_EQ(scene.objects[0]->lights.size(), 1u);  // inside: once, the include name adds nothing
    EXPECT_EQ(scene.objects[1]->lights.size(), 7u);  // outside: once per name
    EXPECT_EQ(scene.objects[2]->lights.size(), 0u);  // lightmapped: never
    EXPECT_EQ(scene.objects[3]->lights.size(), 8u);  // capped at the driver's lights

    // On the edge of the grown bounds is outside.
    scene.lights[0]->position[0] = 18;
    scene.lights[0]->includeNames.clear();
    // Removes the lights of the first run, which would otherwise still be counted.
    for (auto& o : scene.objects) o->lights.clear();
    AssignLights(scene, 8);
    EXPECT_EQ(scene.objects[0]->lights.size(), 0u);
}

TEST(ResetVisibility, MarksEveryObject) {
    Scene scene;
    scene.objects.push_back(Mesh("room", "Scene Root"));
    // Starts visible so that the 0 expected below can only come from the reset.
    scene.objects[0]->visible = 1;
    ResetVisibility(scene);
    EXPECT_EQ(scene.objects[0]->visible, 0);
    EXPECT_EQ(scene.objects[0]->unvisited, 1);
}

}  // namespace
