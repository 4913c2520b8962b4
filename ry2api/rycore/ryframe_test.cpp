#include "ry2api/rycore/ryframe.h"

#include "ry2api/rycore/testdata/StartupDouble.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FrameStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ry::test::StartupDoubleReset();
        RyInFrameCount = 0;
        RyInputSeenFrame = 0;
        RyKeyNameStoreClear();
        RyKeyNamesFont = nullptr;
        static int font;
        RyBuiltInFont = &font;
    }
    void TearDown() override
    {
        RyInFrameCount = 0;
        RyBuiltInFont = nullptr;
    }
};

TEST_F(FrameStart, SecondBeginBeforeTheEndChangesNothing)
{
    EXPECT_EQ(RyBeginFrame(), 1);
    const size_t calls = ry::test::StartupDouble().calls.size();
    EXPECT_EQ(RyBeginFrame(), 0);
    EXPECT_EQ(ry::test::StartupDouble().calls.size(), calls);
    EXPECT_EQ(RyInFrameCount, 1);
    // The keyboard is read and the names built on the first frame only.
    RyInFrameCount = 0;
    EXPECT_EQ(RyBeginFrame(), 1);
    EXPECT_EQ(ry::test::StartupCallsAmong({"RyKeyboardRead"}).size(), 1u);
}

TEST_F(FrameStart, KeyNamesFollowTheTopRowAndSpecialNames)
{
    std::vector<std::string>& names = ry::test::StartupDouble().keyNames;
    names.assign(238, "");
    // A French layout prints symbols on the top row.
    const char* const french[] = {"&", "\xC3\xA9", "\"", "'", "-", "(", "\xC3\xA8", "_", "\xC3\xA7", "\xC3\xA0"};
    const int topRow[] = {18, 19, 20, 21, 23, 22, 26, 28, 25, 29};
    for (int i = 0; i < 10; ++i)
        names[size_t(topRow[i])] = french[i];
    names[24] = "EQUALS";
    names[41] = "QUOTE";
    names[50] = "\xC2\xA7";
    names[51] = "\xC2\xA7x";
    names[30] = "Q";
    RyBeginFrame();
    const char* const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(RyKeyNames[topRow[i]], digits[i]) << topRow[i];
    EXPECT_STREQ(RyKeyNames[0], "(empty)");
    EXPECT_STREQ(RyKeyNames[24], "equals");
    EXPECT_STREQ(RyKeyNames[41], "quote");
    EXPECT_STREQ(RyKeyNames[50], "Sec");
    EXPECT_STREQ(RyKeyNames[51], "\xC2\xA7x");
    EXPECT_STREQ(RyKeyNames[30], "Q");
    EXPECT_STREQ(RyKeyNames[31], "UNKNOWN");

    // Same font and layout: the table is left alone.
    RyKeyNameTable[30] = "changed";
    RyKeyNamesUpdate();
    EXPECT_STREQ(RyKeyNames[30], "changed");
    // A new font rebuilds from the store, which is filled once per run.
    static int otherFont;
    RyCurrentFont = &otherFont;
    names[30] = "A";
    RyKeyNamesUpdate();
    EXPECT_STREQ(RyKeyNames[30], "Q");
    RyCurrentFont = nullptr;
}

} // namespace

namespace {

// Each frame the two occluder sets trade places; the one no longer tested is
// emptied for refilling, keeping its records.
TEST_F(FrameStart, OccluderSetsAlternateFrameByFrame)
{
    RyOccluder records[2][4] = {};
    int32_t order[2][4] = {};
    for (int i = 0; i < 2; ++i)
        RyOccluderSets[i] = RyOccluderSet{records[i], order[i], 4, 3, 2, 1, {}, {}};
    RyOccluderTested = &RyOccluderSets[0];
    RyOccluderOther = &RyOccluderSets[1];
    RyOccluderSetsMade = 1;
    RyOcclusionSwitch = 1;
    RyOcclusionTested = 9;
    RyOcclusionCulled = 4;

    ASSERT_EQ(RyBeginFrame(), 1);
    EXPECT_EQ(RyOccluderTested, &RyOccluderSets[1]);
    EXPECT_EQ(RyOccluderOther, &RyOccluderSets[0]);
    const RyOccluderSet& cleared = RyOccluderSets[0];
    EXPECT_EQ(cleared.count, 0);
    EXPECT_EQ(cleared.usable, 0);
    EXPECT_EQ(cleared.prepared, 0);
    EXPECT_EQ(cleared.capacity, 4);
    EXPECT_EQ(cleared.occluders, records[0]);
    EXPECT_EQ(RyOccluderSets[1].count, 3) << "the set now tested is left as it was";
    EXPECT_EQ(RyOcclusionTested, 0);
    EXPECT_EQ(RyOcclusionCulled, 0);

    // With the switch off the sets stay.
    RyInFrameCount = 0;
    RyOcclusionSwitch = 0;
    ASSERT_EQ(RyBeginFrame(), 1);
    EXPECT_EQ(RyOccluderTested, &RyOccluderSets[1]);

    RyOccluderSetsMade = 0;
    RyOcclusionSwitch = 1;
    RyOccluderTested = RyOccluderOther = nullptr;
    RyOccluderSets[0] = RyOccluderSets[1] = RyOccluderSet{};
}

} // namespace
