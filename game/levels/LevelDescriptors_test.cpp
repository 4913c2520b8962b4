#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/LevelTable.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;
void AreaStart(WorldInfo*) { gCalls.push_back("area.start"); }
void LevelStart(WorldInfo*) { gCalls.push_back("level.start"); }
void LevelUpdate(WorldInfo*) { gCalls.push_back("level.update"); }
void AreaEarly(WorldInfo*) { gCalls.push_back("area.early"); }
void LevelEarly(WorldInfo*) { gCalls.push_back("level.early"); }

class LevelDescriptorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        levelText_ = "level_start\ndir d\nfile Tower\nlevel_end\n"
                     "level_start\ndir d\nfile hall\ndont_use_bank\nlevel_end\n"
                     "level_start\ndir d\nfile other\nlevel_end\n";
        RyParser* p = RyParOpenMem("levels.txt", levelText_.data(), static_cast<uint32_t>(levelText_.size()));
        uint8_t* cursor = levelArena_.data();
        gLevels = LevelTable_Read(p, &cursor, levelArena_.data() + levelArena_.size(), 420, &gLevelCount, nullptr);
        RyParCloseFile(p);
        areaText_ = "area_start\ndir d\nfile Hub1\nhub_area\nlevel tower\nlevel hall\narea_end\n"
                    "area_start\ndir d\nfile Bank\nlevel other\nlevel hall\narea_end\n";
        p = RyParOpenMem("areas.txt", areaText_.data(), static_cast<uint32_t>(areaText_.size()));
        cursor = areaArena_.data();
        gAreas = AreaTable_Read(p, &cursor, areaArena_.data() + areaArena_.size(), 72, &gAreaCount);
        RyParCloseFile(p);
        ASSERT_EQ(gLevelCount, 3);
        ASSERT_EQ(gAreaCount, 2);
        gAreas[1].flags |= kAreaBank;
        gCalls.clear();
    }
    void TearDown() override
    {
        gLevels = nullptr;
        gLevelCount = 0;
        gTitlesLevel = nullptr;
        gAreas = nullptr;
        gAreaCount = 0;
    }
    std::string levelText_, areaText_;
    std::vector<uint8_t> levelArena_ = std::vector<uint8_t>(sizeof(LevelRecord) * 4 + 16);
    std::vector<uint8_t> areaArena_ = std::vector<uint8_t>(sizeof(AreaRecord) * 3 + 16);
};

TEST_F(LevelDescriptorsTest, RowsBindByNameAndCallAreaFirst)
{
    static LevelRecord* tower = nullptr;
    static LevelRecord* missing = reinterpret_cast<LevelRecord*>(1);
    static LevelRecord* bound = nullptr;
    static AreaRecord* hub = nullptr;
    tower = nullptr;
    missing = nullptr;
    bound = &gLevels[2];
    hub = nullptr;
    const LevelDescriptor levels[] = {
        {"TOWER", reinterpret_cast<void**>(&tower), {nullptr, LevelStart, nullptr, LevelUpdate, nullptr, nullptr, LevelEarly}},
        {"nowhere", reinterpret_cast<void**>(&missing), {LevelStart}},
        {"hall", reinterpret_cast<void**>(&bound), {nullptr, LevelStart}},
        {"other", nullptr, {nullptr, LevelStart}},
        {nullptr, nullptr, {}},
    };
    gLevels[0].callbacks[kSlotUpdate] = AreaStart; // replaced by the row
    gLevels[0].callbacks[kSlotExit] = AreaStart;   // kept: the row's slot is null
    LevelTable_BindDescriptors(levels);
    EXPECT_EQ(tower, &gLevels[0]);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(bound, &gLevels[2]); // already bound: skipped
    EXPECT_EQ(gLevels[1].callbacks[kSlotStart], nullptr);
    EXPECT_EQ(gLevels[2].callbacks[kSlotStart], nullptr);
    EXPECT_EQ(gLevels[0].callbacks[kSlotUpdate], LevelUpdate);
    EXPECT_EQ(gLevels[0].callbacks[kSlotExit], AreaStart);

    const LevelDescriptor areas[] = {
        {"hub1", reinterpret_cast<void**>(&hub), {nullptr, AreaStart, nullptr, nullptr, nullptr, nullptr, AreaEarly}},
        {nullptr, nullptr, {}},
    };
    AreaTable_BindDescriptors(areas);
    EXPECT_EQ(hub, &gAreas[0]);
    EXPECT_TRUE(gLevels[0].flags & kLevelHub);
    EXPECT_TRUE(gLevels[1].flags & kLevelHub);
    EXPECT_FALSE(gLevels[2].flags & kLevelHub);
    EXPECT_TRUE(gLevels[2].flags2 & kLevel2UseBank);
    EXPECT_FALSE(gLevels[1].flags2 & kLevel2UseBank);

    WorldInfo world;
    world.level = &gLevels[0];
    world.area = &gAreas[0];
    LevelDescriptors_Call(&world, kSlotStart);
    LevelDescriptors_Call(&world, kSlotBeginPlay);
    LevelDescriptors_Call(&world, 99);
    Area_CallHook6(&world);
    Level_CallHook6(&world);
    Area_CallHook4(&world);
    world.area = nullptr;
    LevelDescriptors_Call(&world, kSlotStart);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"area.start", "level.start", "area.early", "level.early",
                                                 "level.start"}));
}

TEST_F(LevelDescriptorsTest, EmptyTablesAndTheBuiltInRow)
{
    static LevelRecord* tower = reinterpret_cast<LevelRecord*>(&gCalls);
    tower = nullptr;
    LevelTable_BindDescriptors(kBuiltInLevelDescriptors);
    LevelTable_BindDescriptors(nullptr);
    const LevelDescriptor rows[] = {{"tower", reinterpret_cast<void**>(&tower), {}}, {nullptr, nullptr, {}}};
    gLevelCount = 0;
    LevelTable_BindDescriptors(rows);
    EXPECT_EQ(tower, nullptr);
    gLevelCount = 3;
    LevelTable_BindDescriptors(rows);
    EXPECT_EQ(tower, &gLevels[0]);
}

} // namespace
