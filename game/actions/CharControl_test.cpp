/*
 * Runs a character's control and animation routines one frame at a time and checks what they make
 * of its pad, timers and surroundings. The fixtures wire a character to parameters, a list entry,
 * a pad and a model that owns a chosen set of animations; a test then sets a few fields, calls a
 * routine directly and reads back the velocity, action, animation request or started sounds.
 * Shared globals such as the frame time, current world and character list are swapped in for a
 * test and put back, since tests in one process see the same ones. One routine call stands for one
 * frame, so timers move by Game_FrameTime per call and later steps often build on the state that
 * earlier steps left.
 */
#include "game/actions/CharControl.h"

#include "game/actions/ActionIds.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharFacing.h"
#include "game/characters/MagicEffects.h"
#include "game/actions/SpecialControl.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterSounds.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderEditorScope_test.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/camera/CameraNeighbours.h"
#include "game/camera/SockRules.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/characters/UseTargets.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/characters/CharacterPredicates.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/combat/Detonators.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"

#include "gameapi/sound/SfxTestSupport_test.h"

#include "game/actions/TypeAnimsTestSupport_test.h"

#include "game/combat/Blasts.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/GizItem.h"
#include "game/items/ItemNamesTestSupport_test.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

// Holds everything the character points to. The unique_ptr is declared last, so the character is
// destroyed before the pad, entry and parameters it refers to. savedFrameTime is read by its
// initialiser, before the constructor body changes the global.
struct CharControlTest : ::testing::Test {
    GameActionsInUse inUse;
    float savedFrameTime = Game_FrameTime;
    actiontest::TypeAnims model;
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();

    CharControlTest()
    {
        // The short timers in the tests are chosen for this step of about 0.0167 s. A timer of
        // 0.03 s, for example, has 0.0133 s left after one frame and is over after the second.
        Game_FrameTime = 1.0f / 60.0f;
        // The animations the model owns. Many requests fall back when a number is missing here, so
        // a test that expects a particular animation must list it. Later calls to Have replace the
        // set without another Give.
        model.Have(std::set<int32_t>{0, 1, 3, 4, 5});
        params.runSpeed = 4.0f;
        params.walkSpeed = 2.0f;
        params.tiptoeSpeed = 1.0f;
        params.airGravity = -5.0f;
        entry.params = &params;
        c->entry = &entry;
        c->typeBlock.control = &pad;
        // An action id of -1 means no action is running, so the standing rules pick the animation.
        // The playerIndex of -1 below likewise makes this a character that no player owns.
        c->typeBlock.action.id = -1;
        c->playerIndex = -1;
        c->baseIdle = 1;
        // The three movement animations in order of speed: 4 for tiptoe, 0 for walk and 3 for run,
        // with baseIdle 1 when the character stands.
        c->defaultActions[0] = 4;
        c->defaultActions[1] = 0;
        c->defaultActions[2] = 3;
        // Stands for ground at an unknown depth, so an airborne character counts as high up until
        // a test sets a real ground height.
        c->groundHeight = 2000000.0f;
        model.Give(c.get());
    }
    ~CharControlTest() override
    {
        Game_FrameTime = savedFrameTime;
    }
    // One frame of the animation routine, with the controller taking the request.
    int16_t Animate()
    {
        CharAnimRoutine_Default(c.get());
        // What was requested becomes what is playing, which the next call reads for its hold
        // rules. Tests that want an answer free of any hold set current to -1 and call the routine
        // directly instead.
        c->animation.current = c->animation.next;
        return c->animation.next;
    }
};

TEST_F(CharControlTest, ADoomedCharacterAlwaysSinksAtLeastATenthAUnitASecond)
{
    c->typeBlock.action.id = 42;
    // The parameters' gravity of -5 plays no part here. Substates 0 and 2 end at -0.1 even from an
    // upward 0.5, and substate 4, already falling at 3, gains only 2 units a second squared,
    // giving -3.0333. Substate 3 differs from the others: it ends at 0.1 upwards.
    struct Case {
        uint8_t state;
        float vy;
        float after;
    } cases[] = {{0, 0.5f, -0.1f}, {2, 0.0f, -0.1f}, {4, -3.0f, -3.0f - 2.0f / 60.0f}, {3, -0.5f, 0.1f}};
    for (const Case& k : cases) {
        c->typeBlock.action.subState = k.state;
        c->velocity[1] = k.vy;
        Character_UpdateVerticalSpeed(c.get(), nullptr, 0.0f, 8.0f, nullptr);
        EXPECT_FLOAT_EQ(c->velocity[1], k.after) << int(k.state);
    }
}

TEST_F(CharControlTest, AHoverJumpStartsAsTheRiseEnds)
{
    // words[1] carries the buttons that are held down, as opposed to requested, which carries this
    // frame's presses. The hover depends on the jump button still being held when the rise ends.
    pad.words[1] = gCharButtons.jump;
    // One frame of gravity takes 5/60, about 0.083, from the speed of 0.05, so the rise ends in
    // this very call. Without a hover time the phase goes straight to 3. With a hover time of 2 it
    // becomes 2 and the speed is held at exactly 0, with 2 seconds for a player and 3 for a
    // computer character.
    struct Case {
        uint8_t hoverTime;
        bool player;
        uint8_t phase;
        float time;
    } cases[] = {{0, true, 3, 0.0f}, {2, true, 2, 2.0f}, {2, false, 2, 3.0f}};
    // All hover fields and the speed are set afresh for each row, because the call before it has
    // already moved the phase and the timer on.
    for (const Case& k : cases) {
        params.hoverTime = k.hoverTime;
        c->stateFlags = k.player ? kCharPlayerControlled : 0;
        c->typeBlock.action.id = 0;
        c->typeBlock.action.subState = 5;
        c->hoverPhase = 0;
        c->hoverTime = 0.0f;
        c->velocity[1] = 0.05f; // this frame's gravity ends the rise
        Character_UpdateVerticalSpeed(c.get(), nullptr, 0.0f, 8.0f, nullptr);
        EXPECT_EQ(c->hoverPhase, k.phase) << int(k.hoverTime);
        EXPECT_FLOAT_EQ(c->hoverTime, k.time);
        if (k.phase == 2) {
            EXPECT_EQ(c->velocity[1], 0.0f);
        }
    }
}

TEST_F(CharControlTest, ASwimmerFallingFastIsSlowedToOneUnitASecondInOneFrame)
{
    params.flagWords[kFlagWordC] |= 1u << 30; // "swimmer"
    c->waterTime = 0.5f;
    c->onGround = 0;
    c->velocity[1] = -4.0f;
    Character_UpdateVerticalSpeed(c.get(), nullptr, 0.0f, 8.0f, nullptr);
    // Exactly -1, not a step towards it: a drop from 4 to 1 within one frame shows a clamp and no
    // gradual braking. Without the swimmer bit the same start gives -4 - 5/60, about -4.083,
    // although waterTime is still set.
    EXPECT_EQ(c->velocity[1], -1.0f);
    // Not a swimmer: plain gravity.
    params.flagWords[kFlagWordC] &= ~(1u << 30);
    c->velocity[1] = -4.0f;
    Character_UpdateVerticalSpeed(c.get(), nullptr, 0.0f, 8.0f, nullptr);
    EXPECT_FLOAT_EQ(c->velocity[1], -4.0f - 5.0f / 60.0f);
}

TEST_F(CharControlTest, TheLiftUsesThePlainFactorBelowASixtiethOfASecond)
{
    c->groundHeight = 0.0f;
    c->position[1] = 0.5f; // half a unit below a lift of 1
    // The target speed is five times the gap of 0.5, scaled by 0.333 below a sixtieth of a second
    // and by 1 / (dt * 180) from there on. At 1/60 that divisor is 3, so both formulas nearly
    // meet: 0.8325 against 0.8333. At 1/30 the divisor is 6 and the target 0.4167.
    struct Case {
        float dt;
        float target;
    } cases[] = {{1.0f / 120.0f, 2.5f * 0.333f}, {1.0f / 60.0f, 2.5f / (1.0f / 60.0f * 180.0f)},
                 {1.0f / 30.0f, 2.5f / (1.0f / 30.0f * 180.0f)}};
    for (const Case& k : cases) {
        Game_FrameTime = k.dt;
        c->velocity[1] = 0.0f;
        Character_UpdateVerticalSpeed(c.get(), nullptr, 1.0f, 8.0f, nullptr);
        // The speed moves from 0 towards the target by the share 8 * dt, capped at 1 so that a
        // long frame cannot overshoot. At 1/60 this gives 0.8333 * 0.1333 and at 1/30 0.4167 *
        // 0.2667, both about 0.111.
        EXPECT_FLOAT_EQ(c->velocity[1], k.target * std::fmin(8.0f * k.dt, 1.0f)) << k.dt;
    }
}

TEST_F(CharControlTest, ABuilderThatOwnsTheCharacterHidesThePadFromEveryStep)
{
    LevelRecord level;
    level.flags2 = kLevel2BuiltByBuilder;
    WorldInfo world;
    world.level = &level;
    WorldInfo* const savedWorld = gCurrentWorld;
    gCurrentWorld = &world;
    // Its builder player is busy placing a piece while the level is edited.
    game::test::BuilderEditorScope builder(1);
    // State 5 is the busy one, in which the builder keeps the pad to itself; state 1 further down
    // lets the player roam. The character must have playerIndex 0 for the builder's first player
    // to be the one that owns it.
    builder.editor->playerState[0] = 5;
    c->playerIndex = 0;
    pad.requested = gCharButtons.jump | gCharButtons.action;
    pad.words[1] = gCharButtons.attack;
    pad.stickMagnitude = 2.0f;
    pad.stickAngle = 0x1234;
    // A copy of the pad to compare with at the end. Hiding the input must be temporary: the
    // routine has to leave the presses, held buttons and stick as it found them.
    const GamePadState before = pad;
    // A hover-variant character (with no rise animation) would hover at once on the jump press.
    params.variant = 3;
    CharControl_Default(c.get());
    params.variant = 0;
    // Kept in a local because the animation calls that follow work on the same character, while
    // the expectations are gathered at the end.
    const uint8_t hoverAfterControl = c->recoilState.hoverState;
    // Its animation stands still, in the builder's idle.
    c->onGround = 1;
    // Both special animations, 16 and 24, are in the model, so the two answers below differ by the
    // builder's state alone and not by a missing animation.
    model.Have(std::set<int32_t>{0, 1, 3, 4, 16, 24});
    pad.stickMagnitude = 4.0f;
    CharAnimRoutine_Default(c.get());
    const int16_t held = c->animation.next;
    builder.editor->playerState[0] = 1; // roaming again
    CharAnimRoutine_Default(c.get());
    const int16_t roaming = c->animation.next;
    pad.stickMagnitude = before.stickMagnitude;
    // Put back before the test returns, since world and level live on its stack and the global
    // would otherwise be left pointing at them.
    gCurrentWorld = savedWorld;
    EXPECT_EQ(held, 16) << "idle2 while the builder holds the stick";
    EXPECT_EQ(roaming, 24) << "run2 once the player roams";
    EXPECT_EQ(hoverAfterControl, 0) << "the hidden jump press lifted nothing";
    EXPECT_EQ(pad.requested, before.requested);
    EXPECT_EQ(pad.words[1], before.words[1]);
    EXPECT_EQ(pad.stickMagnitude, before.stickMagnitude);
    EXPECT_EQ(pad.stickAngle, before.stickAngle);
}

TEST_F(CharControlTest, AScriptedAnimationWithNoLimitNeverEnds)
{
    c->typeBlock.action.id = 104;
    c->typeBlock.action.timer = 1.0e9f;
    // A huge timer stands for no limit, so the action must survive 100 frames. With 0.03 s it
    // survives one frame at a sixtieth and ends in the second, when the remaining 0.0133 s runs
    // out.
    for (int32_t f = 0; f < 100; ++f)
        CharControl_Default(c.get());
    EXPECT_EQ(c->typeBlock.action.id, 104);
    EXPECT_EQ(c->typeBlock.action.timer, 1.0e9f);
    c->typeBlock.action.timer = 0.03f;
    CharControl_Default(c.get());
    EXPECT_EQ(c->typeBlock.action.id, 104);
    CharControl_Default(c.get());
    EXPECT_EQ(c->typeBlock.action.id, -1);
}

TEST_F(CharControlTest, AFollowerLeavesWithNoVelocityBeforeAnyGravity)
{
    c->followPlayers = 1;
    c->velocity[0] = 2.0f;
    c->velocity[1] = 1.0f;
    CharControl_Default(c.get());
    EXPECT_EQ(c->velocity[0], 0.0f);
    // An exact 0 shows that no gravity follows the clearing: one frame of it would leave about
    // -0.083 on a character that is in the air.
    EXPECT_EQ(c->velocity[1], 0.0f);
}

// A player holding a throwing pot, its item-use services cleared.
struct CharThrowTest : CharControlTest {
    const ItemUseServices savedUse = gItemUseServices;
    const ry::items_test::DefinedLocatorNames locators{"right_hand\n"};
    uint8_t region[4096];
    ItemTypeTable* types = nullptr;

    CharThrowTest()
    {
        gItemUseServices = ItemUseServices{};
        static const char kPot[] = "item_type pot\n obj pot\n throw\n hold_locator\n  locator right_hand\n }\n}\n";
        uint8_t* cursor = region;
        uint8_t* end = region + sizeof region;
        // The loader receives the buffer through pointers to its cursor and end, and the length
        // leaves out the string's closing zero. The locator named in the text is the one that the
        // locators member defines. Tests check the result for null before they use the first
        // record.
        types = ItemTypes_LoadMem("t", reinterpret_cast<const uint8_t*>(kPot), sizeof kPot - 1, &cursor, &end);
    }
    ~CharThrowTest() override { gItemUseServices = savedUse; }

    // Builds an armed player around the caller's pot, which must outlive the item slot that refers
    // to it. The slot comes back through the second parameter and can be null, so callers check it
    // before going on.
    std::unique_ptr<CharacterInstance> Thrower(GizItem* pot, ItemSlot** slot)
    {
        pot->type = &types->records[0];
        auto hero = std::make_unique<CharacterInstance>();
        hero->entry = &entry;
        hero->typeBlock.control = &pad;
        hero->typeBlock.action.id = -1;
        hero->playerIndex = 0;
        hero->stateFlags = kCharStateMask | kCharPlayerControlled;
        model.Give(hero.get());
        // The slots have to be set up before an item can be added to them.
        Character_InitItemSlots(Character_ItemArea(hero.get()));
        *slot = Character_AddItem(hero.get(), pot, 1, 1, 0, 0.0f, 0);
        return hero;
    }
};

// The throw is decided inside the control routine, before the punch and the
// casts that read the same frame's buttons: a use press with a throwing item
// in hand starts the throw there, an attack press does not.
TEST_F(CharThrowTest, AUsePressWithAThrowingItemInHandStartsTheThrowWithinTheControlRoutine)
{
    ASSERT_NE(types, nullptr);
    struct Case {
        uint32_t pressed;
        bool throws;
    } cases[] = {{gCharButtons.action, true}, {gCharButtons.attack, false}};
    for (const Case& k : cases) {
        GizItem pot;
        ItemSlot* slot = nullptr;
        auto hero = Thrower(&pot, &slot);
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(Character_GetHeldItem(hero.get()), slot);
        // A throw with no target is what the use marker shows; it names the thrower.
        hero->typeBlock.useLink.currentInfo = GLOW_THROW_NO_TGT;
        hero->typeBlock.useLink.currentObject = hero.get();
        // The button is set both as pressed this frame and as held, as a real press would be. The
        // two rows differ only in the button, so the throw can be traced to the action press.
        pad.requested = pad.words[1] = k.pressed;
        CharControl_Default(hero.get());
        EXPECT_EQ(Character_InItemAction(hero.get(), kPhaseThrow) != 0, k.throws) << k.pressed;
        if (k.throws) {
            EXPECT_EQ(hero->typeBlock.action.object, slot);
        }
        // The pad belongs to the fixture and is shared by the rows, so a button left set would
        // reach the next hero. The item is taken out and its owner cleared while both the hero and
        // the pot still exist.
        pad.requested = pad.words[1] = 0;
        Character_RemoveItems(hero.get(), 1, 1, 0, 0, 0);
        pot.owner = nullptr;
    }
}

TEST_F(CharThrowTest, AThrowWithoutTargetIsOfferedRecordedByTheUseMarkerAndStartedByTheUsePress)
{
    ASSERT_NE(types, nullptr);
    GizItem pot;
    ItemSlot* slot = nullptr;
    auto hero = Thrower(&pot, &slot);
    ASSERT_NE(slot, nullptr);
    UseLinkRecord* link = Character_UseLink(hero.get());
    LinkRecord_Init(link);
    // Frames without a press, as the game runs them: the control routine offers, the use
    // marker takes the offer once its delay is over, the routine list starts the next offer.
    pad.requested = pad.words[1] = 0;
    // The limit of 100 frames, about 1.7 s, leaves time for the marker's delay and keeps a missing
    // offer from looping for ever; the assertion after the loop reports that case. Clearing
    // requestedObject each round makes every frame's offer a new one, while currentObject keeps
    // what the marker took.
    for (int frame = 0; frame < 100 && !link->currentObject; ++frame) {
        CharControl_Default(hero.get());
        Character_UpdateUseMarker(hero.get());
        link->requestedObject = nullptr;
    }
    ASSERT_NE(link->currentObject, nullptr) << "the offer of a throw without target is never recorded";
    EXPECT_EQ(UseInfo_Kind(link->currentInfo), GLOW_THROW_NO_TGT);
    EXPECT_EQ(Character_IsUsingWithoutTarget(hero.get()), 1);
    pad.requested = pad.words[1] = gCharButtons.action;
    CharControl_Default(hero.get());
    EXPECT_TRUE(Character_InItemAction(hero.get(), kPhaseThrow));
    EXPECT_EQ(hero->typeBlock.action.object, slot);
    pad.requested = pad.words[1] = 0;
    Character_RemoveItems(hero.get(), 1, 1, 0, 0, 0);
    pot.owner = nullptr;
}

// Empty routines whose addresses differ from the defaults, so a test can tell whether an entry
// that was already filled has been overwritten.
void OwnControl(CharacterInstance*) {}
void OwnAnim(CharacterInstance*) {}

TEST_F(CharControlTest, InstallingFillsOnlyTheEmptyRoutines)
{
    CharListEntry list[2];
    list[1].callbacks[0] = OwnControl;
    list[1].callbacks[1] = OwnAnim;
    CharListEntry* savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = list;
    gCharListCount = 2;
    CharControl_InstallRoutines();
    // The list is a local array, so the global goes back as soon as the routines are installed.
    // The expectations then read the array directly.
    gCharList = savedList;
    gCharListCount = savedCount;
    EXPECT_EQ(list[0].callbacks[0], &CharControl_Default);
    EXPECT_EQ(list[0].callbacks[1], &CharAnimRoutine_Default);
    EXPECT_EQ(list[1].callbacks[0], &OwnControl);
    EXPECT_EQ(list[1].callbacks[1], &OwnAnim);

    // Cannons and vehicles get their own animation routines.
    CharacterParams kinds[2];
    kinds[0].traits = kTypeCannon;
    kinds[1].traits = kTypeVehicle;
    // Neither entry has a routine of its own, so the installer is free to fill both, and the
    // traits in their parameters decide which animation routine each one gets.
    CharListEntry typed[2];
    typed[0].params = &kinds[0];
    typed[1].params = &kinds[1];
    gCharList = typed;
    gCharListCount = 2;
    CharControl_InstallRoutines();
    gCharList = savedList;
    gCharListCount = savedCount;
    EXPECT_EQ(typed[0].callbacks[1], &CharAnimRoutine_Cannon);
    EXPECT_EQ(typed[1].callbacks[1], &CharAnimRoutine_Vehicle);
}

TEST_F(CharControlTest, StepsOffLowLedgesKeepTheIdleAndUnknownDepthsFallAtOnce)
{
    c->onGround = 0;
    c->velocity[1] = -0.5f;
    c->position[1] = 1.2f;
    // The idle holds while the known ground is near: 1.2 - 1.0 leaves a drop of 0.2. With the
    // ground depth unknown the fall, animation 5, is requested in the same frame and fallTime
    // starts to run.
    c->groundHeight = 1.0f; // 0.2 above the ground
    EXPECT_EQ(Animate(), 1);
    EXPECT_EQ(Animate(), 1);
    c->groundHeight = 2000000.0f;
    EXPECT_EQ(Animate(), 5);
    EXPECT_GT(c->fallTime, 0.0f);
    // Back over the low ground after a fall of more than 0.2 s, it keeps falling.
    c->fallTime = 0.25f;
    c->groundHeight = 1.0f;
    EXPECT_EQ(Animate(), 5);
}

TEST_F(CharControlTest, ReleasingTheStickWhileRunningKeepsTheRunForATenthOfASecond)
{
    c->onGround = 1;
    pad.stickMagnitude = 4.0f;
    EXPECT_EQ(Animate(), 3);
    pad.stickMagnitude = 0.0f;
    int32_t runFrames = 0;
    // The last call in the condition is the one that first returns something other than the run,
    // which is why the request read after the loop is the idle. The cap of 30 turns an endless
    // hold into a failed expectation instead of a hang.
    while (Animate() == 3 && runFrames < 30)
        ++runFrames;
    EXPECT_EQ(c->animation.next, 1);
    // The frame that takes the hold, then 0.1 s of countdown (the last step may
    // land a rounding error above 0).
    EXPECT_GE(runFrames, 6);
    EXPECT_LE(runFrames, 7);
}

TEST_F(CharControlTest, MissingMovementAnimationsFallBackToWhatTheModelHas)
{
    c->onGround = 1;
    pad.stickMagnitude = 1.0f; // a tiptoe speed
    // Each row removes the animation that answered the row before: tiptoe 4, then walk 0, then run
    // 3, and the idle 1 when no movement animation is left.
    struct Case {
        std::set<int32_t> model;
        int16_t request;
    } cases[] = {{{0, 1, 3, 4}, 4}, {{0, 1, 3}, 0}, {{1, 3}, 3}, {{1}, 1}};
    for (const Case& k : cases) {
        model.Have(k.model);
        c->animation.current = -1; // nothing playing: no hold applies
        CharAnimRoutine_Default(c.get());
        EXPECT_EQ(c->animation.next, k.request) << k.model.size();
    }
}


} // namespace

namespace {

TEST_F(CharControlTest, ACharacterThatAlternatesDodgesLeftThenRight)
{
    const float bolt[3] = {0.0f, 0.0f, -5.0f}, along[3] = {0.0f, 0.0f, 1.0f};
    // Standing to the +X side of a bolt flying along +Z.
    c->position[0] = 1.0f;
    EXPECT_EQ(CharControl_DodgeSide(c.get(), bolt, along), kAnimDodgeLeft);
    c->position[0] = -1.0f;
    EXPECT_EQ(CharControl_DodgeSide(c.get(), bolt, along), kAnimDodgeRight);
    // With the side flag the side follows the last dodge, wherever the bolt is.
    c->dodgeFlags = kDodgeAlternates;
    int16_t sides[4];
    // Each answer is stored as the last dodge, which the next call reads. The character still
    // stands at -1, where its position alone gave a right dodge every time, so the left dodges in
    // this series can only come from alternating.
    for (int16_t& s : sides) {
        s = CharControl_DodgeSide(c.get(), bolt, along);
        c->dodgeSide = s;
    }
    EXPECT_EQ(sides[0], kAnimDodgeRight);
    EXPECT_EQ(sides[1], kAnimDodgeLeft);
    EXPECT_EQ(sides[2], kAnimDodgeRight);
    EXPECT_EQ(sides[3], kAnimDodgeLeft);
}

TEST_F(CharControlTest, ADodgeEndsWithItsAnimationAndRemembersTheCounter)
{
    c->typeBlock.action.id = 36;
    c->typeBlock.action.animation = kAnimDodgeForwards;
    // Just over one frame: the first step leaves about 0.0033 s and the second ends the dodge. A
    // jump press during the first sets the counter phase to 1. An attack press in the second sets
    // it to 2 even though the dodge ends in that same step and the sideways speed is cleared.
    c->typeBlock.action.timer = 0.02f;
    c->animation.current = kAnimDodgeForwards;
    c->velocity[0] = 3.0f;
    CharInputs in;
    in.jumpPressed = 1;
    CharControl_DodgeStep(c.get(), in);
    EXPECT_EQ(c->counterPhase, 1);
    EXPECT_EQ(c->typeBlock.action.id, 36);
    in = CharInputs{};
    in.attackPressed = 1;
    CharControl_DodgeStep(c.get(), in);
    EXPECT_EQ(c->counterPhase, 2);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->velocity[0], 0.0f);
}

} // namespace

namespace {

TEST_F(CharControlTest, TheEffectTimersRunEveryFrame)
{
    c->magicEffectKind = 13;
    c->marked = 1;
    c->markTime = 9.0f;
    // The blasts are emptied first so that a next index of 1 afterwards means one blast from this
    // frame, and emptied again at the end so that none is left for other tests.
    Blasts_Clear();
    // One step of a whole second carries the mark, already at 9, past its end within a single
    // call. The fixture's destructor restores the normal frame time.
    Game_FrameTime = 1.0f;
    CharControl_Default(c.get());
    EXPECT_EQ(c->magicEffectKind, 255);
    EXPECT_EQ(c->marked, 0) << "the fuse ran out this frame";
    EXPECT_EQ(Blasts_NextIndex(), 1) << "and set off its explosion";
    Blasts_Clear();
}

// A jumping character asks for its jump's animation (the take-off its jump
// start chose), not for the idle or the fall of the standing rules.
TEST_F(CharControlTest, AJumpRequestsTheAnimationItsJumpChose)
{
    model.Have(std::set<int32_t>{0, 1, 3, 4, 5, 7});
    c->onGround = 0;
    c->typeBlock.action.id = 0;
    c->typeBlock.action.animation = 7;
    EXPECT_EQ(Animate(), 7);
    // The Jump handler's step puts the same request in while it runs.
    c->animation.next = -1;
    // The request was set to -1 just before, so the 7 read back must have been written by this
    // call and not left over from the routine above.
    Jump_UpdateAnimation(c.get());
    EXPECT_EQ(c->animation.next, 7);
    EXPECT_EQ(Animate(), 7);
}

// A character hit stays in TakeHit for its timer, then the control routine ends it.
TEST_F(CharControlTest, ATakeHitEndsWhenItsTimerRunsOut)
{
    c->typeBlock.action.id = kActionTakeHit;
    c->typeBlock.action.animation = 200; // one the model lacks: the hit is under way at once
    c->typeBlock.action.timer = 0.03f;
    CharControl_Default(c.get());
    EXPECT_NE(c->typeBlock.action.id, -1) << "a frame of its timer is left";
    CharControl_Default(c.get());
    EXPECT_EQ(c->typeBlock.action.id, -1);
}

} // namespace

namespace {

// The animation routine's own answers: the force pose, the tube, the
// particular actions, the swim and bomb checks and the teeter.
struct CharAnimRoutineTest : CharControlTest {
    CharAnimRoutineTest()
    {
        // The character is the first player, its camera in a level that reads side-view socks.
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), std::begin(keptSlots));
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        PlayerSlots[0] = c.get();
        c->playerIndex = 0;
        c->stateFlags |= kCharActive;
        socks[1].gameFlags = kSockSideView;
        gGameSocks = socks.data();
        gLevelSideView = 1;
        c->onGround = 1;
    }
    // The globals are put back here because the destructor body runs before the members and the
    // base fixture are destroyed. PlayerSlots and gGameSocks therefore stop pointing at the
    // character and the sock table while both still exist.
    ~CharAnimRoutineTest() override
    {
        std::copy(std::begin(keptSlots), std::end(keptSlots), std::begin(PlayerSlots));
        gGameSocks = keptSocks;
        gLevelSideView = 0;
    }
    // Puts the player's camera on the side-view sock, or on none.
    void InSideViewZone(bool in)
    {
        CamPlayer p;
        // A failed assertion returns from this helper only, which is possible because it returns
        // void; the calling test goes on.
        ASSERT_TRUE(GameCamN_GetPlayer(0, &p));
        p.sock->sock = in ? 1 : -1;
    }
    CharacterInstance* keptSlots[kMaxPlayers] = {};
    SockRecord* keptSocks = gGameSocks;
    std::vector<SockRecord> socks = std::vector<SockRecord>(SOCK_COUNT);
};

TEST_F(CharAnimRoutineTest, TheForcePoseTheTubeAndTheParticularActionsPickTheirOwnAnimation)
{
    int tube = 0;
    // The rows show the order of choice. The force pose takes 40 when a variant or the armed mark
    // asks for it, but falls back to 11 when the model lacks 40. The tube tries 45, then the fall
    // 5, then the idle 1. The spell cast and the underwater rows give numbers that are not in the
    // model, so those requests are made without asking for the animation first.
    struct Case {
        const char* what;
        std::set<int32_t> model;
        int16_t action;
        uint32_t marks2;
        uint8_t poseVariant;
        bool inTube;
        int32_t flaggedZone;
        float stick;
        int16_t request;
    } cases[] = {
        {"force pose", {1, 11, 40}, -1, 1u << 26, 0, false, 0, 0.0f, 11},
        {"second force pose", {1, 11, 40}, -1, 1u << 26, 1, false, 0, 0.0f, 40},
        {"armed force pose", {1, 11, 40}, -1, (1u << 26) | (1u << 21), 0, false, 0, 0.0f, 40},
        {"second pose missing", {1, 11}, -1, 1u << 26, 1, false, 0, 0.0f, 11},
        {"tube: pushed", {1, 5, 45}, -1, 0, 0, true, 0, 0.0f, 45},
        {"tube: fall", {1, 5}, -1, 0, 0, true, 0, 0.0f, 5},
        {"tube: idle", {1}, -1, 0, 0, true, 0, 0.0f, 1},
        {"spell cast", {1}, 131, 0, 0, false, 0, 0.0f, 647},
        {"magic throw: the force pose", {1, 11}, 17, 0, 0, false, 0, 0.0f, 11},
        {"underwater, still", {1}, -1, 0, 0, false, 1, 0.0f, 545},
        {"underwater, moving", {1}, -1, 0, 0, false, 1, 2.0f, 546},
    };
    for (const Case& k : cases) {
        model.Have(k.model);
        c->typeBlock.action.id = k.action;
        c->actionMarks2 = k.marks2;
        c->poseVariant = k.poseVariant;
        // Being in the tube is tested by the link not being null, so the address of any local will
        // do here.
        c->tubeLink = k.inTube ? &tube : nullptr;
        InSideViewZone(k.flaggedZone != 0);
        pad.stickMagnitude = k.stick;
        c->animation.current = -1;
        CharAnimRoutine_Default(c.get());
        EXPECT_EQ(c->animation.next, k.request) << k.what;
    }
}

TEST_F(CharAnimRoutineTest, AFallingSwimmerWithTheUseAbilityDivesAndRisesWithJumpHeld)
{
    c->onGround = 0;
    // Both swim animations are in the model from the start, so the first answer of 5 is down to
    // the missing ability and not to a missing animation. At the end the ability and the held jump
    // button are both still set, and a waterTime of 0 alone brings the fall back.
    model.Have(std::set<int32_t>{1, 5, 462, 463});
    c->waterTime = 1.0f;
    EXPECT_EQ(Animate(), 5) << "without the use ability it just falls";
    params.flagWords[kFlagWordC] |= 1u << 30; // "swimmer"
    EXPECT_EQ(Animate(), 463);
    pad.words[1] = gCharButtons.jump;
    EXPECT_EQ(Animate(), 462);
    c->waterTime = 0.0f;
    EXPECT_EQ(Animate(), 5);
}

TEST_F(CharAnimRoutineTest, ABombIdleDetonatesOnlyOnceHeldLongEnoughWithAThrownBombOut)
{
    alignas(16) static uint8_t region[4096];
    uint8_t* cursor = region;
    // The table is built in the static region through the cursor, so no bomb is in use at first.
    // The records are released at the end of the test, before the character that owns one of them
    // goes away.
    Detonators_Init(2, 1, 2, 3, 0, &cursor, 0, nullptr);
    c->baseIdle = 472;
    model.Have(std::set<int32_t>{1, 472, 479});
    c->detonateHoldTime = 0.3f;
    EXPECT_EQ(Animate(), 472) << "no bomb of its own out";
    PlacedDetonator& bomb = Detonators_Table()->records[0];
    bomb.flags |= kDetInUse;
    bomb.owner = c.get();
    c->detonateHoldTime = 0.29f;
    EXPECT_EQ(Animate(), 472) << "not yet held for the detonate delay";
    // The same hold time that gave the idle without a bomb now detonates, and reaching the delay
    // exactly is enough: 0.3 fires where 0.29 did not.
    c->detonateHoldTime = 0.3f;
    EXPECT_EQ(Animate(), 479);
    Detonators_Release();
}

TEST_F(CharAnimRoutineTest, AnIdleTeetersWhileTheEdgeTimerRunsAndTheModelHasTheTeeter)
{
    // The first row meets all conditions and each later row takes one away: the animation, the
    // running edge timer, or the standing still. Running at the edge keeps the run even though the
    // timer is set.
    struct Case {
        const char* what;
        std::set<int32_t> model;
        float edge;
        float stick;
        int16_t request;
    } cases[] = {
        {"at the edge", {0, 1, 3, 4, 244}, 0.5f, 0.0f, 244},
        {"no teeter animation", {0, 1, 3, 4}, 0.5f, 0.0f, 1},
        {"away from the edge", {0, 1, 3, 4, 244}, 0.0f, 0.0f, 1},
        {"running at the edge", {0, 1, 3, 4, 244}, 0.5f, 4.0f, 3},
    };
    for (const Case& k : cases) {
        model.Have(k.model);
        c->typeBlock.edgeTimer = k.edge;
        pad.stickMagnitude = k.stick;
        c->animation.current = -1;
        CharAnimRoutine_Default(c.get());
        EXPECT_EQ(c->animation.next, k.request) << k.what;
    }
}

TEST_F(CharAnimRoutineTest, ARiderReadingItsHostsPadMovesWithTheHostsStick)
{
    CharacterInstance host;
    GamePadState hostPad;
    hostPad.stickMagnitude = 4.0f;
    host.typeBlock.control = &hostPad;
    c->attachment.partner = &host;
    // Flag 0x1 ties the rider to its host without sharing the pad, so its own resting stick counts
    // and it idles. With flag 0x2 the host's stick of 4, equal to the run speed, gives the run.
    c->attachment.flags = 0x1;
    EXPECT_EQ(Animate(), 1) << "a rider that does not read the host's pad idles";
    c->attachment.flags = 0x2;
    c->animation.current = -1;
    CharAnimRoutine_Default(c.get());
    EXPECT_EQ(c->animation.next, 3);
}

} // namespace

namespace {

// Adds a world whose area starts without flags, which is the plain setting, and keeps the broom
// types, since one test registers its own type there.
struct VehicleAnimRoutineTest : CharAnimRoutineTest {
    WorldInfo world;
    AreaRecord area;
    WorldInfo* savedWorld = gCurrentWorld;
    int16_t savedBrooms[2] = {gBroomTypes[0], gBroomTypes[1]};
    VehicleAnimRoutineTest()
    {
        world.area = &area;
        area.flags = 0;
        gCurrentWorld = &world;
        model.Have(std::set<int32_t>{0, 1, 3, 39, 43, 44, 81});
    }
    ~VehicleAnimRoutineTest() override
    {
        gCurrentWorld = savedWorld;
        gBroomTypes[0] = savedBrooms[0];
        gBroomTypes[1] = savedBrooms[1];
    }
    // The vehicle's counterpart of Animate. It too feeds the request back as the playing
    // animation, so consecutive calls in a test depend on each other.
    int16_t Vehicle()
    {
        CharAnimRoutine_Vehicle(c.get());
        c->animation.current = c->animation.next;
        return c->animation.next;
    }
};

TEST_F(VehicleAnimRoutineTest, ACannonPlaysItsActionsAnimationOrItsIdle)
{
    CharAnimRoutine_Cannon(c.get());
    EXPECT_EQ(c->animation.next, 1);
    c->typeBlock.action.id = 128; // Locomote plays its own animation
    // Animation 77 is not in the model, so a cannon passes on its action's animation without
    // checking that the model has it.
    c->typeBlock.action.animation = 77;
    CharAnimRoutine_Cannon(c.get());
    EXPECT_EQ(c->animation.next, 77);
}

TEST_F(VehicleAnimRoutineTest, APlainVehicleRunsWhileDrivenAndIdlesWithoutItsRunAnimation)
{
    pad.stickMagnitude = 2.0f;
    EXPECT_EQ(Vehicle(), 3);
    // The two fallbacks mirror each other: with only the idle in the model a driven vehicle idles,
    // and with only the run a standing one keeps running.
    model.Have(std::set<int32_t>{1});
    EXPECT_EQ(Vehicle(), 1) << "a model without its run animation idles while driving";
    model.Have(std::set<int32_t>{3});
    pad.stickMagnitude = 0.0f;
    EXPECT_EQ(Vehicle(), 3) << "standing, a model without its idle keeps the run";
}

TEST_F(VehicleAnimRoutineTest, AWheeledVehicleLeansIntoTurnsPastItsTurnLimit)
{
    params.animFlags = kAnimatesByWheels;
    params.turnRate = 0.25f; // a limit of 4096 units a second
    pad.stickMagnitude = 2.0f;
    // At sixty frames a second the limit of 4096 units a second allows about 68 units a frame. A
    // turn of 60 therefore keeps the run, while 100 in either direction is past it and leans: 81
    // for a growing yaw, 39 for a shrinking one.
    struct Case {
        int32_t turn; // yaw units this frame
        int16_t request;
    } cases[] = {{0, 3}, {60, 3}, {100, 81}, {-100, 39}};
    for (const Case& k : cases) {
        c->previousYaw = 0x1000;
        c->yaw = static_cast<uint16_t>(0x1000 + k.turn);
        EXPECT_EQ(Vehicle(), k.request) << k.turn;
    }
    // Standing still it idles, whatever the yaw did.
    pad.stickMagnitude = 0.0f;
    EXPECT_EQ(Vehicle(), 1);
    // In a vehicle jump the request stays as it was.
    gFixedActions.vehicleJump = 120;
    // The stick is still at rest, which would normally give the idle 1, so the 43 placed in the
    // request shows that the routine leaves it alone during this action.
    c->typeBlock.action.id = 120;
    c->animation.next = 43;
    EXPECT_EQ(Vehicle(), 43);
}

TEST_F(VehicleAnimRoutineTest, ABroomFliesByItsStickAndClimbAndKeepsItsRunUntilTheLoop)
{
    c->typeId = 7;
    gBroomTypes[1] = 7;
    params.runSpeed = 4.0f;
    params.actions[kParamsActionSpecial1] = 50;
    params.actions[kParamsActionSpecial2] = 51;
    // A stick close to rest or pulled back gives the idle 1 and a moderate one gives 0. Once the
    // broom moves, the vertical speed takes over: 43 when climbing and 44 when sinking.
    struct Case {
        float stick, climb;
        int16_t request;
    } cases[] = {{0.1f, 0.0f, 1}, {1.0f, 0.0f, 0}, {1.0f, 1.0f, 43}, {1.0f, -1.0f, 44}, {-1.0f, 0.0f, 1}};
    for (const Case& k : cases) {
        pad.stickMagnitude = k.stick;
        c->velocity[1] = k.climb;
        EXPECT_EQ(Vehicle(), k.request) << k.stick << " " << k.climb;
    }
    c->velocity[1] = 0.0f;
    pad.stickMagnitude = 3.5f; // fast: idle becomes run, run stays until the loop
    c->animation.current = 1;
    EXPECT_EQ(Vehicle(), 3);
    c->animation.events = 0;
    EXPECT_EQ(Vehicle(), 3);
    // Event bit 0x2 marks the loop. The stick is still at 3.5, yet the playing run gives way to 0,
    // so a run is entered from another animation and not renewed at its own loop.
    c->animation.events = 0x2;
    EXPECT_EQ(Vehicle(), 0);
    // A special animation plays on until the controller reports its end or a loop.
    c->animation.current = 50;
    c->animation.events = 0;
    EXPECT_EQ(Vehicle(), 50);
    c->animation.events = 0x1;
    EXPECT_EQ(Vehicle(), 0);
    pad.requested = gCharButtons.action;
    // Either special is accepted, because the test does not fix which of the two the routine
    // picks. Neither is in the model's set, so a special is requested without that check.
    const int16_t special = Vehicle();
    EXPECT_TRUE(special == 50 || special == 51) << special;
}

TEST_F(VehicleAnimRoutineTest, TheTyresSquealOnlyInThePlainVehicleModeAndByTheTurnForTheSpeed)
{
    params.turnRate = 0.25f; // a range of 16384 units a second
    params.runSpeed = 4.0f;
    c->playerIndex = 0;
    c->stateFlags = kCharPlayerControlled;
    c->throttle = 1.0f;
    EXPECT_EQ(Vehicle_SquealLevel(c.get(), 16384.0f), -1.0f) << "not the vehicle mode";
    area.flags = kAreaVehicle | (1u << 20);
    EXPECT_EQ(Vehicle_SquealLevel(c.get(), 16384.0f), -1.0f) << "the wide-turn variant";
    area.flags = kAreaVehicle;
    // The level starts at 35 percent of the range and reaches 1 at the full range, so 0.675 of it
    // gives (0.675 - 0.35) / 0.65 = 0.5. A rate below the start is cut off at 0 and does not go
    // negative.
    struct Case {
        float rate, level;
    } cases[] = {{16384.0f, 1.0f}, {0.35f * 16384.0f, 0.0f}, {0.675f * 16384.0f, 0.5f}, {0.0f, 0.0f}};
    for (const Case& k : cases)
        EXPECT_NEAR(Vehicle_SquealLevel(c.get(), k.rate), k.level, 1e-5f) << k.rate;
    c->throttle = 0.5f;
    EXPECT_NEAR(Vehicle_SquealLevel(c.get(), 16384.0f), 0.5f, 1e-5f) << "times the throttle";
    c->onGround = 0;
    EXPECT_EQ(Vehicle_SquealLevel(c.get(), 16384.0f), 0.0f) << "silent in the air";
    c->playerIndex = -1;
    // The two quiet results differ: 0 is a squeal that is silent for now, -1 means that none
    // applies. The character is still in the air here, so the check for a player comes before the
    // one for the ground.
    EXPECT_EQ(Vehicle_SquealLevel(c.get(), 16384.0f), -1.0f);
}

} // namespace

namespace {

// The blade hum on the real sound thing: every frame while the hum is loud,
// the hero's loop for most types and the villain's for "baddie" types.
class BladeHumSound : public ry::test::SoundLevelTest {
protected:
    // The sample files are written before the configuration that names them is loaded, and both
    // samples are made resident before any test asks for them.
    void SetUp() override
    {
        SoundLevelTest::SetUp();
        for (const char* name : {"hero", "villain"})
            root_.Write(std::string("sfx/") + name + ".wav", ry::test::Wav(std::string(11024, '\x10')));
        Load(std::string("BasePath sfx\\\nSample name ") + kBladeHumHeroSample + " fname hero.wav\nSample name " +
             kBladeHumVillainSample + " fname villain.wav\n");
        ASSERT_TRUE(MakeResident(kBladeHumHeroSample));
        ASSERT_TRUE(MakeResident(kBladeHumVillainSample));
        entry_.params = &params_;
        c_->entry = &entry_;
        c_->typeBlock.action.id = -1;
        c_->onGround = 1;
    }
    int32_t Index(const char* name) { return Sfx_FindSampleIndex(sound_.get(), name); }
    // Lists the sample asked for by every occupied voice, in slot order. Nothing is cleared
    // between calls, so a test sees all sounds started so far and not just those of the last
    // frame.
    std::vector<int32_t> Started() const
    {
        std::vector<int32_t> out;
        for (const SfxVoiceSlot& slot : sound_->voices)
            if (slot.object)
                out.push_back(slot.object->sampleAsked);
        return out;
    }
    CharacterParams params_;
    CharListEntry entry_;
    std::unique_ptr<CharacterInstance> c_ = std::make_unique<CharacterInstance>();
};

TEST_F(BladeHumSound, AnArmedCharacterHumsItsSidesLoopAndASilentBladeNothing)
{
    c_->bladeHum = 0.0f;
    CharAnimRoutine_Default(c_.get());
    EXPECT_TRUE(Started().empty());
    c_->bladeHum = 0.8f;
    CharAnimRoutine_Default(c_.get());
    EXPECT_EQ(Started(), std::vector<int32_t>{Index(kBladeHumHeroSample)});
    CharAnimRoutine_Default(c_.get());
    const int32_t hero = Index(kBladeHumHeroSample), villain = Index(kBladeHumVillainSample);
    EXPECT_EQ(Started(), (std::vector<int32_t>{hero, hero})) << "once a frame";
    // Only the third sound changes to the villain's loop; the two voices started before the flag
    // was set stay in the list as they were.
    entry_.kindFlags |= 0x4u; // "baddie"
    CharAnimRoutine_Default(c_.get());
    EXPECT_EQ(Started(), (std::vector<int32_t>{hero, hero, villain}));
}

// The start-up's horn: a player's vehicle that may always beep sounds its own
// type's "sfx_beepbeep" sample on the action button.
TEST_F(BladeHumSound, APlayersVehicleSoundsItsTypesHornOnTheActionButton)
{
    const int32_t hornSample = Index(kBladeHumVillainSample); // any loaded sample will do
    uint16_t sounds[24];
    // Every other entry gets an index that matches neither of the two loaded samples, so a sound
    // can only come from the entry set below.
    std::fill(std::begin(sounds), std::end(sounds), uint16_t(0xFFFF));
    sounds[kCharSoundHorn] = uint16_t(hornSample);
    params_.sounds = sounds;
    params_.flagWords[kFlagWordF] |= 1u << 22; // "can_always_beepbeep"
    // Ties the raw bit to the flag's name, so a changed bit layout fails here and not as an
    // unexplained missing horn. It stands before the services are swapped, so an early return
    // leaves that global untouched.
    ASSERT_TRUE(CharText_HasFlag(&entry_, "can_always_beepbeep"));
    GamePadState pad;
    c_->typeBlock.control = &pad;
    c_->stateFlags |= kCharPlayerControlled;
    c_->playerIndex = 0;
    const SpecialControlServices saved = gSpecialControlServices;
    gSpecialControlServices = SpecialControlServices{};
    CharControl_Vehicle(c_.get());
    // Copied before the press, because the list keeps growing and could not show later that the
    // first frame was silent.
    const std::vector<int32_t> quiet = Started();
    pad.requested = gCharButtons.action;
    CharControl_Vehicle(c_.get());
    const std::vector<int32_t> pressed = Started();
    gSpecialControlServices = saved;
    // The sounds array is a local of this test, while the parameters belong to the fixture and
    // live longer.
    params_.sounds = nullptr;
    EXPECT_TRUE(quiet.empty()) << "no press, no horn";
    EXPECT_EQ(pressed, std::vector<int32_t>{hornSample});
}

// The start-up's doomed voice of a special move's victim: the definition's
// "sfx_doomed" sample, for a player in its own voice; nothing (0) otherwise,
// so the attack voice stands in.
TEST_F(BladeHumSound, AVictimsDoomedVoiceIsItsDefinitionsDoomedSample)
{
    const int32_t doomed = Index(kBladeHumHeroSample); // any loaded sample will do
    uint16_t sounds[24];
    std::fill(std::begin(sounds), std::end(sounds), uint16_t(0xFFFF));
    sounds[4] = uint16_t(doomed); // "sfx_doomed"
    params_.sounds = sounds;
    // The voice is looked up by the character's type in the list.
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = &entry_;
    gCharListCount = 1;
    // Type 0 is the only valid one in a list of one entry, and it leads to the entry whose
    // parameters hold the sounds array.
    c_->typeId = 0;
    const auto voice = Character_PlayGreetSfx;
    // Called first without the player flag, where it returns 0 and starts nothing. The second
    // call, for a player, returns 1, and the one voice in the list at the end belongs to it.
    const int32_t computer = voice(c_.get());
    const std::vector<int32_t> quiet = Started();
    c_->stateFlags |= kCharPlayerControlled;
    c_->playerIndex = 0;
    const int32_t player = voice(c_.get());
    params_.sounds = nullptr;
    gCharList = savedList;
    gCharListCount = savedCount;
    EXPECT_EQ(computer, 0);
    EXPECT_TRUE(quiet.empty());
    EXPECT_EQ(player, 1);
    EXPECT_EQ(Started(), std::vector<int32_t>{doomed});
}

} // namespace


// In a level built by the builder the control routine hands the builder the
// frame's presses of triangle, circle and square and the hold times of
// square, circle and the tag button, even while the builder hides the pad
// from the routine's other steps; elsewhere the builder sees nothing.
TEST_F(CharControlTest, TheBuildersStepReadsThePressesAndHoldsOfThePad)
{
    LevelRecord level;
    WorldInfo world;
    world.level = &level;
    WorldInfo* const savedWorld = gCurrentWorld;
    gCurrentWorld = &world;
    game::test::BuilderEditorScope builder(1);
    c->playerIndex = 0;
    const uint32_t triangle = gBuilderButtonMasks[0], circle = gBuilderButtonMasks[1], square = gBuilderButtonMasks[2];
    // The rows are consecutive frames, so the holds add up. Triangle, which also serves as the tag
    // button, counts 1 and then 2, but is a press only in the first of those frames. Square counts
    // 1 and then 2 across the change to busy state 5. The buttons held in the first row count for
    // nothing, and releasing a button returns its hold to 0.
    struct Frame {
        uint32_t flags2, busyState, pressed, held;
        uint8_t presses;
        float squareHold, circleHold, switchHold; // in frames
    } frames[] = {
        {0, 1, triangle, triangle | square, 0, 0, 0, 0}, // not a builder's level
        {kLevel2BuiltByBuilder, 1, triangle, triangle, kBuilderPressTriangle, 0, 0, 1},
        {kLevel2BuiltByBuilder, 1, 0, triangle | square, 0, 1, 0, 2},
        {kLevel2BuiltByBuilder, 5, square | circle, square | circle, kBuilderPressSquare | kBuilderPressCircle, 2, 1, 0},
        {kLevel2BuiltByBuilder, 1, 0, 0, 0, 0, 0, 0},
    };
    int32_t n = 0;
    for (const Frame& f : frames) {
        level.flags2 = f.flags2;
        builder.editor->playerState[0] = f.busyState;
        pad.requested = f.pressed;
        pad.words[1] = f.held;
        CharControl_Default(c.get());
        EXPECT_EQ(c->builderPresses, f.presses) << n;
        // The expected holds are counted in frames and turned into seconds here. Two frames of
        // square, for example, come to 2/60, about 0.033 s.
        EXPECT_FLOAT_EQ(c->builderHold[kBuilderHoldSquare], f.squareHold * Game_FrameTime) << n;
        EXPECT_FLOAT_EQ(c->builderHold[kBuilderHoldCircle], f.circleHold * Game_FrameTime) << n;
        EXPECT_FLOAT_EQ(c->builderHold[kBuilderHoldSwitch], f.switchHold * Game_FrameTime) << n;
        EXPECT_EQ(pad.requested, f.pressed) << "the hidden pad comes back" << n;
        ++n;
    }
    gCurrentWorld = savedWorld;
}
