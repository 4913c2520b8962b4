/*
 * Checks the default angles and cosines, then drives one local record through the setters in
 * sequence, so later expectations build on the values left by earlier calls.
 */
#include "gameapi/ai/AINavSettings.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AINavSettings, DefaultsAndAngleAccessors)
{
    AINavSettings s;
    EXPECT_FLOAT_EQ(gAINavSettings.maxStepAngle, 10.0f);
    EXPECT_FLOAT_EQ(gAINavSettings.maxStepAngleCos, 0.9848087f);
    EXPECT_FLOAT_EQ(gAINavSettings.maxDropAngle, 55.0f);
    EXPECT_FLOAT_EQ(gAINavSettings.maxDropAngleCos, 0.5735766f);
    EXPECT_FLOAT_EQ(s.polyMergeNormalCos, 0.98f);
    EXPECT_FLOAT_EQ(gAIJumpGravity[1], -5.0f);
    // The accessors keep the cosines of the degrees they store.
    AINavSettings_SetMaxStepAngle(&s, 10.0f);
    AINavSettings_SetMaxDropAngle(&s, 55.0f);
    EXPECT_NEAR(s.maxStepAngleCos, 0.9848078f, 1e-6f);
    EXPECT_NEAR(s.maxDropAngleCos, 0.5735764f, 1e-6f);
    AINavSettings_SetMaxStepAngle(&s, 60.0f);
    // 60 is above the limit of 45, and the cosine follows the clamped angle: cos 45 = sqrt(0.5).
    EXPECT_FLOAT_EQ(s.maxStepAngle, 45.0f);
    EXPECT_NEAR(s.maxStepAngleCos, std::sqrt(0.5f), 1e-6f);
    AINavSettings_SetMaxDropAngle(&s, NAN);
    // NaN is ignored, so the 55 set earlier stays.
    EXPECT_FLOAT_EQ(s.maxDropAngle, 55.0f);
    AINavSettings_SetMaxDropAngle(&s, -3.0f);
    // -3 is clamped to 0 degrees, whose cosine is 1.
    EXPECT_FLOAT_EQ(s.maxDropAngleCos, 1.0f);
    AINavSettings_Reset(&s);
    EXPECT_FLOAT_EQ(s.maxStepAngle, 10.0f);
}
