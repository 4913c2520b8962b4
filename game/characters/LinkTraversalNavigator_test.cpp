// The link traversal on a real brain: its route's current point gives the
// link state, the AI framework's brain update runs the installed hooks, and a
// walker on a real physics floor jumps a gap along a jump link.
#include "game/characters/LinkTraversal.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/characters/ActionBlock.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"

#include "game/characters/LinkViewTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/characters/JumpControl.h"
#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/AIScriptMoves.h"
#include "gameapi/ai/AIScriptSplines.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/KineScene.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

float Horizontal(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

// One character with a brain whose route holds a jump link from (0, 0, 0) to
// (3.5, 0, 0) between two graph cells, with the game's own link flags and tables.
class LinkOnBrain : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTables = gLinkTraversalTables;
        savedBits = gLinkFlagBits;
        savedModes = gLinkTraversalModes;
        savedHooks = gAIBrainHooks;
        savedInstances = gCharacterInstances;
        savedCount = gCharacterCount;
        savedFrame = Game_FrameTime;
        savedFlags = gAILinkFlags;
        std::copy(std::begin(gAILinkFlagChoices), std::end(gAILinkFlagChoices), savedChoices);
        AINavLinkFlags_Reset();
        for (const auto& [name, bit] :
             {std::pair<const char*, uint32_t>{"Jump", 1}, {"DoubleJump", 2}, {"BigJump", 4}, {"Climb", 8},
              {"NoDestCheck", 16}, {"JumpNow", 32}, {"DontJumpNow", 64}, {"LedgeMove", 128}, {"Door", 256},
              {"ForGoodies", 512}, {"ForBaddies", 1024}, {"SkarnPowder", 2048}})
            AI_RegisterLinkFlag(name, name, bit);
        LinkTraversal_InstallDovanTables();
        LinkTraversal_InstallBrainHooks();

        Game_FrameTime = 1.0f / 60.0f;
        characters = std::make_unique<CharacterInstance[]>(kCharacterPoolSize);
        gCharacterInstances = characters.get();
        gCharacterCount = 1;
        c = &characters[0];
        c->stateFlags = kCharInUse | kCharActive;
        c->typeBlock.control = &pad;
        c->typeBlock.action.id = -1;
        c->ai.creature.capability = 1; // jumps; the plain bit comes with every mask
        c->topPoint[1] = 1.0f;
        *LinkTraversal_State(c) = LinkTraversalState{};
        LinkTraversal_State(c)->timer = -5.0f;

        brain = new Brain(&c->ai.creature);
        brain->flags = (brain->flags | kBrainActive) & ~kBrainObstacleSteering;
        c->brain = brain;
        AIRoute_CreateForBrain(brain);
        const float root[3] = {0.0f, 0.0f, 0.0f}, dest[3] = {3.5f, 0.0f, 0.0f};
        std::copy(root, root + 3, link.min);
        std::copy(root, root + 3, link.rootPosition);
        std::copy(dest, dest + 3, link.max);
        std::copy(dest, dest + 3, link.destPosition);
        link.rootRadius = 0.5f;
        link.destRadius = 0.5f;
        link.destHeight = 1.0f;
        link.required = 1;
        link.destination = &landingCell;
        point = new AIRoutePoint;
        point->item = &link;
        point->radius = 0.5f;
        brain->route->AppendPoint(point);
        brain->route->current = point;
        brain->currentNode = &takeOffCell;
    }
    void TearDown() override
    {
        *LinkTraversal_State(c) = LinkTraversalState{};
        delete brain;
        gAILinkFlags = savedFlags;
        std::copy(std::begin(savedChoices), std::end(savedChoices), gAILinkFlagChoices);
        gLinkTraversalTables = savedTables;
        gLinkFlagBits = savedBits;
        gLinkTraversalModes = savedModes;
        gAIBrainHooks = savedHooks;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        Game_FrameTime = savedFrame;
    }
    // What the per-character AI update hands the brain each frame.
    void BrainFrame()
    {
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, c->position[0], c->position[1], c->position[2], 1};
        brain->SetMatrix(m);
        brain->status = (brain->status & ~kBrainOnGround) | (c->onGround ? kBrainOnGround : 0);
        brain->currentNode = c->position[0] > 2.0f ? &landingCell : &takeOffCell;
        float dt = Game_FrameTime;
        Brain_Update(brain, &dt);
    }
    bool GameSteers() const { return (brain->status & (kBrainHolding | kBrainOwnControl)) != 0; }
    LinkTraversalState& T() { return *LinkTraversal_State(c); }

    std::unique_ptr<CharacterInstance[]> characters;
    CharacterInstance* c = nullptr;
    GamePadState pad;
    Brain* brain = nullptr;
    ConvexLink link;
    AIRoutePoint* point = nullptr;
    ConvexNode takeOffCell, landingCell;

    LinkTraversalTables savedTables;
    LinkFlagBits savedBits;
    LinkTraversalModes savedModes;
    AIBrainHooks savedHooks;
    CharacterInstance* savedInstances = nullptr;
    int32_t savedCount = 0;
    float savedFrame = 0.0f;
    AILinkFlagRegistry savedFlags;
    AILinkFlagChoice savedChoices[kAILinkChoices + 1];
};

TEST_F(LinkOnBrain, TheRoutesCurrentLinkIsTheLinkStateWithinItsStartCircle)
{
    EXPECT_EQ(Character_GetLinkState(c), point);
    EXPECT_EQ(LinkTraversal_CharacterOf(&c->ai.creature), c);
    AICreature stranger{};
    EXPECT_EQ(LinkTraversal_CharacterOf(&stranger), nullptr);
    AILinkState s;
    ASSERT_TRUE(LinkTraversal_GetLinkState(c, &s));
    EXPECT_EQ(s.link, &link);
    EXPECT_EQ(s.flags, 1u);
    EXPECT_EQ(s.dest[0], 3.5f);
    EXPECT_EQ(s.startRadius, 0.5f);
    EXPECT_EQ(s.height, 1.0f);
    EXPECT_EQ(s.objectBound, 1);
    EXPECT_EQ(s.movingEnd, 0);
    EXPECT_EQ(LinkTraversal_LinkAt(c), &link);
    // Outside the start circle the link's flags read 0 and no link is found there.
    c->position[0] = -0.6f;
    ASSERT_TRUE(LinkTraversal_GetLinkState(c, &s));
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(LinkTraversal_LinkAt(c), nullptr);
    // A plain edge of the graph is no object-bound link; without a route there is no state.
    ConvexEdge edge;
    edge.destination = &landingCell;
    point->item = &edge;
    ASSERT_TRUE(LinkTraversal_GetLinkState(c, &s));
    EXPECT_EQ(s.objectBound, 0);
    brain->currentNode = &landingCell;
    EXPECT_EQ(LinkTraversal_HasArrived(c), 1) << "a plain edge is crossed once the brain is in its destination";
    point->item = &link;
    brain->route->current = nullptr;
    EXPECT_FALSE(LinkTraversal_GetLinkState(c, &s));
    EXPECT_EQ(Character_GetLinkState(c), nullptr);
    c->brain = nullptr;
    EXPECT_EQ(Character_GetLinkState(c), nullptr);
}

TEST_F(LinkOnBrain, TheBrainUpdateRunsTheBeginHookThenTheUpdateHookOverTheLink)
{
    c->onGround = 1;
    c->position[0] = -0.3f;
    // The begin hook steers to the take-off point half a metre along the link.
    BrainFrame();
    ASSERT_TRUE(brain->status & kBrainOwnControl);
    EXPECT_EQ(T().jumpApproach, 1);
    EXPECT_NEAR(brain->desired[0], 0.8f, 1e-5f) << "the steering vector runs from the brain to the take-off point";
    // At the take-off point: ready, then jumping with the take-off mode started.
    c->position[0] = 0.5f;
    BrainFrame();
    EXPECT_EQ(T().jumpApproach, 4);
    BrainFrame();
    EXPECT_EQ(T().jumpApproach, 5);
    EXPECT_TRUE(pad.requested & 64);
    EXPECT_EQ(T().mode, gLinkTraversalModes.takeOff);
    EXPECT_TRUE(brain->status & kBrainStatusTraversing);
    // From now on the update hook holds the brain at the link.
    pad.requested = 0;
    BrainFrame();
    EXPECT_TRUE(brain->status & kBrainHolding);
    EXPECT_TRUE(pad.requested & 64) << "pressing jump until the jump action starts";
    // The free check: a character busy with an action is not free.
    EXPECT_EQ(gAIBrainHooks.controlFree(&c->ai.creature), 1);
    c->typeBlock.action.id = 3;
    EXPECT_EQ(gAIBrainHooks.controlFree(&c->ai.creature), 0);
}

TEST_F(LinkOnBrain, AwayFromAnyLinkTheTraversalTimerStillRunsDown)
{
    ConvexEdge edge;
    edge.destination = &landingCell;
    point->item = &edge;
    point->position[0] = 10.0f;
    T().timer = 1.0f;
    for (int32_t i = 0; i < 6; ++i)
        BrainFrame();
    EXPECT_NEAR(T().timer, 0.9f, 1e-5f);
    EXPECT_FALSE(GameSteers()) << "an unflagged edge is the framework's to walk";
}

TEST_F(LinkOnBrain, ACharacterIsWarpedOverTheLinkOnlyWhenTheCameraLooksAway)
{
    const RYCAMERA savedCamera = ryFrameState.currentCamera;
    const uint32_t savedWidth = ryFrameState.surfaceWidth, savedHeight = ryFrameState.surfaceHeight;
    const float savedAllowance = gAIWarpAllowance;
    ryFrameState.surfaceWidth = 640;
    ryFrameState.surfaceHeight = 480;
    // A camera at (3.5, 1, -10) looking along +z, over the link's landing point.
    ryFrameState.currentCamera = ry::test::CameraAt(3.5f, 1.0f, -10.0f, 0.75f, 0.1f);
    gAIWarpAllowance = 1.0f;

    EXPECT_EQ(LinkTraversal_WarpIfUnseen(c, link.max, nullptr), 0) << "the landing point is in view";
    EXPECT_EQ(c->position[0], 0.0f);
    // Turned round, the camera no longer sees it.
    ryFrameState.currentCamera = ry::test::CameraAt(3.5f, 1.0f, -10.0f, 0.75f, 0.1f, true);
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(c, link.max, nullptr), 1);
    EXPECT_EQ(c->position[0], 3.5f);

    ryFrameState.currentCamera = savedCamera;
    ryFrameState.surfaceWidth = savedWidth;
    ryFrameState.surfaceHeight = savedHeight;
    gAIWarpAllowance = savedAllowance;
}

// ---- end to end ---------------------------------------------------------------

// A walker double on a real physics floor with a gap from x = 1 to x = 2.5:
// the brain and the hooks steer it, the game's jump controller jumps it, and
// the floor under it is found by the collision queries.
class JumpLinkEndToEnd : public LinkOnBrain {
protected:
    void SetUp() override
    {
        LinkOnBrain::SetUp();
        // The walker's type leaves the ground at 5 a second.
        params.jumpSpeed = 5.0f;
        entry.params = &params;
        c->entry = &entry;
        params.airGravity = -10.0f;
        scene = new KineScene(64);
        savedWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
        Floor(-4.0f, 1.0f);
        Floor(2.5f, 8.0f);
        c->scale = 1.0f;
        c->onGround = 1;
        c->position[0] = -2.0f;
    }
    void TearDown() override
    {
        Collision_SetWorld(savedWorld);
        for (RigidBody* b : owned) {
            scene->RemoveEntity(b);
            delete b;
        }
        delete scene;
        c->entry = nullptr;
        LinkOnBrain::TearDown();
    }
    void Floor(float x0, float x1)
    {
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec((x0 + x1) * 0.5f, -0.25f, 0.0f);
        RigidBody* b = kinetest::MakeBoxBody(KineVec((x1 - x0) * 0.5f, 0.25f, 3.0f, 0), pose, 0.0f);
        scene->AddEntity(b);
        owned.push_back(b);
    }
    // An upright box centred at (x, y) with the half width along x and half height.
    void Box(float x, float y, float halfWidth, float halfHeight = 1.0f)
    {
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(x, y, 0.0f);
        RigidBody* b = kinetest::MakeBoxBody(KineVec(halfWidth, halfHeight, 3.0f, 0), pose, 0.0f);
        scene->AddEntity(b);
        owned.push_back(b);
    }
    // One frame of the walker: the brain, then the pad's jump into the jump
    // controller, then the move towards the steering point and gravity onto the floor.
    void Frame()
    {
        pad.requested = 0;
        pad.words[1] = 0;
        if (throughPass)
            PassFrame();
        else
            BrainFrame();
        const float dt = Game_FrameTime;
        const uint32_t jump = pad.requested & 64;
        Character_UpdateJumpControl(c, jump, jump | (pad.words[1] & 64), 0, 0, 0, -1);
        if (c->typeBlock.action.id == gFixedActions.jump)
            jumped = true;
        // Where to go: the game's steering while it has the character, else the route's point.
        float aim[3];
        if (GameSteers()) {
            for (int32_t k = 0; k < 3; ++k)
                aim[k] = c->position[k] + brain->desired[k];
        } else if (brain->route->current) {
            AIRoutePoint_GetAimPoint(brain->route->current, aim);
            if (brain->route->current->item == &link)
                std::copy(link.min, link.min + 3, aim);
        } else {
            std::copy(c->position, c->position + 3, aim);
        }
        const float d = Horizontal(aim, c->position);
        const float speed = c->onGround ? 3.0f : 4.0f;
        if (d > 1e-4f) {
            const float step = std::min(d, speed * dt);
            vx = (aim[0] - c->position[0]) / d * step / dt;
            vz = (aim[2] - c->position[2]) / d * step / dt;
        } else if (c->onGround) {
            vx = vz = 0.0f;
        }
        if (!c->onGround)
            c->velocity[1] -= 10.0f * dt;
        c->position[0] += vx * dt;
        c->position[1] += c->velocity[1] * dt;
        c->position[2] += vz * dt;
        const float probe[3] = {c->position[0], c->position[1] + 0.3f, c->position[2]};
        const float ground = Collision_FindGround(probe, 0, 0.5f, 0.5f, 0xFF);
        if (ground < 1.0e6f && c->position[1] <= ground + 1e-3f && c->velocity[1] <= 0.0f) {
            c->position[1] = ground;
            c->velocity[1] = 0.0f;
            c->onGround = 1;
        } else {
            c->onGround = 0;
        }
        c->topPoint[1] = c->position[1] + 1.0f;
        c->bottomPoint[1] = c->position[1];
    }

    // The frame's AI as the game runs it: the goal its script would give, then
    // the game's AI pass, which decides for itself whether the character can
    // navigate and whether its AI runs.
    void PassFrame()
    {
        c->sched |= kCharUpdatedThisFrame;
        brain->currentNode = c->position[0] > 2.0f ? &landingCell : &takeOffCell;
        const float goal[3] = {6.0f, 0.0f, 0.0f};
        AICharacter_SetGoal(&c->ai.creature, goal, 0.0f, 1, 0.0f, nullptr, nullptr);
        AIGame_CharacterPass(nullptr);
    }

    bool throughPass = false;
    GameActionsInUse actions;
    CharacterParams params;
    CharListEntry entry;
    KineScene* scene = nullptr;
    KineScene* savedWorld = nullptr;
    std::vector<RigidBody*> owned;
    float vx = 0.0f, vz = 0.0f;
    bool jumped = false;
};

TEST_F(JumpLinkEndToEnd, AnAIWalkerFollowsAJumpLinkOverTheGapToItsLandingPoint)
{
    ASSERT_TRUE(gFixedActions.jump != -1);
    int32_t frames = 0;
    float lowest = 0.0f;
    while (frames < 600 && (brain->route->current || !c->onGround)) {
        Frame();
        lowest = std::min(lowest, c->position[1]);
        ++frames;
    }
    EXPECT_TRUE(jumped) << "the take-off pressed jump and the jump controller jumped";
    EXPECT_LT(frames, 600);
    EXPECT_EQ(brain->route->current, nullptr) << "the link was crossed and left behind";
    EXPECT_EQ(T().active, 0);
    EXPECT_NEAR(c->position[1], 0.0f, 1e-3f) << "standing on the far floor";
    EXPECT_GT(lowest, -0.01f) << "never fell into the gap";
    const float dest[3] = {3.5f, 0.0f, 0.0f};
    EXPECT_LT(Horizontal(c->position, dest), 1.5f) << "the jump stops steering once over the landing circle";
    EXPECT_GT(c->position[0], 2.5f);
}

// The game's own AI services and pass over a level AI system of the test's,
// the hooks and the pass as before once it goes.
struct GameAIPass {
    const AICharacterHooks savedCharacterHooks = gAICharacterHooks;
    const decltype(AIHook_SplinePointFlags) savedSplineFlags = AIHook_SplinePointFlags;
    AISystem* const savedSystem = gLevelAISystem;
    const AIPassState savedPass = gAIPass;
    AISystem system{};
    GameAIPass()
    {
        AIGame_InstallAIServices();
        gLevelAISystem = &system;
    }
    ~GameAIPass()
    {
        gAICharacterHooks = savedCharacterHooks;
        AIHook_SplinePointFlags = savedSplineFlags;
        gLevelAISystem = savedSystem;
        gAIPass = savedPass;
    }
    GameAIPass(const GameAIPass&) = delete;
    GameAIPass& operator=(const GameAIPass&) = delete;
};

// Driven by the game's AI pass, the walker's crossing goes on in the air:
// the pass runs its AI on every frame it is updated, also while it cannot
// navigate, so the take-off sees the jump start and steers it over the gap
// instead of pressing jump again where it landed.
TEST_F(JumpLinkEndToEnd, TheGamesAIPassSteersTheJumpOverTheGapOnceItHasLeftTheGround)
{
    ASSERT_TRUE(gFixedActions.jump != -1);
    GameAIPass pass;
    c->sideFlags |= kCharAIControlled;
    throughPass = true;

    int32_t frames = 0, takeOffs = 0;
    bool airborneMode = false;
    float lowest = 0.0f;
    while (frames < 600 && (brain->route->current || !c->onGround)) {
        const bool wasJumping = c->typeBlock.action.id == gFixedActions.jump;
        Frame();
        takeOffs += !wasJumping && c->typeBlock.action.id == gFixedActions.jump;
        airborneMode = airborneMode || (T().active && T().mode == gLinkTraversalModes.airborne);
        lowest = std::min(lowest, c->position[1]);
        ++frames;
    }
    EXPECT_TRUE(airborneMode) << "the take-off gave way to the airborne mode";
    EXPECT_EQ(takeOffs, 1) << "one jump, not one after each landing";
    EXPECT_LT(frames, 600);
    EXPECT_EQ(brain->route->current, nullptr) << "the link was crossed and left behind";
    EXPECT_GT(c->position[0], 2.5f) << "on the far floor";
    EXPECT_NEAR(c->position[1], 0.0f, 1e-3f);
    EXPECT_GT(lowest, -0.01f) << "never fell into the gap";
}

// The steering reports a low obstacle just as the walker stands ready at the
// take-off (the foot of a step is one): away from any link that makes it hop,
// but here the crossing keeps its own jump. A hop begun on the ground would
// pass for the take-off's jump, and the crossing would go on steering over
// the gap from the ground.
TEST_F(JumpLinkEndToEnd, ALowObstacleAtTheTakeOffLeavesTheJumpToTheCrossing)
{
    ASSERT_TRUE(gFixedActions.jump != -1);
    GameAIPass pass;
    ASSERT_NE(gAIBrainHooks.lowObstacle, nullptr);
    c->sideFlags |= kCharAIControlled;
    throughPass = true;

    // Nowhere near a crossing, the report hops it.
    gAIBrainHooks.lowObstacle(&c->ai.creature);
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.jump);
    Character_SetAction(&c->typeBlock.action, -1);

    int32_t frames = 0, takeOffs = 0;
    bool reported = false;
    float lowest = 0.0f;
    while (frames < 600 && (brain->route->current || !c->onGround)) {
        const bool wasJumping = c->typeBlock.action.id == gFixedActions.jump;
        Frame();
        takeOffs += !wasJumping && c->typeBlock.action.id == gFixedActions.jump;
        if (!reported && T().jumpApproach == 4) {
            gAIBrainHooks.lowObstacle(&c->ai.creature);
            reported = true;
            EXPECT_NE(c->typeBlock.action.id, gFixedActions.jump) << "no hop at the take-off";
        }
        lowest = std::min(lowest, c->position[1]);
        ++frames;
    }
    EXPECT_TRUE(reported) << "the walker stood ready at the take-off";
    EXPECT_EQ(takeOffs, 1);
    EXPECT_EQ(brain->route->current, nullptr) << "the link was crossed and left behind";
    EXPECT_GT(c->position[0], 2.5f) << "on the far floor";
    EXPECT_GT(lowest, -0.01f) << "never fell into the gap";
}

// Warped over the link out of view, the walker stands on the far floor under
// the landing point, though the point lies above it and the ground it last
// probed was the near floor's.
TEST_F(JumpLinkEndToEnd, AWarpedWalkerStandsOnTheGroundUnderTheLandingPoint)
{
    const float savedAllowance = gAIWarpAllowance;
    float savedPoint[3];
    std::copy(gLastWarpPoint, gLastWarpPoint + 3, savedPoint);
    gAIWarpAllowance = 1.0f;
    LinkView view;
    view.Look(false);
    c->groundHeight = 0.0f;
    c->position[1] = 0.0f;
    const float landing[3] = {4.0f, 0.3f, 0.0f}; // 0.3 above the far floor
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(c, landing, nullptr), 1);
    EXPECT_EQ(c->position[0], 4.0f);
    EXPECT_NEAR(c->position[1], 0.0f, 1e-4f) << "on the ground, not at the point above it";
    EXPECT_EQ(c->centre[0], 4.0f);
    EXPECT_EQ(gLastWarpPoint[0], 4.0f);
    // Over the gap there is no ground: it stays at the point.
    const float overGap[3] = {1.75f, 0.3f, 0.0f};
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(c, overGap, nullptr), 1);
    EXPECT_EQ(c->groundHeight, 2000000.0f);
    EXPECT_NEAR(c->position[1], 0.3f, 1e-6f);
    gAIWarpAllowance = savedAllowance;
    std::copy(savedPoint, savedPoint + 3, gLastWarpPoint);
}

// The take-off's clear-path test on the real world: the line over the gap is
// clear; a wall on the far side, or a beam at head height, closes it; a wall
// just past the point closes it only for a walker whose front reaches it.
TEST_F(JumpLinkEndToEnd, TheClearPathTestSeesTheWallsBetweenTheTwoPoints)
{
    const float from[3] = {0.5f, 0.0f, 0.0f}, to[3] = {3.0f, 0.0f, 0.0f};
    auto clear = [&](float forward, float height) {
        return LinkTraversal_ClearPath(c, from, to, forward, height);
    };
    EXPECT_TRUE(clear(0.2f, 1.1f));
    Box(3.4f, 1.0f, 0.1f); // a wall from x = 3.3 to 3.5 just past the point, up to y = 2
    EXPECT_TRUE(clear(0.2f, 1.1f)) << "the front stops short of it";
    EXPECT_FALSE(clear(0.5f, 1.1f)) << "the front reaches it";
    Box(2.0f, 1.6f, 0.1f, 0.2f); // a beam from y = 1.4 to 1.8 over the gap
    EXPECT_TRUE(clear(0.2f, 1.1f)) << "below the beam";
    EXPECT_FALSE(clear(0.2f, 1.5f)) << "a taller walker's head meets it";
}
} // namespace
