/*
 * Checks the targeting rules at their limits, with values on an edge and just beyond it. Where a
 * hook is needed, the test saves the shared service table, installs a lambda and puts the table
 * back at the end, so that later tests do not run with its hook.
 */
#include "game/support/TargetRules.h"

#include "game/characters/CharacterInstance.h"

#include <gtest/gtest.h>

namespace {

TEST(TargetRules, ScreenEdgeIsInside)
{
    struct Case {
        float x, y;
        bool on;
    };
    const Case cases[] = {{1.2f, 0.0f, true}, {-1.2f, 1.2f, true}, {1.21f, 0.0f, false}, {0.0f, -1.21f, false}};
    for (const Case& c : cases) {
        const float p[2] = {c.x, c.y};
        EXPECT_EQ(Target_ProjectedOnScreen(p), c.on) << c.x << " " << c.y;
    }
    TargetServices saved = gTargetServices;
    // Passes x and y straight through, so the points below meet the edge test unchanged; the
    // character is ignored, which is why null will do.
    gTargetServices.project = [](const CharacterInstance*, const float point[3], float out[2]) {
        out[0] = point[0];
        out[1] = point[1];
        return true;
    };
    const float at[3] = {1.2f, 0.5f, 0.0f};
    const float past[3] = {1.21f, 0.5f, 0.0f};
    EXPECT_EQ(Target_IsOnScreen(nullptr, at), 1);
    EXPECT_EQ(Target_IsOnScreen(nullptr, past), 0);
    gTargetServices.project = nullptr; // no view
    EXPECT_EQ(Target_IsOnScreen(nullptr, at), 0);
    gTargetServices = saved;
}

TEST(TargetRules, LockOnStopsAtTwoAndAHalf)
{
    CharacterInstance caster, candidate;
    candidate.position[0] = 2.5f; // squared distance exactly 6.25
    EXPECT_EQ(Target_CanLockOn(&caster, &candidate), 0);
    // 2.49 squared is 6.2001, just under the limit of 6.25.
    candidate.position[0] = 2.49f;
    EXPECT_EQ(Target_CanLockOn(&caster, &candidate), 1);
    TargetServices saved = gTargetServices;
    // The distance still passes at 2.49, so the 0 below can come only from this hook.
    gTargetServices.lockable = [](const CharacterInstance*, const CharacterInstance*) { return 0; };
    EXPECT_EQ(Target_CanLockOn(&caster, &candidate), 0);
    gTargetServices = saved;
}

TEST(TargetRules, ConeDefaultsAndAimWindow)
{
    const ConeRanges r = Target_DefaultConeRanges(0x1555);
    EXPECT_FLOAT_EQ(r.nearRange, 6.25f);
    EXPECT_FLOAT_EQ(r.farRange, 100.0f);
    EXPECT_EQ(r.angles[0], 0x1555);
    EXPECT_EQ(r.angles[1], 0x2000);
    EXPECT_EQ(r.angles[2], 0x1555);
    EXPECT_FALSE(Target_AimQualifies(0.1f, 0.0f));
    EXPECT_FALSE(Target_AimQualifies(-0.1f, 0.0f));
    EXPECT_TRUE(Target_AimQualifies(0.099f, 0.199f));
    EXPECT_FALSE(Target_AimQualifies(0.0f, 0.2f));
}

} // namespace
