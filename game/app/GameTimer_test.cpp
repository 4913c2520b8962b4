/*
 * Checks setting and advancing a clock, including null and stopped counters, with values that
 * binary floats hold exactly.
 */
#include "game/app/GameTimer.h"

#include <gtest/gtest.h>

TEST(GameTimer, SetKeepsTheSignOfTheFractionAndRestartsStoppedCounters)
{
    const struct {
        float value, fraction;
    } cases[] = {{2.75f, 0.75f}, {-0.25f, -0.25f}, {0.0f, 0.0f}, {3.0f, 0.0f}};
    for (const auto& k : cases) {
        GameTimer t;
        // Both counters begin stopped, so the zeros expected below prove that setting the time
        // restarts them.
        t.frames = -1;
        t.seconds = -1;
        GameTimer_Set(&t, k.value);
        EXPECT_EQ(t.time, k.value);
        EXPECT_EQ(t.previousTime, k.value);
        EXPECT_FLOAT_EQ(t.fraction, k.fraction) << k.value;
        EXPECT_EQ(t.frames, 0);
        EXPECT_EQ(t.seconds, 0);
    }
    GameTimer_Set(nullptr, 1.0f);
}

TEST(GameTimer, AdvanceCountsWholeSecondsUnlessStopped)
{
    GameTimer t;
    GameTimer_Set(&t, 0.75f);
    GameTimer_Advance(&t, 0.5f);
    EXPECT_FLOAT_EQ(t.time, 1.25f);
    EXPECT_FLOAT_EQ(t.previousTime, 0.75f);
    EXPECT_FLOAT_EQ(t.fraction, 0.25f);
    EXPECT_EQ(t.seconds, 1);
    EXPECT_EQ(t.frames, 1);

    t.seconds = -1;
    t.frames = -1;
    // The fraction goes from 0.25 to 2.25 and wraps twice back to 0.25, while the stopped counters
    // hold at -1.
    GameTimer_Advance(&t, 2.0f);
    EXPECT_EQ(t.seconds, -1);
    EXPECT_EQ(t.frames, -1);
    EXPECT_FLOAT_EQ(t.fraction, 0.25f);
}
