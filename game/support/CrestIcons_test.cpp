#include "game/support/CrestIcons.h"

#include "game/levels/GameWorld.h"
#include "game/support/SaveData.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

std::vector<int32_t> gDrawn;
std::string gPrinted;

class CrestIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gCrests;
        savedStatus_ = gLevelStatus;
        savedAreas_ = gAreas;
        savedAreaCount_ = gAreaCount;
        savedSave_ = gSaveData.areas;
        gCrests = CrestServices{};
        gLevelStatus = LevelStatus{};
        gCrests.crestObjects[0] = 100;
        gCrests.crestObjects[1] = 110;
        gCrests.crestObjects[2] = 120;
        gCrests.crestObjects[3] = 130;
        gCrests.drawObject = [](int32_t object, float, float, float, float) { gDrawn.push_back(object); };
        gCrests.print = [](const char* text, float, float, float, const uint8_t*, int32_t alpha) {
            EXPECT_EQ(alpha, 128);
            gPrinted = text;
        };
        gDrawn.clear();
        gPrinted.clear();
        gSaveData.areas = saveAreas_;
        gAreas = areas_;
        gAreaCount = 3;
    }
    void TearDown() override
    {
        gCrests = saved_;
        gLevelStatus = savedStatus_;
        gAreas = savedAreas_;
        gAreaCount = savedAreaCount_;
        gSaveData.areas = savedSave_;
    }
    uint8_t& Crests(int area) { return saveAreas_[area * SaveLayout::kAreaEntryBytes + 10]; }
    bool Drew(int32_t object) { return std::find(gDrawn.begin(), gDrawn.end(), object) != gDrawn.end(); }

    CrestServices saved_;
    LevelStatus savedStatus_;
    AreaRecord* savedAreas_ = nullptr;
    int32_t savedAreaCount_ = 0;
    uint8_t* savedSave_ = nullptr;
    uint8_t saveAreas_[SaveLayout::kAreaEntryBytes * 4] = {};
    AreaRecord areas_[3];
    WorldInfo world_;
};

TEST_F(CrestIcons, ScreenSlotsOfTheFourKinds)
{
    float at[3];
    ASSERT_TRUE(Crest_ScreenTarget(12, at));
    EXPECT_FLOAT_EQ(at[0], 0.68f);
    EXPECT_FLOAT_EQ(at[1], -0.665f);
    EXPECT_FLOAT_EQ(at[2], 1.0f);
    ASSERT_TRUE(Crest_ScreenTarget(14, at));
    EXPECT_FLOAT_EQ(at[0], 0.7f);
    EXPECT_FLOAT_EQ(at[1], -0.645f);
    EXPECT_FALSE(Crest_ScreenTarget(11, at));
    EXPECT_FALSE(Crest_ScreenTarget(16, at));
}

TEST_F(CrestIcons, OneAreaDrawsTheEmblemOnlyWithAllFour)
{
    Crests(1) = 0x07;
    Crest_DrawCounter(&world_, 1, 1.0f, 1.0f);
    EXPECT_FALSE(Drew(kCrestEmblemObject));
    EXPECT_TRUE(Drew(131)); // crest D's empty slot
    gDrawn.clear();
    gLevelStatus.flags = 1u << 4; // crest D found in this level
    Crest_DrawCounter(&world_, 1, 1.0f, 1.0f);
    EXPECT_TRUE(Drew(kCrestEmblemObject));
    gDrawn.clear();
    Crest_DrawCounter(&world_, 1, 0.0f, 1.0f); // slid out: nothing drawn
    EXPECT_TRUE(gDrawn.empty());
}

TEST_F(CrestIcons, OverviewCountsTrueHeroAreas)
{
    Crests(0) = 0x0F;
    Crest_DrawCounter(&world_, -1, 1.0f, 1.0f);
    EXPECT_EQ(gPrinted, "0/0");
    areas_[0].flags = kAreaTrueHero;
    areas_[1].flags = kAreaTrueHero;
    areas_[2].flags = kAreaTrueHero | kAreaHub; // not counted in the total
    Crests(2) = 0x0F;
    Crest_DrawCounter(&world_, -1, 1.0f, 1.0f);
    EXPECT_EQ(gPrinted, "1/2");
    gCrests.debugTotals = 1;
    Crest_DrawCounter(&world_, -1, 1.0f, 1.0f);
    EXPECT_EQ(gPrinted, "1/24");
}

TEST_F(CrestIcons, TokensInTrueHeroAreasWaitInTheLevel)
{
    uint8_t unlocked[4] = {};
    gCrests.unlockedCharacters = unlocked;
    gCrests.unlockedBytes = 4;
    static int pushed = 0;
    pushed = 0;
    gCrests.pushStatusScreen = [] { ++pushed; };
    areas_[0].flags = kAreaTrueHero;
    world_.area = &areas_[0];
    TokenPickup_Collect(&world_, 9);
    EXPECT_EQ(gLevelStatus.count, 1);
    EXPECT_EQ(gLevelStatus.characters[0], 9);
    EXPECT_EQ(gCrests.pendingToken, 0);
    EXPECT_EQ(unlocked[1], 0);
    EXPECT_EQ(pushed, 0);
    world_.area = &areas_[1];
    TokenPickup_Collect(&world_, 9);
    EXPECT_EQ(unlocked[1], 1u << 1);
    EXPECT_EQ(gCrests.pendingToken, 9);
    EXPECT_EQ(gCrests.pendingStatusPage, 37);
    EXPECT_EQ(pushed, 1);
    TokenPickup_Collect(&world_, 200); // past the bit set: nothing written
    EXPECT_EQ(gCrests.pendingToken, 200);
}

TEST_F(CrestIcons, KindsSeventeenAndEighteenWaitForNoAreaHistory)
{
    EXPECT_EQ(Pickup_KindAllowed(nullptr, 17), 1);
    gCrests.currentAreaHistory = [] { return 3; };
    EXPECT_EQ(Pickup_KindAllowed(nullptr, 17), 0);
    EXPECT_EQ(Pickup_KindAllowed(nullptr, 18), 0);
    EXPECT_EQ(Pickup_KindAllowed(nullptr, 12), 1);
}

} // namespace
