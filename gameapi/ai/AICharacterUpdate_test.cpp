/*
 * Drives the character update, the path tasks and the brain against a fake character, a recording
 * script runner and small floors of unit cells. The fixture puts its own functions into the global
 * hooks, registers one brain with one manager and puts the hooks back afterwards. Some tests go
 * through the fixture's Update, which runs AICharacter_Update for the whole frame; others call a
 * task or Brain_Update directly to look at one step. Searches run only when a test calls the
 * manager's Update or QueryList_Run, so a queued request stays queued until then.
 */
#include "gameapi/ai/AICharacterUpdate.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AITasks.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/ai/ObjectSteering.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/rytimer.h"

#include "gameapi/ai/ConvexCells_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using ai::test::SquareCell;

// The game's character as the update reads it.
struct FakeCharacter {
    AICharacterState state{};
};

// The whole state is copied out at each call, so a test changes character.state between updates
// and the next update sees it.
int32_t ReadFake(void* character, AICharacterState* out)
{
    *out = static_cast<FakeCharacter*>(character)->state;
    return 1;
}

// The script runner's recorder: which instance ran with which frame time.
std::vector<std::pair<AIScriptInstance*, float>>* gRuns = nullptr;
void RecordRun(AISystem*, void*, AICreature*, AIScriptInstance* instance, float frameTime, int32_t)
{
    // gRuns is null outside the fixture's life, and a run is then dropped.
    if (gRuns)
        gRuns->push_back({instance, frameTime});
}

// Cells of unit size on the grid points listed, neighbours joined both ways.
class Floor {
public:
    // All cells must exist before the first Join, which looks both ends up in the map. Each cell
    // joins its four neighbours itself, so a neighbouring pair gets two edges, one owned by either
    // cell, and a missing neighbour is passed over.
    Floor(AIManager* manager, const std::vector<std::pair<int, int>>& cells)
    {
        // The manager's list takes the graph and deletes it, with its nodes and edges, when the
        // manager goes; the Floor only borrows it.
        graph = new ConvexGraph;
        manager->graphs.Append(graph);
        for (auto [x, z] : cells) {
            ConvexNode* n = SquareCell(float(x), float(z), 1);
            graph->AddNode(n);
            at[{x, z}] = n;
        }
        for (auto [x, z] : cells) {
            Join(x, z, x + 1, z);
            Join(x, z, x - 1, z);
            Join(x, z, x, z + 1);
            Join(x, z, x, z - 1);
        }
    }
    // The count is asked first because operator[] would add a null cell for a point that is not on
    // the floor.
    ConvexNode* At(int x, int z) { return at.count({x, z}) ? at[{x, z}] : nullptr; }
    ConvexGraph* graph;

private:
    // Adds the one-way edge out of the first cell, laid on the grid line the two cells share. From
    // (0, 0) to (1, 0) it stands at x = 1 and runs from z = 0 to z = 1; the edge back runs from z
    // = 1 to z = 0.
    void Join(int x0, int z0, int x1, int z1)
    {
        ConvexNode* from = At(x0, z0);
        ConvexNode* to = At(x1, z1);
        if (!from || !to)
            return;
        ConvexEdge* e = new ConvexEdge;
        if (x0 != x1) {
            const float sx = float(std::max(x0, x1));
            e->min[0] = e->max[0] = sx;
            // The owner lies on the side of (max - min) x up.
            e->min[2] = float(x1 > x0 ? z0 : z0 + 1);
            e->max[2] = float(x1 > x0 ? z0 + 1 : z0);
        } else {
            const float sz = float(std::max(z0, z1));
            e->min[2] = e->max[2] = sz;
            // The same side rule along z: from (0, 0) to (0, 1) the edge at z = 1 runs from x = 1
            // to x = 0, which puts its owner on the lower side.
            e->min[0] = float(z1 > z0 ? x0 + 1 : x0);
            e->max[0] = float(z1 > z0 ? x0 : x0 + 1);
        }
        e->destination = to;
        from->AddEdge(e);
    }
    std::map<std::pair<int, int>, ConvexNode*> at;
};

// The manager is declared before the other members and so is destroyed after them; TearDown has
// deleted the brain registered with it by then.
class CharacterUpdate : public ::testing::Test {
protected:
    // The hooks are saved before they are replaced, and the creature has its AI block and script
    // instance before the brain is made for it.
    void SetUp() override
    {
        RyTimerInit();
        saved = gAICharacterHooks;
        savedRun = gAIScriptRun;
        savedScene = gAIPhysicsSceneOf;
        gAICharacterHooks.read = ReadFake;
        gAIScriptRun = RecordRun;
        gRuns = &runs;
        system.levelData = &manager;
        creature.ai = &ai;
        creature.scriptInstance = &instance;
        instance.script = &script;
        Brain_Create(&creature);
        Brain_Register(creature.brain, &manager);
        character.state.brain = creature.brain;
        character.state.onGround = 1;
        character.state.radius = 0.25f;
        // The goal clamp length is fixed by the first brain that needs it and outlives a test, so
        // it is reset on both sides to keep the tests independent of their order.
        Task_ResetGoalClamp();
    }
    void TearDown() override
    {
        delete creature.brain;
        gAICharacterHooks = saved;
        gAIScriptRun = savedRun;
        gAIPhysicsSceneOf = savedScene;
        gRuns = nullptr;
        Task_ResetGoalClamp();
    }
    void Update(float dt, int32_t active = 1) { AICharacter_Update(&system, &character, &creature, 0, dt, active); }

    AIManager manager;
    AISystem system{};
    AICreatureAI ai{};
    AICreature creature{};
    AIScript script{};
    AIScriptInstance instance{};
    FakeCharacter character;
    std::vector<std::pair<AIScriptInstance*, float>> runs;
    AICharacterHooks saved;
    AIScriptRunFn savedRun;
    KineScene* (*savedScene)(AIManager*);
};

} // namespace

// The script has no states here, so the lookup of "Initialise" finds nothing: the mark is set all
// the same, and the single run is the ordinary one with the frame's time.
TEST_F(CharacterUpdate, TheFirstUpdateMarksTheCharacterAndRunsItsScript)
{
    Update(0.1f);
    EXPECT_NE(creature.aiFlags & kAIInitialised, 0u) << "no Initialise state: still marked";
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, &instance);
    EXPECT_FLOAT_EQ(runs[0].second, 0.1f);

    // The override runs in place of the character's own instance.
    AIScriptInstance other{};
    other.script = &script;
    creature.scriptOverride = &other;
    Update(0.1f);
    EXPECT_EQ(runs.back().first, &other);
}

namespace {

std::vector<std::string>* gEntered = nullptr;
// Hands out the address of gEntered as the previous state. It serves only as a token that Reenter
// can recognise.
int32_t EnterInitialise(AIScriptInstance*, const char* name, void** previous)
{
    gEntered->push_back(name);
    *previous = &gEntered;
    return 1;
}
// "back" is recorded only when the update returns the very pointer it was given as the previous
// state.
void Reenter(AIScriptInstance*, void* state)
{
    gEntered->push_back(state == &gEntered ? "back" : "elsewhere");
}

} // namespace

// Three runs are expected from two updates: the first update runs the entered state with time 0,
// goes back to the previous state and runs again with 0.1, and the second update adds one ordinary
// run.
TEST_F(CharacterUpdate, AnInitialiseStateRunsOnceWithNoTime)
{
    std::vector<std::string> entered;
    gEntered = &entered;
    AIScriptEnterNamedFn enter = gAIScriptEnterNamed;
    AIScriptReenterFn reenter = gAIScriptReenter;
    gAIScriptEnterNamed = EnterInitialise;
    gAIScriptReenter = Reenter;
    Update(0.1f);
    Update(0.1f);
    gAIScriptEnterNamed = enter;
    gAIScriptReenter = reenter;
    gEntered = nullptr;
    EXPECT_EQ(entered, (std::vector<std::string>{"Initialise", "back"}));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FLOAT_EQ(runs[0].second, 0.0f);
    EXPECT_FLOAT_EQ(runs[1].second, 0.1f);
}

// The arrival radius is the sum of the target's and the goal's, 1.0 + 0.5 = 1.5, while the body
// radius comes from the character's state.
TEST_F(CharacterUpdate, AGoalHandsItsRadiiToTheBrain)
{
    creature.aiFlags |= 1;
    creature.goalPoint[2] = 5.0f;
    creature.targetRadius = 1.0f;
    creature.goalRadius = 0.5f;
    Update(0.1f);
    Brain* b = creature.brain;
    EXPECT_FLOAT_EQ(b->arrivalRadius, 1.5f);
    EXPECT_FLOAT_EQ(b->moveTarget[2], 5.0f);
    EXPECT_FLOAT_EQ(b->bodyRadius, 0.25f);
    EXPECT_NE(b->flags & kBrainActive, 0u);
    EXPECT_EQ(creature.aiFlags & kAIGoalModeMask, 0u) << "the goal lives one frame";
}

// With the character at the origin a steer point 3 away is cut to the move radius of 1, and one
// 0.8 away is kept. If the height of 2 counted, the first length would be about 3.6 and the x
// result about 0.83.
TEST_F(CharacterUpdate, TheMovePointStopsAtTheMoveRadius)
{
    creature.moveRadius = 1.0f;
    struct Case {
        float distance;
        float expected;
    } cases[] = {{3.0f, 1.0f}, {0.8f, 0.8f}};
    for (const Case& c : cases) {
        creature.steerPosition[0] = c.distance;
        creature.steerPosition[1] = 2.0f; // horizontal: the height does not count
        Update(0.1f, 0);
        EXPECT_FLOAT_EQ(creature.movePoint[0], c.expected) << c.distance;
    }
}

// The two-bit field at bit 9 holds 1 here, one of the suspended values. The steer point falls on
// the character's own position, so there is nowhere left to walk to.
TEST_F(CharacterUpdate, SuspendedCharactersDeactivateTheirBrains)
{
    Brain* b = creature.brain;
    const uint32_t follow = 1;
    Brain_SetMode(b, &follow);
    character.state.flags = 1u << 9;
    character.state.position[0] = 4.0f;
    creature.aiFlags |= kAIPathBlocked;
    Update(0.1f);
    EXPECT_EQ(b->flags & kBrainActive, 0u);
    EXPECT_EQ(b->root.subTasks.count, 0);
    EXPECT_FLOAT_EQ(creature.steerPosition[0], 4.0f);
    EXPECT_EQ(creature.aiFlags & kAIPathBlocked, 0u);
    EXPECT_TRUE(runs.empty()) << "no script while suspended";
}

TEST_F(CharacterUpdate, PathTasksAtTheEdgesOfTheGraph)
{
    Brain* b = creature.brain;
    const float dt = 0.1f;
    // No node anywhere: returning keeps running and leaves the direction.
    Task_ReturnToGraph back;
    b->desired[0] = 0.25f;
    EXPECT_EQ(back.Update(b, &dt), uint32_t(kTaskRunning));
    EXPECT_FLOAT_EQ(b->desired[0], 0.25f);
    // No current node: path generation finishes without a request.
    Task_GeneratePath generate;
    EXPECT_EQ(generate.Update(b, &dt), uint32_t(kTaskDone));
    EXPECT_EQ(b->route, nullptr);
    EXPECT_EQ(manager.queries[1].count, 0u);

    // The floor is added only now, because the checks above need a manager without a single graph.
    Floor floor(&manager, {{0, 0}, {1, 0}});
    AIWorld_SetUpGraph(&manager);
    const float off[3] = {3.5f, 0, 0.5f};
    b->SetPosition(off);
    EXPECT_EQ(back.Update(b, &dt), uint32_t(kTaskRunning));
    EXPECT_LT(b->desired[0], 0.0f) << "towards the nearest node";
    EXPECT_EQ(b->speedLevel, 4u);
    b->currentNode = floor.At(1, 0);
    EXPECT_EQ(back.Update(b, &dt), uint32_t(kTaskDone)) << "already in a node";

    // A goal off the graph moves into the nearest node, by at most the clamp
    // length the first brain fixed (twice its radius).
    for (float radius : {0.1f, 0.5f}) {
        b->bodyRadius = radius;
        b->targetNode = nullptr;
        b->moveTarget[0] = 5.0f, b->moveTarget[2] = 0.5f;
        const float in[3] = {0.5f, 0, 0.5f};
        b->SetPosition(in);
        b->currentNode = floor.At(0, 0);
        Task_GeneratePath path;
        path.Update(b, &dt);
        EXPECT_EQ(b->targetNode, floor.At(1, 0));
        // Cell (1, 0) ends at x = 2 and the goal lies beyond it at 5. The first brain's radius of
        // 0.1 fixes the clamp at 0.2, giving 1.8; the second pass, with radius 0.5, still gets
        // 1.8, since the length is not worked out again.
        EXPECT_NEAR(b->moveTarget[0], 1.8f, 1e-4f) << radius;
        EXPECT_FLOAT_EQ(b->arrivalRadius, 4.0f * radius);
        // Without its route the next pass starts from nothing, like the first.
        delete b->route;
        b->route = nullptr;
    }
}

namespace {

KineScene* gTestScene = nullptr;
KineScene* TestScene(AIManager*)
{
    return gTestScene;
}

} // namespace

// Runs the whole chain, frame by frame: the goal, the search, the route, the steering round a body
// and a simple walk towards the move point.
TEST_F(CharacterUpdate, ABrainFollowsThroughThreeDoorwaysRoundABox)
{
    // Four rooms of 3 x 5 cells; the walls between them at x = 3, 7 and 11
    // open in doorways three cells wide (z 1 to 4).
    std::vector<std::pair<int, int>> cells;
    for (int x = 0; x < 15; ++x)
        for (int z = 0; z < 5; ++z)
            if (x % 4 != 3 || (z >= 1 && z <= 3))
                cells.push_back({x, z});
    Floor floor(&manager, cells);
    AIWorld_SetUpGraph(&manager);

    // A crate in the middle doorway, in a real physics scene.
    KineScene scene(256);
    gTestScene = &scene;
    gAIPhysicsSceneOf = TestScene;
    RigidBody* crate = new RigidBody(MOTION_FIXED);
    // The box reaches 0.3 each way from its centre, so it covers z 2.2 to 2.8 of a doorway open
    // from 1 to 4 and leaves 1.2 units on either side for a walker of radius 0.25.
    crate->SetGeom(new BoxGeom(KineVec(0.3f, 0.5f, 0.3f)));
    crate->SetPosition(KineVec(7.5f, 0.5f, 2.5f));
    scene.AddEntity(crate);

    Brain* b = creature.brain;
    b->probeRaise = 0.5f;
    const uint32_t follow = 1;
    Brain_SetMode(b, &follow);
    float* p = character.state.position;
    p[0] = 1.5f, p[2] = 2.4f;
    const float goal[3] = {13.5f, 0.0f, 2.5f};
    creature.moveRadius = 0.5f;

    const float dt = 1.0f / 30.0f;
    float nearestToCrate = 1e9f;
    bool steered = false, ran = false;
    int frame = 0;
    for (; frame < 900; ++frame) {
        // The goal is handed over again in each pass because the update clears the goal mode at
        // the end of a frame.
        creature.aiFlags |= 1;
        std::memcpy(creature.goalPoint, goal, sizeof goal);
        creature.targetRadius = 0.25f;
        creature.goalRadius = 0.0f;
        ThingProcessData tick;
        tick.frameTime = dt;
        // The manager goes first: a search queued by the character in one frame is run here in the
        // next, before the character looks for its result.
        manager.Update(&tick, nullptr, 0);
        Update(dt);
        if (b->steering && b->steering->side != kSideNone)
            steered = true;
        ran |= creature.gait == 0 && b->speedLevel == 4;
        // The locomotion: walk towards the move point at 3 units a second.
        float v[3] = {creature.movePoint[0] - p[0], 0.0f, creature.movePoint[2] - p[2]};
        const float l = std::sqrt(v[0] * v[0] + v[2] * v[2]);
        // At 30 frames a second the step is at most 0.1 and stops at the move point instead of
        // passing it. Twelve units therefore take about 120 frames, which is why fewer than 100
        // would mean a jump.
        const float stepLength = std::min(l, 3.0f * dt);
        if (l > 0.0f)
            p[0] += v[0] / l * stepLength, p[2] += v[2] / l * stepLength;
        // The distance from the walker's centre to the crate's square in the ground plane, which
        // is 0 once inside. At (7.5, 3.0) the parts are 0 and 0.2.
        const float cx = std::max(0.0f, std::fabs(p[0] - 7.5f) - 0.3f), cz = std::max(0.0f, std::fabs(p[2] - 2.5f) - 0.3f);
        nearestToCrate = std::min(nearestToCrate, std::sqrt(cx * cx + cz * cz));
        const float dx = p[0] - goal[0], dz = p[2] - goal[2];
        // Being near enough does not end the walk by itself; the brain must also have dropped to
        // speed level 1.
        if (std::sqrt(dx * dx + dz * dz) <= b->arrivalRadius && b->speedLevel == 1)
            break;
    }
    EXPECT_LT(frame, 900) << "arrived at " << p[0] << ", " << p[2];
    const float dx = p[0] - goal[0], dz = p[2] - goal[2];
    EXPECT_LE(std::sqrt(dx * dx + dz * dz), b->arrivalRadius);
    EXPECT_TRUE(steered) << "the crate was steered round";
    EXPECT_GT(nearestToCrate, 0.0f) << "never walked into the crate";
    EXPECT_TRUE(ran);
    EXPECT_GT(frame, 100) << "twelve units at three a second";
    EXPECT_GE(manager.routes.count, 1u) << "the route came from a search";

    // The scene is a local and ends before TearDown deletes the brain, so the steering made
    // against it goes first.
    delete b->steering;
    b->steering = nullptr;
    scene.RemoveEntity(crate);
    delete crate;
    gTestScene = nullptr;
}

// The inner block ends the manager while the brain is alive. The manager must clear the brain's
// list, behaviour and route pointers, or the later delete of the brain would follow them into
// freed memory.
TEST(BrainsAndTheirManager, AManagerGoingFirstLeavesItsBrainsSafe)
{
    AICreatureAI ai{};
    AICreature creature{};
    creature.ai = &ai;
    Brain* b = Brain_Create(&creature);
    {
        AIManager manager;
        ConvexNode* from = ai::test::SquareCell(0, 0, 1);
        ConvexNode* to = ai::test::SquareCell(4, 0, 1);
        ConvexGraph* graph = new ConvexGraph;
        manager.graphs.Append(graph);
        graph->AddNode(from);
        graph->AddNode(to);
        ConvexEdge* e = new ConvexEdge;
        e->min[0] = e->max[0] = 1.0f;
        e->max[2] = 1.0f;
        e->destination = to;
        from->AddEdge(e);
        AIWorld_SetUpGraph(&manager);
        Brain_Register(b, &manager);
        const uint32_t wander = 4;
        Brain_SetBehaviour(&manager, &b->behaviour, &wander);
        AIRoute_CreateForBrain(b);
        // A request left queued: the route owns the query.
        const float start[3] = {0.5f, 0, 0.5f}, goal[3] = {4.5f, 0, 0.5f};
        EXPECT_EQ(b->route->RequestPath(b, start, goal, 0.1f, 0, from, to, &b->zoneMask), kRouteQueued);
    }
    EXPECT_EQ(b->brainList, nullptr);
    EXPECT_EQ(b->behaviour, nullptr);
    EXPECT_EQ(b->route, nullptr);
    delete b;
}

// The steps are one second long: the first six updates wait, and the seventh gives the edge up.
// The starting cost of 10 shows that 100 is added to the cost, not put in its place.
TEST_F(CharacterUpdate, WaitingAtAClosedEdgeGivesItUpAfterSixSeconds)
{
    Floor floor(&manager, {{0, 0}, {1, 0}});
    AIWorld_SetUpGraph(&manager);
    Brain* b = creature.brain;
    b->currentNode = floor.At(0, 0);
    ConvexEdge* door = floor.At(0, 0)->edges.First();
    ASSERT_NE(door, nullptr);
    door->SetCost(10);
    door->required |= kEdgeFlagBlock;
    AIRoute_CreateForBrain(b);
    AIRoutePoint* p = new AIRoutePoint;
    p->item = door;
    p->position[0] = 1.0f, p->position[2] = 0.5f;
    b->route->AppendPoint(p);
    b->route->current = p;
    const float dt = 1.0f;
    for (int second = 1; second <= 6; ++second) {
        Brain_Update(b, &dt);
        EXPECT_NE(b->status & kBrainWaitingClosed, 0u) << second;
        EXPECT_EQ(b->route->count, 1) << second;
    }
    Brain_Update(b, &dt);
    EXPECT_FLOAT_EQ(door->GetCost(), 110.0f) << "given up: the edge costs 100 more";
    EXPECT_EQ(b->route->count, 0);
    EXPECT_EQ(b->status & kBrainStuck, 0u);
    // A null edge takes every raise back, so the door costs 10 again.
    AIManager_RestoreEdgeCosts(&manager, nullptr);
}

TEST_F(CharacterUpdate, AnUnbrokenRouteToTheGoalIsKept)
{
    Floor floor(&manager, {{0, 0}, {1, 0}, {2, 0}});
    AIWorld_SetUpGraph(&manager);
    Brain* b = creature.brain;
    b->currentNode = floor.At(0, 0);
    b->targetNode = floor.At(2, 0);
    const float start[3] = {0.5f, 0, 0.5f};
    b->SetPosition(start);
    b->moveTarget[0] = 2.5f, b->moveTarget[2] = 0.5f;
    const float dt = 0.1f;
    Task_GeneratePath path;
    uint32_t r = kTaskRunning;
    for (int frame = 0; frame < 20 && r == kTaskRunning; ++frame) {
        r = path.Update(b, &dt);
        // No manager update runs in this test, so the queued search is worked off by hand after
        // each call of the task.
        QueryList_Run(&manager, manager.searchBudget);
    }
    ASSERT_EQ(r, uint32_t(kTaskDone));
    // Three cells in a row are crossed by two edges, which makes two route points.
    ASSERT_EQ(b->route->count, 2);
    AIRoutePoint* first = b->route->head;
    EXPECT_EQ(path.Update(b, &dt), uint32_t(kTaskDone));
    EXPECT_EQ(b->route->head, first) << "kept";
    EXPECT_EQ(manager.queries[1].count, 0u) << "no new search";
    // Past 2.5 s away from the route's node it is asked for again.
    while (RouteCacheEntry* e = manager.routes.First())
        RouteCacheEntry_Release(&manager.routes, e);
    b->timers[kTimerRoute] = 3.0f;
    path.Update(b, &dt);
    EXPECT_EQ(manager.queries[1].count, 1u);
}

// The frame's hold step runs on the game's hold hook: while the game drives
// a link's crossing the brain holds and its route point moves over the link;
// without the game a reached link without flags is passed the same way and a
// flagged one is left to the game.
TEST_F(CharacterUpdate, TheHoldHookHoldsTheBrainWhileTheGameDrivesALink)
{
    const AIBrainHooks kept = gAIBrainHooks;
    // Static, so that the lambda needs no capture and can still become a plain function pointer.
    static int32_t driving = 0;
    gAIBrainHooks = AIBrainHooks{};
    gAIBrainHooks.hold = [](AIManager*, AICreature*) { return driving; };
    Floor floor(&manager, {{0, 0}, {1, 0}});
    AIWorld_SetUpGraph(&manager);
    Brain* b = creature.brain;
    b->currentNode = floor.At(0, 0);
    b->matrix[12] = 0.5f, b->matrix[13] = 0.0f, b->matrix[14] = 0.5f;
    ConvexLink link;
    link.min[0] = 0.5f, link.min[2] = 0.5f;
    link.max[0] = 1.5f, link.max[2] = 0.5f;
    link.destRadius = 0.3f;
    link.destination = floor.At(1, 0);
    AIRoute_CreateForBrain(b);
    AIRoutePoint* p = new AIRoutePoint;
    p->item = &link;
    b->route->AppendPoint(p);
    b->route->current = p;
    // Each case moves the route point, so this puts it back at the link's start with its first
    // radius before the next one.
    auto at = [&](uint32_t flags) {
        link.required = flags;
        p->position[0] = 0.5f, p->position[1] = 0.0f, p->position[2] = 0.5f;
        p->radius = 0.5f;
    };
    const float dt = 1.0f / 30.0f;

    driving = 1;
    at(0);
    Brain_Update(b, &dt);
    EXPECT_NE(b->status & kBrainHolding, 0u);
    EXPECT_FLOAT_EQ(p->position[0], 1.5f) << "moved to the link's far end";
    EXPECT_FLOAT_EQ(p->radius, 0.3f);

    driving = 0;
    at(0);
    Brain_Update(b, &dt);
    EXPECT_EQ(b->status & kBrainHolding, 0u);
    EXPECT_FLOAT_EQ(p->position[0], 1.5f) << "a reached plain link is passed";

    at(kEdgeFlagBlock);
    Brain_Update(b, &dt);
    EXPECT_EQ(b->status & kBrainHolding, 0u);
    EXPECT_FLOAT_EQ(p->position[0], 0.5f) << "a flagged link is the game's to cross";
    // The route point names the link, a local of this test, and the brain with its route lives on
    // until TearDown.
    b->route->ClearPoints();
    gAIBrainHooks = kept;
}
