#include "game/actions/CharActionHitSteps.h"

#include "game/characters/CharEffects.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/HitStepsTestSupport_test.h"
#include "game/characters/Streaks.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/extras/Extras.h"

#include <gtest/gtest.h>

#include <vector>

using hitsteps_test::HitStepTest;

namespace {

TEST_F(HitStepTest, TheStunnedSlideGoesStraightBackOnlyInItsFirstPhase)
{
    CharacterInstance* c = Make(false);
    Enter(c, kActionStunned, 173, 1.0f);
    c->typeBlock.action.velocityZ = 2.0f;
    c->targetYaw = 16384;
    float rates[3] = {};
    EXPECT_EQ(CharAction_StunnedMove(c, 0, nullptr, 0.0f, rates), 1u);
    EXPECT_NEAR(c->desiredVelocity[0], -2.0f, 1e-3f);
    EXPECT_NEAR(c->desiredVelocity[2], 0.0f, 1e-3f);
    c->typeBlock.action.subState = 1;
    CharAction_StunnedMove(c, 0, nullptr, 0.0f, rates);
    EXPECT_FLOAT_EQ(c->desiredVelocity[0], 0.0f);
}

TEST_F(HitStepTest, ATargetedFlightArcsAndArrives)
{
    CharacterInstance* c = Make(false);
    Enter(c, kActionDieTargeted, 5, 0.0f);
    CharActionBlock& a = c->typeBlock.action;
    // End equals start: T = 0, arrival at once.
    a.speed = 2.0f;
    EXPECT_EQ(CharAction_DieTargetedUpdate(c), 1);
    EXPECT_EQ(Kills(), 1) << "it arrives dead";
    EXPECT_EQ(c->hitPoints, 0);
    // 4 units along x at speed 2: 2 s, the arc 1.6 high at 1 s.
    Enter(c, kActionDieTargeted, 5, 0.0f);
    a.point[0] = 4.0f;
    a.speed = 2.0f;
    Game_FrameTime = 1.0f;
    EXPECT_EQ(CharAction_DieTargetedUpdate(c), 1);
    EXPECT_NEAR(c->velocity[0], 2.0f, 1e-4f);
    EXPECT_NEAR(c->velocity[1], 0.4f * 4.0f, 1e-4f);
    EXPECT_EQ(Kills(), 1);
    a.flags |= kHitDelivered;
    a.timer = 0.0f;
    EXPECT_EQ(CharAction_DieTargetedUpdate(c), 0);
    // A player survives the arrival.
    CharacterInstance* p = Make(true);
    Enter(p, kActionDieTargeted, 5, 0.0f);
    p->typeBlock.action.speed = 1.0f;
    CharAction_DieTargetedUpdate(p);
    EXPECT_EQ(p->typeBlock.action.id, -1);
    EXPECT_EQ(Kills(), 1);
}

TEST_F(HitStepTest, WithoutAnAnimationTheTimersNeverAdvance)
{
    for (int16_t action : {kActionTakeHit, kActionStunned, kActionDieAir}) {
        CharacterInstance* c = Make(false);
        Enter(c, action, -1, 0.5f);
        for (int i = 0; i < 100; ++i)
            CharAction_HitStep(c);
        EXPECT_EQ(c->typeBlock.action.id, action);
        EXPECT_FLOAT_EQ(c->typeBlock.action.timer, 0.5f);
    }
    EXPECT_EQ(Kills(), 0);
}

TEST_F(HitStepTest, AStunTurnsIntoItsStunnedAnimationOrEnds)
{
    Anim(183, 1.0f, true);
    CharacterInstance* c = Make(false);
    Enter(c, kActionStunned, 173, 0.25f); // "stun": the model lacks it, the timer still runs
    for (int i = 0; i < 16; ++i)
        CharAction_HitStep(c);
    EXPECT_EQ(c->typeBlock.action.subState, 1);
    EXPECT_EQ(c->typeBlock.action.animation, 183);
    EXPECT_FLOAT_EQ(c->typeBlock.action.timer, 2.25f);
    EXPECT_TRUE(c->actionMarks & (1u << 25));
    CharacterInstance* d = Make(false);
    Enter(d, kActionStunned, 174, 1.0f / 64.0f); // "stun2" without "stunned2"
    CharAction_HitStep(d);
    EXPECT_EQ(d->typeBlock.action.id, -1);
    // The game's name table marks none of its stuns as dying: each without its stunned animation ends, alive.
    for (int16_t stun = kAnimStun + 1; stun < kAnimStun + 10; ++stun) {
        CharacterInstance* e = Make(false);
        Enter(e, kActionStunned, stun, 1.0f / 64.0f);
        CharAction_HitStep(e);
        EXPECT_EQ(e->typeBlock.action.id, -1) << stun;
    }
    EXPECT_EQ(Kills(), 0);
}

TEST_F(HitStepTest, TheDeathDropOfComputerCharacters)
{
    Anim(5, 1.0f);
    // A player killed in DieAir drops nothing.
    CharacterInstance* p = Make(true);
    Enter(p, kActionDieAir, 5, 0.0f);
    p->typeBlock.action.value = 1.0f / 64.0f;
    WoundedPlayer();
    CharAction_HitStep(p);
    EXPECT_EQ(Kills(), 1);
    EXPECT_EQ(drops_.Hearts(), 0);
    EXPECT_EQ(drops_.Value(), 0u);
    // In the type-value mode (a bonus area) a "coinvalue" of 0 still drops the heart the roll gives.
    EnterBonusArea();
    CharacterInstance* c = Make(false);
    Enter(c, kActionDieAir, 5, 0.0f);
    c->typeBlock.action.value = 1.0f / 64.0f;
    CharAction_HitStep(c);
    EXPECT_EQ(drops_.Hearts(), 1);
    EXPECT_EQ(drops_.Value(), 0u);
    // No value and no heart (no wounded player): nothing.
    PlayerSlots[1] = nullptr;
    CharacterInstance* d = Make(false);
    Enter(d, kActionDieAir, 5, 0.0f);
    d->typeBlock.action.value = 1.0f / 64.0f;
    CharAction_HitStep(d);
    EXPECT_EQ(drops_.Hearts(), 1);
    EXPECT_EQ(drops_.Value(), 0u);
    // DieAir lands early on flat ground once 0.5 s have passed.
    CharacterInstance* e = Make(false);
    Enter(e, kActionDieAir, 5, 0.0f);
    e->typeBlock.action.value = 5.0f;
    e->recoilState.savedVelocityY = -1.0f;
    for (int i = 0; i < 32; ++i)
        CharAction_HitStep(e);
    EXPECT_EQ(Kills(), 3);
    CharAction_HitStep(e);
    EXPECT_EQ(Kills(), 4);
}

TEST_F(HitStepTest, InABonusAreaAComputerCharacterDropsItsTypesCoinValue)
{
    // The current area's flag and the type's "coinvalue"; outside a bonus area the character-studs extra.
    Anim(5, 1.0f);
    const ExtrasState savedExtras = gExtras;
    Extras_Init(Extras_GameList());
    const int32_t studs = Extras_FindByName("CHEAT_CHARACTER_STUDS");
    ASSERT_GE(studs, 0);
    Extras_SetOn(gExtras.list[studs].definition, 1);
    AreaRecord& area = EnterBonusArea();
    CharacterParams params;
    params.coinValue = 1230;
    CharListEntry entry;
    entry.params = &params;
    auto die = [&] {
        CharacterInstance* c = Make(false);
        c->entry = &entry;
        Enter(c, kActionDieAir, 5, 0.0f);
        c->typeBlock.action.value = 1.0f / 64.0f;
        CharAction_HitStep(c);
    };
    die();
    EXPECT_EQ(drops_.Value(), 1230u) << "the coin value";
    drops_.Clear();
    area.flags = 0;
    die();
    Extras_SetOn(gExtras.list[studs].definition, 0);
    gExtras = savedExtras;
    EXPECT_EQ(drops_.Value(), 1250u) << "the character studs";
}

} // namespace

// The targeted flight on the real streaks: the start-up's trail step leaves a
// dark ribbon in the flyer's trail 1 behind it, from above its centre down to it.
TEST_F(HitStepTest, ATargetedFlightLeavesARibbonBehind)
{
    const StreakSystem savedStreaks = gStreaks;
    std::vector<uint8_t> pool(sizeof(StreakPoint) * kStreakPoints + sizeof(StreakTrail) * kStreakTrails + 64);
    uint8_t* cursor = pool.data();
    ASSERT_TRUE(Streaks_Init(&cursor, pool.data() + pool.size(), nullptr));
    CharacterInstance* c = Make(false);
    CharacterInstance* const savedPool = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    gCharacterInstances = c; // slot 0 of a pool of one
    gCharacterCount = 1;
    Enter(c, kActionDieTargeted, 5, 0.0f);
    c->typeBlock.action.point[0] = 4.0f;
    c->typeBlock.action.speed = 2.0f;
    Game_FrameTime = 1.0f;
    EXPECT_EQ(CharAction_DieTargetedUpdate(c), 1);
    StreakTrail** handle = Character_TrailHandle(c, 1);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(*handle, nullptr);
    const StreakPoint* p = (*handle)->points;
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->edgeA[1] - p->edgeB[1], 0.15f) << "from 0.15 above the centre down to it";
    EXPECT_LT(p->edgeA[0], c->centre[0]) << "behind the flyer";
    EXPECT_EQ((*handle)->colour, 0xFF40405Au);
    Streaks_Reset();
    *handle = nullptr;
    gCharacterInstances = savedPool;
    gCharacterCount = savedCount;
    gStreaks = savedStreaks;
}
