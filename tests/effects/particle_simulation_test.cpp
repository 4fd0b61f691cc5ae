/*
 * Spawns and ticks particle emitters and checks the particle state and vertices that come out,
 * with a random source of 0 so that the expected numbers can be worked out by hand. Define stores
 * a definition under a name, SpawnEmitters turns that name into emitters filed under their texture
 * in the manager's groups, and TickParticles moves the particles and refills the shared vertex
 * array. Its two steps are separate clocks: the first drives motion and fading, the second sprite
 * frames and spin. Vertices reflect the latest tick, so a test spawns, ticks and then reads. The
 * sprite bounds test needs no manager and works on raw pixels.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "effects/effects.h"
#include "tests/effects/particle_test_support.h"

namespace {

using fixtures::Define;
using fixtures::Emitter;

// Holds a new manager for each test, as gtest builds the fixture anew each time. Tests that repeat
// cases on this one manager call ReleaseAllEmitters between them, which drops the emitters and
// keeps the definitions.
class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        // With a random value of 0 a spawn box yields a fixed offset of minus half its size, in
        // hundredths: 3000 gives -15 and -200 gives +1.
        manager.random = fixtures::ZeroRandom;
        // The camera is set by hand because these tests tick without drawing, and it is
        // DrawParticles that takes the camera from the modelview.
        fixtures::IdentityCamera(manager);
    }
    // Sums over the groups, since emitters with different textures sit in different groups and a
    // group may be left with none.
    size_t EmitterCount() const {
        size_t n = 0;
        for (const EmitterGroup& g : manager.groups) n += g.emitters.size();
        return n;
    }
    // Both lookups use at(), so a missing emitter throws and fails the test. Callers that expect
    // the emitter to vanish check EmitterCount first.
    ParticleEmitter& Only() { return *manager.groups.at(0).emitters.at(0); }
    // Indexes without looking at vertexCount, so a test has to know how many vertices the last
    // tick wrote.
    const ParticleVertex& Vertex(int i) const { return manager.vertices[i]; }
    ParticleManager manager;
};

// SpawnEmitters runs before UpdateParticles in each frame, yet it may add an emitter only if the
// coming update ticks. The same flag is therefore expected of both calls.
TEST_F(Particles, TicksOnTheFixedStepAndSpawnsOnlyBeforeATick) {
    struct Case {
        float dt;
        std::vector<bool> ticks;
        float step;
    };
    // The first update ticks at once; after that, time adds up until it is above 1.5, and reaching
    // 1.5 exactly is not enough. With dt 0.5 the sum is 0.5, 1.0 and 1.5 in frames 2 to 4, and the
    // tick comes in frame 5 at 2.0. With dt 2.0 each frame is above the step by itself, so each
    // ticks and the step is the full 2.0.
    const Case cases[] = {
        {1.0f, {true, false, true, false, true, false}, 1.5f},
        {2.0f, {true, true, true, true}, 2.0f},
        {1.5f, {true, false, true, false}, 1.5f},  // not above the step: accumulates
        {0.5f, {true, false, false, false, true, false}, 1.5f},
    };
    for (const Case& c : cases) {
        // A new manager for each case, because each expects its first update to tick, and time
        // left over from the case before would shift the pattern.
        ParticleManager m;
        m.random = fixtures::ZeroRandom;
        Define(m, "spark", {Emitter(0, 1)});
        for (size_t frame = 0; frame < c.ticks.size(); ++frame) {
            // No group exists until the first emitter has been spawned, so the count has to allow
            // for an empty list.
            const size_t before = m.groups.empty() ? 0 : m.groups[0].emitters.size();
            SpawnEmitters(m, "spark", {}, {});
            const size_t after = m.groups.empty() ? 0 : m.groups[0].emitters.size();
            EXPECT_EQ(after - before, c.ticks[frame] ? 1u : 0u) << "dt " << c.dt << " frame " << frame + 1;
            EXPECT_EQ(UpdateParticles(m, c.dt), c.ticks[frame]) << "dt " << c.dt << " frame " << frame + 1;
            if (c.ticks[frame]) { EXPECT_FLOAT_EQ(m.particleStep, c.step); }
        }
    }
}

// The limit is inclusive: 79999 vertices still let an emitter in and 80000 do not. The count
// looked at is the one the last tick left, so the test can set it by hand.
TEST_F(Particles, SpawningStopsFromEightyThousandVertices) {
    Define(manager, "spark", {Emitter(0, 1)});
    for (int32_t vertices : {79999, 80000, 99996}) {
        ReleaseAllEmitters(manager);
        // Set after the release, so that the value under test is what SpawnEmitters finds,
        // whatever the release does to the count.
        manager.vertexCount = vertices;
        SpawnEmitters(manager, "spark", {}, {});
        EXPECT_EQ(EmitterCount(), vertices < 80000 ? 1u : 0u) << vertices;
    }
}

// The quad is written before the clock advances, so the first tick shows frame 0. A frame step of
// 100 at rate 1 is one whole frame, and each of the 4 frames is 0.25 of the strip wide. A step of
// 50 is half a frame, so each left edge appears twice before it moves on, and after 0.75 it
// returns to 0.
TEST_F(Particles, BillboardFramesAdvanceWithTheFrameClockAndWrap) {
    EmitterDefinition snow = Emitter(0, 1);
    snow.frameCount = 4;
    snow.frameRate = 1;
    Define(manager, "snow", {snow});
    struct Case {
        float frameStep;
        std::vector<float> u;  // left edge written in each tick
    };
    const Case cases[] = {
        {100, {0, 0.25f, 0.5f, 0.75f, 0, 0.25f}},
        {50, {0, 0, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 0, 0}},
    };
    for (const Case& c : cases) {
        ReleaseAllEmitters(manager);
        SpawnEmitters(manager, "snow", {}, {});
        for (size_t tick = 0; tick < c.u.size(); ++tick) {
            TickParticles(manager, {1.5f, c.frameStep});
            // Fatal, because the reads below mean nothing unless exactly one quad was written.
            ASSERT_EQ(manager.vertexCount, 4) << tick;
            EXPECT_FLOAT_EQ(Vertex(0).texCoord[0], c.u[tick]) << "step " << c.frameStep << " tick " << tick;
            EXPECT_FLOAT_EQ(Vertex(1).texCoord[0], c.u[tick] + 0.25f);
            EXPECT_FLOAT_EQ(Vertex(2).texCoord[1], 1);
        }
    }
}

// Each tick adds 50 / 100 = 0.5 to the timer. Death takes two ticks to complete: the live count
// drops in the tick that ends the frame, and the emitter leaves its group in the next.
TEST_F(Particles, APlayOnceBillboardDiesWhenItsOnlyFrameEnds) {
    EmitterDefinition once = Emitter(0, 1);
    once.playOnce = 1;
    once.frameRate = 1;
    Define(manager, "once", {once});
    SpawnEmitters(manager, "once", {}, {});
    // The timer reaches 1 in the second tick: the quad is still written then, and the
    // emitter is gone in the third.
    const int32_t vertices[] = {4, 4, 0};
    const int32_t live[] = {1, 0, 0};
    const size_t emitters[] = {1, 1, 0};
    for (int tick = 0; tick < 3; ++tick) {
        TickParticles(manager, {1.5f, 50});
        EXPECT_EQ(manager.vertexCount, vertices[tick]) << tick;
        EXPECT_EQ(EmitterCount(), emitters[tick]) << tick;
        if (EmitterCount()) { EXPECT_EQ(Only().liveCount, live[tick]) << tick; }
    }
}

// Alpha starts at 100 and loses 0.2704 per time unit, so it runs out after 100 / 0.2704, about 370
// units. The tolerance of 3 is two ticks of 1.5.
TEST_F(Particles, AGlowStreakFadesOutInAboutThreeHundredSeventyUnits) {
    EmitterDefinition glow = Emitter(1, 1);
    glow.alphaRate = 0.2704f;
    // Speed is given in hundredths and runs along the particle's direction. That direction is -x
    // here, so -10 moves the particle by +0.1 in x per unit.
    glow.motionBase = {-10, 0, 0};   // 0.1 units per time unit back towards the emitter
    glow.spawnBox = {3000, 0, 0};    // starts 15 units along -x, pointing away from the emitter
    glow.sizeBase = {1.6f, 0.35f, 0};
    // A negative shrink rate makes the particle grow, by 0.01 per time unit in both length and
    // width.
    glow.shrinkRate = {-0.01f, -0.01f, 0};
    glow.steered = glow.exactDirection = glow.hasTail = 1;
    Define(manager, "glow", {glow});
    const Vector3 at{10, 20, 30};
    SpawnEmitters(manager, "glow", at, {});
    // This reference reaches into the emitter's own storage, so it is read only while the emitter
    // still lives, and not after the loop below.
    const Particle& p = Only().particles.at(0);
    EXPECT_FLOAT_EQ(p.position.x, -5);
    EXPECT_FLOAT_EQ(p.direction.x, -1);
    EXPECT_FLOAT_EQ(p.tail, 1.6f);

    float time = 0;
    // Ten ticks of 1.5 make 15 units, so x goes from -5 to -3.5, the size from 1.6 to 1.75 and the
    // half width from 0.35 to 0.5. The tail keeps the length it had at the spawn.
    for (int tick = 0; tick < 10; ++tick, time += 1.5f) TickParticles(manager, {1.5f, 1.5f});
    EXPECT_NEAR(p.position.x, -5 + 0.1f * time, 1e-4);
    EXPECT_NEAR(p.size, 1.6f + 0.01f * time, 1e-5);
    EXPECT_NEAR(p.halfWidth, 0.35f + 0.01f * time, 1e-5);
    EXPECT_FLOAT_EQ(p.tail, 1.6f);

    // EmitterCount comes first because Only would throw on an empty list, and the time limit ends
    // the loop if the streak never fades.
    while (EmitterCount() && Only().liveCount > 0 && time < 1000) {
        TickParticles(manager, {1.5f, 1.5f});
        time += 1.5f;
    }
    EXPECT_NEAR(time, 370, 3);
    // The emitter outlives its last particle by one tick, so one more is needed before it is gone.
    TickParticles(manager, {1.5f, 1.5f});
    EXPECT_EQ(EmitterCount(), 0u);
    EXPECT_EQ(manager.vertexCount, 0);
}

// Texture alone decides the group: emitters that differ in blending still share one. Groups stand
// in the order their textures first appeared, and their vertices follow each other without gaps.
TEST_F(Particles, EmittersGroupByTextureAndFillContiguously) {
    EmitterDefinition additive = Emitter(0, 2, 7), other = Emitter(1, 1, 8), blended = Emitter(0, 3, 7);
    blended.blendSource = 0x0302;
    blended.blendDest = 0x0303;
    Define(manager, "a", {additive});
    Define(manager, "b", {other});
    Define(manager, "c", {blended, other});
    SpawnEmitters(manager, "a", {}, {});
    SpawnEmitters(manager, "b", {}, {});
    SpawnEmitters(manager, "c", {}, {});
    TickParticles(manager, {1.5f, 1.5f});

    ASSERT_EQ(manager.groups.size(), 2u);
    const EmitterGroup& sevens = manager.groups[0];
    const EmitterGroup& eights = manager.groups[1];
    EXPECT_EQ(sevens.texture, 7u);
    ASSERT_EQ(sevens.emitters.size(), 2u);
    EXPECT_EQ(sevens.emitters[0]->blendSource, 770u);  // the group draws with these
    EXPECT_EQ(sevens.emitters[1]->blendSource, 0x0302u);
    // At four vertices a particle, the two emitters of texture 7 take 2 * 4 = 8 and 3 * 4 = 12, so
    // the second starts at 8 and the group holds 20. The group of texture 8 starts there and adds
    // two quads, 28 in all.
    EXPECT_EQ(sevens.firstVertex, 0);
    EXPECT_EQ(sevens.vertexCount, 20);
    EXPECT_EQ(sevens.emitters[1]->firstVertex, 8);
    EXPECT_EQ(eights.texture, 8u);
    EXPECT_EQ(eights.emitters.size(), 2u);
    EXPECT_EQ(eights.firstVertex, 20);
    EXPECT_EQ(eights.vertexCount, 8);
    EXPECT_EQ(manager.vertexCount, 28);
}

// Both spawns get in because no vertex has been written yet. The first emitter then fills the
// array and the second finds no room, but its particles must still move: at 1 unit per time unit
// they reach 1.5. The third spawn is refused, as the array is now full.
TEST_F(Particles, AFullArrayStopsWritingButParticlesStillMove) {
    EmitterDefinition many = Emitter(0, kMaxParticlesPerEmitter);
    many.motionBase = {100, 0, 0};
    Define(manager, "many", {many});
    SpawnEmitters(manager, "many", {}, {});
    SpawnEmitters(manager, "many", {}, {});
    TickParticles(manager, {1.5f, 1.5f});
    EXPECT_EQ(manager.vertexCount, kParticleVertexCapacity);
    const ParticleEmitter& second = *manager.groups[0].emitters[1];
    EXPECT_EQ(second.vertexCount, 0);
    EXPECT_EQ(second.liveCount, kMaxParticlesPerEmitter);
    EXPECT_FLOAT_EQ(second.particles.back().position.x, 1.5f);
    SpawnEmitters(manager, "many", {}, {});
    EXPECT_EQ(EmitterCount(), 2u);
}

// Removal swaps the last emitter into the gap instead of shifting the rest, so order within a
// group is not kept. An index or reference into the list must not be held across a tick.
TEST_F(Particles, SpentEmittersLeaveAndTheLastTakesTheirSlot) {
    EmitterDefinition brief = Emitter(0, 1, 7), lasting = Emitter(0, 1, 7);
    brief.sizeBase = {-1, 0, 0};  // dies in its first tick
    Define(manager, "brief", {brief});
    Define(manager, "lasting", {lasting});
    Define(manager, "nothing", {Emitter(0, 0, 7), Emitter(2, 5, 7)});
    SpawnEmitters(manager, "brief", {}, {});
    SpawnEmitters(manager, "lasting", {1, 0, 0}, {});
    SpawnEmitters(manager, "lasting", {2, 0, 0}, {});
    SpawnEmitters(manager, "nothing", {}, {});  // an empty emitter; kind 2 makes none
    ASSERT_EQ(EmitterCount(), 4u);

    TickParticles(manager, {1.5f, 1.5f});
    // The emitter whose particle dies in this tick still writes its quad, so three quads make 12
    // vertices; only the next tick drops to 8.
    EXPECT_EQ(manager.vertexCount, 12);
    TickParticles(manager, {1.5f, 1.5f});
    // The empty emitter left in the first tick; the spent one in slot 0 gave its slot to
    // the last of the list, which was filled there.
    const auto& list = manager.groups[0].emitters;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FLOAT_EQ(list[0]->position.x, 2);
    EXPECT_FLOAT_EQ(list[1]->position.x, 1);
    EXPECT_EQ(manager.groups[0].liveCount, 2);
    EXPECT_EQ(manager.vertexCount, 8);

    // Definitions survive the release, so the same names can be spawned again without defining
    // them anew.
    ReleaseAllEmitters(manager);
    EXPECT_TRUE(manager.groups.empty());
    EXPECT_EQ(manager.definitions.size(), 3u);
}

// Texture 7 was spawned first, so vertices 0 to 3 are the billboard and 4 to 7 the streak. Size
// counts from the centre outwards: a billboard of size 2 is 4 wide.
TEST_F(Particles, QuadsFaceTheCameraOrFollowTheirDirection) {
    EmitterDefinition board = Emitter(0, 1, 7);
    board.sizeBase = {2, 0, 0};
    EmitterDefinition streak = Emitter(1, 1, 8);
    streak.sizeBase = {3, 0.5f, 0};
    streak.motionRange = {1, 0, 0};  // the direction
    streak.hasTail = 1;
    Define(manager, "board", {board});
    Define(manager, "streak", {streak});
    SpawnEmitters(manager, "board", {10, 0, 0}, {});
    SpawnEmitters(manager, "streak", {0, 10, 0}, {});
    TickParticles(manager, {1.5f, 1.5f});

    // Right +x, up +y, view axis -z: the billboard is an upright square round its centre,
    // the streak runs from its tail to its head with its width across the view.
    const float expected[8][3] = {{8, -2, 0},  {12, -2, 0}, {12, 2, 0},  {8, 2, 0},
                                  {-3, 10.5f, 0}, {-3, 9.5f, 0}, {3, 9.5f, 0}, {3, 10.5f, 0}};
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(Vertex(i).position[k], expected[i][k]) << i << "," << k;
    EXPECT_FLOAT_EQ(Vertex(5).texCoord[0], 1);
    EXPECT_FLOAT_EQ(Vertex(5).texCoord[1], 0);
    // Alpha is held on a scale of 100 and written to the vertex as 0 to 1.
    EXPECT_FLOAT_EQ(Vertex(6).colour[3], 1);
}

// Cut to the part of the sprite that shows, a quad keeps its place: each corner is where
// the uncut quad has that texture coordinate.
TEST_F(Particles, QuadsAreCutToThePartOfTheSpriteThatShows) {
    EmitterDefinition board = Emitter(0, 1, 7);
    board.sizeBase = {2, 0, 0};
    board.frameCount = 2;
    // The bounds are given within one frame, so in a strip of two frames a u of 0.5 is written as
    // 0.25. On the quad it lies half way from x 8 to 12, at 10, and the v of 0.25 lies at -2 + 4 *
    // 0.25 = -1.
    board.shown = {0.5f, 1, 0.25f, 0.75f};  // the right half of each frame, the middle rows
    EmitterDefinition streak = Emitter(1, 1, 8);
    streak.sizeBase = {3, 0.5f, 0};
    streak.motionRange = {1, 0, 0};
    streak.hasTail = 1;
    // Here u runs across and v along: a u of 0.25 gives y 10.5 - 0.25 = 10.25, and a v of 0.5
    // gives x -3 + 6 * 0.5 = 0.
    streak.shown = {0.25f, 0.75f, 0.5f, 1};  // the middle half across, the head's half along
    Define(manager, "board", {board});
    Define(manager, "streak", {streak});
    SpawnEmitters(manager, "board", {10, 0, 0}, {});
    SpawnEmitters(manager, "streak", {0, 10, 0}, {});
    TickParticles(manager, {1.5f, 1.5f});

    // The billboard spans x 8…12 (u 0…0.5 of the strip) and y -2…2; the streak x -3…3 and
    // y 10.5…9.5 across (u 0…1).
    const float expected[8][5] = {
        {10, -1, 0, 0.25f, 0.25f},   {12, -1, 0, 0.5f, 0.25f},   {12, 1, 0, 0.5f, 0.75f},
        {10, 1, 0, 0.25f, 0.75f},    {0, 10.25f, 0, 0.25f, 0.5f}, {0, 9.75f, 0, 0.75f, 0.5f},
        {3, 9.75f, 0, 0.75f, 1},     {3, 10.25f, 0, 0.25f, 1},
    };
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(Vertex(i).position[k], expected[i][k]) << i << "," << k;
        EXPECT_FLOAT_EQ(Vertex(i).texCoord[0], expected[i][3]) << i;
        EXPECT_FLOAT_EQ(Vertex(i).texCoord[1], expected[i][4]) << i;
    }
}

// The box round the texels of non-zero alpha, grown by four texels and kept inside the frame;
// frames side by side share one box in their own coordinates.
TEST(SpriteBounds, TheBoxRoundWhatShowsGrownForFiltering) {
    struct Case {
        const char* name;
        int32_t width, height, frames;
        std::vector<std::array<int32_t, 2>> shown;  // texels of non-zero alpha, rows bottom first
        SpriteBounds expected;
    };
    // The upper edge lies past the last texel, so columns 12 to 19 give 12 - 4 = 8 and 19 + 1 + 4
    // = 24. With two frames of 32 texels, column 48 is column 16 of the second, so the shared box
    // covers columns 14 to 16 and grows to 10 and 21.
    const Case cases[] = {
        {"a central patch", 32, 32, 1, {{12, 14}, {19, 17}}, {8 / 32.f, 24 / 32.f, 10 / 32.f, 22 / 32.f}},
        {"at the edges the frame ends it", 32, 16, 1, {{1, 0}, {30, 15}}, {0, 1, 0, 1}},
        {"two frames, one box", 64, 32, 2, {{14, 8}, {48, 20}}, {10 / 32.f, 21 / 32.f, 4 / 32.f, 25 / 32.f}},
        {"nothing shows: the whole frame", 16, 16, 1, {}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Colour is 200 throughout and only alpha varies, so a search that looked at colour would
        // find the whole frame. The alpha of 1 set below is the least that counts as showing.
        std::vector<uint8_t> rgba(size_t(c.width) * size_t(c.height) * 4, 200);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
        for (auto [x, y] : c.shown) rgba[(size_t(y) * size_t(c.width) + size_t(x)) * 4 + 3] = 1;
        const SpriteBounds b = ShownPartOfSprite(rgba.data(), c.width, c.height, c.frames);
        EXPECT_FLOAT_EQ(b.u0, c.expected.u0);
        EXPECT_FLOAT_EQ(b.u1, c.expected.u1);
        EXPECT_FLOAT_EQ(b.v0, c.expected.v0);
        EXPECT_FLOAT_EQ(b.v1, c.expected.v1);
    }
    EXPECT_FALSE(ZeroAlphaChangesNothing(1, 1)) << "GL_ONE, GL_ONE adds the colour of any alpha";
    EXPECT_TRUE(ZeroAlphaChangesNothing(0x0302, 1));
}

TEST_F(Particles, ASpinningBillboardTurnsAboutTheViewAxisWithTheFrameClock) {
    EmitterDefinition spinning = Emitter(0, 1);
    spinning.sizeBase = {2, 0, 0};
    spinning.spin = 1;
    // The speed is in thousandths per frame unit, so a step of 100 adds an angle of pi / 4.
    spinning.spinSpeed = 3.14159265f / 4 / 100 * 1000;  // an eighth of a turn in 100 frame units
    Define(manager, "spin", {spinning});
    SpawnEmitters(manager, "spin", {}, {});
    // The quaternion of angle a turns by 2a: the second quad is a quarter turn about -z.
    TickParticles(manager, {0.5f, 100});
    // The first quad is still upright because the angle advances after the quad is written.
    EXPECT_FLOAT_EQ(Vertex(0).position[0], -2);
    EXPECT_FLOAT_EQ(Vertex(0).position[1], -2);
    TickParticles(manager, {0.5f, 100});
    // A quarter turn about -z takes (x, y) to (y, -x), so the first corner goes from (-2, -2) to
    // (-2, 2).
    const float expected[4][2] = {{-2, 2}, {-2, -2}, {2, -2}, {2, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(Vertex(i).position[0], expected[i][0], 1e-5) << i;
        EXPECT_NEAR(Vertex(i).position[1], expected[i][1], 1e-5) << i;
        EXPECT_NEAR(Vertex(i).position[2], 0, 1e-5) << i;
    }
}

// Nothing is ticked, so these are the values set at the spawn. The quarter turn takes the
// billboard's offset and velocity from +x to +y, while the streak keeps both along +x.
TEST_F(Particles, OnlyBillboardsTurnTheirSpawnBoxAndMotionWithTheEmitter) {
    EmitterDefinition board = Emitter(0, 1, 7), streak = Emitter(1, 1, 8);
    for (EmitterDefinition* e : {&board, &streak}) {
        e->spawnBox = {-200, 0, 0};  // offset +1 along x with a zero random part
        e->motionBase = {100, 0, 0};
    }
    streak.motionRange = {1, 0, 0};
    streak.exactDirection = 1;
    Define(manager, "both", {board, streak});
    SpawnEmitters(manager, "both", {}, RotationZ(3.14159265f / 2));
    const Particle& b = manager.groups[0].emitters[0]->particles[0];
    const Particle& s = manager.groups[1].emitters[0]->particles[0];
    EXPECT_NEAR(b.position.x, 0, 1e-6);
    EXPECT_NEAR(b.position.y, 1, 1e-6);
    EXPECT_NEAR(b.velocity.y, 1, 1e-6);
    EXPECT_FLOAT_EQ(s.position.x, 1);
    EXPECT_FLOAT_EQ(s.velocity.x, 1);
}

}  // namespace
