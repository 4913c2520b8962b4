/*
 * Checks the world map decision and the builder theme lookup by pointing the game's global level
 * and area tables at small fixture arrays. The fixture saves the globals before replacing them and
 * puts them back afterwards, so other tests in the same process keep their state. The baseline is
 * level 0 current, level 1 last, level 3 as titles level and game mode 1; a test then changes one
 * condition at a time and undoes it before the next check.
 */
#include "game/levels/WorldMapChoice.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "gameapi/framework/FrameworkGlobals.h"

#include <gtest/gtest.h>

namespace {

class WorldMapChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedAreas_ = gAreas;
        savedAreaCount_ = gAreaCount;
        savedLevels_ = gLevels;
        savedLevelCount_ = gLevelCount;
        savedCurrent_ = gCurrentLevelIndex;
        savedFlow_ = gLevelFlow;
        savedTitles_ = gTitlesLevel;
        // Built only when no instance exists; builtThing_ makes TearDown destroy just what this
        // fixture created.
        if (!KuboGameThing_Instance()) {
            GameThingGlobals_Initialise(1, 0xFFFF);
            builtThing_ = true;
        }
        ASSERT_NE(KuboGameThing_Instance(), nullptr);
        savedMode_ = KuboGameThing_Instance()->mode;
        for (int32_t i = 0; i < 8; ++i)
            areas_[i].flags = 0;
        gAreas = areas_;
        gAreaCount = 8;
        for (int16_t i = 0; i < 4; ++i)
            levels_[i].index = i;
        // The level table's: the current level, the last one and the titles level.
        gLevels = levels_;
        gLevelCount = 4;
        gCurrentLevelIndex = 0;
        gLevelFlow.lastLevel = 1;
        // Being inside levels_, the excluded level can be reached through either index: setting
        // lastLevel or gCurrentLevelIndex to 3 selects it.
        gTitlesLevel = &levels_[3];
        KuboGameThing_Instance()->mode = 1;
    }
    void TearDown() override
    {
        gAreas = savedAreas_;
        gAreaCount = savedAreaCount_;
        gLevels = savedLevels_;
        gLevelCount = savedLevelCount_;
        gCurrentLevelIndex = savedCurrent_;
        gLevelFlow = savedFlow_;
        gTitlesLevel = savedTitles_;
        gAreaCodeWords[0] = gAreaCodeWords[1] = 0;
        // The mode goes back before the instance may be destroyed below, since it lives inside
        // that instance.
        if (KuboGameThing* thing = KuboGameThing_Instance())
            thing->mode = savedMode_;
        if (builtThing_)
            GameThingGlobals_Destroy();
    }
    AreaRecord areas_[8];
    LevelRecord levels_[4];
    AreaRecord* savedAreas_ = nullptr;
    int32_t savedAreaCount_ = 0;
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedLevelCount_ = 0;
    int32_t savedCurrent_ = 0;
    LevelFlowState savedFlow_;
    LevelRecord* savedTitles_ = nullptr;
    decltype(KuboGameThing::mode) savedMode_{};
    bool builtThing_ = false;
};

TEST_F(WorldMapChoice, TheWorldMapIsWantedUnlessALevelOrItsAreaRefusesIt)
{
    levels_[0].areaIndex = 1;
    levels_[1].areaIndex = 2;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 0), 1);
    KuboGameThing_Instance()->mode = 3;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 0), 0) << "only in game mode 1";
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 1), 1) << "any mode";
    levels_[1].flags = kLevelNoWorldMap;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 1), 0);
    levels_[1].flags = 0;
    areas_[1].flags = kAreaNoWorldMap;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 1), 0) << "the current level's area";
    areas_[1].flags = 0;
    gLevelFlow.lastLevel = 3;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 1), 0) << "the excluded level";
    gLevelFlow.lastLevel = 1;
    gCurrentLevelIndex = 3;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 1), 0) << "the current level excluded";
    gCurrentLevelIndex = 0;
    // Index -1 fails the range check, so the second level is null and the answer is 0 even with
    // anyMode set.
    gLevelFlow.lastLevel = -1;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 1), 0);
}

TEST_F(WorldMapChoice, TwoLevelsOfOneAreaGroupDoNotWantIt)
{
    levels_[0].areaIndex = 7;
    levels_[1].areaIndex = 7;
    // The same-group rule needs word 0 zero and word 1 nonzero. With both levels in group 7 it
    // returns 0, although mode 1 alone would give 1.
    gAreaCodeWords[1] = 1;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 0), 0);
    gAreaCodeWords[0] = 1;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 0), 1) << "the first area word set";
    gAreaCodeWords[0] = 0;
    // Groups 7 and 6 differ, so the result from the game mode stands.
    levels_[1].areaIndex = 6;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 0), 1);
    // No area lists a group byte: a listed-group area keeps its own group.
    areas_[7].flags = kAreaListedGroup;
    EXPECT_EQ(WorldMap_IsWanted(nullptr, 0), 1);
}

// Levels record no builder set, so even a level of a builder area has no map theme.
TEST_F(WorldMapChoice, NoLevelHasABuilderMapTheme)
{
    LevelRecord& l = levels_[2];
    l.areaIndex = 4;
    EXPECT_EQ(Level_GetBuilderTheme(&l), -1);
    areas_[4].flags = kAreaBuilderArea;
    EXPECT_EQ(Level_GetBuilderTheme(&l), -1);
    EXPECT_EQ(Level_GetBuilderTheme(nullptr), -1);
}

} // namespace
