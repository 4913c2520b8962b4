#include "game/levels/LevelSteps.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSteps.h"
#include "game/characters/Players.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Flocks.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/LevelTable.h"
#include "game/app/PlayFrame.h"
#include "game/levels/LevelStart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;

template <int Slot> void AreaSlot(WorldInfo*) { gCalls.push_back("area " + std::to_string(Slot)); }
template <int Slot> void LevelSlot(WorldInfo*) { gCalls.push_back("level " + std::to_string(Slot)); }

template <int... Slots> void Fill(LevelCallback* area, LevelCallback* level, std::integer_sequence<int, Slots...>)
{
    ((area[Slots] = AreaSlot<Slots>), ...);
    ((level[Slots] = LevelSlot<Slots>), ...);
}

class LevelStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls.clear();
        Fill(area_.callbacks, level_.callbacks, std::make_integer_sequence<int, 10>{});
        world_.area = &area_;
        world_.level = &level_;
        saved_ = gCurrentWorld;
        gCurrentWorld = &world_;
    }
    void TearDown() override { gCurrentWorld = saved_; }

    std::vector<std::string> Run(void (*step)())
    {
        gCalls.clear();
        step();
        return gCalls;
    }

    AreaRecord area_;
    LevelRecord level_;
    WorldInfo world_;
    WorldInfo* saved_ = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(LevelStepsTest, EachFrameAndExitHookRunsItsOwnSlotAreaBeforeLevel)
{
    EXPECT_EQ(Run(Area_ScriptHook), Calls{"area 3"});
    EXPECT_EQ(Run(Level_ScriptHook), Calls{"level 3"});
    EXPECT_EQ(Run(Area_Step), Calls{"area 4"});
    EXPECT_EQ(Run(Level_Step), Calls{"level 4"});
    EXPECT_EQ(Run(Area_EndHook), Calls{"area 5"});
    EXPECT_EQ(Run(Level_EndHook), Calls{"level 5"});
    EXPECT_EQ(Run(Area_ExitHook), Calls{"area 8"});
    EXPECT_EQ(Run(Level_ExitHook), Calls{"level 8"});

    // The start of play, in the middle of the level start's resets.
    gCalls.clear();
    LevelDescriptors_Call(&world_, kSlotBeginPlay);
    EXPECT_EQ(gCalls, (Calls{"area 2", "level 2"}));

    // Unset slots, a world without an area, and no world at all call nothing.
    area_.callbacks[3] = nullptr;
    EXPECT_TRUE(Run(Area_ScriptHook).empty());
    world_.area = nullptr;
    EXPECT_TRUE(Run(Area_EndHook).empty());
    EXPECT_EQ(Run(Level_EndHook), Calls{"level 5"});
    gCurrentWorld = nullptr;
    EXPECT_TRUE(Run(Level_ExitHook).empty());
    EXPECT_TRUE(Run(Area_Step).empty());
}

TEST(LevelGameStartTest, TheGameStartGivesEveryLevelTwoExtraFlocksOfFiftyBoids)
{
    const uint8_t flocks = Flock_ExtraFlocks();
    const uint16_t boids = Flock_ExtraBoids();
    Flock_SetExtraFlocks(0);
    Flock_SetExtraBoids(0);
    Flock_SetValues();
    EXPECT_EQ(Flock_ExtraFlocks(), 2);
    EXPECT_EQ(Flock_ExtraBoids(), 50);
    Flock_SetExtraFlocks(flocks);
    Flock_SetExtraBoids(boids);
}

std::vector<std::pair<uint32_t, uint8_t>> gEnded;

TEST(LevelChangeStepsTest, LeavingALevelRunsTheEndHandlersTheWorldTextsStillOweWithTheEndingFlagSet)
{
    std::vector<uint8_t> buffer(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    uint8_t* cursor = buffer.data();
    uint8_t* end = buffer.data() + buffer.size();
    WorldTextEntry* savedPool = gWorldTextPool;
    ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
    gEnded.clear();
    auto ended = [](WorldTextEntry* e) { gEnded.push_back({e->user1 | e->user2, gPlayFrame.levelEnding}); };
    struct Case {
        uint8_t inUse;
        uint32_t user1, user2;
        uint8_t category;
        bool handler;
    } cases[] = {
        {1, 11, 0, 0, true},   // owed
        {1, 0, 12, 1, true},   // owed: an owner in the second word, category 1
        {1, 13, 0, 2, true},   // a category past the first two
        {1, 0, 0, 0, true},    // nothing to hand back
        {0, 15, 0, 0, true},   // a free entry
        {1, 16, 0, 0, false},  // no handler
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        WorldTextEntry& e = gWorldTextPool[i];
        e.inUse = cases[i].inUse;
        e.user1 = cases[i].user1;
        e.user2 = cases[i].user2;
        e.category = cases[i].category;
        e.endCallback = cases[i].handler ? +ended : nullptr;
    }
    Level_RunEndCallbacks();
    EXPECT_EQ(gEnded, (std::vector<std::pair<uint32_t, uint8_t>>{{11, 1}, {12, 1}}));
    EXPECT_EQ(gPlayFrame.levelEnding, 0);
    // Without a pool there is nothing to run.
    gWorldTextPool = nullptr;
    gEnded.clear();
    Level_RunEndCallbacks();
    EXPECT_TRUE(gEnded.empty());
    gWorldTextPool = savedPool;
}

TEST(PlayerSlotStepsTest, TheLevelChangeReleasesThePlayersCharactersAndTheAreaPreparationEmptiesAllEightSlots)
{
    CharacterInstance* saved[kMaxPlayers];
    std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), saved);
    const int32_t savedCount = gPlayerCount;

    auto characters = std::make_unique<CharacterInstance[]>(3);
    for (int i = 0; i < 3; ++i)
        characters[i].typeBlock.shield = 5.0f;
    std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
    PlayerSlots[0] = &characters[0];
    PlayerSlots[1] = &characters[1];
    PlayerSlots[2] = &characters[2]; // past the player count
    gPlayerCount = 2;
    Characters_ReleaseForLevelChange();
    EXPECT_EQ(characters[0].typeBlock.shield, 0.0f);
    EXPECT_EQ(characters[1].typeBlock.shield, 0.0f);
    EXPECT_EQ(characters[2].typeBlock.shield, 5.0f);
    // The slots stay; the area preparation empties every one of them.
    EXPECT_EQ(PlayerSlots[1], &characters[1]);
    PlayerSlots[7] = &characters[2];
    Players_ClearSlots();
    for (CharacterInstance* slot : PlayerSlots)
        EXPECT_EQ(slot, nullptr);

    std::copy(std::begin(saved), std::end(saved), PlayerSlots);
    gPlayerCount = savedCount;
}

} // namespace
