/*
 * Gives both fades a non-zero value, runs the screen step, expects zero in each, then puts back
 * the values found at the start.
 */
#include "game/app/ScreenStep.h"

#include "game/front-end/AreaLoading.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenStep, AScreenStartsWithoutTheLastScreensFades)
{
    const float kept[2] = {gAreaLoad.fadeValues[0], gAreaLoad.fadeValues[1]};
    gAreaLoad.fadeValues[0] = 0.5f;
    gAreaLoad.fadeValues[1] = 1.0f;
    Screen_Step();
    EXPECT_EQ(gAreaLoad.fadeValues[0], 0.0f);
    EXPECT_EQ(gAreaLoad.fadeValues[1], 0.0f);
    gAreaLoad.fadeValues[0] = kept[0];
    gAreaLoad.fadeValues[1] = kept[1];
}

} // namespace
