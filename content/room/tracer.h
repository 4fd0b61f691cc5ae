// The ray tracer behind the lightmaps and the preview renders: the room's triangles in a
// bounding-volume hierarchy, with what shading needs to know about each of them.
#pragma once

#include "content/room/room.h"

namespace content::room {

struct RtMaterial {
    const Image* texture = nullptr;
    const Image* lightmap = nullptr;
    const Image* env = nullptr;
    const Image* illum = nullptr;
    bool alphaTested = false;  // cut-out textures (branches, the fence)
    bool castsShadow = true;
    bool glass = false;
    bool additive = false;     // the fire's sheets
    bool backdrop = false;     // the painted landscape
    bool modelLit = false;     // drawn with the program's GL light (models)
    bool twoSided = false;
    int lightCopies = 0;       // how many times the light names the instance
    float scrollV = 0;
};

struct RtTriangle {
    V3 a, e1, e2;
    int material;
    std::array<V3, 3> n;
    std::array<float, 6> uv;
    std::array<float, 6> lm;
};

struct Ray {
    V3 o, d;
};

struct Hit {
    float t = 1e30f;
    int tri = -1;
    float b1 = 0, b2 = 0;
};

// Which triangles a query sees.
enum RayKind { kSolid, kShadow, kGlassOnly, kAdditiveOnly };

struct Tracer {
    std::vector<RtTriangle> tris;
    std::vector<RtMaterial> materials;
    struct Node {
        V3 lo, hi;
        int first = 0, count = 0;  // leaf when count > 0; otherwise first = left child
    };
    std::vector<Node> nodes;
    std::vector<int> order;
    // Object and model instance the triangles came from: [first, end) per object index.
    std::vector<std::pair<int, int>> objectRange;

    void Build();
    bool Trace(const Ray& ray, float tMax, RayKind kind, Hit& hit) const;
    bool Occluded(V3 from, V3 to) const;
};

}  // namespace content::room
