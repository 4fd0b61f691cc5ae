// The two emitter kinds: how each releases its particles and how a tick moves them and
// writes their quads into the shared vertex array.
#include <algorithm>
#include <cmath>

#include "effects/effects.h"

namespace {

// Degrees to radians with pi taken as 3.14, as every angle of the room's effects was tuned.
constexpr float kDegreesToRadians = 0.017444444444444446f;

Vector3 CameraPull(ParticleManager& manager, const EmitterDefinition& d, Vector3 emitter) {
    if (d.cameraPull == 0) return kZeroVector;
    Vector3 towards = manager.cameraPosition() - emitter;
    Normalise(towards);
    return towards * d.cameraPull;
}

// The next quad's four corners, or null once the array is full: the particle still moves
// and ages, it is only not drawn.
ParticleVertex* NextQuad(ParticleManager& manager) {
    if (manager.vertexCount > kParticleVertexCapacity - 4) return nullptr;
    ParticleVertex* quad = manager.vertices.get() + manager.vertexCount;
    manager.vertexCount += 4;
    return quad;
}

// Whether a quad of this alpha can change a pixel. Where a colour whose alpha clamps to 0
// changes nothing, such a quad (a particle faded past zero, drawn once more in the tick that
// finds it dead) is not written, and the rasterizer is spared its pixels. Particles draw
// without depth writes, so nothing else of it shows either.
bool QuadShows(const ParticleEmitter& e, float alpha) {
    return alpha > 0 || !ZeroAlphaChangesNothing(e.blendSource, e.blendDest);
}

// v turned about the unit axis n by the angle whose cosine and sine are given.
inline Vector3 TurnAbout(Vector3 n, Vector3 v, float cosine, float sine) {
    return v * cosine + Cross(n, v) * sine + n * (Dot(n, v) * (1 - cosine));
}

void WriteCorner(ParticleVertex& v, Vector3 p, float u, float t, float alpha) {
    v.position[0] = p.x;
    v.position[1] = p.y;
    v.position[2] = p.z;
    v.colour[3] = alpha;
    v.texCoord[0] = u;
    v.texCoord[1] = t;
}

// Motion, ageing and fading: the part of a tick both kinds share.
void Move(Particle& p, float step) {
    p.position += p.velocity * step;
    p.velocity.z -= step * p.gravity;
    if (p.colour[3] < 0 || p.size < 0) p.alive = false;
}

void Fade(Particle& p, float step) {
    if (p.colour[3] >= p.alphaPeak) p.alphaDirection = -1;
    p.colour[3] += step * static_cast<float>(p.alphaDirection) * p.alphaRate;
}

}  // namespace

int32_t RandomPart(ParticleManager& manager, float range) {
    // Only values that truncate to an int are drawn from; the reader has already refused
    // non-finite ones, this also keeps huge ones from undefined conversions.
    if (!(range > -2147483648.0f && range < 2147483648.0f)) return 0;
    const auto m = static_cast<int32_t>(range);
    if (m == 0) return 0;
    return manager.random() % m;
}

// ---------------------------------------------------------------------------- init
Vector3 ParticleEmitter::InitCommon(ParticleManager& manager, const EmitterDefinition& d, Particle& p) {
    p.colour[0] = p.colour[1] = p.colour[2] = 1;
    p.colour[3] = (d.alphaStart + static_cast<float>(RandomPart(manager, d.alphaRange))) * 0.01f;
    p.alphaDirection = 1;
    p.alphaPeak = d.alphaPeak * 0.01f;
    p.alphaRate = d.alphaRate * 0.01f;
    Vector3 offset;
    offset.x = (static_cast<float>(RandomPart(manager, d.spawnBox.x)) - d.spawnBox.x * 0.5f) * 0.01f;
    offset.y = (static_cast<float>(RandomPart(manager, d.spawnBox.y)) - d.spawnBox.y * 0.5f) * 0.01f;
    offset.z = (static_cast<float>(RandomPart(manager, d.spawnBox.z)) - d.spawnBox.z * 0.5f) * 0.01f;
    p.shrinkRates = d.shrinkRate;
    p.gravity = d.gravity;
    p.frameCount = static_cast<float>(std::max(d.frameCount, 1));
    p.frameRate = d.frameRate;
    p.playOnce = d.playOnce;
    p.frameU = 0;
    p.frameTimer = 0;
    p.spin = d.spin;
    p.alive = true;
    return offset;
}

namespace {

// Texture, blend factors and particles of the slot; the particles themselves are the kind's.
const EmitterDefinition& TakeSlot(ParticleEmitter& e, const ParticleDefinition& definition, size_t slot) {
    const EmitterDefinition& d = definition.emitters[slot];
    e.texture = d.texture;
    e.shown = d.shown;
    e.blendSource = d.blendSource;
    e.blendDest = d.blendDest;
    // The reader has clamped the count; a definition made in code gets the same limits.
    e.particleCount = std::clamp(d.particleCount, 0, kMaxParticlesPerEmitter);
    e.particles.assign(static_cast<size_t>(e.particleCount), Particle{});
    e.liveCount = e.particleCount;
    return d;
}

}  // namespace

void ParticleEmitter::Init(ParticleManager& manager, const ParticleDefinition& definition, size_t slot) {
    const EmitterDefinition& d = TakeSlot(*this, definition, slot);
    const Vector3 pull = CameraPull(manager, d, position);
    for (Particle& p : particles) {
        const Vector3 offset = InitCommon(manager, d, p);
        p.angle = static_cast<float>(manager.random() % 360) * kDegreesToRadians;
        p.spinSpeed = manager.random() % 100 > 50 ? -d.spinSpeed : d.spinSpeed;
        p.position = position + pull + Rotate(orientation, offset);
        p.size = d.sizeBase.x + static_cast<float>(RandomPart(manager, d.sizeRange.x)) * 0.01f;
        const Vector3 motion{(d.motionBase.x + static_cast<float>(RandomPart(manager, d.motionRange.x))) * 0.01f,
                             (d.motionBase.y + static_cast<float>(RandomPart(manager, d.motionRange.y))) * 0.01f,
                             (d.motionBase.z + static_cast<float>(RandomPart(manager, d.motionRange.z))) * 0.01f};
        p.velocity = Rotate(orientation, motion);
    }
}

void StreakEmitter::Init(ParticleManager& manager, const ParticleDefinition& definition, size_t slot) {
    const EmitterDefinition& d = TakeSlot(*this, definition, slot);
    const Vector3 pull = CameraPull(manager, d, position);
    auto unitRandom = [&] { return static_cast<float>(manager.random() % 100) * 0.02f - 1.0f; };
    auto centredRandom = [&] { return static_cast<float>(manager.random() % 100 - 50); };
    for (Particle& p : particles) {
        const Vector3 offset = InitCommon(manager, d, p);
        // Streaks keep their box axis-aligned whatever the emitter's orientation.
        p.position = position + pull + offset;
        p.size = d.sizeBase.x + static_cast<float>(RandomPart(manager, d.sizeRange.x)) * 0.01f;
        p.halfWidth = d.sizeBase.y + static_cast<float>(RandomPart(manager, d.sizeRange.y)) * 0.01f;
        p.tail = 0;
        p.direction = d.motionRange;
        if (d.steered) {
            if (d.exactDirection) {
                p.direction = p.position - position;
            } else {
                const float x = unitRandom(), y = unitRandom(), z = unitRandom();
                p.direction = {x, y, z};
            }
            Normalise(p.direction);
        }
        if (d.hasTail)
            p.tail = d.sizeBase.x + static_cast<float>(RandomPart(manager, d.sizeRange.x)) * 0.01f;
        Vector3 v = p.direction;
        if (!d.exactDirection) {
            const float x = centredRandom(), y = centredRandom(), z = centredRandom();
            Vector3 jitter{x, y, z};
            Normalise(jitter);
            v += jitter * (d.motionBase.z * 0.01f);
        }
        const float speed = (d.motionBase.x + static_cast<float>(RandomPart(manager, d.motionRange.y))) * 0.01f;
        p.velocity = v * speed;
    }
}

// ---------------------------------------------------------------------------- fill
void BillboardEmitter::Fill(ParticleManager& manager, const ParticleTick& tick) {
    firstVertex = manager.vertexCount;
    liveCount = 0;
    const Vector3 r = manager.right, u = manager.up, n = manager.viewAxis;
    for (Particle& p : particles) {
        if (!p.alive) continue;
        // The square from -size to size along right and up, cut to the part of the frame
        // that shows: its corners are symmetric about its centre, c2 = -c0 and c3 = -c1.
        // (Scaled so that the whole frame gives exactly the corners of the uncut square.)
        const Vector3 across = r * (shown.u1 - shown.u0), along = u * (shown.v1 - shown.v0);
        Vector3 c0 = -(across + along) * p.size;
        Vector3 c1 = (across - along) * p.size;
        Vector3 centre = (r * (shown.u0 + shown.u1 - 1) + u * (shown.v0 + shown.v1 - 1)) * p.size;
        if (p.spin) {
            // The turn of the unit quaternion (n sin a, cos a): 2a about n, written out as
            // Rodrigues' formula since the corners are all there is to turn.
            const float s = std::sin(p.angle), c = std::cos(p.angle);
            const float sin2 = 2 * s * c, cos2 = 1 - 2 * s * s;
            c0 = TurnAbout(n, c0, cos2, sin2);
            c1 = TurnAbout(n, c1, cos2, sin2);
            centre = TurnAbout(n, centre, cos2, sin2);
            p.angle += p.spinSpeed * tick.frameStep * 0.001f;
        }

        const float w = 1.0f / p.frameCount;
        const float u0 = p.frameU + shown.u0 * w, u1 = p.frameU + shown.u1 * w;
        p.frameTimer += tick.frameStep * p.frameRate * 0.01f;
        if (p.frameTimer >= 1) {
            p.frameU += w;
            p.frameTimer = 0;
            if (p.frameU >= 1) {
                if (p.playOnce) {
                    p.alive = false;
                } else {
                    p.frameU = 0;
                    p.frameTimer = 0;
                }
            }
        }

        if (ParticleVertex* quad = QuadShows(*this, p.colour[3]) ? NextQuad(manager) : nullptr) {
            const float a = p.colour[3];
            const Vector3 at = p.position + centre;
            WriteCorner(quad[0], at + c0, u0, shown.v0, a);
            WriteCorner(quad[1], at + c1, u1, shown.v0, a);
            WriteCorner(quad[2], at - c0, u1, shown.v1, a);
            WriteCorner(quad[3], at - c1, u0, shown.v1, a);
        }

        Move(p, tick.step);
        p.size -= tick.step * p.shrinkRates.x;
        Fade(p, tick.step);
        if (p.alive) ++liveCount;
    }
    vertexCount = manager.vertexCount - firstVertex;
}

void StreakEmitter::Fill(ParticleManager& manager, const ParticleTick& tick) {
    firstVertex = manager.vertexCount;
    liveCount = 0;
    const Vector3 n = manager.viewAxis;
    for (Particle& p : particles) {
        if (!p.alive) continue;
        const Vector3 d = p.direction;
        const Vector3 side = Cross(n, d) * p.halfWidth;
        if (ParticleVertex* quad = QuadShows(*this, p.colour[3]) ? NextQuad(manager) : nullptr) {
            const float a = p.colour[3];
            // From the tail to the head, and from -side to side across, cut to what shows.
            const Vector3 tail = p.position - d * p.tail, head = p.position + d * p.size;
            const Vector3 back = shown.v0 == 0 ? tail : tail + (head - tail) * shown.v0;
            const Vector3 front = shown.v1 == 1 ? head : tail + (head - tail) * shown.v1;
            const Vector3 left = side * (2 * shown.u0 - 1), right = side * (2 * shown.u1 - 1);
            WriteCorner(quad[0], back + left, shown.u0, shown.v0, a);
            WriteCorner(quad[1], back + right, shown.u1, shown.v0, a);
            WriteCorner(quad[2], front + right, shown.u1, shown.v1, a);
            WriteCorner(quad[3], front + left, shown.u0, shown.v1, a);
        }
        Move(p, tick.step);
        p.size -= tick.step * p.shrinkRates.x;
        p.halfWidth -= tick.step * p.shrinkRates.y;
        Fade(p, tick.step);
        if (p.alive) ++liveCount;
    }
    vertexCount = manager.vertexCount - firstVertex;
}
