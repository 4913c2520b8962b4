// Harmful particles and rings touching the sphere around a character.
#include "gameapi/effects/objects/part/ParticleContacts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ParticleModule& M = particleModule;

// A linear curve from (t0, v0) to (t1, v1), its last key repeated.
ParticleCurve Line(float t0, float v0, float t1, float v1)
{
    ParticleCurve c{};
    c.key[0][0] = t0;
    c.key[0][1] = v0;
    // Left at zero, the spare keys would form a segment at u = 0 and answer there even for a curve
    // that starts later.
    for (int i = 1; i < PARTICLE_CURVE_KEYS; ++i) {
        c.key[i][0] = t1;
        c.key[i][1] = v1;
    }
    return c;
}

// Slot 0 holds a point emitter of type 0, slot 1 a ring emitter of type 1, and slot 2 stays unused
// until a test fills it. The global module points at these members, so TearDown has to unhook
// them.
class ParticleContactTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Particles_Configure(8, 0, 0);
        point = ParticleType{};
        point.lifetime = 2.0f;
        point.contactClass = 1;
        point.inlineCount = 1;
        point.size = Line(0.0f, 1.0f, 1.0f, 1.0f);
        ring = ParticleType{};
        ring.contactClass = 2;
        ring.ringDuration = 1.0f;
        ring.ringRadiusScale = 10.0f;
        ring.ringThicknessScale = 1.0f;
        // The radius curve ends at half the ring's life; with a duration of 1, u equals the age in
        // seconds.
        ring.ringRadius = Line(0.0f, 0.0f, 0.5f, 1.0f); // radius 10 at u = 0.5
        ring.ringThickness[0] = Line(0.0f, 1.0f, 1.0f, 1.0f);
        ring.ringThickness[1] = Line(0.0f, 1.0f, 1.0f, 1.0f);
        M.types = {&point, &ring};
        for (auto& e : emitters) {
            e = ParticleEmitter{};
            e.handles[0] = e.handles[1] = PARTICLE_NO_HANDLE;
        }
        emitters[0].inUse = 1;
        emitters[0].type = 0;
        emitters[0].collide = 1;
        emitters[0].inlineParticles = &particle;
        emitters[0].inlineCapacity = 1;
        emitters[1].inUse = 1;
        emitters[1].type = 1;
        emitters[1].collide = 1;
        M.emitters = emitters;
        M.emitterCount = 3;
        particle = ParticleInline{{0, 0, 0}, {1, 0, 0}, 0.0f};
        M.clocks[0] = 1.0f; // the particle is at (1, 0, 0)
    }
    void TearDown() override
    {
        M.emitters = nullptr;
        M.emitterCount = 0;
        M.types.clear();
    }
    ParticleType point{}, ring{};
    ParticleEmitter emitters[3]{};
    ParticleInline particle{};
};

TEST_F(ParticleContactTest, PointParticles)
{
    // With the particle at x = 1 and a reach of 1 + 1 = 2, these centres lie 2.1, 1.9 and 2.5
    // away.
    const float far[3] = {3.1f, 0, 0}, near[3] = {2.9f, 0, 0}, above[3] = {1, 2.5f, 0};
    struct Case {
        const char* name;
        float clock;
        const float* centre;
        float verticalScale;
        uint8_t mask;
        int32_t want;
    };
    // At 2.001 s the particle is only 0.9 from the near centre, so its age alone rejects it; at
    // exactly 2 s, u = 1 still falls on the last size key.
    const Case cases[] = {
        {"sphere_sphere_in", 1.0f, near, 1.0f, 3, 1},  // 1.9 < 1 + 1
        {"sphere_sphere_out", 1.0f, far, 1.0f, 3, 0},  // 2.1 away, r = 2
        {"no_class_bit", 1.0f, near, 1.0f, 2, 0},
        {"at_lifetime", 2.0f, near, 1.0f, 3, 1},       // the particle is at x = 2
        {"past_lifetime", 2.001f, near, 1.0f, 3, 0},
        {"before_birth", -0.5f, near, 1.0f, 3, 0},
        // dy scaled by r / (size + radius x scale) = 2 / (1 + 0.5) -> 3.33 > 2
        {"vertical_scale_shrinks", 1.0f, above, 0.5f, 3, 0},
        // 2.5 x 2 / (1 + 1 x 3) = 1.25 < 2
        {"vertical_scale_grows", 1.0f, above, 3.0f, 3, 1},
        {"vertical_scale_one", 1.0f, above, 1.0f, 3, 0},
    };
    for (const Case& c : cases) {
        M.clocks[0] = c.clock;
        particle.velocity[0] = c.clock > 0.0f ? 1.0f : 0.0f;
        EXPECT_EQ(Particles_PointsTouchSphere(0, c.centre, 1.0f, c.verticalScale, c.mask), c.want) << c.name;
    }
}

TEST_F(ParticleContactTest, YoungParticlesBeforeTheFirstSizeKeyTouchNothing)
{
    // An age of 0.1 in a lifetime of 2 is u = 0.05, before the first key, so the particle has no
    // size and misses a sphere whose centre is 0.05 away.
    point.size = Line(0.1f, 1.0f, 1.0f, 1.0f);
    const float at[3] = {0.05f, 0, 0};
    M.clocks[0] = 0.1f; // u = 0.05
    EXPECT_EQ(Particles_PointsTouchSphere(0, at, 1.0f, 1.0f, 3), 0);
    M.clocks[0] = 0.4f; // u = 0.2
    EXPECT_EQ(Particles_PointsTouchSphere(0, at, 1.0f, 1.0f, 3), 1);
    point.inlineCount = 0;
    EXPECT_EQ(Particles_PointsTouchSphere(0, at, 1.0f, 1.0f, 3), 0);
    // Handle 7 lies beyond the pool of 3 and counts as no contact.
    EXPECT_EQ(Particles_PointsTouchSphere(7, at, 1.0f, 1.0f, 3), 0);
}

TEST_F(ParticleContactTest, Rings)
{
    emitters[1].ringStart[0] = 0.0f;
    // Until clock 5 the age counts from 0, so 4.9 is past the 1 s duration; at 5.5 it counts from
    // 5 and the ring is back at R = 10.
    emitters[1].ringStart[1] = 5.0f;
    struct Case {
        const char* name;
        float clock;
        float centre[3];
        float verticalScale;
        int32_t want;
    };
    // Centres 7.5 and 12.5 out are both 2.5 from the ring, more than the reach of 2, so a sphere
    // well within the circle is not touched.
    const Case cases[] = {
        {"on_the_ring", 0.5f, {0, 0, 10.5f}, 1.0f, 1}, // R = 10, r = 1 + 1
        {"inside_the_ring", 0.5f, {0, 0, 7.5f}, 1.0f, 0},
        {"outside", 0.5f, {12.5f, 0, 0}, 1.0f, 0},
        {"above", 0.5f, {10, 1.9f, 0}, 1.0f, 1},
        {"above_scaled", 0.5f, {10, 1.9f, 0}, 0.5f, 0}, // 1.9 x 2 / 1.5
        {"age_zero", 0.0f, {0, 0, 0}, 1.0f, 0},
        {"later_start_not_reached", 4.9f, {0, 0, 10}, 1.0f, 0},
        {"later_start", 5.5f, {0, 0, 10.5f}, 1.0f, 1},
    };
    for (const Case& c : cases) {
        M.clocks[0] = c.clock;
        EXPECT_EQ(Particles_RingTouchesSphere(1, c.centre, 1.0f, c.verticalScale, 3), c.want) << c.name;
    }
    // Past the last key the radius is 0: only spheres near the centre.
    ring.ringRadius = Line(0.0f, 0.0f, 0.5f, 1.0f);
    ring.ringRadius.key[7][0] = 0.5f;
    // u = 0.75 lies past the radius keys but within the thickness keys, so the ring shrinks to its
    // centre with thickness 1: 0.5 is within the reach of 2, 9 is not.
    M.clocks[0] = 0.75f;
    const float centre[3] = {0.5f, 0, 0}, out[3] = {9, 0, 0};
    EXPECT_EQ(Particles_RingTouchesSphere(1, centre, 1.0f, 1.0f, 3), 1);
    EXPECT_EQ(Particles_RingTouchesSphere(1, out, 1.0f, 1.0f, 3), 0);
    ring.ringDuration = 0.0f;
    EXPECT_EQ(Particles_RingTouchesSphere(1, centre, 1.0f, 1.0f, 3), 0);
}

TEST_F(ParticleContactTest, CollectionListsTouchingEmittersAndReleasesOrphans)
{
    // This emitter has no collide flag, yet the pass still releases it, because type 9 is beyond
    // the table of two.
    emitters[2].inUse = 1;
    emitters[2].type = 9; // its type was unloaded
    emitters[1].ringStart[1] = 0.5f;
    M.clocks[0] = 1.0f; // ring age 0.5: radius 10
    // The particle at x = 1 is 0.5 away and touches; the nearest ring point, at x = 10, is 8.5
    // away and does not.
    const float centre[3] = {1.5f, 0, 0};
    EXPECT_EQ(Particles_CollectContacts(centre, 1.0f), 1);
    ASSERT_EQ(particleContacts.points.size(), 1u);
    EXPECT_EQ(particleContacts.points[0].handle, 0);
    EXPECT_EQ(particleContacts.points[0].contactClass, 1);
    EXPECT_EQ(emitters[2].inUse, 0);
    EXPECT_EQ(Particles_FindPointContact(centre, 1.0f, 1.0f), 0);
    EXPECT_EQ(Particles_FindRingContact(centre, 1.0f, 1.0f), -1);

    const float onRing[3] = {0, 0, 10};
    EXPECT_EQ(Particles_CollectContacts(onRing, 1.0f), 1);
    ASSERT_EQ(particleContacts.rings.size(), 1u);
    EXPECT_EQ(Particles_FindRingContact(onRing, 1.0f, 1.0f), 1);
    // Emitter 1 is listed, but the lookup tests it again with this centre and rejects it. The next
    // lookup finds nothing because the second pass emptied the point list.
    EXPECT_EQ(Particles_FindRingContact(centre, 1.0f, 1.0f), -1);
    EXPECT_EQ(Particles_FindPointContact(onRing, 1.0f, 1.0f), -1);
    // Emitters without the collide flag are not listed.
    emitters[1].collide = 0;
    EXPECT_EQ(Particles_CollectContacts(onRing, 1.0f), 0);
}

TEST(ParticleCurves, KeysBoundTheCurve)
{
    ParticleCurve c = Line(0.2f, 0.0f, 0.6f, 4.0f);
    float v = -1.0f;
    const struct {
        float u;
        bool has;
        float want;
    } cases[] = {{0.1f, false, 0}, {0.2f, true, 0}, {0.4f, true, 2}, {0.6f, true, 4}, {0.61f, false, 0}};
    for (const auto& k : cases) {
        EXPECT_EQ(ParticleCurve_Evaluate(c, k.u, &v), k.has) << k.u;
        // On false the curve leaves v as it was, so v may still hold an earlier case's result and
        // is not compared.
        if (k.has) {
            EXPECT_FLOAT_EQ(v, k.want) << k.u;
        }
    }
}

} // namespace
