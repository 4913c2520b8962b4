/*
 * Runs the detach, the action reset, the timed-state ends and the change effect on characters
 * taken from a level fixture, then goes on to player slots, visible layers, killing surfaces and
 * body holds. The usual pattern is to put a character into one state, make the call and compare
 * its fields afterwards. Several tests change globals such as the terrain table and write the kept
 * value back as their last step, so an early exit from a failed ASSERT would skip that.
 */
#include "game/characters/CharacterQueries.h"
#include "game/characters/CharacterRelease.h"

#include "game/characters/AlterEgo.h"
#include "game/actions/CharControl.h"
#include "game/characters/ControlSwap.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "game/levels/EffectSlotScope_test.h"
#include "game/levels/Terrain.h"
#include "game/locomote/LocomoteCharacter.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/actions/FixedActionIds.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/pickups/StudValues.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"

#include "physics/Character.h"
#include "physics/KineCharacterApi.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using chartest::Calls;
using chartest::CharacterLevelTest;

using CharacterReleaseTest = CharacterLevelTest;

// The game's own releases, run on a character in none of the states they end
// (no gizmo, spell, take-over, cloak or carried item), leave it as it was but
// for its detach bits; a detach of nothing is safe.
TEST_F(CharacterReleaseTest, DetachLeavesACharacterHeldByNothingAsItWasButForItsDetachBits)
{
    CharacterInstance* c = Take();
    // With every bit set, a clear of any bit outside kCharDetachBits shows up in the check below.
    c->typeBlock.flags3804 = 0xFFFFFFFFu;
    c->typeBlock.action.id = -1;
    const CharacterInstance before = *c;
    Character_DetachFromGizmos(c, 42);
    CharacterInstance after = *c;
    EXPECT_EQ(after.typeBlock.flags3804, 0xFFFFFFFFu & ~kCharDetachBits);
    // The one expected difference is evened out first, so the byte compare fails on a change to
    // any other field.
    after.typeBlock.flags3804 = before.typeBlock.flags3804;
    EXPECT_EQ(std::memcmp(static_cast<const void*>(&after), static_cast<const void*>(&before), sizeof after), 0);
    Character_DetachFromGizmos(nullptr, 0);
}

// The game's own release ends a push the character was in.
TEST_F(CharacterReleaseTest, DetachEndsAPushOnTheRealRelease)
{
    GameActionsInUse actions;
    CharacterInstance* c = Take();
    Character_SetAction(&c->typeBlock.action, gFixedActions.push);
    // Set to a non-zero value so that the clearing can be seen.
    c->typeBlock.pushTimer = 0.3f;
    // Guards the test itself: if the push id were -1 here, the check after the detach would pass
    // without any release.
    ASSERT_NE(c->typeBlock.action.id, -1);
    Character_DetachFromGizmos(c, 0);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->typeBlock.pushTimer, 0.0f);
}

// The game's detach clears the take-over marks: an alter-ego change under way
// ends, with its mark in the release flags; without a change the flags stay.
TEST_F(CharacterReleaseTest, DetachEndsAnAlterEgoChangeAndItsReleaseMark)
{
    struct Case {
        uint32_t change;
        // 0x18 is bits 3 and 4. A change under way loses bit 3 (0x8) and leaves 0x10; bit 4 stays
        // in each case.
        uint32_t flagsAfter;
    } cases[] = {{0, 0x18u}, {1, 0x10u}, {4, 0x10u}};
    for (const Case& k : cases) {
        CharacterInstance* c = Take();
        c->typeBlock.action.id = -1;
        AlterEgo_SetState(c, k.change);
        // Written after the state is set, so each case enters the detach with exactly 0x18.
        c->flags4564 = 0x18u;
        Character_DetachFromGizmos(c, 0);
        EXPECT_EQ(AlterEgo_State(c), 0u) << k.change;
        EXPECT_EQ(c->flags4564, k.flagsAfter) << k.change;
    }
}

// A build in progress ends with the detach.
TEST_F(CharacterReleaseTest, DetachEndsABuild)
{
    // The detach ends a build only when the character's action matches this id, so both are given
    // 44.
    gFixedActions.buildIt = 44;
    CharacterInstance* c = Take();
    Character_SetAction(&c->typeBlock.action, 44);
    Character_DetachFromGizmos(c, 0);
    EXPECT_EQ(c->typeBlock.action.id, -1);
}

// A cast in progress ends with the detach; another action is left alone.
TEST_F(CharacterReleaseTest, DetachEndsASpellItCast)
{
    const int32_t kept = gSpellItCaster.spellItAction;
    // StopSpellIt compares the character's action with this id, so both are given 51.
    gSpellItCaster.spellItAction = 51;
    CharacterInstance* c = Take();
    Character_SetAction(&c->typeBlock.action, 51);
    Character_DetachFromGizmos(c, 0);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    // A negative id makes StopSpellIt return at its first test, so the same action 51 now survives
    // the detach.
    gSpellItCaster.spellItAction = -1;
    Character_SetAction(&c->typeBlock.action, 51);
    Character_DetachFromGizmos(c, 0);
    EXPECT_EQ(c->typeBlock.action.id, 51) << "without the game's SpellIt action nothing is a cast";
    gSpellItCaster.spellItAction = kept;
}

TEST_F(CharacterReleaseTest, ResetHandsATakenOverCharacterBackToItsPartner)
{
    // The reset reads whether the action is this one before it clears the action, and hands
    // control back only if it was.
    gFixedActions.beenTakenOver = 21;
    CharacterInstance* c = Take();
    CharacterInstance* rider = Take();
    GamePadState pad;
    // The reset clears 0x140000 from the pad's flags: 0x1D0000 loses bits 20 and 18 and ends as
    // 0x090000.
    pad.flags = 0x1D0000;
    c->typeBlock.control = &pad;
    c->typeBlock.action.id = 21;
    c->typeBlock.word3364 = 5;
    c->typeBlock.timerB = 2.0f;
    // Two bits with different fates: 0x200000 stays and makes the glow 1.0, since (flags >> 16) &
    // 0x20 is set, while 0x800 is cleared. The word ends as 0x200000.
    c->typeBlock.flags3800 = 0x200800;
    // The take-over's pair: each the other's partner.
    TakeOver_Partner(c) = rider;
    TakeOver_Partner(rider) = c;
    Character_ResetActionState(c);
    EXPECT_EQ(TakeOver_Partner(c), nullptr) << "handed back";
    EXPECT_EQ(TakeOver_Partner(rider), nullptr);
    EXPECT_EQ(c->typeBlock.word3364, 0u);
    EXPECT_EQ(c->typeBlock.timerB, 0.0f);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->typeBlock.byte1502, 255);
    EXPECT_EQ(c->typeBlock.glow, 1.0f);
    EXPECT_EQ(c->typeBlock.flags3800, 0x200000u);
    EXPECT_EQ(pad.flags, 0x090000u);
    // The byte is a 16-bit random number divided by 32768, so it can be 0 or 1 and no single value
    // can be expected.
    EXPECT_LE(c->typeBlock.byte3826, 1);
    // Another action is not released.
    c->typeBlock.action.id = 3;
    // The pair is linked again because the first reset undid it. With action 3 the reset finds no
    // take-over, so the link must still stand afterwards.
    TakeOver_Partner(c) = rider;
    TakeOver_Partner(rider) = c;
    Character_ResetActionState(c);
    EXPECT_EQ(TakeOver_Partner(rider), c);
}

TEST_F(CharacterReleaseTest, TimedStatesMoveToTheirSecondBit)
{
    CharacterInstance* c = Take();
    // The first bit of each of the three states, plus bit 0, which belongs to none of them and
    // must come through untouched.
    c->typeBlock.flags3804 = 0x8000u | 0x800u | 0x2000u | 0x1u;
    c->typeBlock.timerA = c->typeBlock.timerB = c->typeBlock.timerC = 1.0f;
    // Only 0x8000 moves, to 0x10000. The other two states share the word and must wait for their
    // own calls.
    EXPECT_EQ(Character_ResetFlags3804(c), 0x10000u | 0x800u | 0x2000u | 0x1u);
    EXPECT_EQ(c->typeBlock.timerA, 0.0f);
    Character_EndTimedStateB(c);
    Character_EndTimedStateC(c);
    EXPECT_EQ(c->typeBlock.flags3804, 0x10000u | 0x1000u | 0x4000u | 0x1u);
    EXPECT_EQ(c->typeBlock.timerB + c->typeBlock.timerC, 0.0f);
    // A repeat changes nothing: 0x8000 is already clear and 0x10000 already set, so the word comes
    // back as it was.
    EXPECT_EQ(Character_ResetPadPressBits(c), c->typeBlock.flags3804);
}

TEST_F(CharacterReleaseTest, ChangeEffectNeedsAPlace)
{
    game::test::EffectSlotScope change(64); // the change effect's slot
    ASSERT_TRUE(change.ok());
    // With neither a position nor a character the call returns before it spawns anything.
    Character_SpawnChangeEffect(nullptr, nullptr);
    EXPECT_TRUE(change.Started().empty());
    CharacterInstance* c = Take();
    c->centre[1] = 1.5f;
    Character_SpawnChangeEffect(c, nullptr);
    const float at[3] = {9.0f, 0.0f, 0.0f};
    // A given position wins over the character, so the effect starts at x = 9 and not at the
    // character's centre.
    Character_SpawnChangeEffect(c, at);
    EXPECT_EQ(change.Started(), (std::vector<std::array<float, 3>>{{0.0f, 1.5f, 0.0f}, {9.0f, 0.0f, 0.0f}}));
}

TEST_F(CharacterReleaseTest, PlayerSlotOfACharacter)
{
    CharacterInstance* a = Take();
    CharacterInstance* b = Take();
    PlayerSlots[0] = a;
    EXPECT_EQ(Player_GetIndex(b), -1);
    EXPECT_EQ(Player_GetIndex(a), 0);
    // Null gives 1 while slot 1 has not been filled, so an index of 0 or more does not prove that
    // a character was passed.
    EXPECT_EQ(Player_GetIndex(nullptr), 1);
    PlayerSlots[1] = b;
    EXPECT_EQ(Player_GetPartner(a), nullptr); // slot 1 holds a non-player
    // Being in a slot is not enough to count as a partner; the player-controlled bit is needed
    // too.
    b->stateFlags |= kCharPlayerControlled;
    EXPECT_EQ(Player_GetPartner(a), b);
}

TEST_F(CharacterReleaseTest, LayersAreHiddenOnceWhileTheHookSaysYes)
{
    // Static so that the lambda can read it without a capture, and the test can change the answer
    // between calls.
    static int32_t answer;
    answer = 1;
    gCharacterServices.layerHook = [](uint32_t) { return answer; };
    // Two characters of one definition and one of another, each with its instance.
    CharDefinition shared, other;
    CharRecord sharedRecord, otherRecord;
    sharedRecord.definition = &shared;
    otherRecord.definition = &other;
    CharInst instances[3];
    CharacterInstance* c = Take();
    CharacterInstance* twin = Take();
    CharacterInstance* stranger = Take();
    CharacterInstance* made[3] = {c, twin, stranger};
    for (int32_t i = 0; i < 3; ++i) {
        // The first two characters share a record and so a definition; the third has its own. A
        // layer change must reach the first two instances and leave the third at 0x5.
        made[i]->record = i < 2 ? &sharedRecord : &otherRecord;
        made[i]->animation.instance = &instances[i];
        instances[i].layerMask = 0x5;
    }
    entries[0].modelCharacter = 2;
    // Bits 7 and 26 are the ones the hook hides. While it answers 1 they drop out of the result
    // and bit 30 comes in, leaving bits 0 and 30.
    c->layerMask = (1u << 7) | (1u << 26) | 1u;
    for (int32_t frame = 0; frame < 3; ++frame) {
        const uint32_t mask = Character_GetVisibleLayers(c->layerMask, c);
        EXPECT_EQ(mask, 1u | (1u << 30));
        if (frame == 0) {
            EXPECT_EQ(instances[0].layerMask, mask);
            EXPECT_EQ(instances[1].layerMask, mask) << "every instance of the definition";
            EXPECT_EQ(instances[2].layerMask, 0x5u);
            // Put back to 0x5 after the first frame, so a write in either later frame would show.
            instances[0].layerMask = instances[1].layerMask = 0x5;
        }
    }
    EXPECT_EQ(instances[0].layerMask, 0x5u) << "written only on the change";
    // This bit stays set while the layers are hidden, across the repeated calls.
    EXPECT_NE(c->flags4564 & 0x200u, 0u);
    answer = 0;
    // Bits 7 and 26 are not in the mask passed in; once the hook answers 0, the call itself adds
    // them.
    const uint32_t shown = Character_GetVisibleLayers(1u, c);
    EXPECT_EQ(shown & ((1u << 7) | (1u << 26)), (1u << 7) | (1u << 26));
    EXPECT_EQ(instances[0].layerMask, shown);
    EXPECT_EQ(instances[1].layerMask, shown);
    // The same trick for showing: the second call still returns bit 7 but must not write to the
    // instance again.
    instances[0].layerMask = 0x5;
    EXPECT_EQ(Character_GetVisibleLayers(1u, c) & (1u << 7), 1u << 7);
    EXPECT_EQ(instances[0].layerMask, 0x5u);
    // The instances and records are locals of this test, while the characters come from the
    // fixture, so the pointers are cleared before the locals go.
    for (CharacterInstance* m : made) {
        m->animation.instance = nullptr;
        m->record = nullptr;
    }
}

TEST_F(CharacterReleaseTest, HazardProtectionSavesFromAKillingSurface)
{
    const TerrainEntry saved = gTerrain[5];
    // Bit 0 makes surface 5 a killing one for this test.
    gTerrain[5].flags = 0x1;
    CharacterInstance* c = Take();
    // The protection flag is the same for both checks; only the character's terrain differs. With
    // 6 it is saved, with 2 it is killed.
    c->terrain = 6;
    params[0].flags = kParamsHazardProtection;
    EXPECT_EQ(Character_CheckSurfaceKill(c, 5, nullptr), 0);
    // The top byte of stateFlags is non-zero once the character has been killed.
    EXPECT_EQ(c->stateFlags >> 24, 0u);
    c->terrain = 2;
    EXPECT_EQ(Character_CheckSurfaceKill(c, 5, nullptr), 1);
    EXPECT_NE(c->stateFlags >> 24, 0u) << "killed";
    // A surface byte out of the table is no surface.
    EXPECT_EQ(Character_CheckSurfaceKill(c, 32, nullptr), 0);
    gTerrain[5] = saved;
}

// A player killed by a surface in a one-player game spills its hit loss as real studs.
TEST_F(CharacterReleaseTest, AKillingSurfaceSpillsAPlayersStudsOnlyInAOnePlayerGame)
{
    const TerrainEntry saved = gTerrain[5];
    const int32_t keptSingle = gSinglePlayer;
    const PlayerStudRecord keptRecord = gPlayerStudRecords[0];
    gTerrain[5].flags = 0x1;
    pickup_test::StudsInFlight studs;
    for (const int32_t single : {1, 0}) {
        studs.Clear();
        gSinglePlayer = single;
        gPlayerStudRecords[0] = PlayerStudRecord{};
        gPlayerStudRecords[0].studs = 1000;
        CharacterInstance* c = Take();
        c->stateFlags |= kCharPlayerControlled;
        c->playerIndex = 0;
        Pickups_AttachStudRecord(c, 0);
        const uint64_t lost = Character_GetStudLoss(c, 1);
        // A loss of 0 would make the one-player case look the same as the other, so the checks
        // below would prove nothing.
        ASSERT_GT(lost, 0u);
        // Set again after the loss is read, so the kill starts from 1000 studs whatever the call
        // above did to the record.
        gPlayerStudRecords[0].studs = 1000;
        EXPECT_EQ(Character_CheckSurfaceKill(c, 5, nullptr), 1);
        // In a one-player game the value in flight equals exactly what the record loses; otherwise
        // nothing spills and the record keeps its 1000.
        EXPECT_EQ(studs.Value(), single ? lost : 0u) << single;
        EXPECT_EQ(gPlayerStudRecords[0].studs, single ? 1000u - lost : 1000u) << single;
    }
    gPlayerStudRecords[0] = keptRecord;
    gSinglePlayer = keptSingle;
    gTerrain[5] = saved;
}

TEST_F(CharacterReleaseTest, AKillingSurfaceSendsAOnePointCharacterBackToItsSafePosition)
{
    const TerrainEntry saved = gTerrain[5];
    gTerrain[5].flags = 0x1;
    CharacterInstance* c = Take();
    // With this bit set the surface moves the character instead of killing it.
    c->flags4564 |= 0x2000u;
    const float safe[3] = {4.0f, 1.0f, -2.0f};
    for (int32_t i = 0; i < 3; ++i) {
        c->safePosition[i] = safe[i];
        // 10 differs from each safe coordinate, so an axis that was not moved fails the check.
        c->position[i] = 10.0f;
    }
    // The result is 1 here as well, so it tells that the surface acted, not that the character
    // died.
    EXPECT_EQ(Character_CheckSurfaceKill(c, 5, nullptr), 1);
    EXPECT_EQ(c->stateFlags >> 24, 0u) << "not killed";
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c->position[i], safe[i]);
        // The previous position moves too, so the two agree after the jump.
        EXPECT_EQ(c->previousPosition[i], safe[i]);
    }
    gTerrain[5] = saved;
}

TEST_F(CharacterReleaseTest, BodyHoldKeepsTheBodyAwakeWhileTheTimerRuns)
{
    CharacterInstance* c = Take();
    std::unique_ptr<Character> body(new Character);
    c->body = body.get();
    Character_HoldBody(c); // no timer: nothing
    EXPECT_EQ(PhysicsBody_IsAwake(c->body), 0);
    Character_SetAirborne(c, 0.5f);
    EXPECT_EQ(c->holdTimer, 1.0f); // a short hold of an awake body lasts a second
    EXPECT_EQ(PhysicsBody_IsAwake(c->body), 1);
    EXPECT_EQ(gBodyStateWord, 2);
    Character_HoldBodyFor(c, 3.0f);
    EXPECT_EQ(c->holdTimer, 3.0f); // a longer one is left as it is
    // A nearly run-out timer on a body that went to sleep ends the hold.
    c->holdTimer = 0.2f;
    // The hold ends with both conditions in place: 0.2 seconds left and a body that is asleep.
    PhysicsBody_SetAwake(c->body, 0);
    Character_HoldBody(c);
    EXPECT_EQ(c->holdTimer, 0.0f);
    EXPECT_EQ(gBodyStateWord, 0);
    // The body belongs to the local unique_ptr, so the character must drop its pointer before that
    // goes.
    c->body = nullptr;
}

} // namespace

namespace {

using chartest::CharacterLevelTest;
using CharacterLocomoteReleaseTest = CharacterLevelTest;

// A detach ends the Locomote action through the locomote side's own end; any
// other action is left to its own release.
TEST_F(CharacterLocomoteReleaseTest, ADetachEndsALocomoteActionAndLeavesOtherActions)
{
    Keep(gLocomoteCaster);
    // The action id below must equal this one for the locomote side to take it as its own.
    gLocomoteCaster.locomoteAction = 128;
    LocomoteCharacter_InstallHooks();
    CharacterInstance* c = Take();
    c->typeBlock.action.id = 128;
    Character_DetachFromGizmos(c, 0);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    c->typeBlock.action.id = 84;
    // StopLocomote does not check the action itself: it passes any id on, so the locomote side has
    // to tell 84 from 128 and leave it alone.
    Character_DetachFromGizmos(c, 0);
    EXPECT_EQ(c->typeBlock.action.id, 84);
}

} // namespace
