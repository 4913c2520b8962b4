#include "platform/foundation/system/SmallServices.h"

#include <gtest/gtest.h>

namespace {

const std::vector<DisplayModeShape> kModes = {
    {600, 800, 32},   {768, 1024, 32}, {1024, 1280, 16}, {800, 1000, 32},  // 1.25, nearest to 1024x768
    {960, 1200, 32},  {1024, 1280, 32}, {720, 900, 32},  {800, 1280, 32},
};

TEST(SmallServices, ChooseDisplayModeKeepsTheDisplayShape)
{
    const DisplayModeShape current{1024, 1280, 32};  // 1.25
    uint32_t w = 1024, h = 768;                       // 1.333
    EXPECT_TRUE(ChooseDisplayModeFrom(current, kModes, w, h, 32, 800, 600));
    EXPECT_EQ(w, 1000u);
    EXPECT_EQ(h, 800u);

    // Already the display's ratio: nothing changes.
    w = 1200, h = 960;
    EXPECT_FALSE(ChooseDisplayModeFrom(current, kModes, w, h, 32, 800, 600));
    EXPECT_EQ(w, 1200u);

    // Right size, other depth: never qualifies.
    w = 1024, h = 768;
    EXPECT_FALSE(ChooseDisplayModeFrom(current, {{1024, 1280, 16}}, w, h, 32, 800, 600));
    EXPECT_EQ(w, 1024u);

    // Too small for the minimum.
    EXPECT_FALSE(ChooseDisplayModeFrom(current, {{720, 900, 32}}, w, h, 32, 1000, 600));

    // Equal distances: the first wins.
    w = 1024, h = 768;
    EXPECT_TRUE(ChooseDisplayModeFrom(current, {{640, 800, 32}, {640, 800, 32}, {560, 700, 32}}, w, h, 32, 0, 0));
    EXPECT_EQ(w, 800u);

    // A zero height is never divided by.
    w = 1024, h = 0;
    EXPECT_FALSE(ChooseDisplayModeFrom(current, kModes, w, h, 32, 0, 0));
    EXPECT_FALSE(ChooseDisplayModeFrom({0, 0, 32}, kModes, w, h, 32, 0, 0));
}

TEST(SmallServices, SoftwareUpdateStartsEmpty)
{
    CSoftwareUpdate update;
    EXPECT_TRUE(update.entries.empty());
    EXPECT_TRUE(update.text.IsEmpty());
}

} // namespace
