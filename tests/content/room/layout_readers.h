// Small independent readers of the saver's scene, model, animated model and particle layouts,
// strict about sizes: every read is bounds-checked and a file must end exactly where the
// layout ends. They spell each layout out a second time on purpose and share nothing with
// the layout headers (scene/bss_layout.h, models/bsm_layout.h, render/bsa_layout.h,
// effects/particle_layout.h): a slip in one of those shows here as a file that does not read.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace layout {

// Holds a reference, so the byte vector must outlive the reader. off never passes the end, which
// keeps the subtractions below from wrapping round.
struct Reader {
    const std::vector<uint8_t>& b;
    size_t off = 0;
    explicit Reader(const std::vector<uint8_t>& bytes) : b(bytes) {}
    void Need(size_t n) {
        // Compares with the bytes left instead of adding n to off, so a huge count cannot overflow
        // and slip through.
        if (n > b.size() - off) throw std::runtime_error("read past the end at " + std::to_string(off));
    }
    uint8_t U8() {
        Need(1);
        return b[off++];
    }
    uint32_t U32() {
        Need(4);
        // Lowest byte first, whatever the machine's own order: 01 02 00 00 gives 1 + 2 * 256 =
        // 513.
        uint32_t v = uint32_t(b[off]) | uint32_t(b[off + 1]) << 8 | uint32_t(b[off + 2]) << 16 | uint32_t(b[off + 3]) << 24;
        off += 4;
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    float F32() {
        uint32_t u = U32();
        float f;
        // Copies the bit pattern; a cast would convert the integer's value instead.
        std::memcpy(&f, &u, 4);
        return f;
    }
    // Counted string, cut at a zero byte and reduced to the part after the last slash.
    std::string Str() {
        uint32_t n = U32();
        if (n > 2999) throw std::runtime_error("string too long");
        Need(n);
        std::string s(reinterpret_cast<const char*>(&b[off]), n);
        // Moves by the full count, even if the text is cut shorter below, so that the next field
        // starts in the right place.
        off += n;
        // Without a zero byte, find gives npos and the whole string stays. "Textures\wall.tga"
        // followed by a zero and padding ends up as "wall.tga".
        s = s.substr(0, s.find('\0'));
        size_t slash = s.find_last_of("\\/");
        return slash == std::string::npos ? s : s.substr(slash + 1);
    }
    std::vector<float> Floats(size_t count) {
        // Divides the bytes left by 4 instead of multiplying count, and does so before allocating,
        // so a damaged count throws without asking for a huge array.
        if (count > (b.size() - off) / 4) throw std::runtime_error("array past the end");
        std::vector<float> v(count);
        for (float& f : v) f = F32();
        return v;
    }
    bool AtEnd() const { return off == b.size(); }
};

// Throws when the file cannot be opened, so a missing file is told apart from an empty one.
inline std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("missing " + p.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

// Index triples stored as floats must name elements of their array.
inline void CheckIndices(const std::vector<float>& idx, size_t limit, const char* what) {
    // The last comparison catches fractions. With limit 4, 3.0 passes, while 4.0, 2.5 and -1.0
    // throw.
    for (float f : idx)
        if (f < 0 || size_t(f) >= limit || float(size_t(f)) != f) throw std::runtime_error(std::string("bad index in ") + what);
}

// ------------------------------------------------------------------------ scene
struct Entry {
    // env and illum stay empty when their flag byte in the file is zero.
    std::string texture, env, illum;
    bool twoSided = false;
    uint32_t first = 0, count = 0, material = 0;
};
struct Object {
    std::string name, parent;
    std::vector<Entry> entries;
    uint32_t positions = 0, faces = 0;
    bool hasLightmap = false;
    std::string lightmap;
    // Three floats per position, so its length is three times positions. The other arrays are
    // checked or skipped while parsing and are not kept.
    std::vector<float> pos;
};
// One entry per key in each array: three floats of position, four of rotation and one of field of
// view.
struct CameraPath {
    std::vector<float> positions, rotations, fovs;
};
struct Instance {
    std::string name, parent;
    uint32_t kind = 0, keys = 0;
    int32_t delay = 0;
    std::vector<float> positions, rotations;
};
struct Light {
    std::vector<float> values;  // position, colour, reach, spare, intensity, attenuation
    std::vector<std::string> includes;
};
struct Scene {
    std::vector<Object> objects;
    std::vector<CameraPath> cameras;
    std::vector<Instance> instances;
    std::vector<Light> lights;
    // Zero in any scene that ParseScene returns, because a portal makes it throw.
    uint32_t portals = 0;
};

// The order of the reads is the layout: objects, portals, cameras, instances, lights, each list
// after its own count. Nothing marks where a field begins, so one read too many or too few shifts
// all that follows and usually ends in a throw.
inline Scene ParseScene(const std::vector<uint8_t>& bytes) {
    Reader r(bytes);
    Scene s;
    uint32_t objects = r.U32();
    for (uint32_t i = 0; i < objects; ++i) {
        Object o;
        o.name = r.Str();
        o.parent = r.Str();
        uint32_t entries = r.U32();
        if (entries > 319) throw std::runtime_error("too many entries");
        for (uint32_t e = 0; e < entries; ++e) {
            Entry en;
            en.texture = r.Str();
            en.twoSided = r.U8();
            // Each optional name has a flag byte in front and is absent from the file when that is
            // zero, so it must not be read then.
            if (r.U8()) en.env = r.Str();
            if (r.U8()) en.illum = r.Str();
            en.first = r.U32();
            en.count = r.U32();
            en.material = r.U32();
            o.entries.push_back(en);
        }
        // All five counts come before the arrays: P positions, F faces, T texture coordinates, L
        // lightmap coordinates and U texture faces.
        uint32_t P = r.U32(), F = r.U32(), T = r.U32(), L = r.U32(), U = r.U32();
        o.positions = P, o.faces = F;
        o.hasLightmap = r.U8();
        if (o.hasLightmap) o.lightmap = r.Str();
        if (U < F) throw std::runtime_error("uv face count below face count");
        o.pos = r.Floats(size_t(P) * 3);
        CheckIndices(r.Floats(size_t(F) * 3), P, "faces");
        // Arrays that are of no interest are still read, to check that they fit and to move on to
        // the next one.
        r.Floats(size_t(T) * 3);
        r.Floats(size_t(L) * 3);
        CheckIndices(r.Floats(size_t(U) * 3), T, "uv faces");
        // The lightmap triples are in the file with or without a lightmap, so they are always
        // read. Their values are checked against L when the object has one.
        auto lmf = r.Floats(size_t(U) * 3);
        if (o.hasLightmap) CheckIndices(lmf, L, "lightmap uv faces");
        r.Floats(size_t(F) * 9);
        s.objects.push_back(std::move(o));
    }
    s.portals = r.U32();
    // Portal records are not parsed. With a count of zero the loop does nothing; with more, the
    // first pass throws.
    for (uint32_t i = 0; i < s.portals; ++i) throw std::runtime_error("portals are not expected");
    uint32_t cameras = r.U32();
    for (uint32_t i = 0; i < cameras; ++i) {
        CameraPath c;
        uint32_t k = r.U32();
        // A path of k keys takes 3k + 4k + k floats, array after array, not key by key.
        c.positions = r.Floats(size_t(k) * 3);
        c.rotations = r.Floats(size_t(k) * 4);
        c.fovs = r.Floats(k);
        s.cameras.push_back(std::move(c));
    }
    uint32_t instances = r.U32();
    for (uint32_t i = 0; i < instances; ++i) {
        Instance in;
        in.name = r.Str();
        in.parent = r.Str();
        in.kind = r.U32();
        in.delay = r.I32();
        in.keys = r.U32();
        in.positions = r.Floats(size_t(in.keys) * 3);
        in.rotations = r.Floats(size_t(in.keys) * 4);
        s.instances.push_back(std::move(in));
    }
    uint32_t lights = r.U32();
    for (uint32_t i = 0; i < lights; ++i) {
        Light l;
        l.values = r.Floats(10);
        uint32_t n = r.U32();
        if (n > 39) throw std::runtime_error("too many include names");
        for (uint32_t k = 0; k < n; ++k) l.includes.push_back(r.Str());
        s.lights.push_back(std::move(l));
    }
    // Left-over bytes mean that a count or a field was misread even though each single read
    // fitted.
    if (!r.AtEnd()) throw std::runtime_error("scene has trailing bytes");
    return s;
}

// ------------------------------------------------------------------------ model
struct MeshRec {
    std::string texture, env, illum, name, parent;
    float scrollU = 0, scrollV = 0;
    float pivot[3] = {0, 0, 0};
    uint32_t faces = 0;
    std::vector<float> positions;
};
// offset and kind have no defaults; ParseModel fills them for every attachment before storing it.
struct AttachmentRec {
    float offset[3];
    std::string name, parent;
    uint32_t kind;
};
struct Model {
    std::vector<MeshRec> meshes;
    std::vector<AttachmentRec> attachments;
};

// Like the scene, a plain sequence of reads, with meshes first and attachments after. The two
// scroll values come straight after the texture name, before the optional names.
inline Model ParseModel(const std::vector<uint8_t>& bytes) {
    Reader r(bytes);
    Model m;
    uint32_t meshes = r.U32();
    for (uint32_t i = 0; i < meshes; ++i) {
        MeshRec me;
        me.texture = r.Str();
        me.scrollU = r.F32();
        me.scrollV = r.F32();
        if (r.U8()) me.env = r.Str();
        if (r.U8()) me.illum = r.Str();
        me.name = r.Str();
        me.parent = r.Str();
        uint32_t V = r.U32(), F = r.U32(), T = r.U32(), TF = r.U32();
        // Stricter than the scene, where texture faces may outnumber faces: here each face has
        // exactly one texture triple.
        if (TF != F) throw std::runtime_error("texture face count differs");
        for (float& p : me.pivot) p = r.F32();
        me.faces = F;
        me.positions = r.Floats(size_t(V) * 3);
        CheckIndices(r.Floats(size_t(F) * 3), V, "model faces");
        r.Floats(size_t(T) * 3);
        CheckIndices(r.Floats(size_t(TF) * 3), T, "model texture faces");
        r.Floats(size_t(F) * 9);
        m.meshes.push_back(std::move(me));
    }
    uint32_t att = r.U32();
    for (uint32_t i = 0; i < att; ++i) {
        AttachmentRec a;
        for (float& f : a.offset) f = r.F32();
        a.name = r.Str();
        a.parent = r.Str();
        // Four floats between the parent name and the kind are skipped; they must be read to reach
        // kind.
        r.Floats(4);
        a.kind = r.U32();
        m.attachments.push_back(a);
    }
    if (!r.AtEnd()) throw std::runtime_error("model has trailing bytes");
    return m;
}

// --------------------------------------------------------------- animated model
struct AnimatedMesh {
    std::string texture;
    float scrollU = 0, scrollV = 0;
    // The two lists run in parallel: parents[i] is the parent name stored with bones[i].
    std::vector<std::string> bones, parents;
};

inline AnimatedMesh ParseAnimatedMesh(const std::vector<uint8_t>& bytes) {
    Reader r(bytes);
    AnimatedMesh a;
    a.texture = r.Str();
    a.scrollU = r.F32();
    a.scrollV = r.F32();
    int32_t V = r.I32();
    r.I32();
    int32_t T = r.I32(), F = r.I32();
    // The counts are signed in this layout. They are checked before the casts to size_t below,
    // where -1 would become an enormous number.
    if (V < 0 || T < 0 || F < 0) throw std::runtime_error("negative count");
    r.Floats(3);
    r.Floats(size_t(V) * 3);
    r.Floats(size_t(V) * 3);
    // Kept for later: the bone count comes further on in the file, so these indices cannot be
    // checked yet. Each vertex has three, and all three must name a bone.
    auto boneIdx = r.Floats(size_t(V) * 3);
    CheckIndices(r.Floats(size_t(F) * 3), size_t(V), "animated faces");
    r.Floats(size_t(T) * 3);
    CheckIndices(r.Floats(size_t(F) * 3), size_t(T), "animated uv faces");
    r.Floats(size_t(F) * 9);
    int32_t N = r.I32();
    if (N < 0 || N > 40) throw std::runtime_error("bone count");
    for (int32_t i = 0; i < N; ++i) {
        // Twelve floats come before each bone's two names, so a bone's record varies in length and
        // has to be walked in order.
        r.Floats(12);
        a.bones.push_back(r.Str());
        a.parents.push_back(r.Str());
    }
    // With the bone count known, the indices set aside above can be checked. A mesh with vertices
    // but no bones fails here.
    CheckIndices(boneIdx, size_t(N), "bone indices");
    if (!r.AtEnd()) throw std::runtime_error("animated mesh has trailing bytes");
    return a;
}

struct Animation {
    int32_t frames = 0;
    std::vector<int32_t> trackBones;
};

inline Animation ParseAnimation(const std::vector<uint8_t>& bytes) {
    Reader r(bytes);
    Animation a;
    r.I32();
    a.frames = r.I32();
    int32_t tracks = r.I32();
    // Checked before the loop, so the largest clip asks for 60 tracks of 500 frames at most.
    if (a.frames < 0 || a.frames > 500 || tracks < 0 || tracks > 60) throw std::runtime_error("clip limits");
    for (int32_t t = 0; t < tracks; ++t) {
        a.trackBones.push_back(r.I32());
        // Twelve floats per frame for each track: a clip of 2 frames has 24 after the track's bone
        // number.
        r.Floats(size_t(a.frames) * 12);
    }
    if (!r.AtEnd()) throw std::runtime_error("animation has trailing bytes");
    return a;
}

// ---------------------------------------------------------------------- particles
struct ParticleEmitterRec {
    std::string sprite;
    int32_t particles = 0, frameCount = 0, kind = -1, blendSource = 0, blendDest = 0;
    float alphaStart = 0, alphaPeak = 0, alphaRate = 0;
};

// Reads up to five emitters, each a sprite name of varying length followed by a block of fixed
// size. Just the fields in the record are kept; the bare reads step over the others.
inline std::vector<ParticleEmitterRec> ParseParticles(const std::vector<uint8_t>& bytes) {
    Reader r(bytes);
    int32_t n = r.I32();
    if (n < 0 || n > 5) throw std::runtime_error("emitter count");
    std::vector<ParticleEmitterRec> out;
    for (int32_t i = 0; i < n; ++i) {
        ParticleEmitterRec e;
        e.sprite = r.Str();
        size_t block = r.off;
        // Asks for the whole block at once, so a cut-off file fails here instead of halfway
        // through the fields.
        r.Need(133);
        Reader b(bytes);
        // The second reader starts where the block does and works on the same bytes, leaving r at
        // the block's start until the size has been confirmed.
        b.off = block;
        b.Floats(9);
        e.particles = b.I32();
        b.Floats(9);
        b.F32();
        b.F32();
        b.U8();
        e.blendSource = b.I32();
        e.blendDest = b.I32();
        e.alphaStart = b.F32();
        e.alphaPeak = b.F32();
        e.alphaRate = b.F32();
        b.F32();
        b.U8();
        b.U8();
        b.F32();
        e.frameCount = b.I32();
        b.F32();
        b.U8();
        b.U8();
        b.F32();
        e.kind = b.I32();
        // Guards the list of reads above: 32 four-byte values and 5 single bytes make 128 + 5 =
        // 133. Adding or dropping a field throws here, at its own emitter.
        if (b.off - block != 133) throw std::runtime_error("block size");
        // Moves the outer reader past the block, to the next emitter's name or the end of the
        // file.
        r.off = b.off;
        out.push_back(e);
    }
    if (!r.AtEnd()) throw std::runtime_error("particle file has trailing bytes");
    return out;
}

}  // namespace layout
