// The built-in AI condition and action tables and the framework's handlers.

#include "gameapi/ai/AIBuiltInTables.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGroup.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AINavLinks.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIScriptActions.h"
#include "gameapi/ai/Brain.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each handler takes mutable character pointers, so the words come in by value and the argument
// array points into those copies. They live until the handler returns, so a handler that kept an
// argument pointer would be left with a dangling one. An empty list is passed as a null array with
// count 0.
int32_t Act(AIScriptHandler h, AICreature* c, std::vector<std::string> words, AIScriptInstance* i = nullptr,
            AISystem* s = nullptr, int32_t run = 1)
{
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    return h(s, i, c, args.empty() ? nullptr : args.data(), int32_t(args.size()), run);
}

// Scripts find entries by name, but code also reaches them by index, so the order of both tables
// is pinned as well as the names. The second half checks which evaluators, preparers and handlers
// the rows share.
TEST(AIBuiltInTables, HoldTheirEntriesInOrder)
{
    const char* conditions[] = {
        "PreviousResult", "AlwaysTrue", "LocatorRange", "LocatorRangeXZ", "LocatorRangeY", "Timer", "Random",
        "GotLocator", "GotLocatorSet", "CurrentLocatorIs", "InTriggerArea", "PlayerRange", "Player2Range",
        "NearestPlayerRange", "NearestPlayerXZRange", "NearestPlayerYRange", "InLevelNode", "PlayerInLevelNode",
        "EitherPlayerInLevelNode", "NodeRange", "GotTriggerArea", "PlayerInTriggerArea", "Player2InTriggerArea",
        "EitherPlayerInTriggerArea", "BaddyInTriggerArea", "GoodyInTriggerArea", "OpponentInTriggerArea",
        "GotOpponent", "OpponentIsAThreat", "OpponentOnSamePath", "OpponentRange", "NearestOpponentRange",
        "YawToOpponent", "OpponentBelow", "OriginRange", "OriginRangeXZ", "OpponentToOrigin", "PlayerToOrigin",
        "OpponentToLocator", "OpponentToLocatorXZ", "OpponentToLocatorY", "PlayerToLocator",
        "NearestPlayerToLocator", "OnPath", "PlayerOnPath", "OpponentOnPath", "TimeOffPath", "PathBlocked",
        "InterruptID", "IAm", "PlayerIs", "StuckTime", "Param", "PlatformWii", "APIMenuOnScreen",
        "PlayerIsOnNodeGroup", "PlayerOnPathHACKHACKHACK"};
    const char* actions[] = {
        "Idle", "SetState", "ResetTimer", "RetreatFromNearestOpponent", "RetreatFromOpponent",
        "MoveAwayFromPlayer", "MoveAwayFromPlayer2", "SetCircleDirection", "Circle", "CircleOpponent",
        "CirclePlayer", "FollowPlayer", "MoveAwayFromOpponent", "FollowOpponent", "FacePlayer", "FaceOpponent",
        "FaceLocator", "IgnoreWallSplines", "CheckWallSplines", "NoTerrain", "FlatTerrain", "ShadowTerrain",
        "DontUseShadowTerrain", "DontPush", "CanSeeBehind", "RequiresLOS", "SetFullPathSearch", "SetViewDistance",
        "SetMaxViewHeight", "SetMinViewHeight", "SetHearDistance", "SetMoveRadius", "GoToOrigin", "GoToLocator",
        "SetLocator", "SetRespawnLocator", "FollowPath", "NoLosCheck", "ResetToOrigin", "SetInterrupt",
        "ClearInterrupt", "SetIgnoreAntinodes", "NoShadows", "SetParam", "SetReturnToState", "ReturnToState",
        "NotifyStateChange", "If", "Else", "ElseIf", "AndIf", "OrIf", "EndIf", "Label", "GotoLabel",
        "EdgeGroupFlags", "SetZoneAbility", "SetGraphID", "NodeGroup", "FollowSpline", "Wander", "Meander",
        "AddEvaluator", "Evaluator", "JoinGroup", "LeaveGroup", "DisbandGroup", "SetGroupLeader",
        "FollowGroupFormation", "SetGroupFormation", "SetExtraAICastLength"};
    // Ties the two lists to the header's counts at compile time, so the loops below cannot index
    // past either array when an entry is added to one side only.
    static_assert(std::size(conditions) == kAIBuiltInConditions && std::size(actions) == kAIBuiltInActions);
    for (int32_t i = 0; i < kAIBuiltInConditions; ++i)
        EXPECT_STREQ(gAIBuiltInConditions[i].name, conditions[i]) << i;
    // The extra slot past the last entry holds the null name that ends every walk over the table,
    // here and in the registry.
    EXPECT_EQ(gAIBuiltInConditions[kAIBuiltInConditions].name, nullptr);
    for (int32_t i = 0; i < kAIBuiltInActions; ++i)
        EXPECT_STREQ(gAIBuiltInActions[i].name, actions[i]) << i;
    EXPECT_EQ(gAIBuiltInActions[kAIBuiltInActions].name, nullptr);
    EXPECT_EQ(gAIDefaultConditionTable, gAIBuiltInConditions);
    EXPECT_EQ(gAIDefaultActionTable, gAIBuiltInActions);

    // Exact, case-sensitive walk to the null name. It returns null on a miss, so a renamed row
    // makes the checks below dereference null instead of failing neatly.
    auto condition = [](const char* name) {
        for (const AIConditionEntry* e = gAIBuiltInConditions; e->name; ++e)
            if (!std::strcmp(e->name, name))
                return e;
        return static_cast<const AIConditionEntry*>(nullptr);
    };
    // This row has neither an evaluator nor a preparer, so a caller must test both pointers before
    // calling through a row.
    EXPECT_EQ(condition("PreviousResult")->evaluate, nullptr);
    EXPECT_EQ(condition("PreviousResult")->prepare, nullptr);
    for (const char* n : {"LocatorRange", "LocatorRangeXZ", "LocatorRangeY", "OpponentToLocator",
                          "OpponentToLocatorXZ", "OpponentToLocatorY", "PlayerToLocator", "NearestPlayerToLocator"})
        EXPECT_EQ(condition(n)->prepare, AIPrepare_FindLocator) << n;
    EXPECT_EQ(condition("IAm")->prepare, condition("PlayerIs")->prepare);
    // Equality alone would also hold for two null preparers, so this makes sure that the shared
    // one exists.
    EXPECT_NE(condition("IAm")->prepare, nullptr);
    EXPECT_EQ(condition("PlayerInLevelNode")->prepare, condition("EitherPlayerInLevelNode")->prepare);
    EXPECT_EQ(condition("AlwaysTrue")->prepare, AIPrepare_FloatOrOne);
    EXPECT_EQ(condition("Timer")->evaluate, AICondition_Timer);
    EXPECT_EQ(condition("OpponentToOrigin")->evaluate, AICondition_OpponentToOrigin);
    EXPECT_EQ(condition("PlayerToOrigin")->evaluate, AIScript_PlayerToOrigin);
    EXPECT_EQ(condition("PlayerIsOnNodeGroup")->evaluate, AIScript_PlayerIsOnNodeGroup);

    auto action = [](const char* name) { return AIScript_FindAction(name); };
    // Lookup goes through global registries, so they are emptied first; otherwise a table
    // registered by an earlier test could answer for a built-in name.
    AIScript_ResetTables();
    AIScript_RegisterActionTable(gAIDefaultActionTable);
    // Several names may run one handler. The lower-case "wander" also shows that action lookup
    // ignores case, unlike the local lookup for conditions above.
    EXPECT_EQ(action("wander")->handler, action("FollowSpline")->handler);
    EXPECT_EQ(action("Meander")->handler, action("FollowPath")->handler);
    EXPECT_EQ(action("LeaveGroup")->handler, AIAction_LeaveGroup);
    // The script actions' own handler, reached through the table.
    AIScriptInstance instance{};
    AIScriptState state{};
    instance.state = &state;
    // The handler remembers the instance's current state as the one to return to and completes
    // with 1. It needs only the instance: system, creature and arguments are all null here.
    EXPECT_EQ(action("SetReturnToState")->handler(nullptr, &instance, nullptr, nullptr, 0, 1), 1);
    EXPECT_EQ(instance.returnState, &state);
}

// Only the game's table is registered by hand, yet the built-in entries get table index 0 and the
// game's get 1, so registering a game table brings the built-in one in with it.
TEST(AIBuiltInTables, RegisteringAGameTableNumbersTheBuiltInEntries)
{
    AIScript_ResetTables();
    AIScriptCommand game[] = {{"Sneak", nullptr, 0, 0, 0}, {"Idle", nullptr, 0, 0, 0}, {}};
    AIScript_RegisterActionTable(game);
    // Entry 70 is the last of the 71 actions, so its number shows that the numbering reached the
    // end of the table.
    EXPECT_EQ(gAIBuiltInActions[70].tableIndex, 0);
    EXPECT_EQ(gAIBuiltInActions[70].entryIndex, 70);
    EXPECT_EQ(game[1].tableIndex, 1);
    // Both tables have an "Idle". Table 0 is the built-in one, but the search still prefers the
    // game's entry, which lets a game replace a built-in action by reusing its name.
    EXPECT_EQ(AIScript_FindAction("IDLE"), &game[1]) << "the game's table comes first";
    EXPECT_EQ(AIScript_FindAction("Else"), &gAIBuiltInActions[48]);
    EXPECT_EQ(AIScript_FindAction("Nothing"), nullptr);
    // The registry holds pointers into the local array, so it has to be emptied before that array
    // goes out of scope.
    AIScript_ResetTables();
}

// A creature joined to its own zeroed AI record. The pointer leads into the same object, so a copy
// would still point at the source's record; use it in place.
struct Creature {
    AICreatureAI ai{};
    AICreature c{};
    Creature() { c.ai = &ai; }
};

// An AI system whose node list holds n nodes at x = 0, 10, 20, ...
struct NodeChain {
    AIGraphNode nodes[5] = {};
    AISystem s{};
    // Takes 1 to 5 nodes: 0 would index before the array for the tail, and more than 5 would run
    // past its end. The links point into the object itself, so it must not be copied or moved.
    explicit NodeChain(int n)
    {
        for (int i = 0; i < n; ++i) {
            nodes[i].position[0] = float(10 * i);
            nodes[i].next = i < n - 1 ? &nodes[i + 1] : nullptr;
            nodes[i].prev = i > 0 ? &nodes[i - 1] : nullptr;
        }
        s.nodeHead = &nodes[0];
        s.nodeTail = &nodes[n - 1];
        s.nodeCount = n;
    }
};

// Runs the group actions through the table, with the system's level data leading to the manager
// that owns the groups. No creature is passed, so these actions must work from a level script.
TEST(AIBuiltInActions, NavigationGroupActionsReachTheLevelsGroups)
{
    AIManager manager;
    AILevelData level{};
    level.world = &manager;
    AISystem s{};
    s.levelData = &level;
    ConvexEdge edge;
    EdgeGroup* gate = ConvexGraph_NewEdgeGroup(&manager, 0, 0);
    gate->SetName("Gate");
    gate->edges.push_back(&edge);
    ConvexNode cell;
    ConvexGraph_AddToNodeGroup(&manager, "Lift", &cell);
    AIScript script{};
    char period[] = "Period";
    script.params[0].name = period;
    AIScriptInstance instance{};
    instance.script = &script;
    // Names live in the script and values in the instance, paired by index: slot 0 is called
    // "Period" and holds 4.
    instance.params[0] = 4.0f;
    // Looks the handler up by name at each call, so the action table has to be registered before
    // the first use. The last parameter is the run flag, 0 standing for the load pass.
    auto run = [&](const char* name, std::vector<std::string> words, int32_t pass = 1) {
        std::vector<char*> args;
        for (std::string& w : words)
            args.push_back(w.data());
        return AIScript_FindAction(name)->handler(&s, &instance, nullptr, args.data(), int32_t(args.size()), pass);
    };
    // Flag words such as PermBlock are resolved through a global list of names, so it must be
    // filled before an evaluator names one.
    AINavLinkFlags_Reset();
    AINavLinkFlags_RegisterBuiltIn(); // the flag names
    AIScript_ResetTables();
    AIScript_RegisterActionTable(gAIDefaultActionTable);
    // The load pass changes nothing.
    EXPECT_EQ(run("AddEvaluator", {"edgegroup=Gate", "type=TIME", "total_time=Period", "on_time=1", "on_flag=PermBlock"}, 0),
              1);
    EXPECT_EQ(gate->GetEvaluator(), nullptr);
    // The period names the script's parameter (4 s).
    EXPECT_EQ(run("AddEvaluator", {"edgegroup=Gate", "type=TIME", "total_time=Period", "on_time=1", "on_flag=PermBlock"}),
              1);
    ASSERT_NE(gate->GetEvaluator(), nullptr);
    AIManager_EvaluateGroups(&manager, 2.0f); // the on state, as a 4 s period has it then
    // The evaluator's flag is written to the member edge, which is where its effect has to be
    // read.
    EXPECT_EQ(edge.required, kEdgeFlagPermBlock);
    EXPECT_EQ(run("Evaluator", {"edgegroup=Gate", "delete"}), 1);
    EXPECT_EQ(gate->GetEvaluator(), nullptr);
    EXPECT_EQ(run("NodeGroup", {"name=Lift", "zone=B"}), 1);
    // Zone B is bit 2, so the word becomes 1 << 2 = 4, the same bit that "+B" gives a creature in
    // the zone ability test.
    EXPECT_EQ(cell.zones, 0x4u);
    // Empties the global flag list again so that later tests start without these names.
    AINavLinkFlags_Reset();
}

// Words are applied in order to a bit word: "clear" empties it, "default" replaces it with 1, and
// "all" adds bits 0 to 8 while keeping the rest, so 0x400 becomes 0x5FF. A sign adds or removes
// one zone by its short name, in any case. "clear", "+A", "+!" from 0xFFFF gives 0x202.
TEST(AIBuiltInActions, SetZoneAbilityWordsAndTheCharacterHook)
{
    struct Case {
        std::vector<std::string> words;
        uint32_t start, result;
    } cases[] = {
        {{"clear", "+A", "+!"}, 0xFFFF, (1u << 1) | (1u << 9)},
        {{"+X"}, 0, 1},                 // the NULL ZONE entry has bit number 0
        {{"+Recovery"}, 0, 1u << 9},
        {{"+recovery", "-a"}, 2, 1u << 9},
        {{"default", "+h"}, 0xF0, 1 | (1u << 8)},
        {{"all"}, 0x400, 0x5FF},
        {{"+Q", "+Zone A", "Base"}, 4, 4},  // long names and bare words match nothing
        {{"-Base"}, 3, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.words.front());
        Creature cr;
        cr.ai.zoneAbility = k.start;
        EXPECT_EQ(Act(AIAction_SetZoneAbility, &cr.c, k.words), 1);
        EXPECT_EQ(cr.ai.zoneAbility, k.result);
    }
    // Another character found through the hook takes the words instead.
    static AICreatureAI other{};
    // The hook returns the address of the slot holding the record pointer, not the record, hence
    // this second variable. Both are static because a lambda converted to a plain function pointer
    // cannot capture locals.
    static AICreatureAI* otherPointer = &other;
    AIHook_FindCharacter = [](AISystem*, const char* name) -> AICreatureAI** {
        return std::string(name) == "Friend" ? &otherPointer : nullptr;
    };
    Creature self;
    Act(AIAction_SetZoneAbility, &self.c, {"character=Friend", "+B"});
    EXPECT_EQ(other.zoneAbility, 4u);
    EXPECT_EQ(self.ai.zoneAbility, 0u);
    // A name the hook cannot find falls back to the calling creature, so "+C" (bit 3, value 8)
    // lands on the caller itself.
    Act(AIAction_SetZoneAbility, &self.c, {"name=Stranger", "+C"});
    EXPECT_EQ(self.ai.zoneAbility, 8u);
    // The hook is a global that outlives the test, and other tests expect it to be null.
    AIHook_FindCharacter = nullptr;
}

// Each of these actions owns one bit, either in the AI record's behaviour word or in the
// creature's own flags. Without "false" the bit is set; with it, the bit is cleared.
TEST(AIBuiltInActions, FlagActionsSetTheirBitAndFalseClearsIt)
{
    struct Case {
        const char* name;
        bool behaviour;
        uint32_t bit;
    } cases[] = {
        {"DontPush", true, 0x4},        {"ShadowTerrain", true, 0x10},       {"FlatTerrain", true, 0x20},
        {"NoTerrain", true, 0x40},      {"DontUseShadowTerrain", true, 0x100}, {"NoLosCheck", true, 0x1000},
        {"CanSeeBehind", true, 0x2000}, {"RequiresLOS", false, 0x8000},      {"IgnoreWallSplines", false, 0x20},
    };
    AIScript_ResetTables();
    AIScript_RegisterActionTable(gAIDefaultActionTable);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const AIScriptHandler h = AIScript_FindAction(k.name)->handler;
        Creature cr;
        // Selects the word the case writes. The same value can mean different things in the two
        // words: 0x20 belongs to FlatTerrain in one and to IgnoreWallSplines in the other.
        uint32_t& word = k.behaviour ? cr.ai.behaviour : cr.c.flags;
        EXPECT_EQ(Act(h, &cr.c, {}), 1);
        EXPECT_EQ(word, k.bit);
        // The word "false" counts in any case and at any position, and the unknown word before it
        // is ignored.
        Act(h, &cr.c, {"x", "FALSE"});
        EXPECT_EQ(word, 0u);
        Act(h, &cr.c, {}, nullptr, nullptr, 0);
        EXPECT_EQ(word, 0u) << "without the run flag nothing happens";
    }
    Creature cr;
    const AIScriptHandler full = AIScript_FindAction("SetFullPathSearch")->handler;
    cr.ai.behaviour = 0x100000;
    // This action works the other way round: running it clears 0x100000 and "false" sets it, so
    // the bit stands for the search being off.
    Act(full, &cr.c, {});
    EXPECT_EQ(cr.ai.behaviour, 0u);
    Act(full, &cr.c, {"false"});
    EXPECT_EQ(cr.ai.behaviour, 0x100000u);
    Act(AIScript_FindAction("CheckWallSplines")->handler, &cr.c, {});
    // Running this sets 0x60, which is its own 0x40 plus the 0x20 that IgnoreWallSplines uses.
    // "false" takes away only 0x40, so 0x20 is still there in the last check.
    EXPECT_EQ(cr.c.flags, 0x60u);
    Act(AIScript_FindAction("CheckWallSplines")->handler, &cr.c, {"false"});
    EXPECT_EQ(cr.c.flags, 0x20u);

    cr.ai.flags = 0;
    // This flag lives in a third word, the AI record's flags, apart from both words used above.
    Act(AIAction_NoShadows, &cr.c, {});
    EXPECT_EQ(cr.ai.flags, kAINoShadows);
    Act(AIAction_NoShadows, &cr.c, {"false"});
    EXPECT_EQ(cr.ai.flags, 0u);
    // Without a creature there is nothing to change, but the action still reports completion, so
    // the script moves on.
    EXPECT_EQ(Act(AIAction_NoShadows, nullptr, {}), 1);
}

// Bit 0x80 holds the direction and the other bits are kept: "clockwise" turns 1 into 0x81. Words
// act in order, so "Clockwise" then "AntiClockwise" ends at 0 and two "Reverse" words cancel out.
// An unknown word such as "Spin" changes nothing.
TEST(AIBuiltInActions, CircleDirectionWords)
{
    struct Case {
        std::vector<std::string> words;
        uint32_t start, result;
    } cases[] = {
        {{"Reverse", "Reverse"}, 0x80, 0x80}, {{"Reverse", "Reverse"}, 1, 1}, {{"clockwise"}, 1, 0x81},
        {{"Clockwise", "AntiClockwise"}, 0, 0}, {{"Reverse", "Spin"}, 0, 0x80},
    };
    for (const Case& k : cases) {
        Creature cr;
        cr.ai.direction = k.start;
        Act(AIAction_SetCircleDirection, &cr.c, k.words);
        EXPECT_EQ(cr.ai.direction, k.result) << k.words.front();
    }
    Creature cr;
    Act(AIAction_SetCircleDirection, &cr.c, {"Random"});
    // The random word may set the direction bit or leave it clear, so only the remaining bits have
    // a fixed result.
    EXPECT_EQ(cr.ai.direction & ~0x80u, 0u);
}

// The interrupt is cleared only when a state= argument equals its name. The key ignores case but
// the name does not: "STATE=Alarm" matches and "state=alarm" does not. With several, the last one
// decides, so Other then Alarm clears while Alarm then Other leaves it.
TEST(AIBuiltInActions, ClearInterruptNeedsItsStateName)
{
    // The name is a string literal with its const cast away, so it may be compared but never
    // written or freed.
    AIScriptInterrupt current{const_cast<char*>("Alarm")};
    struct Case {
        std::vector<std::string> words;
        bool cleared;
    } cases[] = {
        {{"Alarm"}, false},        {{"state=alarm"}, false},  {{"state=Alarm"}, true},
        {{"state=Other", "STATE=Alarm"}, true}, {{"state=Alarm", "state=Other"}, false}, {{"state"}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.words.front());
        AIScriptInstance i{};
        i.interrupt = &current;
        // Non-zero values let the checks tell a real clear, which resets these fields along with
        // the pointer, from an action that left the instance alone.
        i.interruptBytes[0] = i.interruptBytes[1] = 1;
        i.interruptWord = 9;
        Creature cr;
        Act(AIAction_ClearInterrupt, &cr.c, k.words, &i);
        EXPECT_EQ(i.interrupt == nullptr, k.cleared);
        EXPECT_EQ(i.interruptWord, k.cleared ? 0u : 9u);
        EXPECT_EQ(i.interruptBytes[1], k.cleared ? 0 : 1);
    }
}

TEST(AIBuiltInActions, LeavingAGroupHandsOnTheLead)
{
    Creature a, b, c;
    AIGroup g{};
    auto join = [&](Creature& cr) { AIGroup_AddMember(&g, &cr.c); };
    join(a);
    join(b);
    // The first creature to join becomes the leader without being asked for.
    EXPECT_EQ(g.leader, &a.c);
    Act(AIAction_LeaveGroup, &a.c, {});
    EXPECT_EQ(g.leader, &b.c);
    EXPECT_EQ(g.count, 1);
    // With one member left, both ends of the list must be the same entry. A stale tail would make
    // the next join link to a removed one.
    EXPECT_EQ(g.first, g.last);
    // Leaving also clears the creature's own link to the group, which is what lets the repeated
    // leave at the end find nothing to do.
    EXPECT_EQ(a.ai.group, nullptr);
    join(c);
    Act(AIAction_LeaveGroup, &c.c, {}); // not the leader: the lead stays
    EXPECT_EQ(g.leader, &b.c);
    // The member that left was the tail, so the tail has to step back to the one before it.
    EXPECT_EQ(g.last->creature, &b.c);
    Act(AIAction_LeaveGroup, &b.c, {});
    EXPECT_EQ(g.count, 0);
    EXPECT_EQ(g.first, nullptr);
    EXPECT_EQ(g.last, nullptr);
    EXPECT_EQ(g.leader, nullptr) << "an empty group has no leader";
    EXPECT_EQ(Act(AIAction_LeaveGroup, &b.c, {}), 1);
}

// The first word gives the length: a parameter's name in any case, "param" with an index counted
// from 0, or a number. "param1" therefore reads slot 1 (2.5) and "REACH" finds slot 3 (7.0). An
// unset slot or no word at all gives 0.
TEST(AIBuiltInActions, ExtraCastLengthFromParametersOrNumbers)
{
    AIScript script{};
    script.params[3].name = const_cast<char*>("Reach");
    AIScriptInstance i{};
    i.script = &script;
    i.params[1] = 2.5f;
    i.params[3] = 7.0f;
    struct Case {
        std::vector<std::string> words;
        float value;
    } cases[] = {{{"param1"}, 2.5f}, {{"REACH"}, 7.0f}, {{"1.25", "param1"}, 1.25f}, {{"param4"}, 0.0f}, {{}, 0.0f}};
    for (const Case& k : cases) {
        Creature cr;
        // A start value that no case expects, so a handler that writes nothing cannot pass the
        // cases whose answer is 0.
        cr.ai.extraCastLength = -1.0f;
        Act(AIAction_SetExtraAICastLength, &cr.c, k.words, &i, nullptr, 0); // whatever the run flag
        EXPECT_EQ(cr.ai.extraCastLength, k.value);
    }
}

// The action changes the flags of the level's own edge group, found by name
// through the AI system's level data, and drops the routes searched with the
// old flags.
TEST(AIBuiltInActions, EdgeGroupFlagsChangeTheLevelsEdgeGroup)
{
    AINavLinkFlags_Reset();
    AINavLinkFlags_RegisterBuiltIn();
    AIManager m;
    ConvexEdge e1, e2, other;
    // The two edges start with different flags, so they can agree afterwards only if "clear" wiped
    // each of them.
    e1.required = 0x2;
    e2.required = 0x1;
    other.required = 0x7;
    EdgeGroup* bridge = ConvexGraph_NewEdgeGroup(&m, 0, 0);
    bridge->SetName("Bridge");
    bridge->edges = {&e1, &e2};
    EdgeGroup* rest = ConvexGraph_NewEdgeGroup(&m, 0, 0);
    rest->SetName("Other");
    rest->edges = {&other};
    AILevelData level;
    level.world = &m;
    AISystem s{};
    s.levelData = &level;
    m.routes.Append(new RouteCacheEntry);
    Creature cr;
    // The cases run on from one another. The first gives PermBlock and Obstacle, 0x60000000,
    // although "+PermBlock" stands before "clear": clearing drops the old flags, not those the
    // same call adds. Removing PermBlock then leaves 0x20000000. The group's name matches in any
    // case, and an unknown flag is ignored.
    struct Case {
        std::vector<std::string> words;
        uint32_t bridge;
        size_t routes; // a route is cached before each case
    } cases[] = {
        {{"+PermBlock", "name=bridge", "clear", "+obstacle"}, 0x60000000u, 0},
        {{"name=Bridge", "-PermBlock", "+Unknown"}, 0x20000000u, 0},
        {{"name=Bridge", "+Obstacle"}, 0x20000000u, 1}, // no change keeps the routes
        {{"name=Nowhere", "clear", "+Block"}, 0x20000000u, 1},
    };
    for (const Case& c : cases) {
        // Refills the cache only after a case emptied it, so each case starts with exactly one
        // route and the count shows whether that call dropped it.
        if (m.routes.count == 0)
            m.routes.Append(new RouteCacheEntry);
        Act(AIAction_EdgeGroupFlags, &cr.c, c.words, nullptr, &s);
        EXPECT_EQ(e1.required, c.bridge) << c.words[0];
        EXPECT_EQ(e2.required, c.bridge) << c.words[0];
        EXPECT_EQ(m.routes.count, c.routes) << c.words[0];
    }
    // An edge in another group keeps its flags through all the calls, including the one whose
    // group name matches nothing.
    EXPECT_EQ(other.required, 0x7u);
    AINavLinkFlags_Reset();
}

TEST(AIBuiltInConditions, EvaluatorsAndPreparers)
{
    // The hero stands exactly where the creature is placed below and the sidekick at the origin,
    // so the distances are 0 and, by the 3-4-5 triangle, 5.
    AICharacter hero{"Hero", {3, 4, 0}, nullptr};
    AICharacter sidekick{"Sidekick", {0, 0, 0}, nullptr};
    AIPlayer p1{&hero, nullptr}, p2{&sidekick, nullptr};
    AISystem s{};
    Creature cr;
    cr.c.position[0] = 3;
    cr.c.position[1] = 4;
    // With no player the range is the largest float, so a script's "closer than" test fails
    // instead of seeing a player at distance 0.
    EXPECT_EQ(AICondition_Player2Range(&s, nullptr, &cr.c, nullptr, 0), 3.4028235e38f);
    s.firstPlayer = &p1;
    s.secondPlayer = &p2;
    EXPECT_FLOAT_EQ(AICondition_Player2Range(&s, nullptr, &cr.c, nullptr, 0), 5.0f);
    // The first player stands on the creature; the ranges to the players
    // measure from the creature's place, the nearer player counting.
    struct RangeCase {
        float (*condition)(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t);
        float heroY;
        bool second;
        float expected;
    } ranges[] = {
        {AICondition_PlayerRange, 0.0f, true, 0.0f},         {AICondition_NearestPlayerRange, 0.0f, true, 0.0f},
        {AICondition_PlayerRange, 12.0f, true, 12.0f},       {AICondition_NearestPlayerRange, 12.0f, true, 5.0f},
        {AICondition_NearestPlayerXZRange, 12.0f, true, 0.0f}, {AICondition_NearestPlayerRange, 12.0f, false, 12.0f},
    };
    // The hero is lifted by heroY. At 12 the plain range is 12, but the nearer player is the
    // sidekick at 5. Across the ground height drops out, so the hero is at 0 again. Without the
    // second player the nearest range goes back to 12.
    for (const RangeCase& r : ranges) {
        hero.position[1] = 4.0f + r.heroY;
        s.secondPlayer = r.second ? &p2 : nullptr;
        EXPECT_FLOAT_EQ(r.condition(&s, nullptr, &cr.c, nullptr, 0), r.expected) << r.heroY << " " << r.second;
    }
    EXPECT_EQ(AICondition_NearestPlayerRange(&s, nullptr, nullptr, nullptr, 0), 3.4028235e38f);
    s.firstPlayer = nullptr;
    s.secondPlayer = nullptr;
    EXPECT_EQ(AICondition_NearestPlayerRange(&s, nullptr, &cr.c, nullptr, 0), 3.4028235e38f);
    // Puts back the hero's height and both players, which the range cases changed, before the name
    // checks.
    hero.position[1] = 4.0f;
    s.firstPlayer = &p1;
    s.secondPlayer = &p2;
    EXPECT_EQ(AICondition_PlayerIs(&s, nullptr, nullptr, "hero", 0), 1.0f);
    // Only the first player is compared, so the second player's name gives 0.
    EXPECT_EQ(AICondition_PlayerIs(&s, nullptr, nullptr, "Sidekick", 0), 0.0f);
    // With a prepared character pointer the comparison uses that pointer and needs no name.
    EXPECT_EQ(AICondition_PlayerIs(&s, nullptr, nullptr, nullptr, reinterpret_cast<uintptr_t>(&hero)), 1.0f);

    struct Prep {
        const char* argument;
        float value;
    } preps[] = {{nullptr, 1.0f}, {"", 1.0f}, {"0.25", 0.25f}, {"abc", 0.0f}};
    for (const Prep& k : preps) {
        // The preparer packs the bits of a float into the prepared word, and entry 1, AlwaysTrue,
        // unpacks them. Only a null or empty argument gives the default 1; text that is no number
        // gives 0.
        const uintptr_t bits = AIPrepare_FloatOrOne(nullptr, k.argument);
        EXPECT_EQ(gAIBuiltInConditions[1].evaluate(nullptr, nullptr, nullptr, nullptr, bits), k.value);
    }

    AIScriptInstance i{};
    i.stateTimer = 2.75f;
    EXPECT_EQ(AICondition_Timer(nullptr, &i, nullptr, nullptr, 0), 2.75f);
    const float r = AICondition_Random(nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.0f);
}

// The origin byte is an index into the linked node list, whose nodes lie 10 apart, so with the
// opponent at 0 index 3 gives 30. Index 5 is past the five nodes and gives the largest float, as
// 255 does.
TEST(AIBuiltInConditions, OpponentToOriginWalksTheNodeListOrAsksTheHook)
{
    NodeChain chain(5);
    AISystem& s = chain.s;
    Creature me, foe;
    me.c.opponent = &foe.c;
    struct Case {
        uint8_t origin;
        float distance;
    } cases[] = {{0, 0.0f}, {1, 10.0f}, {2, 20.0f}, {3, 30.0f}, {4, 40.0f}, {5, 3.4028235e38f}, {255, 3.4028235e38f}};
    for (const Case& k : cases) {
        me.c.origin = k.origin;
        EXPECT_EQ(AICondition_OpponentToOrigin(&s, nullptr, &me.c, nullptr, 0), k.distance) << int(k.origin);
    }
    static const float there[3] = {0, 6, 0};
    AIHook_GetOrigin = [](AISystem*, AICreature*) { return there; };
    me.c.origin = 255;
    // The hook's position counts even though the origin byte is 255, so a game can supply origins
    // that have no node.
    EXPECT_FLOAT_EQ(AICondition_OpponentToOrigin(&s, nullptr, &me.c, nullptr, 0), 6.0f);
    AIHook_GetOrigin = nullptr;
    me.c.opponent = nullptr;
    me.c.origin = 1;
    // Origin 1 is a valid node, so the missing opponent alone accounts for this result.
    EXPECT_EQ(AICondition_OpponentToOrigin(&s, nullptr, &me.c, nullptr, 0), 3.4028235e38f);
}

// Here the origin byte indexes the world's spawners, not the node list. They lie at x = 3, 6 and 9
// and the player at height 4, so index 0 gives the 3-4-5 distance of 5, while index 3 is past the
// end.
TEST(AIBuiltInConditions, PlayerToOriginMeasuresToTheSpawnerOrTheGamesOrigin)
{
    AIManager world;
    // The manager serves as its own level data, so the world link has to lead back to it for the
    // spawners to be found.
    world.world = &world;
    for (int i = 0; i < 3; ++i) {
        auto* spawner = new AIConvexCreature;
        spawner->position[0] = 3.0f * float(i + 1);
        world.spawners.Append(spawner);
    }
    AICharacter character{"Player", {0, 4, 0}, nullptr};
    AIPlayer player{&character, nullptr};
    AISystem s{};
    s.levelData = &world;
    s.firstPlayer = &player;
    Creature me;
    struct Case {
        uint8_t origin;
        float distance;
    } cases[] = {{0, 5.0f}, {1, std::hypot(6.0f, 4.0f)}, {2, std::hypot(9.0f, 4.0f)}, {3, 3.4028235e38f},
                 {255, 3.4028235e38f}};
    for (const Case& k : cases) {
        me.c.origin = k.origin;
        EXPECT_FLOAT_EQ(AIScript_PlayerToOrigin(&s, nullptr, &me.c, nullptr, 0), k.distance) << int(k.origin);
    }
    static const float there[3] = {0, 10, 0};
    AIHook_GetOrigin = [](AISystem*, AICreature*) { return there; };
    EXPECT_FLOAT_EQ(AIScript_PlayerToOrigin(&s, nullptr, &me.c, nullptr, 0), 6.0f);
    AIHook_GetOrigin = nullptr;
    s.firstPlayer = nullptr;
    // Back to a valid spawner, so the next result can come only from the missing player.
    me.c.origin = 0;
    EXPECT_EQ(AIScript_PlayerToOrigin(&s, nullptr, &me.c, nullptr, 0), 3.4028235e38f);
    EXPECT_EQ(AIScript_PlayerToOrigin(&s, nullptr, nullptr, nullptr, 0), 3.4028235e38f);
}

// The answer needs the whole chain of level data, first player, character, brain and current cell.
// A missing link gives 0.0 instead of a failure, and each one tested is added or removed in turn.
TEST(AIBuiltInConditions, PlayerIsOnNodeGroupAsksTheCellUnderThePlayersBrain)
{
    AIManager world;
    world.world = &world;
    ConvexNode bridge, bank;
    ConvexGraph_AddToNodeGroup(&world, "Bridge", &bridge);
    Brain brain(nullptr);
    AICharacter character{"Player", {0, 0, 0}, nullptr};
    AIPlayer player{&character, nullptr};
    AISystem s{};
    s.levelData = &world;
    s.firstPlayer = &player;
    auto on = [&](const char* name) { return AIScript_PlayerIsOnNodeGroup(&s, nullptr, nullptr, name, 0); };
    EXPECT_EQ(on("Bridge"), 0.0f); // no brain
    character.brain = &brain;
    EXPECT_EQ(on("Bridge"), 0.0f); // no cell yet
    brain.currentNode = &bridge;
    EXPECT_EQ(on("bridge"), 1.0f);
    EXPECT_EQ(on("Ford"), 0.0f);
    EXPECT_EQ(on(nullptr), 0.0f);
    // This cell was added to no group, so having a current cell is not enough by itself.
    brain.currentNode = &bank;
    EXPECT_EQ(on("Bridge"), 0.0f);
    s.levelData = nullptr;
    brain.currentNode = &bridge;
    EXPECT_EQ(on("Bridge"), 0.0f);
}

TEST(AIBuiltInActions, LocatorsByNameForPreparersRespawnAndFacing)
{
    AIManager data;
    const char* names[] = {"Door", "Gate", "Well"};
    AIConvexLocator* made[3];
    for (int i = 0; i < 3; ++i) {
        made[i] = new AIConvexLocator(-1);
        made[i]->SetName(names[i]);
        // Each locator gets its own x, so the facing check can tell which one supplied the target
        // position.
        const float at[3] = {float(i), 1.0f, 2.0f};
        made[i]->SetPosition(at);
        data.locators.Append(made[i]);
    }
    AISystem s{};
    s.levelData = &data;
    EXPECT_EQ(AIPrepare_FindLocator(&s, "gate"), reinterpret_cast<uintptr_t>(made[1]));
    EXPECT_EQ(AIPrepare_FindLocator(&s, "Cellar"), 0u);
    EXPECT_EQ(AIPrepare_FindLocator(nullptr, "Gate"), 0u);
    EXPECT_EQ(AIPrepare_FindLocator(&s, nullptr), 0u);

    Creature cr;
    // The actions below are called without a system, so they reach the locators through the level
    // data in the creature's AI record. The preparers above use the system's.
    cr.ai.levelData = &data;
    AIScriptInstance i{};
    i.locator = made[0];
    Act(AIAction_SetRespawnLocator, &cr.c, {"locator=Nowhere"}, &i);
    EXPECT_EQ(cr.c.respawnLocator, made[0]) << "no locator found: the current one";
    // With several names found, either locator is a valid result, so repeated calls check that
    // nothing else ever comes out, such as a match for the empty name.
    for (int k = 0; k < 20; ++k) {
        Act(AIAction_SetRespawnLocator, &cr.c, {"Locator=Gate", "locator=WELL", "locator="}, &i);
        EXPECT_TRUE(cr.c.respawnLocator == made[1] || cr.c.respawnLocator == made[2]);
    }
    // "clear" wins over locator names on both sides of it and leaves the creature without a
    // respawn locator.
    Act(AIAction_SetRespawnLocator, &cr.c, {"locator=Gate", "clear", "locator=Well"}, &i);
    EXPECT_EQ(cr.c.respawnLocator, nullptr);

    EXPECT_EQ(Act(AIAction_FaceLocator, &cr.c, {"name=Well", "name=Door"}, &i), 1);
    EXPECT_EQ(i.facingLocator, made[2]) << "the argument after a name is skipped";
    EXPECT_EQ(cr.c.facingTarget[0], 2.0f);
    // An unknown name returns 0, so the action is not complete, and the locator faced before is
    // dropped instead of kept.
    EXPECT_EQ(Act(AIAction_FaceLocator, &cr.c, {"name=Cellar"}, &i), 0);
    EXPECT_EQ(i.facingLocator, nullptr);
    // The speed keyword callback takes its words first.
    static int calls = 0;
    AIHookSpeedKeyword speed = [](const char* word, uint8_t* mode) { ++calls;
        *mode = 0;
        return int32_t(std::string(word) == "RUN"); };
    // The slot stores a generic function pointer that the handler casts back, so the function's
    // real type must match the hook form declared for this slot. Calling it through another type
    // is undefined.
    gAIHooks.slots[14] = reinterpret_cast<AIHookFn>(speed);
    AIMoveObject move{0, 0};
    cr.ai.firstObject = &move;
    // The callback claims "RUN" as a speed word, so it is not looked up as a locator name. With no
    // name given, the creature faces the script's current locator.
    EXPECT_EQ(Act(AIAction_FaceLocator, &cr.c, {"RUN"}, &i), 1);
    EXPECT_EQ(move.mode, 7);
    EXPECT_EQ(i.facingLocator, made[0]);
    // The slots are global, so the callback is taken out again before other handlers ask for speed
    // words.
    gAIHooks.slots[14] = nullptr;
}

// These actions work on the script instance alone and show which calls let the script go on (1)
// and which do not (0).
TEST(AIBuiltInActions, BlockAndStateActionsOnTheInstance)
{
    AIScriptInstance i{};
    struct Case {
        uint32_t flags, after;
    } elses[] = {{0, 0x200}, {0x200, 0x200}, {0x100, 0}, {0x300, 0}, {0x1100, 0x1000}};
    // If 0x100 is set, Else clears both 0x100 and 0x200; if not, it sets 0x200. So 0x300 becomes 0
    // and 0 becomes 0x200, while an unrelated bit such as 0x1000 stays.
    for (const Case& k : elses) {
        i.flags = k.flags;
        EXPECT_EQ(AIAction_Else(nullptr, &i, nullptr, nullptr, 0, 1), 1);
        EXPECT_EQ(i.flags, k.after) << k.flags;
    }
    i.flags = 0x3301;
    AIAction_EndIf(nullptr, &i, nullptr, nullptr, 0, 1);
    // EndIf clears only the two block bits, 0x300, so 0x3301 becomes 0x3001 and the rest of the
    // word survives.
    EXPECT_EQ(i.flags, 0x3001u);
    i.label = 0;
    // The first call finds label 0, answers 0 and sets the field to 0xFF. The second call finds
    // 0xFF and completes with 1, so the label takes effect once.
    EXPECT_EQ(AIAction_Label(nullptr, &i, nullptr, nullptr, 0, 1), 0);
    EXPECT_EQ(i.label, 0xFF);
    EXPECT_EQ(AIAction_Label(nullptr, &i, nullptr, nullptr, 0, 1), 1);
    // Any non-null address will do here, as the pointer is only moved and compared. It does not
    // point at a real state and must not be dereferenced.
    auto* saved = reinterpret_cast<AIScriptState*>(&i);
    i.returnState = saved;
    EXPECT_EQ(AIAction_ReturnToState(nullptr, &i, nullptr, nullptr, 0, 1), 0);
    EXPECT_EQ(i.pendingState, saved); // entered by the runner at its next update
    EXPECT_EQ(i.returnState, nullptr);
    // The return state was used up by the first call, so a second return has nowhere to go and
    // simply completes.
    EXPECT_EQ(AIAction_ReturnToState(nullptr, &i, nullptr, nullptr, 0, 1), 1);

    // The target is recorded even with run flag 0, so this already happens in the load pass.
    // "False" then empties the global, which would otherwise keep pointing at this local instance.
    Act(AIAction_NotifyStateChange, nullptr, {}, &i, nullptr, 0);
    EXPECT_EQ(gAIStateChangeTarget, &i);
    Act(AIAction_NotifyStateChange, nullptr, {"False"}, &i);
    EXPECT_EQ(gAIStateChangeTarget, nullptr);
}

} // namespace

namespace {

// The character behind a test creature: its yaw, area mask and control flag.
struct Behind {
    uint16_t yaw = 0;
    uint64_t areas = 0;
    int32_t aiControlled = 1;
    float moved[3] = {-1, -1, -1};
    int moves = 0;
};
// Kept at file scope because the access entries are plain function pointers, whose lambdas cannot
// capture a fixture's members.
Behind gBehind;
AITriggerArea gAreas[64];

class AICharacterHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        gBehind = Behind{};
        AICharacterAccess a;
        a.hasCharacter = [](AICreature*) { return 1; };
        a.yaw = [](AICreature*) { return gBehind.yaw; };
        a.areaMask = [](AICreature*) { return gBehind.areas; };
        a.aiControlled = [](AICreature*) { return gBehind.aiControlled; };
        a.setPosition = [](AICreature*, const float* p) {
            std::memcpy(gBehind.moved, p, sizeof gBehind.moved);
            ++gBehind.moves;
        };
        // The index is the distance from the start of the array, so only pointers into gAreas may
        // be given as areas in these tests.
        a.areaIndex = [](const AITriggerArea* area) { return int32_t(area - gAreas); };
        gAICharacterAccess = a;
    }
    void TearDown() override
    {
        // The access table and the hook are global; restoring them here also covers a test that
        // stops early on a failed assertion.
        gAICharacterAccess = AICharacterAccess{};
        AIHook_GetOrigin = nullptr;
    }
};

// The angle is the opponent's bearing less the heading, with +z as 0 degrees and +x as 90. Yaw
// 16384 is a quarter of 65536, or 90 degrees, so an opponent on +x is then dead ahead at 0 and one
// on +z is at -90.
TEST_F(AICharacterHandlers, YawToOpponentTurnsByTheHeading)
{
    Creature me, foe;
    EXPECT_EQ(AICondition_YawToOpponent(nullptr, nullptr, &me.c, nullptr, 0), -180.0f) << "no opponent";
    me.c.opponent = &foe.c;
    struct Case {
        float x, z;
        uint16_t yaw;
        float degrees;
    } cases[] = {{0, 5, 0, 0.0f}, {0, -5, 0, 180.0f}, {5, 0, 0, 90.0f}, {5, 0, 16384, 0.0f}, {0, 5, 16384, -90.0f}};
    for (const Case& k : cases) {
        foe.c.position[0] = k.x;
        foe.c.position[2] = k.z;
        gBehind.yaw = k.yaw;
        EXPECT_NEAR(AICondition_YawToOpponent(nullptr, nullptr, &me.c, nullptr, 0), k.degrees, 0.01f)
            << k.x << "," << k.z << " yaw " << k.yaw;
    }
    bool row = false;
    // Name and evaluator must match in the same row, so the handler being listed under another
    // name would not pass.
    for (int i = 0; gAIBuiltInConditions[i].name; ++i)
        row |= std::strcmp(gAIBuiltInConditions[i].name, "YawToOpponent") == 0 &&
               gAIBuiltInConditions[i].evaluate == AICondition_YawToOpponent;
    EXPECT_TRUE(row) << "the table's row runs it";
}

TEST_F(AICharacterHandlers, InTriggerAreaReadsTheAreasBitOfTheMask)
{
    Creature me;
    // Bit 40 lies above the low 32, so the mask has to stay 64 bits wide all the way. Area 8 is
    // tested too because 40 would wrap to it in a 32-bit shift.
    gBehind.areas = uint64_t{1} << 40;
    AIScriptInstance script{};
    EXPECT_EQ(AICondition_InTriggerArea(nullptr, &script, nullptr, nullptr, uintptr_t(&gAreas[40])), 0.0f)
        << "a level script has no character";
    EXPECT_EQ(AICondition_InTriggerArea(nullptr, &script, &me.c, nullptr, uintptr_t(&gAreas[40])), 1.0f);
    EXPECT_EQ(AICondition_InTriggerArea(nullptr, &script, &me.c, nullptr, uintptr_t(&gAreas[8])), 0.0f);
    EXPECT_EQ(AICondition_InTriggerArea(nullptr, &script, &me.c, nullptr, 0), 0.0f) << "no area at all";
    script.triggerArea = &gAreas[40];
    EXPECT_EQ(AICondition_InTriggerArea(nullptr, &script, &me.c, nullptr, 0), 1.0f) << "the script's own area";
    // Index 64 has no bit in the mask, and shifting a 64-bit value by 64 is undefined, so the
    // handler must reject it first. All bits are set so that a wrapped shift would show up as 1.0.
    gAICharacterAccess.areaIndex = [](const AITriggerArea*) { return 64; };
    gBehind.areas = ~uint64_t{0};
    EXPECT_EQ(AICondition_InTriggerArea(nullptr, &script, &me.c, nullptr, 0), 0.0f) << "beyond the mask";
}

TEST_F(AICharacterHandlers, OpponentInTriggerAreaReadsTheOpponentsMask)
{
    Creature me, foe;
    static AICreature* gFoe;
    gFoe = &foe.c;
    // The opponent stands in area 3 and every other creature in area 5, so reading the wrong
    // creature's mask changes the answer.
    gAICharacterAccess.areaMask = [](AICreature* c) { return c == gFoe ? uint64_t{1} << 3 : uint64_t{1} << 5; };
    const AIConditionEntry* row = nullptr;
    for (const AIConditionEntry* e = gAIBuiltInConditions; e->name; ++e)
        if (std::strcmp(e->name, "OpponentInTriggerArea") == 0)
            row = e;
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->evaluate, nullptr);
    AIScriptInstance script{};
    script.triggerArea = &gAreas[3];
    EXPECT_EQ(row->evaluate(nullptr, &script, &me.c, nullptr, 0), 0.0f) << "no opponent";
    me.c.opponent = &foe.c;
    EXPECT_EQ(row->evaluate(nullptr, &script, &me.c, nullptr, 0), 1.0f) << "the opponent stands in area 3";
    // The script's current area is still 3, where the opponent stands, so the 0 shows that a
    // prepared area takes precedence over it.
    EXPECT_EQ(row->evaluate(nullptr, &script, &me.c, nullptr, uintptr_t(&gAreas[5])), 0.0f)
        << "the creature's own area is not the opponent's";
    script.triggerArea = nullptr;
    EXPECT_EQ(row->evaluate(nullptr, &script, &me.c, nullptr, 0), 0.0f) << "no area";
}

TEST_F(AICharacterHandlers, ResetToOriginAlwaysCompletes)
{
    NodeChain chain(3);
    AISystem& s = chain.s;
    Creature me;
    // Three nodes lie at x = 0, 10 and 20, so origin 2 moves the character to 20, while origin 3
    // below is past the end.
    me.c.origin = 2;
    EXPECT_EQ(AIAction_ResetToOrigin(&s, nullptr, &me.c, nullptr, 0, 1), 1);
    EXPECT_FLOAT_EQ(gBehind.moved[0], 20.0f);
    me.c.origin = 3;
    EXPECT_EQ(AIAction_ResetToOrigin(&s, nullptr, &me.c, nullptr, 0, 1), 1);
    EXPECT_EQ(gBehind.moves, 1) << "an origin beyond the list leaves it";
    // The origin is valid again, so the unchanged move count comes from the control flag and not
    // from the index.
    me.c.origin = 1;
    gBehind.aiControlled = 0;
    EXPECT_EQ(AIAction_ResetToOrigin(&s, nullptr, &me.c, nullptr, 0, 1), 1);
    EXPECT_EQ(gBehind.moves, 1) << "only an AI-controlled character goes to its node";
    static const float there[3] = {0, 6, 0};
    AIHook_GetOrigin = [](AISystem*, AICreature*) { return there; };
    EXPECT_EQ(AIAction_ResetToOrigin(&s, nullptr, &me.c, nullptr, 0, 1), 1);
    EXPECT_FLOAT_EQ(gBehind.moved[1], 6.0f) << "the hook's origin for any character";
    EXPECT_EQ(AIAction_ResetToOrigin(&s, nullptr, nullptr, nullptr, 0, 1), 1);
}

TEST(AIActionMacros, AMacroWithoutLinesFreesOnlyItsName)
{
    AIScriptActionMacro m{};
    // The name has to come from the allocator because the free call releases it; a string literal
    // here would be handed to the memory manager.
    m.name = RyStrDup(0, "macro", "test");
    AIActionMacro_Free(&m);
    EXPECT_EQ(m.name, nullptr);
    EXPECT_EQ(m.actions.first, nullptr);
    // Freeing a null macro must do nothing.
    AIActionMacro_Free(nullptr);
}

} // namespace
