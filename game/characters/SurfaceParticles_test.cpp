/*
 * Checks how many particles are emitted, where, and at what sizes, by catching them in a list
 * through the service hooks. Frame times are chosen so that rate times time is a whole number,
 * which makes the counts exact. Positions and sizes are random and are checked against their
 * ranges.
 */
#include "game/characters/SurfaceParticles.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "game/basics/GameRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using chartest::CharacterLevelTest;

// Reached through a function so that the hook needs no capture. The list outlives a single test,
// hence the clearing in SetUp.
std::vector<SurfaceParticle>& Emitted()
{
    static std::vector<SurfaceParticle> emitted;
    return emitted;
}
int32_t gSounds = 0;

// Points the level's table at its own two records, the first for spray and the second for
// splashes, so a test can tell the effects apart by address.
class SurfaceParticlesTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        // A frame of a whole second: the rates' events are whole counts, drawn by no chance.
        Game_FrameTime = 1.0f;
        // Kept so that a test which reseeds the generator doesn't change the random numbers of
        // later ones.
        seed = Game_GetRandomSeed();
        Emitted().clear();
        gSounds = 0;
        gCharacterLevel.particles = records;
        gCharacterLevel.particleCount = 2;
        gCharacterLevel.sprayParticle = 0;
        gCharacterLevel.splashParticle = 1;
        gCharacterServices.emitWaterFx = [](const SurfaceParticle& p) { Emitted().push_back(p); };
        gCharacterServices.playContactSound = [](const float*) { ++gSounds; };
        params[0].runSpeed = 2.0f;
        pad.stickMagnitude = 0.5f;
    }
    void TearDown() override
    {
        Game_SetRandomSeed(seed);
        CharacterLevelTest::TearDown();
    }
    // Sets up everything a splash needs except wading and speed, which the tests add themselves.
    CharacterInstance* Wader()
    {
        CharacterInstance* c = Take();
        c->stateFlags = kCharStateMask;
        c->typeBlock.control = &pad;
        c->halfWidth = 0.4f;
        c->centre[0] = 1.0f;
        c->centre[2] = -2.0f;
        c->terrainHeight = 0.25f;
        c->visible = 1;
        return c;
    }
    CharacterInstance* OnSpraySurface()
    {
        CharacterInstance* c = Wader();
        c->contactsFlag = 1;
        // The normal along -z gives a starting velocity along y, and turning that about z leaves
        // its z part at 0.
        c->storedContact = {{3.0f, 0.5f, 1.0f}, {0.0f, 0.0f, -1.0f}, kSpraySurface, 0};
        return c;
    }

    CharParticleRecord records[2];
    GamePadState pad;
    uint32_t seed = 0;
};

TEST_F(SurfaceParticlesTest, ASurfaceOfKind12SpraysFromTheContactPoint)
{
    CharacterInstance* c = OnSpraySurface();
    c->wading = 1; // spraying wins over splashing
    Character_EmitSurfaceParticles(c);
    ASSERT_EQ(Emitted().size(), 25u) << "100 a second at a full stick and run speed, here a quarter";
    for (const SurfaceParticle& p : Emitted()) {
        EXPECT_EQ(p.record, &records[0]);
        EXPECT_EQ(p.kind, kSprayParticleKind);
        EXPECT_EQ(p.position[0], 3.0f);
        EXPECT_EQ(p.matrix[12], 3.0f);
        EXPECT_EQ(p.matrix[14], 1.0f);
        // (ny, -nz, -nx) x frame time, turned about the normal: its length stays.
        EXPECT_NEAR(std::hypot(p.velocity[0], p.velocity[1], p.velocity[2]), 1.0f, 1e-4f) << "float rounding of the turn";
        EXPECT_NEAR(p.velocity[2], 0.0f, 1e-5f) << "turned about the normal only";
    }
    EXPECT_EQ(gSounds, 1) << "the contact sound once a second";
    // A still stick sprays at the least rate, half a particle a second.
    Emitted().clear();
    pad.stickMagnitude = 0.0f;
    // Two seconds at half a particle a second make exactly one.
    Game_FrameTime = 2.0f;
    Character_EmitSurfaceParticles(c);
    EXPECT_EQ(Emitted().size(), 1u);
}

TEST_F(SurfaceParticlesTest, NothingWithoutATableForTheDyingOrOnOtherSurfaces)
{
    // Starts from a character that would spray and breaks one condition at a time, putting the
    // previous one back first, so each guard is tested alone. It isn't wading, so no splash can
    // take over.
    CharacterInstance* c = OnSpraySurface();
    c->storedContact.surface = 11;
    Character_EmitSurfaceParticles(c);
    c->storedContact.surface = kSpraySurface;
    c->contactsFlag = 0;
    Character_EmitSurfaceParticles(c);
    c->contactsFlag = 1;
    c->stateFlags |= 1u << 24;
    Character_EmitSurfaceParticles(c);
    c->stateFlags = kCharStateMask;
    gCharacterLevel.particles = nullptr;
    Character_EmitSurfaceParticles(c);
    EXPECT_TRUE(Emitted().empty());
    EXPECT_EQ(gSounds, 0);
}

TEST_F(SurfaceParticlesTest, AWadingCharacterSplashesAtARateOfItsSpeed)
{
    // Eight seconds' worth in one frame: eight times the rate.
    Game_FrameTime = 8.0f;
    struct Case {
        float speed, rate;
    } cases[] = {{0.0f, 1.0f}, {0.5f, 1.875f}, {2.0f, 7.5f}, {5.0f, 7.5f}};
    for (const Case& k : cases) {
        Emitted().clear();
        CharacterInstance* c = Wader();
        c->wading = 1;
        c->velocity[0] = k.speed;
        Character_EmitSurfaceParticles(c);
        EXPECT_EQ(Emitted().size(), size_t(8.0f * k.rate)) << k.speed;
        c->stateFlags = 0;
    }
    // Not drawn this frame: no splash.
    Emitted().clear();
    CharacterInstance* c = Wader();
    c->wading = 1;
    c->visible = 0;
    Character_EmitSurfaceParticles(c);
    EXPECT_TRUE(Emitted().empty());
}

TEST_F(SurfaceParticlesTest, SplashesLieOnTheSurfaceAheadOfTheCharacterWithinTheirSizes)
{
    Game_FrameTime = 20.0f; // 150 splashes at the top rate
    CharacterInstance* c = Wader();
    c->wading = 1;
    c->yaw = 0x4000;        // facing +x
    c->velocity[0] = 4.0f;  // f = 2, limited to 1: 0.3 ahead
    // A fixed seed makes the 150 random draws the same on each run.
    Game_SetRandomSeed(7);
    Character_EmitSurfaceParticles(c);
    ASSERT_EQ(Emitted().size(), 150u);
    for (const SurfaceParticle& p : Emitted()) {
        EXPECT_EQ(p.kind, kSplashParticleKind);
        EXPECT_EQ(p.record, &records[1]);
        EXPECT_FLOAT_EQ(p.position[1], 0.251f);
        // The centre at 1.0 plus 0.3 ahead, with a scatter of half the 0.4 half width to either
        // side.
        EXPECT_GE(p.position[0], 1.0f + 0.3f - 0.2f - 1e-4f);
        EXPECT_LE(p.position[0], 1.0f + 0.3f + 0.2f + 1e-4f);
        // Facing +x adds next to nothing along z, leaving just the scatter around -2.
        EXPECT_LE(std::fabs(p.position[2] + 2.0f), 0.2f + 1e-4f);
        // Size A: 0.4 x 0.5 x random is below 0.2, so always 0.15..0.25;
        // size B: 0.4 x (1.25 .. 1.75) is never below 0.3.
        EXPECT_GE(p.sizes[0], 0.15f);
        EXPECT_LE(p.sizes[0], 0.25f + 1e-6f);
        EXPECT_GE(p.sizes[1], 0.5f - 1e-6f);
        EXPECT_LE(p.sizes[1], 0.7f + 1e-6f);
    }
    // A floating vehicle area makes them larger, without the lower limits.
    Emitted().clear();
    gCharacterLevel.floatingVehicleArea = 1;
    Character_EmitSurfaceParticles(c);
    for (const SurfaceParticle& p : Emitted()) {
        // With a half width of 0.4 the first size spans 0.5 to 1 times it, the second 1.5 to 2
        // times.
        EXPECT_GE(p.sizes[0], 0.2f - 1e-6f);
        EXPECT_LE(p.sizes[0], 0.4f + 1e-6f);
        EXPECT_GE(p.sizes[1], 0.6f - 1e-6f);
        EXPECT_LE(p.sizes[1], 0.8f + 1e-6f);
    }
}

} // namespace
