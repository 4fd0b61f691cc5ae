// Particle definition files: an emitter count, then per emitter a counted sprite name and a
// 133-byte block whose fields follow each other byte by byte (most are unaligned).
#include <algorithm>
#include <cmath>

#include "effects/effects.h"
#include "os/byte_reader.h"

namespace {

bool IsBlendFactor(uint32_t factor, bool source) {
    switch (factor) {
        case 0:       // GL_ZERO
        case 1:       // GL_ONE
        case 0x0300:  // GL_SRC_COLOR
        case 0x0301:  // GL_ONE_MINUS_SRC_COLOR
        case 0x0302:  // GL_SRC_ALPHA
        case 0x0303:  // GL_ONE_MINUS_SRC_ALPHA
        case 0x0304:  // GL_DST_ALPHA
        case 0x0305:  // GL_ONE_MINUS_DST_ALPHA
        case 0x0306:  // GL_DST_COLOR
        case 0x0307:  // GL_ONE_MINUS_DST_COLOR
            return true;
        case 0x0308:  // GL_SRC_ALPHA_SATURATE
            return source;
        default:
            return false;
    }
}

Vector3 ReadVector(os::ByteReader& r) {
    Vector3 v;
    v.x = r.F32();
    v.y = r.F32();
    v.z = r.F32();
    return v;
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// False when the block runs past the end or holds a value no particle can be made from.
bool ReadEmitter(os::ByteReader& r, EmitterDefinition& e) {
    e.sprite = r.CountedString();
    e.motionBase = ReadVector(r);
    e.motionRange = ReadVector(r);
    e.spawnBox = ReadVector(r);
    const int32_t count = r.I32();
    e.sizeBase = ReadVector(r);
    e.sizeRange = ReadVector(r);
    e.shrinkRate = ReadVector(r);
    r.Skip(4);  // a copy of the alpha rate
    e.gravity = r.F32();
    e.exactDirection = r.U8();
    const uint32_t source = r.U32();
    const uint32_t dest = r.U32();
    e.alphaStart = r.F32();
    e.alphaPeak = r.F32();
    e.alphaRate = r.F32();
    e.alphaRange = r.F32();
    e.hasTail = r.U8();
    e.steered = r.U8();
    e.cameraPull = r.F32();
    const int32_t frames = r.I32();
    e.frameRate = r.F32();
    e.playOnce = r.U8();
    e.spin = r.U8();
    e.spinSpeed = r.F32();
    e.kind = r.I32();
    if (r.Failed()) return false;

    e.particleCount = std::clamp(count, 0, kMaxParticlesPerEmitter);
    e.frameCount = std::max(frames, 1);
    if (IsBlendFactor(source, true) && IsBlendFactor(dest, false)) {
        e.blendSource = source;
        e.blendDest = dest;
    }
    const float scalars[] = {e.gravity,     e.alphaStart, e.alphaPeak, e.alphaRate,
                             e.alphaRange,  e.cameraPull, e.frameRate, e.spinSpeed};
    const bool finite = std::all_of(std::begin(scalars), std::end(scalars),
                                    [](float f) { return std::isfinite(f); });
    return finite && Finite(e.motionBase) && Finite(e.motionRange) && Finite(e.spawnBox) &&
           Finite(e.sizeBase) && Finite(e.sizeRange) && Finite(e.shrinkRate);
}

}  // namespace

ParticleDefinition ReadDefinitionFile(std::span<const uint8_t> bytes) {
    ParticleDefinition definition;
    os::ByteReader reader(bytes);
    const int32_t count = reader.I32();
    if (reader.Failed() || count <= 0) return definition;
    const size_t wanted = std::min<size_t>(static_cast<size_t>(count), kMaxEmittersPerDefinition);
    for (size_t i = 0; i < wanted; ++i) {
        EmitterDefinition emitter;
        if (!ReadEmitter(reader, emitter)) break;
        definition.emitters.push_back(std::move(emitter));
    }
    return definition;
}
