#include "game/actions/Combo.h"
#include "game/characters/AttackTargets.h"
#include "game/characters/CharacterPool.h"

#include "game/actions/Bolts.h"
#include "game/characters/CharacterInstance.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSoundsScope_test.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// The combo animations last a second at 30 frames a second: their exit is frame 31.
constexpr float kAnimLength = 1.0f;
constexpr float kExitFrame = 31.0f;

// What the pad was asked to rumble.
struct Rig {
    std::vector<float> rumbles;
};
Rig* gRig = nullptr;

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWorld_ = gBoltWorldServices;
        savedFrame_ = Game_FrameTime;
        savedCharacters_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        gRig = &rig;
        gBoltWorldServices = BoltWorldServices{};
        // The characters made here are the level's pool.
        gCharacterInstances = characters_.get();
        gCharacterCount = 0;
        Game_FrameTime = 1.0f / 60.0f;
        savedRumble_ = gPadRumble;
        gPadRumble = [](RyPadRecord*, float, int32_t, int32_t, float strength) { gRig->rumbles.push_back(strength); };
        c = Make(0.0f, 0.0f);
        c->playerIndex = 0;
        c->stateFlags |= kCharPlayerControlled;
        c->typeBlock.action.id = -1;
        pad.engineRecord = &padRecord;
        c->typeBlock.control = &pad;
        c->record = &model.record; // the type's loaded animations, for the game's own questions
        c->entry = &entry;
        entry.params = &params;
    }
    void TearDown() override
    {
        gBoltWorldServices = savedWorld_;
        gCharacterInstances = savedCharacters_;
        gCharacterCount = savedCount_;
        gPadRumble = savedRumble_;
        Game_FrameTime = savedFrame_;
        gRig = nullptr;
    }
    CharacterInstance* Make(float x, float z)
    {
        EXPECT_LT(gCharacterCount, kPool);
        CharacterInstance* ch = &characters_[gCharacterCount++];
        ch->position[0] = x;
        ch->position[2] = z;
        ch->playerIndex = -1;
        ch->stateFlags |= kCharStateMask; // both presence bits: in play
        return ch;
    }
    // The type's whole set of combo animations from its base.
    void AllAnims(int16_t base)
    {
        for (int16_t i = 0; i <= 6; ++i)
            model.Add(base + i, kAnimLength);
    }
    // The controller stands at the frame that leaves this long to the exit.
    void TimeToExit(float seconds) { c->animation.frame = kExitFrame - seconds * 30.0f; }
    // One frame of the combo with the hit animation playing on the controller.
    void Frame(int32_t pressed = 0, int32_t jump = 0)
    {
        c->animation.current = c->typeBlock.action.animation;
        c->animation.state = 0;
        CharAction_ComboUpdate(c, pressed, 0, jump, 0);
    }
    // Plays the current hit to its end: the combo is then between hits.
    void FinishHit()
    {
        c->animation.events = 1; // the controller reached the exit
        Frame();
        c->animation.events = 0;
    }

    Rig rig;
    CharacterInstance* c = nullptr;
    static constexpr int32_t kPool = 16;
    std::unique_ptr<CharacterInstance[]> characters_{new CharacterInstance[kPool]};
    CharacterInstance* savedCharacters_ = nullptr;
    int32_t savedCount_ = 0;
    actiontest::TypeAnims model;
    CharListEntry entry{};
    CharacterParams params;
    GamePadState pad;
    RyPadRecord padRecord{};
    // The combo's timing sounds on the real sound thing.
    game::test::GameSounds sounds{92};

private:
    PadRumbleEntry savedRumble_ = nullptr;
    BoltWorldServices savedWorld_;
    float savedFrame_ = 0.0f;
};

TEST_F(ComboTest, SetsAlternateWithBothAndStayWithOne)
{
    AllAnims(kAnimCombo1);
    AllAnims(kAnimCombo2);
    std::vector<int16_t> bases;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(CharAction_StartCombo(c));
        bases.push_back(c->comboBaseAnim);
        c->typeBlock.action.id = -1;
    }
    EXPECT_EQ(bases, (std::vector<int16_t>{kAnimCombo2, kAnimCombo1, kAnimCombo2}));

    model.Have({});
    AllAnims(kAnimCombo1);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(CharAction_StartCombo(c));
        EXPECT_EQ(c->comboBaseAnim, kAnimCombo1);
        EXPECT_EQ(c->typeBlock.action.animation, kAnimCombo1);
        c->typeBlock.action.id = -1;
    }
    model.Have({});
    EXPECT_FALSE(CharAction_StartCombo(c)) << "no combo animation at all";
    EXPECT_NE(c->typeBlock.action.id, kActionCombo);
}

TEST_F(ComboTest, EarlyPressesLoseTheWellTimedHitAndALatePressQueuesTheOrdinaryOne)
{
    AllAnims(kAnimCombo1);
    c->comboSetToggle = 1; // set 1 next
    ASSERT_TRUE(CharAction_StartCombo(c));
    TimeToExit(0.5f);
    Frame(1);
    Frame(1);
    EXPECT_EQ(c->hitQueued, 0) << "presses outside the last 0.1 s queue nothing";
    EXPECT_EQ(c->actionMarks2 & kMarkGoodTiming, 0u);
    TimeToExit(0.05f);
    Frame(1);
    EXPECT_EQ(c->hitQueued, 1);
    FinishHit();
    Frame();
    EXPECT_EQ(c->comboHit, 1);
    EXPECT_EQ(c->comboStep, 1);
    EXPECT_EQ(c->typeBlock.action.animation, kAnimCombo1 + 1);
    EXPECT_EQ(rig.rumbles.back(), 0.35f);
    EXPECT_TRUE(sounds.Playing().empty());
}

TEST_F(ComboTest, AWellTimedPressGivesTheVariant)
{
    AllAnims(kAnimCombo1);
    c->comboSetToggle = 1;
    ASSERT_TRUE(CharAction_StartCombo(c));
    TimeToExit(0.05f);
    Frame(1);
    FinishHit();
    Frame();
    EXPECT_EQ(c->comboStep, 2);
    EXPECT_EQ(rig.rumbles.back(), 0.5f);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{92});
    // Without the variant the ordinary step follows.
    model.Remove(kAnimCombo1 + 2);
    c->typeBlock.action.id = -1;
    c->comboSetToggle = 1;
    ASSERT_TRUE(CharAction_StartCombo(c));
    Frame(1);
    FinishHit();
    Frame();
    EXPECT_EQ(c->comboStep, 1);
}

TEST_F(ComboTest, JumpInTheGraceTimeGivesTheComboJumpExceptAfterTheLastHit)
{
    AllAnims(kAnimCombo1);
    model.Add(kAnimComboJump, 0.0f);
    params.jumpSpeed = 7.5f; // the type's
    for (uint8_t hit : {0, 1, 2}) {
        SCOPED_TRACE(int(hit));
        c->typeBlock.action.id = -1;
        c->comboSetToggle = 1;
        ASSERT_TRUE(CharAction_StartCombo(c));
        c->comboHit = hit;
        c->typeBlock.action.flags |= kComboBetweenHits | kComboHitDone;
        c->comboGrace = 0.2f;
        c->animation.current = -1; // nothing plays
        CharAction_ComboUpdate(c, 0, 0, 1, 0);
        if (hit < 2) {
            EXPECT_EQ(c->typeBlock.action.id, kActionJump);
            EXPECT_EQ(c->typeBlock.action.animation, kAnimComboJump);
            EXPECT_EQ(c->typeBlock.action.subState, 2);
            EXPECT_EQ(c->verticalSpeed, 7.5f);
            EXPECT_NE(c->actionMarks2 & kMarkJumpHeld, 0u);
        } else {
            EXPECT_EQ(c->typeBlock.action.id, kActionCombo);
        }
    }
    // The grace runs out: the combo ends.
    c->typeBlock.action.flags = kComboBetweenHits;
    c->comboHit = 0;
    c->comboGrace = 0.01f;
    CharAction_ComboUpdate(c, 0, 0, 0, 0);
    EXPECT_NE(c->typeBlock.action.flags & kComboEnded, 0u);
}

TEST_F(ComboTest, TheFinalHitStrikesWithItsStepsStrength)
{
    struct Case {
        uint8_t step;
        int32_t strength;
        float rumble;
    };
    AllAnims(kAnimCombo1);
    for (int16_t step : {6, 5, 3})
        model.Data(kAnimCombo1 + step).keyFrames[0] = 5; // the hit frame
    for (const Case k : {Case{6, 3, 0.7f}, Case{5, 1, 0.35f}, Case{3, 1, 0.35f}}) {
        SCOPED_TRACE(int(k.step));
        c->typeBlock.action.id = -1;
        c->comboSetToggle = 1;
        ASSERT_TRUE(CharAction_StartCombo(c));
        c->comboHit = 2;
        c->comboStep = k.step;
        c->typeBlock.action.animation = static_cast<int16_t>(kAnimCombo1 + k.step);
        c->attackRequest = 0;
        c->attackStrength = 0;
        rig.rumbles.clear();
        c->animation.frame = 4.0f;
        Frame();
        EXPECT_EQ(c->attackRequest, 0) << "before its hit frame";
        c->animation.frame = 5.0f;
        Frame();
        EXPECT_NE(c->attackRequest, 0) << "the blow goes out";
        EXPECT_EQ(c->attackStrength, k.strength);
        c->attackRequest = 0;
        Frame();
        EXPECT_EQ(c->attackRequest, 0) << "once";
        EXPECT_EQ(rig.rumbles, std::vector<float>{k.rumble});
    }
}

TEST_F(ComboTest, TheAttackSearchTakesTheNearestInFrontOnly)
{
    c->targetYaw = 0; // facing +z
    CharacterInstance* behind = Make(0.0f, -1.0f);
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 0, 0), nullptr);
    EXPECT_EQ(gAttackTargetDistSq, 1e8f);
    CharacterInstance* far = Make(0.0f, 3.0f);
    CharacterInstance* near = Make(1.0f, 1.0f);
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 0, 0), near);
    EXPECT_FLOAT_EQ(gAttackTargetDistSq, 2.0f);
    EXPECT_EQ(Character_FindAttackTarget(c, 1.2f, 0.0f, 0, 0, 0), nullptr) << "out of range";
    // Kind 1 takes one behind when the attacker can hit behind ("punch_behind").
    EXPECT_EQ(Character_FindAttackTarget(c, 1.2f, 0.0f, 1, 0, 0), nullptr);
    model.Add(kAnimPunchBehind, 0.5f);
    EXPECT_EQ(Character_FindAttackTarget(c, 1.2f, 0.0f, 1, 0, 0), behind);
    EXPECT_EQ(gAttackTargetBehind, 1u);
    (void)far;

    gCharacterCount = 0; // nobody in the level
    gAttackTargetDistSq = 0.0f;
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 0, 0), nullptr);
    EXPECT_EQ(gAttackTargetDistSq, 1e8f) << "an empty list";
    EXPECT_EQ(Character_FindNearestInCone(c, 5.0f, 8192), nullptr);
    EXPECT_EQ(gConeTargetDistSq, 1e8f);
}

TEST_F(ComboTest, TheAttackSearchsSideHeightAndLaterHitRules)
{
    c->targetYaw = 0;
    c->boxMax[1] = 2.0f;
    CharacterInstance* friendPlayer = Make(0.0f, 1.0f);
    friendPlayer->playerIndex = 1;
    friendPlayer->stateFlags |= kCharPlayerControlled;
    CharacterInstance* baddie = Make(0.5f, 2.0f);
    baddie->sideFlags |= kCharSideBaddie;
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 1, 0), baddie) << "filter 1 passes players not on the other side";
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 2, 0), friendPlayer) << "filter 2 takes players only";

    CharacterInstance* above = Make(0.0f, 0.5f);
    above->boxMin[1] = 2.5f;
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 0, 0), friendPlayer) << "one standing over the head is out";

    // A computer searcher looks at the whole list; a later combo hit takes one behind.
    CharacterInstance* ai = Make(0.0f, -1.0f);
    ai->targetYaw = 0;
    ai->boxMax[1] = 2.0f;
    ai->sideFlags |= kCharSideBaddie; // not on the player's team
    EXPECT_EQ(Character_FindAttackTarget(ai, 5.0f, 0.0f, 1, 0, 0), c);
    c->typeBlock.action.id = kActionCombo;
    c->comboHit = 1;
    CharacterInstance* left = Make(-1.0f, 0.0f);
    left->playerIndex = 2;
    left->stateFlags |= kCharPlayerControlled;
    for (CharacterInstance* o : {friendPlayer, baddie, above, ai})
        o->position[1] = 10.0f; // out of range
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 1, 2, 0), left) << "a later combo hit takes one behind";
}

TEST_F(ComboTest, NeitherSearchTakesOneBeingEatenTakenOverOrGettingIn)
{
    const FixedActionIds saved = gFixedActions;
    gFixedActions.eaten = 120;
    gFixedActions.beenTakenOver = 121;
    gFixedActions.getIn = 122;
    c->targetYaw = 0;
    CharacterInstance* o = Make(0.0f, 1.0f);
    for (int16_t id : {int16_t(120), int16_t(121), int16_t(122)}) {
        o->typeBlock.action.id = id;
        EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 0, 0), nullptr) << id;
        EXPECT_EQ(Character_FindNearestInCone(c, 5.0f, 8192), nullptr) << id;
    }
    o->typeBlock.action.id = -1;
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 0, 0), o);
    EXPECT_EQ(Character_FindNearestInCone(c, 5.0f, 8192), o);
    gFixedActions = saved;
}

TEST_F(ComboTest, TheConeSearchKeepsWithinItsHalfAngle)
{
    c->targetYaw = 0;
    Make(3.0f, 1.0f);                              // about 72 degrees off
    CharacterInstance* inCone = Make(1.0f, 3.0f); // about 18 degrees off
    EXPECT_EQ(Character_FindNearestInCone(c, 5.0f, 8192), inCone);
    EXPECT_FLOAT_EQ(gConeTargetDistSq, 10.0f);
    EXPECT_EQ(Character_FindNearestInCone(c, 5.0f, 1000), nullptr);
}

// The game's own list: a held weapon's attack list, else the name table's
// item-combo animations the model has; the next hit is another of them.
TEST_F(ComboTest, TheGamesListGivesAnItemComboFromTheWeaponOrTheNameTable)
{
    ItemType sword;
    sword.fightActions[0] = 300, sword.fightActions[1] = 301, sword.fightActions[2] = 302;
    sword.counts = 3u << 4;
    GizItem item;
    item.type = &sword;
    ItemSlot slot;
    slot.item = &item;
    model.Have({300, 301, 302, 294, 295}, 0.5f);

    c->typeBlock.items.current = &slot;
    ASSERT_TRUE(CharAction_StartCombo(c));
    const int16_t first = c->typeBlock.action.animation;
    EXPECT_TRUE(first >= 300 && first <= 302) << first;
    EXPECT_EQ(c->typeBlock.action.subState, 2) << "an item combo";
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(CharAction_PickComboAnim(c, first), first);

    // Without the weapon: the model's "swordcombo" rows of the name table.
    c->typeBlock.items.current = nullptr;
    c->typeBlock.action.id = -1;
    ASSERT_TRUE(CharAction_StartCombo(c));
    const int16_t named = c->typeBlock.action.animation;
    EXPECT_TRUE(named == 294 || named == 295) << named;
    EXPECT_EQ(CharAction_PickComboAnim(c, 294), 295);

    // A model with none of them has no item combo and no regular set either.
    model.Have({});
    c->typeBlock.action.id = -1;
    EXPECT_FALSE(CharAction_StartCombo(c));
}

} // namespace
