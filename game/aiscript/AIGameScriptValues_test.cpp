// Message, number-set and script-parameter actions on the run's message
// system and a real script instance.

#include "game/aiscript/AIGameScriptValues.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelScriptProcessors.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AISystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Tests the script actions by passing them word lists as a script would and then reading back
// messages, the number set, parameters and the processor list. This first fixture supplies a
// zeroed script with two named parameters and an instance of it. A second one runs on a level
// world to check messages private to an instance, and a third extends the first with level data
// and a findable script. The actions work on globals, so the fixtures save or reset those they
// touch.
class AIGameScriptValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The set is global and outlives a test, so it is kept here and put back in TearDown.
        kept_ = gAIGameNumberSet;
        AIGame_NumberSetClear(&gAIGameNumberSet);
        // Zeroing leaves the other parameter names null and the parameter values 0, which the
        // first expected numbers rely on.
        std::memset(&script, 0, sizeof script);
        std::memset(&instance, 0, sizeof instance);
        script.params[0].name = names[0];
        script.params[1].name = names[1];
        instance.script = &script;
    }
    void TearDown() override
    {
        gAIGameNumberSet = kept_;
        // Drops the messages, so that a value such as "door" does not carry over into the next
        // test.
        KUBOMessageSys_Destroy();
    }
    // The words are taken by value because the action needs writable text that lives until it
    // returns. A null instance means the fixture's own, so this helper cannot test a call without
    // one.
    void Run(int32_t (*action)(RY_AIACT_ARGS), std::vector<std::string> words, AIScriptInstance* in = nullptr)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        EXPECT_EQ(action(nullptr, in ? in : &instance, nullptr, argv.data(), int32_t(argv.size()), 1), 1);
    }
    float Message(const char* name, uintptr_t scope = 0)
    {
        // Looking a message up also creates it, so one that was never set reads 0; -999 shows that
        // none could be had.
        KUBOMessage* m = KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, name, scope, nullptr);
        return m ? m->value : -999.0f;
    }
    std::vector<int32_t> Set() const
    {
        // Copies just the slots in use; the filler behind them has to be checked on the array
        // directly.
        return std::vector<int32_t>(gAIGameNumberSet.values, gAIGameNumberSet.values + gAIGameNumberSet.count);
    }

    char names[2][8] = {"speed", "laps"};
    AIScript script;
    AIScriptInstance instance;
    AIGameNumberSet kept_;
};

TEST_F(AIGameScriptValues, MessageModes)
{
    // The rows share one message and build on each other: 1, then 1 | 4 = 5, then 5 + 2.5 = 7.5,
    // less 0.5 is 7, negated -7. Moving or adding a row changes the results after it.
    struct Case {
        std::vector<std::string> words;
        float expected;
    } cases[] = {
        {{"name=door", "value=1"}, 1.0f},
        {{"name=door", "bit=3"}, 5.0f},
        {{"name=door", "bit=33"}, 5.0f}, // beyond 32: no change
        {{"name=door", "increment=2.5"}, 7.5f},
        {{"name=door", "decrement=0.5"}, 7.0f},
        {{"name=door", "negate"}, -7.0f},
        {{"value=9"}, -7.0f}, // no name
        {{"name=door", "min=4", "max=4"}, 4.0f},
    };
    for (Case& c : cases) {
        Run(AIAct_SetMessage, c.words);
        EXPECT_FLOAT_EQ(Message("door"), c.expected) << c.words.back();
    }
}

TEST_F(AIGameScriptValues, NumberSetAddsRemovesAndRefusesASeventeenth)
{
    Run(AIAct_AddIntToRandomNumberSet, {"add_int=3", "add_int=5", "add_int=7"});
    EXPECT_EQ(Set(), (std::vector<int32_t>{3, 5, 7}));
    // Goes through the second action name to show that it edits the same set.
    Run(AIAct_SetIntInRandomNumberSet, {"remove_int=5"});
    EXPECT_EQ(Set(), (std::vector<int32_t>{3, 7}));
    // The slot freed by the removal must be back at the filler.
    EXPECT_EQ(gAIGameNumberSet.values[2], -1);
    Run(AIAct_AddIntToRandomNumberSet, {"remove_int=9"});
    EXPECT_EQ(Set(), (std::vector<int32_t>{3, 7}));
    // The message holds 7, so removing by its value takes 7 out and leaves 3.
    Run(AIAct_SetMessage, {"name=pick", "value=7"});
    Run(AIAct_AddIntToRandomNumberSet, {"remove_message_val=pick"});
    EXPECT_EQ(Set(), (std::vector<int32_t>{3}));

    Run(AIAct_AddIntToRandomNumberSet, {"CLEAR"});
    EXPECT_TRUE(Set().empty());
    // Offers 0 to 16 in separate calls. The first sixteen fill the set and 16 is refused, so the
    // last slot still holds 15.
    for (int32_t i = 0; i < 17; ++i)
        Run(AIAct_AddIntToRandomNumberSet, {"add_int=" + std::to_string(i)});
    EXPECT_EQ(gAIGameNumberSet.count, 16);
    EXPECT_EQ(gAIGameNumberSet.values[15], 15);

    // With one member the draw can only give 42, which makes the random action testable.
    Run(AIAct_AddIntToRandomNumberSet, {"CLEAR", "add_int=42"});
    Run(AIAct_SetMessageToRandomIntFromNumberSet, {"message=drawn"});
    EXPECT_FLOAT_EQ(Message("drawn"), 42.0f);
    Run(AIAct_AddIntToRandomNumberSet, {"CLEAR"});
    // Sets a known 1 first, so that a draw from the empty set would show as a change.
    Run(AIAct_SetMessage, {"name=drawn", "value=1"});
    Run(AIAct_SetMessageToRandomIntFromNumberSet, {"message=drawn"});
    EXPECT_FLOAT_EQ(Message("drawn"), 1.0f) << "an empty set draws nothing";
}

TEST_F(AIGameScriptValues, ScriptParametersByNameOrIndex)
{
    // The rows act on one instance in turn: laps becomes 3, speed becomes 2, then laps drops by 1
    // to 2. The last two rows choose no parameter and must leave both at 2.
    struct Case {
        std::vector<std::string> words;
        float p0, p1;
    } cases[] = {
        {{"name=LAPS", "value=3"}, 0.0f, 3.0f},
        {{"ix=0", "increment=2"}, 2.0f, 3.0f},
        {{"name=laps", "name=nothing", "decrement=1"}, 2.0f, 2.0f}, // an unknown name keeps the choice
        {{"ix=4", "value=9"}, 2.0f, 2.0f},                          // no parameter
        {{"value=9"}, 2.0f, 2.0f},
    };
    for (Case& c : cases) {
        Run(AIAct_SetScriptParam, c.words);
        EXPECT_FLOAT_EQ(instance.params[0], c.p0) << c.words[0];
        EXPECT_FLOAT_EQ(instance.params[1], c.p1) << c.words[0];
    }
}

// "My." messages live in the level's list, one per script instance.
constexpr GizmoTypeTableRow kMessageTypes[] = {
    {gizmo_test::RegisterTestA, nullptr}, {MessageGizmo_Register, nullptr}, {nullptr, nullptr}};

class AIGameLevelMessages : public gizmo_test::GizmoFixture {
protected:
    // Message gizmos must be among the level's types, since the scoped messages of this test are
    // kept in the level.
    const GizmoTypeTableRow* Types() const override { return kMessageTypes; }
    void SetUp() override
    {
        GizmoFixture::SetUp();
        kept_ = gCurrentWorld;
        // The action resolves names against the current world, so the fixture's level has to be
        // current before a test runs.
        gCurrentWorld = &world;
    }
    void TearDown() override
    {
        // The global is put back before the base fixture takes its level down, so it does not
        // point at it afterwards.
        gCurrentWorld = kept_;
        GizmoFixture::TearDown();
    }
    // Calls the action directly, as one case needs a null instance, which Run would replace.
    void Set(AIScriptInstance* in, std::string word, std::string value)
    {
        char* argv[] = {word.data(), value.data()};
        AIAct_SetMessage(nullptr, in, nullptr, argv, 2, 1);
    }
    float Value(uintptr_t scope)
    {
        // Looks up the bare name with the instance's address as its scope, the pair that the "My."
        // prefix leads to. Scope 0 is the global message.
        KUBOMessage* m = KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), &world, "count", scope, nullptr);
        return m ? m->value : -999.0f;
    }
    WorldInfo* kept_ = nullptr;
};

TEST_F(AIGameLevelMessages, MyMessagesArePrivateToTheInstance)
{
    AIScriptInstance a, b;
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0, sizeof b);
    Set(&a, "name=My.count", "value=3");
    Set(&b, "name=My.count", "value=8");
    // Had this fallen back to the global message, the last check would read 5 and not 0.
    Set(nullptr, "name=My.count", "value=5"); // no instance: no message
    EXPECT_FLOAT_EQ(Value(reinterpret_cast<uintptr_t>(&a)), 3.0f);
    EXPECT_FLOAT_EQ(Value(reinterpret_cast<uintptr_t>(&b)), 8.0f);
    EXPECT_FLOAT_EQ(Value(0), 0.0f) << "the global one is untouched";
}

} // namespace

namespace {

// Script processors started on a level with its own AI data and script.
class AIGameScriptProcessors : public AIGameScriptValues {
protected:
    // Extends the base setup with a level whose script list holds one entry, "Racer", so that
    // "script=" words can find it. Its first parameter defaults to 7, which tells defaults apart
    // from presets and from zeroes.
    void SetUp() override
    {
        AIGameScriptValues::SetUp();
        kept_ = gCurrentWorld;
        std::strcpy(scriptName_, "Racer");
        script.name = scriptName_;
        script.params[0].defaultValue = 7.0f;
        data_.scripts.first = data_.scripts.last = &script;
        system_.levelData = &data_;
        world_ = new WorldInfo;
        gCurrentWorld = world_;
        // The processor list is global as well; emptying it makes the counts in the tests start at
        // 0.
        gLevelScriptProcessors = LevelScriptProcessors{};
    }
    void TearDown() override
    {
        // Restored before the world is deleted, so the global never points at freed memory.
        gCurrentWorld = kept_;
        delete world_;
        gLevelScriptProcessors = LevelScriptProcessors{};
        // The script is a member of the fixture and not owned by the list, so it is unlinked here.
        data_.scripts.first = data_.scripts.last = nullptr;
        AIGameScriptValues::TearDown();
    }
    // Unlike Run it passes the AI system, needed to find scripts, and lets a test choose the
    // first-call flag.
    int32_t Add(std::vector<std::string> words, int32_t first = 1)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        return AIAct_AddScriptProcessor(&system_, &instance, nullptr, argv.data(), int32_t(argv.size()), first);
    }
    LevelScriptProcessors& List() { return gLevelScriptProcessors; }

    char scriptName_[8] = {};
    AILevelData data_{};
    AISystem system_{};
    WorldInfo* world_ = nullptr;
    WorldInfo* kept_ = nullptr;
};

TEST_F(AIGameScriptProcessors, AProcessorTakesItsScriptPresetsAndParamWords)
{
    // The preset is stored in lower case and asked for in upper case, so the match must ignore
    // case.
    LevelParamPreset& preset = List().presets[0];
    std::strcpy(preset.name, "lap_counter");
    const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    std::memcpy(preset.values, values, sizeof values);
    List().presetCount = 1;

    // The preset gives 1, 2, 3, 4, then "param_laps=9" replaces the second value. The script has
    // no "pace", so that word is dropped.
    EXPECT_EQ(Add({"script=racer", "name=LAP_COUNTER", "set=5", "param_laps=9", "param_pace=1"}), 1);
    ASSERT_EQ(List().count, 1);
    const LevelScriptProcessor& p = List().entries[0];
    EXPECT_EQ(p.instance.script, &script);
    EXPECT_STREQ(p.name, "LAP_COUNTER");
    EXPECT_EQ(p.set, 5);
    EXPECT_EQ(p.instance.params[0], 1.0f) << "the preset of its name";
    EXPECT_EQ(p.instance.params[1], 9.0f) << "a param word of one of the script's names";
    EXPECT_EQ(p.instance.params[2], 3.0f) << "an unknown param name changes nothing";

    // Checks the limits together: the name is longer than its field, the set is above 32, and no
    // preset has this name.
    EXPECT_EQ(Add({"script=racer", "name=a_processor_name_too_long", "set=40"}), 1);
    ASSERT_EQ(List().count, 2);
    EXPECT_STREQ(List().entries[1].name, "a_processor_nam") << "cut to 15 characters";
    EXPECT_EQ(List().entries[1].set, 0) << "a set above 32 is none";
    EXPECT_EQ(List().entries[1].instance.params[0], 7.0f) << "no preset: the script's defaults";
}

TEST_F(AIGameScriptProcessors, UnknownScriptsLaterCallsAndAFullList)
{
    EXPECT_EQ(Add({"script=walker", "name=x"}), 1);
    EXPECT_EQ(Add({"name=x"}), 1);
    // Zero marks a later call, which must add nothing although the script is known.
    EXPECT_EQ(Add({"script=racer"}, 0), 1);
    EXPECT_EQ(Add({}), 1);
    EXPECT_EQ(List().count, 0) << "an unknown script, no script word, a later call, no words";
    // Tries one more than the list can hold; the extra call must be refused without raising the
    // count.
    for (int i = 0; i < kLevelScriptProcessors + 1; ++i)
        Add({"script=racer"});
    EXPECT_EQ(List().count, kLevelScriptProcessors) << "the 33rd does nothing";
    // Gives the clear something it has to leave alone.
    List().presetCount = 1;
    LevelScriptProcessors_ClearRunning();
    EXPECT_EQ(List().count, 0) << "a level start begins with none";
    // The entry itself must be reset, not just the count, so no old script stays reachable through
    // it.
    EXPECT_EQ(List().entries[0].instance.script, nullptr);
    EXPECT_EQ(List().presetCount, 1) << "the level's presets stay";
    // The list must accept processors again after being cleared.
    EXPECT_EQ(Add({"script=racer"}), 1);
    EXPECT_EQ(List().count, 1);
}

} // namespace
