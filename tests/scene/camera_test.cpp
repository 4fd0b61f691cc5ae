// The camera along its path, and the view it gives GL.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "os/os.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "tests/support/gl_context.h"
#include "tests/support/own_display.h"
#include "tests/support/scene_fixture.h"

namespace {

// The pointer test reads the pointer back after the camera has warped it.
const testing::Environment* const kOwnDisplay = testing::AddGlobalTestEnvironment(new testsupport::OwnDisplay);

Camera ReadPath(const fixture::CameraPath& path) {
    fixture::Scene scene{.objects = {}, .cameras = {path}};
    SceneFile file = ReadSceneFile(fixture::Encode(scene));
    EXPECT_FALSE(file.damaged);
    EXPECT_EQ(file.cameras.size(), 1u);
    return file.cameras.empty() ? Camera{} : file.cameras[0];
}

TEST(Camera, ReadingConvertsTheFieldOfViewAndConjugatesTheKeys) {
    fixture::CameraPath path = fixture::StraightPath(300);
    path.rotations[0] = 0.6f;  // key 0: (0.6, 0, 0, 0.8)
    path.rotations[3] = 0.8f;
    Camera camera = ReadPath(path);
    EXPECT_EQ(camera.keyCount, 300);
    EXPECT_NEAR(camera.fieldOfView, 75.04f, 0.005f);
    EXPECT_EQ(camera.orientation.x, -0.6f);
    EXPECT_EQ(camera.keyOrientations[0].x, -0.6f);
    EXPECT_EQ(camera.position, kZeroVector);

    gCameraPathPhase = 0;
    UpdateCamera(camera, 1);
    EXPECT_NEAR(camera.fieldOfView, 37.5f, 0.005f);
    // With the identity orientation the camera looks down −z with y up.
    camera.keyOrientations[0] = kIdentityQuaternion;
    gCameraPathPhase = 0;
    UpdateCamera(camera, 0);
    EXPECT_EQ(camera.direction, (Vector3{0, 0, -1}));
    EXPECT_EQ(camera.up, (Vector3{0, 1, 0}));
}

// 300 keys: the snapshot is asked for as key 297 is reached, and reaching 298 starts over.
TEST(Camera, ThreeHundredKeysRaiseTheTransitionThenWrap) {
    Camera camera = ReadPath(fixture::StraightPath(300));
    gCameraPathPhase = 0;
    gTransitionPending = 0;
    int previousKey = 0, frames = 0;
    while (!camera.finished && frames < 100000) {
        UpdateCamera(camera, 1);
        ++frames;
        if (camera.finished) break;
        ASSERT_EQ(gTransitionPending != 0, camera.currentKey == 297 && previousKey == 296) << camera.currentKey;
        gTransitionPending = 0;
        previousKey = camera.currentKey;
    }
    ASSERT_TRUE(camera.finished);
    EXPECT_EQ(previousKey, 297);
    EXPECT_EQ(camera.currentKey, 0);
    EXPECT_EQ(camera.position, kZeroVector);
    EXPECT_EQ(gCameraPathPhase, 0.0f);
    EXPECT_NEAR(camera.fieldOfView, 37.5f, 0.005f);
    // 298 segments of 1 / 0.075 frames each.
    EXPECT_NEAR(frames, 298 * 14, 298);
}

TEST(Camera, PathsWithoutKeysOrWithOneAreFinishedAtOnce) {
    Camera none = ReadPath({});
    EXPECT_TRUE(none.finished);
    EXPECT_EQ(none.fieldOfView, 45.0f);
    none.finished = false;
    UpdateCamera(none, 1);
    EXPECT_TRUE(none.finished);
    ResetCameraPath(none);

    Camera one = ReadPath(fixture::StraightPath(1));
    gCameraPathPhase = 0;
    UpdateCamera(one, 1);
    EXPECT_TRUE(one.finished);
}

TEST(Camera, AppliedViewKeepsItsAspectAndCentresThePointer) {
    ASSERT_TRUE(testsupport::EnsureGlContext());
    gRenderer.width = 1921;
    gRenderer.height = 1081;
    Camera camera;
    InitCamera(camera, {10, 20, 30});
    float projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_NEAR(projection[5] / projection[0], 1.33f, 1e-5f);
    EXPECT_NEAR(projection[5], 1 / std::tan(22.5 * 3.14159265 / 180), 1e-4);
    // Looking along +x from (10, 20, 30): the eye maps to the origin.
    EXPECT_NEAR(modelview[12] * 1 + modelview[0] * 10 + modelview[4] * 20 + modelview[8] * 30, 0, 1e-3);
    const os::Point pointer = os::PointerPosition();
    EXPECT_EQ(pointer.x, 960);
    EXPECT_EQ(pointer.y, 540);
    // The frustum is the applied view's: a point ahead is inside, one behind is not.
    EXPECT_TRUE(SphereInFrustum(gFrustum, {100, 20, 30}, 1));
    EXPECT_FALSE(SphereInFrustum(gFrustum, {-100, 20, 30}, 1));
}

}  // namespace
