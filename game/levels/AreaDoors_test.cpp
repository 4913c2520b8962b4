/*
 * Tests the door lookup and the door bit check on three small areas that stand in for the real
 * area table. Both functions read global state, so the fixture swaps the globals before each test
 * and puts them back afterwards. Each test then sets just the door targets, level lists or save
 * bytes that its case needs.
 */
#include "game/levels/AreaDoors.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/progress/SaveDataTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class AreaDoors : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedAreas_ = gAreas;
        savedCount_ = gAreaCount;
        savedCurrent_ = gCurrentAreaIndex;
        // Only the first three door lists are changed, so only those are saved.
        std::copy(gAreaDoorLists, gAreaDoorLists + 3, savedDoors_);
        for (int32_t a = 0; a < 3; ++a) {
            areas_[a].index = static_cast<uint8_t>(a);
            areas_[a].episodeNumber = 1;
            doors_[a] = AreaDoorList{};
            for (AreaDoor& d : doors_[a].doors)
                d.area = &areas_[a];
        }
        gAreas = areas_;
        gAreaCount = 3;
        // -1 means no current area, which keeps the lookup's second rule out until a test sets
        // one.
        gCurrentAreaIndex = -1;
    }
    void TearDown() override
    {
        gAreas = savedAreas_;
        gAreaCount = savedCount_;
        gCurrentAreaIndex = savedCurrent_;
        std::copy(savedDoors_, savedDoors_ + 3, gAreaDoorLists);
    }
    AreaRecord areas_[3];
    AreaDoorList* doors_ = gAreaDoorLists;
    AreaDoorList savedDoors_[3];
    AreaRecord* savedAreas_ = nullptr;
    int32_t savedCount_ = 0;
    int32_t savedCurrent_ = -1;
};

TEST_F(AreaDoors, TheFirstAreaWithDoorsThatLeadsToTheLevelGivesItsDoor)
{
    doors_[0].doors[3].targetLevel = 12; // door count 0: skipped
    doors_[1].doorCount = 1;
    doors_[1].doors[9].targetLevel = 12; // past the count: still searched
    doors_[2].doorCount = 2;
    doors_[2].doors[0].targetLevel = 12;
    // -7 is neither a door index nor -1, so an untouched out value can be told apart.
    int32_t index = -7;
    EXPECT_EQ(Area_FindDoorToLevel(12, &index), &doors_[1].doors[9]);
    EXPECT_EQ(index, 9);
    index = -7;
    EXPECT_EQ(Area_FindDoorToLevel(-1, &index), nullptr);
    EXPECT_EQ(index, -7) << "a negative level leaves the out value alone";
    EXPECT_EQ(Area_FindDoorToLevel(13, &index), nullptr);
    gAreaCount = 0;
    EXPECT_EQ(Area_FindDoorToLevel(12, &index), nullptr);
}

TEST_F(AreaDoors, FromAnotherAreaOfTheEpisodeADoorToOneOfItsLevelsCounts)
{
    areas_[0].levelCount = 2;
    areas_[0].levels[0] = 4;
    areas_[0].levels[1] = 5;
    doors_[1].doorCount = 1;
    // No door leads to level 30. This one leads to level 5, which area 0 lists, and both areas are
    // in episode 1.
    doors_[1].doors[2].targetLevel = 5;
    int32_t index = -1;
    EXPECT_EQ(Area_FindDoorToLevel(30, &index), nullptr) << "no current area";
    gCurrentAreaIndex = 0;
    EXPECT_EQ(Area_FindDoorToLevel(30, &index), &doors_[1].doors[2]);
    EXPECT_EQ(index, 2);
    areas_[1].episodeNumber = 2;
    EXPECT_EQ(Area_FindDoorToLevel(30, &index), nullptr) << "another episode";
}

TEST_F(AreaDoors, ADoorsBitIsItsIndexInItsAreasDoorBits)
{
    AreaDoor& door = doors_[2].doors[0];
    door.index = 3;
    EXPECT_EQ(Door_IsBitSet(nullptr, &door), 0) << "no save data";
    ScopedSaveData save;
    // The door bits start at byte 14 of entry 2. 0x08 is bit 3, so index 3 reads 1 and index 2
    // reads 0.
    gSaveData.areas[2 * SaveLayout::kAreaEntryBytes + kAreaEntryDoorBits] = 0x08;
    EXPECT_EQ(Door_IsBitSet(nullptr, &door), 1);
    door.index = 2;
    EXPECT_EQ(Door_IsBitSet(nullptr, &door), 0);
    door.index = 255;
    EXPECT_EQ(Door_IsBitSet(nullptr, &door), 0);
    door.index = 3;
    door.area = nullptr;
    EXPECT_EQ(Door_IsBitSet(nullptr, &door), 0);
    EXPECT_EQ(Door_IsBitSet(nullptr, nullptr), 0);
    WorldMap_Idle();
}

} // namespace
