#include "game/hub/HubPanels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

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

namespace {

struct CounterDraw {
    std::string text;
    float x = 0, y = 0, sx = 0, sy = 0;
    uint8_t r = 0, g = 0, b = 0, alpha = 0;
    int icons = 0, rings = 0;
    bool alternate = false;
    float iconY = 0, iconScale = 0;
    int32_t yaw = 0, tilt = 0, ringA = 0, ringB = 0;
};
CounterDraw* gDraw = nullptr;
float gClock = 0.0f;

class HubCounterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gHubPanelDraw;
        savedScale_ = gHubCounterScale;
        gDraw = &d_;
        gHubPanelDraw.print = [](const char* t, float x, float y, float sx, float sy, uint8_t r, uint8_t g, uint8_t b,
                                 uint8_t a, float) {
            gDraw->text = t;
            gDraw->x = x, gDraw->y = y, gDraw->sx = sx, gDraw->sy = sy;
            gDraw->r = r, gDraw->g = g, gDraw->b = b, gDraw->alpha = a;
        };
        gHubPanelDraw.drawIcon = [](int32_t icon, float, float y, float scale, int32_t yaw, int32_t tilt, float) {
            ++gDraw->icons;
            gDraw->alternate = icon == kHubIconAlternate, gDraw->iconY = y, gDraw->iconScale = scale;
            gDraw->yaw = yaw, gDraw->tilt = tilt;
        };
        gHubPanelDraw.drawRings = [](float, float, float, int32_t a, int32_t b) {
            ++gDraw->rings;
            gDraw->ringA = a, gDraw->ringB = b;
        };
        gHubPanelDraw.clock = [] { return gClock; };
    }
    void TearDown() override
    {
        gHubPanelDraw = saved_;
        gHubCounterScale = savedScale_;
        gHubAlternateIcon = 0;
        gDraw = nullptr;
    }
    CounterDraw d_;
    HubPanelDraw saved_;
    float savedScale_ = 1.0f;
};

TEST_F(HubCounterTest, TextInTheCounterColourWithTheIconTurningAboveIt)
{
    gClock = 5.0f; // a quarter turn into the 4 s spin
    gHubCounterScale = 2.0f;
    HubPanel_DrawCounter(3, 10, 0.2f, -0.595f, 0.5f);
    EXPECT_EQ(d_.text, "3/10");
    EXPECT_FLOAT_EQ(d_.sx, 1.0f);
    EXPECT_FLOAT_EQ(d_.sy, 0.5f);
    EXPECT_EQ(d_.r, 255);
    EXPECT_EQ(d_.g, 0);
    EXPECT_EQ(d_.b, 127);
    EXPECT_EQ(d_.alpha, 64);
    ASSERT_EQ(d_.icons, 1);
    EXPECT_FALSE(d_.alternate);
    EXPECT_FLOAT_EQ(d_.iconY, -0.595f + 0.13f);
    EXPECT_NEAR(d_.iconScale, std::sin(0.5f * 1.5707964f) * 0.25f, 1e-4f);
    EXPECT_EQ(d_.yaw, 16384);
    EXPECT_NEAR(d_.tilt, 0, 2); // sin of half a turn
    EXPECT_EQ(d_.rings, 0);

    gClock = 4.5f; // an eighth: the tilt is at its height
    HubPanel_DrawCounter(1, 1, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(d_.text, "$");
    EXPECT_EQ(d_.alpha, 128);
    EXPECT_EQ(d_.yaw, 8192);
    EXPECT_NEAR(d_.tilt, 1820, 2);
    HubPanel_DrawCounter(0, 1, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(d_.text, "X");
}

TEST_F(HubCounterTest, TheAlternateIconIsTakenOnceWithItsRingsTurningApart)
{
    gClock = 7.5f; // half of the rings' 15 s turn
    gHubAlternateIcon = 1;
    HubPanel_DrawCounter(4, 10, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(d_.alternate);
    ASSERT_EQ(d_.rings, 1);
    EXPECT_EQ(d_.ringA, 32768);
    EXPECT_EQ(d_.ringB, -32768);
    EXPECT_EQ(gHubAlternateIcon, 0);
    HubPanel_DrawCounter(4, 10, 0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(d_.alternate);
    EXPECT_EQ(d_.rings, 1);
}

} // namespace
