// Particle definition files (the layout: effects/particle_layout.h): an emitter count, then
// per emitter a counted sprite name and a block of fixed size whose fields, most of them
// unaligned, are read at the layout's offsets.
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

// The emitter block, read field by field at the layout's offsets.
struct Block {
    os::ByteReader r;
    os::ByteReader& At(size_t offset) {
        r.Seek(offset);
        return r;
    }
    float F32(size_t offset) { return At(offset).F32(); }
    int32_t I32(size_t offset) { return At(offset).I32(); }
    uint8_t U8(size_t offset) { return At(offset).U8(); }
    Vector3 Vector(size_t offset) {
        Vector3 v;
        v.x = At(offset).F32();
        v.y = r.F32();
        v.z = r.F32();
        return v;
    }
};

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// False when the block runs past the end or holds a value no particle can be made from.
bool ReadEmitter(os::ByteReader& r, EmitterDefinition& e) {
    using namespace particle_file;
    e.sprite = r.CountedString();
    Block b{os::ByteReader(r.Span(particle_file::kEmitterBlockBytes))};
    if (r.Failed()) return false;
    e.motionBase = b.Vector(kMotionBase);
    e.motionRange = b.Vector(kMotionRange);
    e.spawnBox = b.Vector(kSpawnBox);
    const int32_t count = b.I32(kParticleCount);
    e.sizeBase = b.Vector(kSizeBase);
    e.sizeRange = b.Vector(kSizeRange);
    e.shrinkRate = b.Vector(kShrinkRate);
    e.gravity = b.F32(kGravity);
    e.exactDirection = b.U8(kExactDirection);
    const uint32_t source = uint32_t(b.I32(kBlendSource));
    const uint32_t dest = uint32_t(b.I32(kBlendDest));
    e.alphaStart = b.F32(kAlphaStart);
    e.alphaPeak = b.F32(kAlphaPeak);
    e.alphaRate = b.F32(kAlphaRate);
    e.alphaRange = b.F32(kAlphaRange);
    e.hasTail = b.U8(kHasTail);
    e.steered = b.U8(kSteered);
    e.cameraPull = b.F32(kCameraPull);
    const int32_t frames = b.I32(kFrameCount);
    e.frameRate = b.F32(kFrameRate);
    e.playOnce = b.U8(kPlayOnce);
    e.spin = b.U8(kSpin);
    e.spinSpeed = b.F32(kSpinSpeed);
    e.kind = b.I32(kKind);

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
