// The script action rows in bulk, through the game's action and flow tables:
// locator-set picks over 64 entries beside the bare distance loop; a frame
// of 64 creatures going to locators, and of 64 fighting (beside the
// move request alone); 64 guided missiles; the pull of physics objects over
// a real scene of 1,024 bodies beside listing them alone; and an action box
// of eight flow commands fired through the table beside calling them.
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameMissile.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILocatorSetPicks.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptMoves.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/framework/ShortString.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/rycore/rystring.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kCreatures = 64;
constexpr int32_t kEntries = 64;

// Scans up to the row with a null name and ignores case. The benchmarks call the result without
// testing it, so the name must be present in AIGame_ActionTable.
AIScriptHandler Row(const char* name)
{
    for (const AIScriptCommand* r = AIGame_ActionTable; r->name; ++r)
        if (RyStrICmp(r->name, name) == 0)
            return r->handler;
    return nullptr;
}

// Words kept alive for the rows, which read them as char*.
struct Words {
    // The pointers are taken only once the strings are in their final vector, because a short
    // string may keep its characters inside the string object itself.
    explicit Words(std::vector<std::string> w) : text(std::move(w))
    {
        for (std::string& s : text)
            argv.push_back(s.data());
    }
    std::vector<std::string> text;
    // Points into text. Moving a Words hands over both buffers and keeps the pointers valid, but a
    // copy's argv would still point at the strings of the source.
    std::vector<char*> argv;
    char** data() { return argv.data(); }
    int32_t count() const { return int32_t(argv.size()); }
};

// The creatures whose script instance holds a move order.
double Ordered(const std::vector<CharacterInstance*>& characters)
{
    int32_t n = 0;
    for (const CharacterInstance* c : characters)
        n += (c->ai.creature.scriptInstance->orderWord & kAIOrderModeMask) ? 1 : 0;
    return double(n);
}

// 64 characters of a real pool, each with a script instance of its own, and
// the level's AI data with 64 locators, all in one set.
struct Level {
    // Saves the character globals and player slots before replacing them, for the destructor to
    // put back. The characters and the AI system get pointers to members of this object, so a
    // Level must stay where it was built.
    Level()
    {
        keptInstances = gCharacterInstances;
        keptCount = gCharacterCount;
        // Empties the player slots, so a benchmark that wants players has to fill them itself, as
        // the fighting one does.
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            keptSlots[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        pool = CharacterPool_Create(nullptr);
        gCharacterInstances = pool->instances;
        for (int32_t i = 0; i < kCreatures; ++i) {
            CharacterInstance* c = CharacterPool_Alloc(pool);
            c->stateFlags = kCharInUse | kCharActive;
            c->ai.spawnerSlot = 255;
            // An 8 x 8 grid with 3 units between neighbours: creature 10 stands at x = 6, z = 3.
            c->position[0] = c->centre[0] = float(i % 8) * 3.0f;
            c->position[2] = c->centre[2] = float(i / 8) * 3.0f;
            c->scaledRadius = 0.25f;
            c->speed = 2.0f;
            c->onScreen = 1;
            c->typeBlock.action.id = -1;
            // Each creature gets a pad and a script instance of its own, so orders and button
            // requests of one don't overwrite those of another.
            c->typeBlock.control = &pads[i];
            c->ai.creature.scriptInstance = &scripts[i];
            // The creature record keeps a position separate from the character's, so both have to
            // be set to the same place here.
            std::memcpy(c->ai.creature.position, c->position, sizeof c->position);
            // Keeps the count one past the newest instance, so a walk over gCharacterInstances up
            // to gCharacterCount reaches it.
            gCharacterCount = c->index + 1;
            characters.push_back(c);
        }
        system.levelData = &data;
        set = new AIConvexLocatorSet;
        set->name = ShortString_Create("Ring");
        data.locatorSets.Append(set);
        for (int32_t i = 0; i < kEntries; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "Post%d", i);
            auto* l = new AIConvexLocator(-1);
            l->SetName(name);
            // Four rows of 16 locators, x from -30 to 30 and z from 40 to 52; Post20 lands at x =
            // -14, z = 44. The creatures' z ends at 21, so even the closest locator is 19 units
            // away.
            const float at[3] = {float(i % 16) * 4.0f - 30.0f, 0.0f, float(i / 16) * 4.0f + 40.0f};
            l->SetPosition(at);
            data.locators.Append(l);
            AIConvexLocatorSet_AddLocator(set, l);
            // A plain copy of the position under the same index as the set member, which lets the
            // floor benchmark measure distances without touching the locator objects.
            points.push_back({at[0], at[1], at[2]});
        }
        FreeAll();
        Game_FrameTime = 1.0f / 60.0f;
    }
    // The pool goes first and the saved globals come back after it, so code that runs later sees
    // the characters and player slots that were there before.
    ~Level()
    {
        CharacterPool_Destroy(pool);
        gCharacterInstances = keptInstances;
        gCharacterCount = keptCount;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = keptSlots[i];
    }
    // Marks every member of the set as free. A pick can leave a mark behind, and without this
    // reset the next iteration would choose from a different set of locators.
    void FreeAll()
    {
        for (AIConvexLocatorSet::Member& m : set->members)
            m.mark = kAILocatorFree;
    }
    // The benchmarks pass first = 1 for the call that starts an action and 0 for the repeated
    // calls of later frames.
    int32_t Call(AIScriptHandler row, CharacterInstance* c, Words& w, int32_t first)
    {
        return row(&system, c->ai.creature.scriptInstance, &c->ai.creature, w.data(), w.count(), first);
    }

    CharacterInstance* keptInstances = nullptr;
    int32_t keptCount = 0;
    CharacterInstance* keptSlots[kMaxPlayers] = {};
    CharacterPool* pool = nullptr;
    std::vector<CharacterInstance*> characters;
    // The scripts and pads are arrays inside the object, so their addresses hold for as long as
    // the characters use them.
    AIScriptInstance scripts[kCreatures] = {};
    GamePadState pads[kCreatures] = {};
    AIManager data;
    AISystem system{};
    AIConvexLocatorSet* set = nullptr;
    struct Point {
        float x, y, z;
    };
    std::vector<Point> points;
};

// One pick with owners respected, then the set is freed again for the next.
void Pick(benchmark::State& state, std::vector<std::string> words)
{
    Level level;
    AIScriptHandler row = Row("GetLocatorFromSet");
    CharacterInstance* self = level.characters[0];
    CharacterInstance* foe = level.characters[1];
    // Gives the pick an opponent, which the furthest_from_opponent variant refers to; the other
    // variants share the same set-up.
    self->ai.creature.opponent = &foe->ai.creature;
    Words w(std::move(words));
    for (auto _ : state) {
        // Passes first = 1 every time, so each iteration is a fresh pick and not the continuation
        // of an earlier one.
        level.Call(row, self, w, 1);
        benchmark::DoNotOptimize(self->ai.creature.scriptInstance->locator);
        level.FreeAll();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_LocatorSetPickNearest(benchmark::State& state) { Pick(state, {"name=Ring", "ignore_assigned=TRUE"}); }
BENCHMARK(BM_LocatorSetPickNearest);

void BM_LocatorSetPickFurthest(benchmark::State& state)
{
    Pick(state, {"name=Ring", "furthest_from_opponent", "ignore_assigned=TRUE"});
}
BENCHMARK(BM_LocatorSetPickFurthest);

void BM_LocatorSetPickRandom(benchmark::State& state) { Pick(state, {"name=Ring", "random", "ignore_assigned=TRUE"}); }
BENCHMARK(BM_LocatorSetPickRandom);

// The floor: the nearest of the same 64 squared distances, and the same reset of the owners.
void BM_LocatorSetPickFloor(benchmark::State& state)
{
    Level level;
    // Creature 0 stands at the origin of the grid, the same creature that Pick uses, so both
    // measure from one place.
    const float* from = level.characters[0]->position;
    for (auto _ : state) {
        float best = 1.0e9f;
        int32_t chosen = -1;
        for (int32_t i = 0; i < kEntries; ++i) {
            const Level::Point& p = level.points[size_t(i)];
            const float dx = p.x - from[0], dy = p.y - from[1], dz = p.z - from[2];
            const float d = dx * dx + dy * dy + dz * dz;
            // The strict comparison keeps the earlier of two equal distances. From x = 0, z = 0,
            // Post7 at x = -2 and Post8 at x = 2 both lie at 4 + 1600 = 1604 when the heights
            // agree, and index 7 wins.
            if (level.set->members[size_t(i)].mark == kAILocatorFree && d < best)
                best = d, chosen = i;
        }
        benchmark::DoNotOptimize(chosen);
        level.FreeAll();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_LocatorSetPickFloor);

// Every creature walks to a locator it never reaches: one move request each per frame.
void BM_FrameOfGoToLocator(benchmark::State& state)
{
    Level level;
    AIScriptHandler row = Row("GoToLocator");
    std::vector<Words> words;
    // Name and value are two separate words here. The vector may reallocate while it grows, which
    // is harmless because the moved Words keep their string buffers.
    for (int32_t i = 0; i < kCreatures; ++i)
        words.emplace_back(std::vector<std::string>{"name", "Post" + std::to_string(i)});
    // Starts each creature's action once outside the timing, so the loop measures only the
    // repeated calls with first = 0.
    for (int32_t i = 0; i < kCreatures; ++i)
        level.Call(row, level.characters[size_t(i)], words[size_t(i)], 1);
    for (auto _ : state)
        for (int32_t i = 0; i < kCreatures; ++i)
            benchmark::DoNotOptimize(level.Call(row, level.characters[size_t(i)], words[size_t(i)], 0));
    state.SetItemsProcessed(int64_t(state.iterations()) * kCreatures);
    state.counters["ordered"] = Ordered(level.characters);
}
BENCHMARK(BM_FrameOfGoToLocator);

// Half the creatures attack, half engage, each against the creature of the
// next row; the first eight stand in the player slots, so every goodie's
// shot is tested against them.
void BM_FrameOfFighting(benchmark::State& state)
{
    Level level;
    AIScriptHandler attack = Row("AttackOpponent"), engage = Row("EngageOpponent");
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        PlayerSlots[i] = level.characters[size_t(i)];
    // Flipping bit 3 changes the row and keeps the column: 3 pairs with 11 and 20 with 28. The
    // pairs are mutual, and the index stays in range as long as kCreatures is a multiple of 16.
    for (int32_t i = 0; i < kCreatures; ++i)
        level.characters[size_t(i)]->ai.creature.opponent =
            &level.characters[size_t(i ^ 8)]->ai.creature; // the one in the next row, 3 units away
    // The opponents' distance of 3 lies outside the attackers' goalrange of 1.0 and inside the
    // engagers' 6.0, so the two halves start on different sides of their range.
    Words attackWords({"goalrange=1.0"}), engageWords({"goalrange=6.0"});
    // Even creatures attack and odd ones engage. Since i ^ 8 has the same parity as i, attackers
    // face attackers and engagers face engagers. As above, the starting calls stay out of the
    // timing.
    for (int32_t i = 0; i < kCreatures; ++i)
        level.Call(i % 2 ? engage : attack, level.characters[size_t(i)], i % 2 ? engageWords : attackWords, 1);
    uint32_t presses = 0;
    for (auto _ : state)
        for (int32_t i = 0; i < kCreatures; ++i)
            benchmark::DoNotOptimize(
                level.Call(i % 2 ? engage : attack, level.characters[size_t(i)], i % 2 ? engageWords : attackWords, 0));
    // Read once after the loop, so it shows how many pads hold a request at the end, not a total
    // over the frames.
    for (CharacterInstance* c : level.characters)
        presses += c->typeBlock.control->requested ? 1u : 0u;
    state.SetItemsProcessed(int64_t(state.iterations()) * kCreatures);
    state.counters["ordered"] = Ordered(level.characters);
    state.counters["pressing"] = double(presses);
}
BENCHMARK(BM_FrameOfFighting);

// The floor: the move request alone, once per creature.
void BM_FrameOfMoveRequestsFloor(benchmark::State& state)
{
    Level level;
    for (auto _ : state)
        for (CharacterInstance* c : level.characters)
            AIGame_MoveTo(&c->ai.creature, c->position, 1, 0.0f, 1.0f);
    benchmark::DoNotOptimize(level.scripts[0].orderTarget);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCreatures);
}
BENCHMARK(BM_FrameOfMoveRequestsFloor);

// 64 missiles in flight, steering at targets after their first half second.
void BM_GuidedMissiles64(benchmark::State& state)
{
    // This benchmark builds no Level, so it has to set the frame time itself.
    Game_FrameTime = 1.0f / 60.0f;
    // The missiles hold pointers into this vector, so it must not grow once they are assigned.
    std::vector<CharacterInstance> targets(4);
    for (size_t i = 0; i < targets.size(); ++i)
        targets[i].centre[0] = float(i) * 10.0f, targets[i].centre[2] = 20.0f;
    std::vector<AIGameMissile> missiles(kCreatures);
    for (int32_t i = 0; i < kCreatures; ++i) {
        AIGameMissile& m = missiles[size_t(i)];
        // Staggers the ages from 0.6 to 1.23, all past the first half second, so the missiles
        // don't reach the reset below together.
        m.age = 0.6f + 0.01f * float(i);
        // 64 steps of 1024 cover the 65,536 values of a 16-bit angle evenly; the last missile gets
        // 64,512 and nothing wraps.
        m.yaw = uint16_t(i * 1024);
        m.pitch = uint16_t(i * 64);
        m.target = &targets[size_t(i) % targets.size()];
    }
    for (auto _ : state) {
        for (AIGameMissile& m : missiles) {
            AIGameMissile_Update(&m, Game_FrameTime);
            if (m.age > 7.5f)
                m.age = 0.6f; // kept steering, never spinning out
        }
        benchmark::DoNotOptimize(missiles.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCreatures);
}
BENCHMARK(BM_GuidedMissiles64);

// A real scene of 1,024 dynamic boxes on a 32 x 32 grid round the creature.
struct BodyField {
    // Equals the 32 x 32 grid and also the capacity of the list in the floor benchmark, so all
    // three numbers have to change together.
    static constexpr int32_t kBodies = 1024;
    BodyField()
    {
        keptWorld = gCurrentWorld;
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(4096);
        for (int32_t i = 0; i < kBodies; ++i) {
            KineMatrix m = KineIdentity();
            // One unit between neighbours, x and z each from -16 to 15: body 33 stands at x = -15,
            // z = -15.
            m.row[3] = KineVec(float(i % 32) - 16.0f, 0.5f, float(i / 32) - 16.0f, 1.0f);
            RigidBody* b = kinetest::MakeBoxBody(KineVec(0.25f, 0.25f, 0.25f, 0), m, 1.0f);
            // Every fifth body is a crate, 205 of the 1,024, so the bodies carry two different
            // names.
            b->name = (i % 5 == 0) ? "crate" : "rock";
            scene->AddEntity(b);
            bodies.push_back(b);
        }
        world.physicsScene = scene;
        gCurrentWorld = &world;
    }
    // Gives the old world back first, so the global no longer leads to this scene, then takes each
    // body out before deleting it. The scene goes last because RemoveEntity still needs it.
    ~BodyField()
    {
        gCurrentWorld = keptWorld;
        for (RigidBody* b : bodies) {
            scene->RemoveEntity(b);
            delete b;
        }
        delete scene;
    }
    WorldInfo* keptWorld = nullptr;
    WorldInfo world;
    KineScene* scene = nullptr;
    std::vector<RigidBody*> bodies;
};

void BM_SuckPhysicsObjects1024(benchmark::State& state)
{
    BodyField field;
    Level level;
    AIScriptHandler row = Row("SuckPhysicsObjects");
    CharacterInstance* self = level.characters[0];
    self->position[0] = self->position[1] = self->position[2] = 0.0f;
    Words w({"range=64", "yoffset=1"}); // the bodies within 8 units
    for (auto _ : state)
        benchmark::DoNotOptimize(level.Call(row, self, w, 1));
    state.SetItemsProcessed(int64_t(state.iterations()));
    int32_t pulled = 0;
    // Counts the bodies left with an upward velocity. The benchmark doesn't step the physics, so
    // the speeds read here come from the calls of the row. Bodies without a state are skipped and
    // count as not pulled.
    for (RigidBody* b : field.bodies)
        pulled += (b->state && b->state->velocity.y > 0.0f) ? 1 : 0;
    state.counters["pulled"] = pulled;
}
BENCHMARK(BM_SuckPhysicsObjects1024)->Unit(benchmark::kMicrosecond);

// The floor: listing the same scene's bodies alone.
void BM_KineSceneGetBodies1024Floor(benchmark::State& state)
{
    BodyField field;
    for (auto _ : state) {
        // Declared inside the loop so that each listing begins with an empty list.
        KineLocalList<Entity, 1024> list;
        field.scene->GetBodies(list);
        benchmark::DoNotOptimize(list.count);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_KineSceneGetBodies1024Floor)->Unit(benchmark::kMicrosecond);

// Eight commands on a graph with one target box: the box switches, effect
// switches, a sock switch and the take-over lock.
const std::vector<std::vector<std::string>> kCommands = {
    {"TurnOnFlowBox", "name=gate", "Complete"}, {"ForceBoxReProcess", "name=gate"},
    {"ActivateEffect", "switch_id=3"},          {"ActivateEffect", "switch_id=4", "FALSE"},
    {"EnableSock", "ix=3"},                     {"EnableSock", "ix=3", "FALSE"},
    {"canReleaseTakeOver", "TRUE"},             {"TurnOnFlowBox", "name=gate", "FALSE"},
};

// The size + 1 takes the terminating zero along. The result is a new[] array, because argv needs
// writable char pointers that don't depend on kCommands.
char* Copy(const std::string& s)
{
    char* c = new char[s.size() + 1];
    std::memcpy(c, s.c_str(), s.size() + 1);
    return c;
}

struct ActionBoxGraph {
    ActionBoxGraph()
    {
        // The table has to be set before GIZFLOW_FindAction is called below, since the names are
        // looked up while the graph is built.
        GIZFLOW_SetActionTable(AIGame_FlowBoxActionTable);
        // The target that the name=gate commands refer to; it has to be in the same flow as the
        // action box.
        auto* gate = new FLOWBOX;
        gate->name = GizmoFlow_CopyText("gate");
        flow.boxes.Append(gate);
        box = new FLOWBOX;
        box->name = GizmoFlow_CopyText("fire");
        box->kind = kFlowBoxAction;
        // Null until the first action exists. That one becomes the payload of the box, and each
        // later one is written through the previous action's next, so the list keeps the order of
        // kCommands.
        GIZACTION** tail = nullptr;
        for (const std::vector<std::string>& c : kCommands) {
            auto* a = new GIZACTION;
            a->action = GIZFLOW_FindAction(c[0].c_str());
            // The command name isn't an argument: ActivateEffect with switch_id=4 and FALSE has
            // argc = 2, and argv[0] is switch_id=4.
            a->argc = int32_t(c.size() - 1);
            a->argv = new char*[c.size() - 1];
            for (size_t k = 1; k < c.size(); ++k)
                a->argv[k - 1] = Copy(c[k]);
            if (!tail)
                box->payload = a;
            else
                *tail = a;
            tail = &a->next;
        }
        flow.boxes.Append(box);
    }
    // Takes the action table out again, so a later user of flows has to set its own.
    ~ActionBoxGraph() { GIZFLOW_SetActionTable(nullptr); }
    GIZFLOW flow;
    FLOWBOX* box = nullptr;
};

void BM_ActionBoxOfEightThroughTheFlow(benchmark::State& state)
{
    ActionBoxGraph g;
    uint8_t counter = 0;
    for (auto _ : state) {
        // Set again before every call, so each iteration hands over a box that is pending,
        // whatever the previous one did to the flag.
        g.box->flags |= kFlowPending;
        // The counter is increased before use, so successive calls see different values; as a
        // uint8_t it goes from 255 back to 0.
        GIZFLOW_ProcessBox(&g.flow, g.box, ++counter);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCommands.size()));
}
BENCHMARK(BM_ActionBoxOfEightThroughTheFlow);

// The floor: the same eight handlers called directly with the same words.
void BM_ActionBoxOfEightDirectFloor(benchmark::State& state)
{
    ActionBoxGraph g;
    std::vector<GIZACTION*> actions;
    // The payload is held as a base pointer, hence the cast; a payload of another type would give
    // null and an empty vector. Collecting the actions beforehand keeps the walk along next out of
    // the timing.
    for (auto* a = dynamic_cast<GIZACTION*>(g.box->payload); a; a = a->next)
        actions.push_back(a);
    for (auto _ : state)
        for (GIZACTION* a : actions)
            a->action->handler(&g.flow, g.box, a->argv, a->argc);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCommands.size()));
}
BENCHMARK(BM_ActionBoxOfEightDirectFloor);

} // namespace
