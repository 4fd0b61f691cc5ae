// Small BSM files built in the test: meshes and attachments with names that suit the tests,
// encoded by the format's own layout (models/bsm_layout.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "models/bsm_layout.h"

namespace fixtures {

// A mesh of the file's layout with the fixture's names.
struct BsmMesh : bsm::Mesh {
    BsmMesh() {
        texture = "tex_a.tga";
        name = "Hull";
        parent = "Scene Root";
    }
};

struct BsmAttachment {
    std::array<float, 3> offset{};
    std::string name = "emit candle", parent = "Hull";
    std::array<float, 4> rotation{0, 0, 0, 1};
    uint32_t kind = 2;
};

// One triangle: three positions, one texture triangle, three normals.
inline BsmMesh Triangle(std::string name, std::string parent, std::array<float, 3> pivot = {}) {
    BsmMesh m;
    m.name = std::move(name);
    m.parent = std::move(parent);
    m.pivot = pivot;
    m.positions = {{0, 0, 0}, {4, 0, 0}, {0, 2, 6}};
    m.faces = {{0, 1, 2}};
    m.textureVertices = {{0, 0, 9}, {1, 0, 9}, {0.5f, 1, 9}};
    m.textureFaces = {{2, 1, 0}};
    m.normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    return m;
}

// A closed box from lo to hi, its faces wound counter-clockwise seen from outside, every
// corner at texture coordinate (0.25, 0.25) with its face's normal.
inline BsmMesh Box(std::string name, std::string parent, std::array<float, 3> lo, std::array<float, 3> hi) {
    BsmMesh m;
    m.name = std::move(name);
    m.parent = std::move(parent);
    for (int i = 0; i < 8; ++i) m.positions.push_back({i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]});
    // corner i lies at the high end of x, y, z where bit 0, 1, 2 is set
    const std::array<std::array<int, 4>, 6> quads = {{{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}}};
    const std::array<std::array<float, 3>, 6> normals = {{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
    m.textureVertices = {{0.25f, 0.25f, 0}};
    for (size_t f = 0; f < quads.size(); ++f) {
        const auto& q = quads[f];
        for (const std::array<int, 3>& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
            m.faces.push_back({float(t[0]), float(t[1]), float(t[2])});
            m.textureFaces.push_back({0, 0, 0});
            for (int k = 0; k < 3; ++k) m.normals.push_back(normals[f]);
        }
    }
    return m;
}

inline std::vector<uint8_t> EncodeBsm(const std::vector<BsmMesh>& meshes,
                                      const std::vector<BsmAttachment>& attachments = {}) {
    bsm::File file;
    file.meshes.assign(meshes.begin(), meshes.end());
    for (const BsmAttachment& a : attachments) file.attachments.push_back({a.offset, a.name, a.parent, a.rotation, a.kind});
    return bsm::Encode(file);
}

}  // namespace fixtures
