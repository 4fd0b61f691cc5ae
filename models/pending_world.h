// Stand-in for the shared world records until they land; replaced by the real header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/maths.h"

struct SceneInstance {
    std::string name, shortName, parentName;
    Vector3 key0Position;
    Vector3 currentPosition;
    uint8_t visible = 0;
    int32_t kind = 0;
    Quaternion orientation;
    std::vector<Quaternion> keyRotations;
    std::vector<Vector3> keyPositions;
    int32_t keyCount = 0;
    int32_t startDelay = 0;
};

void SpawnEmitters(const std::string& name, Vector3 position, Quaternion orientation);

struct SceneVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float lightmapUv[2];
};
extern std::vector<SceneVertex> gSceneVertices;
