// The camera that flies a path of keys from the scene file.
#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "os/os.h"
#include "platform/platform.h"
#include "scene/scene.h"

// Loads keyed camera paths, moves a camera along them and turns the result into GL matrices and
// culling planes. ReadCameraPath fills the keys without touching GL; each UpdateCamera then blends
// two neighbouring keys and derives the view vectors, which reach GL only through ApplyCamera.
// Progress is split between the camera's currentKey and the shared gCameraPathPhase, so only one
// camera can be under way at a time.
float gCameraPathPhase = 0;
Frustum gFrustum;

namespace {

// Degrees per radian as the path is read (3.14 for π), and half of it, with 3.1415, for
// every frame after: the paths were tuned with both.
constexpr float kReadDegreesPerRadian = 57.32484f;
constexpr float kMoveDegreesPerRadian = 28.648735f;
// A segment takes 1 / 0.075, about 13.3, units of frameStep.
constexpr float kPhasePerStep = 0.075f;

void SetCameraDefaults(Camera& camera, Vector3 position) {
    camera.position = position;
    camera.up = {0, 1, 0};
    camera.direction = {1, 0, 0};
    camera.orientation = kIdentityQuaternion;
    camera.fieldOfView = 45;
    camera.currentKey = 0;
    camera.finished = false;
}

// Needs at least one key. A key of 1.57 radians gives 90 degrees here, but about 45 once
// FollowPath or ResetCameraPath converts it.
void SetAtFirstKey(Camera& camera) {
    camera.orientation = camera.keyOrientations[0];
    camera.fieldOfView = camera.keyFieldsOfView[0] * kReadDegreesPerRadian;
}

Vector3 ReadVector(os::ByteReader& reader) {
    const float x = reader.F32(), y = reader.F32(), z = reader.F32();
    return {x, y, z};
}

}  // namespace

bool ReadCameraPath(os::ByteReader& reader, Camera& camera) {
    const uint32_t keys = reader.U32();
    // Tested before the resizes, so a false count cannot ask for more memory than the remaining
    // bytes justify.
    if (!reader.CountFits(keys, bss::kCameraKeyBytes)) return false;
    camera.keyPositions.resize(keys);
    camera.keyOrientations.resize(keys);
    camera.keyFieldsOfView.resize(keys);
    for (Vector3& p : camera.keyPositions) p = ReadVector(reader);
    for (Quaternion& q : camera.keyOrientations) {
        const float x = reader.F32(), y = reader.F32(), z = reader.F32(), w = reader.F32();
        q = Conjugate({x, y, z, w});
    }
    for (float& fov : camera.keyFieldsOfView) fov = reader.F32();
    camera.keyCount = int32_t(keys);
    camera.currentKey = 0;
    // Returns before key 0 is touched, as there is none.
    if (keys == 0) {
        camera.finished = true;
        return !reader.Failed();
    }
    SetCameraDefaults(camera, camera.keyPositions[0]);
    SetAtFirstKey(camera);
    return !reader.Failed();
}

void InitCamera(Camera& camera, Vector3 position) {
    SetCameraDefaults(camera, position);
    // The pointer is the user's when a host owns the window: moving it would look like
    // activity to the host.
    if (!gRenderer.hostWindow) os::WarpPointer(gRenderer.width / 2, gRenderer.height / 2);
    ApplyCamera(camera);
}

void PlaceCameraAtPathStart(Camera& camera) {
    if (camera.keyCount <= 0) return;
    InitCamera(camera, camera.keyPositions[0]);
    // Must follow InitCamera, whose defaults would overwrite it; GL therefore keeps the default
    // view until the next ApplyCamera.
    SetAtFirstKey(camera);
}

void FollowPath(Camera& camera, float frameStep) {
    const int32_t keys = camera.keyCount;
    if (keys <= 0) {
        camera.finished = true;
        return;
    }
    int32_t a = std::clamp(camera.currentKey, 0, keys - 1);
    // On the last key b equals a, so a one-key path stays within its arrays.
    const int32_t b = std::min(a + 1, keys - 1);
    float t = gCameraPathPhase;
    const Vector3 pa = camera.keyPositions[size_t(a)], pb = camera.keyPositions[size_t(b)];
    camera.position = pa + (pb - pa) * t;
    camera.orientation = Slerp(camera.keyOrientations[size_t(a)], camera.keyOrientations[size_t(b)], t);
    camera.fieldOfView =
        ((1 - t) * camera.keyFieldsOfView[size_t(a)] + t * camera.keyFieldsOfView[size_t(b)]) * kMoveDegreesPerRadian;

    t += frameStep * kPhasePerStep;
    // The snapshot for the cross-fade is taken as the last segment starts.
    if (t > 1) {
        // The overshoot is dropped, so every segment starts exactly on its key.
        t = 0;
        ++a;
        if (keys == a + 3) gTransitionPending = 1;
    } else if (t == 0 && keys == a + 3) {
        gTransitionPending = 1;
    }
    // The path ends on reaching the last key but one. With 5 keys, segments 0-1, 1-2 and 2-3 play,
    // the transition is flagged as a becomes 2, and a = 3 wraps to key 0. One or two keys finish
    // on the first call.
    if (a >= keys - 2) {
        a = 0;
        t = 0;
        camera.position = camera.keyPositions[0];
        camera.orientation = camera.keyOrientations[0];
        camera.fieldOfView = camera.keyFieldsOfView[0] * kMoveDegreesPerRadian;
        camera.finished = true;
    }
    camera.currentKey = a;
    gCameraPathPhase = t;
}

void UpdateCamera(Camera& camera, float frameStep) {
    FollowPath(camera, frameStep);
    camera.direction = Rotate(camera.orientation, {0, 0, -1});
    camera.up = Rotate(camera.orientation, {0, 1, 0});
}

// Leaves finished and the shared phase as they are.
void ResetCameraPath(Camera& camera) {
    camera.currentKey = 0;
    if (camera.keyCount <= 0) return;
    camera.position = camera.keyPositions[0];
    camera.orientation = camera.keyOrientations[0];
    camera.fieldOfView = camera.keyFieldsOfView[0] * kMoveDegreesPerRadian;
}

// Leaves the modelview matrix current.
void ApplyCamera(const Camera& camera) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(camera.fieldOfView, double(kCameraAspect), double(kCameraNear), double(kCameraFar));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const Vector3 eye = camera.position, centre = camera.position + camera.direction;
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, camera.up.x, camera.up.y, camera.up.z);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Must come last, since it reads back both matrices set above.
    ExtractFrustumFromGl();
}

float NearPlaneReach() {
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    if (p[11] != -1 || p[15] != 0 || p[0] == 0 || p[5] == 0 || p[10] == 1) return INFINITY;
    // For a perspective matrix this recovers the near distance n; the corner lies n/p[0] sideways
    // and n/p[5] up. With n = 1, 90 degrees and aspect 1.33 the reach is sqrt(1 + 1.77 + 1), about
    // 1.94.
    const float nearDistance = p[14] / (p[10] - 1);
    return std::fabs(nearDistance) * std::sqrt(1 + 1 / (p[0] * p[0]) + 1 / (p[5] * p[5]));
}

void ExtractFrustumFromGl() {
    Matrix4 projection, modelview;
    glGetFloatv(GL_PROJECTION_MATRIX, projection.m);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
    gFrustum = ExtractFrustum(projection, modelview);
}
