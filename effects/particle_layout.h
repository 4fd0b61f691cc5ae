// The particle definition file as it lies on disk: little-endian, packed. The one definition
// of its records, offsets and limits, shared by the reader (effects/definition_reader.cpp),
// the content generator's writer and the tests' encoders.
//
//   i32 emitterCount, then per emitter: a counted sprite name (a u32 length, then the bytes
//   with no terminator) and a block of kEmitterBlockBytes whose fields lie at the offsets
//   below, one after another with no alignment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/byte_writer.h"

namespace particle_file {

using Float3 = std::array<float, 3>;

// Field offsets inside the emitter block: f32x3, i32, f32 and u8 fields.
inline constexpr size_t kMotionBase = 0;      // f32x3
inline constexpr size_t kMotionRange = 12;    // f32x3
inline constexpr size_t kSpawnBox = 24;       // f32x3
inline constexpr size_t kParticleCount = 36;  // i32
inline constexpr size_t kSizeBase = 40;       // f32x3
inline constexpr size_t kSizeRange = 52;      // f32x3
inline constexpr size_t kShrinkRate = 64;     // f32x3
inline constexpr size_t kAlphaRateCopy = 76;  // f32, a copy of the alpha rate; not read
inline constexpr size_t kGravity = 80;        // f32
inline constexpr size_t kExactDirection = 84; // u8
inline constexpr size_t kBlendSource = 85;    // i32, a GL blend factor
inline constexpr size_t kBlendDest = 89;      // i32
inline constexpr size_t kAlphaStart = 93;     // f32
inline constexpr size_t kAlphaPeak = 97;      // f32
inline constexpr size_t kAlphaRate = 101;     // f32
inline constexpr size_t kAlphaRange = 105;    // f32
inline constexpr size_t kHasTail = 109;       // u8
inline constexpr size_t kSteered = 110;       // u8
inline constexpr size_t kCameraPull = 111;    // f32
inline constexpr size_t kFrameCount = 115;    // i32
inline constexpr size_t kFrameRate = 119;     // f32
inline constexpr size_t kPlayOnce = 123;      // u8
inline constexpr size_t kSpin = 124;          // u8
inline constexpr size_t kSpinSpeed = 125;     // f32
inline constexpr size_t kKind = 129;          // i32: 0 billboard, 1 streak
inline constexpr size_t kEmitterBlockBytes = 133;

inline constexpr size_t kMaxEmitters = 5;  // a file's emitters past these are not read
inline constexpr int32_t kMaxParticlesPerEmitter = 25000;

// One emitter; the defaults make one visible particle of one frame.
struct Emitter {
    std::string sprite;
    Float3 motionBase{}, motionRange{}, spawnBox{};
    int32_t particleCount = 1;
    Float3 sizeBase{}, sizeRange{}, shrinkRate{};
    float gravity = 0;
    uint8_t exactDirection = 0;
    int32_t blendSource = 770, blendDest = 1;  // GL_SRC_ALPHA, GL_ONE
    float alphaStart = 100, alphaPeak = 100, alphaRate = 1, alphaRange = 0;
    uint8_t hasTail = 0, steered = 0;
    float cameraPull = 0;
    int32_t frameCount = 1;
    float frameRate = 0;
    uint8_t playOnce = 0, spin = 0;
    float spinSpeed = 0;
    int32_t kind = 0;
};

// The fields in offset order, each checked against its offset.
inline std::vector<uint8_t> Encode(const std::vector<Emitter>& emitters) {
    os::ByteWriter w;
    w.I32(int32_t(emitters.size()));
    for (const Emitter& e : emitters) {
        w.CountedString(e.sprite);
        const size_t start = w.bytes.size();
        auto at = [&](size_t offset) -> os::ByteWriter& {
            if (w.bytes.size() - start != offset) throw std::logic_error("emitter field out of place");
            return w;
        };
        at(kMotionBase).F32s(e.motionBase);
        at(kMotionRange).F32s(e.motionRange);
        at(kSpawnBox).F32s(e.spawnBox);
        at(kParticleCount).I32(e.particleCount);
        at(kSizeBase).F32s(e.sizeBase);
        at(kSizeRange).F32s(e.sizeRange);
        at(kShrinkRate).F32s(e.shrinkRate);
        at(kAlphaRateCopy).F32(e.alphaRate);
        at(kGravity).F32(e.gravity);
        at(kExactDirection).U8(e.exactDirection);
        at(kBlendSource).I32(e.blendSource);
        at(kBlendDest).I32(e.blendDest);
        at(kAlphaStart).F32(e.alphaStart);
        at(kAlphaPeak).F32(e.alphaPeak);
        at(kAlphaRate).F32(e.alphaRate);
        at(kAlphaRange).F32(e.alphaRange);
        at(kHasTail).U8(e.hasTail);
        at(kSteered).U8(e.steered);
        at(kCameraPull).F32(e.cameraPull);
        at(kFrameCount).I32(e.frameCount);
        at(kFrameRate).F32(e.frameRate);
        at(kPlayOnce).U8(e.playOnce);
        at(kSpin).U8(e.spin);
        at(kSpinSpeed).F32(e.spinSpeed);
        at(kKind).I32(e.kind);
        at(kEmitterBlockBytes);
    }
    return std::move(w.bytes);
}

}  // namespace particle_file
