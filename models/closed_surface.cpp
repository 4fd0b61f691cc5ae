// Which meshes are the closed, outward-wound skin of solids. Drawn opaque from outside, such a
// mesh shows only front faces: every ray that meets it enters through one before it can reach
// a back face, which then loses the depth test. Culling the back faces leaves the same pixels
// and spares the rasterizer about half of the mesh's triangles.
#include <algorithm>
#include <unordered_map>

#include "models/float_key.h"
#include "models/models.h"

namespace {

using PointKey = FloatBitsKey<3>;

PointKey KeyOf(Vector3 p) {
    const float values[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};  // −0 and 0 are one place
    return PointKey(values);
}

// The pieces of a mesh, joined through shared points.
struct Pieces {
    std::vector<uint32_t> parent;
    uint32_t Root(uint32_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void Join(uint32_t a, uint32_t b) { parent[Root(a)] = Root(b); }
};

}  // namespace

bool IsClosedOutwardSurface(const std::vector<ModelCorner>& corners) {
    std::unordered_map<PointKey, uint32_t, FloatBitsHash<3>> points;
    points.reserve(corners.size());
    Pieces pieces;
    // Each directed edge once, and its twin running the other way once: a surface without
    // holes or flaps, whose neighbouring faces turn the same way.
    std::unordered_map<uint64_t, uint32_t> edges;
    edges.reserve(corners.size());
    std::vector<std::pair<uint32_t, double>> faceVolumes;  // a point, six times the signed volume
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        uint32_t id[3];
        for (size_t k = 0; k < 3; ++k) {
            const auto [it, added] = points.try_emplace(KeyOf(corners[i + k].position), uint32_t(points.size()));
            if (added) pieces.parent.push_back(it->second);
            id[k] = it->second;
        }
        if (id[0] == id[1] || id[1] == id[2] || id[2] == id[0]) continue;  // covers no pixel
        for (size_t k = 0; k < 3; ++k) {
            if (++edges[uint64_t(id[k]) << 32 | id[(k + 1) % 3]] > 1) return false;
        }
        pieces.Join(id[0], id[1]);
        pieces.Join(id[1], id[2]);
        const Vector3 a = corners[i].position, b = corners[i + 1].position, c = corners[i + 2].position;
        faceVolumes.emplace_back(id[0], double(Dot(a, Cross(b, c))));
    }
    if (faceVolumes.size() < 4) return false;
    for (const auto& [edge, count] : edges) {
        if (!edges.count(edge << 32 | edge >> 32)) return false;
    }
    // Each closed piece turns all outwards or all inwards; its volume says which.
    std::unordered_map<uint32_t, double> volumes;
    for (const auto& [point, volume] : faceVolumes) volumes[pieces.Root(point)] += volume;
    for (const auto& [piece, volume] : volumes) {
        if (!(volume > 0)) return false;
    }
    return true;
}

void FindClosedSurface(ModelMesh& mesh) {
    mesh.closedSurface = IsClosedOutwardSurface(mesh.corners);
    if (!mesh.corners.empty()) mesh.boundsMin = mesh.boundsMax = mesh.corners.front().position;
    for (const ModelCorner& c : mesh.corners) {
        const Vector3 p = c.position;
        mesh.boundsMin = {std::min(mesh.boundsMin.x, p.x), std::min(mesh.boundsMin.y, p.y), std::min(mesh.boundsMin.z, p.z)};
        mesh.boundsMax = {std::max(mesh.boundsMax.x, p.x), std::max(mesh.boundsMax.y, p.y), std::max(mesh.boundsMax.z, p.z)};
    }
}
