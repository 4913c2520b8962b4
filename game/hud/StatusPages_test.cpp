#include "game/hud/StatusPages.h"

#include "game/hud/HudSteps.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusPagesTest, TheRegistrationHandsTheEngineTheGamesPagesAndWords)
{
    StatusPage* const savedTable = gStatusPageTable;
    const StatusConfig savedConfig = gStatusConfig;
    StatusScreen_Register();
    ASSERT_EQ(gStatusPageTable, gGameStatusPages);
    EXPECT_EQ(gStatusConfig.pageData, &gStatusPageData);
    EXPECT_FLOAT_EQ(gStatusConfig.advanceDelay, 2.0f);
    // Of the two records with code 9 the first (variant 6) is found; the
    // table ends at -1 after 16 records.
    StatusPage* nine = StatusScreen_FindPage(gStatusPageTable, 9);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->variant, 6);
    EXPECT_STREQ(nine->guiPage, "status_03");
    EXPECT_EQ(gGameStatusPages[kStatusPageCount].id, -1);
    EXPECT_EQ(StatusScreen_FindPage(gStatusPageTable, 4), nullptr);

    // The begin hook readies the page data and lets the begin go on; the
    // pre-begin hook clears the first word of its record.
    StatusPageData& d = gStatusPageData;
    d.beginWords[0] = 5;
    d.beginValue = 3.0f;
    EXPECT_EQ(StatusPages_Begin(gStatusConfig.pageData), 0);
    EXPECT_EQ(d.beginWords[0], 0);
    EXPECT_FLOAT_EQ(d.beginValue, -1.0f);
    EXPECT_EQ(d.fades[0], 192);
    EXPECT_EQ(d.fades[1], 192);
    int32_t record[2] = {7, 8};
    StatusPages_PreBegin(record);
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(record[1], 8);
    gStatusPageTable = savedTable;
    gStatusConfig = savedConfig;
}

} // namespace
