#include "game/levels/WorldMapChoice.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

#include <gtest/gtest.h>

namespace {

WorldMapLevels gIn;
int32_t gSet = -1;

class WorldMapChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gWorldMapServices;
        savedAreas_ = gAreas;
        savedAreaCount_ = gAreaCount;
        gWorldMapServices = WorldMapServices{};
        gWorldMapServices.levels = [](WorldMapLevels* out) { *out = gIn; };
        for (int32_t i = 0; i < 8; ++i)
            areas_[i].flags = 0;
        gAreas = areas_;
        gAreaCount = 8;
        for (int16_t i = 0; i < 4; ++i)
            levels_[i].index = i;
        gIn = WorldMapLevels{};
        gIn.current = &levels_[0];
        gIn.second = &levels_[1];
        gIn.excluded = &levels_[3];
        gIn.gameMode = 1;
    }
    void TearDown() override
    {
        gWorldMapServices = saved_;
        gAreas = savedAreas_;
        gAreaCount = savedAreaCount_;
    }
    WorldMapServices saved_;
    AreaRecord areas_[8];
    LevelRecord levels_[4];
    AreaRecord* savedAreas_ = nullptr;
    int32_t savedAreaCount_ = 0;
};

TEST_F(WorldMapChoice, TheWorldMapIsWantedUnlessALevelOrItsAreaRefusesIt)
{
    levels_[0].areaIndex = 1;
    levels_[1].areaIndex = 2;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 0), 1);
    gIn.gameMode = 3;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 0), 0) << "only in game mode 1";
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 1), 1) << "any mode";
    levels_[1].flags = kLevelNoWorldMap;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 1), 0);
    levels_[1].flags = 0;
    areas_[1].flags = kAreaNoWorldMap;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 1), 0) << "the current level's area";
    areas_[1].flags = 0;
    gIn.second = &levels_[3];
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 1), 0) << "the excluded level";
    gIn.second = nullptr;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 1), 0);
}

TEST_F(WorldMapChoice, TwoLevelsOfOneAreaGroupDoNotWantIt)
{
    levels_[0].areaIndex = 7;
    levels_[1].areaIndex = 7;
    gIn.areaWords[1] = 1;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 0), 0);
    gIn.areaWords[0] = 1;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 0), 1) << "the first area word set";
    gIn.areaWords[0] = 0;
    // An area above 6 with the listed-group flag takes the group of the listing area.
    levels_[1].areaIndex = 6;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 0), 1);
    areas_[7].flags = kAreaListedGroup;
    gWorldMapServices.listedGroup = [](int32_t, int32_t* group) {
        *group = 6;
        return true;
    };
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 0), 0);
}

TEST_F(WorldMapChoice, ABuilderLevelsThemeIsTheFirstThemeWordItsNameHolds)
{
    LevelRecord& l = levels_[2];
    l.areaIndex = 4;
    gSet = 3;
    gWorldMapServices.builderSetOf = [](const LevelRecord*) { return gSet; };
    EXPECT_EQ(Level_GetBuilderTheme(&l), -1) << "not a builder area";
    areas_[4].flags = kAreaBuilderArea;
    EXPECT_EQ(Level_GetBuilderTheme(&l), -1) << "no set table";
    gWorldMapServices.builderSetsLoaded = [] { return true; };
    gWorldMapServices.builderSetTheme = [](int32_t set) { return set == 3 ? 5 : 20; };
    gWorldMapServices.themeName = [](int32_t theme) { return theme == 5 ? "Misty LAKE of the Old Tower" : "x"; };
    EXPECT_EQ(Level_GetBuilderTheme(&l), 4);
    gSet = 2;
    EXPECT_EQ(Level_GetBuilderTheme(&l), -1) << "theme ids above 13 give no name";
    gSet = -1;
    EXPECT_EQ(Level_GetBuilderTheme(&l), -1);
    EXPECT_EQ(Level_GetBuilderTheme(nullptr), -1);
}

} // namespace
