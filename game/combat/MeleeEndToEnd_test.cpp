// Two characters on a floor of a real physics scene, moved each frame by the
// character update's action step at 1/60 s: one punches at the target the
// game's melee search finds, the blow lands through the melee contact test and
// the hit handling, the victim is pushed away and reacts, then waits out one
// animation and leaves Waiting by itself. Only the model's animation timing
// stands in for a loaded model.

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharActionRoutines.h"
#include "game/actions/CharControl.h"
#include "game/actions/Combo.h"
#include "game/actions/Punch.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/CharacterUpdate.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/app/KuboGameFramework.h"
#include "game/characters/MeleeContact.h"
#include "gameapi/kine/CollisionQueries.h"

#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstring>

namespace {

using chartest::CharacterLevelTest;

constexpr float kPunchLength = 0.5f;
constexpr float kHitFrame = 6.0f; // at 30 frames a second
constexpr int16_t kWaitAnim = 1;
constexpr int32_t kHurtAnim = 63;
constexpr uint32_t kVictimHostileSide = 0x1; // a baddie: a player's blow hurts it
constexpr float kHurtLength = 0.4f;

CharacterInstance* gAttacker = nullptr;

class MeleeEndToEnd : public CharacterLevelTest {
protected:
    actiontest::TypeAnims model; // the taken characters' type
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCombatSettings);
        MakeScene();
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
        entries[0].bottom = -0.5f;
        entries[0].top = 0.5f;
        params[0].walkSpeed = 1.0f;
        params[0].runSpeed = 2.5f;
        params[0].acceleration = 8.0f;
        params[0].turnRate = 0.5f;
        params[0].airGravity = -9.8f;
        params[0].hitPoints = 4;
        ActionTypes_Install();
        Keep(gHitActions);
        HitActionIds_Load();
        Game_FrameTime = 1.0f / 60.0f;
        // The game's frame counter is the framework's.
        Keep(gGameFramework);
        Keep(gKuboGameFramework.frame.frameCount);
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.frameCount = 1;
        std::vector<int32_t> every(actiontest::TypeAnims::kActions);
        for (int32_t a = 0; a < actiontest::TypeAnims::kActions; ++a)
            every[size_t(a)] = a;
        model.Have(every);
        // The punches, combo steps and sword-combo swings last half a second.
        for (int32_t a : {kAnimPunch1_1, kAnimPunch1_2, kAnimPunch1_3, kAnimAttack, kAnimPunchBehind})
            model.Add(a, kPunchLength);
        for (int32_t step = 0; step <= 6; ++step) {
            model.Add(kAnimCombo1 + step, kPunchLength);
            model.Add(kAnimCombo2 + step, kPunchLength);
        }
        for (int32_t swing = 294; swing <= 299; ++swing)
            model.Add(swing, kPunchLength);
        // The hurt reaction.
        model.Add(kHurtAnim, kHurtLength);
        // Each strikes on its hit frame.
        for (int32_t a : std::initializer_list<int32_t>{kAnimPunch1_1, kAnimPunch1_2, kAnimPunch1_3, kAnimAttack,
                                                        kAnimPunchBehind, 294, 295, 296, 297, 298, 299})
            model.Data(a).keyFrames[0] = uint8_t(kHitFrame);
        takenRecord = &model.record;

        // The model: every animation it is asked for, the punch lasting half a
        // second with its hit at frame 6 of the punch's own clock.
        for (CharListEntry& type : entries)
            chartypes::test::SetKeyword(type, "can_punch");
        gCombatSettings = CombatSettings{};
        CharControl_InstallRoutines();
    }
    void TearDown() override
    {
        Collision_SetWorld(previousWorld);
        gAttacker = nullptr;
        CharacterLevelTest::TearDown();
    }
    CharacterInstance* Place(float x, float z, uint16_t yaw)
    {
        CharacterInstance* c = Take();
        c->lifeScale = 1.0f;
        c->visible = 1;
        c->typeBlock.action.id = -1;
        c->baseIdle = 1;
        c->scaledRadius = 0.4f;
        c->hitPoints = 4;
        c->maxHitPoints = 4;
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_UpdateCollisionBox(c); // the box whose heights the blow must share
        Character_CreatePhysicsBody(c);
        Character_ResetPhysicsBody(c, 1);
        const float p[3] = {x, 1.1f, z};
        Character_Teleport(c, p);
        c->yaw = c->facingYaw = c->targetYaw = yaw;
        return c;
    }

    // One frame: each character's control step reads its pad (the attacker's
    // press starts the punch), the character update moves everyone, then every
    // character runs its action routines. afterControl sees the world between the control step and the update.
    void Frame(CharacterInstance*, int32_t attackPressed, const std::function<void()>& afterControl = {})
    {
        pad.requested = attackPressed ? gCharButtons.attack : 0u;
        pad.words[1] = pad.requested;
        for (int32_t i = 0; i < gCharacterCount; ++i) {
            CharacterInstance* c = &gCharacterInstances[i];
            // The stand-in model plays a punch on the controller by the punch's own clock.
            if (c->typeBlock.action.id == kActionPunch) {
                c->animation.current = c->typeBlock.action.animation;
                c->animation.state &= uint8_t(~0x10u);
                c->animation.frame = (kPunchLength - c->typeBlock.action.remaining) * 30.0f;
            }
            CharAction_BeginFrame(c);
            if (c->entry->callbacks[0])
                c->entry->callbacks[0](c);
        }
        if (afterControl)
            afterControl();
        Character_Update();
        for (int32_t i = 0; i < gCharacterCount; ++i)
            CharAction_RunRoutines(nullptr, &gCharacterInstances[i]);
    }

    GamePadState pad;
    KineScene* previousWorld = nullptr;
};

TEST_F(MeleeEndToEnd, APunchLandsOnTheVictimWhichThenWaitsOutItsAnimation)
{
    // The attacker is player 0's; the victim is driven by the computer, at full rate.
    CharacterInstance* attacker = Place(0.0f, 0.0f, 0);
    attacker->stateFlags |= kCharPlayerControlled;
    attacker->playerIndex = 0;
    attacker->typeBlock.control = &pad;
    PlayerSlots[0] = attacker;
    CharacterInstance* victim = Place(0.0f, 0.9f, 0x8000);
    victim->sideFlags |= kCharAIControlled | kVictimHostileSide;
    victim->sched |= kCharNeverThrottled;
    gAttacker = attacker;
    for (int32_t f = 0; f < 30; ++f)
        Frame(attacker, 0);
    ASSERT_EQ(attacker->onGround, 0x3) << "touching the ground and near it";
    ASSERT_NE(victim->onGround, 0) << "it came to rest on the ground";
    const float victimZ = victim->position[2];

    // The press starts the punch; its hit frame comes a fifth of a second later.
    Frame(attacker, 1);
    ASSERT_EQ(attacker->typeBlock.action.id, kActionPunch);
    EXPECT_EQ(attacker->typeBlock.action.target, victim) << "the melee search found the victim ahead";
    // The strike comes in the attacker's control step: the victim is seen there, as the hit handling left it
    // (the next character update clears its mark).
    int32_t hitFrame = -1;
    bool marked = false;
    int32_t hitPoints = -1;
    float protection = 0.0f;
    int16_t victimAction = -1;
    for (int32_t f = 0; f < 40 && hitFrame < 0; ++f)
        Frame(attacker, 0, [&] {
            if (hitFrame >= 0 || !(attacker->typeBlock.action.flags & kActionStateHitDone))
                return;
            hitFrame = f;
            marked = victim->flags4532 & 0x2u;
            hitPoints = victim->hitPoints;
            protection = victim->protectionTimer;
            victimAction = victim->typeBlock.action.id;
        });
    ASSERT_GE(hitFrame, 0) << "the punch struck";
    EXPECT_TRUE(pad.requested & kPadLastContactLanded) << "the blow landed";
    EXPECT_TRUE(marked) << "and was handed to the hit handling";
    EXPECT_EQ(hitPoints, 3) << "the victim lost a hit point";
    EXPECT_FLOAT_EQ(protection, 0.4f) << "protected against the next blow for a moment";
    EXPECT_NE(victimAction, gHitActions.takeHit) << "a punch plays no hurt animation: it pushes";
    for (int32_t f = 0; f < 20; ++f)
        Frame(attacker, 0);
    EXPECT_GT(victim->position[2], victimZ + 0.05f) << "pushed away along the attacker's facing";

    // The victim waits out one animation (option 4) and leaves Waiting by itself.
    for (int32_t f = 0; f < 60; ++f)
        Frame(attacker, 0);
    EXPECT_LE(victim->protectionTimer, 0.0f) << "the protection ran out";
    EXPECT_EQ(victim->hitPoints, 3);
    // Its type's waiting animation lasts as long as the punch.
    model.Remove(kWaitAnim);
    model.Add(kWaitAnim, kPunchLength);
    Character_StartWaiting(victim, kWaitAnim, kWaitEndWithAnim, nullptr, 0.0f);
    ASSERT_EQ(victim->typeBlock.action.id, gFixedActions.waiting);
    EXPECT_EQ(victim->typeBlock.action.byte1486, kWaitEndWithAnim | kWaitEndWithTime);
    int32_t frames = 0;
    while (frames < 120 && victim->typeBlock.action.id == gFixedActions.waiting) {
        Frame(attacker, 0);
        ++frames;
    }
    EXPECT_NEAR(frames, int32_t(kPunchLength * 60.0f), 1);
    EXPECT_EQ(victim->typeBlock.action.id, -1);
}

} // namespace
