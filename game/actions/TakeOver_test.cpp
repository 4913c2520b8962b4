#include "game/actions/TakeOver.h"

#include "game/actions/ActionIds.h"
#include "game/actions/ActionSteps.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelStart.h"
#include "game/app/NeighbourSteps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {


class TakeOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWorld_ = gCurrentWorld;
        savedInstances_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
        pool_.resize(12);
        for (size_t i = 0; i < pool_.size(); ++i) {
            pool_[i].index = uint8_t(i);
            pool_[i].playerIndex = -1;
            pool_[i].placementByte = kKeptNone;
            pool_[i].controlFlags = kKeptControlBits;
            pool_[i].typeId = int16_t(20 + i);
        }
        gCharacterInstances = pool_.data();
        gCharacterCount = int32_t(pool_.size());
        for (CharacterInstance*& slot : PlayerSlots)
            slot = nullptr;
        levels_[0].index = 3;
        levels_[1].index = 4;
        world_.level = &levels_[0];
        gCurrentWorld = &world_;
        KeptTakeOvers_Clear();
    }
    void TearDown() override
    {
        KeptTakeOvers_Clear();
        gCurrentWorld = savedWorld_;
        gCharacterInstances = savedInstances_;
        gCharacterCount = savedCount_;
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        gTagSettings = TagSettings{};
        gTagWideSearch = 0;
        gTakeOver = TakeOverState{};
    }
    void EnterLevel(int32_t i) { world_.level = &levels_[i]; }

    std::vector<CharacterInstance> pool_;
    LevelRecord levels_[2];
    WorldInfo world_;
    WorldInfo* savedWorld_ = nullptr;
    CharacterInstance* savedInstances_ = nullptr;
    int32_t savedCount_ = 0;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
};

TEST_F(TakeOverTest, TheLevelStartChoosesTheTagPresetByAreaSwitchAndLevel)
{
    AreaRecord area;
    struct Case {
        uint32_t areaFlags;
        int32_t wideSearch;
        uint32_t levelFlags2;
        int32_t mode;
        float distance;
        uint32_t flags;
    };
    const Case cases[] = {
        {kAreaAnyCharacterTag, 1, kLevel2ShortTagDistance, 3, 1.75f, 0x1E},
        {0, 1, kLevel2ShortTagDistance, 2, 0.0f, 0x0C},
        {0, 0, kLevel2ShortTagDistance, 2, 1.0f, 0x0E},
        {0, 0, 0, 2, 7.5f, 0x0E},
    };
    for (const Case& c : cases) {
        area.flags = c.areaFlags;
        world_.area = &area;
        levels_[0].flags2 = c.levelFlags2;
        gTagWideSearch = c.wideSearch;
        gTagSettings.lastTagger = &pool_[0];
        TakeOver_SetupDisplay(&world_);
        EXPECT_EQ(gTagSettings.mode, c.mode);
        EXPECT_FLOAT_EQ(gTagSettings.distance, c.distance);
        EXPECT_EQ(gTagSettings.flags, c.flags);
        EXPECT_EQ(gTagSettings.lastTagger, nullptr);
    }
    world_.area = nullptr;
}

TEST_F(TakeOverTest, TheTakeOverCodesResetClearsTheLockAndTheSwapRequest)
{
    gTakeOver.releaseLock = 1;
    gTagRequest = {&pool_[0], &pool_[1], 1, 0.5f};
    gTagSettings.lastTagger = &pool_[0];
    gTagSettings.mode = 3;
    TakeOver_Reset();
    EXPECT_EQ(gTakeOver.releaseLock, 0);
    EXPECT_EQ(gTagRequest.first, nullptr);
    EXPECT_EQ(gTagRequest.timer, 0.0f);
    EXPECT_EQ(gTagSettings.lastTagger, nullptr);
    EXPECT_EQ(gTagSettings.mode, 3); // the settings are the level start's own
}

TEST_F(TakeOverTest, OnlyMountsWithBothControlBitsAreKeptOnceEachAndNoNinth)
{
    CharListEntry entry;
    CharacterParams params;
    params.flagWords[kFlagWordA] = 1u << 7; // "dontmove"
    entry.params = &params;
    pool_[0].entry = &entry;
    pool_[1].controlFlags = 1u << 14;
    const char* longName = "a_name_longer_than_fifteen";
    pool_[2].typeName = longName;
    pool_[2].placementByte = 7;
    KeptTakeOvers_Add(&pool_[0]);
    KeptTakeOvers_Add(&pool_[1]);
    KeptTakeOvers_Add(&pool_[2]);
    KeptTakeOvers_Add(&pool_[2]);
    ASSERT_EQ(gKeptTakeOvers.count, 1);
    const KeptTakeOver& r = gKeptTakeOvers.records[0];
    EXPECT_STREQ(r.name, "a_name_longer_t");
    EXPECT_EQ(r.type, 22);
    EXPECT_EQ(r.placement, 7);
    EXPECT_EQ(r.homeLevel, 3);
    EXPECT_EQ(r.currentLevel, 3);

    for (int i = 3; i < 12; ++i)
        KeptTakeOvers_Add(&pool_[size_t(i)]);
    EXPECT_EQ(gKeptTakeOvers.count, kKeptTakeOverCapacity);
    EXPECT_EQ(gKeptTakeOvers.records[7].character, &pool_[9]);

    // A level that forgets take-overs keeps none.
    KeptTakeOvers_Clear();
    levels_[0].flags = kLevelNoKeptTakeOvers;
    KeptTakeOvers_Add(&pool_[3]);
    EXPECT_EQ(gKeptTakeOvers.count, 0);
}

// The snapshot takes the live mount's safe position, yaw, hit points (its
// maximum when at 0) and the level; the save progress keeps no character
// mask, so even a ridden mount keeps no rider slot.
TEST_F(TakeOverTest, TheFramesSnapshotKeepsWhereTheMountIsButNoRider)
{
    CharacterInstance& mount = pool_[1];
    CharacterInstance& rider = pool_[0];
    KeptTakeOvers_Add(&mount);
    const float safe[3] = {1.0f, 2.0f, 3.0f};
    std::memcpy(mount.safePosition, safe, sizeof safe);
    mount.yaw = 0x1234;
    mount.hitPoints = 0;
    mount.maxHitPoints = 4;
    mount.playerIndex = 1;
    mount.typeBlock.controller = &rider;
    for (int16_t action : {int16_t(kActionBeenTakenOver), int16_t(-1)}) {
        rider.typeBlock.action.id = action;
        EnterLevel(1);
        TakeOver_Step();
        const KeptTakeOver& r = gKeptTakeOvers.records[0];
        EXPECT_EQ(r.riderSlot, kKeptNone) << action;
        EXPECT_EQ(r.hitPoints, 4);
        EXPECT_EQ(r.yaw, 0x1234u);
        EXPECT_EQ(r.position[2], 3.0f);
        EXPECT_EQ(r.currentLevel, 4);
        EnterLevel(0);
    }
    // A link that no longer points into the character pool is dropped, not read.
    CharacterInstance gone;
    gKeptTakeOvers.records[0].character = &gone;
    TakeOver_Step();
    EXPECT_EQ(gKeptTakeOvers.records[0].character, nullptr);
}

// Kept mounts made and removed through the real character pool.
class KeptMountsTest : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        Keep(gKeptTakeOvers);
        Keep(gCurrentWorld);
        MakeTypes(28);
        levels_[0].index = 3;
        levels_[1].index = 4;
        world_.level = &levels_[0];
        gCurrentWorld = &world_;
        KeptTakeOvers_Clear();
    }
    void TearDown() override
    {
        KeptTakeOvers_Clear();
        CharacterMakeTest::TearDown();
    }
    CharacterInstance* Mount(int32_t type)
    {
        CharacterInstance* c = Make(type);
        if (c) {
            c->controlFlags = kKeptControlBits;
            c->placementByte = kKeptNone;
        }
        return c;
    }
    int32_t InUse() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            n += (pool->instances[i].stateFlags & kCharInUse) ? 1 : 0;
        return n;
    }
    void EnterLevel(int32_t i) { world_.level = &levels_[i]; }

    LevelRecord levels_[2];
    WorldInfo world_;
};

// A level start keeps this level's live mount; a full restart counts as a level change: the link
// is dropped and the run-time mount made anew where it was last seen.
TEST_F(KeptMountsTest, AFullRestartMakesTheRunTimeMountAnew)
{
    Keep(gLevelStart);
    Keep(gTagSettings);
    CharacterInstance* runTime = Mount(23);
    ASSERT_NE(runTime, nullptr);
    KeptTakeOvers_Add(runTime);
    ASSERT_EQ(gKeptTakeOvers.count, 1);
    KeptTakeOver& r = gKeptTakeOvers.records[0];
    r.position[0] = 6.0f;
    gLevelStart.restartFlags = 0;
    Level_StartReset(1);
    EXPECT_EQ(r.character, runTime);
    gLevelStart.restartFlags = kRestartPlayers | kRestartKeepPlayers;
    Level_StartReset(1);
    ASSERT_NE(r.character, nullptr);
    EXPECT_NE(r.character, runTime);
    EXPECT_EQ(r.character->typeId, 23);
    EXPECT_EQ(r.character->position[0], 6.0f);
}

TEST_F(KeptMountsTest, TheRestoreFindsPlacedMountsMakesRunTimeOnesAndRemovesOnesRiddenAway)
{
    // A placed mount and a run-time mount of level 3, and a mount ridden away from it.
    CharacterInstance* placed = Mount(22);
    CharacterInstance* runTime = Mount(23);
    CharacterInstance* riddenAway = Mount(24);
    ASSERT_TRUE(placed && runTime && riddenAway);
    placed->placementByte = 5;
    KeptTakeOvers_Add(placed);
    KeptTakeOvers_Add(runTime);
    KeptTakeOvers_Add(riddenAway);
    KeptTakeOver* r = gKeptTakeOvers.records;
    r[1].position[0] = 9.0f;
    r[1].hitPoints = 2;
    r[2].currentLevel = 4;

    // Level 3 again, after a change: every link is dropped and found again;
    // the level placed its mount anew.
    placed->placementByte = kKeptNone;
    CharacterInstance* placedAgain = Mount(22);
    ASSERT_NE(placedAgain, nullptr);
    placedAgain->placementByte = 5;
    int32_t before = InUse();
    KeptTakeOvers_Restore(1);
    EXPECT_EQ(r[0].character, placedAgain);
    ASSERT_NE(r[1].character, nullptr);
    EXPECT_NE(r[1].character, runTime) << "made anew";
    EXPECT_EQ(r[1].character->typeId, 23);
    EXPECT_EQ(r[1].character->position[0], 9.0f);
    EXPECT_EQ(r[1].character->hitPoints, 2);
    EXPECT_EQ(r[2].character, nullptr); // in level 4 now: not made here
    EXPECT_EQ(InUse(), before + 1) << "only the run-time mount was made";

    // Level 4 holds only the mount ridden there.
    EnterLevel(1);
    before = InUse();
    KeptTakeOvers_Restore(1);
    ASSERT_NE(r[2].character, nullptr);
    EXPECT_EQ(r[2].character->typeId, 24);
    EXPECT_EQ(InUse(), before + 1);
    EXPECT_EQ(r[0].character, nullptr);
    EXPECT_EQ(r[1].character, nullptr);

    // Without a level change the live mount of this level is kept.
    CharacterInstance* inFour = r[2].character;
    before = InUse();
    KeptTakeOvers_Restore(0);
    EXPECT_EQ(r[2].character, inFour);
    EXPECT_EQ(InUse(), before);

    // A placed mount ridden away from its home level is removed when that
    // level places it again; the run-time one is made again.
    EnterLevel(0);
    r[0].currentLevel = 4;
    placedAgain->hitPoints = 4;
    before = InUse();
    KeptTakeOvers_Restore(1);
    EXPECT_EQ(placedAgain->hitPoints, 0) << "killed";
    EXPECT_EQ(r[0].character, nullptr);
    ASSERT_NE(r[1].character, nullptr);
    EXPECT_EQ(r[1].character->typeId, 23);
    EXPECT_EQ(InUse(), before + 1);
}

} // namespace
