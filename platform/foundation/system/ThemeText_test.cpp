/*
 * Checks text measuring by relations rather than exact sizes: a longer text must be wider, a
 * smaller font narrower, and a wrapped text taller than two lines. Font metrics are checked the
 * same way, by sign and by order.
 */
#include "platform/foundation/system/ThemeText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ThemeText, MeasuresInWholePointsAndWraps)
{
    float width = 0.0f;
    float height = 0.0f;
    ASSERT_TRUE(MeasureThemeText("Resolution", kThemeSystemFont, &width, &height, false));
    EXPECT_GT(width, 40.0f);
    EXPECT_GT(height, 8.0f);
    EXPECT_EQ(width, std::trunc(width));
    EXPECT_EQ(GetThemeTextWidth("Resolution", kThemeSystemFont), SInt32(width));
    // A longer text is wider; a smaller font narrower.
    EXPECT_GT(GetThemeTextWidth("Resolution and depth", kThemeSystemFont), SInt32(width));
    EXPECT_LT(GetThemeTextWidth("Resolution", kThemeSmallSystemFont), SInt32(width));

    float lineHeight = height;
    // The width is passed in as the wrap limit and overwritten with the measured width, so it
    // needs its own variable here.
    float wrapped = 60.0f;
    ASSERT_TRUE(MeasureThemeText("one two three four five six", kThemeSystemFont, &wrapped, &height, true));
    EXPECT_LE(wrapped, 60.0f);
    EXPECT_GT(height, 2.0f * lineHeight);
    float unused = 0.0f;
    EXPECT_TRUE(GetThemeTextSize("", kThemeSystemFont, &unused, &height));
    EXPECT_EQ(unused, 0.0f);
}

TEST(ThemeText, FontMetricsAreZeroForAMissingFont)
{
    // Starting from 1 shows that the call writes the zeros and does not merely leave its outputs
    // alone.
    float values[4] = {1, 1, 1, 1};
    GetFontMetrics("No Such Font Family", 12.0f, &values[0], &values[1], &values[2], &values[3]);
    for (float v : values)
        EXPECT_EQ(v, 0.0f);
    GetFontMetrics("DejaVu Sans", 12.0f, &values[0], &values[1], &values[2], &values[3]);
    EXPECT_GT(values[0], 0.0f); // x-height
    EXPECT_GT(values[1], values[0]);
    EXPECT_LT(values[2], 0.0f);
}

} // namespace
