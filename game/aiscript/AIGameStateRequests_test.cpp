// The rows that send other scripts to a named state, on records of the real
// character pool with scripts of the real runner.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptActions.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "ry2api/rycore/rylist.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

// Type names "Guard" and "Dog" sit at places 0 and 1 of the list, types 10 and 11.
int32_t TestTypePlace(AISystem*, const char* name)
{
    // Case is ignored, and -1 marks an unknown type, which the "type=Nothing" word below relies
    // on.
    return RyStrICmp(name, "Guard") == 0 ? 0 : RyStrICmp(name, "Dog") == 0 ? 1 : -1;
}
// Places and ids differ on purpose (Guard is place 0 but id 10), so code that compared a place
// with a character's typeId would match nobody.
int32_t TestTypeId(AISystem*, int32_t place) { return place + 10; }

// Builds a character pool and one script with the states Base, Alert and Sleep, then lets each
// test place characters that run it. Script, states, instances and texts belong to the fixture,
// because the characters and the script only hold pointers to them.
class AIGameStateRequests : public testing::Test {
protected:
    void SetUp() override
    {
        characters_.emplace(true);
        pool_ = characters_->pool;
        ASSERT_NE(pool_, nullptr);
        // These lookups are set globally, so TearDown has to clear them again for later tests.
        AIGame_SetCharTypeLookups(TestTypePlace, TestTypeId);
        script_.name = Text("guard");
        for (const char* name : {"Base", "Alert", "Sleep"}) {
            // The list links the states by address, so they live in a deque, where adding at the
            // end leaves earlier elements in place.
            AIScriptState& s = states_.emplace_back();
            s = AIScriptState{};
            s.name = Text(name);
            RyLinkAppend(script_.body.states.first, script_.body.states.last, &s);
        }
        // Both point at "Base", the state an instance is in after Make assigns it without naming
        // one.
        script_.baseState = script_.startState = script_.body.states.first;
    }
    void TearDown() override
    {
        AIGame_SetCharTypeLookups(nullptr, nullptr);
        characters_.reset();
    }
    // The pointer stays valid as more texts are added, since a deque does not move its elements.
    // In a vector, short strings stored inside the string object would move when it grows.
    char* Text(const char* s) { return texts_.emplace_back(s).data(); }
    // An active AI-spawned character of that type, running the test script at "Base".
    CharacterInstance* Make(const char* typeName, int16_t typeId, float x)
    {
        CharacterInstance* c = characters_->Add(typeName, kCharInUse | kCharActive);
        c->typeId = typeId;
        // Any slot other than 255 counts as spawned by the AI, so 0 is enough for the area rows to
        // reach this character.
        c->ai.spawnerSlot = 0;
        c->centre[0] = x;
        AIScriptInstance& s = instances_.emplace_back();
        s = AIScriptInstance{};
        AIScript_Assign(nullptr, nullptr, &s, nullptr, nullptr, nullptr, 0, &script_, nullptr);
        c->ai.creature.scriptInstance = &s;
        return c;
    }
    // No request reads as an empty string, so tests can compare cleared and set requests in the
    // same way.
    static const char* Pending(const CharacterInstance* c)
    {
        const AIScriptState* s = c->ai.creature.scriptInstance->pendingState;
        return s ? s->name : "";
    }
    static const char* Current(const CharacterInstance* c) { return c->ai.creature.scriptInstance->state->name; }
    // The script and the character are passed separately so that a row can also run for a script
    // with no creature.
    int32_t Run(const char* row, std::vector<std::string> words, CharacterInstance* self, AIScriptInstance* own)
    {
        const int32_t done = AIGameTest_RunRow(row, std::move(words), own, self ? &self->ai.creature : nullptr, 1);
        EXPECT_NE(done, -1) << row;
        return done;
    }

    std::optional<AIGameTestCharacterPool> characters_;
    CharacterPool* pool_ = nullptr;
    AIScript script_{};
    std::deque<AIScriptState> states_;
    std::deque<AIScriptInstance> instances_;
    std::deque<std::string> texts_;
};

// Covers each filter of the area request in turn. With range 5 the squared distance must be below
// 25: the guard at 3 gives 9 and passes, the one at 9 gives 81 and fails.
TEST_F(AIGameStateRequests, StateAreaRequestsByTypeAndRange)
{
    CharacterInstance* self = Make("Guard", 10, 0.0f);
    CharacterInstance* nearGuard = Make("Guard", 10, 3.0f);
    CharacterInstance* farGuard = Make("Guard", 10, 9.0f);
    CharacterInstance* dog = Make("Dog", 11, 2.0f);
    CharacterInstance* placed = Make("Guard", 10, 1.0f);
    // This one and the inactive one stand at distance 1 with a listed type, so only the condition
    // under test can keep them out.
    placed->ai.spawnerSlot = 255;
    CharacterInstance* asleep = Make("Guard", 10, 1.0f);
    asleep->stateFlags = kCharInUse;
    AIScriptInstance* own = self->ai.creature.scriptInstance;

    // Only a request: the states stay until the framework's next update.
    EXPECT_EQ(Run("SetStateArea", {"type=Guard", "range=5", "State=alert"}, self, own), 1);
    EXPECT_STREQ(Pending(self), "Alert") << "the caller is a guard within range";
    EXPECT_STREQ(Pending(nearGuard), "Alert");
    EXPECT_STREQ(Pending(farGuard), "") << "outside the range";
    EXPECT_STREQ(Pending(dog), "") << "not a listed type";
    EXPECT_STREQ(Pending(placed), "") << "not spawned by the AI";
    EXPECT_STREQ(Pending(asleep), "") << "not active";
    EXPECT_STREQ(Current(nearGuard), "Base");

    // Types without a range reach every distance; an unknown type is skipped.
    Run("SetStateArea", {"type=Nothing", "type=Dog", "State=Sleep"}, self, own);
    // The unknown word adds nothing to the type list, which leaves Dog as its only entry;
    // otherwise the guards would be reached too.
    EXPECT_STREQ(Pending(dog), "Sleep");
    EXPECT_STREQ(Pending(farGuard), "");
    // A range alone reaches every type.
    Run("SetStateArea", {"range=100", "State=Sleep"}, self, own);
    EXPECT_STREQ(Pending(farGuard), "Sleep");
    // An unknown state clears the requests it reaches.
    Run("SetStateArea", {"range=100", "State=Nowhere"}, self, own);
    // This guard held "Sleep" from the step before, so the empty result shows a real clearing.
    EXPECT_STREQ(Pending(farGuard), "");
    EXPECT_STREQ(Pending(dog), "");
}

// With neither types nor a range, the request goes to the calling instance instead of the pool.
TEST_F(AIGameStateRequests, StateAreaWithoutTargetsRequestsForTheCaller)
{
    CharacterInstance* self = Make("Guard", 10, 0.0f);
    CharacterInstance* other = Make("Guard", 10, 1.0f);
    AIScriptInstance* own = self->ai.creature.scriptInstance;
    Run("SetStateArea", {"State=Alert"}, self, own);
    EXPECT_STREQ(Pending(self), "Alert");
    EXPECT_STREQ(Pending(other), "");
    Run("SetStateArea", {"type=Guard"}, self, own);
    // The missing name is checked before the types, so the listed guards are not visited and only
    // the caller's own request changes.
    EXPECT_STREQ(Pending(self), "") << "no state name clears the caller's request";
    EXPECT_STREQ(Pending(other), "");
    // A level script (no creature) measures from the origin.
    AIScriptInstance level{};
    AIScript_Assign(nullptr, nullptr, &level, nullptr, nullptr, nullptr, 0, &script_, nullptr);
    Run("SetStateArea", {"range=0.5", "State=Sleep"}, nullptr, &level);
    // At the origin the squared distance 0 is below 0.25, while the other guard at 1 is not. The
    // level's own instance is not in the pool and gets no request.
    EXPECT_STREQ(Pending(self), "Sleep");
    EXPECT_STREQ(Pending(other), "");
    EXPECT_EQ(level.pendingState, nullptr);
}

// Unlike the area rows, this one re-assigns the script, so the current state is checked straight
// after the call.
TEST_F(AIGameStateRequests, ScriptStateSwitchesAtOnce)
{
    CharacterInstance* self = Make("Guard", 10, 0.0f);
    CharacterInstance* bob = Make("Bob", 10, 0.0f);
    CharacterInstance* m1 = Make("Member", 10, 0.0f);
    CharacterInstance* m2 = Make("Member", 10, 0.0f);
    m1->ai.spawnGroup = 3;
    m2->ai.spawnGroup = 4;
    AIScriptInstance* own = self->ai.creature.scriptInstance;
    own->stateTimer = 4.0f;
    // A request is planted first, so that finding it null after the switch proves something.
    own->pendingState = script_.body.states.last;

    Run("SetScriptState", {"state=alert"}, self, own);
    EXPECT_STREQ(Current(self), "Alert");
    EXPECT_EQ(own->stateTimer, 0.0f);
    EXPECT_EQ(own->pendingState, nullptr) << "a switch drops the pending request";
    EXPECT_STREQ(Current(bob), "Base");

    // The timer is set again because an unknown state must return before the timer is reset; 4 has
    // to survive.
    own->stateTimer = 4.0f;
    Run("SetScriptState", {"state=Nowhere"}, self, own);
    EXPECT_STREQ(Current(self), "Alert") << "an unknown state changes nothing";
    EXPECT_EQ(own->stateTimer, 4.0f);
    Run("SetScriptState", {}, self, own);
    EXPECT_STREQ(Current(self), "Alert");

    Run("SetScriptState", {"character=Bob", "state=Sleep"}, self, own);
    EXPECT_STREQ(Current(bob), "Sleep");
    // The failed lookup gives no script, and the assignment then returns without touching the
    // caller.
    Run("SetScriptState", {"character=Nobody", "state=Base"}, self, own);
    EXPECT_STREQ(Current(self), "Alert") << "an unknown name is not the own character";

    Run("SetScriptState", {"set=3", "state=Sleep"}, self, own);
    EXPECT_STREQ(Current(m1), "Sleep");
    EXPECT_STREQ(Current(m2), "Base");
    EXPECT_STREQ(Current(self), "Alert");
    // The set word gives 0 here, so the row goes on as if it were absent and switches the caller's
    // own script.
    Run("SetScriptState", {"set=40", "state=Base"}, self, own);
    EXPECT_STREQ(Current(self), "Base") << "a set above 32 is no set";
    EXPECT_STREQ(Current(m1), "Sleep");

    // A character without a script is passed over.
    bob->ai.creature.scriptInstance = nullptr;
    // There is no expectation after this call: the test is that a null script is passed over
    // without a crash.
    Run("SetScriptState", {"character=Bob", "state=Alert"}, self, own);
}

// Here types are matched by their index in the character list, so the characters are made with
// type ids 0 and 1 instead of 10 and 11.
TEST_F(AIGameStateRequests, FlowBoxStateRequestsByListPlace)
{
    CharListEntry list[2];
    std::strcpy(list[0].name, "guard");
    std::strcpy(list[1].name, "dog");
    // The list is a global that points at a local array for the length of this test. It must be
    // put back before the array goes out of scope.
    CharListEntry* keptList = gCharList;
    const int32_t keptListCount = gCharListCount;
    gCharList = list;
    gCharListCount = 2;
    CharacterInstance* bob = Make("Bob", 0, 0.0f);
    CharacterInstance* guard = Make("Guard", 0, 3.0f);
    CharacterInstance* dog = Make("Dog", 1, 3.0f);
    CharacterInstance* farDog = Make("Dog", 1, 30.0f);
    // The words are taken by value because the action wants writable char pointers; the strings
    // stay alive until the call returns.
    auto flow = [](std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        FlowAct_SetAIState(nullptr, nullptr, argv.data(), int32_t(argv.size()));
    };
    flow({"Character=Bob", "State=Alert"});
    EXPECT_STREQ(Pending(bob), "Alert") << "no types and no range: the named character only";
    EXPECT_STREQ(Pending(guard), "");
    flow({"State=Alert"});
    EXPECT_STREQ(Pending(guard), "") << "nothing without a named character";
    // The named character is only the centre here. Bob stands at 0, so the dog at 3 gives 9
    // against 25 and the one at 30 gives 900.
    flow({"Character=Bob", "type=dog", "range=5", "State=Sleep"});
    EXPECT_STREQ(Pending(dog), "Sleep");
    EXPECT_STREQ(Pending(farDog), "") << "outside the range from the named character";
    EXPECT_STREQ(Pending(guard), "");
    flow({"type=dog", "State=Sleep"});
    EXPECT_STREQ(Pending(farDog), "Sleep") << "types alone: every distance";
    // With nobody named the distance is measured from the origin: 900 is below 2500, so the far
    // dog is reached as well.
    flow({"range=50", "State=Nowhere"});
    EXPECT_STREQ(Pending(dog), "") << "an unknown state clears the request";
    EXPECT_STREQ(Pending(farDog), "");
    gCharList = keptList;
    gCharListCount = keptListCount;
}

} // namespace
