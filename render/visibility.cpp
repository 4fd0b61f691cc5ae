// Which objects a frame draws and which emitters may spawn: room by room from the one that
// holds the camera, through portals, with model instances tested against the view frustum
// or by occlusion queries issued the frame before; and, after the opaque pass, the queries
// the next frame reads.
#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

#include "platform/platform.h"
#include "render/render.h"

namespace {

// World units: a portal corner fails only at 35 or more behind a plane, so portals just off screen
// still count.
constexpr float kPortalVertexRadius = 35;
constexpr float kPortalCentroidHalfSize = 175;
constexpr float kNarrowViewDistance = 260;

// The samples the query passed when it was last drawn; a query never issued has none.
uint32_t QueryResult(uint32_t query, bool issued) {
    // Asking GL for a query that never ran is an error, hence the flag. The call waits for the
    // count, so reading a frame after issuing shortens the wait.
    if (!query || !issued) return 0;
    GLuint samples = 0;
    glGetQueryObjectuivARB(query, GL_QUERY_RESULT_ARB, &samples);
    return samples;
}

// A view 30° high from the camera towards the portal, level with the floor.
void ApplyNarrowPortalView(const Camera& camera, Vector3 centroid) {
    // Unit has no guard against zero; the caller comes here only when the horizontal distance
    // exceeds 260.
    const Vector3 towards = Unit(centroid.x - camera.position.x, centroid.y - camera.position.y, 0);
    const Vector3 eye = camera.position, centre = eye + towards;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30, 1.333, 1, 3000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, camera.up.x, camera.up.y, camera.up.z);
}

// Depth-first walk from the camera's room. Clearing `unvisited` on entry stops rooms joined in a
// ring from recursing for ever: a portal in B leading back to A finds A visited and does not enter
// it.
void ExpandByFrustum(SceneObject& object, const Camera& camera) {
    if (!object.topLevel || !object.visible) return;
    for (uint8_t* flag : object.childFlags) *flag = object.visible;
    object.unvisited = 0;
    for (Portal* portal : object.portals) {
        // A portal handled earlier may have left the narrow view in gFrustum, so the camera's own
        // room starts each portal from the full view. Rooms beyond it test with the view last set.
        if (CameraInside(object, camera.position)) ApplyCamera(camera);
        if (!portal->targetVisible) continue;
        // An unmarked target needs the camera on the side the portal's normal points to and part
        // of the portal in the frustum. A target already marked skips both tests but may still be
        // entered.
        if (!*portal->targetVisible && Dot(camera.position - portal->vertices[0], portal->normal) > 0) {
            bool seen = CubeInFrustum(gFrustum, portal->centroid, kPortalCentroidHalfSize);
            for (const Vector3& v : portal->vertices) seen = seen || SphereInFrustum(gFrustum, v, kPortalVertexRadius);
            if (seen) *portal->targetVisible = 1;
        }
        SceneObject* target = portal->targetObject;
        if (!*portal->targetVisible || !target) continue;
        const float d = std::hypot(portal->centroid.x - camera.position.x, portal->centroid.y - camera.position.y);
        if (d > kNarrowViewDistance) {
            ApplyNarrowPortalView(camera, portal->centroid);
            ExtractFrustumFromGl();
        } else {
            ApplyCamera(camera);  // extracts the frustum too
        }
        if (target->unvisited) ExpandByFrustum(*target, camera);
    }
}

// The same walk with sample counts instead of geometry. Only visible rooms get their portals
// queried, so a chain opens one room per frame: starting in A with no queries issued, B can open
// on the second frame and C beyond it on the third.
void ExpandByQueries(SceneObject& object) {
    object.unvisited = 0;
    if (!object.visible) return;
    if (object.topLevel) {
        for (uint8_t* flag : object.childFlags) *flag = object.visible;
    }
    for (Portal* portal : object.portals) {
        const uint32_t samples = QueryResult(portal->occlusionQuery, portal->queryIssued);
        if (!portal->targetVisible || samples == 0) continue;
        *portal->targetVisible = 1;
        if (portal->targetObject && portal->targetObject->unvisited) ExpandByQueries(*portal->targetObject);
    }
}

// Clears `visible` even when no hook is set, so a second call in the same frame would spawn
// nothing.
void SpawnVisibleEmitters(Scene& scene) {
    for (const auto& instance : scene.instances) {
        if (instance->visible && instance->kind == 2 && gWorldHooks.spawnEmitters) {
            gWorldHooks.spawnEmitters(instance->shortName, instance->currentPosition, instance->orientation);
        }
        instance->visible = 0;
    }
}

void BuildVisibleLists(Scene& scene) {
    scene.opaqueVisible.clear();
    scene.glassVisible.clear();
    for (const auto& object : scene.objects) {
        if (!object->visible) continue;
        (object->glass ? scene.glassVisible : scene.opaqueVisible).push_back(object.get());
    }
}

void FrustumPath(Scene& scene, const Camera& camera) {
    for (const auto& object : scene.objects) object->unvisited = 1;
    ApplyCamera(camera);
    for (const auto& object : scene.objects) {
        if (object->topLevel && CameraInside(*object, camera.position)) {
            object->visible = 1;
            ExpandByFrustum(*object, camera);
        }
    }
    ApplyCamera(camera);
    for (SceneObject* child : scene.childObjects) {
        if (child->isModelInstance && child->visible) {
            child->visible = CubeInFrustum(gFrustum, child->position, child->cullingSize) ? 1 : 0;
        }
    }
    SpawnVisibleEmitters(scene);
    BuildVisibleLists(scene);
}

// Portals and the boxes of model instances, invisibly, each in its own query for the next
// frame to read. They would add black and write no depth; with colour writes off they change
// no pixel, so nothing is blended, fogged or alpha tested either and the rasterizer only
// tests depth and counts. A model that counted its own draw this frame needs no box: its
// samples are the ones that show.
void IssueQueries(Scene& scene, const Camera& camera) {
    GlColourMask(false);
    ApplyCamera(camera);
    GlSetEnabled(GlCap::Lighting, false);
    GlSetEnabled(GlCap::Texture2D, false);
    glColor4f(0, 0, 0, 1);
    GlSetEnabled(GlCap::Blend, false);
    GlSetEnabled(GlCap::AlphaTest, false);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE);
    GlSetEnabled(GlCap::Fog, false);
    GlSetEnabled(GlCap::CullFace, true);
    GlDepthMask(false);
    for (SceneObject* room : scene.topLevelObjects) {
        if (!room->visible) continue;
        for (Portal* portal : room->portals) {
            if (!portal->occlusionQuery) continue;
            glBeginQueryARB(GL_SAMPLES_PASSED_ARB, portal->occlusionQuery);
            glBegin(GL_TRIANGLES);
            for (const auto& triangle : portal->triangles) {
                for (uint32_t index : triangle) {
                    const Vector3& v = portal->vertices[index];
                    glVertex3f(v.x, v.y, v.z);
                }
            }
            glEnd();
            glEndQueryARB(GL_SAMPLES_PASSED_ARB);
            portal->queryIssued = 1;
        }
    }
    const float reach = NearPlaneReach();
    for (SceneObject* child : scene.childObjects) {
        if (!child->isModelInstance || !child->occlusionQuery) continue;
        if (!child->parentVisible || !*child->parentVisible || child->countedByDraw) continue;
        GlSetEnabled(GlCap::CullFace, EyeClearOfBox(camera.position, child->position, child->size, reach));
        glBeginQueryARB(GL_SAMPLES_PASSED_ARB, child->occlusionQuery);
        DrawSolidBox(child->position, child->size);
        glEndQueryARB(GL_SAMPLES_PASSED_ARB);
        child->queryIssued = 1;
    }
    GlSetEnabled(GlCap::CullFace, true);
    GlSetEnabled(GlCap::AlphaTest, true);
    GlDepthMask(true);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GlColourMask(true);
}

void QueryPath(Scene& scene, const Camera& camera) {
    for (SceneObject* room : scene.topLevelObjects) {
        if (CameraInside(*room, camera.position)) {
            room->visible = 1;
            ExpandByQueries(*room);
        }
    }
    SpawnVisibleEmitters(scene);
    for (SceneObject* child : scene.childObjects) {
        if (!child->isModelInstance) continue;
        if (child->visible) {
            const bool seen = QueryResult(child->occlusionQuery, child->queryIssued) != 0;
            // The model's own samples may all lie behind what was drawn after it, where its box
            // still shows (an emitter above it, say): one frame more, and its box decides.
            child->boxNext = !seen && child->countedByDraw;
            child->visible = seen || child->boxNext ? 1 : 0;
        } else {
            child->boxNext = 0;
        }
        child->countedByDraw = 0;
    }
    BuildVisibleLists(scene);
}

}  // namespace

// Strict on all six sides: a camera exactly on a wall shared by two rooms is in neither.
bool CameraInside(const SceneObject& object, Vector3 c) {
    const Vector3 lo = object.boundsMin, hi = object.boundsMax;
    return c.x > lo.x && c.y > lo.y && c.z > lo.z && c.x < hi.x && c.y < hi.y && c.z < hi.z;
}

// Besides filling the lists, both paths draw the opaque pass. Without a camera the lists are
// emptied so that no earlier frame's objects remain in them.
void ComputeVisibility(Scene& scene) {
    const Camera* camera = CurrentCamera(scene);
    if (!camera) {
        scene.opaqueVisible.clear();
        scene.glassVisible.clear();
        return;
    }
    if (scene.occlusionQueriesOn) QueryPath(scene, *camera);
    else FrustumPath(scene, *camera);
}

void IssueOcclusionQueries(Scene& scene) {
    const Camera* camera = CurrentCamera(scene);
    if (camera && scene.occlusionQueriesOn) IssueQueries(scene, *camera);
    GlSetEnabled(GlCap::Texture2D, true);
    GlBindTexture(0);
}
