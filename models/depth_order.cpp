// Triangle orders for large model meshes, nearest first as seen from each of a few directions
// round the mesh. A model node draws unblended with depth LESS (its added layers only add over
// its own pixels), so the order of its triangles changes no pixel; nearest first lets the
// depth test turn away the hidden ones before they are shaded, which is most of a dense mesh
// such as the tree's branches.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "models/models.h"

namespace {

Vector3 Direction(size_t k) {
    const float a = float(k) * 2 * 3.14159265f / float(kDepthDirections);
    return {std::cos(a), std::sin(a), 0};
}

}  // namespace

void BuildDepthOrders(ModelMesh& mesh) {
    mesh.depthOrders.clear();
    const size_t triangles = mesh.indices.size() / 3;
    if (triangles < kDepthOrderMinTriangles || mesh.corners.size() != mesh.indices.size()) return;
    std::vector<Vector3> centroids(triangles);
    Vector3 sum{};
    for (size_t t = 0; t < triangles; ++t) {
        const Vector3 c = (mesh.corners[3 * t].position + mesh.corners[3 * t + 1].position +
                           mesh.corners[3 * t + 2].position) * (1.0f / 3);
        centroids[t] = c;
        sum += c;
    }
    mesh.depthCentre = sum * (1.0f / float(triangles));
    mesh.depthOrders.reserve(kDepthDirections * mesh.indices.size());
    std::vector<uint32_t> order(triangles);
    for (size_t k = 0; k < kDepthDirections; ++k) {
        const Vector3 d = Direction(k);
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return Dot(centroids[a], d) > Dot(centroids[b], d); });
        for (uint32_t t : order) {
            for (int i = 0; i < 3; ++i) mesh.depthOrders.push_back(mesh.indices[3 * t + size_t(i)]);
        }
    }
}

const uint32_t* DepthOrderedIndices(const ModelNode& node, Vector3 eye) {
    if (!node.depthOrders) return node.indices;
    const float dx = eye.x - node.depthCentre.x, dy = eye.y - node.depthCentre.y;
    if (dx == 0 && dy == 0) return node.indices;
    const float step = 2 * 3.14159265f / float(kDepthDirections);
    float a = std::atan2(dy, dx);
    if (a < 0) a += 2 * 3.14159265f;
    const size_t k = size_t(std::lround(a / step)) % kDepthDirections;
    return node.depthOrders + k * node.indexCount;
}
