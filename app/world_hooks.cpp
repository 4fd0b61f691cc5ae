// Where the 3D world is wired together: every hook of the scene and every pass of the frame
// that the world provides is filled here, once, by the load sequence.
#include "app/app.h"
#include "platform/platform.h"
#include "scene/scene.h"

void ConnectWorld() {
    gWorldHooks = WorldHooks{};
    gFramePasses.resetVisibility = [] { ResetVisibility(gScene); };
}
