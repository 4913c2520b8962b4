#include "game/levels/LevelSteps.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSteps.h"
#include "game/characters/Players.h"
#include "game/hud/WorldText.h"
#include "game/front-end/FrontEndLevels.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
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

// A coin taken in the frame the level ends leaves its icon flying: the level
// change counts it into the player's pending studs, even when the player's
// character has already gone, and banks them into the total, unless the
// status level is next (it banks them itself) or the level is replayed.
TEST(LevelChangeStepsTest, LeavingALevelCountsTheFlyingStudIconsAndBanksThePendingStuds)
{
    std::vector<uint8_t> buffer(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    uint8_t* cursor = buffer.data();
    uint8_t* end = buffer.data() + buffer.size();
    // Everything the test points elsewhere, given back however it ends.
    struct Restore {
        WorldTextEntry* pool = gWorldTextPool;
        PickupGameState game = gPickupGame;
        PlayerStudRecord records[2] = {gPlayerStudRecords[0], gPlayerStudRecords[1]};
        CharacterInstance* slot = PlayerSlots[0];
        WorldInfo* world = gCurrentWorld;
        LevelRecord* status = gStatusLevel;
        LevelRecord* levels = gLevels;
        int32_t count = gLevelCount, index = gCurrentLevelIndex;
        uint8_t restart = gRestartPending;
        ~Restore()
        {
            gWorldTextPool = pool;
            gPickupGame = game;
            gPlayerStudRecords[0] = records[0];
            gPlayerStudRecords[1] = records[1];
            PlayerSlots[0] = slot;
            gCurrentWorld = world;
            gStatusLevel = status;
            gLevels = levels;
            gLevelCount = count;
            gCurrentLevelIndex = index;
            gRestartPending = restart;
        }
    } restore;

    LevelRecord levels[2];
    levels[0].index = 0;
    levels[1].index = 1;
    gLevels = levels;
    gLevelCount = 2;
    gStatusLevel = &levels[1];
    gCurrentWorld = nullptr;
    auto walker = std::make_unique<CharacterInstance>();
    Pickups_AttachStudRecord(walker.get(), 0);

    struct Case {
        const char* what;
        int32_t next;
        uint8_t restart;
        uint64_t total, pending;
        bool walker; // the player's character still there
    } cases[] = {
        {"back to the hub", 0, 0, 110, 0, true},
        {"back to the hub, the walker already released", 0, 0, 110, 0, false},
        {"the status level next", 1, 0, 100, 10, true},
        {"a replay", 0, 1, 100, 10, false},
    };
    for (const Case& c : cases) {
        PlayerSlots[0] = c.walker ? walker.get() : nullptr;
        cursor = buffer.data();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1) << c.what;
        gPickupGame.sharedStuds = 100;
        gPickupGame.capPending = -1;
        gPlayerStudRecords[0] = PlayerStudRecord{};
        gPlayerStudRecords[1] = PlayerStudRecord{};
        // The goal coin's icon, still on its way to player 0's counter, as the
        // pickups make it.
        WorldTextRequest q;
        q.text = "o"; // the icon's model is not loaded here
        q.user1 = 10;
        q.user2 = 0;
        q.end = Pickups_CountStud;
        ASSERT_NE(WorldText_Add(&q), nullptr) << c.what;
        gCurrentLevelIndex = c.next;
        gRestartPending = c.restart;
        Level_RunEndCallbacks();
        EXPECT_EQ(gPickupGame.sharedStuds, c.total) << c.what;
        EXPECT_EQ(gPlayerStudRecords[0].studs, c.pending) << c.what;
        EXPECT_EQ(gPickupGame.flush, 0) << c.what;
        // Counted once: the icon is gone, and a second change counts nothing more.
        Level_RunEndCallbacks();
        EXPECT_EQ(gPickupGame.sharedStuds + gPlayerStudRecords[0].studs, 110u) << c.what;
    }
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
