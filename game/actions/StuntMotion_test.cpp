/*
 * Checks the stunt ease, the turn towards the stick and the tractor beam by calling the game
 * functions directly, one call standing for one frame of 0.1 s. The beam tests move or flag the
 * pool's characters, run the puller's update and read the outcome from action ids, velocities and
 * hit points. Action 63 marks a character that is being pulled, and 41 the turn it is released
 * into.
 */
#include "game/actions/StuntMotion.h"
#include "game/actions/StuntMotionTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

TEST_F(StuntMotionTest, TheEaseRunsSmoothlyFromNoughtToOne)
{
    EXPECT_NEAR(Stunt_Ease(0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(Stunt_Ease(0.5f), 0.5f, 1e-4f);
    EXPECT_NEAR(Stunt_Ease(1.0f), 1.0f, 1e-4f);
    EXPECT_LT(Stunt_Ease(0.1f), 0.1f) << "slow at the start";
}

// The goal 0x7000 is 28672. Eight calls of 3276.8 reach about 26214, the ninth covers the
// remaining 2458 or so, and the tenth shows that the facing stays there.
TEST_F(StuntMotionTest, TheSonarTurnFinishesTowardsTheLastStickHeadingAtHalfATurnASecond)
{
    c->typeBlock.action.id = 60;
    pad.stickMagnitude = 1.0f;
    pad.stickAngle = 0x7000;
    CharAction_TurnToStick(c.get(), 0, &pad, 1.0f, nullptr);
    EXPECT_NEAR(float(c->facingYaw), 3276.8f, 1.0f) << "32768 a second";
    EXPECT_EQ(c->targetYaw, c->facingYaw);
    pad.stickMagnitude = 0.0f;
    for (int32_t i = 0; i < 7; ++i)
        CharAction_TurnToStick(c.get(), 0, &pad, 0.0f, nullptr);
    // The facing is held in whole units, so each of the eight calls may lose a fraction; hence the
    // tolerance of 8.
    EXPECT_NEAR(float(c->facingYaw), 8.0f * 3276.8f, 8.0f) << "released, it goes on at the same rate";
    CharAction_TurnToStick(c.get(), 0, &pad, 0.0f, nullptr);
    CharAction_TurnToStick(c.get(), 0, &pad, 0.0f, nullptr);
    EXPECT_EQ(c->facingYaw, 0x7000) << "and stops at the last target";
    EXPECT_EQ(c->targetYaw, 0x7000);
}

TEST_F(TractorBeamTest, ThePullIsNoughtAtTheEdgeAndFullAtThePuller)
{
    EXPECT_FLOAT_EQ(TractorBeam_PullStrength(25.0f, 25.0f), 0.0f);
    // Just inside the edge the pull is still close to nought, so it sets in without a jump.
    EXPECT_NEAR(TractorBeam_PullStrength(24.999f, 25.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(TractorBeam_PullStrength(0.0f, 25.0f), 1.0f, 1e-4f);
    EXPECT_LT(TractorBeam_PullStrength(12.5f, 25.0f), 0.5f) << "1 - cos: slow to grow";
    // Past the edge the result is exactly nought, not negative.
    EXPECT_EQ(TractorBeam_PullStrength(30.0f, 25.0f), 0.0f);
}

TEST_F(TractorBeamTest, AirborneCharactersArePulledButNotGroundedOnesOrPlayers)
{
    const int32_t beam = UseParticleTypes({"TractorBeam"})[0];
    ASSERT_GT(beam, 0);
    const int32_t savedBeam = gTractorBeamEffect;
    gTractorBeamEffect = beam;
    ASSERT_TRUE(EmittersOf(beam).empty());
    // The two targets now differ in being grounded, while both stay within range.
    pool[2].onGround = 1;
    Character_TractorBeamUpdate(&pool[0]);
    // The emitters are collected before the effect id is put back, and the checks come after both.
    const auto shown = EmittersOf(beam);
    gTractorBeamEffect = savedBeam;
    EXPECT_EQ(pool[1].typeBlock.action.id, 63);
    // The character stands at z = 4 with the puller behind it on that axis, so the pull has to be
    // negative.
    EXPECT_LT(pool[1].velocity[2], 0.0f) << "towards the puller";
    EXPECT_FALSE(shown.empty()) << "the beam shows";
    EXPECT_EQ(pool[2].typeBlock.action.id, -1) << "on the ground";
    pool[2].onGround = 0;
    pool[2].playerIndex = 1;
    Character_TractorBeamUpdate(&pool[0]);
    EXPECT_EQ(pool[2].typeBlock.action.id, -1) << "holds a player slot";
    // An area without the vehicle flag has no beam.
    area.flags = 0;
    // Clears the 63 left by the first update; otherwise the check couldn't tell an old pull from a
    // new one.
    pool[1].typeBlock.action.id = -1;
    Character_TractorBeamUpdate(&pool[0]);
    EXPECT_EQ(pool[1].typeBlock.action.id, -1);
    area.flags = kAreaVehicle;
    // Nothing without the extra or a power-up, or for a computer driver.
    extra.on = 0;
    pool[1].typeBlock.action.id = -1;
    Character_TractorBeamUpdate(&pool[0]);
    EXPECT_EQ(pool[1].typeBlock.action.id, -1);
    // The power-up stands in for the extra switched off above, which leaves the missing player
    // control as the reason for no beam.
    pool[0].powerUpTimer = 1.0f;
    pool[0].stateFlags &= ~kCharPlayerControlled;
    Character_TractorBeamUpdate(&pool[0]);
    EXPECT_EQ(pool[1].typeBlock.action.id, -1);
}

TEST_F(TractorBeamTest, TouchingThePullerDestroysThePulledCharacter)
{
    // Both radii are 0.5, so at 0.9 apart, under their sum of 1.0, the two overlap.
    pool[1].centre[2] = 0.9f;
    pool[1].hitPoints = 4;
    Character_TractorBeamUpdate(&pool[0]);
    EXPECT_EQ(pool[1].hitPoints, 0) << "the hit takes every hit point";
    EXPECT_NE(pool[1].typeBlock.action.id, 63) << "destroyed, not pulled";
}

TEST_F(TractorBeamTest, APulledCharacterIsReleasedIntoTurnAfterThreeSecondsAndTakenBackInTheBeam)
{
    UseSamples({"beamturn"});
    root_.Write("audio\\sfx.txt", "char_sfx sfx_195 beamturn\n");
    GameSfx_LoadTable("audio\\sfx.txt");
    pool[1].defaultActions[12] = 77;
    // Keeps the second character from being pulled and adding a turn sound of its own to the list
    // checked below.
    pool[2].centre[2] = 100.0f; // out of range
    int32_t frames = 0;
    // The cap of 100 frames ends the loop even if the release never comes.
    while (pool[1].typeBlock.action.id != 41 && frames < 100) {
        // Without this the pull would carry the character towards the puller, where touching
        // destroys it.
        pool[1].centre[2] = 4.0f; // held where it is
        pool[1].velocity[2] = 0.0f;
        Character_TractorBeamUpdate(&pool[0]);
        ++frames;
    }
    // Three seconds are 30 frames of 0.1 s; summing 0.1 in floating point may need one more to
    // pass the limit.
    EXPECT_GE(frames, 30) << "a little over 3 s at 0.1 s a frame";
    EXPECT_LE(frames, 31);
    EXPECT_EQ(pool[1].typeBlock.action.animation, 77);
    EXPECT_FLOAT_EQ(pool[1].typeBlock.action.timer, 1.0f);
    EXPECT_EQ(Started(), std::vector<std::string>{"beamturn"}) << "the turn sound, once";
    Character_TractorBeamUpdate(&pool[0]);
    EXPECT_EQ(pool[1].typeBlock.action.id, 63) << "still in the beam";
    // One frame's worth, so the three seconds count from nought again.
    EXPECT_NEAR(pool[1].typeBlock.action.timer, 0.1f, 1e-6f) << "its time restarted";
}

TEST_F(TractorBeamTest, ADisorientatedCharacterWigglesAndPullsTowardsItsPoint)
{
    CharacterInstance& b = pool[1];
    b.centre[0] = b.centre[1] = b.centre[2] = 0.0f;
    // Straight ahead: the pull across is capped, the pull along it too.
    const float ahead[3] = {-0.01f, 0.0f, 5.0f};
    Character_Disorientate(&b, ahead, 25.0f);
    EXPECT_FLOAT_EQ(b.desiredVelocity[0], -100.0f);
    EXPECT_FLOAT_EQ(b.desiredVelocity[1], 0.0f);
    EXPECT_FLOAT_EQ(b.desiredVelocity[2], 100.0f);
    // Off to one side and behind: the signs follow the point, the size falls off with its distance.
    const float behind[3] = {6.0f, 0.0f, -3.0f};
    Character_Disorientate(&b, behind, 25.0f);
    EXPECT_GT(b.desiredVelocity[0], 0.0f);
    EXPECT_LT(b.desiredVelocity[2], 0.0f);
    EXPECT_LT(std::fabs(b.desiredVelocity[0]), 100.0f);
    const float nearSize = std::hypot(b.desiredVelocity[0], b.desiredVelocity[2]);
    // Ten times the offset in the same direction, so only the distance can account for the smaller
    // pull.
    const float far[3] = {60.0f, 0.0f, -30.0f};
    Character_Disorientate(&b, far, 25.0f);
    EXPECT_LT(std::hypot(b.desiredVelocity[0], b.desiredVelocity[2]), nearSize);
    // Every frame in the action the look yaw or the look pitch turns.
    b.lookYaw = b.lookPitch = 0;
    // With no point given, only the look angles are checked, and either may have turned.
    for (int32_t frame = 0; frame < 5; ++frame)
        Character_Disorientate(&b, nullptr, 25.0f);
    EXPECT_TRUE(b.lookYaw != 0 || b.lookPitch != 0);
}

} // namespace
