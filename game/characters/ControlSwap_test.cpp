/*
 * Tests how control of a character passes to another by a swap, a tag or a take-over, and what
 * each of the two keeps. A test makes characters with Make, writes a press into the pad of whoever
 * is steered, runs an update and reads back the player slots, pad pointers, state flags and
 * partner links. Script states reach the test through a listening script that writes to gHeard,
 * which SetUp points at the fixture's own record. Tests that loop over cases stay in one level, so
 * a round ends by clearing the state flags or slots of its characters, which would otherwise still
 * be there for the next one.
 */
#include "game/characters/ControlSwap.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/app/SpecialDrawsTestSupport_test.h"

#include "game/actions/ActionIds.h"
#include "game/characters/AlterEgo.h"
#include "game/characters/Tagging.h"
#include "game/actions/TakeOver.h"
#include "game/characters/Riders.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/CharacterUpdate.h"
#include "game/characters/HitPoints.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/controls/GamePads.h"
#include "game/actions/CharControl.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterServices.h"
#include "game/actions/Transformations.h"
#include "game/characters/CharacterPotions.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/ActionBlock.h"
#include "game/levels/AreaTable.h"
#include "gameapi/ai/AILocatorTestSupport_test.h"
#include "gameapi/ai/AIData.h"
#include "game/actions/PlayerLabel.h"
#include "game/chartypes/CharIcons.h"
#include "game/hud/WorldText.h"
#include "game/hud/Hints.h"
#include "game/levels/LevelTable.h"
#include "game/app/GameConfig.h"
#include "game/actions/Jumping.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "game/app/GameRules.h"
#include "game/actions/CharAction.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIScriptActions.h"
#include "gameapi/ai/AIScript.h"
#include "ry2api/rycore/rylist.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/spells/MagicCasting.h"
#include "game/actions/MagicFacing.h"
#include "game/spells/SpellCharacterLink.h"

#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderScreens.h"
#include "game/builder/BuilderStartPoints.h"
#include "game/chartypes/CharCollection.h"
#include "game/characters/PlayerStart.h"
#include "tools/testmain/TestSupport.h"
#include "game/camera/CameraCut.h"
#include "game/camera/CameraNeighbours.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterSounds.h"
#include "game/sound/GameSoundTestSupport_test.h"

#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/ActionRules.h"
#include "game/vehicles/VehicleManager.h"
#include <memory>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The instance is noted beside the creature because a swap exchanges the script instances of two
// characters: asking the creature afterwards would name the wrong one. The state name is copied,
// so it does not depend on the script staying alive.
struct ScriptCall {
    AICreature* creature;
    std::string state;
    AIScriptInstance* instance; // the character's instance when the state ran
};
struct Heard {
    std::vector<ScriptCall> scripts;
    int32_t locatorMask = 0;
    float locator[3] = {};
};
// Null outside a running test. NoteState checks it before writing, so a script line that runs
// before SetUp or after TearDown records nothing.
Heard* gHeard = nullptr;

// The one line of every state of the listening script: notes who ran which state.
int32_t NoteState(AISystem*, AIScriptInstance* instance, AICreature* creature, char**, int32_t, int32_t)
{
    if (gHeard && instance->state)
        gHeard->scripts.push_back({creature, instance->state->name, instance});
    return 1;
}
const AIScriptCommand kNoteState = {"NoteState", NoteState, 0, 0, 0};

// A script with a state of each name the swap and the take-over send; a
// character running it shows what it was told by the states it ran.
class ListeningScript {
public:
    // Builds one state per name, each with an action list of a single line, which is why first and
    // last point to the same line. The states are appended in the order of the names, so the start
    // state is "Base" and a character that is told nothing does not show up under one of the other
    // names.
    ListeningScript()
    {
        script = AIScript{};
        for (const char* name : {"Base", "JustBeenTakenOver", "BeenTagged", "MapRunAway", "ReleasedTakeOver"}) {
            AIScriptState& state = states_.emplace_back();
            state = AIScriptState{};
            // The state keeps a bare pointer into the string, so the string object itself must not
            // move: a short text lives inside the object and would move with it.
            state.name = names_.emplace_back(name).data();
            AIScriptLine& line = lines_.emplace_back();
            line = AIScriptLine{};
            line.entry = &kNoteState;
            state.actions.first = state.actions.last = &line;
            RyLinkAppend(script.body.states.first, script.body.states.last, &state);
        }
        script.startState = script.body.states.first;
    }
    // A copy would hold pointers to the states, lines and names of the object it was copied from,
    // and would be left dangling once that one went away.
    ListeningScript(const ListeningScript&) = delete;
    ListeningScript& operator=(const ListeningScript&) = delete;

    AIScript script;

private:
    // Deques, because the script links the elements by address while the constructor is still
    // adding more. Adding at the end of a deque leaves references to earlier elements valid; a
    // vector would move them when it grows.
    std::deque<AIScriptState> states_;
    std::deque<AIScriptLine> lines_;
    std::deque<std::string> names_;
};

// The animations the fixture's characters know, by name.
const char* const kAnimNames[] = {"ride", "fall", "buck", "jump", "spin", "hop", "Alter_Ego_Out", "Alter_Ego_In"};
// Indices into kAnimNames, so the order of both must agree: kSpin is 4 and "spin" is the fifth
// name. The last two names have no constant because no test here asks for them by number.
enum { kRide, kFall, kBuck, kJumpAnim, kSpin, kHop };

// Real characters from the level pool; the game hooks that reach scripts,
// sounds and cameras record what they were asked.
class ControlSwapTest : public chartest::CharacterLevelTest {
protected:
    // The globals go to Keep before the first of them is written, so what is kept is the value
    // from before the test. After that they get a known start: no world, no taggable list, tag
    // mode 2 without a distance limit, and type 1 as the type that can be taken over. Types 0 and
    // 1 therefore serve as rider and mount in most tests below.
    void SetUp() override
    {
        chartest::CharacterLevelTest::SetUp();
        Keep(gControlSwap);
        Keep(gTagSettings);
        Keep(gTagServices);
        Keep(gTakeOver);
        Keep(gTagRequest);
        Keep(gCollection);
        Keep(gActionRules);
        Keep(gTagWideSearch);
        Keep(gNormalHeartMax);
        Keep(gCurrentWorld);
        Keep(gKeptTakeOvers);
        Keep(gGameConfig);
        gCurrentWorld = nullptr;
        KeptTakeOvers_Clear();
        gHeard = &heard_;
        gControlSwap = ControlSwapState{};
        // Together with the frame time of 0.125 set below, this makes the cooldown after a swap
        // last two updates, which the tag-back test counts on.
        gControlSwap.swapCooldown = 0.25f;
        gTagServices = TagServices{};
        gCollection.records = nullptr;
        gCollection.count = 0;
        gTakeOver = TakeOverState{};
        Tag_Configure(2, 0.0f, 0);
        gTagWideSearch = 0;
        gNormalHeartMax = 4;
        Game_FrameTime = 0.125f;
        params[1].traits |= kTypeCanTakeOver;
        CharAnim_SetActionNameTables(kAnimNames, int32_t(std::size(kAnimNames)), nullptr);
        // Every type of the fixture is the model's, which has "ride" only.
        for (int16_t t = 1; t < 4; ++t)
            model.AlsoAs(t);
        takenRecord = &model.record;
        HaveAnim(kRide);
    }
    void TearDown() override
    {
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
        // heard_ is a member of the fixture, so the global must let go of it before the fixture is
        // destroyed.
        gHeard = nullptr;
        chartest::CharacterLevelTest::TearDown();
    }

    // An active character; a slot of 0 or more puts it there, player says who steers it.
    CharacterInstance* Make(int32_t slot, bool player, float x = 0.0f, float z = 0.0f, int32_t type = 0)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharStateMask;
        c->entry = &entries[type];
        c->typeId = int16_t(type);
        // An id of -1 stands for no action. Tests read the same value back to see that a ride, a
        // buck or a special move has ended.
        c->typeBlock.action.id = -1;
        c->position[0] = x;
        c->position[2] = z;
        c->bodyHeight = 1.0f;
        c->scaledRadius = 0.5f;
        // A negative slot leaves the character outside the player slots, as mounts and strangers
        // are. A slot without the player flag makes a party member: it can be tagged but has no
        // pad.
        if (slot >= 0) {
            c->playerIndex = int8_t(slot);
            PlayerSlots[slot] = c;
        }
        if (player) {
            c->stateFlags |= kCharPlayerControlled;
            // Pads are held by unique_ptr so that their addresses survive growth of the vector.
            // The tests follow a pad by its pointer to see who has control.
            pads_.emplace_back(new GamePadState);
            c->typeBlock.control = pads_.back().get();
        }
        return c;
    }
    // Reads the pad the character holds now. The pointer moves with control, so after a link the
    // press has to go to the mount's pad; a test that wants to compare later saves the pointer
    // first.
    GamePadState* Pad(CharacterInstance* c) { return c->typeBlock.control; }
    // The types the game's taggable type table lists.
    void Taggable(std::initializer_list<int16_t> types)
    {
        // The global list points into taggable_, a member, so the records outlive this call. A
        // second call replaces the list as a whole.
        taggable_.assign(types.size(), CollectionRecord{});
        std::transform(types.begin(), types.end(), taggable_.begin(), [](int16_t t) {
            CollectionRecord r;
            r.type = t;
            return r;
        });
        gCollection.records = taggable_.data();
        gCollection.count = int32_t(taggable_.size());
    }
    // Every character can play the animation, of the length in seconds.
    void HaveAnim(int32_t anim, float seconds = 0.0f) { model.Add(anim, seconds); }
    // Looks through what was heard since the start of the test; nothing empties the list in
    // between. The creature is matched by address, so the answer concerns the body, whichever
    // script instance it ran at the time.
    bool Asked(const std::string& state, CharacterInstance* c) const
    {
        for (const ScriptCall& s : heard_.scripts)
            if (s.state == state && s.creature == &c->ai.creature)
                return true;
        return false;
    }
    // The character runs its own instance of the listening script.
    void Listen(CharacterInstance* c)
    {
        // The creature keeps the address of the instance, so the instances sit in a deque, where
        // adding one for another character does not move the earlier ones.
        AIScriptInstance& instance = instances_.emplace_back();
        instance = AIScriptInstance{};
        Listening(&instance);
        c->ai.creature.scriptInstance = &instance;
    }
    void Listening(AIScriptInstance* instance)
    {
        instance->script = instance->baseScript = &listening_.script;
    }

    actiontest::TypeAnims model{0, 4};
    ListeningScript listening_;
    std::deque<AIScriptInstance> instances_;
    Heard heard_;
    std::vector<std::unique_ptr<GamePadState>> pads_;
    std::vector<CollectionRecord> taggable_;
};

// ---- the swap --------------------------------------------------------------

TEST_F(ControlSwapTest, DisabledSwappingRefusesAnUnforcedTagSwapOnly)
{
    CharacterInstance* a = Make(0, true);
    CharacterInstance* b = Make(2, false);
    Listen(b);
    GamePadState* pad = Pad(a);
    gControlSwap.swappingDisabled = 1;
    // A marker: a refused swap must leave hit points, pad, slot and scripts as they were, and a
    // value of its own shows that nothing was handed over or refilled.
    a->hitPoints = 3;
    EXPECT_EQ(Character_SwapControl(a, b, 0, 0, 0), 0);
    EXPECT_EQ(Pad(a), pad);
    EXPECT_EQ(a->playerIndex, 0);
    EXPECT_EQ(a->hitPoints, 3);
    EXPECT_TRUE(heard_.scripts.empty());

    EXPECT_EQ(Character_SwapControl(a, b, 0, 0, 1), 1);
    EXPECT_EQ(Pad(b), pad);
    EXPECT_EQ(Pad(a), nullptr);
    EXPECT_EQ(b->playerIndex, 0);
    EXPECT_EQ(PlayerSlots[0], b);
    // The slots trade both ways: b goes from 2 to 0 and a from 0 to 2, so the giver stays in the
    // party and can be tagged again.
    EXPECT_EQ(PlayerSlots[2], a);
    EXPECT_TRUE(b->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(a->stateFlags & kCharPlayerControlled);
    EXPECT_FLOAT_EQ(b->swapCooldown, 0.25f);
    EXPECT_FLOAT_EQ(b->indicatorTimer, kPlayerIndicatorTime);
}

// The side and control flags: the AI bit goes with the controller (a
// computer-driven mount taken over leaves its rider to the AI pass), the
// body's own bits (centre from a locator, body out of the scene) stay.
TEST_F(ControlSwapTest, OnlyTheModesMaskOfTheSideAndControlFlagsIsExchanged)
{
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        CharacterInstance* a = Make(0, true);
        CharacterInstance* b = Make(-1, false);
        // All ones against all zeros makes the exchanged bits visible directly: the giver ends
        // with the inverse of the mask and the receiver with the mask itself. For a tag that is
        // 0xFFFFB907 and 0x000046F8, for a take-over 0xFFFEB902 and 0x000146FD. The two masks
        // differ in bits 0, 2 and 16.
        a->sideFlags = 0xFFFFFFFFu;
        b->sideFlags = 0;
        a->controlFlags = 0x5u;
        b->controlFlags = 0x2u;
        ASSERT_EQ(Character_SwapControl(a, b, mode, 0, 1), 1);
        const uint32_t mask = mode ? kSwapMaskTakeOver : kSwapMaskTag;
        EXPECT_EQ(a->sideFlags, ~mask);
        EXPECT_EQ(b->sideFlags, mask);
        EXPECT_NE(b->sideFlags & kCharAIControlled, 0u);
        EXPECT_EQ(b->sideFlags & (kCharCentreFromLocator | kCharBodyOutOfScene), 0u);
        EXPECT_EQ(a->controlFlags, 0x5u) << "the word of the body's own control state stays";
        EXPECT_EQ(b->controlFlags, 0x2u);
        PlayerSlots[0] = nullptr;
    }
}

TEST_F(ControlSwapTest, ATagSwapHandsOnHitPointsWithinTheReceiversMaximum)
{
    // The handed-on value is held between 1 and the receiver's maximum. 3 given under a maximum of
    // 2 arrives as 2; 0 given arrives as 1, so a tag does not hand the player a body without hit
    // points; 2 under 4 passes unchanged.
    struct Case {
        int8_t given;
        int32_t maximum;
        int8_t received;
    } cases[] = {{3, 2, 2}, {0, 4, 1}, {2, 4, 2}};
    // The definition's maximum of 5 differs from the heart maxima in the table, so the checks can
    // tell which of the two limits applied. The steered body goes by gNormalHeartMax, the one left
    // behind by its definition.
    params[0].hitPoints = 5;
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.given));
        gNormalHeartMax = k.maximum;
        CharacterInstance* a = Make(0, true);
        CharacterInstance* b = Make(-1, false);
        a->hitPoints = k.given;
        b->hitPoints = 1;
        ASSERT_EQ(Character_SwapControl(a, b, 0, 0, 0), 1);
        EXPECT_EQ(b->maxHitPoints, k.maximum);
        EXPECT_EQ(b->hitPoints, k.received);
        // The giver, no longer steered, is back at its definition's maximum.
        EXPECT_EQ(a->maxHitPoints, 5);
        EXPECT_EQ(a->hitPoints, 5);
    }
}

// With a player on both sides neither body is left alone, so the giver is not filled up to its
// definition's maximum as in a tag to a party member: 3 and 1 simply change places, together with
// the two slots.
TEST_F(ControlSwapTest, TwoPlayersExchangeTheirHitPoints)
{
    CharacterInstance* a = Make(0, true);
    CharacterInstance* b = Make(1, true);
    a->hitPoints = 3;
    b->hitPoints = 1;
    ASSERT_EQ(Character_SwapControl(a, b, 0, 0, 0), 1);
    EXPECT_EQ(b->hitPoints, 3);
    EXPECT_EQ(a->hitPoints, 1);
    EXPECT_EQ(PlayerSlots[0], b);
    EXPECT_EQ(PlayerSlots[1], a);
}

// The order is what matters here. The mount hears "JustBeenTakenOver" while it still runs its own
// script instance; then the instances are exchanged, and the later "BeenTagged" is heard by b as
// well. If the exchange came first, the news of the take-over would run in the rider's script.
TEST_F(ControlSwapTest, ATakeOverSwapLinksTheTwoAndTellsTheMountFirst)
{
    CharacterInstance* a = Make(0, true);
    CharacterInstance* b = Make(-1, false, 0.0f, 1.0f, 1);
    AIScriptInstance instances[2] = {};
    AIScriptInstance* scriptA = &instances[0];
    AIScriptInstance* scriptB = &instances[1];
    Listening(scriptA);
    Listening(scriptB);
    a->ai.creature.scriptInstance = scriptA;
    b->ai.creature.scriptInstance = scriptB;
    // Set on the giver alone, so the checks below can see that the link flag travels with control:
    // it ends on b and is gone from a.
    a->stateFlags |= kCharTakeOverLink;
    ASSERT_EQ(Character_SwapControl(a, b, 1, 0, 1), 1);
    EXPECT_EQ(a->typeBlock.action.id, kActionBeenTakenOver);
    EXPECT_EQ(TakeOver_Partner(a), b);
    EXPECT_EQ(TakeOver_Partner(b), a);
    EXPECT_EQ(a->lastTakeOverObject, b);
    ASSERT_FALSE(heard_.scripts.empty());
    EXPECT_EQ(heard_.scripts[0].creature, &b->ai.creature);
    EXPECT_EQ(heard_.scripts[0].state, "JustBeenTakenOver");
    EXPECT_EQ(heard_.scripts[0].instance, scriptB); // before the exchange
    EXPECT_TRUE(Asked("BeenTagged", b));
    EXPECT_EQ(a->ai.creature.scriptInstance, scriptB);
    EXPECT_EQ(b->ai.creature.scriptInstance, scriptA);
    EXPECT_FALSE(a->stateFlags & kCharTakeOverLink);
    EXPECT_TRUE(b->stateFlags & kCharTakeOverLink);
    EXPECT_FLOAT_EQ(a->takeOverCooldown, 1.0f);
}

TEST_F(ControlSwapTest, AnySwapClearsARequestNamingEitherWithAnotherPartner)
{
    CharacterInstance* a = Make(0, true);
    CharacterInstance* b = Make(-1, false);
    CharacterInstance* other = Make(-1, false);
    // The requester decides. A request is dropped when its requester is one of the two swapped and
    // its target is not the other one. A request between the two stays in either direction, and so
    // does one made by a third character, even though its target is being swapped.
    struct Case {
        CharacterInstance* requester;
        CharacterInstance* target;
        bool cleared;
    } cases[] = {{a, other, true}, {b, other, true}, {a, b, false}, {b, a, false}, {other, a, false}};
    for (const Case& k : cases) {
        gTagRequest = TagRequest{k.requester, k.target, 1, 0.5f};
        ASSERT_EQ(Character_SwapControl(a, b, 0, 0, 1), 1);
        EXPECT_EQ(gTagRequest.first == nullptr, k.cleared);
        // Control now sits with the old receiver, so the names change places and a is the steered
        // one again. The rows keep the pointers they were built with, which does no harm because
        // the rule does not depend on who gives and who receives.
        std::swap(a, b); // hand back for the next case
        a->stateFlags |= kCharPlayerControlled;
    }
}

// The preferred character is not eligible, so the slots are walked in order: slot 2 is barred by
// the never-tag bit, slot 3 by its state flag, and slot 4 takes over. That swap puts a into slot
// 4, so the tag without a preference passes slots 2 and 3 again and finds a there. A null giver is
// answered with 0.
TEST_F(ControlSwapTest, TagToTakesTheFirstEligiblePartyMember)
{
    CharacterInstance* a = Make(0, true);
    CharacterInstance* never = Make(2, false);
    never->takeOverState |= kTakeOverNeverTag;
    CharacterInstance* dying = Make(3, false);
    dying->stateFlags |= 0x01000000u;
    CharacterInstance* party = Make(4, false);
    EXPECT_EQ(Character_TagTo(a, never, 0), 1);
    EXPECT_EQ(PlayerSlots[0], party);
    EXPECT_TRUE(party->stateFlags & kCharPlayerControlled);
    EXPECT_EQ(Character_TagSwap(party, nullptr), 1); // the giver is eligible again
    EXPECT_EQ(PlayerSlots[0], a);
    EXPECT_EQ(Character_TagTo(nullptr, a, 0), 0);
}

TEST_F(ControlSwapTest, ForgettingAPartnerClearsOnlyLinksToIt)
{
    CharacterInstance* m = Make(-1, false);
    CharacterInstance* r1 = Make(-1, false);
    CharacterInstance* r2 = Make(-1, false);
    CharacterInstance* other = Make(-1, false);
    r1->lastTakeOverObject = m;
    r2->lastTakeOverObject = other;
    Character_ForgetTakeOverPartner(m);
    EXPECT_EQ(r1->lastTakeOverObject, nullptr);
    EXPECT_EQ(r2->lastTakeOverObject, other);
}

// ---- tagging ---------------------------------------------------------------



TEST_F(ControlSwapTest, ATagPressWithNoPartyMemberOnlyShowsTheIndicator)
{
    GameSoundBeside sound;
    sound.MapSound(kSoundTagFailed, "far");
    // The same failed press with and without the flag: the indicator comes up both times, the
    // sound only when the flag asks for it.
    for (uint32_t flags : {0u, kTagFlagFailSound}) {
        SCOPED_TRACE(flags);
        Tag_Configure(2, 0.0f, flags);
        CharacterInstance* c = Make(0, true);
        Pad(c)->requested = kTagButton;
        Character_UpdateTagging(c);
        EXPECT_FLOAT_EQ(c->indicatorTimer, kPlayerIndicatorTime);
        EXPECT_EQ(PlayerSlots[0], c);
        EXPECT_EQ(sound.Voices("far"), flags ? 1 : 0);
        // Takes the character out of play, so the next round again has a single active character
        // and no one to tag.
        c->stateFlags = 0;
    }
}

TEST_F(ControlSwapTest, ATagPressHandsThePadAndSlotToThePartyMember)
{
    GameSoundBeside sound;
    sound.MapSound(kSoundTagged, "hit");
    CharacterInstance* c = Make(0, true);
    CharacterInstance* party = Make(2, false, 3.0f, 0.0f);
    GamePadState* pad = Pad(c);
    pad->requested = kTagButton;
    Character_UpdateTagging(c);
    EXPECT_EQ(Pad(party), pad);
    EXPECT_EQ(PlayerSlots[0], party);
    EXPECT_EQ(sound.Voices("hit"), 1);
    EXPECT_EQ(gTagSettings.lastTagger, c);

    // The new character waits out the cooldown before it can tag back.
    Character_UpdateTagging(party);
    EXPECT_EQ(PlayerSlots[0], party);
    // The press is still set on the pad, since nothing here clears it, so time alone holds the tag
    // back. The swap left 0.25 s on the new character; the first update brings it to 0.125 and
    // refuses, the second brings it to 0 and tags.
    Character_UpdateTagging(party);
    EXPECT_EQ(PlayerSlots[0], c);
}

TEST_F(ControlSwapTest, InTheWholeListModeAnUntaggableTypeRunsAway)
{
    // Mode 3 searches the whole character list, not just the party, within 1.75 here. The
    // candidate stands 1.0 away and is found, but its type 2 is not in the list of type 3 alone,
    // so it is told to run away and control stays.
    Tag_Configure(3, 1.75f, 0x1C);
    CharacterInstance* c = Make(0, true);
    CharacterInstance* t = Make(-1, false, 0.0f, 1.0f, 2);
    Listen(t);
    Taggable({3});
    Pad(c)->requested = kTagButton;
    Character_UpdateTagging(c);
    EXPECT_TRUE(Asked("MapRunAway", t));
    EXPECT_EQ(PlayerSlots[0], c);
    EXPECT_TRUE(c->stateFlags & kCharPlayerControlled);

    // Changing the type is enough: the pad still holds the press, and the refused attempt does not
    // keep the next update from tagging.
    t->typeId = 3; // a listed type is taken
    Character_UpdateTagging(c);
    EXPECT_EQ(PlayerSlots[0], t);
}

TEST_F(ControlSwapTest, TwoPlayersTagEachOtherByAskingAndConfirming)
{
    // The request goes through three steps. The first press stores the asked player as first and
    // the asker as second, with pending at 0. The other player's press sets pending to 1. Only the
    // tag step of the character update then exchanges the pads and slots and empties the request,
    // so no control moves in the middle of a player's own update.
    Tag_Configure(3, 1.75f, 0);
    Taggable({0, 1, 2, 3});
    CharacterInstance* a = Make(0, true);
    CharacterInstance* b = Make(1, true, 0.0f, 1.0f);
    // Yaw counts a full turn as 0x10000, and 0 looks along +z. b stands at z = 1 and needs the
    // half turn to have a in front of it when it confirms.
    b->yaw = 0x8000; // facing a
    GamePadState* padA = Pad(a);
    padA->requested = kTagButton;
    Character_UpdateTagging(a);
    EXPECT_EQ(gTagRequest.first, b);
    EXPECT_EQ(gTagRequest.second, a);
    EXPECT_EQ(gTagRequest.pending, 0);
    EXPECT_EQ(Pad(a), padA); // nothing moves yet
    Pad(b)->requested = kTagButton;
    Character_UpdateTagging(b);
    EXPECT_EQ(gTagRequest.pending, 1);
    // The character update carries it out through the two-player swap.
    Characters_TagStep();
    EXPECT_EQ(Pad(b), padA);
    EXPECT_EQ(PlayerSlots[0], b);
    EXPECT_EQ(PlayerSlots[1], a);
    EXPECT_EQ(gTagRequest.first, nullptr);
}

// The change-back by a still hold needs the game's tag-allowed predicate, which
// nothing installs: a hold of a second and more neither changes back nor tags.
TEST_F(ControlSwapTest, HoldingTheTagButtonStillChangesNothing)
{
    CharacterInstance* c = Make(0, true);
    Make(2, false, 3.0f, 0.0f);
    // words[1] holds the buttons that are down, requested the ones newly pressed. With only the
    // first set this is a hold without a press.
    Pad(c)->words[1] = kTagButton;
    Pad(c)->stickMagnitude = 0.0f;
    Game_FrameTime = 0.25f;
    for (int32_t frame = 0; frame < 6; ++frame)
        Character_UpdateTagging(c);
    // Six frames of 0.25 s. The hold is timed even though nothing comes of it, so the result is
    // not due to the counter standing still.
    EXPECT_FLOAT_EQ(c->tagHoldTime, 1.5f);
    EXPECT_NE(c->typeBlock.action.id, kActionAlterEgo);
    EXPECT_EQ(PlayerSlots[0], c);
}

// The first search proves the unlimited case with a candidate 1000 away; the same candidate is
// lost once the limit is 1.75. Then it is moved to z = -1, which is near enough but behind, so the
// limit no longer decides and only the allow-behind argument makes the difference.
TEST_F(ControlSwapTest, ATagDistanceOfZeroHasNoLimit)
{
    Tag_Configure(3, 0.0f, 0);
    CharacterInstance* c = Make(0, true);
    CharacterInstance* far = Make(-1, false, 0.0f, 1000.0f);
    EXPECT_EQ(Tag_FindNearestCandidate(c, 0, 0, 0, 0.0f), far);
    Tag_Configure(3, 1.75f, 0);
    EXPECT_EQ(Tag_FindNearestCandidate(c, 0, 0, 0, 0.0f), nullptr);
    // Behind: only with the fall-back flag.
    far->position[2] = -1.0f;
    EXPECT_EQ(Tag_FindNearestCandidate(c, 0, 0, 0, 0.0f), nullptr);
    EXPECT_EQ(Tag_FindNearestCandidate(c, 0, 1, 0, 0.0f), far);
}

// Mode 2 steps forward and 3 backward through the slots from the character's own: from slot 0
// forward gives 1, backward wraps round to 3. Slot 2 is passed over for its never-tag bit.
TEST_F(ControlSwapTest, TheCycleStepsBothWaysAndSkipsTheUnsuitable)
{
    CharacterInstance* c = Make(0, true);
    CharacterInstance* first = Make(1, false);
    CharacterInstance* never = Make(2, false);
    never->takeOverState |= kTakeOverNeverTag;
    CharacterInstance* last = Make(3, false);
    EXPECT_EQ(Tag_CycleCandidate(c, 2), first->playerIndex);
    EXPECT_EQ(Tag_CycleCandidate(c, 3), last->playerIndex);
    // A requested slot goes ahead of the stepping and is returned as it stands. It is used up by
    // the call, so the next one steps normally again.
    c->requestedTagSlot = 5;
    EXPECT_EQ(Tag_CycleCandidate(c, 2), 5);
    EXPECT_EQ(c->requestedTagSlot, -1);
    // Flattened or teleporting members are passed over too.
    for (int16_t busy : {kActionFlatten, kActionTeleport}) {
        // With slot 1 busy, the forward step goes past it and past the barred slot 2 and ends at
        // slot 3, the same answer as the backward step.
        first->typeBlock.action.id = busy;
        EXPECT_EQ(Tag_CycleCandidate(c, 2), last->playerIndex);
    }
    // So is one held in a special move, unless the move lets its victim go (flag bit 31).
    Keep(gSpecialMoves);
    SpecialMove move{};
    gSpecialMoves = SpecialMoveTable{&move, 1};
    first->typeBlock.action.id = SpecialMoveActionIds{}.victim;
    // Index 0 is the single row of the table put in above. The action id says that the character
    // is the victim, the index says of which move, and the move's flags then decide whether it may
    // be tagged.
    first->specialMove.move = 0;
    EXPECT_EQ(Tag_CycleCandidate(c, 2), last->playerIndex);
    move.flags = 0x80000000u;
    EXPECT_EQ(Tag_CycleCandidate(c, 2), first->playerIndex);
}

TEST_F(ControlSwapTest, WhereAnyCharacterMayBeTaggedOnlyThoseInAZoneAre)
{
    Tag_Configure(3, 0.0f, 0);
    AreaRecord area;
    area.flags = kAreaAnyCharacterTag;
    WorldInfo world;
    world.area = &area;
    CharacterInstance* c = Make(0, true);
    CharacterInstance* t = Make(-1, false, 0.0f, 1.0f);
    // The yaw of half a turn looks along -z while the candidate stands at +z.
    c->yaw = 0x8000; // the candidate lies behind: the allow-behind search takes it
    EXPECT_EQ(Tag_FindNearestCandidate(c, 0, 1, 0, 0.0f), t);
    gCurrentWorld = &world;
    // 255 means in no zone. Before the world was set the same candidate was found without its zone
    // being asked, so the area's flag is what brings the zone into it.
    t->zone.zone = 255;
    EXPECT_EQ(Tag_FindNearestCandidate(c, 0, 1, 0, 0.0f), nullptr);
    t->zone.zone = 3;
    EXPECT_EQ(Tag_FindNearestCandidate(c, 0, 1, 0, 0.0f), t);
}

TEST_F(ControlSwapTest, ARiderTagsOffOnlyAMountItCannotLeave)
{
    LevelRecord level;
    WorldInfo world;
    world.level = &level;
    gCurrentWorld = &world;
    // Only one row tags: the type has bit 13, the level does not bar it, and the press is the tag
    // button itself. Each of the other rows changes one of these conditions, so a failure points
    // to the condition that is no longer read.
    struct Case {
        const char* name;
        uint32_t typeE;
        uint32_t levelB;
        uint32_t button;
        bool tags;
    } cases[] = {
        {"an ordinary mount", 0, 0, kTagButton, false},
        {"a mount that cannot be left", 1u << 13, 0, kTagButton, true},
        {"... by a cycle button", 1u << 13, 0, kTagCycleForward, false},
        {"... on a level that bars it", 1u << 13, kLevel2NoTagFromMount, kTagButton, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        params[1].flagWords[kFlagWordE] = k.typeE;
        level.flags2 = k.levelB;
        CharacterInstance* r = Make(0, true);
        CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
        CharacterInstance* party = Make(2, false, 3.0f, 0.0f);
        TakeOver_Link(r, m, 0);
        // The link swapped control to the mount and so started the mount's cooldown. It is cleared
        // because it would block the tag in every row and hide the rules under test. The press
        // goes to the mount's pad for the same reason: the rider no longer has one.
        m->swapCooldown = 0.0f;
        Pad(m)->requested = k.button;
        Character_UpdateTagging(m);
        EXPECT_EQ(PlayerSlots[0] == party, k.tags);
        EXPECT_EQ(m->indicatorTimer, 0.0f); // a rider never just shows the indicator
        for (CharacterInstance* c : {r, m, party})
            c->stateFlags = 0;
        for (CharacterInstance*& slot : PlayerSlots)
            slot = nullptr;
    }
}

TEST_F(ControlSwapTest, InTheWholeListModeOnlyActionsFlaggedForItMayBeLeftByATag)
{
    // The action id is the row number: 0 has no flag, 1 carries its flag in the first flag word, 2
    // in the second. Either flag alone lets the tag through, hence the check for an action other
    // than 0.
    ActionType rows[3] = {{"Busy", nullptr, 0, 0, 0}, {"Leavable", nullptr, 0x4, 0, 0}, {"AlsoLeavable", nullptr, 0, 0x10, 0}};
    gActionTypes = rows;
    gActionTypeCount = 3;
    Tag_Configure(3, 0.0f, 0);
    Taggable({0, 1, 2, 3});
    for (int16_t action : {int16_t(0), int16_t(1), int16_t(2)}) {
        SCOPED_TRACE(action);
        CharacterInstance* c = Make(0, true);
        CharacterInstance* t = Make(-1, false, 0.0f, 1.0f, 2);
        c->typeBlock.action.id = action;
        Pad(c)->requested = kTagButton;
        Character_UpdateTagging(c);
        EXPECT_EQ(PlayerSlots[0] == t, action != 0);
        c->stateFlags = t->stateFlags = 0;
        PlayerSlots[0] = nullptr;
    }
}

// A test play started from the builder's editor (mode 2) in a builder area.
struct BuilderTestPlay {
    // Points the globals at this object's own area, world and editor, so it must live until the
    // test is done with them. A call to keep with a value also sets the global; the calls without
    // one cover the globals that entering the builder may write.
    BuilderTestPlay(ry::test::KeptGlobals& keep, int32_t mode)
    {
        area.flags = kAreaCanUseBuilder;
        world.area = &area;
        keep(gCurrentWorld, &world);
        keep(gBuilderMode, mode);
        keep(theBuilderEditor, &editor);
        keep(gBuilderPendingMode);
        keep(gBuilderCharacters);
        keep(gBuilderStartPoints);
        keep(gPlayerStartPoints);
        keep(gDoorArrival);
        keep(gRestartPending);
        keep(gLevelChangePending);
    }
    AreaRecord area;
    WorldInfo world;
    BuilderEditor editor;
};

TEST_F(ControlSwapTest, InTheBuildersEditingModeALongHoldEntersTheBuilderAndTheReleaseTags)
{
    ry::test::KeptGlobals keep;
    BuilderTestPlay play(keep, 2);
    // The builder's own character type is in the list.
    snprintf(entries[3].name, sizeof entries[3].name, "%s", "KUBO_Props");
    gBuilderPendingMode = 0;
    CharacterInstance* c = Make(0, true, 1.5f, -2.0f);
    CharacterInstance* party = Make(2, false, 3.0f, 0.0f);
    Pad(c)->words[1] = kTagButton; // held, never pressed this frame
    for (int32_t frame = 0; frame < 12 && gBuilderPendingMode == 0; ++frame)
        Character_UpdateTagging(c);
    // Ten frames of 0.125 make 1.25 s, still under 1.35; the eleventh makes 1.375 and enters the
    // builder, which ends the loop one frame before its bound.
    EXPECT_FLOAT_EQ(c->tagHoldTime, 1.375f) << "entered at 1.35 s";
    EXPECT_EQ(gBuilderPendingMode, 1) << "the builder is entered";
    EXPECT_EQ(gRestartPending, 1) << "the level starts again in build mode";
    // The builder takes the type whose name was written into entry 3 above, found by that name in
    // the list.
    EXPECT_EQ(gBuilderCharacters[0], 3);
    EXPECT_FLOAT_EQ(gBuilderStartPoints.position[0][0], 1.5f) << "it starts where the player stood";
    EXPECT_FLOAT_EQ(gBuilderStartPoints.position[0][2], -2.0f);
    EXPECT_EQ(PlayerSlots[0], c);

    // The button coming up tags; a press alone does not.
    Pad(c)->words[1] = 0;
    Pad(c)->requested = kTagButton;
    Character_UpdateTagging(c);
    EXPECT_EQ(PlayerSlots[0], c);
    // Bit 15 marks the tag button coming up. In this mode the press cannot tag, because it may be
    // the beginning of the long hold; only the release shows that it was a short one.
    c->controlFlags |= 1u << 15;
    Character_UpdateTagging(c);
    EXPECT_EQ(PlayerSlots[0], party);
}

// In the builder's play mode (mode word 1) nobody is tagged.
TEST_F(ControlSwapTest, ALevelPlayedInTheBuilderIsNotTagged)
{
    ry::test::KeptGlobals keep;
    BuilderTestPlay play(keep, 1);
    CharacterInstance* c = Make(0, true);
    CharacterInstance* party = Make(2, false, 3.0f, 0.0f);
    Pad(c)->requested = kTagButton;
    Character_UpdateTagging(c);
    EXPECT_EQ(PlayerSlots[0], c);
    // A press that found no one would have started the indicator. At 0 the press was not taken as
    // an attempt to tag in the first place, although a party member stands ready in slot 2.
    EXPECT_EQ(c->indicatorTimer, 0.0f);
    // In a test play the button coming up tags.
    gBuilderMode = 2;
    c->controlFlags |= 1u << 15;
    Character_UpdateTagging(c);
    EXPECT_EQ(PlayerSlots[0], party);
}

TEST_F(ControlSwapTest, ACoupledCarrierLeftByThePlayersReleasesItsTakeOver)
{
    params[0].flagWords[kFlagWordE] |= 1u << 14; // the rider's type: "auto_release_coupled_take_over"
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    TakeOver_Link(r, m, 0);
    // After the link the player steers the mount, so the update below runs for a rider that nobody
    // steers. That update ends the take-over by itself, without a press, and the release brings
    // slot 0 back to the rider.
    ASSERT_FALSE(r->stateFlags & kCharPlayerControlled);
    Character_UpdateTagging(r);
    EXPECT_EQ(TakeOver_Partner(m), nullptr);
    EXPECT_EQ(PlayerSlots[0], r);
}

TEST_F(ControlSwapTest, ATechnoOperatorOrAMountInReachTakesTheTagButton)
{
    CharacterInstance* c = Make(0, true);
    CharacterInstance* party = Make(2, false, 3.0f, 0.0f);
    Pad(c)->requested = kTagButton;
    // A value left from earlier, so that the check for 0 shows the update really clearing it: the
    // press belongs to something else and must not look like a failed tag.
    c->indicatorTimer = 1.0f;
    c->typeBlock.action.id = kActionTechno;
    Character_UpdateTagging(c);
    EXPECT_EQ(PlayerSlots[0], c);
    EXPECT_EQ(c->indicatorTimer, 0.0f);
    c->typeBlock.action.id = kActionRideObject;
    Character_UpdateTagging(c);
    EXPECT_EQ(PlayerSlots[0], c);
    c->typeBlock.action.id = -1;
    // Now an animation, not an action, holds the tag back. The last step changes nothing but the
    // animation, and the same press then tags, which shows that the refusals before it were not
    // caused by the pad, the cooldown or the party member.
    gTagServices.noTagAnimation = kSpin;
    c->animation.current = kSpin;
    Character_UpdateTagging(c);
    EXPECT_EQ(PlayerSlots[0], c);
    c->animation.current = kHop;
    Character_UpdateTagging(c);
    EXPECT_EQ(PlayerSlots[0], party);
}

// ---- take-over -------------------------------------------------------------

TEST_F(ControlSwapTest, AMountMustBeInFrontAndNearerThanTheReach)
{
    CharacterInstance* r = Make(0, true);
    r->scaledRadius = 2.0f; // a reach of 6 m, so only the 9.0 limit counts
    CharacterInstance* m = Make(-1, false, 0.0f, 3.0f, 1);
    m->scaledRadius = 2.0f;
    // The limit applies to the squared distance and is exclusive: 3.0 squared is exactly 9.0 and
    // fails, 2.99 squared is about 8.94 and passes.
    EXPECT_EQ(TakeOver_FindCandidate(r), nullptr); // exactly 9.0
    m->position[2] = 2.99f;
    EXPECT_EQ(TakeOver_FindCandidate(r), m);
    m->position[2] = -1.0f;
    EXPECT_EQ(TakeOver_FindCandidate(r), nullptr);
    m->position[2] = 1.0f;
    m->entry = &entries[0]; // a type that cannot be taken over
    EXPECT_EQ(TakeOver_FindCandidate(r), nullptr);
}

TEST_F(ControlSwapTest, AWipedOutBikeIsNoMountUntilItIsReset)
{
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    auto vehicles = std::make_unique<VehicleManager>();
    VehicleManager* saved = gVehicleManager;
    gVehicleManager = vehicles.get();
    vehicles->flags = VEHICLE_MANAGER_LOADED;
    // The wipe-out is a flag of the vehicle, not of the character, so the search has to get from
    // the mount to its vehicle. That needs the vehicle to name the character and to be in the
    // manager's active list.
    VehicleInstance* bike = &vehicles->instances[0];
    bike->character = m;
    vehicles->active[vehicles->activeCount++] = bike;
    EXPECT_EQ(TakeOver_FindCandidate(r), m);
    bike->flags |= 1u << 29; // the wipe-out of the bike's motion
    EXPECT_EQ(TakeOver_FindCandidate(r), nullptr);
    bike->flags &= ~(1u << 29); // the reset ends it
    EXPECT_EQ(TakeOver_FindCandidate(r), m);
    gVehicleManager = saved;
}

TEST_F(ControlSwapTest, APressJumpsOntoTheMountAndLinks)
{
    GameSoundBeside sound;
    // The rider's type has a jump and a landing sample of its own.
    uint16_t samples[24];
    std::fill(std::begin(samples), std::end(samples), uint16_t(0xFFFF));
    samples[kCharSoundJump] = uint16_t(sound.Index("hit"));
    samples[kCharSoundLanding] = uint16_t(sound.Index("far"));
    params[0].sounds = samples;
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    m->yaw = 0x4000;
    // Below zero, so no cooldown is left and the first update searches for a mount at once.
    r->takeOverCooldown = -1.0f;
    TakeOver_Update(r, 0);
    EXPECT_TRUE(r->takeOverState & kTakeOverAvailable);
    // The second argument is the press. The update before ran without it and only marked the mount
    // as available; this one starts the jump. The link comes later, when the jump lands.
    TakeOver_Update(r, 1);
    ASSERT_EQ(r->typeBlock.action.id, kActionGetIn);
    EXPECT_EQ(sound.Voices("hit"), 1);
    EXPECT_EQ(sound.Voices("far"), 0);
    TakeOver_Update(r, 0);
    // A quarter of the way: the yaw has eased (1 - cos(pi/4)) / 2 of the quarter turn.
    EXPECT_NEAR(double(r->yaw), 0x4000 * (1.0 - std::cos(3.14159265 / 4.0)) / 2.0, 2.0);
    EXPECT_EQ(r->targetYaw, r->yaw);
    // Until now the target yaw followed the eased yaw. With the lock the body still turns towards
    // the mount's yaw while the target keeps its value, so both have to be checked.
    r->facingLock = 1; // a locked facing keeps its target
    const uint16_t target = r->targetYaw;
    TakeOver_Update(r, 0);
    EXPECT_EQ(r->targetYaw, target);
    EXPECT_NE(r->yaw, target);
    r->facingLock = 0;
    // The bound of eight only stops a jump that does not end. The landing sample is checked after
    // the loop, since it belongs to the moment of the link and must not have sounded at take-off.
    for (int32_t frame = 0; frame < 8 && r->typeBlock.action.id == kActionGetIn; ++frame)
        TakeOver_Update(r, 0);
    EXPECT_EQ(sound.Voices("far"), 1);
    EXPECT_EQ(sound.Voices("hit"), 1);
    EXPECT_EQ(TakeOver_Partner(r), m);
    EXPECT_EQ(r->typeBlock.action.id, kActionBeenTakenOver);
    EXPECT_EQ(PlayerSlots[0], m);
}

TEST_F(ControlSwapTest, AnExitPressSoonAfterTheLinkIsIgnored)
{
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    Listen(m);
    GamePadState* pad = Pad(r);
    TakeOver_Link(r, m, 0);
    ASSERT_EQ(Pad(m), pad);
    Game_FrameTime = 0.1f;
    // The pad moved to the mount with the link, so this press on the saved pointer is what the
    // rider's update reads as the wish to get out. It stays set for the three updates: at 0.1 s
    // and 0.2 s the link holds, at 0.3 s the delay has run out. Without that delay the press that
    // got the rider on could throw it straight off again.
    pad->requested = kTagButton;
    TakeOver_Update(r, 0);
    TakeOver_Update(r, 0);
    EXPECT_EQ(TakeOver_Partner(r), m);
    TakeOver_Update(r, 0); // 0.3 s after the link
    EXPECT_EQ(TakeOver_Partner(r), nullptr);
    EXPECT_EQ(TakeOver_Partner(m), nullptr);
    EXPECT_EQ(Pad(r), pad);
    EXPECT_EQ(PlayerSlots[0], r);
    EXPECT_TRUE(r->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(m->stateFlags & kCharPlayerControlled);
    EXPECT_EQ(r->typeBlock.action.id, -1);
    EXPECT_EQ(r->ejectedFrom, m);
    EXPECT_TRUE(Asked("ReleasedTakeOver", m));
}

TEST_F(ControlSwapTest, WithJumpToExitABuckingMountNeverBucks)
{
    params[1].flagWords[kFlagWordB] |= 1u << 29; // "buck_rider"
    HaveAnim(kBuck);
    // Each setting is tried with its own exit button, 0x40 for the jump and the tag button
    // otherwise. On this bucking mount the jump does nothing, while the tag button leaves a buck
    // pending. The link still stands in both rounds, because the rider's update only asks for the
    // buck and the mount carries it out later.
    for (int32_t jumpToExit : {1, 0}) {
        SCOPED_TRACE(jumpToExit);
        gGameConfig.takeOverJumpToExit = uint8_t(jumpToExit);
        CharacterInstance* r = Make(0, true);
        CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
        TakeOver_Link(r, m, 0);
        // The link starts a delay during which exit presses are ignored. Clearing it lets the
        // single update below read the press.
        r->takeOverDelay = 0.0f;
        Pad(m)->requested = jumpToExit ? 0x40u : kTagButton;
        TakeOver_Update(r, 0);
        EXPECT_EQ(TakeOver_Partner(r), m);
        EXPECT_EQ((m->takeOverState & kTakeOverSwapPending) != 0, jumpToExit == 0);
        r->stateFlags = m->stateFlags = 0;
        PlayerSlots[0] = nullptr;
    }
}

TEST_F(ControlSwapTest, ReleasingAMountOnAHostReleasesTheHostFirstAndRelinks)
{
    entries[1].kindFlags |= 1u << 13; // "flying_vehicle": a vehicle with the flying trait
    params[1].traits |= kTypeFlyingVehicle;
    CharacterInstance* x = Make(0, true);
    CharacterInstance* host = Make(-1, false, 0.0f, 1.0f, 1);
    CharacterInstance* r = Make(1, true, 5.0f, 0.0f);
    CharacterInstance* mount = Make(-1, false, 5.0f, 1.0f, 1);
    TakeOver_Link(x, host, 0);
    TakeOver_Link(r, mount, 0);
    // Mode 2 is the side that is carried, mode 1 the side that carries, and both partners must
    // name each other. The two links above put the host in slot 0 and the mount in slot 1.
    // Releasing r first frees x from the host, then r from the mount, and then puts x on the
    // mount, so slot 0 ends with the mount and slot 1 with r.
    mount->attachment.mode = 2;
    mount->attachment.partner = host;
    host->attachment.mode = 1;
    host->attachment.partner = mount;
    TakeOver_Release(r, nullptr);
    EXPECT_EQ(TakeOver_Partner(r), nullptr);
    EXPECT_EQ(TakeOver_Partner(host), nullptr);
    EXPECT_EQ(TakeOver_Partner(x), mount);
    EXPECT_EQ(TakeOver_Partner(mount), x);
    EXPECT_EQ(PlayerSlots[0], mount);
    EXPECT_EQ(PlayerSlots[1], r);
}

// Getting out of a vehicle: only a flying one marks its rider as flying;
// out of a plain car the rider lands with its state byte untouched.
TEST_F(ControlSwapTest, AnExitMarksTheRiderFlyingOnlyOutOfAFlyingVehicle)
{
    constexpr uint32_t kFlying = 1u << 25;
    for (const bool flying : {false, true}) {
        SCOPED_TRACE(flying);
        entries[1].kindFlags |= 1u << 13; // every vehicle's kind bit
        // The vehicle kind bit is set in both rounds and the trait is set or cleared explicitly,
        // since the parameters outlive a round. The trait alone can therefore explain the
        // difference.
        params[1].traits = flying ? (params[1].traits | kTypeFlyingVehicle) : (params[1].traits & ~kTypeFlyingVehicle);
        CharacterInstance* r = Make(0, true);
        CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
        TakeOver_Link(r, m, 0);
        r->takeOverDelay = 0.0f;
        Pad(m)->requested = kTagButton;
        TakeOver_Update(r, 0);
        ASSERT_EQ(TakeOver_Partner(r), nullptr);
        EXPECT_EQ((r->stateFlags & kFlying) != 0, flying);
        r->stateFlags = m->stateFlags = 0;
        PlayerSlots[0] = nullptr;
    }
}

// A rider off a vehicle it drove is no longer carried by it, and the
// vehicle's protection ends with the take-over.
TEST_F(ControlSwapTest, ReleasingAVehicleLeavesTheRiderMovingOnItsOwnAndEndsTheVehiclesProtection)
{
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    TakeOver_Link(r, m, 0);
    constexpr uint32_t kMovedByVehicle = 0x80;
    r->stateFlags |= kMovedByVehicle; // as the vehicle's update leaves its rider
    m->flags4548 |= 1u << 20;         // an active vehicle body
    // Any value above 0 would do: it has to be there so that its end with the release can be seen.
    m->protectionTimer = 2.0f;
    TakeOver_Release(r, nullptr);
    EXPECT_EQ(TakeOver_Partner(r), nullptr);
    EXPECT_EQ(r->stateFlags & kMovedByVehicle, 0u);
    EXPECT_EQ(m->protectionTimer, 0.0f);
}

// A named AI locator of the level's AI data, at the point.
using ai_test::AddLocator;

TEST_F(ControlSwapTest, ThePlayersGoToTheNearestEjectLocatorThatExists)
{
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    // The second player has no part in the take-over and stands elsewhere, yet the release moves
    // it to the locator as well.
    CharacterInstance* second = Make(1, true, 8.0f, 8.0f);
    // The level has only its second eject locator.
    AIManager ai;
    // The names are tried one after another, and the one that is not there is passed over rather
    // than ending the search.
    AddLocator(ai, "ejectLocator1", 10.0f, 2.0f, -4.0f);
    AreaRecord area;
    area.flags |= kAreaAnyCharacterTag;
    LevelRecord level;
    WorldInfo world;
    world.area = &area;
    world.level = &level;
    world.aiData = &ai;
    gCurrentWorld = &world;
    TakeOver_Link(r, m, 0);
    TakeOver_Release(r, nullptr);
    for (CharacterInstance* p : {r, second}) {
        EXPECT_FLOAT_EQ(p->position[0], 10.0f);
        EXPECT_FLOAT_EQ(p->position[1], 2.0f);
        EXPECT_FLOAT_EQ(p->position[2], -4.0f);
    }
}

TEST_F(ControlSwapTest, TheLevelsOwnEjectLocatorsAreItsAILocatorsInAnAnyCharacterArea)
{
    AIManager ai;
    AddLocator(ai, "ejectLocator2", 30.0f, 0.0f, 0.0f);
    // Added after the distant one, so the order of the list would give the wrong answer. From the
    // origin this one is about 4.6 away, the other 30.
    AddLocator(ai, "ejectLocator1", 4.0f, 1.0f, 2.0f);
    AreaRecord area;
    LevelRecord level;
    WorldInfo world;
    world.area = &area;
    world.level = &level;
    world.aiData = &ai;
    gCurrentWorld = &world;
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    TakeOver_Link(r, m, 0);
    TakeOver_Release(r, nullptr);
    // The locators exist already, but without the area's flag they are not used. The second round
    // changes the flag alone and takes the same mount again.
    EXPECT_FLOAT_EQ(r->position[0], 0.0f); // not an any-character area: no locators
    area.flags |= kAreaAnyCharacterTag;
    TakeOver_Link(r, m, 0);
    TakeOver_Release(r, nullptr);
    EXPECT_FLOAT_EQ(r->position[0], 4.0f);
    EXPECT_FLOAT_EQ(r->position[1], 1.0f);
    EXPECT_FLOAT_EQ(r->position[2], 2.0f);
}

TEST_F(ControlSwapTest, AMountTakenTwiceIsKeptOnce)
{
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    // These control bits make the mount one that is recorded when it is taken. The second link
    // must find the existing record by its character instead of adding another.
    m->controlFlags = kKeptControlBits;
    for (int32_t round = 0; round < 2; ++round) {
        TakeOver_Link(r, m, 0);
        ASSERT_EQ(TakeOver_Partner(r), m);
        r->takeOverDelay = 0.0f;
        TakeOver_Release(r, nullptr);
    }
    EXPECT_EQ(gKeptTakeOvers.count, 1);
    EXPECT_EQ(gKeptTakeOvers.records[0].character, m);
}

TEST_F(ControlSwapTest, ClearingThePoolForgetsTheKeptMountsButKeepsTheirRecords)
{
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    m->controlFlags = kKeptControlBits;
    TakeOver_Link(r, m, 0);
    ASSERT_EQ(gKeptTakeOvers.records[0].character, m);
    // The slots still name characters of the pool about to be cleared.
    for (CharacterInstance*& slot : PlayerSlots)
        slot = nullptr;
    CharacterPool_Clear(pool);
    // The next level's first character takes the same record: the link must not name it.
    Make(-1, false);
    // The pool hands out its records from the start again: the first Make takes the rider's old
    // record, this one the mount's. The address is valid but now belongs to a stranger, so a kept
    // link compared by pointer would match the wrong character.
    ASSERT_EQ(Make(-1, false), m);
    EXPECT_EQ(gKeptTakeOvers.count, 1);
    EXPECT_EQ(gKeptTakeOvers.records[0].character, nullptr);
    // Taking a snapshot must not tie the record to the character that now has the old address.
    KeptTakeOvers_Snapshot();
    EXPECT_EQ(gKeptTakeOvers.records[0].character, nullptr);
}

// ---- the alter-ego change --------------------------------------------------

TEST_F(ControlSwapTest, TheChangeBackRunsItsStatesToTheEnd)
{
    CharacterInstance* c = Make(0, true);
    c->centre[1] = 1.5f;
    Character_StartChangeBack(c);
    EXPECT_EQ(c->typeBlock.action.id, kActionAlterEgo);
    // The change-back passes through the states 1, 3 and 0 as seen after each update. An out
    // animation of length 0 ends in the first update, so no waiting is needed.
    EXPECT_EQ(AlterEgo_State(c), 1u);
    EXPECT_FLOAT_EQ(c->typeBlock.respawnPoint[1], 0.5f);
    AlterEgo_Update(c); // the out animation has run (length 0)
    EXPECT_EQ(AlterEgo_State(c), 3u);
    AlterEgo_Update(c); // no alter-ego type: nothing to become
    EXPECT_EQ(AlterEgo_State(c), 0u);
}


// ---- riding, the buck and the chain ----------------------------------------

// A rider linked onto a mount of type 1, exits allowed at once.
struct Ride {
    CharacterInstance* r;
    CharacterInstance* m;
};

TEST_F(ControlSwapTest, TheRidingAnimationIsTheMountsRideActionTheRideRulesOrRide)
{
    constexpr int32_t kSnowballStill = 376; // the ride rules' snowball at rest
    // The mount's type asks for this animation, but the rider's model does not have it yet, so the
    // link falls back to "ride". Once it is added, the same choice gives it.
    params[1].riderAction = kSpin;
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    TakeOver_Link(r, m, 0);
    EXPECT_EQ(r->typeBlock.action.animation, kRide); // the rider has no "spin"
    HaveAnim(kSpin);
    TakeOver_ChooseRideAnim(r, m);
    EXPECT_EQ(r->typeBlock.action.animation, kSpin);
    // The ride rules go ahead of the mount type's own wish. While the rider lacks the animation
    // the rules name, the result is "ride" and not kSpin, although the rider has kSpin by now: a
    // missing rules choice does not fall back to the mount's.
    gActionRules.snowball = 1; // the mount's type
    TakeOver_ChooseRideAnim(r, m);
    EXPECT_EQ(r->typeBlock.action.animation, kRide); // the rules' choice the rider lacks
    HaveAnim(kSnowballStill);
    TakeOver_ChooseRideAnim(r, m);
    EXPECT_EQ(r->typeBlock.action.animation, kSnowballStill);
    gActionRules.snowball = -1;

    // Matching plays the mount's own animation; syncing copies its frame too.
    params[1].flagWords[kFlagWordF] |= 1u << 23;
    m->animation.current = kSpin;
    m->animation.frame = 7.0f;
    TakeOver_ChooseRideAnim(r, m);
    EXPECT_EQ(r->animation.current, kSpin);
    EXPECT_NE(r->animation.frame, 7.0f); // played from its start
    params[1].flagWords[kFlagWordE] |= 1u << 10;
    // Syncing copies the frame number only. The rider must keep its own animation instance, or the
    // two bodies would share one.
    CharInst* own = r->animation.instance;
    TakeOver_ChooseRideAnim(r, m);
    EXPECT_FLOAT_EQ(r->animation.frame, 7.0f);
    EXPECT_EQ(r->animation.instance, own);
    // A decoy shooter's rider keeps what it has.
    params[1].flagWords[kFlagWordE] |= 1u << 15;
    m->animation.current = kHop;
    TakeOver_ChooseRideAnim(r, m);
    EXPECT_EQ(r->animation.current, kSpin);
}

TEST_F(ControlSwapTest, ABuckThrowsTheRiderOffAtItsHitFrameOrAtItsEnd)
{
    params[1].flagWords[kFlagWordB] |= 1u << 29; // "buck_rider"
    // The first key frame of the animation is the hit frame, and 0 means there is none, so the
    // second round has to wait for the end of the buck.
    for (float hit : {5.0f, 0.0f}) {
        SCOPED_TRACE(hit);
        CharacterInstance* r = Make(0, true);
        CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
        TakeOver_Link(r, m, 0);
        // Needs a model without "buck", which is why the round ends by removing the animation
        // again.
        EXPECT_EQ(TakeOver_StartBuck(m, r), 0); // no "buck" animation
        HaveAnim(kBuck, 1.0f);
        model.Data(kBuck).keyFrames[0] = uint8_t(hit);
        ASSERT_EQ(TakeOver_StartBuck(m, r), 1);
        EXPECT_EQ(m->typeBlock.action.id, kActionBuck);
        EXPECT_FLOAT_EQ(m->typeBlock.action.value, 1.0f);
        m->animation.frame = 4.0f;
        // Seven updates of 0.125 s make 0.875 of the 1.0 s, and frame 4 is short of the hit frame
        // 5, so neither condition is met. The eighth update reaches 1.0 s together with frame 5.
        // In the round with a hit frame the throw is what counts then, and the buck action goes
        // on; in the other the action ends with the throw.
        for (int32_t frame = 0; frame < 7; ++frame)
            TakeOver_UpdateBuck(m, 0);
        EXPECT_EQ(TakeOver_Partner(r), m); // 0.875 s: before the end, before the hit frame
        m->animation.frame = 5.0f;
        TakeOver_UpdateBuck(m, 0);
        EXPECT_EQ(TakeOver_Partner(r), nullptr);
        EXPECT_EQ(PlayerSlots[0], r);
        if (hit > 0.0f) {
            // Thrown off while the buck still plays: from the mount's top the hop clears the
            // buck clearance (1.0) and 0.1 more, under a gravity of -5.
            EXPECT_EQ(m->typeBlock.action.id, kActionBuck);
            // The speed that rises to a height h under a gravity g is the root of 2gh: 2 times 5
            // times 1.1 is 11, so about 3.32.
            EXPECT_FLOAT_EQ(r->velocity[1], std::sqrt(1.1f * 10.0f));
            EXPECT_FLOAT_EQ(r->velocity[2], 0.0f); // no jump action in this game: no forward speed
        } else {
            EXPECT_EQ(m->typeBlock.action.id, -1);
        }
        r->stateFlags = m->stateFlags = 0;
        PlayerSlots[0] = nullptr;
        model.Remove(kBuck);
    }
}

TEST_F(ControlSwapTest, ARiderBuckedOffMidJumpKeepsItsJumpsForwardSpeed)
{
    // With a jump action set, the thrown rider goes into it and takes over its forward speed; the
    // test before has none and gets a forward speed of 0.
    gFixedActions.jump = kActionJump;
    params[1].flagWords[kFlagWordB] |= 1u << 29;
    HaveAnim(kBuck, 1.0f);
    model.Data(kBuck).keyFrames[0] = 3;
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    m->yaw = 0x4000; // facing +x
    params[0].jumpSpeed = 3.0f;
    TakeOver_Link(r, m, 0);
    ASSERT_EQ(TakeOver_StartBuck(m, r), 1);
    m->animation.frame = 3.0f;
    TakeOver_UpdateBuck(m, 0);
    ASSERT_EQ(TakeOver_Partner(r), nullptr);
    EXPECT_EQ(r->typeBlock.action.id, kActionJump);
    // The direction is the mount's facing, the amount the rider type's jump speed: the full 3.0
    // goes along x and nothing along z.
    EXPECT_NEAR(r->velocity[0], 3.0f, 1e-5f);
    EXPECT_NEAR(r->velocity[2], 0.0f, 1e-5f);
}

TEST_F(ControlSwapTest, TheRidersExitPressMakesTheMountBuckInItsControlStep)
{
    params[1].flagWords[kFlagWordB] |= 1u << 29;
    HaveAnim(kBuck, 1.0f);
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    TakeOver_Link(r, m, 0);
    r->takeOverDelay = 0.0f;
    Pad(m)->requested = kTagButton;
    TakeOver_Update(r, 0);
    // The exit press is handled in two steps. The rider's update only sets the pending bit on the
    // mount; the mount's control step then turns it into the buck action and clears the bit. The
    // link must last until the buck throws the rider, or there would be no one to throw.
    ASSERT_TRUE(m->takeOverState & kTakeOverSwapPending);
    Pad(m)->requested = 0;
    CharControl_EffectSteps(m);
    EXPECT_EQ(m->typeBlock.action.id, kActionBuck);
    EXPECT_FALSE(m->takeOverState & kTakeOverSwapPending);
    EXPECT_EQ(TakeOver_Partner(r), m);
    // Two steps of 0.5 s add up to the buck's length of 1.0 s. The animation gives no hit frame
    // here, so the throw comes at the end.
    Game_FrameTime = 0.5f;
    CharControl_EffectSteps(m);
    CharControl_EffectSteps(m);
    EXPECT_EQ(TakeOver_Partner(r), nullptr);
    EXPECT_EQ(PlayerSlots[0], r);
}

TEST_F(ControlSwapTest, TheRiderStaysOnATurningFixedOrJumpingMount)
{
    params[1].flagWords[kFlagWordE] &= 0;
    // The rows with bit 13 go together with the test of tagging off a mount. On such a mount the
    // tag button tags away to the party, so it must not also release the rider. Where the level
    // bars that tag, the same press releases after all; otherwise the rider would have no way off
    // by this button.
    struct Case {
        const char* name;
        int16_t action;
        uint8_t subState;
        uint32_t typeE;
        uint32_t levelB;
        int32_t noExitWhileJumping;
        bool stays;
    } cases[] = {
        {"turning", kActionTurn, 0, 0, 0, 0, true},
        {"floating in sub-mode 2", kActionFloat, 2, 0, 0, 0, true},
        {"floating otherwise", kActionFloat, 1, 0, 0, 0, false},
        {"cannot be released", -1, 0, 1u << 13, 0, 0, true},
        {"cannot be released, but tagging off mounts is barred", -1, 0, 1u << 13, kLevel2NoTagFromMount, 0, false},
        {"jumping with the rule on (no type keeps its rider)", kActionJump, 0, 0, 0, 1, false},
        {"plain", -1, 0, 0, 0, 0, false},
    };
    LevelRecord level;
    WorldInfo world;
    world.level = &level;
    gCurrentWorld = &world;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        params[1].flagWords[kFlagWordE] = k.typeE;
        level.flags2 = k.levelB;
        gGameConfig.takeOverNoExitWhileJumping = uint8_t(k.noExitWhileJumping);
        CharacterInstance* r = Make(0, true);
        CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
        TakeOver_Link(r, m, 0);
        r->takeOverDelay = 0.0f;
        m->typeBlock.action.id = k.action;
        m->typeBlock.action.subState = k.subState;
        Pad(m)->requested = kTagButton;
        TakeOver_Update(r, 0);
        EXPECT_EQ(TakeOver_Partner(r) == m, k.stays);
        r->stateFlags = m->stateFlags = 0;
        PlayerSlots[0] = nullptr;
    }
}

TEST_F(ControlSwapTest, TheChainTestReadsTheCouplingHostsTypeAndCanBeReplaced)
{
    params[1].flagWords[kFlagWordE] |= 1u << 14; // "auto_release_coupled_take_over"
    CharacterInstance* host = Make(-1, false, 0.0f, 0.0f, 1);
    CharacterInstance* rider = Make(-1, false, 0.0f, 0.0f, 0);
    // Without a coupling there is no host whose type could be read, so the answer is 0 although
    // type 1 has the flag.
    EXPECT_EQ(TakeOver_IsChained(rider), 0); // not coupled
    host->attachment = {};
    host->attachment.mode = 1;
    host->attachment.partner = rider;
    rider->attachment.mode = 2;
    rider->attachment.partner = host;
    // Both sides get the same answer, because the host is looked up through the coupling: its own
    // record for the carrier, the partner for the one carried. The flag sits on type 1, the
    // host's, and the rider's type 0 does not have it.
    EXPECT_EQ(TakeOver_IsChained(host), 1);
    EXPECT_EQ(TakeOver_IsChained(rider), 1);
    EXPECT_EQ(Character_IsRidingNonPlayerCarrier(rider), 1);
    host->stateFlags |= kCharPlayerControlled;
    EXPECT_EQ(Character_IsRidingNonPlayerCarrier(rider), 0);
    params[1].flagWords[kFlagWordE] = 0;
    EXPECT_EQ(TakeOver_IsChained(rider), 0);
    // An installed hook decides alone, as the type flag was just cleared. Setting null brings the
    // built-in test back; this must happen before the test ends, since the hook is not part of the
    // fixture's kept globals.
    TakeOver_SetChainHook([](const CharacterInstance*) { return int32_t(1); });
    EXPECT_EQ(TakeOver_IsChained(rider), 1);
    TakeOver_SetChainHook(nullptr);
    EXPECT_EQ(TakeOver_IsChained(rider), 0);
}

TEST_F(ControlSwapTest, TheSearchHonoursTheRidersStateAndTheMountsNeeds)
{
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    r->takeOverCooldown = -1.0f;
    // One update and a look at the bit. The update writes the bit anew, so an answer of false
    // after an earlier true comes from the state just set and not from a leftover.
    const auto available = [&] {
        TakeOver_Update(r, 0);
        return (r->takeOverState & kTakeOverAvailable) != 0;
    };
    EXPECT_TRUE(available());
    r->typeBlock.action.id = kActionDoomed;
    EXPECT_FALSE(available());
    r->typeBlock.action.id = kActionJump;
    // Only part of a jump allows the search: in sub-state 3 the mount is not offered, in 1 it is.
    r->typeBlock.action.subState = 3;
    EXPECT_FALSE(available());
    r->typeBlock.action.subState = 1;
    EXPECT_TRUE(available());
    r->typeBlock.action.id = -1;
    gTakeOver.blocked = 1;
    EXPECT_FALSE(available());
    gTakeOver.blocked = 0;

    // The mount's needs: a rider animation, the paddle, a ridden host.
    params[1].riderNeedsAction = kSpin;
    EXPECT_EQ(TakeOver_FindCandidate(r), nullptr);
    HaveAnim(kSpin);
    EXPECT_EQ(TakeOver_FindCandidate(r), m);
    params[1].flagWords[kFlagWordC] |= 1u << 25; // "needs_paddling"
    EXPECT_EQ(TakeOver_FindCandidate(r), nullptr);
    r->typeBlock.items.carriedAbilities = 0x4000;
    EXPECT_EQ(TakeOver_FindCandidate(r), m);
    // A mount that is itself carried is offered only while its host is ridden; the pilot below
    // fulfils that.
    CharacterInstance* host = Make(-1, false, 10.0f, 10.0f, 0);
    m->attachment.mode = 2;
    m->attachment.partner = host;
    host->attachment.mode = 1;
    host->attachment.partner = m;
    EXPECT_EQ(TakeOver_FindCandidate(r), nullptr);
    CharacterInstance* pilot = Make(1, true, 10.0f, 10.0f);
    host->typeBlock.controller = pilot;
    EXPECT_EQ(TakeOver_FindCandidate(r), m);
    // Measured on the host when the coupling says so: the host is out of reach.
    m->attachment.flags = 1;
    // The mount is still 1.0 away, but the host stands at (10, 10), about 14 from the rider.
    EXPECT_EQ(TakeOver_FindCandidate(r), nullptr);
}

TEST_F(ControlSwapTest, TheGameConfigurationsExitButtonIsTheOneTheRiderUses)
{
    ry::test::FileLayerRoot root;
    // The clearance is written with a minus sign and read as 2.5, so later code can rely on a
    // distance that is not negative.
    root.Write("stuff\\game.txt", "takeover_jumptoexit\nbuck_clearance -2.5\n");
    uint8_t arena[64] = {};
    uint8_t* cursor = arena;
    uint8_t* end = arena + sizeof arena;
    GameConfig_Load("stuff\\game.txt", &cursor, &end, 0);
    ASSERT_EQ(gGameConfig.takeOverJumpToExit, 1);
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    TakeOver_Link(r, m, 0);
    r->takeOverDelay = 0.0f;
    Pad(m)->requested = kTagButton;
    TakeOver_Update(r, 0);
    // With jump-to-exit on, the tag button no longer lets the rider off; the jump button does,
    // since this mount has no buck.
    EXPECT_EQ(TakeOver_Partner(r), m);
    Pad(m)->requested = 0x40;
    TakeOver_Update(r, 0);
    EXPECT_EQ(TakeOver_Partner(r), nullptr);
    EXPECT_FLOAT_EQ(gGameConfig.buckClearance, 2.5f);
}

TEST_F(ControlSwapTest, AReleaseToAPointMovesTheRiderThereAndAPlainOneHops)
{
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    AIScriptInstance own{};
    m->ai.creature.scriptInstance = &own;
    TakeOver_Link(r, m, 0);
    // The link exchanged the script instances, so the rider ran this one meanwhile. The 7 is a
    // mark: after the release the instance must be back with the mount and start from 0, not go on
    // from where the rider left it.
    own.stateWord = 7; // the script ran on while the rider held it
    TakeOver_Release(m, nullptr); // either partner ends it
    EXPECT_EQ(m->ai.creature.scriptInstance, &own);
    EXPECT_EQ(own.stateWord, 0); // put on again from its start
    EXPECT_EQ(TakeOver_Partner(r), nullptr);
    EXPECT_EQ(r->ejectedFrom, m);
    EXPECT_GT(r->velocity[1], 0.0f);
    EXPECT_TRUE(r->takeOverState & kTakeOverAvailable);
    // The exit press does not tag as well: the next tag decoding is skipped once.
    EXPECT_TRUE(r->controlFlags & 0x10000u);
    CharacterInstance* party = Make(2, false, 3.0f, 0.0f);
    // Cleared because a mount in reach would take the tag button too. With it out of the way, the
    // skip bit is the one thing that can keep control with the rider. The bit is used up by this
    // update, so it holds back a single frame.
    r->takeOverState &= ~kTakeOverAvailable;
    Pad(r)->requested = kTagButton;
    Character_UpdateTagging(r);
    EXPECT_EQ(PlayerSlots[0], r);
    EXPECT_FALSE(r->controlFlags & 0x10000u);
    Pad(r)->requested = 0;
    party->stateFlags = 0;
    // The lock makes the release a no-op: the call returns with both partner links unchanged.
    gTakeOver.releaseLock = 1;
    TakeOver_Link(r, m, 0);
    TakeOver_Release(r, nullptr);
    EXPECT_EQ(TakeOver_Partner(r), m); // the scripts hold it
}

// ---- the swap's side steps ------------------------------------------------------

TEST_F(ControlSwapTest, TheSwapResetsTheGiversScript)
{
    // Even with the player-change switch on, the swap only resets the script: nobody else is told.
    gControlSwap.playerChangeHookOn = 1;
    CharacterInstance* a = Make(0, true);
    CharacterInstance* b = Make(2, false);
    AIScriptInstance script{};
    // A mark that must be gone after the swap, which shows the script being put back to its start.
    script.stateWord = 5;
    a->ai.creature.scriptInstance = &script;
    ASSERT_EQ(Character_SwapControl(a, b, 0, 0, 0), 1);
    EXPECT_EQ(script.stateWord, 0);
    EXPECT_EQ(PlayerSlots[0], b);
}


TEST_F(ControlSwapTest, ATagBreaksOffTheSpecialMoveTheGiverLeads)
{
    Keep(gSpecialMoves);
    Keep(gSpecialMoveActions);
    gSpecialMoveActions = SpecialMoveActionIds{};
    SpecialMove move{};
    gSpecialMoves = SpecialMoveTable{&move, 1};
    CharacterInstance* a = Make(0, true);
    CharacterInstance* victim = Make(-1, false, 1.0f, 0.0f);
    CharacterInstance* party = Make(2, false, 3.0f, 0.0f);
    // Both sides have to name each other and the same move, as the swap finds the victim through
    // the giver's target. The actions are set before the targets, so that setting an action cannot
    // undo the link.
    const auto pair = [&] {
        Character_SetAction(&a->typeBlock.action, gSpecialMoveActions.attacker);
        a->typeBlock.action.target = victim;
        a->specialMove.move = 0;
        Character_SetAction(&victim->typeBlock.action, gSpecialMoveActions.victim);
        victim->typeBlock.action.target = a;
        victim->specialMove.move = 0;
    };
    pair();
    ASSERT_EQ(Character_SwapControl(a, party, 0, 0, 0), 1);
    EXPECT_EQ(a->typeBlock.action.id, -1);
    EXPECT_EQ(victim->typeBlock.action.id, -1);
    // The victim's side of a move is not the giver's to break off.
    ASSERT_EQ(Character_SwapControl(party, a, 0, 0, 0), 1);
    pair();
    // Only the action ids change places; the targets still point to each other. Now the giver is
    // the victim, and the swap must leave the move running on both sides.
    std::swap(a->typeBlock.action.id, victim->typeBlock.action.id);
    ASSERT_EQ(Character_SwapControl(a, party, 0, 0, 0), 1);
    EXPECT_EQ(a->typeBlock.action.id, gSpecialMoveActions.victim);
    EXPECT_EQ(victim->typeBlock.action.id, gSpecialMoveActions.attacker);
}

TEST_F(ControlSwapTest, TheWorldStepCompletesAPlayersPotionChangeAndTheLevelResetFreesTheRecords)
{
    for (TransformRecord& r : gTransformRecords)
        Keep(r);
    TransformRecords_Reset();
    CharacterInstance* c = Make(0, true);
    // Starts a change to type 3. Eight steps of 1 s go beyond the time the change waits for the
    // type, so it completes anyway instead of leaving the player stuck in the changing state.
    Character_StartPotionTransformation(c, 3, 0, 0);
    ASSERT_EQ(c->takeOverState & kTransformStateMask, kTransforming);
    Game_FrameTime = 1.0f;
    for (int32_t frame = 0; frame < 8; ++frame)
        Transformations_Step();
    // Type 3 never loads here: the change is taken past the give-up time.
    EXPECT_EQ(c->takeOverState & kTransformStateMask, kTransformed);
    EXPECT_EQ(gTransformRecords[0].inUse, 1);
    // The reset covers the transformation records too: the record is free, names no type and has
    // its trail timer back at the start value.
    TakeOver_Reset();
    EXPECT_EQ(gTransformRecords[0].inUse, 0);
    EXPECT_EQ(gTransformRecords[0].targetType, -1);
    EXPECT_FLOAT_EQ(gTransformRecords[0].trailTimer, kTrailTime);
}

TEST_F(ControlSwapTest, TheAlterEgoActionStartsOnlyForATypeWithAnAlterEgo)
{
    CharacterInstance* c = Make(0, true);
    c->velocity[0] = 1.0f;
    // The refusal comes before the character is touched, so its speed is kept. Once the type names
    // an alter ego, the start succeeds and stops the horizontal movement.
    EXPECT_EQ(Action_AlterEgoStart(c), 0);
    EXPECT_FLOAT_EQ(c->velocity[0], 1.0f);
    params[0].alterEgo = 2;
    EXPECT_EQ(Action_AlterEgoStart(c), 1);
    EXPECT_FLOAT_EQ(c->velocity[0], 0.0f); // a model without animation data moves on at 0
    EXPECT_FLOAT_EQ(c->horizontalSpeed, 0.0f);
}

// ---- the player label and the tag hints ------------------------------------------

TEST_F(ControlSwapTest, ThePlayersLabelStandsOverWhatItSteersInThePlayersColours)
{
    Keep(gPlayerLabels);
    Keep(gWorldTextPool);
    Keep(gWorldTextCursor);
    // The extra 64 bytes leave room for aligning the pool within the arena.
    std::vector<uint8_t> arena(sizeof(WorldTextEntry) * kWorldTextEntries + 64, 0);
    uint8_t* cursor = arena.data();
    uint8_t* end = arena.data() + arena.size();
    ASSERT_NE(WorldText_AllocPool(&cursor, &end), 0);
    CharacterInstance* r = Make(0, true);
    r->centre[0] = 0.5f;
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    m->centre[0] = 2.0f, m->centre[2] = 1.0f;
    m->position[1] = 0.25f;
    m->bodyHeight = 2.0f;
    WorldTextEntry* e = PlayerLabel_ShowForPlayer(r, "P1");
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->start[0], 0.5f);
    // The height is the position plus the body height plus 0.05: here 0 + 1.0 + 0.05. Over the
    // mount further down it is 0.25 + 2.0 + 0.05 = 2.3. The other two coordinates come from the
    // centre.
    EXPECT_FLOAT_EQ(e->start[1], 1.05f);
    EXPECT_EQ(e->flags, kPlayerLabelFlags);
    EXPECT_EQ(e->style, 3);
    EXPECT_EQ(e->player, 0);
    EXPECT_EQ((std::vector<int>{e->red, e->green, e->blue}), (std::vector<int>{0, 127, 255}));

    // Riding: over the mount's head.
    TakeOver_Link(r, m, 0);
    r->typeBlock.action.id = kActionBeenTakenOver;
    e = PlayerLabel_ShowForPlayer(r, "P1");
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->start[0], 2.0f);
    EXPECT_FLOAT_EQ(e->start[1], 2.3f);
    EXPECT_FLOAT_EQ(e->start[2], 1.0f);
    CharacterInstance* second = Make(1, true, 6.0f, 0.0f, 2);
    WorldTextEntry* e2 = PlayerLabel_ShowForPlayer(second, "P2");
    ASSERT_NE(e2, nullptr);
    EXPECT_EQ((std::vector<int>{e2->red, e2->green, e2->blue}), (std::vector<int>{63, 255, 0}));

    // The draw prints at the label scale and shows the icon of the type the slot steers: the
    // rider's and the mount's icons are objects of the game's default icon scene.
    game::test::PrintedText printed;
    Keep(gCharIconNames);
    Keep(gCharIconNameCount);
    Keep(gCharIconDefaultScene);
    Keep(gCharList);
    Keep(gCharListCount);
    std::vector<CharListEntry> types(2);
    types[0].icon = 0;
    types[1].icon = 1;
    gCharList = types.data();
    gCharListCount = int32_t(types.size());
    const CharIconName iconNames[2] = {{0, "RiderIcon"}, {1, "MountIcon"}};
    gCharIconNames = iconNames;
    gCharIconNameCount = 2;
    // Setting up the icon scene changes the current camera, so it is saved before and put back
    // after.
    const RYCAMERA camera = ryFrameState.currentCamera;
    game::test::SpecialDraws<2> iconScene; // the icons drawn, read back from the engine's draws
    ryFrameState.currentCamera = camera;   // the labels stand where the test's camera sees them
    iconScene.Special(0)->namePtr = "RiderIcon";
    iconScene.Special(1)->namePtr = "MountIcon";
    gCharIconDefaultScene = iconScene.Scene();
    gPlayerLabels.scale = 0.7f;
    const float at[3] = {0.0f, 0.0f, 1.0f};
    WorldTextEntry* slot0 = PlayerLabel_ShowForPlayer(r, "P1");
    slot0->player = uint8_t(m->playerIndex);
    // 64 of 128, which the icon check below reads back as an opacity of 0.5.
    slot0->alpha = 64;
    PlayerLabel_Draw(nullptr, slot0, at, 2.0f);
    ASSERT_EQ(printed.Texts(), (std::vector<std::string>{"P1"}));
    const float labelScale = printed.runs()[0].scale;
    printed.runs().clear();
    // A reference print at 2.0 times 0.7, so the label's scale is compared with the printer's own
    // result and not with a number fixed here.
    WorldText_PrintEntry(slot0, "P1", at, 1.4f, 0);
    ASSERT_EQ(printed.runs().size(), 1u);
    EXPECT_FLOAT_EQ(labelScale, printed.runs()[0].scale) << "printed at 0.7 of the size";
    // The mount holds the slot; its partner is the rider.
    ASSERT_EQ(iconScene.Drawn(), (std::vector<int32_t>{0}));
    EXPECT_FLOAT_EQ(iconScene.Draws()[0].opacity, 0.5f);

    // A character flagged to carry its label on its locators: halfway to the mean of those
    // near its centre, above the highest of them.
    CharacterInstance* tall = Make(3, true, 0.0f, 0.0f, 2);
    tall->centre[1] = 1.0f;
    tall->controlFlags |= 0x20;
    tall->typeBlock.flags3804 |= kCharLocatorsCached;
    game::test::LocatorModel model(3); // locators 0..2
    CharRecord* const own = tall->record;
    tall->record = &model.record;
    // The centre is (0, 1, 0). The second point lies 3 off to the side and does not count as near.
    // The mean of the other two is 0.5 in x and in z, and halfway from the centre gives 0.25 each.
    // The higher of the two is at 2.0, which with the 0.05 on top gives 2.05; the 2.5 of the
    // distant point must not come in.
    const float points[3][3] = {{1.0f, 2.0f, 0.0f}, {3.0f, 2.5f, 0.0f}, {0.0f, 1.4f, 1.0f}};
    const int32_t ids[3] = {0, 1, 2};
    for (int32_t k = 0; k < 3; ++k)
        std::memcpy(&tall->typeBlock.locators[ids[k]][12], points[k], sizeof points[k]);
    WorldTextEntry* high = PlayerLabel_ShowForPlayer(tall, "P4");
    ASSERT_NE(high, nullptr);
    EXPECT_FLOAT_EQ(high->start[0], 0.25f);
    EXPECT_FLOAT_EQ(high->start[1], 2.05f);
    EXPECT_FLOAT_EQ(high->start[2], 0.25f);
    // The model is local to this test, so the character gets its own record back before the model
    // goes.
    tall->record = own;
}

TEST_F(ControlSwapTest, TheTagHintsShowUntilTheFirstAndTheSecondTag)
{
    Keep(gHints);
    Keep(gTagCounter);
    Keep(gHintTagFirstId);
    Keep(gHintTagSecondId);
    gHints = HintSystem{};
    // Both hints share one condition, which tells them apart by the two ids set below.
    const HintPromptRow rows[] = {{1, "TAG_1ST", TagHint_Condition, 1}, {2, "TAG_2ND", TagHint_Condition, 1}};
    std::vector<uint8_t> arena(1024, 0);
    uint8_t* cursor = arena.data();
    HintRecord* records = Hint_BuildRecords(&cursor, 3, rows);
    uint32_t done[4] = {};
    Hint_Setup(nullptr, done, 4);
    ASSERT_NE(records, nullptr);
    gHintTagFirstId = 1;
    gHintTagSecondId = 2;
    HintRecord* first = Hint_FindById(1);
    HintRecord* second = Hint_FindById(2);
    gTagCounter = 0;
    EXPECT_EQ(TagHint_Condition(first), 0); // no player character yet
    CharacterInstance* c = Make(0, true);
    CharacterInstance* party = Make(2, false, 3.0f, 0.0f);
    EXPECT_EQ(TagHint_Condition(first), 1);
    EXPECT_EQ(TagHint_Condition(second), 0);
    // The wide search hides the hint without ending it: its state is not done, and it may come
    // back.
    gTagWideSearch = 1;
    EXPECT_EQ(TagHint_Condition(first), 0);
    gTagWideSearch = 0;

    // The first tag ends the first hint for good and opens the second.
    Pad(c)->requested = kTagButton;
    Character_UpdateTagging(c);
    ASSERT_EQ(PlayerSlots[0], party);
    EXPECT_EQ(gTagCounter, 1);
    // The condition ends a hint that was shown before its tag was made. The count is set by hand
    // because no hint display runs here.
    first->showCount = 1;
    EXPECT_EQ(TagHint_Condition(first), 0);
    EXPECT_EQ(Hint_GetState(first), kHintDone);
    EXPECT_EQ(TagHint_Condition(second), 1);
    // Clears the cooldown left by the first tag, so the second press works in the same frame.
    party->swapCooldown = 0.0f;
    Pad(party)->requested = kTagButton;
    Character_UpdateTagging(party);
    ASSERT_EQ(PlayerSlots[0], c);
    EXPECT_EQ(gTagCounter, 2);
    second->showCount = 1;
    EXPECT_EQ(TagHint_Condition(second), 0);
    EXPECT_EQ(Hint_GetState(second), kHintDone);

    // A second human player hides both.
    gTagCounter = 0;
    // The hint had ended above. Making it pending again and resetting the counter leaves the
    // second player as the one reason for the answer 0.
    first->state = kHintPending;
    Make(1, true, 8.0f, 0.0f);
    EXPECT_EQ(TagHint_Condition(first), 0);
}

} // namespace

#include "game/characters/CharacterRelease.h"
#include "game/app/GameHooks.h"

namespace {

// The game's detach hook: a plain detach of a taken-over mount keeps the take-over, a full one
// (a type change, a level change) gives the rider its own body back.
TEST_F(ControlSwapTest, AFullDetachThroughTheGamesHookReleasesTheTakeOver)
{
    CharacterInstance* r = Make(0, true);
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    TakeOver_Link(r, m, 0);
    ASSERT_EQ(TakeOver_Partner(m), r);
    // The second argument asks for the full detach. With 0 the rider keeps its mount; with 1 both
    // links are gone and slot 0 and the player flag are back with the rider.
    Character_DetachFromGizmos(m, 0);
    EXPECT_EQ(TakeOver_Partner(m), r);
    Character_DetachFromGizmos(m, 1);
    EXPECT_EQ(TakeOver_Partner(r), nullptr);
    EXPECT_EQ(TakeOver_Partner(m), nullptr);
    EXPECT_EQ(PlayerSlots[0], r);
    EXPECT_TRUE(r->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(m->stateFlags & kCharPlayerControlled);
}

} // namespace

#include "game/spells/SpellCharacterLink.h"
#include "game/spells/SpellCharacters.h"
#include "gameapi/charsys/CharSysClasses.h"

namespace {

// A tag away from a character leaves it its maximum, or its saved hit points
// when its definition keeps them.
TEST_F(ControlSwapTest, ATagLeavesTheGiverItsSavedHitPointsWhenItsDefinitionKeepsThem)
{
    struct Case {
        uint8_t keeps;
        int8_t left;
    } cases[] = {{0, 5}, {1, 2}};
    params[0].hitPoints = 5;
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.keeps));
        params[0].keepsSavedHitPoints = k.keeps;
        CharacterInstance* a = Make(0, true);
        CharacterInstance* b = Make(-1, false);
        // Three different values show where the result comes from: the receiver gets the 4 the
        // giver had, and the giver is left with either the definition's 5 or its saved 2.
        a->hitPoints = 4;
        a->savedHitPoints = 2;
        ASSERT_EQ(Character_SwapControl(a, b, 0, 0, 0), 1);
        EXPECT_EQ(b->hitPoints, 4);
        EXPECT_EQ(a->hitPoints, k.left);
        PlayerSlots[0] = nullptr;
    }
}

// A rider type is never a tag candidate; tagged through a requested slot it
// jumps onto the tagger instead of taking its control.
TEST_F(ControlSwapTest, ARiderTypeIsNoTagCandidateAndAnswersATagByJumpingOn)
{
    CharacterInstance* c = Make(0, true);
    CharacterInstance* rider = Make(2, false, 1.0f, 0.0f);
    rider->riderType = 1;
    EXPECT_EQ(Tag_CycleCandidate(c, 2), -1);
    EXPECT_EQ(Tag_FindNearestCandidate(c, 0, 1, 0, 0.0f), nullptr);
    rider->riderType = 0;
    EXPECT_EQ(Tag_CycleCandidate(c, 2), 2);
    EXPECT_EQ(Tag_FindNearestCandidate(c, 0, 1, 0, 0.0f), rider);

    rider->riderType = 1;
    GamePadState* pad = Pad(c);
    // A requested slot is not put through the search that passes over rider types, so this is how
    // a tag reaches one. The answer is the jump action with the tagger as its target; pad and slot
    // stay where they are.
    c->requestedTagSlot = 2;
    pad->requested = kTagButton;
    Character_UpdateTagging(c);
    EXPECT_EQ(PlayerSlots[0], c);
    EXPECT_EQ(Pad(c), pad);
    EXPECT_EQ(rider->typeBlock.action.id, kActionGetIn);
    EXPECT_EQ(rider->typeBlock.action.target, c);
}

// A rider type links without the swap: the mount keeps its pad and slot, and
// the release gives nothing back but hops the rider off.
TEST_F(ControlSwapTest, ARiderTypeRidesWithoutHandingOverControl)
{
    // The roles are the reverse of the other rides: the mount is the player's character and the
    // rider comes from the party.
    CharacterInstance* m = Make(0, true, 0.0f, 1.0f);
    CharacterInstance* r = Make(3, false);
    Listen(m);
    r->riderType = 1;
    GamePadState* pad = Pad(m);
    TakeOver_Link(r, m, 0);
    EXPECT_EQ(TakeOver_Partner(r), m);
    EXPECT_EQ(TakeOver_Partner(m), r);
    EXPECT_EQ(r->typeBlock.action.id, kActionBeenTakenOver);
    EXPECT_EQ(PlayerSlots[0], m);
    EXPECT_EQ(PlayerSlots[3], r);
    EXPECT_EQ(Pad(m), pad);
    EXPECT_TRUE(heard_.scripts.empty()) << "no take-over swap told the mount";

    TakeOver_Release(m, nullptr);
    EXPECT_EQ(TakeOver_Partner(r), nullptr);
    EXPECT_EQ(TakeOver_Partner(m), nullptr);
    EXPECT_EQ(PlayerSlots[0], m);
    EXPECT_EQ(Pad(m), pad);
    EXPECT_TRUE(m->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(r->stateFlags & kCharPlayerControlled);
    EXPECT_EQ(r->ejectedFrom, m) << "the rider hops off";
}

// A far tag cuts the camera to the new character, unless that character's
// camera-blend byte asks for a blend.
TEST_F(ControlSwapTest, AFarTagCutsTheCameraUnlessTheTargetAsksForABlend)
{
    // The players' real cameras, each following its player.
    Keep(gGameCamMain);
    Keep(gGameCamDefault);
    Keep(gGameCamPath);
    Keep(gCameraCut);
    Keep(GameCam_TransitionState);
    Keep(gMagicCameraBlock);
    // The vector owns the cameras the global points to, and Keep puts the global back after the
    // test.
    std::vector<GameCamera> cameras(kGameCamMainCount);
    gGameCamMain = cameras.data();
    gGameCamDefault = nullptr;
    gMagicCameraBlock = nullptr;
    for (uint8_t byte : {0, 1}) {
        SCOPED_TRACE(int(byte));
        // Every camera is put back to the same plain mode without a blend, so the second round
        // does not see what the first one left.
        for (GameCamera& each : cameras) {
            each.mode = each.previousMode = kCamModePlain;
            each.blendDuration = each.blendTimer = 0.0f;
            each.blendStarted = 0;
        }
        GameCamera& camera = cameras[0];
        CharacterInstance* c = Make(0, true);
        CharacterInstance* party = Make(2, false, 10.0f, 0.0f);
        party->tagCameraBlend = byte;
        Pad(c)->requested = kTagButton;
        Character_UpdateTagging(c);
        ASSERT_EQ(PlayerSlots[0], party);
        // With the byte set the camera keeps its mode and starts a blend of 0.75 s; without it the
        // mode goes to none and no blend is started. The two outcomes exclude each other, so both
        // are checked in full.
        if (byte) {
            EXPECT_EQ(camera.mode, kCamModePlain);
            EXPECT_EQ(camera.blendStarted, 1);
            EXPECT_FLOAT_EQ(camera.blendDuration, 0.75f);
        } else {
            EXPECT_EQ(camera.mode, kCamModeNone) << "the cut starts the camera again";
            EXPECT_EQ(camera.blendStarted, 0);
            EXPECT_EQ(camera.blendDuration, 0.0f);
        }
        EXPECT_EQ(cameras[2].mode, kCamModePlain) << "the other slots' cameras are left alone";
        EXPECT_EQ(cameras[2].blendStarted, 0);
        c->stateFlags = party->stateFlags = 0;
        PlayerSlots[0] = PlayerSlots[2] = nullptr;
    }
}

// In the whole-list mode a mind-controlled body's tag hands the link on: the
// old controller is let go where it stands, and the tagged character becomes
// the controller of the same body with the same kind of link, the player
// still steering the body.
TEST_F(ControlSwapTest, AMindControlledBodysTagInTheWholeListModeHandsTheLinkToTheTarget)
{
    Keep(gGizmoMagic);
    Keep(gMagicCast);
    Tag_Configure(3, 1.75f, 0);
    Taggable({0, 1, 2, 3});
    GameSoundBeside sound;
    sound.MapSound(kSoundTagged, "hit");
    CharacterInstance* controller = Make(0, true, 0.0f, -4.0f);
    CharacterInstance* body = Make(-1, false, 0.0f, 0.0f, 1);
    CharacterInstance* x = Make(-1, false, 0.0f, 1.0f);
    GamePadState* pad = Pad(controller);
    // The start also makes the take-over link: the body gets slot 0 and the pad, and the
    // controller becomes its partner. The kind 1 and the 3.5 s are what the new controller must
    // inherit.
    MindControl_Start(SpellCharacter_For(controller), SpellCharacter_For(body), 1, 3.5f);
    ASSERT_EQ(PlayerSlots[0], body);
    ASSERT_EQ(body->mindController, 1);
    ASSERT_EQ(TakeOver_Partner(body), controller);
    body->swapCooldown = 0.0f;
    Pad(body)->requested = kTagButton;
    // The one press does two things: it lets the old controller go and links the target to the
    // body in its place. Control passes through both and ends where it began, so the slot and pad
    // checks alone would not notice the change; the partner links do.
    Character_UpdateTagging(body);

    EXPECT_EQ(TakeOver_Partner(body), x);
    EXPECT_EQ(TakeOver_Partner(controller), nullptr);
    EXPECT_EQ(PlayerSlots[0], body);
    EXPECT_EQ(Pad(body), pad);
    EXPECT_TRUE(body->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(x->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(controller->stateFlags & kCharPlayerControlled);
    EXPECT_EQ(body->mindController, 1);
    const SpellCharacter* link = SpellCharacter_Find(body);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->mindControlled);
    EXPECT_EQ(link->linkPartner, SpellCharacter_Find(x));
    EXPECT_EQ(link->linkMode, 1) << "the same kind of link";
    EXPECT_FLOAT_EQ(link->linkTimer, 3.5f) << "with the time it had left";
    EXPECT_EQ(SpellCharacter_Find(controller)->linkPartner, nullptr);
    EXPECT_FLOAT_EQ(controller->position[2], -4.0f) << "the old controller stays where it stood";
    EXPECT_GE(sound.Voices("hit"), 1);

    // A release now gives control to x, which proves that the handed-on link is a complete one and
    // not just a changed pointer.
    TakeOver_Release(body, nullptr);
    EXPECT_EQ(PlayerSlots[0], x);
    EXPECT_EQ(Pad(x), pad);
    // The spell records refer to these characters, so they are dropped before the characters are
    // taken out of play.
    SpellCharacter_ForgetAll();
    controller->stateFlags = body->stateFlags = x->stateFlags = 0;
    for (CharacterInstance*& slot : PlayerSlots)
        slot = nullptr;
}

// The body a mind controller steers: its tag ends the link, and its release
// gives control back to the controller where it stands, ending the spells'
// link on both. Without the flag a take-over link flag blocks the tag.
TEST_F(ControlSwapTest, AMindControlledBodysTagEndsTheLinkAndTheControllerStaysPut)
{
    // Runs in the fixture's party mode, where the tag of a mind-controlled body ends the link
    // instead of handing it to a target. Flag 0 is the counter-check: the same link flag and the
    // same press, and nothing may change.
    for (uint8_t flag : {0, 1}) {
        SCOPED_TRACE(int(flag));
        CharacterInstance* r = Make(0, true, 2.0f, 0.0f);
        CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
        TakeOver_Link(r, m, 0);
        ASSERT_EQ(PlayerSlots[0], m);
        m->stateFlags |= kCharTakeOverLink;
        m->mindController = flag;
        m->swapCooldown = 0.0f;
        SpellCharacter* controller = SpellCharacter_For(r);
        SpellCharacter* controlled = SpellCharacter_For(m);
        // The spell side of the link is built by hand here, with both records naming each other,
        // so that the test can see the release clearing both.
        controller->linkPartner = controlled;
        controlled->linkPartner = controller;
        controlled->mindControlled = true;
        r->typeBlock.action.id = kActionBeenTakenOver;
        const float at[3] = {r->position[0], r->position[1], r->position[2]};
        Pad(m)->requested = kTagButton;
        Character_UpdateTagging(m);
        if (!flag) {
            EXPECT_EQ(TakeOver_Partner(m), r);
            EXPECT_EQ(PlayerSlots[0], m);
            EXPECT_EQ(controlled->linkPartner, controller);
        } else {
            EXPECT_EQ(TakeOver_Partner(m), nullptr);
            EXPECT_EQ(TakeOver_Partner(r), nullptr);
            EXPECT_EQ(PlayerSlots[0], r);
            EXPECT_TRUE(r->stateFlags & kCharPlayerControlled);
            EXPECT_EQ(controller->linkPartner, nullptr);
            EXPECT_EQ(controlled->linkPartner, nullptr);
            EXPECT_FALSE(controlled->mindControlled);
            EXPECT_EQ(m->mindController, 0);
            // An ordinary release marks the mount the rider came from and sends it off with a hop.
            // A mind controller did not sit on the body, so it has neither and keeps its position.
            EXPECT_EQ(r->ejectedFrom, nullptr) << "no hop off";
            EXPECT_EQ(r->typeBlock.action.id, -1);
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(r->position[k], at[k]) << k;
        }
        // Ends the link that the round with flag 0 left standing; in the other round the two are
        // already apart.
        TakeOver_Release(m, nullptr);
        SpellCharacter_ForgetAll();
        r->stateFlags = m->stateFlags = 0;
        PlayerSlots[0] = nullptr;
    }
}

// The jump onto a mount rises by the mount's height: the rider's own jump
// height counts only for an animation with the arc flag, and the loaded
// definitions give no animation that flag.
TEST_F(ControlSwapTest, TheJumpOntoAMountRisesByTheMountsHeight)
{
    Keep(Game_FrameTime);
    float peak[2] = {};
    const float jumpHeights[2] = {0.5f, 3.0f};
    for (int32_t i = 0; i < 2; ++i) {
        params[0].jumpHeight = jumpHeights[i];
        CharacterInstance* r = Make(0, true);
        CharacterInstance* m = Make(-1, false, 0.0f, 4.0f, 1);
        CharDefinition definition;
        CharRecord record;
        record.definition = &definition;
        r->record = &record;
        const float startHeight = r->position[1];
        TakeOver_StartJump(r, m);
        ASSERT_EQ(r->typeBlock.action.id, kActionGetIn);
        // One update of half the jump's duration lands on the top of the arc, so the height gained
        // there can be read directly. The mount is the same in both rounds and only the rider's
        // jump height differs, 0.5 against 3.0.
        Game_FrameTime = r->typeBlock.action.value * 0.5f; // halfway: the arc's top
        TakeOver_Update(r, 0);
        peak[i] = r->position[1] - startHeight;
        // The record is local to the loop body and must not stay on a character that remains in
        // the pool.
        r->record = nullptr;
        r->stateFlags = m->stateFlags = 0;
        PlayerSlots[0] = nullptr;
    }
    EXPECT_GT(peak[0], 0.0f);
    EXPECT_NEAR(peak[1], peak[0], 1e-4f) << "the rider's jump height plays no part";
}

// The script rows' take-over table is the take-over code itself: a row's
// take-over links the rider to its mount and its release ends the link.
TEST_F(ControlSwapTest, TheScriptRowsTakeOverAndReleaseThroughTheTakeOverCode)
{
    Keep(gAIGameTakeOvers);
    gAIGameTakeOvers = AIGameTakeOvers_Defaults();
    CharacterInstance* r = Make(0, true);
    CharacterInstance* plain = Make(-1, false, 0.0f, 2.0f, 0); // its type has no "can_take_over"
    CharacterInstance* m = Make(-1, false, 0.0f, 1.0f, 1);
    // Runs one script row. The words come by value because a row wants writable text, and the
    // pointers are collected after the words are complete, so none is left behind by a growing
    // vector.
    auto row = [&](std::vector<std::string> words) {
        std::vector<char*> p;
        for (std::string& w : words)
            p.push_back(w.data());
        return AIAct_TakeOver(nullptr, nullptr, &r->ai.creature, p.data(), int32_t(p.size()), 1);
    };

    r->takeOverTarget = plain;
    // The row answers 1 although nothing was taken over, so the result has to be read from the
    // partner link.
    EXPECT_EQ(row({"instant"}), 1);
    EXPECT_EQ(TakeOver_Partner(r), nullptr) << "a type that may not be taken over";

    r->takeOverTarget = m;
    EXPECT_EQ(row({"instant"}), 1);
    ASSERT_EQ(TakeOver_Partner(r), m);
    EXPECT_EQ(r->typeBlock.action.id, kActionBeenTakenOver);
    EXPECT_EQ(PlayerSlots[0], m) << "the mount is steered now";
    EXPECT_EQ(r->lastTakeOverObject, m);

    EXPECT_EQ(row({"release"}), 1);
    EXPECT_EQ(TakeOver_Partner(r), nullptr);
    EXPECT_EQ(TakeOver_Partner(m), nullptr);
    EXPECT_EQ(PlayerSlots[0], r) << "control is back with the rider";
}

// The script rows' tag passes control to the character they name, or to nobody.
TEST_F(ControlSwapTest, TheScriptRowsTagPassesControlToThatCharacterOnly)
{
    CharacterInstance* a = Make(0, true);
    // A party member that could be tagged. Character_TagTo would turn to it when its preferred
    // target is not eligible; the script's tag must refuse instead.
    CharacterInstance* member = Make(1, false, 2.0f, 0.0f);
    CharacterInstance* b = Make(-1, false, 1.0f, 0.0f);
    b->stateFlags &= ~kCharActive; // not in play
    EXPECT_EQ(AIGame_TagTo(a, b), 0);
    EXPECT_EQ(PlayerSlots[0], a);
    EXPECT_EQ(PlayerSlots[1], member) << "no other party member stands in";
    b->stateFlags |= kCharStateMask;
    EXPECT_EQ(AIGame_TagTo(a, b), 1);
    EXPECT_EQ(PlayerSlots[0], b);
    EXPECT_NE(b->stateFlags & kCharPlayerControlled, 0u);
}

} // namespace
