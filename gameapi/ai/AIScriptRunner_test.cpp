/*
 * Builds small AI scripts out of plain records and steps one script instance through them,
 * checking what the runner leaves in that instance. The fixture registers the built-in command and
 * condition tables together with a few test entries, and its helpers append states, lines,
 * conditions and references to a script. A typical test assigns a script, calls Update with a
 * chosen frame time and reads back the state, line, timer or parameters. The test entries talk to
 * the tests through file-level variables, which the fixture resets before each test.
 */
#include "gameapi/ai/AIScriptRunner.h"

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "ry2api/rycore/rylist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

float gValue = 0.0f; // what the test condition "Value" answers
int32_t gNamedCalls = 0;

float ValueCondition(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t) { return gValue; }
// Answers with the number the prepare handler made from the argument, so a test can tell that both
// handlers saw the same word: "abc" prepares 3 and the condition yields 3.0.
float ArgumentCondition(AISystem*, AIScriptInstance*, AICreature*, const char* argument, uintptr_t setup)
{
    return argument ? float(setup) : -1.0f;
}
uintptr_t PrepareLength(AISystem*, const char* argument) { return argument ? std::string(argument).size() : 0; }
// "Counter" counts its look-ups: a cached expression asks once per state run.
int32_t NamedValue(AIScriptInstance*, AIScript*, const char* name, float* value)
{
    if (std::string(name) != "Counter")
        return 0;
    *value = float(++gNamedCalls);
    return 1;
}

// Names of the scripts that were current when a Record line ran, in running order.
std::vector<std::string> gRecorded;
int32_t Record(AISystem*, AIScriptInstance* instance, AICreature*, char**, int32_t, int32_t)
{
    gRecorded.push_back(instance && instance->script && instance->script->name ? instance->script->name : "?");
    return 1;
}
AIScriptCommand gTestActions[] = {{"Record", Record, 0, 0, 0}, {nullptr, nullptr, 0, 0, 0}};

const AIConditionEntry gTestConditions[] = {
    {"Value", ValueCondition, nullptr},
    {"Arg", ArgumentCondition, PrepareLength},
    {nullptr, nullptr, nullptr},
};

// Scripts built record by record; the test owns every record.
class Runner : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables come first: Line and Cond look their entries up by name while a script is
        // being built, so a name not yet registered would leave them without an entry.
        AIScript_ResetTables();
        AIScript_RegisterActionTable(gAIDefaultActionTable);
        AIScript_RegisterActionTable(gTestActions);
        gRecorded.clear();
        AIScript_RegisterConditionTable(gAIDefaultConditionTable);
        AIScript_RegisterConditionTable(gTestConditions);
        AIHook_GetNamedValue = NamedValue;
        gValue = 0.0f;
        gNamedCalls = 0;
    }
    void TearDown() override
    {
        AIScript_ResetTables();
        AIHook_GetNamedValue = nullptr;
        AIHook_SpawnerParams = nullptr;
        // The global list may still point at scripts owned by the fixture, which are destroyed
        // right after this, so it is emptied here.
        gAIGlobalScripts = {nullptr, nullptr};
    }

    // The pointer stays good for the whole test, because a deque does not move its elements when
    // more are appended.
    AIScript* MakeScript(const char* name)
    {
        AIScript& s = scripts_.emplace_back();
        s = AIScript{};
        s.name = Text(name);
        return &s;
    }
    // The first state added also becomes the start state, whatever its name: in the fallback test
    // that is "Other", yet Assign goes to "base".
    AIScriptState* State(AIScript* script, const char* name)
    {
        AIScriptState& s = states_.emplace_back();
        s = AIScriptState{};
        s.name = Text(name);
        RyLinkAppend(script->body.states.first, script->body.states.last, &s);
        if (!script->startState)
            script->startState = &s;
        return &s;
    }
    // An unknown command name fails the test but does not stop it; the line is still linked, with
    // a null entry.
    AIScriptLine* Line(AIScriptState* state, const char* command, std::initializer_list<const char*> words = {})
    {
        AIScriptLine& a = lines_.emplace_back();
        a = AIScriptLine{};
        a.entry = AIScript_FindAction(command);
        EXPECT_NE(a.entry, nullptr) << command;
        std::vector<char*>& w = words_.emplace_back();
        for (const char* word : words)
            w.push_back(Text(word));
        // Taken once the vector is full, as a later push_back could move the array.
        a.params = w.empty() ? nullptr : w.data();
        a.paramCount = int32_t(w.size());
        RyLinkAppend(state->actions.first, state->actions.last, &a);
        return &a;
    }
    // Sets a fixed right-hand value; a test that wants an expression fills in the expression and
    // the cache index on the returned record. The name is not checked here.
    AIScriptCondition* Cond(AIConditionList* list, const char* name, uint8_t op, float value,
                            AIScriptState* target = nullptr, uint32_t flags = 0)
    {
        AIScriptCondition& c = conditions_.emplace_back();
        c = AIScriptCondition{};
        c.entry = AIScript_FindCondition(name);
        c.op = op;
        c.value = value;
        c.flags = flags;
        c.gotoState = target;
        RyLinkAppend(list->first, list->last, &c);
        return &c;
    }
    AIScriptReference* Ref(AIScriptReferenceList* list, AIScript* target, AIScriptState* returnTo)
    {
        AIScriptReference& r = references_.emplace_back();
        r = AIScriptReference{};
        r.target = target;
        r.returnTo = returnTo;
        RyLinkAppend(list->first, list->last, &r);
        return &r;
    }
    // The string has to sit in a deque: a short std::string may keep its characters inside the
    // object, so moving it would leave the pointer dangling.
    char* Text(const char* text) { return texts_.emplace_back(text).data(); }

    // Runs a frame without an owner or a character, so the scripts built here must hold to
    // commands and conditions that need neither.
    void Update(float dt, int32_t checkReferences = 1)
    {
        AIScript_Update(&system_, nullptr, nullptr, &instance_, dt, checkReferences);
    }
    // The word array lives just for this call, while the texts last as long as the fixture.
    int32_t Words(std::initializer_list<const char*> words)
    {
        std::vector<char*> w;
        for (const char* word : words)
            w.push_back(Text(word));
        return AIScript_EvaluateConditionWords(&system_, nullptr, &instance_, w.data(), int32_t(w.size()), 0);
    }

    std::deque<AIScript> scripts_;
    std::deque<AIScriptState> states_;
    std::deque<AIScriptLine> lines_;
    std::deque<AIScriptCondition> conditions_;
    std::deque<AIScriptReference> references_;
    std::deque<std::vector<char*>> words_;
    std::deque<std::string> texts_;
    AISystem system_{};
    AIScriptInstance instance_{};
};

// Each character of "3+4" lies below ':' and none is '/', so it is read as a plain number that
// stops at the plus sign: 3, not 7. Letters make the word an expression, where a parameter answers
// to its own name or to "param" and its index from 0: Speed is params[1], 4, so "Speed*2" is 8 and
// "param1+1" is 5.
TEST_F(Runner, ValueWordsAreNumbersOrExpressions)
{
    AIScript* s = MakeScript("s");
    s->params[1].name = Text("Speed");
    instance_.script = s;
    instance_.params[1] = 4.0f;
    EXPECT_FLOAT_EQ(AIScript_EvalValueWord("3+4", &instance_, nullptr), 3.0f);
    EXPECT_FLOAT_EQ(AIScript_EvalValueWord("-2", &instance_, nullptr), -2.0f);
    EXPECT_FLOAT_EQ(AIScript_EvalValueWord("", &instance_, nullptr), 0.0f);
    EXPECT_FLOAT_EQ(AIScript_EvalValueWord("Speed*2", &instance_, nullptr), 8.0f);
    EXPECT_FLOAT_EQ(AIExpr_Evaluate("param1+1", &instance_, nullptr), 5.0f);
}

// A gap of 0.000005 counts as equal, so == and <= hold while != and < do not; a gap of 0.1 is a
// real difference. Operator 6 gives 0 even for equal values. A NaN gives 0 as well, also under !=,
// where the plain C++ operator would say true.
TEST_F(Runner, ComparisonsUseTheTolerance)
{
    struct Case {
        float l, r;
        uint8_t op;
        int32_t expected;
    } cases[] = {
        {1.0f, 1.000005f, kAIOpEqual, 1},        {1.0f, 1.000005f, kAIOpNotEqual, 0},
        {1.000005f, 1.0f, kAIOpLessEqual, 1},    {1.000005f, 1.0f, kAIOpLess, 0},
        {1.0f, 1.1f, kAIOpLess, 1},              {0.99999f, 1.0f, kAIOpGreaterEqual, 1},
        {2.0f, 1.0f, kAIOpGreater, 1},           {1.0f, 1.0f, 6, 0},
        {std::nanf(""), 1.0f, kAIOpNotEqual, 0}, {1.0f, std::nanf(""), kAIOpEqual, 0},
    };
    for (const Case& c : cases) {
        AIConditionList list{};
        gValue = c.l;
        AIScriptCondition* cond = Cond(&list, "Value", c.op, c.r);
        EXPECT_EQ(AIScriptCondition_Evaluate(&system_, &instance_, nullptr, cond, 0), c.expected)
            << c.l << " op " << int(c.op) << " " << c.r;
    }
}

TEST_F(Runner, IfWordsReadNameArgumentOperatorValue)
{
    AIScript* s = MakeScript("s");
    instance_.script = s;
    // Timer reads the state timer, and > is strict: 6 passes against 5, while 5 does not.
    instance_.stateTimer = 6.0f;
    EXPECT_EQ(Words({"Timer", ">", "5"}), 1);
    instance_.stateTimer = 5.0f;
    EXPECT_EQ(Words({"Timer", ">", "5"}), 0);
    // The argument reaches the prepare handler and the evaluator.
    EXPECT_EQ(Words({"Arg", "abc", "==", "3"}), 1);
    EXPECT_EQ(Words({"Arg", "abcd", "==", "3"}), 0);
    // An unknown name is a failed condition and not a value of 0, which would have matched.
    EXPECT_EQ(Words({"NoSuchCondition", "==", "0"}), 0);
}

TEST_F(Runner, AndChainFiresOnlyWhenBothHoldWithTheSecondTarget)
{
    AIScript* s = MakeScript("s");
    AIScriptState* a = State(s, "Base");
    AIScriptState* b = State(s, "B");
    AIScriptState* c = State(s, "C");
    AIConditionList list{};
    // The flag ties this condition to the next one. Target C is not used when the chain fires: the
    // list returns the last record of the chain, and with it target B.
    Cond(&list, "Value", kAIOpEqual, 1.0f, c, kAICondAnd);
    AIScriptCondition* second = Cond(&list, "Timer", kAIOpGreater, 1.0f, b);
    (void)a;
    instance_.script = s;
    gValue = 1.0f;
    instance_.stateTimer = 2.0f;
    EXPECT_EQ(AIScript_EvaluateConditionList(&system_, &list, nullptr, &instance_, 0), second);
    // Each half is now broken in turn: first the timer at 0 while Value holds, then Value at 0
    // while the timer is at 2.
    instance_.stateTimer = 0.0f;
    EXPECT_EQ(AIScript_EvaluateConditionList(&system_, &list, nullptr, &instance_, 0), nullptr);
    gValue = 0.0f;
    instance_.stateTimer = 2.0f;
    EXPECT_EQ(AIScript_EvaluateConditionList(&system_, &list, nullptr, &instance_, 0), nullptr);
}

TEST_F(Runner, CachedExpressionHoldsForTheStateRunAndIsRecomputedOnEntry)
{
    AIScript* s = MakeScript("s");
    AIScriptState* base = State(s, "Base");
    AIScriptState* other = State(s, "Other");
    AIScriptCondition* c = Cond(&base->conditions, "Value", kAIOpGreater, 0.0f, other, kAICondExpression);
    // The right-hand side now comes from the named look-up instead of the fixed 0, and index 0
    // selects the cache slot checked below.
    c->expression = Text("Counter");
    c->index = 0;
    gValue = -100.0f; // never fires
    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, nullptr, nullptr, 0, s, nullptr);
    for (int i = 0; i < 3; ++i)
        Update(0.1f);
    // Three frames, one look-up: the first frame stores 1 and the next two reuse it.
    EXPECT_EQ(gNamedCalls, 1);
    EXPECT_FLOAT_EQ(instance_.cached[0][0], 1.0f);
    AIScript_EnterState(&instance_, base); // the same state again
    Update(0.1f);
    Update(0.1f);
    // Entering a state makes the stored value stale even when that state is already running, so
    // one more look-up happens over the two frames and the slot holds 2.
    EXPECT_EQ(gNamedCalls, 2);
    EXPECT_FLOAT_EQ(instance_.cached[0][0], 2.0f);
}

TEST_F(Runner, FailedIfRunsOnlyTheElseLinesAndSkipsANestedIf)
{
    AIScript* s = MakeScript("s");
    AIScriptState* base = State(s, "Base");
    // The timer is far below 5 on the first frame, so this If fails and skipping starts; both P
    // lines are passed over.
    Line(base, "If", {"Timer", ">", "5"});
    Line(base, "SetParam", {"P", "1"});
    Line(base, "If", {"AlwaysTrue", "==", "1"});
    Line(base, "SetParam", {"P", "2"});
    Line(base, "EndIf");
    Line(base, "Else");
    Line(base, "SetParam", {"Q", "3"});
    Line(base, "EndIf");
    // Stands after the last EndIf, so it shows that skipping has ended by then.
    Line(base, "SetParam", {"R", "4"});
    // The names can be set after the lines are built, since SetParam matches its words against the
    // script when the line runs.
    s->params[0].name = Text("P");
    s->params[1].name = Text("Q");
    s->params[2].name = Text("R");
    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, nullptr, nullptr, 0, s, nullptr);
    // One update runs the whole state, as none of these lines waits; the script reaches its end
    // and the line becomes null.
    Update(0.1f);
    EXPECT_FLOAT_EQ(instance_.params[0], 0.0f);
    // The nested "EndIf" ended the outer skip, so the "Else" took the branch-done state.
    EXPECT_FLOAT_EQ(instance_.params[1], 0.0f);
    EXPECT_FLOAT_EQ(instance_.params[2], 4.0f);
    EXPECT_EQ(instance_.line, nullptr);

    // Without the nested block the Else lines run.
    AIScript* t = MakeScript("t");
    AIScriptState* tb = State(t, "Base");
    t->params[0].name = Text("P");
    t->params[1].name = Text("Q");
    Line(tb, "If", {"Timer", ">", "5"});
    Line(tb, "SetParam", {"P", "1"});
    Line(tb, "Else");
    Line(tb, "SetParam", {"Q", "3"});
    Line(tb, "EndIf");
    // A new instance keeps values left by the first script from passing for results of the second.
    instance_ = AIScriptInstance{};
    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, nullptr, nullptr, 0, t, nullptr);
    Update(0.1f);
    EXPECT_FLOAT_EQ(instance_.params[0], 0.0f);
    EXPECT_FLOAT_EQ(instance_.params[1], 3.0f);
}

TEST_F(Runner, IdleWaitsSecondsOrFrames)
{
    AIScript* s = MakeScript("s");
    AIScriptState* base = State(s, "Base");
    AIScriptLine* idle = Line(base, "Idle", {"2"});
    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, nullptr, nullptr, 0, s, nullptr);
    int frames = 0;
    // The frame cap makes a wait that does not end fail the check below instead of hanging the
    // test.
    while (instance_.line == idle && frames < 100) {
        Update(0.5f);
        ++frames;
    }
    EXPECT_EQ(frames, 4); // 2 seconds of frame time

    AIScript* t = MakeScript("t");
    // The count is limited to 255 and does not wrap: 300 cut to a byte would be 44 and end far
    // sooner.
    AIScriptLine* counted = Line(State(t, "Base"), "Idle", {"frames=300"});
    instance_ = AIScriptInstance{};
    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, nullptr, nullptr, 0, t, nullptr);
    frames = 0;
    while (instance_.line == counted && frames < 1000) {
        // A frame time of 0 shows that this form counts updates and not seconds.
        Update(0.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 256); // the entry frame, then 255 counted frames

    AIScript* u = MakeScript("u");
    AIScriptLine* forever = Line(State(u, "Base"), "Idle", {"mintime=1", "maxtime=1"});
    instance_ = AIScriptInstance{};
    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, nullptr, nullptr, 0, u, nullptr);
    for (int i = 0; i < 50; ++i)
        Update(1.0f);
    EXPECT_EQ(instance_.line, forever);
}

TEST_F(Runner, InterruptsKeepTheHigherPriorityAndFireWhenTheirTimeRunsOut)
{
    AIScript* s = MakeScript("s");
    AIScriptState* base = State(s, "Base");
    AIScriptState* flee = State(s, "Flee");
    State(s, "Hide");
    // This interrupt keeps its place: the next line asks with priority 0, below the 1 already
    // armed, so state Flee and id 7 remain.
    Line(base, "SetInterrupt", {"priority=1", "id=7", "state=Flee", "time=1"});
    Line(base, "SetInterrupt", {"priority=0", "id=8", "state=Base", "time=5"});
    Line(base, "Idle");
    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, nullptr, nullptr, 0, s, nullptr);
    Update(0.25f);
    EXPECT_EQ(instance_.interruptState, flee);
    EXPECT_EQ(instance_.interruptId, 7);
    // Four more frames of 0.25 use up the one second; the instance then moves to Flee and the
    // interrupt is cleared.
    for (int i = 0; i < 4; ++i)
        Update(0.25f);
    EXPECT_EQ(instance_.state, flee);
    EXPECT_EQ(instance_.interruptBytes[0], 0);
    EXPECT_EQ(instance_.interruptState, nullptr);

    // "state=Hide" contains "id": it is read as the id word and arms nothing.
    std::vector<char*> words{Text("priority=2"), Text("state=Hide")};
    instance_.interruptState = nullptr;
    AIAction_SetInterrupt(nullptr, &instance_, nullptr, words.data(), 2, 1);
    EXPECT_EQ(instance_.interruptState, nullptr);
}

TEST_F(Runner, ResetTimerDrawsInItsRange)
{
    std::vector<char*> range{Text("mintime=2"), Text("maxtime=4")};
    std::vector<char*> zero{Text("time=0")};
    // The draw is random, so it is repeated: each result must be at least 2 and below 4, the upper
    // bound being excluded.
    for (int i = 0; i < 200; ++i) {
        AIAction_ResetTimer(nullptr, &instance_, nullptr, range.data(), 2, 1);
        EXPECT_GE(instance_.stateTimer, 2.0f);
        EXPECT_LT(instance_.stateTimer, 4.0f);
    }
    AIAction_ResetTimer(nullptr, &instance_, nullptr, zero.data(), 1, 1);
    EXPECT_EQ(instance_.stateTimer, 0.0f);
}

// Overrides 6 is binary 110: bits 1 and 2 are set, so the second and third parameters come from
// the spawner as 20 and 30, while the first and fourth keep the script's defaults of 1 and 4.
const AISpawnerParams gSpawner = {{10.0f, 20.0f, 30.0f, 40.0f}, 6};
const AISpawnerParams* SpawnerOf(AIScriptInstance*) { return &gSpawner; }

TEST_F(Runner, SpawnerOverridesPickParametersAndDefaultRestoresThem)
{
    AIScript* s = MakeScript("s");
    const char* names[] = {"A", "B", "C", "D"};
    for (int k = 0; k < 4; ++k) {
        s->params[k].name = Text(names[k]);
        s->params[k].defaultValue = float(k + 1);
    }
    AIScriptState* base = State(s, "Base");
    AIScript_Assign(nullptr, &instance_, &instance_, &gSpawner, nullptr, nullptr, 0, s, nullptr);
    EXPECT_FLOAT_EQ(instance_.params[0], 1.0f);
    EXPECT_FLOAT_EQ(instance_.params[1], 20.0f);
    EXPECT_FLOAT_EQ(instance_.params[2], 30.0f);
    EXPECT_FLOAT_EQ(instance_.params[3], 4.0f);
    EXPECT_EQ(instance_.state, base);

    // Assign was handed the spawner record directly; SetParam has no such argument and gets it
    // through this hook when it meets "default".
    AIHook_SpawnerParams = SpawnerOf;
    // Words are read as pairs of name and value. "noname" matches no parameter and is stepped over
    // by itself, so "C" still pairs with "inc=2", which adds to the current value: 30 + 2 = 32.
    std::vector<char*> words{Text("B"), Text("5"), Text("noname"), Text("C"), Text("inc=2")};
    AIAction_SetParam(nullptr, &instance_, nullptr, words.data(), int32_t(words.size()), 1);
    EXPECT_FLOAT_EQ(instance_.params[1], 5.0f);
    EXPECT_FLOAT_EQ(instance_.params[2], 32.0f);
    // The lower-case "b" finds parameter B. Its override bit is set, so it returns to 20; the bit
    // of A is clear, so A returns to the script's 1.
    std::vector<char*> back{Text("b"), Text("default"), Text("A"), Text("default")};
    AIAction_SetParam(nullptr, &instance_, nullptr, back.data(), int32_t(back.size()), 1);
    EXPECT_FLOAT_EQ(instance_.params[1], 20.0f); // the spawner's, not the script's 2
    EXPECT_FLOAT_EQ(instance_.params[0], 1.0f);
}

TEST_F(Runner, AssignFallsBackToBaseAndKeepsTheFirstScript)
{
    AIScript* s = MakeScript("s");
    State(s, "Other");
    AIScriptState* base = State(s, "base");
    AIScript* t = MakeScript("t");
    AIScriptState* tBase = State(t, "Base");
    // The unknown state name falls back to "Base", matched without regard to case, and not to the
    // start state "Other".
    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, nullptr, "NoSuchState", 0, s, nullptr);
    EXPECT_EQ(instance_.state, base);
    EXPECT_EQ(instance_.firstScript, s);
    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, nullptr, nullptr, 0, t, nullptr);
    EXPECT_EQ(instance_.state, tBase);
    // The first Assign sets this field and later ones leave it alone, even when the script
    // changes.
    EXPECT_EQ(instance_.firstScript, s);
    // By name, with "default" as the fallback.
    gAIGlobalScripts = {nullptr, nullptr};
    AIScript* d = MakeScript("default");
    State(d, "Base");
    // There is no level data in these calls, so the search by name has just the global list to go
    // through.
    RyLinkAppend(gAIGlobalScripts.first, gAIGlobalScripts.last, d);
    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, "missing", nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(instance_.script, d);
    // Without the fallback no script is found, and the instance stays on the one it had.
    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, "missing", nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(instance_.script, d);
}

TEST_F(Runner, GotoLabelWithoutItsLabelLeavesTheResumeIndex)
{
    AIScript* s = MakeScript("s");
    AIScriptState* base = State(s, "Base");
    Line(base, "Idle");
    Line(base, "Label", {"here"});
    instance_.state = base;
    // Neither line has this index, so a write by the failed search would show.
    instance_.label = 0xFF;
    std::vector<char*> missing{Text("there")};
    std::vector<char*> found{Text("HERE")};
    AIScript_GotoLabel(nullptr, &instance_, nullptr, missing.data(), 1, 1);
    EXPECT_EQ(instance_.label, 0xFF);
    AIScript_GotoLabel(nullptr, &instance_, nullptr, found.data(), 1, 1);
    // The label matches without regard to case, and the stored index is that of the Label line
    // within its state: Idle is 0, Label is 1.
    EXPECT_EQ(instance_.label, 1);
}

TEST_F(Runner, ConditionsSwitchStateAndReturnGoesToTheReturnState)
{
    AIScript* s = MakeScript("s");
    AIScriptState* base = State(s, "Base");
    AIScriptState* next = State(s, "Next");
    AIScriptState* back = State(s, "Back");
    Cond(&base->conditions, "Value", kAIOpEqual, 1.0f, next);
    // A return condition names no state of its own; its destination is the instance's return
    // state.
    Cond(&next->conditions, "Value", kAIOpEqual, 2.0f, nullptr, kAICondReturn);
    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, nullptr, nullptr, 0, s, nullptr);
    Update(0.1f);
    EXPECT_EQ(instance_.state, base);
    gValue = 1.0f;
    Update(0.1f);
    EXPECT_EQ(instance_.state, next);
    gValue = 2.0f;
    Update(0.1f); // no return state: nothing happens
    EXPECT_EQ(instance_.state, next);
    // With a return state set, the same condition now switches. The return state is used up by
    // that, so it serves a single return.
    instance_.returnState = back;
    Update(0.1f);
    EXPECT_EQ(instance_.state, back);
    EXPECT_EQ(instance_.returnState, nullptr);
}

TEST_F(Runner, FifthReferenceIsRefused)
{
    AIScriptReference refs[5] = {};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(AIScript_PushReference(&instance_, &refs[i]), 1);
    // The refusal has to leave the count alone as well, not just return 0.
    EXPECT_EQ(AIScript_PushReference(&instance_, &refs[4]), 0);
    EXPECT_EQ(instance_.referenceCount, 4);
}

TEST_F(Runner, ReferencesAreEnteredAndGotoStateReturnsInnermostFirst)
{
    // Base script -> reference A -> (from A) reference B; each dispatcher
    // fires a state other than its start state.
    AIScript* base = MakeScript("base");
    AIScriptState* baseState = State(base, "Base");
    AIScriptState* hurt = State(base, "Hurt");
    AIScript* a = MakeScript("a");
    AIScriptState* aStart = State(a, "Base");
    AIScriptState* aRun = State(a, "Run");
    AIScriptState* aBack = State(a, "ReferenceReturn");
    AIScript* b = MakeScript("b");
    AIScriptState* bStart = State(b, "Base");
    AIScriptState* bRun = State(b, "Run");
    AIScriptState* bBack = State(b, "referencereturn");
    // The timer starts at 0, so this holds at once and the reference asks to run on the first
    // frame it is looked at.
    Cond(&aStart->conditions, "Timer", kAIOpGreaterEqual, 0.0f, aRun);
    Cond(&bStart->conditions, "Timer", kAIOpGreaterEqual, 0.0f, bRun);
    Line(aBack, "Record");
    Line(bBack, "Record");
    Line(aRun, "Idle");
    Line(bRun, "Idle");
    // A self-dispatching reference, tried first, is never entered.
    AIScript* c = MakeScript("c");
    AIScriptState* cStart = State(c, "Base");
    Cond(&cStart->conditions, "Timer", kAIOpGreaterEqual, 0.0f, cStart);
    // Listed before A, so the runner has to turn this one down and still go on to the next.
    Ref(&base->references, c, nullptr);
    Ref(&base->references, a, nullptr);
    // Hangs on A's state Run and not on the script, so B is entered on the second update, once
    // that state is running.
    Ref(&aRun->references, b, nullptr);
    (void)baseState;

    AIScript_Assign(nullptr, &instance_, &instance_, nullptr, nullptr, nullptr, 0, base, nullptr);
    Update(0.1f);
    EXPECT_EQ(instance_.script, a);
    EXPECT_EQ(instance_.state, aRun);
    Update(0.1f);
    EXPECT_EQ(instance_.script, b);
    EXPECT_EQ(instance_.referenceCount, 2);

    // The lower-case name still finds Hurt. Both references are left before the switch, B first
    // and then A, and each runs its return state, whose Record line notes the script current at
    // that moment.
    EXPECT_EQ(AIScript_GotoState(&system_, nullptr, nullptr, &instance_, "hurt"), 1);
    EXPECT_EQ(instance_.referenceCount, 0);
    EXPECT_EQ(instance_.script, base);
    EXPECT_EQ(instance_.state, hurt);
    EXPECT_EQ(gRecorded, (std::vector<std::string>{"b", "a"}));
    // A name the base script lacks gives 0 and leaves the running state as it was.
    EXPECT_EQ(AIScript_GotoState(&system_, nullptr, nullptr, &instance_, "Missing"), 0);
    EXPECT_EQ(instance_.state, hurt);
    (void)bStart;
}

} // namespace
