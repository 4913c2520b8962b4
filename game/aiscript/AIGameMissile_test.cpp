// The guided missile's flight step.

#include "game/aiscript/AIGameMissile.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks single flight steps of a missile built by hand, with no part, pool or launch involved.
// The first test covers velocity, spin, drift and growth before steering begins, the second the
// steering and the fading spin. Both set the global frame time to the same 0.1 they pass as dt,
// because the angle easing reads the global, and put it back at the end.
float RowLength(const float* m, int row)
{
    return std::sqrt(m[row * 4] * m[row * 4] + m[row * 4 + 1] * m[row * 4 + 1] + m[row * 4 + 2] * m[row * 4 + 2]);
}

TEST(AIGameMissile, FlightSpinAndGrowth)
{
    const float keptFrame = Game_FrameTime;
    Game_FrameTime = 0.1f;
    struct Case {
        uint16_t pitch, yaw;
        float startAge;
        float velocity[3];
        float scale;
    };
    // Pitch 0x2000 is 45 degrees, so the last case splits 30 into 21.2132 up and 21.2132 along the
    // ground, and yaw 0x8000 turns that towards -z.
    const Case cases[] = {
        {0, 0, 0.0f, {0, 0, 30}, 0.5f},        // age 0.1: half grown
        {0, 0x4000, 0.1f, {30, 0, 0}, 1.0f},   // age 0.2: full size
        {0x4000, 0, 0.3f, {0, 30, 0}, 1.0f},   // straight up
        {0x2000, 0x8000, 0.4f, {0, 21.2132f, -21.2132f}, 1.0f},
    };
    for (const Case& k : cases) {
        AIGameMissile m;
        m.pitch = k.pitch;
        m.yaw = k.yaw;
        m.age = k.startAge;
        m.position[1] = 1.0f;
        m.verticalSpeed = 2.0f;
        AIGameMissile_Update(&m, 0.1f);
        EXPECT_EQ(m.spinRate, kAIGameMissileSpin) << "no steering while the age is 0.5 or less";
        EXPECT_FLOAT_EQ(m.roll, std::fmod(kAIGameMissileSpin * 0.1f, 65536.0f));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m.velocity[i], k.velocity[i], 1e-3f) << k.pitch << "/" << k.yaw;
        // The height gains the flight's climb plus the separate vertical speed: straight up it is
        // 1 + 0.1 * (30 + 2) = 4.2.
        EXPECT_NEAR(m.position[1], 1.0f + 0.1f * (k.velocity[1] + 2.0f), 1e-4f);
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(RowLength(m.matrix, row), k.scale, 1e-4f);
        EXPECT_FLOAT_EQ(m.matrix[12], m.position[0]);
        EXPECT_EQ(m.pitch, k.pitch);
        EXPECT_EQ(m.yaw, k.yaw);
    }
    Game_FrameTime = keptFrame;
}

TEST(AIGameMissile, SteersTowardsItsTargetAfterHalfASecond)
{
    const float keptFrame = Game_FrameTime;
    Game_FrameTime = 0.1f;
    CharacterInstance target;
    target.centre[0] = 10.0f; // to +x, level with the missile once raised by 0.5
    target.centre[1] = -0.5f;
    AIGameMissile m;
    m.age = 0.6f;
    m.target = &target;
    AIGameMissile_Update(&m, 0.1f);
    EXPECT_EQ(m.yaw, uint16_t(0x4000 * 0.3f)) << "eased at rate 3";
    EXPECT_EQ(m.pitch, 0);
    // The spin starts at 0, so it stays 0 only if the late stage no longer sets it to the full
    // rate.
    m.spinRate = 0.0f;
    m.age = 9.0f;
    AIGameMissile_Update(&m, 0.1f);
    EXPECT_EQ(m.spinRate, 0.0f) << "past 8 s the spin eases out";
    Game_FrameTime = keptFrame;
}

} // namespace
