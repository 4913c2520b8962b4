/*
 * Checks the pick-up scale at single frames against a table of expected values. The rows cover
 * both sides of the hit frame, the middle and end of the shrink, a breakout before the end frame,
 * a zero hit frame, and an exit that cuts the shrink short.
 */
#include "game/combat/DetonatorPickUp.h"

#include <gtest/gtest.h>

namespace {

TEST(DetonatorPickUp, ThePickedUpDetonatorShrinksBetweenItsEndAndBreakoutFrames)
{
    struct Case {
        float c, x, h, e, b, scale;
    };
    for (const Case& k : {Case{4, 30, 5, 10, 20, 0.0f}, Case{5, 30, 5, 10, 20, 1.0f}, Case{10, 30, 5, 10, 20, 1.0f},
                          Case{15, 30, 5, 10, 20, 0.5f}, Case{20, 30, 5, 10, 20, 0.0f},
                          Case{9, 30, 5, 10, 8, 0.0f},   // breakout before the end: nothing
                          Case{6, 5, 5, 10, 20, 0.0f},   // the hit frame not before the exit
                          Case{0.5f, 30, 0, 10, 20, 0.0f}, Case{1, 30, 0, 10, 20, 1.0f},
                          Case{25, 20, 5, 10, 30, 0.0f}, Case{15, 20, 5, 10, 30, 0.5f}})
        EXPECT_FLOAT_EQ(Detonator_PickUpScale(k.c, k.x, k.h, k.e, k.b), k.scale)
            << "frame " << k.c << " exit " << k.x << " hit " << k.h << " end " << k.e << " breakout " << k.b;
}

} // namespace
