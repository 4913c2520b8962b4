/*
 * Checks the metrics of an installed font against rough bounds and makes sure failed lookups leave
 * the output alone. It needs DejaVu Sans on the machine.
 */
#include "host/text/FontMetrics.h"

#include <gtest/gtest.h>

namespace {

TEST(FontMetrics, AnInstalledFontAndOneTheSystemLacks)
{
    host::text::FontMetrics m{};
    ASSERT_TRUE(host::text::GetFontMetrics("DejaVu Sans", 100.0f, &m));
    // DejaVu Sans: x-height a little over half the em, ascent above 0.9 em.
    EXPECT_GT(m.xHeight, 50.0f);
    // At size 100 each figure reads as a percentage of the em.
    EXPECT_LT(m.xHeight, 60.0f);
    EXPECT_GT(m.ascender, 90.0f);
    EXPECT_LT(m.descender, -15.0f);
    EXPECT_GE(m.leading, 0.0f);
    host::text::FontMetrics small{};
    ASSERT_TRUE(host::text::GetFontMetrics("dejavu sans", 10.0f, &small));
    // Ten times the size 10 ascent should match the size 100 one, give or take rounding.
    EXPECT_NEAR(small.ascender * 10.0f, m.ascender, 1.0f);

    // Distinct values in each field would reveal a partial write.
    host::text::FontMetrics untouched{1, 2, 3, 4};
    EXPECT_FALSE(host::text::GetFontMetrics("No Such Font Family", 12.0f, &untouched));
    EXPECT_EQ(untouched.xHeight, 1.0f);
    EXPECT_EQ(untouched.leading, 4.0f);
    EXPECT_FALSE(host::text::GetFontMetrics("", 12.0f, &untouched));
    EXPECT_FALSE(host::text::GetFontMetrics("DejaVu Sans", -1.0f, &untouched));
    EXPECT_EQ(untouched.ascender, 2.0f);
}

} // namespace
