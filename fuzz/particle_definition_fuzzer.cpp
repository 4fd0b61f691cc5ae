// Feeds arbitrary bytes to the particle definition reader, then spawns what it read and runs
// a few ticks, so that hostile counts, ranges and factors reach the emitters as well.
#include <cstddef>
#include <cstdint>

#include "archive/archive.h"
#include "effects/effects.h"
#include "textures/textures.h"

// The definition is handed to the cache directly: no archive and no GL here.
AssetBytes GetAsset(std::string_view) { return {}; }
uint32_t GetTexture(std::string_view, std::string_view, int32_t) { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParticleDefinition definition = ReadDefinitionFile({data, size});
    if (definition.emitters.size() > kMaxEmittersPerDefinition) __builtin_trap();
    for (const EmitterDefinition& e : definition.emitters)
        if (e.particleCount < 0 || e.particleCount > kMaxParticlesPerEmitter || e.frameCount < 1) __builtin_trap();

    static ParticleManager manager;
    ReleaseAllEmitters(manager);
    manager.definitions.clear();
    manager.accumulator = 0;
    manager.vertexCount = 0;
    const float camera[16] = {0.6f, 0, 0.8f, 0, 0, 1, 0, 0, -0.8f, 0, 0.6f, 0, 0, 0, 0, 1};
    SetParticleCamera(manager, camera);
    manager.definitions["fuzz"] = std::move(definition);
    SpawnEmitters(manager, "fuzz", {1, 2, 3}, RotationZ(0.5f));
    for (int tick = 0; tick < 3; ++tick) TickParticles(manager, {1.5f, 1.0f});
    if (manager.vertexCount > kParticleVertexCapacity) __builtin_trap();
    return 0;
}
