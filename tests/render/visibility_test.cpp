#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/render/render_fixture.h"

namespace rendertest {
namespace {

// ---------------------------------------------------------------------------- scene builder
// A room 200 units across round the origin, linked by hand the way loading links it, with a
// camera at the origin looking along +x (z up).
struct TestScene {
    Scene scene;
    std::vector<std::string> spawned;
    std::vector<std::string> modelsDrawn;

    SceneObject& Add(const std::string& name, const std::string& parent) {
        auto object = std::make_unique<SceneObject>();
        object->name = name;
        object->parentName = parent;
        object->topLevel = parent == "Scene Root";
        scene.objects.push_back(std::move(object));
        return *scene.objects.back();
    }
    static void Bounds(SceneObject& o, Vector3 lo, Vector3 hi) {
        o.boundsMin = lo;
        o.boundsMax = hi;
        o.position = (lo + hi) * 0.5f;
        o.size = hi - lo;
    }
    SceneObject& Room(const std::string& name, Vector3 lo, Vector3 hi) {
        SceneObject& room = Add(name, "Scene Root");
        Bounds(room, lo, hi);
        return room;
    }
    SceneObject& Model(const std::string& name, Vector3 position) {
        SceneObject& model = Add(name, "room");
        model.isModelInstance = 1;
        model.cullingSize = 1000;
        model.position = position;
        model.size = {10, 10, 10};
        return model;
    }
    SceneInstance& Emitter(const std::string& definition) {
        auto instance = std::make_unique<SceneInstance>();
        instance->name = "emit " + definition;
        instance->shortName = definition;
        instance->parentName = "room";
        instance->kind = 2;
        scene.instances.push_back(std::move(instance));
        return *scene.instances.back();
    }
    Portal& AddPortal(SceneObject& owner, SceneObject& target, Vector3 centre, Vector3 normal) {
        auto portal = std::make_unique<Portal>();
        const Vector3 side = Cross(normal, {0, 0, 1}) * 20.0f;
        portal->vertices = {centre - side + Vector3{0, 0, -20}, centre + side + Vector3{0, 0, -20},
                            centre + side + Vector3{0, 0, 20}, centre - side + Vector3{0, 0, 20}};
        portal->triangles = {{0, 1, 2}, {0, 2, 3}};
        portal->centroid = centre;
        portal->normal = normal;
        portal->targetVisible = &target.visible;
        portal->targetObject = &target;
        owner.portals.push_back(portal.get());
        scene.portals.push_back(std::move(portal));
        return *scene.portals.back();
    }
    // Parent links, the two lists and (with queries) a query per child object.
    void Link(bool queries) {
        for (auto& holder : scene.objects) {
            for (auto& child : scene.objects) {
                if (child->parentName != holder->name) continue;
                holder->childFlags.push_back(&child->visible);
                child->parentVisible = &holder->visible;
            }
            for (auto& instance : scene.instances) {
                if (instance->parentName == holder->name) holder->childFlags.push_back(&instance->visible);
            }
        }
        for (auto& object : scene.objects) {
            (object->topLevel ? scene.topLevelObjects : scene.childObjects).push_back(object.get());
            if (queries && !object->topLevel) glGenQueriesARB(1, &object->occlusionQuery);
        }
        for (auto& portal : scene.portals) {
            if (queries) glGenQueriesARB(1, &portal->occlusionQuery);
        }
        scene.occlusionQueriesOn = queries;
        Camera camera;
        camera.position = {0, 0, 0};
        camera.direction = {1, 0, 0};
        camera.up = {0, 0, 1};
        camera.fieldOfView = 45;
        scene.cameras.push_back(camera);
        scene.currentCamera = 0;
    }
    void Frame() {
        for (auto& object : scene.objects) {
            object->visible = 0;
            object->unvisited = 1;
        }
        spawned.clear();
        modelsDrawn.clear();
        ComputeVisibility(scene);
        DrawOpaquePass(scene);
        IssueOcclusionQueries(scene);
    }
    bool Opaque(const std::string& name) const { return Has(scene.opaqueVisible, name); }
    bool Glass(const std::string& name) const { return Has(scene.glassVisible, name); }
    static bool Has(const std::vector<SceneObject*>& list, const std::string& name) {
        return std::any_of(list.begin(), list.end(), [&](const SceneObject* o) { return o->name == name; });
    }
    ~TestScene() {
        for (auto& object : scene.objects) {
            if (object->occlusionQuery) glDeleteQueriesARB(1, &object->occlusionQuery);
        }
        for (auto& portal : scene.portals) {
            if (portal->occlusionQuery) glDeleteQueriesARB(1, &portal->occlusionQuery);
        }
    }
};

TestScene* gCurrent = nullptr;

class Visibility : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        gCurrent = &t;
        gWorldHooks = WorldHooks{};
        gWorldHooks.spawnEmitters = [](std::string_view name, Vector3, Quaternion) {
            gCurrent->spawned.emplace_back(name);
        };
        gWorldHooks.drawPlacedModel = [](SceneObject& o) { gCurrent->modelsDrawn.push_back(o.name); };
    }
    void TearDown() override {
        gWorldHooks = WorldHooks{};
        RenderTest::TearDown();
    }
    // The shipped layout in small: a room with a rug, the glass, a model in view, a model far
    // behind the camera and a snowfall emitter.
    void Furnish() {
        SceneObject& room = t.Room("room", {-100, -100, -100}, {100, 100, 100});
        room.hasLightmap = 1;
        SceneObject& rug = t.Add("rug", "room");
        rug.batches.push_back(AppendQuad(-1, -1, 1, 1, 0, {0.5f, 0.5f}, {0.5f, 0.5f}));
        SceneObject& glass = t.Add("glass", "room");
        glass.glass = 1;
        t.Model("instance teddy", {50, 0, 0});
        t.Model("instance far", {-3000, 0, 0});
        t.Emitter("snowfall");
    }
    TestScene t;
};

// ---------------------------------------------------------------------------- frustum path
TEST_F(Visibility, CameraInsideTheRoomShowsItsChildrenAndSpawnsItsEmitters) {
    Furnish();
    t.Link(false);
    t.Frame();
    EXPECT_TRUE(t.Opaque("room"));
    EXPECT_TRUE(t.Opaque("rug"));
    EXPECT_TRUE(t.Opaque("instance teddy"));
    EXPECT_FALSE(t.Opaque("instance far")) << "more than 1000 units behind the view";
    EXPECT_TRUE(t.Glass("glass"));
    EXPECT_FALSE(t.Opaque("glass"));
    EXPECT_EQ(t.modelsDrawn, std::vector<std::string>{"instance teddy"});
    EXPECT_EQ(t.spawned, std::vector<std::string>{"snowfall"});
    EXPECT_EQ(t.scene.instances[0]->visible, 0) << "cleared after use";
}

TEST_F(Visibility, CameraOutsideTheRoomDrawsAndSpawnsNothing) {
    Furnish();
    t.Link(false);
    t.scene.cameras[0].position = {100, 0, 0};  // on the wall: not strictly inside
    t.Frame();
    EXPECT_TRUE(t.scene.opaqueVisible.empty());
    EXPECT_TRUE(t.scene.glassVisible.empty());
    EXPECT_TRUE(t.spawned.empty());
    EXPECT_TRUE(t.modelsDrawn.empty());
}

// A room seen through a portal of the camera's room only when the portal faces the camera.
TEST_F(Visibility, PortalShowsItsTargetOnlyWhenItFacesTheCamera) {
    for (float facing : {-1.0f, 1.0f}) {
        SCOPED_TRACE(facing);
        TestScene s;
        gCurrent = &s;
        SceneObject& hall = s.Room("hall", {-100, -100, -100}, {100, 100, 100});
        SceneObject& study = s.Room("study", {100, -100, -100}, {300, 100, 100});
        s.AddPortal(hall, study, {99, 0, 0}, {-facing, 0, 0});
        s.Link(false);
        s.Frame();
        EXPECT_EQ(s.Opaque("study"), facing > 0);
    }
    gCurrent = &t;
}

// Beyond 260 units (in the floor plane) a portal's room is looked into with a narrow 30° view,
// so a second portal seen at the edge of the camera's own view is cut away; at exactly 260
// the camera's own view is kept.
TEST_F(Visibility, NarrowPortalViewBeyond260Units) {
    const float angle = 26 * 3.14159265f / 180;
    const Vector3 edge{2500 * std::cos(angle), 2500 * std::sin(angle), 0};
    for (float distance : {260.0f, 261.0f}) {
        SCOPED_TRACE(distance);
        TestScene s;
        gCurrent = &s;
        SceneObject& hall = s.Room("hall", {-100, -100, -100}, {100, 100, 100});
        SceneObject& gallery = s.Room("gallery", {150, -3000, -100}, {2900, 3000, 100});
        SceneObject& alcove = s.Room("alcove", edge + Vector3{1, -50, -50}, edge + Vector3{100, 50, 50});
        s.AddPortal(hall, gallery, {distance, 0, 0}, {-1, 0, 0});
        s.AddPortal(gallery, alcove, edge, Vector3{-std::cos(angle), -std::sin(angle), 0});
        s.Link(false);
        s.Frame();
        EXPECT_TRUE(s.Opaque("gallery"));
        EXPECT_EQ(s.Opaque("alcove"), distance <= 260);
    }
    gCurrent = &t;
}

// ---------------------------------------------------------------------------- query path
TEST_F(Visibility, QueriesShowModelInstancesFromTheSecondFrame) {
    ASSERT_TRUE(GLEW_ARB_occlusion_query);
    Furnish();
    SceneObject& orphan = t.Model("instance orphan", {50, 0, 0});
    orphan.parentName = "nowhere";
    t.Link(true);
    ASSERT_EQ(orphan.parentVisible, nullptr);
    t.Frame();
    EXPECT_TRUE(t.Opaque("room"));
    EXPECT_TRUE(t.Opaque("rug"));
    EXPECT_FALSE(t.Opaque("instance teddy")) << "no query has a result yet";
    EXPECT_EQ(t.spawned, std::vector<std::string>{"snowfall"});
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);

    t.Frame();
    EXPECT_TRUE(t.Opaque("instance teddy"));
    EXPECT_FALSE(t.Opaque("instance far")) << "its box was outside the view";
    EXPECT_FALSE(t.Opaque("instance orphan"));
    EXPECT_EQ(orphan.queryIssued, 0) << "no parent: never queried";
    EXPECT_EQ(t.modelsDrawn, std::vector<std::string>{"instance teddy"});
}

// A model drawn on the query path counts its own samples instead of drawing its box. The
// fixture's models draw no pixels: a model whose draw counted none stays one frame more with
// its box queried, and the box, which shows, keeps it drawn.
TEST_F(Visibility, DrawnModelsCountTheirOwnSamplesAndFallBackToTheirBox) {
    ASSERT_TRUE(GLEW_ARB_occlusion_query);
    Furnish();
    t.Link(true);
    SceneObject* found = nullptr;
    for (const auto& object : t.scene.objects)
        if (object->name == "instance teddy") found = object.get();
    ASSERT_NE(found, nullptr);
    SceneObject& teddy = *found;
    t.Frame();
    EXPECT_EQ(teddy.countedByDraw, 0) << "not drawn: its box is queried";
    for (int frame = 2; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        t.Frame();
        EXPECT_TRUE(t.Opaque("instance teddy"));
        const bool countsItself = frame % 2 == 0;
        EXPECT_EQ(teddy.countedByDraw, countsItself);
        EXPECT_EQ(teddy.boxNext, !countsItself);
    }
    EXPECT_FALSE(t.Opaque("instance far"));
}

// Boxes are queried by their front faces where that decides the same; a box round the camera,
// or one whose near face the near plane cuts away, shows only back faces and must still count.
TEST_F(Visibility, QueriesSeeABoxRoundTheCameraAndOneTheNearPlaneCuts) {
    ASSERT_TRUE(GLEW_ARB_occlusion_query);
    Furnish();
    t.Model("instance round", {0, 0, 0});
    t.Model("instance cut", {5.5f, 0, 0});  // its near face at x = 0.5, before the near plane
    t.Link(true);
    t.Frame();
    t.Frame();
    EXPECT_TRUE(t.Opaque("instance round"));
    EXPECT_TRUE(t.Opaque("instance cut"));
    EXPECT_TRUE(t.Opaque("instance teddy"));
}

TEST_F(Visibility, FrustumPathOnADriverWithQueriesShowsModelsAtOnce) {
    ASSERT_TRUE(GLEW_ARB_occlusion_query);
    Furnish();
    t.Link(true);
    t.scene.occlusionQueriesOn = 0;
    t.Frame();
    EXPECT_TRUE(t.Opaque("instance teddy"));
    for (const auto& object : t.scene.objects) EXPECT_EQ(object->queryIssued, 0) << object->name;
}

// ---------------------------------------------------------------------------- scene frame
// Linear fog starting at 2720 changes nothing nearer: the frame fogs only when a mesh reaches
// that far from the camera.
TEST_F(Visibility, SceneFrameFogsOnlyWhenAMeshReachesPastTheFogStart) {
    Furnish();
    SceneObject& hills = t.Add("hills", "room");
    hills.batches.push_back(AppendQuad(-1, -1, 1, 1, 0, {0.5f, 0.5f}, {0.5f, 0.5f}));
    TestScene::Bounds(hills, {-100, -100, -100}, {100, 100, 100});
    t.Link(false);
    Camera& camera = t.scene.cameras[0];
    camera.keyCount = 300;
    camera.keyPositions.assign(300, Vector3{0, 0, 0});
    camera.keyOrientations.assign(300, kIdentityQuaternion);
    camera.keyFieldsOfView.assign(300, 1.3089969f);
    for (float reach : {2000.0f, 2800.0f}) {
        SCOPED_TRACE(reach);
        hills.boundsMax = {reach, 100, 100};
        AdvanceScene(t.scene, 1);
        ComputeVisibility(t.scene);
        EXPECT_EQ(glIsEnabled(GL_FOG), GLboolean(reach > 2720));
        GLfloat start = 0, end = 0;
        glGetFloatv(GL_FOG_START, &start);
        glGetFloatv(GL_FOG_END, &end);
        EXPECT_EQ(start, 2720);
        EXPECT_EQ(end, 12600);
        EXPECT_TRUE(t.Opaque("hills"));
    }
}

// The camera-transition snapshot draws the opaque list of the frame before, and the frame's
// own pass comes after it: a second step of animation or a second spawn would show.
TEST_F(Visibility, StillOpaquePassDrawsTheListWithoutSpawningOrStepping) {
    Furnish();
    t.Link(false);
    t.Frame();
    ASSERT_EQ(t.modelsDrawn, std::vector<std::string>{"instance teddy"});
    t.modelsDrawn.clear();
    t.spawned.clear();
    gRenderer.clock.dt = 0.25f;
    gWorldHooks.drawPlacedModel = [](SceneObject& o) {
        gCurrent->modelsDrawn.push_back(o.name);
        if (gWorldHooks.spawnEmitters) gWorldHooks.spawnEmitters("steam", {}, {});
        EXPECT_EQ(gRenderer.clock.dt, 0.0f);
    };
    DrawStillOpaquePass(t.scene);
    EXPECT_EQ(t.modelsDrawn, std::vector<std::string>{"instance teddy"});
    EXPECT_TRUE(t.spawned.empty());
    EXPECT_NE(gWorldHooks.spawnEmitters, nullptr);
    EXPECT_EQ(gRenderer.clock.dt, 0.25f);
    gRenderer.clock.dt = 0;
}

// Meshes leave the texture environment replacing (they draw in white); a model colours its
// texels by its lighting, so its draw, and whatever comes after the pass, gets it modulating.
TEST_F(Visibility, ModelsAndWhatFollowsThePassSeeTheEnvironmentModulating) {
    Furnish();
    t.Link(false);
    t.Frame();
    static GLint seen = 0;
    gWorldHooks.drawPlacedModel = [](SceneObject&) { glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &seen); };
    GlTexEnvMode(GL_REPLACE);
    DrawStillOpaquePass(t.scene);
    EXPECT_EQ(seen, GL_MODULATE);
    GLint after = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &after);
    EXPECT_EQ(after, GL_MODULATE);
}

// ---------------------------------------------------------------------------- buffer object
// The same frame from the buffer object and from client memory.
// The warm-up draws every object whatever the camera sees, and leaves nothing behind: no
// particles (the hook is away while models draw), no step of animation, no visible object, the
// camera it found and a cleared picture.
TEST_F(Visibility, WarmUpDrawsEveryObjectAndLeavesNoTrace) {
    Furnish();
    t.Link(true);
    Camera second = t.scene.cameras[0];
    second.position = {5000, 0, 0};
    t.scene.cameras.push_back(second);
    t.scene.currentCamera = 1;
    gRenderer.clock.dt = 0.25f;
    const int32_t width = gRenderer.width, height = gRenderer.height;
    gRenderer.width = gRenderer.height = kSize;
    gWorldHooks.drawPlacedModel = [](SceneObject& o) {
        gCurrent->modelsDrawn.push_back(o.name);
        if (gWorldHooks.spawnEmitters) gWorldHooks.spawnEmitters("steam", {}, {});
        EXPECT_EQ(gRenderer.clock.dt, 0.0f);
    };
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    WarmUpScenePasses(t.scene);
    // Once with fog off (the first path starts in the room) and once with it on (the second
    // starts far enough out for fog to show); with queries each opaque list once more while
    // samples are counted, as the frame's models count theirs.
    const std::vector<std::string> pass{"instance teddy", "instance far"};
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), pass.begin(), pass.end());
    EXPECT_EQ(t.modelsDrawn, expected);
    EXPECT_TRUE(t.spawned.empty());
    EXPECT_NE(gWorldHooks.spawnEmitters, nullptr);
    EXPECT_EQ(gRenderer.clock.dt, 0.25f);
    EXPECT_EQ(t.scene.currentCamera, 1);
    EXPECT_TRUE(t.scene.opaqueVisible.empty() && t.scene.glassVisible.empty());
    for (const auto& object : t.scene.objects) EXPECT_EQ(object->visible, 0) << object->name;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kSize);
    EXPECT_EQ(CentrePixel()[0], 128) << "cleared afterwards";
    gRenderer.clock.dt = 0;
    gRenderer.width = width;
    gRenderer.height = height;
    glClearColor(0, 0, 0, 1);
}

TEST_F(Visibility, BufferAndClientMemoryDrawTheSamePixels) {
    ASSERT_TRUE(GLEW_ARB_vertex_buffer_object);
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i) texels.insert(texels.end(), {uint8_t(i * 16), uint8_t(255 - i * 16), 90, 255});
    const GLuint diffuse = MakeTexture(4, 4, texels);
    const GLuint lightmap = MakeTexture(2, 2, {255, 128, 64, 255, 64, 255, 128, 255, 200, 200, 200, 255, 90, 90, 255, 255});
    SceneObject& room = t.Room("room", {-100, -100, -100}, {100, 100, 100});
    room.hasLightmap = 1;
    for (int i = 0; i < 3; ++i) {
        // Three walls in front of the camera, each with its own uv and lightmap uv.
        const size_t first = gSceneVertices.size();
        SurfaceBatch b = AppendQuad(-30 + 20.0f * float(i), -20, -10 + 20.0f * float(i), 20, 0, {0.1f, 0.1f}, {0.2f, 0.8f});
        for (size_t k = first; k < gSceneVertices.size(); ++k) {
            SceneVertex& v = gSceneVertices[k];
            // Stand the quad up facing the camera at x = 80: (x, y) → (80, x, y).
            v.position = {80, -v.position.x, v.position.y};
            v.normal = {-1, 0, 0};
            v.uv[0] = v.position.y * 0.05f, v.uv[1] = v.position.z * 0.05f;
            v.lightmapUv[0] = 0.5f + v.position.y * 0.02f, v.lightmapUv[1] = 0.5f - v.position.z * 0.02f;
        }
        b.diffuseTexture = diffuse;
        b.lightmapTexture = lightmap;
        b.hasLightmap = 1;
        b.twoSided = i == 1;
        room.batches.push_back(b);
    }
    t.Link(false);

    std::vector<uint8_t> frames[2];
    for (int useBuffer = 0; useBuffer < 2; ++useBuffer) {
        if (useBuffer) UploadSceneVertices(t.scene);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        t.Frame();
        frames[useBuffer] = testsupport::ReadPixels(0, 0, kSize, kSize);
    }
    EXPECT_EQ(frames[0], frames[1]);
    size_t lit = 0;
    for (size_t i = 0; i < frames[0].size(); i += 4) lit += frames[0][i] + frames[0][i + 1] + frames[0][i + 2] > 0;
    EXPECT_GT(lit, size_t(kSize * kSize / 4)) << "the walls are on screen";
    glDeleteBuffersARB(1, &t.scene.vertexBuffer);
    GLuint both[2] = {diffuse, lightmap};
    glDeleteTextures(2, both);
    InvalidateGlState();
}

}  // namespace
}  // namespace rendertest
