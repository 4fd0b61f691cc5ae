// The particle manager: spawning into texture groups, the fixed step and the tick that
// removes spent emitters and refills the shared vertex array group after group.
#include "effects/effects.h"

ParticleManager gParticleManager;

namespace {

// The fixed step: on fast machines a tick of this many time units runs every second frame
// or so; slower frames tick every time with their own step.
constexpr float kParticleStep = 1.5f;

std::unique_ptr<ParticleEmitter> NewEmitter(int32_t kind) {
    if (kind == 0) return std::make_unique<BillboardEmitter>();
    if (kind == 1) return std::make_unique<StreakEmitter>();
    return nullptr;
}

EmitterGroup& GroupFor(ParticleManager& manager, uint32_t texture) {
    for (EmitterGroup& group : manager.groups)
        if (group.texture == texture) return group;
    EmitterGroup& group = manager.groups.emplace_back();
    group.texture = texture;
    return group;
}

// The first particle's two cache lines.
void PrefetchParticles(const ParticleEmitter& emitter) {
    if (emitter.particles.empty()) return;
    const char* first = reinterpret_cast<const char*>(emitter.particles.data());
    __builtin_prefetch(first);
    __builtin_prefetch(first + 64);
}

}  // namespace

Vector3 CurrentCameraPosition() {
    const Camera* camera = CurrentCamera(gScene);
    return camera ? camera->position : kZeroVector;
}

std::unique_ptr<ParticleVertex[]> ParticleManager::NewParticleVertices() {
    auto vertices = std::make_unique<ParticleVertex[]>(kParticleVertexCapacity);
    for (int32_t i = 0; i < kParticleVertexCapacity; ++i) vertices[i] = {{0, 0, 0}, {1, 1, 1, 1}, {0, 0}};
    return vertices;
}

void SpawnEmitters(ParticleManager& manager, std::string_view name, Vector3 position,
                   Quaternion orientation) {
    // Spawning only on frames that tick keeps every new emitter's first quads in the very
    // next fill; the vertex gate keeps the room well below the array's capacity.
    if (manager.accumulator != 0 || manager.vertexCount >= kSpawnVertexLimit) return;
    const ParticleDefinition& definition = GetDefinition(manager, name);
    for (size_t slot = 0; slot < definition.emitters.size(); ++slot) {
        std::unique_ptr<ParticleEmitter> emitter = NewEmitter(definition.emitters[slot].kind);
        if (!emitter) continue;
        emitter->position = position;
        emitter->orientation = orientation;
        emitter->Init(manager, definition, slot);
        GroupFor(manager, emitter->texture).emitters.push_back(std::move(emitter));
    }
}

void SetParticleCamera(ParticleManager& manager, const float m[16]) {
    manager.right = {m[0], m[4], m[8]};
    manager.up = {m[1], m[5], m[9]};
    manager.viewAxis = Cross(manager.up, manager.right);
    Normalise(manager.viewAxis);
}

void TickParticles(ParticleManager& manager, const ParticleTick& tick) {
    manager.vertexCount = 0;
    for (EmitterGroup& group : manager.groups) {
        group.firstVertex = manager.vertexCount;
        auto& list = group.emitters;
        size_t n = list.size();
        for (size_t k = 0; k < n; ++k) {
            // Emitters and their particles are small blocks all over the heap, and a tick
            // visits thousands of them: fetching an emitter eight ahead and its first particle
            // (two cache lines) four ahead lets their misses overlap.
            if (k + 8 < n) __builtin_prefetch(list[k + 8].get());
            if (k + 4 < n) PrefetchParticles(*list[k + 4]);
            if (list[k]->liveCount <= 0) {
                list[k] = std::move(list[n - 1]);
                --n;
            }
            if (k < n) list[k]->Fill(manager, tick);
        }
        list.resize(n);
        group.liveCount = static_cast<int32_t>(n);
        group.vertexCount = manager.vertexCount - group.firstVertex;
    }
}

bool UpdateParticles(ParticleManager& manager, float frameStep) {
    bool ticked = false;
    if (frameStep > kParticleStep) {
        manager.particleStep = frameStep;
        ticked = true;
    } else if (manager.accumulator == 0) {
        manager.particleStep = kParticleStep;
        ticked = true;
    }
    if (ticked) TickParticles(manager, {manager.particleStep, frameStep});
    manager.accumulator += frameStep;
    if (manager.accumulator > kParticleStep) manager.accumulator = 0;
    return ticked;
}

void ReleaseAllEmitters(ParticleManager& manager) {
    manager.groups.clear();
    manager.vertexCount = 0;
}

