// Effects: particle definition files and the one particle system of the room (billboard and
// streak emitters, simulated on a coarse fixed step and drawn from one shared vertex array).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "effects/particle_layout.h"
#include "scene/maths.h"
#include "scene/scene.h"

// ---------------------------------------------------------------------------- definitions
// The part of one animation frame of a sprite that can change a pixel, in the frame's own
// texture coordinates (0 to 1 across the frame, 0 to 1 from the bottom row up).
struct SpriteBounds {
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
};

// One emitter block of a definition file. Values in percent or hundredths are kept as the
// file has them and scaled where they are used.
struct EmitterDefinition {
    std::string sprite;    // bare file name below "Sprites/"
    uint32_t texture = 0;  // GL texture name, 0 until the definition is resolved
    SpriteBounds shown;    // where the quads are cut to, once resolved
    Vector3 motionBase, motionRange, spawnBox;
    int32_t particleCount = 0;  // 0 … kMaxParticlesPerEmitter
    Vector3 sizeBase, sizeRange, shrinkRate;
    float gravity = 0;
    uint8_t exactDirection = 0;
    uint32_t blendSource = 770, blendDest = 1;  // always a valid GL pair
    float alphaStart = 0, alphaPeak = 0, alphaRate = 0, alphaRange = 0;
    uint8_t hasTail = 0, steered = 0;
    float cameraPull = 0;
    int32_t frameCount = 1;  // 1 or more
    float frameRate = 0;
    uint8_t playOnce = 0, spin = 0;
    float spinSpeed = 0;
    int32_t kind = 0;  // 0 billboard, 1 streak, anything else spawns nothing
};

inline constexpr size_t kMaxEmittersPerDefinition = particle_file::kMaxEmitters;
using particle_file::kMaxParticlesPerEmitter;
using particle_file::kEmitterBlockBytes;

struct ParticleDefinition {
    std::vector<EmitterDefinition> emitters;  // at most kMaxEmittersPerDefinition
};

// Parses a definition file. Emitters past the fifth are not read; an emitter whose string or
// block runs past the end of the bytes, or whose floats are not finite, ends the file there
// and only the emitters before it are kept. Blend factors that are not GL blend factors
// become the additive pair, particle counts are clamped to 0 … 25,000 and a frame count
// below 1 becomes 1. No GL: textures are left at 0.
ParticleDefinition ReadDefinitionFile(std::span<const uint8_t> bytes);

// ---------------------------------------------------------------------------- particles
struct Particle {
    Vector3 position;
    float size = 0;       // billboard half-size, streak head length
    float halfWidth = 0;  // streak
    float tail = 0;       // streak
    Vector3 velocity;
    Vector3 direction;  // streak
    Vector3 shrinkRates;
    float alphaRate = 0;
    float alphaPeak = 0;
    uint8_t spin = 0;
    float spinSpeed = 0;
    float angle = 0;
    float frameCount = 1;
    float frameU = 0;
    float frameTimer = 0;
    float frameRate = 0;
    uint8_t playOnce = 0;
    int32_t alphaDirection = 1;
    float colour[4] = {1, 1, 1, 1};
    float gravity = 0;
    bool alive = false;
};

// One corner of a particle quad in the shared array: what glVertexPointer, glColorPointer
// and glTexCoordPointer read with a stride of 36 bytes.
struct ParticleVertex {
    float position[3];
    float colour[4];
    float texCoord[2];
};
static_assert(sizeof(ParticleVertex) == 36);

inline constexpr int32_t kParticleVertexCapacity = 100000;
// Spawning stops once the last tick wrote this many vertices.
inline constexpr int32_t kSpawnVertexLimit = 80000;

struct ParticleManager;

// What one tick hands every emitter it fills.
struct ParticleTick {
    float step = 0;       // particle step: motion, shrinking and fading
    float frameStep = 0;  // the frame clock's step: spin and frame animation
};

class ParticleEmitter {
public:
    virtual ~ParticleEmitter() = default;
    // Advances the particles one tick and writes their quads after the manager's vertices.
    virtual void Fill(ParticleManager& manager, const ParticleTick& tick) = 0;
    // Releases the particles of slot `slot` of the definition; the base form is the billboard's.
    virtual void Init(ParticleManager& manager, const ParticleDefinition& definition, size_t slot);

    std::vector<Particle> particles;
    int32_t particleCount = 0;
    int32_t liveCount = 0;
    Vector3 position;
    Quaternion orientation;
    uint32_t blendSource = 770, blendDest = 1;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    uint32_t texture = 0;
    SpriteBounds shown;
    int32_t kind = 0;

protected:
    // The fields every kind sets alike; returns the particle's offset in the spawn box.
    Vector3 InitCommon(ParticleManager& manager, const EmitterDefinition& d, Particle& p);
};

// Camera-facing squares that may spin and play a strip of animation frames.
class BillboardEmitter : public ParticleEmitter {
public:
    BillboardEmitter() { kind = 0; }
    void Fill(ParticleManager& manager, const ParticleTick& tick) override;
};

// Quads stretched along a direction: flames and glow rays.
class StreakEmitter : public ParticleEmitter {
public:
    StreakEmitter() { kind = 1; }
    void Init(ParticleManager& manager, const ParticleDefinition& definition, size_t slot) override;
    void Fill(ParticleManager& manager, const ParticleTick& tick) override;
};

// Emitters that share a sprite texture: their quads are contiguous and drawn in one call.
struct EmitterGroup {
    std::vector<std::unique_ptr<ParticleEmitter>> emitters;
    int32_t liveCount = 0;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    uint32_t texture = 0;
};

// The 15-bit generator the particles draw from (0 … 32767) and the camera position the
// camera pull aims at: the scene's unless a test puts its own.
using ParticleRandom = int32_t (*)();
using ParticleCameraPosition = Vector3 (*)();
Vector3 CurrentCameraPosition();

struct ParticleManager {
    std::map<std::string, ParticleDefinition, std::less<>> definitions;
    std::vector<EmitterGroup> groups;
    float accumulator = 0;
    float particleStep = 0;
    int32_t vertexCount = 0;
    Vector3 right, up, viewAxis;  // from the modelview of the last draw

    ParticleRandom random = SceneRandom;
    ParticleCameraPosition cameraPosition = CurrentCameraPosition;
    // The shared vertex array; colours start at white, fills write position, texture
    // coordinates and alpha only.
    std::unique_ptr<ParticleVertex[]> vertices = NewParticleVertices();

    static std::unique_ptr<ParticleVertex[]> NewParticleVertices();
};
extern ParticleManager gParticleManager;

// rand() % trunc(range), or 0 when the truncated range is 0 or the value cannot be an int.
int32_t RandomPart(ParticleManager& manager, float range);

// The definition of that name, read from "Particles/<name>.bin" on first request (and again
// while its first emitter has an empty sprite name), with its sprite textures requested.
const ParticleDefinition& GetDefinition(ParticleManager& manager, std::string_view name);
// Requests "Sprites/<sprite>" for every emitter of the definition, in file order, and finds
// the part of each that its blend lets show.
void ResolveDefinitionTextures(ParticleDefinition& definition);

// With the source factor GL_SRC_ALPHA and a destination factor of GL_ONE or
// GL_ONE_MINUS_SRC_ALPHA, a colour whose alpha is 0 adds nothing and keeps the destination.
bool ZeroAlphaChangesNothing(uint32_t blendSource, uint32_t blendDest);
// The frame-relative box round the texels of non-zero alpha, grown by a margin for filtering;
// the whole frame when none has. Rows are bottom first, `frames` frames side by side.
SpriteBounds ShownPartOfSprite(const uint8_t* rgba, int32_t width, int32_t height, int32_t frames);
// The same from a GL texture's first level; the whole frame for an opaque texture or none.
SpriteBounds ShownPartOfSprite(uint32_t texture, int32_t frames);

// Creates the emitters of the named definition at a place, when this frame will tick and
// the last tick left room in the vertex array; otherwise the request is dropped.
void SpawnEmitters(ParticleManager& manager, std::string_view name, Vector3 position,
                   Quaternion orientation);
// Runs a tick when the fixed step says so; returns whether it did.
bool UpdateParticles(ParticleManager& manager, float frameStep);
// One tick with the given steps: removes dead emitters and refills the vertex array.
void TickParticles(ParticleManager& manager, const ParticleTick& tick);
// Frees every emitter and group; cached definitions stay.
void ReleaseAllEmitters(ParticleManager& manager);

// Camera vectors from a column-major modelview matrix: right, up and the view axis.
void SetParticleCamera(ParticleManager& manager, const float modelview[16]);
// Draws the groups with their textures and blend factors from the shared array, through the
// GL state record. Leaves fog, lighting, blending and the vertex, colour and texture
// arrays off, no buffer object bound, depth writes on, the alpha test on, the blend function
// and texture of the last group drawn, and 2D texturing on if a group was drawn (else off).
// The caller has set the alpha test to always pass.
void DrawParticles(ParticleManager& manager);

