#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "models/models.h"

namespace {

// A row of `count` small triangles along x (and a little along y), numbered from 1000 as
// corners in the shared array would be.
ModelMesh Row(size_t count) {
    ModelMesh mesh;
    for (size_t t = 0; t < count; ++t) {
        const float x = float((t * 37) % count), y = float(t % 5);
        for (Vector3 p : {Vector3{x, y, 0}, Vector3{x + 0.5f, y, 0}, Vector3{x, y + 0.5f, 1}}) {
            ModelCorner c;
            c.position = p;
            mesh.corners.push_back(c);
            mesh.indices.push_back(1000 + uint32_t(mesh.indices.size()));
        }
    }
    return mesh;
}

float CentreX(const ModelMesh& mesh, const uint32_t* triangle) {
    float x = 0;
    for (int i = 0; i < 3; ++i) x += mesh.corners[triangle[i] - 1000].position.x;
    return x / 3;
}

TEST(DepthOrder, SmallMeshesKeepTheFileOrder) {
    ModelMesh mesh = Row(kDepthOrderMinTriangles - 1);
    BuildDepthOrders(mesh);
    EXPECT_TRUE(mesh.depthOrders.empty());
    ModelNode node;
    node.indices = mesh.indices.data();
    node.indexCount = uint32_t(mesh.indices.size());
    EXPECT_EQ(DepthOrderedIndices(node, {100, 0, 0}), mesh.indices.data());
}

// Each order holds every triangle once, whole, and the one chosen for an eye far out along
// ±x starts with the triangles nearest to it.
TEST(DepthOrder, EachDirectionDrawsEveryTriangleOnceNearestFirst) {
    ModelMesh mesh = Row(400);
    BuildDepthOrders(mesh);
    ASSERT_EQ(mesh.depthOrders.size(), kDepthDirections * mesh.indices.size());
    std::set<std::array<uint32_t, 3>> original;
    for (size_t i = 0; i < mesh.indices.size(); i += 3)
        original.insert({mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});
    for (size_t k = 0; k < kDepthDirections; ++k) {
        std::set<std::array<uint32_t, 3>> seen;
        const uint32_t* order = mesh.depthOrders.data() + k * mesh.indices.size();
        for (size_t i = 0; i < mesh.indices.size(); i += 3) seen.insert({order[i], order[i + 1], order[i + 2]});
        EXPECT_EQ(seen, original) << "direction " << k;
    }

    ModelNode node;
    node.indices = mesh.indices.data();
    node.indexCount = uint32_t(mesh.indices.size());
    node.depthOrders = mesh.depthOrders.data();
    node.depthCentre = mesh.depthCentre;
    const size_t last = mesh.indices.size() - 3;
    const uint32_t* fromPlusX = DepthOrderedIndices(node, {1e4f, 10, 50});
    EXPECT_GT(CentreX(mesh, fromPlusX), CentreX(mesh, fromPlusX + last));
    EXPECT_FLOAT_EQ(CentreX(mesh, fromPlusX), 399 + 0.5f / 3);
    const uint32_t* fromMinusX = DepthOrderedIndices(node, {-1e4f, -10, 50});
    EXPECT_FLOAT_EQ(CentreX(mesh, fromMinusX), 0.5f / 3);
    // Straight above the centre there is no nearer side.
    EXPECT_EQ(DepthOrderedIndices(node, {node.depthCentre.x, node.depthCentre.y, 500}), mesh.indices.data());
}

}  // namespace
