// Placeholders while the scene lands.
#include "scene/scene.h"

// Lets callers of the scene functions link and run with no scene content: the bodies ignore their
// arguments, and only the tear-down changes one.
float gCameraPathPhase = 0;
Frustum gFrustum;
bool ReadCameraPath(os::ByteReader&, Camera&) { return false; }
void InitCamera(Camera&, Vector3) {}
void PlaceCameraAtPathStart(Camera&) {}
void UpdateCamera(Camera&, float) {}
void FollowPath(Camera&, float) {}
void ResetCameraPath(Camera&) {}
void ApplyCamera(const Camera&) {}
void ExtractFrustumFromGl() {}
// The bytes are never read, so empty input gives the same value-initialized result.
SceneFile ReadSceneFile(std::span<const uint8_t>) { return {}; }
void BuildScene(Scene&, SceneFile, const TextureRequest&) {}
void LoadScene() {}
void SortAndLinkObjects(Scene&) {}
void AssignLights(Scene&, size_t) {}
void StartScene(Scene&) {}
void ResetVisibility(Scene&) {}
void UpdateTrack(SceneObject&, float) {}
void NextCamera(Scene&, float) {}
// Assigning a fresh Scene releases what the old one owned, so repeating the call is harmless.
void DestroyScene(Scene& scene) { scene = Scene{}; }
