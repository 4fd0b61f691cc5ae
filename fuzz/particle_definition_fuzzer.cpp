// Feeds arbitrary bytes to the particle definition reader, then spawns what it read and runs
// a few ticks, so that hostile counts, ranges and factors reach the emitters as well.
#include <cstddef>
#include <cstdint>

#include "archive/archive.h"
#include "effects/effects.h"
#include "textures/textures.h"

// The definition is handed to the cache directly: no archive and no GL here. Every sprite
// is cut to a box of its own, so that the cut quads meet the hostile sizes and frames too.
AssetBytes GetAsset(std::string_view) { return {}; }
uint32_t GetTexture(std::string_view, std::string_view, int32_t) { return 1; }
std::optional<DecodedImage> ReadTextureImage(uint32_t) {
    DecodedImage image;
    image.components = 4;
    image.width = 8;
    image.height = 4;
    image.pixels = std::make_unique<uint8_t[]>(8 * 4 * 4);
    image.pixels[(1 * 8 + 5) * 4 + 3] = 255;
    return image;
}
bool GlTextureIsOpaque(uint32_t) { return false; }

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
    ResolveDefinitionTextures(definition);
    manager.definitions["fuzz"] = std::move(definition);
    SpawnEmitters(manager, "fuzz", {1, 2, 3}, RotationZ(0.5f));
    for (int tick = 0; tick < 3; ++tick) TickParticles(manager, {1.5f, 1.0f});
    if (manager.vertexCount > kParticleVertexCapacity) __builtin_trap();
    return 0;
}
