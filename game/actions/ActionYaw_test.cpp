/*
 * Checks the yaw along both ground axes and for a zero direction; the sideways yaws may be one
 * unit off through truncation.
 */
#include "game/actions/ActionYaw.h"

#include <gtest/gtest.h>

TEST(ActionYaw, YawTowardsAlongTheZAxisNeverDivides)
{
    EXPECT_EQ(Action_YawTowards(0.0f, 5.0f), 0u);
    EXPECT_EQ(Action_YawTowards(0.0f, 0.0f), 0u);
    EXPECT_EQ(Action_YawTowards(0.0f, -5.0f), 0x8000u);
    // Negative zero compares equal to zero, so it takes the same branch.
    EXPECT_EQ(Action_YawTowards(-0.0f, -1.0f), 0x8000u);
    EXPECT_NEAR(Action_YawTowards(1.0f, 0.0f), 0x4000, 1);
    EXPECT_NEAR(Action_YawTowards(-1.0f, 0.0f), 0xC000, 1);
}
