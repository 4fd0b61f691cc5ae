// Stand-in definitions until the shared world records land.
#include "models/pending_world.h"

std::vector<SceneVertex> gSceneVertices;
void SpawnEmitters(const std::string&, Vector3, Quaternion) {}
