// Drawing the room: the shared vertex array in GL, surface batches with their material
// passes, per-object GL lights, the frame's scene passes and the per-frame visibility.
#pragma once

#include <cstdint>

#include "scene/maths.h"
#include "render/animated_model.h"
#include "scene/scene.h"

// ---------------------------------------------------------------------------- surfaces
// Raised by whoever binds array buffer 0 to draw from client memory inside a pass; cleared
// when the scene arrays are bound from the buffer object again.
extern bool gSceneBufferReleased;

// Lightmaps are multiplied in the base pass's draw on the second texture unit when the
// driver has one; tests (and drivers with one unit) draw them as a pass of their own.
extern bool gTwoPassLightmaps;
bool LightmapsInBasePass();
// The second texture unit off, with its coordinate array: before a draw that is not the
// room's own (models, the animated model) inside a pass.
void ReleaseSecondUnit();

// Creates scene.vertexBuffer and fills it with gSceneVertices (static). Leaves array buffer 0
// bound; the client copy stays in memory.
void UploadSceneVertices(Scene& scene);
// Vertex, normal and texture-coordinate arrays of the shared vertex array, from the buffer
// object when there is one, else from client memory. Leaves those three arrays enabled, and
// the lightmap coordinates on the second unit when lightmaps are drawn in the base pass.
void BindSceneVertices(const Scene& scene);
// Leaves the vertex, normal, texture-coordinate and colour arrays off, the second texture
// unit off and array buffer 0 bound (when buffer objects are in use).
void UnbindSceneVertices(const Scene& scene);
// One batch with its material passes, drawn unlit in the current colour, which must be opaque
// white. Leaves the blend function (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), depth writes on, culling
// on, texture-coordinate generation off, the texture environment REPLACE (MODULATE after an
// environment map) and the texture coordinates at the uv set; the depth function
// LESS after an illumination or lightmap pass; lighting off and blending on after a plain
// batch (blending and the alpha test off when it shows only opaque texels, else the alpha
// test on), lighting on and blending off after an additive one without extra passes, both on
// after an extra pass or a lightmap; 2D texturing off after an environment map or an
// untextured call, else on; the second texture unit on with the lightmap after a lightmapped
// batch drawn in one pass, else off.
void DrawSurfaceBatch(const SurfaceBatch& batch, bool untextured);
// One GL light per entry of the object's light list from GL_LIGHT0 up (no more than the
// driver has), then lighting on. Leaves those lights and lighting enabled.
void EnableObjectLights(const SceneObject& object);
// The object's lights off again; leaves lighting enabled.
void DisableObjectLights(const SceneObject& object);
// How many GL light slots the driver has (GL_MAX_LIGHTS), asked once.
int32_t MaxGlLights();

// ---------------------------------------------------------------------------- passes
// The scene's first step of a frame: fog, culling, the camera along its path (the next path
// when it ends) and key tracks. Leaves the camera applied, fog on (while any mesh reaches past
// the fog's start: nearer, fog changes nothing), blending and the alpha test on.
void AdvanceScene(Scene& scene, float dt);
// The opaque and glass visible lists through the object-list pass. Each leaves the client
// arrays off, no array buffer bound, the alpha test on (GREATER with its reference) and
// lighting, blending and the depth function as the last object left them. On the query path
// the opaque pass counts each model's samples in the model's own query (see SceneObject).
void DrawOpaquePass(Scene& scene);
// The opaque pass as the world stands: no emitter spawns and no animation steps (the
// camera-transition snapshot, drawn before the frame's own pass).
void DrawStillOpaquePass(Scene& scene);
// Behind the loading picture: every object drawn into a corner of the back buffer, once for
// each fog setting the camera paths start with, then the buffer cleared and the work finished. A software rasterizer builds
// its code for each combination of GL state the first time it meets it, a visible stall were
// that in the middle of the flight. Spawns no particles and moves no animation; leaves the
// visible flags and lists empty and the current camera as it was.
void WarmUpScenePasses(Scene& scene);
void DrawGlassPass(Scene& scene);
// Makes camera path `index` current and starts it at its first key (tools and tests).
void MakeCameraCurrent(Scene& scene, int32_t index);

// ---------------------------------------------------------------------------- visibility
// Room containment, portals and either occlusion queries (issued the frame before) or the
// view frustum; emitters of visible instances are asked to spawn and the two visible lists
// are rebuilt. Draws nothing; the frustum path leaves the camera applied.
void ComputeVisibility(Scene& scene);
// After the opaque pass, on the query path: next frame's queries for the portals and the
// boxes of the models that did not count their own draw, leaving fog and lighting off,
// culling on, blending off, the alpha test on, depth writes on and the blend function
// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA). Either way it leaves 2D texturing on with texture 0 bound.
void IssueOcclusionQueries(Scene& scene);
// Strictly inside the object's bounds on all three axes.
bool CameraInside(const SceneObject& object, Vector3 camera);

// ---------------------------------------------------------------------------- helpers
// An axis-aligned box of the given edge lengths centred on `centre`, outward normals, in
// immediate mode. Sets no GL state.
void DrawSolidBox(Vector3 centre, Vector3 size);
