// The character spells on real characters: the spell records follow their
// characters, a lift enters the two actions on the characters' own action
// blocks, and the action table's movement of "ForcedBack" and "MagicPushed"
// hands the spell routines' velocity to the action update.
#include "game/spells/SpellCharacterLink.h"

#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/spells/MagicCasting.h"
#include "game/actions/MagicFacing.h"
#include "game/controls/GamePads.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/characters/ControlSwap.h"
#include "game/actions/TakeOver.h"
#include "game/characters/Players.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameRandom.h"
#include "gameapi/ai/AIScript.h"

#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

class SpellCharacterLinkTest : public chartest::CharacterLevelTest {
protected:
    actiontest::TypeAnims model; // the taken characters' type
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        ActionTypes_Install();
        AnimationNames_Install();
        SpellCharacter_InstallHooks();
        // Every character here has the cast, fall and lifted animations.
        model.Have({5, 40, 67, 704});
        takenRecord = &model.record;
        ForcePoints_Clear();
        Game_FrameTime = 1.0f / 60.0f; // the movements ease by the frame time
    }
    void TearDown() override
    {
        ForcePoints_Clear();
        SpellCharacter_ForgetAll();
        CharacterLevelTest::TearDown();
    }
    CharacterInstance* At(float x, float z)
    {
        CharacterInstance* c = Take();
        c->visible = 1;
        c->typeBlock.action.id = -1;
        c->position[0] = c->centre[0] = x;
        c->position[2] = c->centre[2] = z;
        return c;
    }
    uint32_t Move(CharacterInstance* c)
    {
        const ActionType* type = ActionType_Get(c->typeBlock.action.id);
        float rates[3] = {};
        return type && type->handler ? type->handler(c, 0, nullptr, 0.0f, rates) : 0u;
    }
};

TEST_F(SpellCharacterLinkTest, ALiftEntersBothActionsAndTheLiftedCharacterIsPulledToTheHoldPoint)
{
    CharacterInstance* caster = At(0, 0);
    CharacterInstance* target = At(0, 1);
    SpellCharacter* s = SpellCharacter_For(caster);
    SpellCharacter* t = SpellCharacter_For(target);
    ASSERT_TRUE(s && t);
    EXPECT_EQ(SpellCharacter_For(caster), s) << "one record per character";
    EXPECT_EQ(t->centre[2], 1.0f);

    for (uint32_t seed = 1;; ++seed) { // a pick of the "fall" class
        Game_SetRandomSeed(seed);
        if ((Game_Random() & 0xFFFF) >= 43690) {
            Game_SetRandomSeed(seed);
            break;
        }
    }
    t->liftFlags = 0;
    Character_StartMagicPush(s, t);
    EXPECT_EQ(caster->typeBlock.action.id, ActionType_FindByName("MagicPush"));
    EXPECT_EQ(caster->typeBlock.action.animation, 40) << "force2";
    EXPECT_EQ(caster->magicPushTarget, target) << "the record names the push's target";
    EXPECT_EQ(s->spellFlags, kSpellLiftFall);
    ASSERT_EQ(target->typeBlock.action.id, ActionType_FindByName("MagicPushed"));
    EXPECT_EQ(target->typeBlock.action.animation, 5) << "fall";

    // Held one unit above where it stood: the movement owns every axis.
    s->holdPoint[1] += 1.0f;
    EXPECT_EQ(Move(target), kActionHandled | kActionAllAxes);
    EXPECT_FLOAT_EQ(target->desiredVelocity[1], 1.0f);

    Character_EndSpellAction(s);
    EXPECT_EQ(caster->typeBlock.action.id, -1);
    EXPECT_EQ(target->typeBlock.action.id, -1);
    EXPECT_EQ(caster->magicPushTarget, nullptr);
}

// A hit on the caster ends its lift, unless the caster is a player busy with
// its punch; the death of the lifted character ends the caster's push.
TEST_F(SpellCharacterLinkTest, AHitOnTheCasterOrTheDeathOfTheLiftedEndsTheLift)
{
    Keep(gHitActions);
    const int16_t push = static_cast<int16_t>(ActionType_FindByName("MagicPush"));
    for (const bool punching : {false, true}) {
        CharacterInstance* caster = At(0, 0);
        CharacterInstance* target = At(0, 1);
        caster->hitPoints = caster->maxHitPoints = 5;
        caster->playerIndex = punching ? 0 : -1;
        gHitActions.punch = punching ? push : int16_t(-1);
        Character_StartMagicPush(SpellCharacter_For(caster), SpellCharacter_For(target));
        ASSERT_EQ(caster->typeBlock.action.id, push);
        Character_TakeHit(nullptr, caster, 0, kHitFromNonPlayer, 0);
        EXPECT_EQ(caster->typeBlock.action.id, punching ? push : -1) << punching;
        EXPECT_EQ(caster->magicPushTarget, punching ? target : nullptr) << punching;
        if (punching)
            Character_EndSpellAction(SpellCharacter_Find(caster));
    }
    CharacterInstance* caster = At(0, 0);
    CharacterInstance* target = At(0, 1);
    CharacterInstance* bystander = At(3, 0);
    SpellCharacter_For(bystander);
    bystander->typeBlock.action.id = 12;
    Character_StartMagicPush(SpellCharacter_For(caster), SpellCharacter_For(target));
    ASSERT_EQ(caster->typeBlock.action.id, push);
    Character_Killed(target, 3, nullptr, 0, 0, 0.0f, 0);
    EXPECT_EQ(caster->typeBlock.action.id, -1);
    EXPECT_EQ(caster->magicPushTarget, nullptr);
    EXPECT_EQ(bystander->typeBlock.action.id, 12) << "only the caster pushing it";
}

TEST_F(SpellCharacterLinkTest, APushedBackCharacterIsDrawnToItsPointByTheActionsMovement)
{
    CharacterInstance* c = At(0, 0);
    CharacterInstance* source = At(5, 5);
    const float point[3] = {3, 0, 0};
    ForcePoints_Add(SpellCharacter_For(source), point, 5, 0, 1.0f, 0);
    Character_SetAction(&c->typeBlock.action, static_cast<int16_t>(ActionType_FindByName("ForcedBack")));
    float x = 0.0f;
    for (int32_t f = 0; f < 3; ++f) {
        EXPECT_EQ(Move(c), kActionHandled);
        EXPECT_GT(c->desiredVelocity[0], x) << "easing toward the point";
        EXPECT_FLOAT_EQ(c->desiredVelocity[2], 0.0f);
        x = c->desiredVelocity[0];
    }
    EXPECT_LT(x, 1.0f);
}

} // namespace

namespace {

TEST_F(SpellCharacterLinkTest, AForcePointCatchesACharacterInItsFrameAndItsActionKnocksItBack)
{
    CharacterInstance* c = At(0, 0);
    CharacterInstance* far = At(9, 9);
    CharacterInstance* source = At(0, 3);
    SpellCharacter_Step(c, 1.0f / 30.0f);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "no point, no catch";

    const float point[3] = {0, 0, 1};
    ForcePoints_Add(SpellCharacter_For(source), point, 4, 0, 2.0f, 0); // reach 3.0, caught within 1.5
    SpellCharacter_Step(c, 1.0f / 30.0f);
    SpellCharacter_Step(far, 1.0f / 30.0f);
    EXPECT_EQ(c->typeBlock.action.id, ActionType_FindByName("ForcedBack"));
    EXPECT_EQ(far->typeBlock.action.id, -1);
    c->facingYaw = 0; // facing +z: knocked back along -z
    SpellCharacter_For(c);
    EXPECT_EQ(Move(c), kActionHandled);
    EXPECT_FLOAT_EQ(c->desiredVelocity[2], -1.2f);
}

} // namespace

namespace {

void PickFallClass()
{
    for (uint32_t seed = 1;; ++seed) {
        Game_SetRandomSeed(seed);
        if ((Game_Random() & 0xFFFF) >= 43690) {
            Game_SetRandomSeed(seed);
            return;
        }
    }
}

TEST_F(SpellCharacterLinkTest, TheCasterSteersTheLiftedCharacterThenDropsOrThrowsIt)
{
    // Only the steering and throw sounds are heard.
    game::test::GameSounds heard{kPushSteerSound, kPushThrowSound};
    ASSERT_TRUE(heard.ok());
    CharacterInstance* caster = At(0, 0);
    CharacterInstance* target = At(0, 1);
    caster->facingYaw = 0x4000; // facing +x: the stick's forward is +x, its right -z
    SpellCharacter* s = SpellCharacter_For(caster);
    SpellCharacter* t = SpellCharacter_For(target);
    PickFallClass();
    Character_StartMagicPush(s, t);
    ASSERT_EQ(s->spellFlags & kSpellLiftFall, kSpellLiftFall);
    const float start[3] = {s->holdPoint[0], s->holdPoint[1], s->holdPoint[2]};
    SpellPushInput in;
    in.held = true;
    in.stickY = 1.0f;
    // Settling: the stick does nothing yet.
    EXPECT_TRUE(Character_UpdateMagicPush(s, in, 0.1f));
    EXPECT_FLOAT_EQ(s->holdPoint[0], start[0]);
    EXPECT_TRUE(heard.Playing().empty());
    // Then it carries the hold point forward, rising, never beyond 2.5.
    EXPECT_TRUE(Character_UpdateMagicPush(s, in, 0.1f));
    EXPECT_EQ(heard.Playing(), std::vector<int32_t>{kPushSteerSound});
    EXPECT_NEAR(s->holdPoint[0], 0.5f, 1e-5f);
    EXPECT_NEAR(s->holdPoint[1], start[1] + 0.08f, 1e-5f);
    for (int32_t f = 0; f < 8; ++f)
        Character_UpdateMagicPush(s, in, 0.1f);
    EXPECT_NEAR(std::hypot(s->holdPoint[0], s->holdPoint[2]), kPushReach, 1e-4f);
    EXPECT_EQ(heard.Playing().size(), 1u);
    // The lifted character follows the hold point.
    SpellCharacter_For(target);
    EXPECT_EQ(Move(target), kActionHandled | kActionAllAxes);
    EXPECT_GT(target->desiredVelocity[0], 0.0f);
    // Rising until 3.0 s, sinking after; at 6.0 s the spell ends on its own.
    in.stickY = 0.0f;
    while (s->actionTime < 2.95f)
        Character_UpdateMagicPush(s, in, 0.1f);
    const float top = s->holdPoint[1];
    // 0.8 a second from 0.2 s to 3.0 s, give or take the frame that crosses 3.0.
    EXPECT_GE(top, start[1] + 0.8f * 2.8f - 1e-3f);
    EXPECT_LE(top, start[1] + 0.8f * 2.9f + 1e-3f);
    Character_UpdateMagicPush(s, in, 0.1f);
    EXPECT_NEAR(s->holdPoint[1], top - 0.04f, 1e-4f);
    int32_t frames = 0;
    while (Character_UpdateMagicPush(s, in, 0.1f))
        ++frames;
    EXPECT_GE(frames, 28);
    EXPECT_LE(frames, 30);
    EXPECT_EQ(caster->typeBlock.action.id, -1);
    EXPECT_EQ(target->typeBlock.action.id, -1);
    EXPECT_EQ(heard.Playing().size(), 1u) << "dropped, not thrown";

    // Let go with the stick pushed hard to the right: thrown that way at 5.0.
    SpellCharacter_For(caster);
    SpellCharacter_For(target);
    PickFallClass();
    Character_StartMagicPush(s, t);
    in.held = true;
    Character_UpdateMagicPush(s, in, 0.3f);
    in.held = false;
    in.stickX = 0.9f;
    EXPECT_FALSE(Character_UpdateMagicPush(s, in, 0.1f));
    EXPECT_EQ(heard.Playing().back(), kPushThrowSound);
    EXPECT_NEAR(t->moveVelocity[2], -kPushThrowSpeed, 1e-4f);
    EXPECT_NEAR(t->moveVelocity[0], 0.0f, 1e-4f);
    EXPECT_EQ(caster->typeBlock.action.id, -1);
    // Without a partner there is nothing to hold.
    EXPECT_FALSE(Character_UpdateMagicPush(s, in, 0.1f));
}

} // namespace

namespace {

TEST_F(SpellCharacterLinkTest, ACasterThatMayLiftOffersTheCharacterInFrontAndLiftsItOnThePress)
{
    CharacterInstance* caster = At(0, 0);
    CharacterInstance* target = At(0, 0.8f);
    CharacterInstance* far = At(0, 3);
    for (CharacterInstance* c : {caster, target, far})
        c->stateFlags |= kCharInUse | kCharActive;
    const int32_t push = ActionType_FindByName("MagicPush"), pushed = ActionType_FindByName("MagicPushed");

    // Without the ability nothing is offered: it wants a player of the magic
    // class ("magic"), not barred from it ("no_magic").
    EXPECT_FALSE(SpellCharacter_MagicPushStep(caster, false, false, 0.1f));
    entries[0].kindFlags = 1u << 3;
    EXPECT_FALSE(SpellCharacter_MagicPushStep(caster, false, false, 0.1f)) << "not a player";
    caster->stateFlags |= kCharPlayerControlled;
    entries[0].kindFlags |= 1u << 27;
    EXPECT_FALSE(SpellCharacter_MagicPushStep(caster, false, false, 0.1f)) << "barred";
    EXPECT_EQ(caster->typeBlock.useLink.requestedObject, nullptr);
    entries[0].kindFlags = 1u << 3;
    // Another use offered first keeps the frame.
    int other = 0;
    caster->typeBlock.useLink.requestedObject = &other;
    EXPECT_FALSE(SpellCharacter_MagicPushStep(caster, true, true, 0.1f));
    caster->typeBlock.useLink.requestedObject = nullptr;
    // The offer, then the press that lifts.
    EXPECT_TRUE(SpellCharacter_MagicPushStep(caster, false, false, 0.1f));
    EXPECT_EQ(caster->typeBlock.useLink.requestedObject, target);
    EXPECT_EQ(UseInfo_Kind(caster->typeBlock.useLink.requestedInfo), int32_t(GLOW_MAGICPUSH_GAMEOBJECT));
    EXPECT_EQ(caster->typeBlock.action.id, -1);
    caster->typeBlock.useLink.requestedObject = nullptr;
    PickFallClass();
    EXPECT_TRUE(SpellCharacter_MagicPushStep(caster, true, true, 0.1f));
    EXPECT_EQ(caster->typeBlock.action.id, push);
    EXPECT_EQ(target->typeBlock.action.id, pushed);
    EXPECT_FALSE(SpellCharacter_MagicPushStep(target, true, true, 0.1f)) << "the lifted one lifts nobody";

    // Held, the pad's stick carries the hold forward (+z) once the hold settled.
    GamePadState pad{};
    EnginePadSticks sticks;
    sticks.stickY = 1; // nearly full forward
    pad.enginePad = &sticks;
    caster->typeBlock.control = &pad;
    SpellCharacter* s = SpellCharacter_For(caster);
    const float z = s->holdPoint[2];
    for (int32_t f = 0; f < 3; ++f)
        EXPECT_TRUE(SpellCharacter_MagicPushStep(caster, false, true, 0.1f));
    EXPECT_GT(s->holdPoint[2], z);
    // Let go with the stick at rest: dropped, both out of their actions.
    sticks.stickY = 128;
    EXPECT_TRUE(SpellCharacter_MagicPushStep(caster, false, false, 0.1f));
    EXPECT_EQ(caster->typeBlock.action.id, -1);
    EXPECT_EQ(target->typeBlock.action.id, -1);
    caster->typeBlock.control = nullptr;
}

} // namespace

namespace {


TEST_F(SpellCharacterLinkTest, AMindControllerOffersTheNearestItCanTakeOverAndLinksOnThePress)
{
    CharacterInstance* player = At(0, 0);
    CharacterInstance* edge = At(0, 3.0f);
    CharacterInstance* near = At(2.0f, 0);
    for (CharacterInstance* c : {player, edge, near})
        c->stateFlags |= kCharInUse | kCharActive;
    player->stateFlags |= kCharPlayerControlled;
    // The player's type needs its "mind_control" word bit, the others the
    // can-be-controlled bit of their mind-control word.
    CharacterParams params;
    entries[0].params = &params;
    for (CharacterInstance* c : {edge, near})
        c->mindControlFlags = 1u << 18;
    EXPECT_FALSE(SpellCharacter_MindControlStep(player, false)) << "no mind_control word";
    params.flagWords[kFlagWordC] = 1u << 26;
    near->mindControlFlags = 0;
    edge->mindControlFlags = 0;
    EXPECT_FALSE(SpellCharacter_MindControlStep(player, false)) << "nobody may be taken over";
    EXPECT_EQ(player->typeBlock.useLink.requestedObject, nullptr);
    for (CharacterInstance* c : {edge, near})
        c->mindControlFlags = 1u << 18;

    // Only the one within 3.0 is offered (exactly 3.0 is not).
    EXPECT_TRUE(SpellCharacter_MindControlStep(player, false));
    EXPECT_EQ(player->typeBlock.useLink.requestedObject, near);
    EXPECT_EQ(UseInfo_Kind(player->typeBlock.useLink.requestedInfo), int32_t(GLOW_MAGIC_GAMEOBJECT));
    player->typeBlock.useLink.requestedObject = nullptr;
    edge->position[2] = edge->centre[2] = 2.9f;
    near->position[0] = near->centre[0] = 2.95f;
    EXPECT_TRUE(SpellCharacter_MindControlStep(player, false));
    EXPECT_EQ(player->typeBlock.useLink.requestedObject, edge) << "the nearer now";
    player->typeBlock.useLink.requestedObject = nullptr;
    // An AI character does not take over on its own.
    EXPECT_FALSE(SpellCharacter_MindControlStep(near, true));

    // The press begins the link through the take-over of the non-player.
    EXPECT_TRUE(SpellCharacter_MindControlStep(player, true));
    EXPECT_EQ(TakeOver_Partner(edge), player);
    EXPECT_EQ(TakeOver_Partner(near), nullptr);
    EXPECT_EQ(player->typeBlock.action.id, ActionType_FindByName("MindControl"));
    SpellCharacter* controlled = SpellCharacter_For(edge);
    EXPECT_TRUE(controlled->mindControlled);
    EXPECT_EQ(controlled->linkPartner, SpellCharacter_For(player));
    player->typeBlock.useLink.requestedObject = nullptr;
    EXPECT_FALSE(SpellCharacter_MindControlStep(player, true)) << "linked already";
    EXPECT_EQ(TakeOver_Partner(near), nullptr);
    TakeOver_Release(edge, nullptr);
    EXPECT_EQ(TakeOver_Partner(edge), nullptr);
    entries[0].params = nullptr;
}

} // namespace

#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterServices.h"
#include "game/app/GameHooks.h"

namespace {

// Detaching a caster through the game's detach hook ends its lift: both characters leave their
// spell actions. A character that never took part in a spell gets no record made by the detach.
TEST_F(SpellCharacterLinkTest, TheGamesDetachHookEndsACastersLift)
{
    CharacterInstance* caster = At(0, 0);
    CharacterInstance* target = At(0, 1);
    CharacterInstance* bystander = At(3, 0);
    SpellCharacter* s = SpellCharacter_For(caster);
    SpellCharacter* t = SpellCharacter_For(target);
    for (uint32_t seed = 1;; ++seed) { // a pick of the "fall" class, as above
        Game_SetRandomSeed(seed);
        if ((Game_Random() & 0xFFFF) >= 43690) {
            Game_SetRandomSeed(seed);
            break;
        }
    }
    t->liftFlags = 0;
    Character_StartMagicPush(s, t);
    ASSERT_EQ(caster->typeBlock.action.id, ActionType_FindByName("MagicPush"));
    ASSERT_EQ(target->typeBlock.action.id, ActionType_FindByName("MagicPushed"));

    Character_DetachFromGizmos(bystander, 1);
    EXPECT_EQ(SpellCharacter_Find(bystander), nullptr);
    EXPECT_EQ(caster->typeBlock.action.id, ActionType_FindByName("MagicPush")) << "another's detach";

    Character_DetachFromGizmos(caster, 0);
    EXPECT_EQ(caster->typeBlock.action.id, -1);
    EXPECT_EQ(target->typeBlock.action.id, -1);
    EXPECT_EQ(s->partner, nullptr);
    GameHook_DetachCharacter(nullptr, 1); // no character: nothing to do
}

} // namespace

#include "game/characters/CharacterServices.h"
#include "game/levels/EffectSlots.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryeffectbeams.h"
#include "game/spells/SpellBeamTestSupport_test.h"

namespace {

using spelltest::BeamModel;

// The game's beam: the controller's hand locator (the second preferred) and
// the controlled head locator, each the eye point while the locator matrices
// are not cached; the model scaled at the midpoint with the colour added; the
// bolt queued on the engine's beam list; the sleep effects found by name.
TEST_F(SpellCharacterLinkTest, TheGamesBeamRunsFromTheHandLocatorToTheHeadLocator)
{
    Keep(gGizmoMagic);
    Keep(gMagicCast);
    Keep(ryEffectBeams);
    game::test::LocatorModel locators(7); // the type's model has locators 0..6
    locators.Lend(model.definition);
    CharacterInstance* controller = At(0, 0);
    CharacterInstance* controlled = At(0, 2);
    entries[1].params = &params[1];
    controlled->entry = &entries[1];
    params[0].handLocators[0] = 2;
    params[0].handLocators[1] = 3;
    params[1].namedLocators[kNamedLocatorHead] = 6;
    controller->topPoint[1] = 1.5f;
    controlled->topPoint[0] = 0.1f;
    controlled->topPoint[1] = 1.7f;
    controlled->topPoint[2] = 2.0f;
    const float hand[3] = {0.2f, 1.1f, 0.3f}, head[3] = {0.0f, 1.8f, 1.8f};
    std::memcpy(&controller->typeBlock.locators[3][12], hand, sizeof hand);
    std::memcpy(&controlled->typeBlock.locators[6][12], head, sizeof head);
    SpellCharacter* s = SpellCharacter_For(controller);
    SpellCharacter* t = SpellCharacter_For(controlled);

    float p[3];
    ASSERT_TRUE(SpellCharacter_HandPoint(s, p));
    EXPECT_EQ(p[1], 1.5f) << "not cached: the eye point";
    controller->typeBlock.flags3804 |= kCharLocatorsCached;
    controlled->typeBlock.flags3804 |= kCharLocatorsCached;
    ASSERT_TRUE(SpellCharacter_HandPoint(s, p));
    EXPECT_EQ(std::vector<float>(p, p + 3), std::vector<float>(hand, hand + 3));
    ASSERT_TRUE(SpellCharacter_HeadPoint(t, p));
    EXPECT_EQ(std::vector<float>(p, p + 3), std::vector<float>(head, head + 3));
    params[1].namedLocators[kNamedLocatorHead] = 255;
    ASSERT_TRUE(SpellCharacter_HeadPoint(t, p));
    EXPECT_EQ(p[1], 1.7f) << "no head locator: the eye point";
    params[1].namedLocators[kNamedLocatorHead] = 6;
    params[0].handLocators[0] = params[0].handLocators[1] = -1;
    EXPECT_FALSE(SpellCharacter_HandPoint(s, p)) << "no beam hand";
    params[0].handLocators[1] = 3;

    // A linked controller draws the beam each frame; without a model only the bolt shows.
    controller->stateFlags |= kCharInUse | kCharActive;
    controlled->stateFlags |= kCharInUse | kCharActive;
    s->linkPartner = t;
    t->linkPartner = s;
    t->mindControlled = true;
    ryEffectBeams.count = 0;
    Game_SetRandomSeed(1);
    ASSERT_TRUE(MindControl_Update(s, 1.0f / 30.0f));
    ASSERT_EQ(ryEffectBeams.count, 1) << "2.0 apart: the bolt always shows";
    const RyEffectInstance& bolt = ryEffectBeams.records[0];
    EXPECT_EQ(std::vector<float>(bolt.start, bolt.start + 3), std::vector<float>(hand, hand + 3));
    EXPECT_NEAR(bolt.end[2], head[2], 1e-5f);
    EXPECT_EQ(bolt.colour, kEffectBoltColour);

    BeamModel model;
    model.drawn.tint = 0x123456;
    s->beamModel = &model;
    t->linkMode = 0;
    MindControl_DrawBeam(s, hand, head, 4.0f, nullptr);
    ASSERT_EQ(model.draws, 1);
    EXPECT_FLOAT_EQ(model.matrix[0], 2.5f) << "half the distance plus 0.5";
    EXPECT_FLOAT_EQ(model.matrix[10], 2.5f);
    EXPECT_FLOAT_EQ(model.matrix[12], 0.1f);
    EXPECT_FLOAT_EQ(model.matrix[14], (hand[2] + head[2]) * 0.5f);
    EXPECT_EQ(model.tint, 0u);
    EXPECT_NE(model.zoneWord & RY_INSTANCE_TINT_ADD, 0u);
    EXPECT_EQ(model.drawn.tint, 0x123456u) << "the model's own tint back";
    EXPECT_EQ(model.drawn.zoneWord & RY_INSTANCE_TINT_ADD, 0u);
    t->linkMode = 1;
    MindControl_DrawBeam(s, hand, head, 4.0f, nullptr);
    EXPECT_EQ(model.tint, 64u) << "a timed link's caster: red 0.25";
    const float given[3] = {0.0f, 1.0f, 0.5f};
    MindControl_DrawBeam(s, hand, head, 4.0f, given);
    EXPECT_EQ(model.tint, 0xFFu << 8 | 128u << 16);
    s->beamModel = nullptr;

    // The sleep effects over a timed link's head are the table's slots by key.
    EXPECT_EQ(EffectSlot_FindByKey("BlackSleep3"), 84);
    EXPECT_EQ(EffectSlot_FindByKey("BlackSleepDizzy"), 86);
    EXPECT_EQ(EffectSlot_FindByKey("NoSuchEffect"), -1);
    EXPECT_EQ(EffectSlot_FindByKey(nullptr), -1);
    ryEffectBeams.count = 0;
    Effect_DrawBolt(hand, hand, kEffectBoltColour);
    Effect_DrawBolt(nullptr, head, kEffectBoltColour);
    EXPECT_EQ(ryEffectBeams.count, 0) << "no zero-length or null bolt";
    s->linkPartner = t->linkPartner = nullptr;
    t->mindControlled = false;
}

} // namespace

namespace {

// The game's take-over for a mind-control link marks the controlled body, so
// that its release and its tags know the link's kind.
TEST_F(SpellCharacterLinkTest, TheGamesMindControlTakeOverMarksTheControlledBody)
{
    Keep(gGizmoMagic);
    Keep(gMagicCast);
    CharacterInstance* controller = At(0, 0);
    CharacterInstance* controlled = At(0, 1);
    GamePadState pad;
    controller->stateFlags |= kCharStateMask | kCharPlayerControlled;
    controller->typeBlock.control = &pad;
    controller->playerIndex = 0;
    PlayerSlots[0] = controller;
    controlled->stateFlags |= kCharStateMask;
    const float at[3] = {controller->position[0], controller->position[1], controller->position[2]};
    MindControl_Start(SpellCharacter_For(controller), SpellCharacter_For(controlled), 0, 0.0f);
    EXPECT_EQ(controlled->mindController, 1);
    EXPECT_EQ(controller->mindController, 0);
    // The player steers the controlled body at once; the controller stays put in its own action.
    EXPECT_EQ(PlayerSlots[0], controlled);
    EXPECT_EQ(controlled->typeBlock.control, &pad);
    EXPECT_TRUE(controlled->stateFlags & kCharPlayerControlled);
    EXPECT_EQ(TakeOver_Partner(controlled), controller);
    EXPECT_EQ(controller->typeBlock.action.id, ActionType_FindByName("MindControl"));
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(controller->position[k], at[k]) << k;
    TakeOver_Release(controlled, nullptr);
    EXPECT_EQ(PlayerSlots[0], controller);
    EXPECT_EQ(controller->typeBlock.control, &pad);
    EXPECT_EQ(controlled->mindController, 0);
    controller->typeBlock.action.id = -1;
    controller->typeBlock.control = nullptr;
    controller->stateFlags = controlled->stateFlags = 0;
    PlayerSlots[0] = PlayerSlots[2] = nullptr;
    SpellCharacter_ForgetAll();
}

} // namespace

namespace {

// A player taking over another player: each keeps its slot and the controller's own body starts
// its script afresh (the game's script reset).
TEST_F(SpellCharacterLinkTest, APlayerTakingOverAnotherStartsItsOwnBodysScriptAfresh)
{
    Keep(gGizmoMagic);
    Keep(gMagicCast);
    CharacterInstance* controller = At(0, 0);
    CharacterInstance* controlled = At(0, 1);
    controller->stateFlags |= kCharStateMask | kCharPlayerControlled;
    controlled->stateFlags |= kCharStateMask | kCharPlayerControlled;
    AIScriptInstance script{};
    script.stateWord = 7;
    controller->ai.creature.scriptInstance = &script;
    MindControl_Begin(SpellCharacter_For(controller), SpellCharacter_For(controlled), 0, 0.0f);
    EXPECT_EQ(script.stateWord, 0) << "its script state starts again";
    controller->ai.creature.scriptInstance = nullptr;
    controller->typeBlock.action.id = -1;
    controller->stateFlags = controlled->stateFlags = 0;
    SpellCharacter_ForgetAll();
}

} // namespace
