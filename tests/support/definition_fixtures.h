// Particle definition files built byte by byte at the offsets the format fixes, so that a
// reader that slips by one field (or aligns a field) reads the wrong value. The defaults
// stand at the layout's named offsets (effects/particle_layout.h); the tests themselves
// spell the offsets out as numbers, a second reading of the format to check the first.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effects/particle_layout.h"
#include "os/byte_writer.h"

namespace fixtures {

struct EmitterBlock {
    uint8_t bytes[particle_file::kEmitterBlockBytes] = {};

    EmitterBlock() {
        using namespace particle_file;
        I32(kParticleCount, 1);
        I32(kBlendSource, 770);  // GL_SRC_ALPHA
        I32(kBlendDest, 1);      // GL_ONE
        F32(kAlphaStart, 100);
        F32(kAlphaPeak, 100);
        F32(kAlphaRate, 1);
        I32(kFrameCount, 1);
    }
    EmitterBlock& F32(size_t offset, float v) {
        std::memcpy(bytes + offset, &v, 4);
        return *this;
    }
    EmitterBlock& I32(size_t offset, int32_t v) {
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        return *this;
    }
    EmitterBlock& U8(size_t offset, uint8_t v) {
        bytes[offset] = v;
        return *this;
    }
};

struct EmitterBytes {
    std::string sprite;
    EmitterBlock block;
};

inline std::vector<uint8_t> DefinitionFile(int32_t count, const std::vector<EmitterBytes>& emitters) {
    os::ByteWriter w;
    w.I32(count);
    for (const EmitterBytes& e : emitters) {
        w.CountedString(e.sprite);
        w.Bytes(e.block.bytes, sizeof e.block.bytes);
    }
    return std::move(w.bytes);
}

inline std::vector<uint8_t> DefinitionFile(const std::vector<EmitterBytes>& emitters) {
    return DefinitionFile(static_cast<int32_t>(emitters.size()), emitters);
}

}  // namespace fixtures
