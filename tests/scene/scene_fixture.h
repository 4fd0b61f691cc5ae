// Small scene files built in the test: each record is spelled out with the fields the file
// holds, and sensible defaults make a one-triangle object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/byte_writer.h"

namespace fixture {

// Describes a scene as plain structs with ready defaults and turns it into bytes for tests. A test
// changes the fields it cares about, then Encode writes objects, portals, camera paths, instances
// and lights in that order, each list after its count. The counts come from the vectors rather
// than being stored beside them. Geometry is kept flat, three floats to a point or triangle, and
// even vertex indices are written as floats.
struct Entry {
    std::string texture = "tex_wall.tga";
    uint8_t twoSided = 0;
    std::string env, illum;  // empty: flag off, no string
    uint32_t first = 0, count = 3, material = 0;
};

// Normals and lightmap face indices are written without a count of their own. A test that adds
// vertices or faces must lengthen them too, or the bytes after them no longer line up with the
// counts.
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

// The three lists run in parallel: three position floats, four rotation floats and one field of
// view per key. Three keys therefore take 9, 12 and 3 floats.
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

// Writes no length, so a count has to be written separately wherever the number of values can
// vary.
inline void Floats(os::ByteWriter& w, const std::vector<float>& values) {
    for (float v : values) w.F32(v);
}

inline std::vector<uint8_t> Encode(const Scene& scene) {
    os::ByteWriter w;
    w.U32(uint32_t(scene.objects.size()));
    for (const Object& o : scene.objects) {
        w.CountedString(o.name);
        w.CountedString(o.parent);
        w.U32(uint32_t(o.entries.size()));
        for (const Entry& e : o.entries) {
            w.CountedString(e.texture);
            w.U8(e.twoSided);
            // The flag byte is always written and the string follows only when it is 1, so an
            // empty env takes a single zero byte.
            w.U8(!e.env.empty());
            if (!e.env.empty()) w.CountedString(e.env);
            w.U8(!e.illum.empty());
            if (!e.illum.empty()) w.CountedString(e.illum);
            w.U32(e.first);
            w.U32(e.count);
            w.U32(e.material);
        }
        // The override changes the count alone. With the default three indices the count is 3 / 3
        // = 1; setting uvFaceCount to 0 writes 0 while the three floats still follow, which makes
        // a record whose count and data disagree.
        const uint32_t uvFaces = o.uvFaceCount >= 0 ? uint32_t(o.uvFaceCount) : uint32_t(o.uvFaces.size() / 3);
        // The division drops a remainder: ten floats give a count of 3, yet all ten are written.
        w.U32(uint32_t(o.positions.size() / 3));
        w.U32(uint32_t(o.faces.size() / 3));
        w.U32(uint32_t(o.uvs.size() / 3));
        w.U32(uint32_t(o.lightmapUvs.size() / 3));
        w.U32(uvFaces);
        w.U8(!o.lightmap.empty());
        if (!o.lightmap.empty()) w.CountedString(o.lightmap);
        Floats(w, o.positions);
        Floats(w, o.faces);
        Floats(w, o.uvs);
        Floats(w, o.lightmapUvs);
        Floats(w, o.uvFaces);
        Floats(w, o.lightmapUvFaces);
        Floats(w, o.normals);
    }
    w.U32(uint32_t(scene.portals.size()));
    for (const Portal& p : scene.portals) {
        w.CountedString(p.owner);
        w.CountedString(p.target);
        w.U32(uint32_t(p.vertices.size() / 3));
        Floats(w, p.vertices);
        w.U32(uint32_t(p.triangles.size() / 3));
        Floats(w, p.triangles);
        Floats(w, {p.normal[0], p.normal[1], p.normal[2]});
    }
    w.U32(uint32_t(scene.cameras.size()));
    for (const CameraPath& c : scene.cameras) {
        // The key count is taken from the fields of view, the one list that holds a single float
        // per key.
        w.U32(uint32_t(c.fovs.size()));
        Floats(w, c.positions);
        Floats(w, c.rotations);
        Floats(w, c.fovs);
    }
    w.U32(uint32_t(scene.instances.size()));
    for (const Instance& in : scene.instances) {
        w.CountedString(in.name);
        w.CountedString(in.parent);
        w.U32(in.kind);
        w.I32(in.startDelay);
        // Covers the rotations as well, which need four floats for each key counted here.
        w.U32(uint32_t(in.positions.size() / 3));
        Floats(w, in.positions);
        Floats(w, in.rotations);
    }
    w.U32(uint32_t(scene.lights.size()));
    for (const Light& l : scene.lights) {
        Floats(w, {l.position[0], l.position[1], l.position[2], l.colour[0], l.colour[1], l.colour[2]});
        Floats(w, {l.reach, l.spare, l.intensity, l.attenuation});
        w.U32(uint32_t(l.includes.size()));
        for (const std::string& s : l.includes) w.CountedString(s);
    }
    return w.bytes;
}

}  // namespace fixture
