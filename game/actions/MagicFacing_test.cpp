#include "game/actions/MagicFacing.h"

#include <gtest/gtest.h>

namespace {

TEST(MagicFacing, TheYawFromAPointToAPoint)
{
    const float from[3] = {0.0f, 0.0f, 0.0f};
    struct Case {
        float to[3];
        uint16_t yaw;
    } cases[] = {
        {{0.0f, 0.0f, 2.0f}, 0},       // straight ahead
        {{0.0f, 0.0f, -1.0f}, 0x8000}, // straight behind
        {{1.0f, 0.0f, 0.0f}, 0x4000},  // a quarter turn
        {{-1.0f, 5.0f, 0.0f}, 0xC000}, // the other way; height does not count
    };
    for (const Case& c : cases)
        EXPECT_EQ(Magic_YawTo(from, c.to), c.yaw) << c.to[0] << " " << c.to[2];
}

} // namespace
