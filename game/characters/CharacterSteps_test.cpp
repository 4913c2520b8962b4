/*
 * Checks the per-frame character steps and the level-change release on small sets of characters.
 * The first fixture swaps a pool of two characters and the game framework into the globals the
 * steps read, so a test sets fields, runs a step and compares. The second builds on the shared
 * level fixture with two players, a mount, a transform record and a two-entry level list, where
 * gCurrentLevelIndex decides whether a take-over survives the release.
 */
#include "game/levels/EffectSlotScope_test.h"
#include "game/characters/CharacterSteps.h"

#include "game/characters/ControlSwap.h"
#include "game/actions/TakeOver.h"
#include "game/actions/Transformations.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/SpecialNames.h"
#include "game/app/KuboGameFramework.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

class CharacterStepsTest : public ::testing::Test {
protected:
    // These initialisers run when the fixture is constructed, before SetUp replaces the globals,
    // so they hold the values TearDown must put back.
    CharacterInstance* savedInstances_ = gCharacterInstances;
    int32_t savedCount_ = gCharacterCount;
    GameFramework* savedFramework_ = gGameFramework;
    int32_t savedPaused_ = gKuboGameFramework.frame.paused;
    WorldInfo* savedWorld_ = gCurrentWorld;
    std::unique_ptr<CharacterInstance[]> pool_{new CharacterInstance[2]};

    void SetUp() override
    {
        gCharacterInstances = pool_.get();
        gCharacterCount = 2;
        gGameFramework = &gKuboGameFramework;
    }
    void TearDown() override
    {
        gCharacterInstances = savedInstances_;
        gCharacterCount = savedCount_;
        gKuboGameFramework.frame.paused = savedPaused_;
        gGameFramework = savedFramework_;
        gCurrentWorld = savedWorld_;
    }
    // Gives both characters values that differ from the cleared state of -1 and 0, so a character
    // the step missed would show up.
    void Strike()
    {
        for (int32_t i = 0; i < 2; ++i) {
            pool_[i].hitLocator = 3;
            pool_[i].strikeHit = 1;
        }
    }
};

TEST_F(CharacterStepsTest, TheFramesStrikeIsClearedUnlessPaused)
{
    Strike();
    gKuboGameFramework.frame.paused = 1;
    Characters_ClearPerFrameBytes();
    EXPECT_EQ(pool_[1].hitLocator, 3);
    EXPECT_EQ(pool_[1].strikeHit, 1);
    gKuboGameFramework.frame.paused = 0;
    Characters_ClearPerFrameBytes();
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pool_[i].hitLocator, -1) << i;
        EXPECT_EQ(pool_[i].strikeHit, 0) << i;
    }
    gCharacterInstances = nullptr;
    Characters_ClearPerFrameBytes(); // no pool: nothing
}

TEST_F(CharacterStepsTest, TheSecondPassPreparesTheShadowsOfActiveCharacters)
{
    for (int32_t i = 0; i < 2; ++i)
        pool_[i].typeBlock.shadowFlags = kCharShadowPointsFound;
    // Both start with the same shadow flag and only the state bits differ, so the result shows
    // that the step passes over a character whose state word is 0.
    pool_[0].stateFlags = kCharStateMask; // active
    pool_[1].stateFlags = 0;
    Characters_PassStep();
    EXPECT_EQ(pool_[0].typeBlock.shadowFlags & kCharShadowPointsFound, 0u);
    EXPECT_EQ(pool_[1].typeBlock.shadowFlags & kCharShadowPointsFound, kCharShadowPointsFound);
}

TEST_F(CharacterStepsTest, TheFirstLevelObjectsByteIsClearedEachFrame)
{
    // Two handles, to show that only the first is cleared. The later calls, with no handle array
    // and then with no world, have no result to compare: they must simply return.
    SpecialHandle handles[2];
    handles[0].resolved = 1;
    handles[1].resolved = 1;
    WorldInfo world;
    world.specialHandles = handles;
    gCurrentWorld = &world;
    LevelObjects_ClearFirstByte();
    EXPECT_EQ(handles[0].resolved, 0);
    EXPECT_EQ(handles[1].resolved, 1);
    world.specialHandles = nullptr;
    LevelObjects_ClearFirstByte();
    gCurrentWorld = nullptr;
    LevelObjects_ClearFirstByte();
}

// The level change on a level's characters: two players, the first riding a
// mount and turned by a take-over into type 2 (its own type 1).
class LevelChangeReleaseTest : public chartest::CharacterLevelTest {
protected:
    // Entry 0 keeps its default flags and entry 1 gets kLevelNoKeptTakeOvers, so a test picks
    // keeping or forgetting by setting gCurrentLevelIndex to 0 or 1.
    LevelRecord levels_[2];
    CharacterInstance* rider_ = nullptr;
    CharacterInstance* mount_ = nullptr;
    CharacterInstance* other_ = nullptr;

    // Where the change effects started.
    std::vector<std::array<float, 3>> Effects() const { return changeEffect_->Started(); }
    std::unique_ptr<game::test::EffectSlotScope> changeEffect_;
    std::unique_ptr<chartypes::test::RecordTableScope> recordTable_;
    // The loaded records of the four types: a type change finds them by type id.
    static std::array<CharRecord, 4>& Records()
    {
        // Static, so the addresses handed to the record table stay valid beyond any one fixture
        // object; SetUp writes the ids anew each time.
        static std::array<CharRecord, 4> records;
        return records;
    }

    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gLevels);
        Keep(gLevelCount);
        Keep(gCurrentLevelIndex);
        Keep(gPlayerCount);
        Keep(gTransformRecords[0]);
        levels_[1].flags = kLevelNoKeptTakeOvers;
        gLevels = levels_;
        gLevelCount = 2;
        gPlayerCount = 2;
        changeEffect_ = std::make_unique<game::test::EffectSlotScope>(64);
        ASSERT_TRUE(changeEffect_->ok());
        for (int32_t i = 0; i < 4; ++i)
            Records()[size_t(i)].id = int16_t(i);
        recordTable_ = std::make_unique<chartypes::test::RecordTableScope>(
            4, std::initializer_list<CharRecord*>{&Records()[0], &Records()[1], &Records()[2], &Records()[3]});

        rider_ = Take();
        mount_ = Take();
        other_ = Take();
        // All three start with entry 0 although the rider's own type is 1, so finding &entries[1]
        // on the rider later shows that the change back set the entry too.
        for (CharacterInstance* c : {rider_, mount_, other_})
            c->entry = &entries[0];
        rider_->stateFlags |= kCharPlayerControlled;
        other_->stateFlags |= kCharPlayerControlled;
        rider_->riding = 1;
        rider_->typeBlock.controller = mount_;
        // The parts of the take-over must agree: typeId 2 equals the record's targetType, and
        // transformRecord 0 names that record. A transformRecord of 0 or more is enough for the
        // release to treat the form as taken over, and ownType 1 is the type to return to.
        rider_->typeId = 2;
        rider_->transformRecord = 0;
        gTransformRecords[0] = TransformRecord{};
        gTransformRecords[0].targetType = 2;
        gTransformRecords[0].ownType = 1;
        gTransformRecords[0].inUse = 1;
        const float at[3] = {1.0f, 0.0f, 1.0f};
        Character_SetPosition(mount_, at);
        Character_UpdateCentrePoint(mount_);
        PlayerSlots[0] = rider_;
        PlayerSlots[1] = other_;
    }
};

TEST_F(LevelChangeReleaseTest, ANextLevelThatForgetsTakeOversTurnsTheTakenOverPlayerBack)
{
    const int16_t mountType = mount_->typeId, otherType = other_->typeId;
    gCurrentLevelIndex = 0; // keeps take-overs
    Characters_ReleaseForLevelChange();
    EXPECT_EQ(rider_->typeId, 2);
    EXPECT_EQ(rider_->transformRecord, 0);
    EXPECT_EQ(gTransformRecords[0].inUse, 1);

    // The first release left the record and the form alone, so the same rider can now go through
    // the forgetting case: index 1 has the flag, record 0 still marks the form as taken over, and
    // the rider goes from type 2 to 1.
    gCurrentLevelIndex = 1;
    Characters_ReleaseForLevelChange();
    EXPECT_EQ(rider_->typeId, 1) << "the taken-over player, back to its own type";
    EXPECT_EQ(rider_->entry, &entries[1]);
    EXPECT_EQ(mount_->typeId, mountType) << "only that player";
    EXPECT_EQ(other_->typeId, otherType);
    EXPECT_EQ(rider_->transformRecord, -1);
    EXPECT_EQ(gTransformRecords[0].inUse, 0);
    // Nothing is left to undo the next time.
    Characters_ReleaseForLevelChange();
    EXPECT_EQ(rider_->typeId, 1);
}

TEST_F(LevelChangeReleaseTest, TheGamesStartPointTakesTheFirstCameraTargetThereInAChangeEffect)
{
    gCurrentLevelIndex = 0;
    Characters_ReleaseForLevelChange();
    EXPECT_TRUE(Effects().empty()) << "no start point named: nobody moves";
    // The full detach of a level change ends the ride.
    EXPECT_EQ(TakeOver_Partner(rider_), nullptr);
    // Taken after the first release, so anything the detach did to the positions is already in
    // these values and the comparison covers the second call alone.
    std::map<CharacterInstance*, std::array<float, 3>> before;
    for (CharacterInstance* c : {rider_, mount_, other_})
        before[c] = {c->centre[0], c->centre[1], c->centre[2]};

    static const float start[3] = {5.0f, 2.0f, -3.0f};
    gCharacterServices.levelChangeStartPoint = []() -> const float* { return start; };
    Characters_ReleaseForLevelChange();
    // The first camera target goes to the start point in a change effect; the others stay.
    CharacterInstance* const target = PlayerFocus1;
    ASSERT_NE(target, nullptr);
    EXPECT_FLOAT_EQ(target->position[0], 5.0f);
    EXPECT_FLOAT_EQ(target->position[1], 2.0f);
    EXPECT_FLOAT_EQ(target->position[2], -3.0f);
    EXPECT_FLOAT_EQ(target->savedPosition[0], 5.0f);
    for (CharacterInstance* c : {rider_, mount_, other_})
        if (c != target) {
            EXPECT_EQ((std::array<float, 3>{c->centre[0], c->centre[1], c->centre[2]}), before[c]);
        }
    // The first effect starts at the old centre, before the teleport; the second starts at the
    // centre worked out again at the start point. The first release started none, so both come
    // from the second call.
    ASSERT_EQ(Effects().size(), 2u);
    EXPECT_EQ(Effects()[0], before[target]);
    EXPECT_EQ(Effects()[1], (std::array<float, 3>{target->centre[0], target->centre[1], target->centre[2]}));
    EXPECT_FLOAT_EQ(Effects()[1][0], 5.0f);

    // The game's own table names no start point.
    EXPECT_EQ(CharacterServices_Defaults().levelChangeStartPoint, nullptr);
}

} // namespace
