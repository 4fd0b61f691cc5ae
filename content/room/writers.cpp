// Byte layouts of the scene, model, animated model and particle files the saver reads.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <tuple>

#include "content/room/room.h"

namespace content::room {

// Strings of up to 2999 bytes pass. A longer one throws before any of it is written.
void ByteWriter::Str(const std::string& s) {
    if (s.size() > 2999) throw std::length_error("string too long for the readers");
    CountedString(s);
}

namespace {

// Collects distinct values and hands out their indices, so shared corners are stored once.
template <typename Key>
struct Indexer {
    // Maps each value to its position in values; the two grow together, one entry each per new
    // key.
    std::map<Key, uint32_t> index;
    // Kept in first-seen order, so writing this list front to back matches the indices Get handed
    // out.
    std::vector<Key> values;
    uint32_t Get(const Key& k) {
        // The current size is the index a new key would take, and try_emplace ignores it if the
        // key is already there: keys A, B, A return 0, 1, 0 and leave two values. Comparison is
        // exact, so corners that differ in the last bit stay separate.
        auto [it, added] = index.try_emplace(k, uint32_t(values.size()));
        if (added) values.push_back(k);
        return it->second;
    }
};
using Key3 = std::tuple<float, float, float>;

// The format stores indices as floats, which hold whole numbers exactly only up to 16,777,216
// (2^24).
void WriteTriples(ByteWriter& w, const std::vector<std::array<uint32_t, 3>>& t) {
    for (const auto& f : t)
        for (uint32_t i : f) w.F32(float(i));
}

// Writes the names, one material entry per slot with its range of corners, the counts, and then
// the tables. Ranges, index triples and normals all follow the same sorted triangle order;
// changing it for one of them would put materials or normals on the wrong triangles.
void WriteObject(ByteWriter& w, const RoomObject& o) {
    const Mesh& m = o.mesh;
    size_t F = m.TriangleCount();
    // Ranges must be contiguous per material: order the triangles by material.
    std::vector<size_t> order(F);
    std::iota(order.begin(), order.end(), size_t(0));
    // The stable sort keeps the mesh order within a material: materials 1, 0, 1 give the order 1,
    // 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return m.material[a] < m.material[b]; });

    w.Str(o.name);
    w.Str(o.parent);
    uint32_t entries = uint32_t(o.materials.size());
    if (entries == 0 || entries > 319) throw std::runtime_error("bad entry count for " + o.name);
    w.U32(entries);
    // Ranges count corners, not triangles. For materials 1, 0, 1, entry 0 gets first 0 and count
    // 3, entry 1 gets first 3 and count 6, and the running total ends at 9.
    uint32_t first = 0;
    for (uint32_t e = 0; e < entries; ++e) {
        const Material& mat = o.materials[e];
        uint32_t count = 0;
        for (size_t f : order)
            if (m.material[f] == int(e)) count += 3;
        // The texture name has no flag byte before it, so an empty one is written as a word. The
        // env and illum names below are present only when their flag is 1.
        w.Str(mat.texture.empty() ? "None" : mat.texture);
        w.U8(mat.twoSided);
        w.U8(!mat.env.empty());
        if (!mat.env.empty()) w.Str(mat.env);
        w.U8(!mat.illum.empty());
        if (!mat.illum.empty()) w.Str(mat.illum);
        // An entry without triangles gets 0 here instead of the running offset.
        w.U32(count ? first : 0);
        w.U32(count);
        // For a backdrop every entry carries the entry count, one past the last valid index, in
        // place of its own index.
        w.U32(o.backdrop ? entries : e);
        first += count;
    }
    // A triangle whose material is negative or not below the entry count was matched by no entry
    // above, so the total falls short of three corners per triangle.
    if (first != 3 * F) throw std::runtime_error("triangle with an unknown material in " + o.name);

    Indexer<Key3> pos, uv, lm;
    std::vector<std::array<uint32_t, 3>> faces, uvFaces, lmFaces;
    // The lightmap coordinates are usable only with exactly one pair per corner, since they are
    // looked up by the corner's index.
    bool lightmapped = o.hasLightmap && m.lm.size() == m.corners.size();
    if (o.hasLightmap && !lightmapped) throw std::runtime_error("lightmap not packed for " + o.name);
    // Without a lightmap the table still gets one coordinate, so that index 0, which every corner
    // then uses, points at something.
    if (!lightmapped) lm.Get({0.0f, 0.0f, 0.0f});
    for (size_t f : order) {
        std::array<uint32_t, 3> pf, tf, lf;
        for (int k = 0; k < 3; ++k) {
            const Corner& c = m.corners[3 * f + k];
            pf[k] = pos.Get({c.p.x, c.p.y, c.p.z});
            // Texture coordinates are stored as triples too; the third number is always 0.
            tf[k] = uv.Get({c.u, c.v, 0.0f});
            lf[k] = lightmapped ? lm.Get({m.lm[3 * f + k][0], m.lm[3 * f + k][1], 0.0f}) : 0;
        }
        faces.push_back(pf);
        uvFaces.push_back(tf);
        lmFaces.push_back(lf);
    }
    // The counts come before all the tables. The triangle count is written twice, and each of the
    // three face lists holds exactly that many triples.
    w.U32(uint32_t(pos.values.size()));
    w.U32(uint32_t(F));
    w.U32(uint32_t(uv.values.size()));
    w.U32(uint32_t(lm.values.size()));
    w.U32(uint32_t(F));
    w.U8(lightmapped);
    if (lightmapped) w.Str(o.lightmapName);
    for (const auto& [x, y, z] : pos.values) w.F32(x), w.F32(y), w.F32(z);
    WriteTriples(w, faces);
    for (const auto& [x, y, z] : uv.values) w.F32(x), w.F32(y), w.F32(z);
    for (const auto& [x, y, z] : lm.values) w.F32(x), w.F32(y), w.F32(z);
    WriteTriples(w, uvFaces);
    WriteTriples(w, lmFaces);
    // Normals are not shared through an index: there are three per triangle, in sorted order.
    for (size_t f : order)
        for (int k = 0; k < 3; ++k) w.Vec(m.corners[3 * f + k].n);
}

}  // namespace

// Each section starts with its own count, in the fixed order objects, portals, cameras, instances,
// lights. An exception from any object or light abandons the whole buffer, so no partial scene is
// returned.
std::vector<uint8_t> EncodeScene(const RoomScene& scene) {
    ByteWriter w;
    w.U32(uint32_t(scene.objects.size()));
    for (const RoomObject& o : scene.objects) WriteObject(w, o);
    w.U32(0);  // portals: one room, nothing to see through
    w.U32(uint32_t(scene.cameras.size()));
    for (const auto& path : scene.cameras) {
        w.U32(uint32_t(path.size()));
        // A path is stored as three separate runs, all positions, then all rotations, then all
        // fields of view, not key by key.
        for (const CameraKey& k : path) w.Vec(k.position);
        for (const CameraKey& k : path) w.Q(k.rotation);
        for (const CameraKey& k : path) w.F32(k.fov);
    }
    w.U32(uint32_t(scene.instances.size()));
    for (const Instance& in : scene.instances) {
        w.Str(in.name);
        w.Str(in.parent);
        w.U32(in.kind);
        w.I32(in.startDelay);
        w.U32(in.keys);
        // An instance holds a single pose, repeated for each key: two keys write the position
        // twice and then the rotation twice.
        for (uint32_t k = 0; k < in.keys; ++k) w.Vec(in.position);
        for (uint32_t k = 0; k < in.keys; ++k) w.Q(in.rotation);
    }
    w.U32(uint32_t(scene.lights.size()));
    for (const Light& l : scene.lights) {
        if (l.includes.size() > 39) throw std::runtime_error("too many include names");
        w.Vec(l.position);
        w.Vec(l.colour);
        w.F32(l.reach);
        w.F32(l.spare);
        w.F32(l.intensity);
        w.F32(l.attenuation);
        w.U32(uint32_t(l.includes.size()));
        for (const std::string& s : l.includes) w.Str(s);
    }
    // A member of a local object is not moved on return by itself; without std::move the whole
    // buffer would be copied.
    return std::move(w.bytes);
}

// Each mesh has one texture, so its triangles need no sorting and keep the mesh order throughout.
std::vector<uint8_t> EncodeModel(const Model& model) {
    ByteWriter w;
    w.U32(uint32_t(model.meshes.size()));
    for (const ModelMesh& mm : model.meshes) {
        const Mesh& m = mm.mesh;
        w.Str(mm.texture);
        w.F32(mm.scrollU);
        w.F32(mm.scrollV);
        w.U8(!mm.env.empty());
        if (!mm.env.empty()) w.Str(mm.env);
        w.U8(!mm.illum.empty());
        if (!mm.illum.empty()) w.Str(mm.illum);
        w.Str(mm.name);
        w.Str(mm.parent);
        // New tables for each mesh, so its indices start again at 0.
        Indexer<Key3> pos, uv;
        std::vector<std::array<uint32_t, 3>> faces, uvFaces;
        for (size_t f = 0; f < m.TriangleCount(); ++f) {
            std::array<uint32_t, 3> pf, tf;
            for (int k = 0; k < 3; ++k) {
                const Corner& c = m.corners[3 * f + k];
                pf[k] = pos.Get({c.p.x, c.p.y, c.p.z});
                tf[k] = uv.Get({c.u, c.v, 0.0f});
            }
            faces.push_back(pf);
            uvFaces.push_back(tf);
        }
        w.U32(uint32_t(pos.values.size()));
        w.U32(uint32_t(faces.size()));
        w.U32(uint32_t(uv.values.size()));
        w.U32(uint32_t(faces.size()));
        w.Vec(mm.pivot);
        for (const auto& [x, y, z] : pos.values) w.F32(x), w.F32(y), w.F32(z);
        WriteTriples(w, faces);
        for (const auto& [x, y, z] : uv.values) w.F32(x), w.F32(y), w.F32(z);
        WriteTriples(w, uvFaces);
        // Corners already lie in face order, three per triangle, which is the order the faces were
        // built in.
        for (const Corner& c : m.corners) w.Vec(c.n);
    }
    w.U32(uint32_t(model.attachments.size()));
    for (const Attachment& a : model.attachments) {
        w.Vec(a.offset);
        w.Str(a.name);
        w.Str(a.parent);
        w.Q(a.rotation);
        w.U32(2);
    }
    return std::move(w.bytes);
}

// Writes the tables as they stand, without merging duplicates. Weights, bone indices, texture
// faces and corner normals have no count of their own in the file, so their lengths must agree
// with the position and face counts written first.
std::vector<uint8_t> EncodeAnimatedMesh(const AnimatedModel& a) {
    ByteWriter w;
    w.Str(a.texture);
    w.F32(a.scrollU);
    w.F32(a.scrollV);
    w.I32(int32_t(a.positions.size()));
    w.I32(int32_t(a.faces.size()));
    w.I32(int32_t(a.uvs.size()));
    w.I32(int32_t(a.faces.size()));
    for (int i = 0; i < 3; ++i) w.U32(0);
    for (V3 p : a.positions) w.Vec(p);
    for (const auto& t : a.weights) w.F32(t[0]), w.F32(t[1]), w.F32(t[2]);
    for (const auto& t : a.boneIndex) w.F32(t[0]), w.F32(t[1]), w.F32(t[2]);
    for (const auto& f : a.faces) w.F32(float(f[0])), w.F32(float(f[1])), w.F32(float(f[2]));
    for (const auto& t : a.uvs) w.F32(t[0]), w.F32(t[1]), w.F32(0);
    for (const auto& f : a.uvFaces) w.F32(float(f[0])), w.F32(float(f[1])), w.F32(float(f[2]));
    for (V3 n : a.cornerNormals) w.Vec(n);
    w.I32(int32_t(a.bones.size()));
    for (const Bone& b : a.bones) {
        for (float v : b.rest) w.F32(v);
        w.Str(b.name);
        w.Str(b.parent);
    }
    return std::move(w.bytes);
}

// Each track is preceded by its index but not by its length; the frame count in the header is the
// only length given.
std::vector<uint8_t> EncodeAnimation(const AnimatedModel& a) {
    ByteWriter w;
    w.I32(int32_t(a.bones.size()));
    w.I32(a.frames);
    w.I32(int32_t(a.tracks.size()));
    for (size_t b = 0; b < a.tracks.size(); ++b) {
        w.I32(int32_t(b));
        for (const auto& t : a.tracks[b])
            for (float v : t) w.F32(v);
    }
    return std::move(w.bytes);
}

// The order of fields must match ReadEmitter, which reads them one after another with no tags or
// padding.
std::vector<uint8_t> EncodeParticles(const ParticleDefinition& def) {
    ByteWriter w;
    w.I32(int32_t(def.emitters.size()));
    for (const ParticleEmitter& e : def.emitters) {
        w.Str(e.sprite);
        // Measured after the sprite name, whose length varies, so that the check below covers only
        // the fixed block.
        size_t start = w.bytes.size();
        w.Vec(e.motionBase);
        w.Vec(e.motionRange);
        w.Vec(e.spawnBox);
        w.I32(e.particleCount);
        w.Vec(e.sizeBase);
        w.Vec(e.sizeRange);
        w.Vec(e.shrinkRate);
        w.F32(e.alphaRate);  // the copy the reader skips
        w.F32(e.gravity);
        w.U8(e.exactDirection);
        w.I32(e.blendSource);
        w.I32(e.blendDest);
        w.F32(e.alphaStart);
        w.F32(e.alphaPeak);
        w.F32(e.alphaRate);
        w.F32(e.alphaRange);
        w.U8(e.hasTail);
        w.U8(e.steered);
        w.F32(e.cameraPull);
        w.I32(e.frameCount);
        w.F32(e.frameRate);
        w.U8(e.playOnce);
        w.U8(e.spin);
        w.F32(e.spinSpeed);
        w.I32(e.kind);
        // Six vectors take 72 bytes, fourteen four-byte fields 56 and five single bytes 5, which
        // makes 133. Adding or dropping a field fails here instead of shifting all that follows.
        if (w.bytes.size() - start != 133) throw std::logic_error("emitter block size");
    }
    return std::move(w.bytes);
}

}  // namespace content::room
