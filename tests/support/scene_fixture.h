// Small scene files built in the test: each record is spelled out with the fields the file
// holds, and sensible defaults make a one-triangle object; the format's own layout
// (scene/bss_layout.h) encodes them.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/bss_layout.h"

namespace fixture {

struct Entry {
    std::string texture = "tex_wall.tga";
    uint8_t twoSided = 0;
    std::string env, illum;  // empty: flag off, no string
    uint32_t first = 0, count = 3, material = 0;
};

struct Object {
    std::string name = "chair", parent = "room";
    std::vector<Entry> entries = {Entry{}};
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<float> faces = {0, 1, 2};
    std::vector<float> uvs = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<float> lightmapUvs = {0.5f, 0.25f, 0};
    std::vector<float> uvFaces = {0, 1, 2};
    std::vector<float> lightmapUvFaces = {0, 0, 0};
    std::string lightmap;  // empty: no lightmap
    std::vector<float> normals = {0, 0, 2, 0, 0, 2, 0, 0, 2};
    int uvFaceCount = -1;  // -1: as many as the table holds
};

struct Portal {
    std::string owner = "room", target = "hall";
    std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<float> triangles = {0, 1, 2};
    float normal[3] = {0, 1, 0};
};

struct CameraPath {
    std::vector<float> positions, rotations, fovs;
};
// A path of `keys` keys at (i, 0, 0), identity orientations and the given field of view.
inline CameraPath StraightPath(int keys, float fov = 1.3089969f) {
    CameraPath path;
    for (int i = 0; i < keys; ++i) {
        path.positions.insert(path.positions.end(), {float(i), 0, 0});
        path.rotations.insert(path.rotations.end(), {0, 0, 0, 1});
        path.fovs.push_back(fov);
    }
    return path;
}

struct Instance {
    std::string name = "emit snowfall", parent = "room";
    uint32_t kind = 2;
    int32_t startDelay = 0;
    std::vector<float> positions = {1, 2, 3};
    std::vector<float> rotations = {0, 0, 0, 1};
};

struct Light {
    float position[3] = {0, 0, 0}, colour[3] = {1, 1, 1};
    float reach = 40, spare = 1, intensity = 1, attenuation = 552.8f;
    std::vector<std::string> includes;
};

struct Scene {
    std::vector<Object> objects = {Object{}};
    std::vector<Portal> portals;
    std::vector<CameraPath> cameras = {StraightPath(3)};
    std::vector<Instance> instances;
    std::vector<Light> lights;
};

// Flat floats taken N at a time; a count that does not divide is a mistake in the test.
template <size_t N>
std::vector<std::array<float, N>> Records(const std::vector<float>& flat) {
    if (flat.size() % N != 0) throw std::logic_error("a partial record in a scene fixture");
    std::vector<std::array<float, N>> out(flat.size() / N);
    for (size_t i = 0; i < flat.size(); ++i) out[i / N][i % N] = flat[i];
    return out;
}

inline std::vector<uint8_t> Encode(const Scene& scene) {
    bss::File file;
    for (const Object& o : scene.objects) {
        bss::Object& out = file.objects.emplace_back();
        out.name = o.name;
        out.parent = o.parent;
        for (const Entry& e : o.entries)
            out.entries.push_back({e.texture, e.twoSided, e.env, e.illum, e.first, e.count, e.material});
        out.positions = Records<3>(o.positions);
        out.faces = Records<3>(o.faces);
        out.uvs = Records<3>(o.uvs);
        out.lightmapUvs = Records<3>(o.lightmapUvs);
        out.uvFaces = Records<3>(o.uvFaces);
        out.lightmapUvFaces = Records<3>(o.lightmapUvFaces);
        if (o.uvFaceCount >= 0) out.uvFaceCount = uint32_t(o.uvFaceCount);
        out.lightmap = o.lightmap;
        out.normals = Records<3>(o.normals);
    }
    for (const Portal& p : scene.portals) {
        file.portals.push_back({p.owner, p.target, Records<3>(p.vertices), Records<3>(p.triangles),
                                {p.normal[0], p.normal[1], p.normal[2]}});
    }
    for (const CameraPath& c : scene.cameras)
        file.cameras.push_back({Records<3>(c.positions), Records<4>(c.rotations), c.fovs});
    for (const Instance& in : scene.instances) {
        file.instances.push_back(
            {in.name, in.parent, in.kind, in.startDelay, Records<3>(in.positions), Records<4>(in.rotations)});
    }
    for (const Light& l : scene.lights) {
        file.lights.push_back({{l.position[0], l.position[1], l.position[2]},
                               {l.colour[0], l.colour[1], l.colour[2]},
                               l.reach, l.spare, l.intensity, l.attenuation, l.includes});
    }
    return bss::Encode(file);
}

}  // namespace fixture
