// Small BSM files built in the test, field by field as the format lays them out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "os/byte_writer.h"

namespace fixtures {

// Indices in faces and textureFaces are floats like all the other triples, since EncodeBsm writes
// them with F32. A test can therefore store a fraction, a negative or a NaN as an index.
struct BsmMesh {
    std::string texture = "tex_a.tga";
    float scrollU = 0, scrollV = 0;
    std::string environment, illumination;  // empty: absent
    std::string name = "Hull", parent = "Scene Root";
    std::array<float, 3> pivot{};
    std::vector<std::array<float, 3>> positions, faces, textureVertices, textureFaces, normals;
};

// The defaults hang the attachment on a mesh called Hull with an identity rotation in x, y, z, w
// order.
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
    // Runs against the order of faces, so corner 0 pairs position 0 with texture vertex 2. A
    // reader that used one index for both would give wrong coordinates.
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
    // Same order as quads: +x, -x, +y, -y, +z, -z. Tests that drop a face by its offset depend on
    // it.
    const std::array<std::array<float, 3>, 6> normals = {{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
    m.textureVertices = {{0.25f, 0.25f, 0}};
    for (size_t f = 0; f < quads.size(); ++f) {
        const auto& q = quads[f];
        // Splits each quad along its first diagonal, keeping the winding: {1, 3, 7, 5} gives 1, 3,
        // 7 and 1, 7, 5.
        for (const std::array<int, 3>& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
            m.faces.push_back({float(t[0]), float(t[1]), float(t[2])});
            m.textureFaces.push_back({0, 0, 0});
            // Normals are not indexed. They go one per triangle corner, so a box has 36 of them.
            for (int k = 0; k < 3; ++k) m.normals.push_back(normals[f]);
        }
    }
    return m;
}

inline void PutTriples(os::ByteWriter& w, const std::vector<std::array<float, 3>>& values) {
    for (const auto& v : values)
        for (float f : v) w.F32(f);
}

// Nothing is checked here: counts come from the vectors' sizes, so a test can encode a mesh whose
// indices or counts do not fit together.
inline std::vector<uint8_t> EncodeBsm(const std::vector<BsmMesh>& meshes,
                                      const std::vector<BsmAttachment>& attachments = {}) {
    os::ByteWriter w;
    w.U32(uint32_t(meshes.size()));
    for (const BsmMesh& m : meshes) {
        w.CountedString(m.texture);
        w.F32(m.scrollU);
        w.F32(m.scrollV);
        // The flag byte is written even for an absent layer; the string follows only when the flag
        // is 1.
        w.U8(!m.environment.empty());
        if (!m.environment.empty()) w.CountedString(m.environment);
        w.U8(!m.illumination.empty());
        if (!m.illumination.empty()) w.CountedString(m.illumination);
        w.CountedString(m.name);
        w.CountedString(m.parent);
        // All four counts come before the pivot and the arrays. Normals have no count of their
        // own.
        w.U32(uint32_t(m.positions.size()));
        w.U32(uint32_t(m.faces.size()));
        w.U32(uint32_t(m.textureVertices.size()));
        w.U32(uint32_t(m.textureFaces.size()));
        for (float f : m.pivot) w.F32(f);
        PutTriples(w, m.positions);
        PutTriples(w, m.faces);
        PutTriples(w, m.textureVertices);
        PutTriples(w, m.textureFaces);
        PutTriples(w, m.normals);
    }
    w.U32(uint32_t(attachments.size()));
    for (const BsmAttachment& a : attachments) {
        for (float f : a.offset) w.F32(f);
        w.CountedString(a.name);
        w.CountedString(a.parent);
        for (float f : a.rotation) w.F32(f);
        w.U32(a.kind);
    }
    return std::move(w.bytes);
}

}  // namespace fixtures
