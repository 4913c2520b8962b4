/*
 * Checks who an area push reaches, in which direction and how hard. Each test places characters
 * around a centre at the origin, applies the push once and reads the resulting velocity. The
 * fixture picks a frame time at which one call brings the velocity all the way to its target, so a
 * measured speed is the push force itself. The random seed is saved and restored because one test
 * sets it to steer the push of a character standing exactly at the centre.
 */
#include "game/characters/AreaPush.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "game/basics/GameRandom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using chartest::CharacterLevelTest;

class AreaPushTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Game_FrameTime = 0.1f; // rate 10: the velocity reaches its target in one call
        // At this run speed, strengths 1, 10 and 100 give 0.3, 3 and 30: one below the force
        // limits, one between them and one above. The expected forces are therefore 1, 3 and 5.
        params[0].runSpeed = 0.3f;
        seed = Game_GetRandomSeed();
    }
    void TearDown() override
    {
        Game_SetRandomSeed(seed);
        CharacterLevelTest::TearDown();
    }

    // Takes a character and sets its box by hand, since moving the position alone would leave the
    // box behind. The box extends as far as the half width, so the box and circle tests see the
    // same size.
    CharacterInstance* At(float x, float z, bool player = false)
    {
        CharacterInstance* c = Take();
        c->position[0] = x;
        c->position[2] = z;
        c->halfWidth = 0.25f;
        for (int32_t i = 0; i < 3; ++i) {
            c->boxMin[i] = c->position[i] - 0.25f;
            c->boxMax[i] = c->position[i] + 0.25f;
        }
        if (player) {
            c->stateFlags |= kCharPlayerControlled;
            c->playerIndex = 0;
        }
        return c;
    }

    // Horizontal speed only, as the push does not touch y.
    static float Speed(const CharacterInstance* c) { return std::hypot(c->velocity[0], c->velocity[2]); }

    uint32_t seed = 0;
    const float centre[3] = {0.0f, 0.0f, 0.0f};
};

TEST_F(AreaPushTest, TheForceIsTheRunSpeedTimesTheStrengthWithinItsLimits)
{
    struct Case {
        float strength;
        float force;
    } cases[] = {{1.0f, 1.0f}, {10.0f, 3.0f}, {100.0f, 5.0f}};
    for (const Case& k : cases) {
        // A fresh character for each strength, named as the only target, so the ones from earlier
        // passes are not pushed again.
        CharacterInstance* c = At(1.0f, 0.0f);
        Characters_ApplyAreaEffect(centre, 2.0f, nullptr, nullptr, c, nullptr, 0, k.strength, 0);
        EXPECT_NEAR(c->velocity[0], k.force, 1e-3f) << k.strength; // straight away along +x
        EXPECT_NEAR(c->velocity[2], 0.0f, 1e-3f);
    }
    // Directly behind along z: the angle is half a turn.
    CharacterInstance* d = At(0.0f, -1.0f);
    // With dx exactly 0 and dz negative the angle is the fixed 32768, and 0.3 raised to the
    // minimum force gives the speed of 1.
    Characters_ApplyAreaEffect(centre, 2.0f, nullptr, nullptr, d, nullptr, 0, 1.0f, 0);
    EXPECT_NEAR(d->velocity[2], -1.0f, 1e-3f);
}

TEST_F(AreaPushTest, ACharacterAtTheCentreGoesARandomWay)
{
    CharacterInstance* c = At(0.0f, 0.0f);
    Game_SetRandomSeed(1);
    Characters_ApplyAreaEffect(centre, 2.0f, nullptr, nullptr, c, nullptr, 0, 1.0f, 0);
    const float first[2] = {c->velocity[0], c->velocity[2]};
    EXPECT_NEAR(Speed(c), 1.0f, 2e-3f);
    bool differs = false;
    // Two seeds may happen to give nearly the same angle, so up to four more are tried until one
    // differs.
    for (uint32_t s = 2; s < 6 && !differs; ++s) {
        // Cleared so that each result depends on its own seed and not on the push before.
        c->velocity[0] = c->velocity[2] = 0.0f;
        Game_SetRandomSeed(s);
        Characters_ApplyAreaEffect(centre, 2.0f, nullptr, nullptr, c, nullptr, 0, 1.0f, 0);
        differs = std::fabs(c->velocity[0] - first[0]) > 1e-3f || std::fabs(c->velocity[2] - first[1]) > 1e-3f;
    }
    EXPECT_TRUE(differs);
}

TEST_F(AreaPushTest, BoxAndCircleMustBothHoldTheCharacter)
{
    CharacterInstance* inBoth = At(1.0f, 0.0f);
    // Its box starts at z 1.25, beyond the area's 0.5, though its distance of 1.5 is well within
    // the reach of 2.25.
    CharacterInstance* circleOnly = At(0.0f, 1.5f); // inside the radius, beyond the box in z
    CharacterInstance* boxOnly = At(1.9f, 1.9f);    // in the cube's corner, outside the circle
    CharacterInstance* excluded = At(-1.0f, 0.0f);
    const float lo[3] = {-2.0f, -1.0f, -0.5f}, hi[3] = {2.0f, 1.0f, 0.5f};
    CharacterInstance* const skip[] = {excluded};
    Characters_ApplyAreaEffect(centre, 2.0f, lo, hi, nullptr, skip, 1, 1.0f, 0);
    EXPECT_GT(Speed(inBoth), 0.5f);
    // An exact zero is right here: a rejected character's velocity is never written.
    EXPECT_EQ(Speed(circleOnly), 0.0f);
    EXPECT_EQ(Speed(boxOnly), 0.0f);
    EXPECT_EQ(Speed(excluded), 0.0f);

    // One corner only: the cube of the radius about the centre, so the
    // character beyond the box in z is now pushed.
    Characters_ApplyAreaEffect(centre, 2.0f, lo, nullptr, circleOnly, nullptr, 0, 1.0f, 0);
    // The lone corner is ignored, and the cube reaches z 2, past the 1.25 where this character's
    // box starts.
    EXPECT_GT(Speed(circleOnly), 0.5f);
}

TEST_F(AreaPushTest, OptionsChooseWhoIsPushed)
{
    // The four booleans say who should move under the options. The player is also the only one
    // given an index, so the index options split the group just as the player options do.
    struct Case {
        uint32_t options;
        bool player, other, grounded, unpushable;
    } cases[] = {
        {0, true, true, true, false},
        {kAreaPushPlayersOnly | kAreaPushNoPlayers, true, false, false, false},
        {kAreaPushNoPlayers, false, true, true, false},
        {kAreaPushIndexedOnly, true, false, false, false},
        {kAreaPushUnindexedOnly, false, true, true, false},
        {kAreaPushGroundOnly, false, false, true, false},
        {kAreaPushUnpushable, true, true, true, true},
    };
    for (const Case& k : cases) {
        // All four stand at distance 1 on different sides, well inside the circle, so only their
        // traits decide the outcome.
        CharacterInstance* player = At(1.0f, 0.0f, true);
        CharacterInstance* other = At(0.0f, 1.0f);
        CharacterInstance* grounded = At(-1.0f, 0.0f);
        grounded->onGround = 1;
        CharacterInstance* unpushable = At(0.0f, -1.0f);
        unpushable->stateFlags |= kCharNoPush;
        Characters_ApplyAreaEffect(centre, 2.0f, nullptr, nullptr, nullptr, nullptr, 0, 1.0f, k.options);
        // A pushed character reaches at least the minimum force of 1 and the others stay at 0, so
        // 0.5 separates them clearly.
        EXPECT_EQ(Speed(player) > 0.5f, k.player) << k.options;
        EXPECT_EQ(Speed(other) > 0.5f, k.other) << k.options;
        EXPECT_EQ(Speed(grounded) > 0.5f, k.grounded) << k.options;
        EXPECT_EQ(Speed(unpushable) > 0.5f, k.unpushable) << k.options;
        for (CharacterInstance* c : {player, other, grounded, unpushable})
            c->stateFlags &= ~kCharStateMask; // out of the pool's live set for the next case
    }
}

} // namespace
