/*
 * Checks the homing part's yaw helper and its per-frame update by driving Part_HomingUpdate on a
 * bare part, with no launch or part pool involved. The fixture wires the part's buffer to a
 * HomingPartState it holds itself, so a test sets the state, steps the part and reads both back.
 * The frame time and the trail effect are globals, saved before each test and put back after it.
 */
#include "game/actions/HomingPart.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

class HomingPartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFrame_ = Game_FrameTime;
        savedTrail_ = gHomingPartTrailEffect;
        Game_FrameTime = 1.0f / 60.0f;
        part = new EffectPart{};
        part->buffer = &state;
        part->bufferSize = sizeof state;
    }
    void TearDown() override
    {
        delete part;
        Game_FrameTime = savedFrame_;
        gHomingPartTrailEffect = savedTrail_;
    }
    // Length of one of the matrix's basis rows: 1 when full grown, less while the part grows in.
    float AxisLength(int row) const
    {
        const float* m = part->matrix + row * 4;
        return std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    }
    EffectPart* part = nullptr;
    HomingPartState state;

private:
    float savedFrame_ = 0.0f;
    int32_t savedTrail_ = -1;
};

TEST(HomingPartYaw, AlongZWithoutDividingByZero)
{
    EXPECT_EQ(HomingPart_Yaw(0.0f, -1.0f), 32768);
    EXPECT_EQ(HomingPart_Yaw(0.0f, 1.0f), 0);
    EXPECT_EQ(HomingPart_Yaw(0.0f, 0.0f), 0);
    // Negative zero compares equal to 0, so it takes the same branch as a plain 0.
    EXPECT_EQ(HomingPart_Yaw(-0.0f, -2.0f), 32768);
    EXPECT_EQ(HomingPart_Yaw(1.0f, 0.0f), 16384);
}

TEST_F(HomingPartTest, WithoutATargetItFliesStraightWithFullSpinAndGrowsIn)
{
    part->yaw = 16384;
    // A wrong value on purpose: without a target the update sets 60000 again before it turns the
    // spin, which gives 60000 / 60 = 1000 in this frame.
    state.spinSpeed = 100;
    part->age = 0.1f;
    Part_HomingUpdate(part, 1.0f);
    EXPECT_NEAR(part->position[0], 1.2f, 1e-4f);
    EXPECT_NEAR(part->position[2], 0.0f, 1e-4f);
    EXPECT_EQ(state.spinSpeed, 60000);
    EXPECT_EQ(state.spin, 1000);
    EXPECT_NEAR(AxisLength(0), 0.5f, 1e-4f) << "half grown at 0.1 s";
    EXPECT_NEAR(AxisLength(1), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(part->matrix[12], part->position[0]);
    // The update reads the age but does not advance it, so the test moves it past the 0.2 s of
    // growth by hand.
    part->age = 0.25f;
    Part_HomingUpdate(part, 0.5f);
    EXPECT_NEAR(AxisLength(2), 1.0f, 1e-4f);
    EXPECT_NEAR(part->position[0], 1.8f, 1e-4f);
}

TEST_F(HomingPartTest, ReachingTheTargetTurnsToFreeFlightOnceAndLeavesATrail)
{
    // The trail's particle type, loaded from a particle file of its own.
    ed::test::DataRoot root;
    ParticleSystemScope scope;
    ASSERT_GE(ptltest::LoadPlainTypes(root.root(), "stuff\\trail.ptl", {"HomingTrail"}), 0);
    const int32_t type = Particles_FindType("HomingTrail");
    ASSERT_GT(type, 0);
    gHomingPartTrailEffect = type;
    const auto trail = [type] {
        const ParticleEmitter* e = Particles_EmitterAt(Particles_TypeAt(type)->burstEmitters[0]);
        return e ? int32_t(e->capacity) : 0;
    };
    CharacterInstance target;
    target.centre[0] = 0.0f, target.centre[1] = 0.0f, target.centre[2] = 6.0f;
    state.target = &target;
    part->age = 1.0f;
    int32_t frames = 0;
    while (!(state.state & kHomingPartFree) && frames < 600) {
        EXPECT_EQ(trail(), 0) << "no trail while homing";
        // A step of 5/60 moves the part 1.2 x 5/60 = 0.1 a frame, so it comes within 1 unit of the
        // target after some fifty frames; the limit of 600 stops a part that never arrives.
        Part_HomingUpdate(part, 1.0f / 60.0f * 5.0f);
        ++frames;
    }
    ASSERT_TRUE(state.state & kHomingPartFree);
    EXPECT_EQ(state.target, nullptr);
    EXPECT_GT(state.timeToTarget, 0.0f);
    EXPECT_GT(state.destination[2], 6.0f) << "past the target";
    // Free flight steers by the stored destination and the target pointer is already null, so
    // moving the character must not turn the part back.
    target.centre[2] = -100.0f; // no longer looked at
    const float z = part->position[2];
    // One trail particle a second: a ten-second frame is due ten, a burst the
    // particle system cannot round away.
    Game_FrameTime = 10.0f;
    Part_HomingUpdate(part, 0.1f);
    EXPECT_GT(part->position[2], z);
    EXPECT_LT(state.spinSpeed, 60000);
    EXPECT_GT(trail(), 0) << "free flight leaves the trail";
}

} // namespace
