/*
 * Drives the radial selector frame by frame through a fixture that turns sector numbers into stick
 * positions, and checks the state left in radial[0]. Each test starts with a new BuilderEditor,
 * and the order of its frames matters, since timers, the last direction and the cycle positions
 * carry over from one call to the next.
 */
#include "game/builder/BuilderRadial.h"

#include "game/builder/BuilderEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Commands 1-2 up (direction 0), 3 at direction 1, 4 at 2, 5-7 at 4.
const uint8_t kEntries[] = {1, 0, 1, 2, 0, 1, 3, 1, 1, 4, 2, 1, 5, 4, 1, 6, 4, 1, 7, 4, 1};
constexpr int32_t kCount = 7;

struct RadialFixture : ::testing::Test {
    std::unique_ptr<BuilderEditor> builder = std::make_unique<BuilderEditor>();
    uint8_t available[kBuilderCommands] = {};
    void SetUp() override
    {
        for (int32_t i = 1; i <= 7; ++i)
            available[i] = 1;
    }
    int32_t Frame(int32_t sector, float dt = 0.016f, bool accept = false, float tilt = 0.0f)
    {
        float x = 0.0f, y = 0.0f;
        if (sector >= 0) {
            // One sector is an eighth of a turn, pi / 4; sin for x and cos for y put sector 0 up
            // and sector 2 right.
            const float a = (static_cast<float>(sector) + tilt) * 0.785398163f;
            x = std::sin(a);
            y = std::cos(a);
        }
        return Builder_RadialUpdate(builder.get(), 0, x, y, accept, kEntries, kCount, available, dt);
    }
    const BuilderEditor::Radial& R() const { return builder->radial[0]; }
    // selected indexes the filtered list, so looking it up in kEntries needs filtering to drop and
    // reorder nothing.
    int32_t Command() const { return R().selected < 0 ? -1 : kEntries[3 * R().selected]; }
};

TEST_F(RadialFixture, StickSectors)
{
    EXPECT_EQ(Builder_StickDirection(0.0f, 0.4f), -1);
    EXPECT_EQ(Builder_StickDirection(0.0f, 1.0f), 0);
    EXPECT_EQ(Builder_StickDirection(1.0f, 0.0f), 2);
    EXPECT_EQ(Builder_StickDirection(0.0f, -1.0f), 4);
    EXPECT_EQ(Builder_StickDirection(-1.0f, 0.0f), 6);
    EXPECT_EQ(Builder_StickDirection(0.3f, 1.0f), 0);
    EXPECT_EQ(Builder_StickDirection(-0.5f, 0.6f), 7);
}

TEST_F(RadialFixture, NearDirectionsStepOneSectorPerTwentiethOfASecond)
{
    EXPECT_EQ(Frame(0), 1);
    EXPECT_EQ(R().highlighted, 0);
    // The stick jumps two sectors on: the highlight follows a sector at a time.
    EXPECT_EQ(Frame(2, 0.02f), 0);
    EXPECT_EQ(R().highlighted, 0);
    EXPECT_EQ(Frame(2, 0.02f), 0);
    EXPECT_EQ(Frame(2, 0.02f), 1);
    EXPECT_EQ(R().highlighted, 1);
    EXPECT_EQ(Command(), 3);
    // The step above set the timer to -0.05, so three frames of 0.02 take it to -0.03, -0.01 and
    // 0.01, and the third one moves.
    Frame(2, 0.02f);
    Frame(2, 0.02f);
    EXPECT_EQ(R().highlighted, 1);
    Frame(2, 0.02f);
    EXPECT_EQ(R().highlighted, 2);
    EXPECT_EQ(Command(), 4);
    // A farther direction is taken at once.
    EXPECT_EQ(Frame(6), 1);
    EXPECT_EQ(R().highlighted, 6);
    EXPECT_EQ(Command(), -1);
    EXPECT_EQ(R().selection, -1);
}

TEST_F(RadialFixture, OpenListCyclesForwardAndBack)
{
    Frame(4);
    EXPECT_EQ(Command(), 5);
    Frame(-1, 0.016f, true);
    EXPECT_EQ(R().open, 4) << "accept opens a direction of several commands";
    // The centred frame after each push clears lastStick; without it the next push would count as
    // holding.
    for (int32_t want : {6, 7, 5}) {
        EXPECT_EQ(Frame(4), 1);
        EXPECT_EQ(Command(), want);
        Frame(-1);
    }
    EXPECT_EQ(Frame(0), 1) << "the opposite direction steps back";
    EXPECT_EQ(Command(), 7);
    Frame(-1);
    EXPECT_EQ(Frame(2), 0) << "any other direction does nothing";
}

TEST_F(RadialFixture, HoldingOpensTheListAfterASecond)
{
    Frame(4);
    Frame(-1);
    Frame(4); // already highlighted: the hold timer starts
    // Ten frames add 0.99 to the starting 0.01, which reaches about 1, but the limit must be
    // exceeded.
    for (int32_t i = 0; i < 10; ++i)
        Frame(4, 0.099f);
    EXPECT_EQ(R().open, -1);
    Frame(4, 0.02f);
    EXPECT_EQ(R().open, 4);
}

} // namespace
