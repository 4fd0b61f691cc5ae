// The definitions by name: each file is read once, at the first spawn request for it.
#include "archive/archive.h"
#include "effects/effects.h"
#include "textures/textures.h"

void ResolveDefinitionTextures(ParticleDefinition& definition) {
    for (EmitterDefinition& e : definition.emitters) {
        e.texture = GetTexture("Sprites", "Sprites/" + e.sprite);
        // Only billboards play their sprite as a strip of frames; a streak spans all of it.
        const int32_t frames = e.kind == 0 ? e.frameCount : 1;
        e.shown = ZeroAlphaChangesNothing(e.blendSource, e.blendDest) ? ShownPartOfSprite(e.texture, frames)
                                                                       : SpriteBounds{};
    }
}

const ParticleDefinition& GetDefinition(ParticleManager& manager, std::string_view name) {
    auto it = manager.definitions.find(name);
    // A definition whose first sprite name came out empty is read again on every request.
    // One with no emitters at all (a missing file among them) stays cached: reading it
    // again would walk the archive on every frame for nothing.
    const bool reread = it != manager.definitions.end() && !it->second.emitters.empty() &&
                        it->second.emitters.front().sprite.empty();
    if (it != manager.definitions.end() && !reread) return it->second;

    const AssetBytes bytes = GetAsset("Particles/" + std::string(name) + ".bin");
    ParticleDefinition definition =
        ReadDefinitionFile(std::span<const uint8_t>(bytes.data.get(), bytes.size));
    ResolveDefinitionTextures(definition);
    if (it == manager.definitions.end())
        it = manager.definitions.emplace(std::string(name), std::move(definition)).first;
    else
        it->second = std::move(definition);
    return it->second;
}
