// The world's shared instances: the scene, its vertex array, the hooks and the generator.
#include "scene/scene.h"

std::vector<SceneVertex> gSceneVertices;
Scene gScene;
WorldHooks gWorldHooks;

Camera* CurrentCamera(Scene& scene) {
    if (scene.currentCamera < 0 || size_t(scene.currentCamera) >= scene.cameras.size()) return nullptr;
    return &scene.cameras[size_t(scene.currentCamera)];
}

namespace {
uint32_t gRandomState = 1;
}

void SeedSceneRandom(uint32_t seed) { gRandomState = seed; }

// The linear congruential step of the C standard's sample generator, bits 16…30 out.
int32_t SceneRandom() {
    gRandomState = gRandomState * 1103515245u + 12345u;
    return int32_t((gRandomState >> 16) & 0x7FFF);
}
