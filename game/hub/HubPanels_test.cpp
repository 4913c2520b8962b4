#include "game/hub/HubPanels.h"

#include "game/app/KuboGameFramework.h"
#include "game/app/LoadedThingsTestSupport_test.h"
#include "game/hud/PanelPrintsTestSupport_test.h"
#include "game/displays/LevelSelectMap.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Per year, how many of its six slots are complete.
int gDone[kHubYears] = {};

// The save record of an area: bit 21 of its third word marks the story complete. Area a is
// the level a, the year a / 6's slot a % 6.
uint8_t gRecord[16];
const uint8_t* AreaRecordOf(int32_t area)
{
    std::memset(gRecord, 0, sizeof gRecord);
    if (area % 6 < gDone[area / 6])
        gRecord[10] = 0x20;
    return gRecord;
}
const AreaSaveSource kSaves = {AreaRecordOf, nullptr};

// The level-select map's table, six story entries a year, with the level table and the
// area saves behind it.
class HubPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(savedEntries_, gLevelMapEntries, sizeof savedEntries_);
        std::memcpy(savedStarts_, gLevelMapYearStart, sizeof savedStarts_);
        savedLevels_ = gLevels, savedLevelCount_ = gLevelCount;
        for (int32_t y = 0; y < kHubYears; ++y) {
            for (int32_t i = 0; i < kHubYearSlots; ++i) {
                const int32_t n = y * kHubYearSlots + i;
                LevelMapEntry& e = gLevelMapEntries[n];
                e = LevelMapEntry{};
                e.kind = 0;
                e.year = int8_t(y + 1);
                e.levelIndex = int16_t(n);
                levels_[n].areaIndex = uint8_t(n);
            }
            gLevelMapYearStart[y] = &gLevelMapEntries[y * kHubYearSlots];
        }
        gLevelMapEntries[kLevelMapEntries - 1] = LevelMapEntry{};
        gLevelMapEntries[kLevelMapEntries - 1].kind = kLevelMapBonus;
        gLevels = levels_, gLevelCount = kHubYears * kHubYearSlots;
        AreaSaves_SetSource(&kSaves);
    }
    void TearDown() override
    {
        std::memcpy(gLevelMapEntries, savedEntries_, sizeof savedEntries_);
        std::memcpy(gLevelMapYearStart, savedStarts_, sizeof savedStarts_);
        gLevels = savedLevels_, gLevelCount = savedLevelCount_;
        AreaSaves_SetSource(nullptr);
        memset(gDone, 0, sizeof gDone);
    }
    LevelRecord levels_[kHubYears * kHubYearSlots];
    LevelMapEntry savedEntries_[kLevelMapEntries];
    LevelMapEntry* savedStarts_[kLevelMapYears] = {};
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedLevelCount_ = 0;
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
};

class HubCounterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedScale_ = gHubCounterScale;
        savedFramework_ = gGameFramework;
        savedTotalTime_ = gKuboGameFramework.frame.totalTime;
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.totalTime = 0.0f;
    }
    void TearDown() override
    {
        gGameFramework = savedFramework_;
        gKuboGameFramework.frame.totalTime = savedTotalTime_;
        gHubCounterScale = savedScale_;
        gHubAlternateIcon = 0;
        gHubCounterIcon = kHubIconCollectable;
    }
    // The last counter text the real printer drew, where it was asked for: a box of the line factor.
    CounterDraw Last() const
    {
        const std::vector<hudtest::Printed> all = prints_.Asked(0, true, kHubLineFactor, 0);
        if (all.empty())
            return {};
        const hudtest::Printed& p = all.back();
        return {p.text, p.x, p.y, p.horizontal, p.scale, p.r, p.g, p.b, p.a};
    }
    hudtest::PanelPrints prints_;
    // The gold brick, the one HUD icon object that is a loaded thing: its draws are read back.
    game::test::LoadedThings<1> brick_{{kHubGoldBrickSpecial}};
    GameFramework* savedFramework_ = nullptr;
    float savedTotalTime_ = 0.0f;
    float savedScale_ = 1.0f;
};

TEST_F(HubCounterTest, TextInTheCounterColourWithTheIconTurningAboveIt)
{
    gKuboGameFramework.frame.totalTime = 5.0f; // a quarter turn into the 4 s spin
    gHubCounterScale = 2.0f;
    gHubCounterIcon = kHubIconGoldBrick;
    HubPanel_DrawCounter(3, 10, 0.2f, -0.595f, 0.5f);
    CounterDraw d = Last();
    EXPECT_EQ(d.text, "3/10");
    EXPECT_NEAR(d.x, 0.2f, 1e-4f);
    EXPECT_NEAR(d.y, -0.595f, 1e-4f);
    EXPECT_NEAR(d.sx, 1.0f, 1e-4f);
    EXPECT_NEAR(d.sy, 0.5f, 1e-4f);
    EXPECT_EQ(d.r, 255);
    EXPECT_EQ(d.g, 0);
    EXPECT_EQ(d.b, 127);
    EXPECT_EQ(d.alpha, 64);
    // The icon above the text, growing with the fade; the icon draw keeps no turn of its own.
    std::vector<game::test::ThingDraw> icons = brick_.Draws();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_FLOAT_EQ(icons[0].x, 0.2f);
    EXPECT_FLOAT_EQ(icons[0].y, -0.595f + 0.13f);
    EXPECT_NEAR(icons[0].scale, std::sin(0.5f * 1.5707964f) * 0.25f, 1e-4f);
    EXPECT_NEAR(icons[0].alpha, 0.5f, 1e-6f);
    EXPECT_EQ(gHubCounterIcon, kHubIconCollectable) << "the call resets the next counter's icon";

    // The collectable icon is the world's icon data, which nothing loads: nothing drawn.
    brick_.Clear();
    gKuboGameFramework.frame.totalTime = 4.5f;
    HubPanel_DrawCounter(1, 1, 0.0f, 0.0f, 1.0f);
    d = Last();
    EXPECT_EQ(d.text, "$");
    EXPECT_EQ(d.alpha, 128);
    EXPECT_TRUE(brick_.Draws().empty());
    HubPanel_DrawCounter(0, 1, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(Last().text, "X");
}

// A hub line's line factor is its box's width: a line wider than it wraps onto lines of its own, the
// same line in a wider box stays whole, and either box comes back where it was asked for.
TEST(HubPanelPrint, ALineWiderThanItsLineFactorWraps)
{
    hudtest::PanelPrints prints;
    HubPanel_Print("Free Play", 0.9f, 0.2f, 0.45f, 0.45f, 255, 255, 255, 128, 0.4f);
    EXPECT_EQ(prints.Texts(), (std::vector<std::string>{"Free", "Play"}));
    std::vector<hudtest::Printed> boxes = prints.Asked(0, true, 0.4f, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Free Play");
    EXPECT_NEAR(boxes[0].x, 0.9f, 1e-4f);
    EXPECT_NEAR(boxes[0].y, 0.2f, 1e-4f);
    EXPECT_NEAR(boxes[0].scale, 0.45f, 1e-4f);
    prints.Clear();
    HubPanel_Print("Free Play", 0.9f, 0.2f, 0.45f, 0.45f, 255, 255, 255, 128, kHubLineFactor);
    EXPECT_EQ(prints.Texts(), (std::vector<std::string>{"Free Play"}));
    boxes = prints.Asked(0, true, kHubLineFactor, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].x, 0.9f, 1e-4f);
    EXPECT_NEAR(boxes[0].y, 0.2f, 1e-4f);
}

TEST_F(HubCounterTest, TheAlternateIconIsTakenOnce)
{
    // The alternate icon stands in for the counter's own (the gold brick here) for one call.
    gHubAlternateIcon = 1;
    gHubCounterIcon = kHubIconGoldBrick;
    HubPanel_DrawCounter(4, 10, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(brick_.Draws().empty()) << "the alternate icon, not the brick";
    EXPECT_EQ(gHubAlternateIcon, 0);
    gHubCounterIcon = kHubIconGoldBrick;
    HubPanel_DrawCounter(4, 10, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(brick_.Drawn(), (std::vector<int32_t>{kHubGoldBrickSpecial}));
}

// The year table is the level-select map's: a year counts the story areas of
// its entries' levels that the save marks complete.
TEST(HubYearTable, AYearCountsTheSavedStoryOfItsMapEntries)
{
    static uint8_t saves[3][20] = {};
    std::memset(saves, 0, sizeof saves);
    static const AreaSaveSource kSaves = {
        [](int32_t area) -> const uint8_t* { return area >= 0 && area < 3 ? saves[area] : nullptr; }, nullptr};
    const auto complete = [](int32_t area) { saves[area][10] |= 0x20; }; // bit 21 of word 2
    AreaSaves_SetSource(&kSaves);
    LevelRecord levels[3];
    for (int32_t i = 0; i < 3; ++i)
        levels[i].areaIndex = uint8_t(i);
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedCount = gLevelCount;
    gLevels = levels;
    gLevelCount = 3;
    LevelMapEntry savedEntries[kLevelMapEntries];
    std::memcpy(savedEntries, gLevelMapEntries, sizeof savedEntries);
    LevelMapEntry* savedStarts[kLevelMapYears];
    std::memcpy(savedStarts, gLevelMapYearStart, sizeof savedStarts);
    // Year 1: six entries, the first two on levels 0 and 1, the rest without a level.
    for (int32_t i = 0; i < kLevelMapEntries; ++i) {
        gLevelMapEntries[i].year = int8_t(i < 6 ? 1 : 2);
        gLevelMapEntries[i].kind = 0;
        gLevelMapEntries[i].levelIndex = -1;
    }
    gLevelMapEntries[0].levelIndex = 0;
    gLevelMapEntries[1].levelIndex = 1;
    gLevelMapEntries[6].levelIndex = 2;
    std::memset(gLevelMapYearStart, 0, sizeof gLevelMapYearStart);
    gLevelMapYearStart[0] = &gLevelMapEntries[0];
    gLevelMapYearStart[1] = &gLevelMapEntries[6];

    EXPECT_EQ(Hub_GetYearCompletion(0), 0) << "nothing done";
    complete(0);
    EXPECT_EQ(Hub_GetYearCompletion(0), -1) << "partly done";
    EXPECT_EQ(Hub_GetYearCompletion(1), 0) << "the next year's level is another area";
    EXPECT_EQ(Hub_GetYearCompletion(2), 0) << "a year without a table";
    complete(2);
    EXPECT_EQ(Hub_GetYearCompletion(1), -1);
    EXPECT_EQ(Hub_GetNextYear(), -1) << "the first year is partly done";

    std::memcpy(gLevelMapEntries, savedEntries, sizeof savedEntries);
    std::memcpy(gLevelMapYearStart, savedStarts, sizeof savedStarts);
    gLevels = savedLevels;
    gLevelCount = savedCount;
    AreaSaves_SetSource(nullptr);
}

} // namespace
