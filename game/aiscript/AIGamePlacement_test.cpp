// The activation and placement script rows on records of the real character
// pool, with the level's locators in real AI data; the character systems'
// neighbours that are not here are recording fakes.

#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AISpawners.h"
#include "game/camera/GameCamera.h"
#include "game/levels/GameWorld.h"
#include "gameapi/scene/Socks.h"
#include "ry2api/rycore/ryspline.h"

#include "game/characters/AttackOrder.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILocatorSetPicks.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/AIScriptStatesTestSupport_test.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/rylist.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using chartest::Calls;
using chartest::CharacterLevelTest;

// Resolves a row by the name the level scripts use, so the tests run the handler registered in the
// action table. An unknown name gives null, which Call reports as a failure.
AIScriptHandler Row(const char* name)
{
    // The table has no count; an entry with a null name ends it. Case is ignored and the first
    // match wins.
    for (const AIScriptCommand* row = AIGame_ActionTable; row->name; ++row)
        if (RyStrICmp(row->name, name) == 0)
            return row->handler;
    return nullptr;
}

// Stands in for the game's character lookup while a test runs. It matches typeName without regard
// to case and ignores stateFlags, so "character=B" also finds a character that is not active. With
// duplicate names the lower pool index wins.
CharacterInstance* ByTypeName(AISystem*, const char* name)
{
    for (int32_t i = 0; i < gCharacterCount; ++i)
        if (gCharacterInstances[i].typeName && RyStrICmp(gCharacterInstances[i].typeName, name) == 0)
            return &gCharacterInstances[i];
    return nullptr;
}

// Gives each test a caller named "Self", an empty level in data_ and a system that points at it.
// Tests add locators, sets, spawners and scripts to data_ and then run rows through Call. The base
// fixture hands out the character records; the script instances belong to this class.
class AIGamePlacementTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gAIGamePlacement);
        // The two arrays are copied by hand here and written back in TearDown, because activations
        // and snaps change them for the whole process.
        std::memcpy(keptSets_, gAIGameActiveSets, sizeof keptSets_);
        std::memcpy(keptSnap_, gAIGameLastSnap, sizeof keptSnap_);
        Keep(gPlayerCount);
        gAIGamePlacement = AIGamePlacementServices{};
        // Starting from zero lets the tests check exact counts instead of differences.
        for (uint8_t& v : gAIGameActiveSets)
            v = 0;
        // The rows reach the level through the system, so whatever a test appends to data_
        // afterwards is what they search.
        system_.levelData = &data_;
        AIGame_SetCharacterLookup(ByTypeName);
        // Made after the level data and the lookup are in place. It stands at the origin in no
        // set, and the distances in the tests below are worked out from there.
        self = Make("Self", 0.0f, 0.0f);
    }
    void TearDown() override
    {
        // The lookup is taken out before the base class tears down the character pool that it
        // scans.
        AIGame_SetCharacterLookup(nullptr);
        std::memcpy(gAIGameActiveSets, keptSets_, sizeof keptSets_);
        std::memcpy(gAIGameLastSnap, keptSnap_, sizeof keptSnap_);
        CharacterLevelTest::TearDown();
    }

    // Takes a pool record and makes it a placed, active character with a script instance of its
    // own. The name is kept as a pointer, so it must outlive the test, as a string literal does. A
    // set of 0 means the character belongs to none.
    CharacterInstance* Make(const char* name, float x, float z, int32_t set = 0)
    {
        CharacterInstance* c = Take();
        c->typeName = name;
        c->stateFlags = kCharInUse | kCharActive;
        c->position[0] = x, c->position[2] = z;
        // 255 stands for no spawner, which makes this a placed character. A test that wants a
        // spawned one writes the index of an entry in data_.spawners instead.
        c->ai.spawnerSlot = 255;
        // Each instance has its own heap block, so the raw pointer stored in the character stays
        // valid when the vector grows.
        scripts_.push_back(std::make_unique<AIScriptInstance>());
        scripts_.back()->spawnSet = uint8_t(set);
        c->ai.creature.scriptInstance = scripts_.back().get();
        return c;
    }
    // Adds a locator to the end of the level's list. The heading is in 65536ths of a turn, so
    // 0x4000 is a quarter turn.
    AIConvexLocator* Locator(const char* name, float x, float y, float z, int32_t heading = 0)
    {
        auto* l = new AIConvexLocator(-1);
        l->SetName(name);
        const float at[3] = {x, y, z};
        l->SetPosition(at);
        l->heading = heading;
        data_.locators.Append(l);
        return l;
    }
    // Runs one row as the script runner would. A first of 1 is the row's first call and 0 a later
    // one while the script stays on it; many rows do their work on the first call only. The caller
    // is Self unless another character is given.
    int32_t Call(const char* name, std::vector<std::string> words, CharacterInstance* who = nullptr, int32_t first = 1)
    {
        // Handlers take writable char pointers, so the words are passed by value and pointed at
        // here. The pointers last only for this call.
        std::vector<char*> p;
        for (std::string& w : words)
            p.push_back(w.data());
        who = who ? who : self;
        AIScriptHandler row = Row(name);
        // A fatal assertion cannot be used in a function that returns a value, so an unknown row
        // is recorded here and then gives -1, which differs from the 0 or 1 the tests expect.
        EXPECT_NE(row, nullptr) << name;
        return row ? row(&system_, who->ai.creature.scriptInstance, &who->ai.creature, p.data(), int32_t(p.size()), first)
                   : -1;
    }

    CharacterInstance* self = nullptr;
    AIManager data_;
    AISystem system_{};

private:
    // Owns the instances that the characters point at, for as long as the fixture lives.
    std::vector<std::unique_ptr<AIScriptInstance>> scripts_;
    uint8_t keptSets_[32] = {};
    float keptSnap_[3] = {};
};

// ---- activation -------------------------------------------------------------------

TEST_F(AIGamePlacementTest, ActivateGivesPlayersTheModesScriptAndCountsItsSet)
{
    // The level's scripts: a "party" one, which a player character of no script group of its own joins.
    ai_test::StatesScript party("party", {"Base", "InActive"});
    // The script object is a local of this test and is only linked into the level's list, so the
    // list has to be emptied again at the end of the test.
    RyLinkAppend(data_.scripts.first, data_.scripts.last, &party.script);
    WorldInfo world;
    world.aiData = &data_;
    Keep(gCurrentWorld);
    // The current world is given the same AI data as system_, so both ways to the level lead to
    // the same scripts and spawners.
    gCurrentWorld = &world;

    // Self is no player's: its script stays where it waits.
    ai_test::StatesScript script("self", {"Wait", "Base"});
    AIScriptInstance* instance = self->ai.creature.scriptInstance;
    // Starts the script in "Wait" and not in its first useful state, so that a restart by the
    // activation would show as a changed state.
    AIScript_Assign(nullptr, nullptr, instance, nullptr, nullptr, nullptr, 0, &script.script, script.State("Wait"));
    instance->character = &self->ai.creature;
    ASSERT_EQ(instance->state, script.State("Wait"));
    // Drops the active bit that Make set, so the row has to turn it on itself.
    self->stateFlags = kCharInUse;
    EXPECT_EQ(Call("Activate", {}), 1);
    EXPECT_EQ(self->stateFlags & kCharActive, kCharActive) << "the placed character's body was reset on";
    EXPECT_EQ(instance->script, &script.script);
    EXPECT_EQ(instance->state, script.State("Wait"));

    // A is placed and has a player index, so it is the one in set 5 that should join the "party"
    // script.
    CharacterInstance* a = Make("A", 1, 1, 5);
    a->playerIndex = 0;
    CharacterInstance* b = Make("B", 2, 2, 5);
    b->playerIndex = 1; // spawned: rebuilt at its spawner, not given a script
    // B comes back at the level's first creature spawner.
    auto* spawner = new AIConvexCreature();
    spawner->position[0] = 20.0f, spawner->position[2] = 30.0f;
    data_.spawners.Append(spawner);
    // Slot 0 is the spawner just appended. Having a slot is what sends B down the rebuilding path
    // instead of the script path.
    b->ai.spawnerSlot = 0;
    CharacterInstance* c = Make("C", 3, 3, 6);
    c->playerIndex = 2;
    CharacterInstance* d = Make("D", 4, 4, 5);
    d->playerIndex = 3;
    // Without the in-use bit the record counts as free, so the walk over set 5 must pass it by
    // although its set matches.
    d->stateFlags = 0; // not in use
    auto scriptOf = [](CharacterInstance* x) { return x->ai.creature.scriptInstance->script; };
    // Four characters are candidates: A and B are taken, C is in set 6 and D is not in use, so the
    // counter of set 5 rises by 2.
    Call("Activate", {"set=5"});
    EXPECT_EQ(scriptOf(a), &party.script);
    EXPECT_EQ(a->ai.creature.scriptInstance->state, party.State("Base")) << "active: at the script's start";
    EXPECT_EQ(scriptOf(b), nullptr);
    EXPECT_EQ(scriptOf(c), nullptr) << "another set";
    EXPECT_EQ(scriptOf(d), nullptr) << "not in use";
    EXPECT_FLOAT_EQ(b->position[0], 20.0f) << "respawned at its spawner";
    EXPECT_FLOAT_EQ(b->position[2], 30.0f);
    EXPECT_EQ(b->ai.aiState, kAIStateActive);
    // Counters are indexed by set number minus 1, so set 5 is at index 4 and the untouched set 6
    // at index 5.
    EXPECT_EQ(gAIGameActiveSets[4], 2) << "one per activation, also of one already active";
    Call("Activate", {"set=5"});
    EXPECT_EQ(gAIGameActiveSets[4], 4);
    EXPECT_EQ(gAIGameActiveSets[5], 0);

    // A set of 0 or above 32 activates only the own character.
    self->playerIndex = 1;
    for (const char* word : {"set=0", "set=33"}) {
        // Both pointers are cleared before each word, so a script found afterwards can only come
        // from this call.
        a->ai.creature.scriptInstance->script = nullptr;
        instance->script = nullptr;
        Call("Activate", {word});
        EXPECT_EQ(instance->script, &party.script) << word;
        EXPECT_EQ(scriptOf(a), nullptr) << word;
    }
    // Later calls do nothing.
    instance->script = nullptr;
    Call("Activate", {}, nullptr, 0);
    EXPECT_EQ(instance->script, nullptr);
    // Empties the list before party goes out of scope; data_ outlives this test body and would
    // otherwise keep pointers to a dead local.
    data_.scripts.first = data_.scripts.last = nullptr;
}

// A character placed without a spawner is switched off as inactive.
TEST_F(AIGamePlacementTest, DeActivateTakesTheNamedOrTheActiveOfASet)
{
    CharacterInstance* a = Make("A", 1, 1, 7);
    CharacterInstance* b = Make("B", 1, 1, 7);
    CharacterInstance* c = Make("C", 1, 1, 8);
    // Make leaves aiState alone, so it is set here for the change to inactive to be visible.
    for (CharacterInstance* k : {a, b, c})
        k->ai.aiState = kAIStateActive;
    b->stateFlags = kCharInUse; // not active
    Call("DeActivate", {"set=7"});
    EXPECT_EQ(a->ai.aiState, kAIStateInactive);
    EXPECT_EQ(a->stateFlags & kCharActive, 0u) << "its body was reset off";
    EXPECT_EQ(b->ai.aiState, kAIStateActive) << "the set takes only the active";
    Call("DeActivate", {"character=Nobody"});
    // A character given by name is switched off whatever its active bit says. B lacks the bit,
    // which is why the call for set 7 left it alone and this one does not.
    Call("DeActivate", {"character=B"});
    EXPECT_EQ(b->ai.aiState, kAIStateInactive);
    EXPECT_EQ(c->ai.aiState, kAIStateActive) << "of another set, not named";
}

TEST_F(AIGamePlacementTest, SetDeActivatedDisablesForItsTimeAndStoresTheType)
{
    // The character's model has the deactivated animation.
    actiontest::TypeAnims model;
    // The row can only start the action on a character whose model has the animation for it, so
    // Self gets a model with that one.
    model.Have({134});
    model.Give(self);
    gFixedActions.deactivated = 50;
    // Each case gives the words, the time the action should have left and the type number stored.
    // Without "time=" the action lasts 1000000000 seconds, in effect without end, and a type that
    // is absent or unknown is stored as 0.
    struct Case {
        std::vector<std::string> words;
        float seconds;
        uint8_t type;
    } cases[] = {
        {{"type=whip", "time=2"}, 2.0f, 3},
        {{"type=chain"}, 1000000000.0f, 4},
        {{"type=mindtrick", "time=1", "attacker=Self"}, 1.0f, 1},
        {{"time=3"}, 3.0f, 0},
        {{"type=unknown", "time=4"}, 4.0f, 0},
    };
    for (const Case& c : cases) {
        // Clearing the action lets each case show that its own call started it, not the one
        // before.
        self->typeBlock.action.id = -1;
        EXPECT_EQ(Call("SetDeActivated", c.words), 1);
        EXPECT_EQ(self->typeBlock.action.id, 50) << c.words[0];
        EXPECT_FLOAT_EQ(self->typeBlock.action.remaining, c.seconds) << c.words[0];
        EXPECT_EQ(self->deactivationType, c.type) << c.words[0];
    }
    self->typeBlock.action.id = -1;
    // Without words this row uses a fixed time of 5 seconds.
    Call("WhipTie", {});
    EXPECT_FLOAT_EQ(self->typeBlock.action.remaining, 5.0f);
}

// ---- placement ---------------------------------------------------------------------

TEST_F(AIGamePlacementTest, SnapToLocatorPlacesTheWholePartyAndCopiesEveryRememberedPosition)
{
    AIConvexLocator* gate = Locator("Gate", 4, 1, 5, 0x4000);
    CharacterInstance* one = Make("One", 0, 0);
    CharacterInstance* three = Make("Three", 9, 9);
    // The caller sits in the second slot, between two others, so the test shows that "allParty"
    // goes through the slots and not just to the caller.
    PlayerSlots[0] = one;
    PlayerSlots[1] = self;
    PlayerSlots[2] = three;
    // A speed other than zero is needed to show that the snap brings each character to a stop.
    for (CharacterInstance* c : {one, self, three})
        c->velocity[0] = 3.0f;
    EXPECT_EQ(Call("SnapToLocator", {"name=Gate", "allParty"}), 1);
    float at[3];
    gate->GetPosition(at);
    for (CharacterInstance* c : {one, self, three}) {
        // Every copy has to be updated together: one left behind would hold the place from before
        // the snap. The values are compared exactly because they are copied, not calculated.
        const float* copies[] = {c->position,     c->previousPosition,     c->centre,      c->savedPosition,
                                 c->safePosition, c->lastSafePathPosition, gAIGameLastSnap};
        for (const float* v : copies)
            EXPECT_EQ(v[0] == at[0] && v[1] == at[1] && v[2] == at[2], true) << c->typeName;
        EXPECT_EQ(c->velocity[0], 0.0f);
        EXPECT_EQ(c->yaw, 0x4000);
    }

    // Without "name=" the character's assigned locator; none: nothing happens.
    self->position[0] = 7.0f;
    Call("SnapToLocator", {});
    EXPECT_EQ(self->position[0], 7.0f);
    self->ai.creature.scriptInstance->locator = gate;
    // Only the height is taken from the gate at (4, 1, 5): y becomes 1 while x keeps its 7.
    Call("SnapToLocator", {"height_only"});
    EXPECT_EQ(self->position[0], 7.0f);
    EXPECT_EQ(self->position[1], 1.0f);

    // "player=" counts from 1 within the player count; others do nothing.
    gPlayerCount = 2;
    Locator("Far", 50, 0, 50);
    Call("SnapToLocator", {"name=Far", "player=2"});
    EXPECT_EQ(self->position[0], 50.0f);
    // Moved off the gate's x of 4, so that a wrong snap to 50 or a stay at 9 can be told apart.
    three->position[0] = 9.0f;
    Call("SnapToLocator", {"name=Far", "player=3"});
    Call("SnapToLocator", {"name=Far", "player=0"});
    EXPECT_EQ(three->position[0], 9.0f);
    EXPECT_EQ(one->position[0], at[0]);
}

TEST_F(AIGamePlacementTest, SnapNamesTakeTheIndexOrTheRecordName)
{
    Locator("Spot_1", 1, 0, 0);
    Locator("Spot_type0", 2, 0, 0);
    Locator("Spot", 3, 0, 0);
    // With index 1 the indexed name is "Spot_1". The personal name uses the character's record,
    // "type0", and not the typeName "Self", hence "Spot_type0".
    self->playerIndex = 1;
    Call("SnapToLocator", {"name=Spot", "indexed"});
    EXPECT_EQ(self->position[0], 1.0f);
    Call("SnapToLocator", {"name=Spot", "personal"});
    EXPECT_EQ(self->position[0], 2.0f);
    Call("SnapToLocator", {"name=Spot"});
    EXPECT_EQ(self->position[0], 3.0f);
    // Without a player index "indexed" falls through to the next rule.
    self->playerIndex = -1;
    // Index -1 means no player, so no "Spot_-1" is tried and the personal name applies.
    Call("SnapToLocator", {"name=Spot", "indexed", "personal"});
    EXPECT_EQ(self->position[0], 2.0f);
}

TEST_F(AIGamePlacementTest, SetLocatorPicksTheNearestOrAnEmptyNumberedLocator)
{
    // From Self at the origin the posts are 3, 1 and 1 away. Post_4 lies right under Self and
    // would win at distance 0, but the numbering stops at the absent Post_3.
    AIConvexLocator* l0 = Locator("Post_0", 3, 0, 0);
    AIConvexLocator* l1 = Locator("Post_1", 1, 0, 0);
    AIConvexLocator* l2 = Locator("Post_2", -1, 0, 0); // as near as Post_1
    Locator("Post_4", 0, 0, 0);                        // after the gap: never tried
    AIScriptInstance* own = self->ai.creature.scriptInstance;
    Call("SetLocator", {"name=Post", "nearest"});
    EXPECT_EQ(own->locator, l1) << "the lower number on a tie";

    // "empty": a locator with an active character on it does not count.
    self->position[2] = 10.0f; // off every post
    self->scaledRadius = 0.5f;
    self->bodyHeight = 2.0f;
    // At x 1.2 with a radius of 0.5 the blocker covers Post_1 at x 1, which leaves Post_2 as the
    // nearest free one.
    CharacterInstance* blocker = Make("Blocker", 1.2f, 0.0f);
    blocker->scaledRadius = 0.5f;
    blocker->bodyHeight = 2.0f;
    Call("SetLocator", {"name=Post", "nearest", "empty"});
    EXPECT_EQ(own->locator, l2);
    Call("SetLocator", {"name=Post", "empty"});
    EXPECT_EQ(own->locator, l2) << "only empty: the last counted";
    // B2 stands 0.3 from Post_2 and B3 right on Post_0. With the blocker on Post_1 no post is
    // free, and the row then clears the locator instead of keeping the earlier one.
    CharacterInstance* b2 = Make("B2", -1.0f, 0.3f);
    CharacterInstance* b3 = Make("B3", 3.0f, 0.0f);
    for (CharacterInstance* b : {b2, b3})
        b->scaledRadius = 0.5f, b->bodyHeight = 2.0f;
    Call("SetLocator", {"name=Post", "empty"});
    EXPECT_EQ(own->locator, nullptr) << "every one occupied";
    (void)l0;

    // "nearestto=" measures from the named character's centre.
    CharacterInstance* guide = Make("Guide", 0, 0);
    // The centre is set apart from the position on purpose: from x 3 Post_0 is nearest, while from
    // the position at 0 it would be Post_1.
    guide->centre[0] = 3.0f;
    for (CharacterInstance* b : {blocker, b2, b3})
        b->stateFlags = kCharInUse;
    Call("SetLocator", {"name=Post", "nearestto=Guide"});
    EXPECT_EQ(own->locator, l0);
}

TEST_F(AIGamePlacementTest, SetLocatorSetTakesANamedSetOrTheLastHoldingTheCurrentLocator)
{
    AIConvexLocator* post = Locator("Post", 0, 0, 0);
    AIConvexLocator* other = Locator("Other", 5, 0, 0);
    AIConvexLocatorSet* sets[3];
    const char* names[3] = {"Ring", "Yard", "Far"};
    for (int i = 0; i < 3; ++i) {
        sets[i] = new AIConvexLocatorSet;
        sets[i]->name = ShortString_Create(names[i]);
        data_.locatorSets.Append(sets[i]);
    }
    // Post is in both Ring and Yard, so the search by current locator has two candidates and its
    // order matters. Far does not hold it.
    AIConvexLocatorSet_AddLocator(sets[0], post);
    AIConvexLocatorSet_AddLocator(sets[1], post);
    AIConvexLocatorSet_AddLocator(sets[2], other);
    AIScriptInstance* own = self->ai.creature.scriptInstance;

    Call("SetLocatorSet", {"name=Far"});
    EXPECT_EQ(own->locatorSet, sets[2]);
    Call("SetLocatorSet", {"name=Nowhere"});
    EXPECT_EQ(own->locatorSet, nullptr) << "an unknown name leaves no set";

    // Starting from Far, which does not hold Post, makes both an unwanted change and the wanted
    // one visible.
    own->locatorSet = sets[2];
    own->locator = nullptr;
    Call("SetLocatorSet", {"from_current_loc"});
    EXPECT_EQ(own->locatorSet, sets[2]) << "no current locator: unchanged";
    own->locator = post;
    Call("SetLocatorSet", {"from_current_loc"}, nullptr, 0);
    EXPECT_EQ(own->locatorSet, sets[2]) << "acts on its first call only";
    Call("SetLocatorSet", {"from_current_loc"});
    EXPECT_EQ(own->locatorSet, sets[1]) << "the last set holding the locator";
    Call("SetLocatorSet", {"xfrom_current_loc"});
    EXPECT_EQ(own->locatorSet, sets[1]) << "the whole word only";
}

TEST_F(AIGamePlacementTest, AssignAndReleaseLocatorWriteOwnersAndTheCurrentLocator)
{
    AIConvexLocator* post = Locator("Post", 0, 0, 0);
    AIConvexLocator* gate = Locator("Gate", 2, 0, 0);
    auto* ring = new AIConvexLocatorSet;
    ring->name = ShortString_Create("Ring");
    data_.locatorSets.Append(ring);
    AIConvexLocatorSet_AddLocator(ring, post);
    AIConvexLocatorSet_AddLocator(ring, gate);
    ASSERT_EQ(ring->members.size(), 2u);
    // 0xFFFF marks a member as free. Other marks are the index of the character that holds it, or
    // 0x0080 for a reserved one.
    for (AIConvexLocatorSet::Member& m : ring->members)
        m.mark = 0xFFFF;
    // The two characters get different indices, 7 and 9, because the mark written into the set is
    // how the cases tell who holds a locator.
    self->self = self;
    self->index = 7;
    CharacterInstance* guard = Make("Guard", 5, 0);
    guard->index = 9;
    AIScriptInstance* own = self->ai.creature.scriptInstance;
    own->locator = post;

    struct Case {
        std::vector<std::string> words;
        uint16_t post, gate;
        const char* why;
    };
    // The cases run in order on the same set, so each expects the marks left by the one before.
    // For example, Gate gets 7 in the third case and keeps it until the last one turns it into 9.
    // Reordering them changes the expected values.
    const Case cases[] = {
        {{"locator=mylocator", "set=Ring", "reserve"}, 0x0080, 0xFFFF, "my locator reserved"},
        {{"locator=mylocator", "set=Ring", "unreserve"}, 0xFFFF, 0xFFFF, "and freed"},
        {{"locator=Gate", "set=Ring"}, 0xFFFF, 7, "held by the caller's index"},
        {{"set=Ring", "locator=Post", "character=Guard"}, 9, 7, "the named character holds it"},
        {{"locator=Nowhere", "set=Ring", "reserve"}, 9, 7, "an unknown locator changes nothing"},
        {{"locator=Post", "reserve"}, 9, 7, "no set changes nothing"},
        {{"locator=Gate", "set=Ring", "character=Guard", "character=Nobody"}, 9, 9, "an unknown character keeps the last"},
    };
    for (const Case& c : cases) {
        Call("AssignLocator", c.words);
        EXPECT_EQ(ring->members[0].mark, c.post) << c.why;
        EXPECT_EQ(ring->members[1].mark, c.gate) << c.why;
    }
    Call("AssignLocator", {"locator=Gate", "set=Ring", "reserve"}, nullptr, 0);
    EXPECT_EQ(ring->members[1].mark, 9) << "acts on its first call only";

    // Releasing takes the current locator away and leaves the owner in place.
    AIScriptInstance* guardOwn = guard->ai.creature.scriptInstance;
    guardOwn->locator = post;
    Call("ReleaseLocator", {"character=Self", "character=Guard"});
    EXPECT_EQ(guardOwn->locator, nullptr) << "the last name wins";
    EXPECT_EQ(own->locator, post);
    EXPECT_EQ(ring->members[0].mark, 9);
    // Here an unknown name cancels the release altogether, unlike AssignLocator, where it leaves
    // the last known character in force.
    Call("ReleaseLocator", {"character=Nobody"});
    EXPECT_EQ(own->locator, post) << "an unknown name leaves no target";
    Call("ReleaseLocator", {});
    EXPECT_EQ(own->locator, nullptr);
}

TEST_F(AIGamePlacementTest, GetLocatorFromSetTakesByIndexWalksTheSetAndPicksWithinRange)
{
    auto* line = new AIConvexLocatorSet;
    line->name = ShortString_Create("Line");
    data_.locatorSets.Append(line);
    AIConvexLocator* posts[5];
    // P0 to P4 stand at x 10, 20, 30, 40 and 50 and join the set in that order, so a member's
    // index also gives its place.
    for (int i = 0; i < 5; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%d", i);
        posts[i] = Locator(name, float(10 + i * 10), 0, 0);
        AIConvexLocatorSet_AddLocator(line, posts[i]);
    }
    ASSERT_EQ(line->members.size(), 5u);
    for (AIConvexLocatorSet::Member& m : line->members)
        m.mark = 0xFFFF;
    self->index = 6;
    AIScriptInstance* own = self->ai.creature.scriptInstance;

    Call("GetLocatorFromSet", {"name=Line", "index=2"});
    EXPECT_EQ(own->locator, posts[2]);
    EXPECT_EQ(line->members[2].mark, 6) << "held by the target";
    // Indices count from 0, so with five members 4 is the last valid one.
    Call("GetLocatorFromSet", {"name=Line", "index=5"});
    EXPECT_EQ(own->locator, posts[2]) << "an index past the end changes nothing";
    Call("GetLocatorFromSet", {"index=0"});
    EXPECT_EQ(own->locator, posts[2]) << "no current set: nothing";

    // The walk bounces off the last entry and turns the direction bit on;
    // without "previous" the bit is cleared again and it walks forward.
    own->locator = posts[4];
    Call("GetLocatorFromSet", {"name=Line", "next"});
    EXPECT_EQ(own->locator, posts[3]);
    EXPECT_EQ(line->members[4].mark, 0xFFFF) << "the start is let go";
    EXPECT_EQ(self->flags4536 & 1u, 1u);
    Call("GetLocatorFromSet", {"name=Line", "next"});
    EXPECT_EQ(own->locator, posts[4]);
    EXPECT_EQ(self->flags4536 & 1u, 0u);
    Call("GetLocatorFromSet", {"name=Line", "next", "looping"});
    EXPECT_EQ(own->locator, posts[0]) << "looping wraps round";
    // From P0 "previous" steps backwards off the start, and "looping" carries it on to P4.
    Call("GetLocatorFromSet", {"name=Line", "next", "previous", "looping"});
    EXPECT_EQ(own->locator, posts[4]);
    Call("GetLocatorFromSet", {"name=Line", "next", "finish_at_end"});
    EXPECT_EQ(own->locator, nullptr) << "the walk ends past the last entry";
    Call("GetLocatorFromSet", {"name=Line", "first"});
    EXPECT_EQ(own->locator, posts[0]);

    // A set of one entry never walks.
    auto* single = new AIConvexLocatorSet;
    single->name = ShortString_Create("Single");
    data_.locatorSets.Append(single);
    AIConvexLocatorSet_AddLocator(single, posts[1]);
    // The current locator is P0, which this set does not hold, and it stays as it was.
    Call("GetLocatorFromSet", {"name=Single", "next"});
    EXPECT_EQ(own->locator, posts[0]);

    // Nearest by default, only strictly inside the range; owners respected.
    for (AIConvexLocatorSet::Member& m : line->members)
        m.mark = 0xFFFF;
    own->locator = nullptr;
    // At x 5 the nearest entry, P0 at 10, is exactly 5 away. A range of 5 therefore finds nothing
    // and 6 finds P0.
    self->position[0] = 5.0f;
    Call("GetLocatorFromSet", {"name=Line", "max_range=5"});
    EXPECT_EQ(own->locator, nullptr) << "every locator 5 or more away";
    Call("GetLocatorFromSet", {"name=Line", "max_range=6"});
    EXPECT_EQ(own->locator, posts[0]);
    Call("GetLocatorFromSet", {"name=Line", "max_range=6"}, nullptr, 0);
    EXPECT_EQ(own->locator, posts[0]) << "acts on its first call only";
    // Measured from Self at x 5, P4 at 50 is the furthest, 45 away.
    Call("GetLocatorFromSet", {"name=Line", "furthest_from_opponent"});
    EXPECT_EQ(own->locator, posts[4]) << "without an opponent: from the target";

    // From the opponent: the entry under it is never the furthest.
    CharacterInstance* foe = Make("Foe", 50, 0);
    self->ai.creature.opponent = &foe->ai.creature;
    for (AIConvexLocatorSet::Member& m : line->members)
        m.mark = 0xFFFF;
    Call("GetLocatorFromSet", {"name=Line", "furthest_from_opponent"});
    EXPECT_EQ(own->locator, posts[0]);
    self->ai.creature.opponent = nullptr;

    // A walk respecting owners steps over an entry another character holds.
    const AILocatorSetHooks keptHooks = gAILocatorSetHooks;
    // The hook answers that character 3 holds whatever locator it is asked about, so the mark 3 on
    // P1 counts as a live claim. The walk from P0 then goes on to P2.
    gAILocatorSetHooks.holds = [](uint16_t who, AIConvexLocator*) { return int32_t(who == 3); };
    for (AIConvexLocatorSet::Member& m : line->members)
        m.mark = 0xFFFF;
    line->members[1].mark = 3;
    Call("GetLocatorFromSet", {"name=Line", "next", "ignore_assigned=TRUE"});
    // Put back right after the call, since the hooks are global and the checks below do not need
    // them.
    gAILocatorSetHooks = keptHooks;
    EXPECT_EQ(own->locator, posts[2]);
    EXPECT_EQ(line->members[1].mark, 3);
}

TEST_F(AIGamePlacementTest, AttackerSettingRowsStoreClampedValues)
{
    const AttackOrderSettings kept = gAttackOrder;
    // The checks that follow fix the defaults, which the case table takes as its starting values.
    gAttackOrder = AttackOrderSettings{};
    EXPECT_EQ(gAttackOrder.maxAttackers, 1);
    EXPECT_EQ(gAttackOrder.attackersPerRow, 32);
    EXPECT_FLOAT_EQ(gAttackOrder.rowDist, 0.75f);
    EXPECT_FLOAT_EQ(gAttackOrder.initRowDist, 0.75f);
    struct Case {
        const char* row;
        std::vector<std::string> words;
        int32_t maxAttackers, perRow;
        float rowDist, initRowDist;
    };
    // The settings add up from case to case, so each line lists all four values and not only the
    // one its row sets. The limit for attackers is 0 to 4: 9 is stored as 4 and -2 as 0. The
    // distances and the count per row stop at 0 from below.
    const Case cases[] = {
        {"SetAO_MaxAttackers", {"max=3"}, 3, 32, 0.75f, 0.75f},
        {"SetAO_MaxAttackers", {"max=9"}, 4, 32, 0.75f, 0.75f},
        {"SetAO_MaxAttackers", {"max=-2"}, 0, 32, 0.75f, 0.75f},
        {"SetAO_MaxAttackers", {"other=2"}, 0, 32, 0.75f, 0.75f},
        {"SetAO_AttackersPerRow", {"num=5"}, 0, 5, 0.75f, 0.75f},
        {"SetAO_AttackersPerRow", {"num=-1"}, 0, 0, 0.75f, 0.75f},
        {"SetAO_RowDist", {"Dist=1.5"}, 0, 0, 1.5f, 0.75f},
        {"SetAO_InitRowDist", {"Dist=-3"}, 0, 0, 1.5f, 0.0f},
        {"SetAO_InitRowDist", {"Dist=2"}, 0, 0, 1.5f, 2.0f},
    };
    for (const Case& c : cases) {
        Call(c.row, c.words);
        EXPECT_EQ(gAttackOrder.maxAttackers, c.maxAttackers) << c.row << " " << c.words[0];
        EXPECT_EQ(gAttackOrder.attackersPerRow, c.perRow) << c.row << " " << c.words[0];
        EXPECT_FLOAT_EQ(gAttackOrder.rowDist, c.rowDist) << c.row << " " << c.words[0];
        EXPECT_FLOAT_EQ(gAttackOrder.initRowDist, c.initRowDist) << c.row << " " << c.words[0];
    }
    Call("SetAO_MaxAttackers", {"max=2"}, nullptr, 0);
    EXPECT_EQ(gAttackOrder.maxAttackers, 0) << "acts on its first call only";
    gAttackOrder = kept;
}

TEST_F(AIGamePlacementTest, SafePathPositionsWaitForTheirLocatorAndSockIndicesAreChecked)
{
    self->position[0] = 6.0f;
    // A result of 0 keeps the script on this row. The row looks for the named locator again on
    // later calls, so one that appears afterwards still completes it.
    EXPECT_EQ(Call("SetLastSafePathPos", {"locator=Later"}), 0);
    EXPECT_EQ(Call("SetLastSafePathPos", {"locator=Later"}, nullptr, 0), 0);
    Locator("Later", 8, 1, 2);
    EXPECT_EQ(Call("SetLastSafePathPos", {"locator=Later"}, nullptr, 0), 1);
    EXPECT_EQ(self->safePosition[0], 8.0f);
    EXPECT_EQ(self->lastSafePathPosition[2], 2.0f);
    // Without a locator word there is nothing to wait for, so the row finishes at once with the x
    // of 6 set above.
    EXPECT_EQ(Call("SetLastSafePathPos", {}), 1);
    EXPECT_EQ(self->lastSafePathPosition[0], 6.0f) << "no locator: its own position";

    // Socks outside 0-31, and a level without socks, place nobody.
    self->position[0] = 0.0f;
    // All three calls return 1, so a sock that cannot be used does not hold up the script. Sock 4
    // is within the range but the level has no socks.
    EXPECT_EQ(Call("SnapToSockPosition", {"sock=40", "distance=3"}), 1);
    EXPECT_EQ(Call("SnapToSockPosition", {"sock=-1", "distance=3"}), 1);
    EXPECT_EQ(Call("SnapToSockPosition", {"sock=4", "distance=3"}), 1);
    EXPECT_EQ(self->position[0], 0.0f);
}

TEST_F(AIGamePlacementTest, SnapToPositionAndDoomedEscapeLocator)
{
    self->storedPosition[0] = 4.0f;
    // The angle is given in degrees and stored in 65536ths of a turn: 90 / 360 * 65536 = 16384.
    Call("SnapToPosition", {"x=1", "y=2", "z=3", "roty=90"});
    EXPECT_EQ(self->position[0], 1.0f);
    EXPECT_EQ(self->position[1], 2.0f);
    EXPECT_EQ(self->position[2], 3.0f);
    EXPECT_EQ(self->yaw, 16384);
    Call("SnapToPosition", {"StoredPos"});
    EXPECT_EQ(self->position[0], 4.0f);
    EXPECT_EQ(self->yaw, 0) << "the default heading";

    AIConvexLocator* exit = Locator("Exit", 0, 0, 0);
    // The bit is set beforehand to show that a failed search clears it, even though "take_damage"
    // was asked for.
    self->behaviourFlags[1] = 1u << 19;
    Call("SetDoomedEscapeLocator", {"name=Nowhere", "take_damage"});
    EXPECT_EQ(self->doomedEscapeLocator, nullptr);
    EXPECT_EQ(self->behaviourFlags[1], 0u);
    Call("SetDoomedEscapeLocator", {"name=Exit", "take_damage"});
    EXPECT_EQ(self->doomedEscapeLocator, exit);
    EXPECT_EQ(self->behaviourFlags[1], 1u << 19);
}

TEST_F(AIGamePlacementTest, BigJumpChoosesItsDestinationAndRunsWhileJumping)
{
    Keep(gFixedActions.bigJump);
    gFixedActions.bigJump = 30;
    // The jump's landing point: the destination, the character's feet at it.
    const float* to = self->typeBlock.action.point;
    self->centre[0] = 5.0f, self->centre[1] = 1.0f, self->centre[2] = 5.0f;
    // The row returns 0 on the call that starts the jump and ends only once the character is no
    // longer jumping.
    EXPECT_EQ(Call("BigJump", {"x=1", "y=2"}), 0);
    EXPECT_EQ(to[0], 5.0f) << "two axes only: on the spot";
    EXPECT_EQ(to[2], 5.0f);
    Call("BigJump", {"x=1", "y=2", "z=3"});
    EXPECT_EQ(to[0], 1.0f);
    EXPECT_EQ(to[2], 3.0f);
    Locator("Peak", 7, 8, 9);
    Call("BigJump", {"toLoc=Peak"});
    ASSERT_NE(self->entry, nullptr);
    // The origin of a character is not at its feet, so the landing height is the locator's y of 8
    // less the scaled bottom of the model.
    EXPECT_FLOAT_EQ(to[1], 8.0f - self->entry->bottom * self->scale) << "its feet on the peak";
    EXPECT_EQ(self->typeBlock.action.id, 30) << "jumping";
    EXPECT_EQ(Call("BigJump", {}, nullptr, 0), 0);
    // Ending the action by hand stands for the landing, after which the row reports 1.
    self->typeBlock.action.id = 0;
    EXPECT_EQ(Call("BigJump", {}, nullptr, 0), 1);
}

TEST_F(AIGamePlacementTest, SetLastAttackerNamesOrClearsTheLastAttacker)
{
    CharacterInstance* bob = Make("Bob", 1, 1);
    CharacterInstance* eve = Make("Eve", 2, 2);
    struct Case {
        std::vector<std::string> words;
        CharacterInstance* before;
        CharacterInstance* selfAfter;
    } cases[] = {
        {{"attacker=Bob"}, nullptr, bob},
        {{"NULL"}, eve, nullptr},
        {{"attacker=opponent"}, eve, eve}, // no opponent: unchanged
        {{"attacker=Nobody"}, eve, eve},
    };
    for (const Case& c : cases) {
        // Each case sets the attacker it starts from, so the cases do not depend on one another.
        self->lastAttacker = c.before;
        EXPECT_EQ(Call("SetLastAttacker", c.words), 1);
        EXPECT_EQ(self->lastAttacker, c.selfAfter) << c.words[0];
    }
    // "opponent" means the opponent of the caller, not that of the victim: only Self is given one
    // here, and Bob ends up as Eve's attacker.
    self->ai.creature.opponent = &bob->ai.creature;
    Call("SetLastAttacker", {"victim=Eve", "attacker=opponent"});
    EXPECT_EQ(eve->lastAttacker, bob);
}

// "BehindCamera" is the point 2 units back from the game camera's eye along its view.
TEST_F(AIGamePlacementTest, BehindTheCameraIsTwoUnitsBackFromTheGameCamerasEye)
{
    Keep(gGameCamMain);
    GameCamera camera{};
    camera.eye[0] = 1.0f, camera.eye[1] = 2.0f, camera.eye[2] = 3.0f;
    // The row (0.6, 0, 0.8) has length 1, so two units back is 1.2 in x and 1.6 in z, and the
    // height stays the same.
    camera.axes[6] = 0.6f, camera.axes[8] = 0.8f; // its forward row
    gGameCamMain = &camera;
    Call("SnapToPosition", {"BehindCamera", "dont_check_terrain"});
    EXPECT_FLOAT_EQ(self->position[0], 1.0f - 1.2f);
    EXPECT_FLOAT_EQ(self->position[1], 2.0f);
    EXPECT_FLOAT_EQ(self->position[2], 3.0f - 1.6f);
    // The position is -0.2 from the call before, so the 0 below shows that the row does place the
    // character without a camera.
    gGameCamMain = nullptr;
    Call("SnapToPosition", {"BehindCamera", "dont_check_terrain"});
    EXPECT_EQ(self->position[0], 0.0f) << "without a camera the position stays at the origin";
    EXPECT_EQ(self->position[2], 0.0f);
}

// "SnapToSockPosition" walks the level's own sock: from its first point
// forwards, or from its last point backwards, heading as the sock there.
TEST_F(AIGamePlacementTest, TheSockPositionIsADistanceAlongTheLevelsSock)
{
    // The sock runs 4 units along x and then 6 along z, 10 in all. The segments repeat this with
    // their lengths, and the second begins at distance 4.
    float points[9] = {0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f, 4.0f, 0.0f, 6.0f};
    RySpline track{"sock_cam_02", points, 3};
    SockSegment segments[2] = {};
    segments[0].centreEnd[0] = 4.0f, segments[0].length = 4.0f;
    segments[1].centreStart[0] = segments[1].centreEnd[0] = 4.0f;
    segments[1].centreEnd[2] = 6.0f, segments[1].length = 6.0f, segments[1].distance = 4.0f;
    // Each pair is pitch and yaw. The first piece heads along x, a quarter turn, and the second
    // along z with yaw 0.
    SockAngles angles[3] = {{0, 0x4000}, {0, 0}, {0, 0}};
    // The other entries are zeroed and so have no points, which the last call relies on for sock
    // 3.
    std::vector<SockRecord> table(SOCK_COUNT);
    table[2].primary = &track;
    table[2].segments = segments;
    table[2].centreAngles = angles;
    SockTableHeader header{};
    header.table = table.data();
    WorldInfo world;
    world.cameraSocks = &header;
    Keep(gCurrentWorld);
    gCurrentWorld = &world;

    Call("SnapToSockPosition", {"sock=2", "distance=3"});
    EXPECT_FLOAT_EQ(self->position[0], 3.0f);
    EXPECT_FLOAT_EQ(self->position[2], 0.0f);
    EXPECT_EQ(self->yaw, 0x4000) << "the first segment's heading";
    // Two units back from the end at (4, 0, 6) is (4, 0, 4), inside the second segment, so the yaw
    // is 0 and not turned round for walking backwards.
    Call("SnapToSockPosition", {"sock=2", "distance_from_end=2"});
    EXPECT_FLOAT_EQ(self->position[0], 4.0f);
    EXPECT_FLOAT_EQ(self->position[2], 4.0f);
    EXPECT_EQ(self->yaw, 0);
    self->position[0] = 9.0f;
    Call("SnapToSockPosition", {"sock=3", "distance=1"});
    EXPECT_EQ(self->position[0], 9.0f) << "a sock without points places nobody";
}

} // namespace
