// Managers with definitions already cached and a random source fixed by the test.
#pragma once

#include <string>

#include "effects/effects.h"

namespace fixtures {

// An emitter that lives for ever unless the test says otherwise: full alpha that never fades.
inline EmitterDefinition Emitter(int32_t kind, int32_t particles, uint32_t texture = 7) {
    EmitterDefinition e;
    e.sprite = "s.tga";
    e.texture = texture;
    e.kind = kind;
    e.particleCount = particles;
    e.alphaStart = e.alphaPeak = 100;
    e.alphaRate = 0;
    return e;
}

inline void Define(ParticleManager& manager, const std::string& name, std::vector<EmitterDefinition> emitters) {
    manager.definitions[name] = ParticleDefinition{std::move(emitters)};
}

inline int ZeroRandom() { return 0; }

// Identity modelview: right +x, up +y, view axis -z.
inline void IdentityCamera(ParticleManager& manager) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    SetParticleCamera(manager, m);
}

}  // namespace fixtures
