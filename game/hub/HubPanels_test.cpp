#include "game/hub/HubPanels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Per year, how many of its six slots are complete.
int gDone[kHubYears] = {};

class HubPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gHubYearSource.yearSlots = [](int32_t year, int16_t out[kHubYearSlots]) {
            for (int i = 0; i < kHubYearSlots; ++i)
                out[i] = static_cast<int16_t>(year * 10 + i);
            return year >= 0 && year < kHubYears;
        };
        gHubYearSource.storyComplete = [](int16_t level) { return level % 10 < gDone[level / 10]; };
    }
    void TearDown() override
    {
        gHubYearSource = HubYearSource{};
        memset(gDone, 0, sizeof gDone);
    }
};

TEST_F(HubPanelsTest, NextYear)
{
    struct Case {
        int done[kHubYears];
        int next;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 1}, {{6, 0, 0, 0}, 2}, {{6, 6, 6, 0}, 4}, {{6, 6, 6, 6}, 0},
        {{6, 3, 0, 0}, -1}, {{2, 6, 6, 6}, -1}, // partly done first: -1 even with later years complete
        {{6, 0, 6, 6}, 2},
    };
    for (const Case& c : cases) {
        memcpy(gDone, c.done, sizeof gDone);
        EXPECT_EQ(Hub_GetNextYear(), c.next) << c.done[0] << c.done[1] << c.done[2] << c.done[3];
    }
    EXPECT_EQ(Hub_GetYearCompletion(7), 0); // no table
}

TEST_F(HubPanelsTest, CounterTextAndExitLabels)
{
    char t[16];
    Hub_CounterText(t, sizeof t, 1, 1);
    EXPECT_STREQ(t, "$");
    Hub_CounterText(t, sizeof t, 0, 1);
    EXPECT_STREQ(t, "X");
    Hub_CounterText(t, sizeof t, 3, 10);
    EXPECT_STREQ(t, "3/10");
    const char* hub = nullptr;
    const char* exit = nullptr;
    Hub_GetExitTextIds(0x4000u, &hub, &exit);
    EXPECT_STREQ(hub, "HERO_HUB");
    EXPECT_STREQ(exit, "HERO_EXIT_TO_HUB");
    Hub_GetExitTextIds(0x8000u, &hub, nullptr);
    EXPECT_STREQ(hub, "VILLAIN_HUB");
    Hub_GetExitTextIds(0, nullptr, &exit);
    EXPECT_STREQ(exit, "EXIT_TO_HUB");
}

} // namespace
