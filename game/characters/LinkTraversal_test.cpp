// Link dispatch over a small character array whose brains' routes stand at a
// link of a level's real navigation graph, with the camera facing the links or
// turned away: the side rule, the begin table, the warp out of view and the
// traversal timer; then the handlers over ladders, ledges and grapples that
// own the links.
#include "game/characters/LinkTraversal.h"

#include "game/characters/LinkViewTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"
#include "game/gizmos/ClimbAIGraphTestSupport_test.h"
#include "game/gizmos/GizmoLedgeHang.h"
#include "game/gizmos/LedgeCharacter.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AIMadeNodes.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/KineScene.h"
#include "physics/testing/BoxBody.h"

#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoLedge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>

namespace {
using namespace climb_test;

int32_t gBegun = 0;

constexpr uint32_t kJump = 1, kGoodies = 512, kBaddies = 1024;
int32_t JumpBegin(CharacterInstance*, int32_t)
{
    ++gBegun;
    return 1;
}
constexpr LinkBeginRow kRows[] = {{kJump, JumpBegin}, {0, nullptr}};
int32_t Airborne(void*, CharacterInstance*) { return 1; }
constexpr LinkUpdateHandler kUpdates[] = {Airborne, Airborne};

// Three characters standing at the start (0, 0, 0) of a link of the level's
// graph from a take-off cell to a landing cell round its far end; each one's
// brain has a route whose current point is that link.
class LinkDispatch : public ClimbAIGraphTest {
protected:
    void SetUp() override
    {
        ClimbAIGraphTest::SetUp();
        savedTables = gLinkTraversalTables;
        savedAllowance = gAIWarpAllowance;
        savedInstances = gCharacterInstances;
        savedCount = gCharacterCount;
        savedFrame = Game_FrameTime;
        gBegun = 0;
        characters = std::make_unique<CharacterInstance[]>(kCharacterPoolSize);
        gCharacterInstances = characters.get();
        gCharacterCount = 3;
        Game_FrameTime = 0.1f;
        gAIWarpAllowance = 1.0f;
        gLinkTraversalTables = LinkTraversalTables{kRows, kUpdates, 2, nullptr, kGoodies, kBaddies};
        Furnish();
        takeOff = Add(Cell(-1.0f, -1.0f, 2.0f, 0.0f));
        landing = Add(Cell(destPoint[0] - 1.0f, destPoint[2] - 1.0f, 2.0f, destPoint[1]));
        link = MakeLink(landing);
        for (int32_t i = 0; i < 3; ++i) {
            brains[i] = std::make_unique<Brain>(&characters[i].ai.creature);
            AIRoute_CreateForBrain(brains[i].get());
            auto* point = new AIRoutePoint;
            point->radius = 0.5f;
            brains[i]->route->AppendPoint(point);
            brains[i]->route->current = point;
            characters[i].brain = brains[i].get();
            characters[i].typeBlock.action.id = 4;
            characters[i].entry = &entry;
            *LinkTraversal_State(&characters[i]) = LinkTraversalState{};
        }
        RouteTo(link);
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < 3; ++i) {
            *LinkTraversal_State(&characters[i]) = LinkTraversalState{};
            characters[i].brain = nullptr;
            brains[i].reset();
        }
        gLinkTraversalTables = savedTables;
        gAIWarpAllowance = savedAllowance;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        Game_FrameTime = savedFrame;
        ClimbAIGraphTest::TearDown();
    }
    // The level's gizmos and the graph's set-up, before the cells and the link.
    virtual void Furnish() {}
    // A link of the graph from the start to the far end, onto that cell; with
    // no start circle of its own it takes off where it starts and is stood at
    // within the route point's radius.
    ConvexLink* MakeLink(ConvexNode* onto)
    {
        const float start[3] = {0.0f, 0.0f, 0.0f};
        ConvexLink* made =
            ConvexLink_Create(ai, takeOff, onto, start, destPoint, 0.0f, destRadius, 0.0f, height, flags, 0.0f, 0);
        EXPECT_NE(made, nullptr);
        return made;
    }
    // Every route's current point crosses that item.
    void RouteTo(AStarItem* item)
    {
        for (int32_t i = 0; i < 3; ++i)
            brains[i]->route->current->item = item;
    }
    AILinkState StateOf(int32_t i)
    {
        AILinkState s;
        EXPECT_TRUE(LinkTraversal_GetLinkState(&characters[i], &s));
        return s;
    }
    LinkTraversalState& T(int32_t i) { return *LinkTraversal_State(&characters[i]); }

    // The link's far end, its size and flags: the handler tests give their own.
    float destPoint[3] = {5.0f, 0.0f, 2.0f};
    float destRadius = 0.0f;
    float height = 0.0f;
    uint32_t flags = 0;
    ConvexNode* takeOff = nullptr;
    ConvexNode* landing = nullptr;
    ConvexLink* link = nullptr;
    // Characters of a type half a unit tall.
    CharListEntry entry = [] {
        CharListEntry e;
        e.bottom = 0.0f;
        e.top = 0.5f;
        return e;
    }();
    LinkView view;
    std::unique_ptr<CharacterInstance[]> characters;
    std::unique_ptr<Brain> brains[3];
    LinkTraversalTables savedTables;
    float savedAllowance = 0.0f;
    CharacterInstance* savedInstances = nullptr;
    int32_t savedCount = 0;
    float savedFrame = 0.0f;
};

TEST_F(LinkDispatch, TheLinkStateIsTheRoutesLinkInTheLevelsGraph)
{
    link->required = kJump;
    const AILinkState s = StateOf(0);
    EXPECT_EQ(s.link, link);
    EXPECT_EQ(s.flags, kJump);
    EXPECT_EQ(s.dest[0], 5.0f);
    EXPECT_EQ(s.dest[2], 2.0f);
    EXPECT_EQ(s.objectBound, 1);
    EXPECT_EQ(s.gizmo, nullptr) << "a link nobody owns";
    EXPECT_EQ(s.ledgeGizmo, nullptr);
    // Without a route, or without a brain, there is none.
    brains[1]->route->current = nullptr;
    AILinkState none;
    EXPECT_FALSE(LinkTraversal_GetLinkState(&characters[1], &none));
    characters[2].brain = nullptr;
    EXPECT_EQ(LinkTraversal_Begin(&characters[2], 0), 0);
}

TEST_F(LinkDispatch, AFriendNeverBeginsOrWarpsAlongALinkForBaddies)
{
    CharacterInstance& friendly = characters[0];
    T(0).capabilities = kLinkPlain | kGoodies | kJump;
    T(0).brainFlags = kBrainLinkFree;
    link->required = kJump | kBaddies;
    EXPECT_EQ(LinkTraversal_EffectiveFlags(&friendly, StateOf(0)), kLinkBlocked);
    EXPECT_EQ(LinkTraversal_Begin(&friendly, 0), 0);
    EXPECT_EQ(gBegun, 0);
    EXPECT_EQ(friendly.position[0], 0.0f) << "the warp path refuses a blocked link";
    // An enemy with the same jump takes it.
    T(1).capabilities = kLinkPlain | kBaddies | kJump;
    EXPECT_EQ(LinkTraversal_Begin(&characters[1], 0), 1);
    EXPECT_EQ(gBegun, 1);
}

TEST_F(LinkDispatch, OnlyAnUnseenCharacterIsWarpedAndARiderKeepsItsAction)
{
    CharacterInstance& c = characters[0];
    const float p[3] = {5.0f, 0.0f, 2.0f};
    view.Look(true);
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&c, p, nullptr), 0);
    view.Look(false);
    gAIWarpAllowance = 0.0f;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&c, p, nullptr), 0);
    gAIWarpAllowance = 1.0f;
    ConvexEdge plain; // a plain edge of the graph to the landing cell
    plain.destination = landing;
    RouteTo(&plain);
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&c, p, nullptr), 0) << "plain graph links are walked";
    RouteTo(link);
    T(0).mode = 3;
    c.velocity[1] = -2.0f;
    // Bits of a gizmo in use, which the detach clears.
    c.typeBlock.flags3804 |= kCharDetachBits;
    characters[1].typeBlock.flags3804 |= kCharDetachBits;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&c, p, nullptr), 1);
    EXPECT_EQ(c.position[0], 5.0f);
    EXPECT_EQ(c.centre[2], 2.0f);
    EXPECT_EQ(c.velocity[1], 0.0f);
    EXPECT_EQ(gLastWarpPoint[0], 5.0f);
    EXPECT_EQ(T(0).mode, 0);
    EXPECT_EQ(c.typeBlock.flags3804 & kCharDetachBits, 0u) << "detached from its gizmos";
    EXPECT_EQ(c.typeBlock.action.id, -1) << "its action reset";
    // A rider of a controller keeps its action and its gizmos.
    characters[1].typeBlock.controller = &characters[2];
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&characters[1], p, nullptr), 1);
    EXPECT_EQ(characters[1].position[0], 5.0f);
    EXPECT_EQ(characters[1].typeBlock.flags3804 & kCharDetachBits, kCharDetachBits);
    EXPECT_EQ(characters[1].typeBlock.action.id, 4);
    characters[1].typeBlock.controller = nullptr;
    // Never-warp and hidden characters stay, unless told to warp always.
    T(2).hidden = 2;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&characters[2], p, nullptr), 0);
    T(2).warpAlways = 1.0f;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&characters[2], p, nullptr), 1);
    T(2).flags2 = kCharNeverWarp;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&characters[2], p, nullptr), 0);
}

TEST_F(LinkDispatch, TheUpdateCountsEveryTimerDownAndStopsResetTheTraversal)
{
    view.Look(true);
    const float target[3] = {1.0f, 2.0f, 3.0f};
    LinkTraversal_StartMode(&characters[1], 1, target, nullptr);
    EXPECT_EQ(T(1).active, 1);
    EXPECT_TRUE(T(1).brainFlags & kBrainTraversing);
    for (int32_t i = 0; i < 3; ++i)
        LinkTraversal_Update(nullptr, &characters[i]);
    EXPECT_FLOAT_EQ(T(0).timer, -0.1f) << "also without a traversal";
    EXPECT_FLOAT_EQ(T(1).timer, -0.1f);
    EXPECT_EQ(LinkTraversal_Update(nullptr, &characters[1]), 1);
    LinkTraversal_Stop(&characters[1]);
    EXPECT_EQ(T(1).timer, 1.0f);
    EXPECT_EQ(T(1).active, 0);
    EXPECT_EQ(T(1).target[0], 0.0f);
    EXPECT_FALSE(T(1).brainFlags & kBrainTraversing);
    EXPECT_EQ(LinkTraversal_Update(nullptr, &characters[1]), 0);
    EXPECT_EQ(Character_IsFreeForLink(nullptr), 1);
    EXPECT_EQ(Character_IsFreeForLink(&characters[0]), 0);
}

constexpr LinkBeginRow kJumpRows[] = {{1 | 2, LinkTraversal_BeginJump}, {0, nullptr}};

// The handlers over a jump link from (0, 0, 0) to (3, 0, 0) with the flag bits of the game's own AI.
class LinkHandlers : public LinkDispatch {
protected:
    LinkHandlers()
    {
        destPoint[0] = 3.0f;
        destPoint[2] = 0.0f;
        destRadius = 0.5f;
        height = 1.0f;
        flags = 1;
    }
    void SetUp() override
    {
        LinkDispatch::SetUp();
        savedBits = gLinkFlagBits;
        gLinkFlagBits = LinkFlagBits{};
        gLinkFlagBits.jump = 1;
        gLinkFlagBits.doubleJump = 2;
        gLinkFlagBits.climb = 8;
        gLinkFlagBits.noDestCheck = 16;
        gLinkFlagBits.jumpNow = 32;
        gLinkFlagBits.dontJumpNow = 64;
        gLinkFlagBits.ledgeMove = 128;
        gLinkFlagBits.hatch = 2048;
        gLinkTraversalTables.begin = kJumpRows;
        view.Look(true); // nobody warps unless a test says so
        for (int32_t i = 0; i < 3; ++i) {
            CharacterInstance& c = characters[i];
            c.stateFlags = kCharInUse | kCharActive;
            c.typeBlock.action.id = -1;
            c.typeBlock.control = &pads[i];
            c.topPoint[1] = 1.0f;
            T(i).capabilities = kLinkPlain | 0xFFFF;
            T(i).timer = -5.0f;
        }
        Away(1);
        Away(2);
    }
    void TearDown() override
    {
        gLinkFlagBits = savedBits;
        LinkDispatch::TearDown();
    }
    void Away(int32_t i) { characters[i].position[0] = 10.0f * i; }
    bool Jumped(int32_t i) { return (pads[i].requested & 64) != 0; }

    GamePadState pads[3];
    LinkFlagBits savedBits;
};

TEST_F(LinkHandlers, AJumperWaitsWhileItsLandingPointIsTakenThenJumps)
{
    CharacterInstance& c = characters[0];
    characters[1].position[0] = 3.0f;
    characters[1].position[1] = 0.5f;
    EXPECT_EQ(LinkTraversal_Begin(&c, 1), 1);
    EXPECT_EQ(T(0).jumpApproach, 1);
    LinkTraversal_Begin(&c, 1);
    EXPECT_EQ(T(0).jumpApproach, 1);
    EXPECT_FALSE(Jumped(0));
    Away(1);
    LinkTraversal_Begin(&c, 1);
    EXPECT_EQ(T(0).jumpApproach, 4);
    LinkTraversal_Begin(&c, 1);
    EXPECT_EQ(T(0).jumpApproach, 5);
    EXPECT_TRUE(Jumped(0));
    EXPECT_EQ(T(0).mode, gLinkTraversalModes.takeOff);
    EXPECT_EQ(T(0).active, 1);
    EXPECT_EQ(T(0).target[0], 3.0f);
}

// A wall stands between the jumper and the link's moving end, in the world the
// clear-path test looks at.
TEST_F(LinkHandlers, JumpNowSkipsTheClearPathTestAndDontJumpNowNeverJumps)
{
    KineScene scene(16);
    KineScene* const keptWorld = Collision_GetWorld();
    Collision_SetWorld(&scene);
    KineMatrix pose = KineIdentity();
    pose.row[3] = KineVec(1.5f, 1.0f, 0.0f);
    std::unique_ptr<RigidBody> wall(kinetest::MakeBoxBody(KineVec(0.1f, 1.0f, 3.0f, 0), pose, 0.0f));
    scene.AddEntity(wall.get());
    CharacterInstance& c = characters[0];
    landing->isDynamic = 1; // the landing cell rides on an object (its centre is the link's end)
    LinkTraversal_Begin(&c, 1);
    LinkTraversal_Begin(&c, 1);
    EXPECT_EQ(T(0).jumpApproach, 1) << "no clear path to the moving end";
    link->required = 1 | 32;
    LinkTraversal_Begin(&c, 1);
    EXPECT_EQ(T(0).jumpApproach, 4) << "jump now: the wall is not asked about";
    // Without the wall a moving end is asked about again, and jumped at.
    scene.RemoveEntity(wall.get());
    link->required = 1;
    T(0) = LinkTraversalState{};
    T(0).capabilities = kLinkPlain | 0xFFFF;
    T(0).timer = -5.0f;
    LinkTraversal_Begin(&c, 1);
    EXPECT_EQ(T(0).jumpApproach, 4);
    Collision_SetWorld(keptWorld);
    landing->isDynamic = 0;
    T(0) = LinkTraversalState{};
    T(0).capabilities = kLinkPlain | 0xFFFF;
    T(0).timer = -5.0f;
    link->required = 1 | 64;
    for (int32_t i = 0; i < 5; ++i)
        LinkTraversal_Begin(&c, 1);
    EXPECT_EQ(T(0).jumpApproach, 1);
    EXPECT_FALSE(Jumped(0));
}

TEST_F(LinkHandlers, AJumperHeldByTheLedgeCodeCountsAsAtItsTakeOffPoint)
{
    CharacterInstance& c = characters[0];
    c.position[0] = -0.3f;
    LinkTraversal_Begin(&c, 1);
    LinkTraversal_Begin(&c, 1);
    EXPECT_EQ(T(0).jumpApproach, 1) << "short of the take-off point";
    c.holdTimer = 0.2f;
    LinkTraversal_Begin(&c, 1);
    EXPECT_EQ(T(0).jumpApproach, 4);
    EXPECT_EQ(T(0).steeringPoint[0], -0.3f) << "it stands where it is held";
    // A hold over two seconds ends the airborne mode.
    LinkTraversal_StartMode(&c, gLinkTraversalModes.airborne, destPoint, nullptr);
    c.typeBlock.action.id = 0;
    EXPECT_EQ(LinkTraversal_UpdateAirborne(nullptr, &c), 1);
    c.holdTimer = 2.5f;
    EXPECT_EQ(LinkTraversal_UpdateAirborne(nullptr, &c), 0);
    EXPECT_EQ(T(0).active, 0);
}

TEST_F(LinkHandlers, AnAirborneTraversalEndsWhenTheCharacterLandsOrFloatsByItsTarget)
{
    CharacterInstance& c = characters[0];
    const int16_t savedFloat = gFixedActions.floatAction;
    gFixedActions.floatAction = 72;
    link->destRadius = 1.0f;
    // Beside the target and above it, but too high to have arrived.
    c.position[0] = destPoint[0] + 0.5f;
    c.position[1] = destPoint[1] + height + 1.5f;
    c.position[2] = destPoint[2];
    struct Case {
        int16_t action;
        uint8_t onGround;
        int32_t stays;
    } cases[] = {{4, 0, 1}, {4, 1, 0}, {72, 0, 0}};
    for (const Case& k : cases) {
        LinkTraversal_StartMode(&c, gLinkTraversalModes.airborne, destPoint, nullptr);
        T(0).active = 1; // under way
        c.typeBlock.action.id = k.action;
        c.onGround = k.onGround;
        EXPECT_EQ(LinkTraversal_UpdateAirborne(nullptr, &c), k.stays) << k.action << " " << int(k.onGround);
    }
    gFixedActions.floatAction = savedFloat;
}

TEST_F(LinkHandlers, AClimbToNoHigherPointIsClimbedDown)
{
    link->required = 8;
    const LinkBeginRow rows[] = {{8, LinkTraversal_BeginClimb}, {0, nullptr}};
    gLinkTraversalTables.begin = rows;
    ASSERT_EQ(link->min[1], 0.0f);
    ASSERT_EQ(link->max[1], 0.0f);
    ASSERT_EQ(LinkTraversal_Begin(&characters[0], 0), 1);
    EXPECT_EQ(T(0).mode, gLinkTraversalModes.climbDown);
    EXPECT_EQ(T(0).startRecorded, 1);
    // Climbing down asks for the climb with the ladder that owns the link.
    auto* ladder = Make<GizmoLadder>(kTypeLadder, "steps", 0.0f, 0.0f, 0.0f);
    link->data = GizmoAIGraph_OwnerId(ladder);
    LinkTraversal_UpdateClimbDown(nullptr, &characters[0]);
    EXPECT_EQ(characters[0].controlMode, 14);
    EXPECT_EQ(characters[0].controlModeGizmo, ladder);
    // A link whose far end is higher is climbed up.
    link->data = 0;
    link->max[1] = link->destPosition[1] = 2.0f;
    characters[1].position[0] = 0.0f;
    ASSERT_EQ(LinkTraversal_Begin(&characters[1], 0), 1);
    EXPECT_EQ(T(1).mode, gLinkTraversalModes.climbUp);
}

TEST_F(LinkHandlers, AfterAHatchTripTheNextHatchWaitsOneSecond)
{
    CharacterInstance& c = characters[0];
    link->required = 2048;
    const LinkBeginRow rows[] = {{2048, LinkTraversal_BeginHatch}, {0, nullptr}};
    const LinkUpdateHandler updates[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, LinkTraversal_UpdateHatch};
    gLinkTraversalTables.begin = rows;
    gLinkTraversalTables.update = updates;
    gLinkTraversalTables.updateCount = 7;
    LinkTraversal_StartMode(&c, gLinkTraversalModes.hatch, destPoint, nullptr);
    EXPECT_EQ(LinkTraversal_Update(nullptr, &c), 0) << "out of the hatch: the trip ends";
    EXPECT_EQ(T(0).timer, 1.0f);
    int32_t waited = 0;
    while (LinkTraversal_Begin(&c, 0) == 1 && !(pads[0].requested & 32) && waited < 20) {
        EXPECT_EQ(T(0).steeringPoint[0], c.position[0]);
        LinkTraversal_Update(nullptr, &c);
        ++waited;
    }
    EXPECT_EQ(waited, 10) << "ten frames of 0.1 s";
    EXPECT_EQ(c.controlMode, 3);
    EXPECT_EQ(c.controlSubMode, 1);
    EXPECT_EQ(c.controlModeGizmo, nullptr);
}

TEST_F(LinkHandlers, ALedgeJumpNeverStartsWithinOneAndAHalfSecondsOfTheLastTraversal)
{
    CharacterInstance& c = characters[0];
    const LinkBeginRow rows[] = {{1, LinkTraversal_BeginLedgeJump}, {0, nullptr}};
    gLinkTraversalTables.begin = rows;
    LinkTraversal_Stop(&c);
    int32_t frames = 0;
    while (T(0).jumpApproach == 0 && frames < 30) {
        LinkTraversal_Begin(&c, 1);
        LinkTraversal_Update(nullptr, &c);
        ++frames;
    }
    EXPECT_EQ(frames, 16) << "the timer runs from 1.0 to below -0.5";
}

TEST_F(LinkHandlers, TheGameTablesLeaveADoorOnlyLinkToTheWarpPath)
{
    const AILinkFlagRegistry savedFlags = gAILinkFlags;
    AILinkFlagChoice savedChoices[kAILinkChoices + 1];
    std::copy(std::begin(gAILinkFlagChoices), std::end(gAILinkFlagChoices), savedChoices);
    AINavLinkFlags_Reset();
    for (const auto& [name, bit] : {std::pair<const char*, uint32_t>{"Jump", 1}, {"DoubleJump", 2}, {"BigJump", 4},
                                    {"Climb", 8}, {"NoDestCheck", 16}, {"JumpNow", 32}, {"DontJumpNow", 64},
                                    {"LedgeMove", 128}, {"Door", 256}, {"ForGoodies", 512}, {"ForBaddies", 1024},
                                    {"SkarnPowder", 2048}})
        AI_RegisterLinkFlag(name, name, bit);
    LinkTraversal_InstallDovanTables();
    gAILinkFlags = savedFlags;
    std::copy(std::begin(savedChoices), std::end(savedChoices), gAILinkFlagChoices);
    EXPECT_EQ(gLinkFlagBits.hatch, 2048u);
    EXPECT_EQ(gLinkTraversalTables.forBaddies, 1024u);
    // A Door link meets no begin row: out of view it is warped to the link's end.
    link->required = 256;
    view.Look(false);
    T(0).brainFlags = kBrainLinkFree;
    EXPECT_EQ(LinkTraversal_Begin(&characters[0], 0), 0);
    EXPECT_EQ(characters[0].position[0], 3.0f);
    // A jump link takes the jump row.
    link->required = 1;
    view.Look(true);
    characters[1].position[0] = 0.0f;
    EXPECT_EQ(LinkTraversal_Begin(&characters[1], 1), 1);
    EXPECT_EQ(T(1).jumpApproach, 4);
}

// A ledge facing 0x1000 at the link's far end, its spline in the level's
// graph and a second link onto that spline; a swinging grapple hooked at
// (1, 4, 0) that the link belongs to when a test says so.
class LedgeAndGrapple : public LinkHandlers {
protected:
    void Furnish() override
    {
        ledge = Make<GizmoLedge>(kTypeLedge, "rim", 3.0f, 0.5f, 0.0f);
        ledge->key = '4';
        ledge->angleY = 0x1000;
        ledge->Reset(&world);
        rope = Make<GizmoGrapple>(kTypeGrapple, "rope", 1.0f, 4.0f, 0.0f);
        rope->swingFactor = 1.0f;
        rope->hookPoint[0] = 1.0f, rope->hookPoint[1] = 4.0f, rope->hookPoint[2] = 0.0f;
        SetUpGraph();
    }
    void SetUp() override
    {
        LinkHandlers::SetUp();
        savedModes = gLinkTraversalModes;
        savedFixed = gFixedActions;
        savedHangIds = gLedgeHangIds;
        gFixedActions.bigJump = 30;
        gFixedActions.ledge = 87;
        gFixedActions.grapple = 68;
        gFixedActions.grappleCatch = 99;
        gFixedActions.jump = 0;
        gLedgeHangIds = LedgeHangIds{};
        gLedgeHangIds.ledgeAction = 87;
        const std::vector<ConvexNode*> splines = Splines();
        ASSERT_EQ(splines.size(), 1u);
        ledgeLink = MakeLink(splines[0]);
        // A hanging body is out from the ledge line: the landing circle takes it in.
        ledgeLink->destRadius = 1.0f;
        gLinkFlagBits.grapple = 16;
        gLinkFlagBits.whipSwing = 32;
    }
    void TearDown() override
    {
        LedgeCharacter_Clear();
        gLinkTraversalModes = savedModes;
        gFixedActions = savedFixed;
        gLedgeHangIds = savedHangIds;
        LinkHandlers::TearDown();
    }
    // Whether the ledge code has the character hanging on the ledge.
    bool HangsOnTheLedge(CharacterInstance& c)
    {
        return c.typeBlock.action.id == 87 && Gizmo_AsBase(c.actionGizmo) == ledge &&
               LedgeCharacter_Hanger(&c)->grab.actionObject == ledge;
    }
    // The action and the gizmo it uses, as the grapple code leaves them on its rope.
    void Act(CharacterInstance& c, int16_t id, GizmoBase* gizmo = nullptr)
    {
        c.typeBlock.action.id = id;
        c.actionGizmo = Gizmo_Handle(gizmo);
    }

    GizmoLedge* ledge = nullptr;
    GizmoGrapple* rope = nullptr;
    ConvexLink* ledgeLink = nullptr;
    LinkTraversalModes savedModes;
    FixedActionIds savedFixed;
    LedgeHangIds savedHangIds;
};

TEST_F(LedgeAndGrapple, ALedgeMoveOutOfViewPlacesTheCharacterOnTheLedge)
{
    CharacterInstance& c = characters[0];
    ledgeLink->required = 128;
    RouteTo(ledgeLink);
    EXPECT_EQ(StateOf(0).ledgeGizmo, ledge) << "the link's far end is the ledge's spline";
    EXPECT_EQ(LinkTraversal_BeginLedgeMove(&c, 0), 0) << "seen: no warp";
    EXPECT_EQ(c.controlMode, 6);
    EXPECT_EQ(c.controlModeGizmo, nullptr) << "the ledge move itself names no ledge";
    EXPECT_EQ(c.position[0], 0.0f);
    view.Look(false);
    c.typeBlock.flags3804 |= kCharDetachBits;
    EXPECT_EQ(LinkTraversal_BeginLedgeMove(&c, 0), 1);
    EXPECT_EQ(c.controlMode, 6);
    EXPECT_EQ(c.controlModeGizmo, ledge) << "placed on the ledge: the request names its gizmo";
    EXPECT_EQ(c.controlModeTarget, nullptr);
    EXPECT_TRUE(HangsOnTheLedge(c)) << "the ledge code found a grip there and hangs it";
    float body[3];
    ASSERT_EQ(LedgeCharacter_BodyPosition(&c, body), 1);
    EXPECT_NEAR(c.position[0], body[0], 1e-5f) << "its body at the hang point";
    EXPECT_NEAR(c.position[0], 3.0f, 0.5f) << "at the link's end";
    EXPECT_EQ(c.typeBlock.flags3804 & kCharDetachBits, kCharDetachBits)
        << "the ledge callback placed it: no ground steps, no detach or reset";
    // The callback refuses a link without LedgeMove and a traversal in another mode.
    ledgeLink->required = 1;
    characters[1].position[0] = 0.0f;
    EXPECT_EQ(LinkTraversal_LedgeWarp(&characters[1]), 0);
    ledgeLink->required = 128;
    LinkTraversal_StartMode(&characters[1], gLinkTraversalModes.takeOff, destPoint, nullptr);
    EXPECT_EQ(LinkTraversal_LedgeWarp(&characters[1]), 0);
    // With a jump flag the ledge move is a ledge jump, or nothing when the character cannot jump.
    ledgeLink->required = 128 | 1;
    characters[2].position[0] = 0.0f;
    T(2).capabilities = kLinkPlain | 128;
    view.Look(true);
    EXPECT_EQ(LinkTraversal_BeginLedgeMove(&characters[2], 1), 1);
    EXPECT_EQ(T(2).jumpApproach, 0);
}

TEST_F(LedgeAndGrapple, ALedgeJumpAimsTheBodyTopAtTheLedgeAndHangsWhenItLands)
{
    CharacterInstance& c = characters[0];
    ledgeLink->required = 128 | 1;
    RouteTo(ledgeLink);
    c.scaledMass = 2.0f;
    ASSERT_EQ(LinkTraversal_BeginLedgeMove(&c, 1), 1);
    ASSERT_EQ(c.typeBlock.action.id, 30) << "the big jump started";
    EXPECT_EQ(T(0).mode, gLinkTraversalModes.ledgeJump);
    EXPECT_EQ(T(0).target[0], 3.0f);
    EXPECT_EQ(c.facingYaw, 0x9000) << "facing the ledge";
    EXPECT_NEAR(c.typeBlock.action.remaining, std::sqrt(10.0f) / 2.5f, 1e-5f);
    EXPECT_EQ(T(0).steeringPoint[0], c.position[0]) << "it stands while the move carries it";
    // In flight the move's aim follows the target, the body height below it.
    ASSERT_EQ(LinkTraversal_UpdateLedgeJump(nullptr, &c), 1);
    EXPECT_EQ(c.typeBlock.action.point[1], -1.0f);
    // Landed where the move carried it, under the ledge.
    Act(c, -1);
    c.controlModeGizmo = nullptr;
    std::copy(destPoint, destPoint + 3, c.position);
    std::copy(destPoint, destPoint + 3, c.centre);
    EXPECT_EQ(LinkTraversal_UpdateLedgeJump(nullptr, &c), 0);
    EXPECT_EQ(T(0).active, 0);
    EXPECT_TRUE(HangsOnTheLedge(c));
    EXPECT_EQ(c.controlMode, 6);
    EXPECT_EQ(c.controlModeGizmo, ledge);
    // Hanging on the ledge at the link's end it has arrived: no new jump.
    LinkTraversal_State(&c)->timer = -5.0f;
    EXPECT_EQ(LinkTraversal_BeginLedgeJump(&c, 1), 0);
    EXPECT_EQ(T(0).active, 0);
    // A short hop still takes half a second; a facing lock keeps the facing.
    Act(c, -1);
    std::fill(c.position, c.position + 3, 0.0f); // back at the link's start
    LinkTraversal_State(&c)->timer = -5.0f;
    c.scaledMass = 0.0f;
    c.facingLock = 1;
    c.facingYaw = 7;
    ASSERT_EQ(LinkTraversal_BeginLedgeJump(&c, 1), 1);
    EXPECT_EQ(c.typeBlock.action.remaining, 0.5f);
    EXPECT_EQ(c.facingYaw, 7);
}

TEST_F(LedgeAndGrapple, TheBaseTablesSendAGrappleLinkThroughTheRopeModes)
{
    const AILinkFlagRegistry savedFlags = gAILinkFlags;
    AILinkFlagChoice savedChoices[kAILinkChoices + 1];
    std::copy(std::begin(gAILinkFlagChoices), std::end(gAILinkFlagChoices), savedChoices);
    AINavLinkFlags_Reset();
    for (const auto& [name, bit] :
         {std::pair<const char*, uint32_t>{"Jump", 1}, {"DoubleJump", 2}, {"HighJump", 4}, {"BigJump", 8},
          {"Grapple", 16}, {"WhipSwing", 32}, {"Climb", 64}, {"LedgeMove", 128}, {"UseHatch", 256},
          {"NoDestCheck", 512}, {"JumpNow", 1024}, {"DontJumpNow", 2048}, {"ForGoodies", 4096}, {"ForBaddies", 8192}})
        AI_RegisterLinkFlag(name, name, bit);
    LinkTraversal_InstallDefaultTables();
    gAILinkFlags = savedFlags;
    std::copy(std::begin(savedChoices), std::end(savedChoices), gAILinkFlagChoices);
    EXPECT_EQ(gLinkTraversalModes.ledgeJump, 10);
    EXPECT_EQ(gLinkTraversalModes.hatch, 2);
    EXPECT_EQ(gLinkTraversalTables.updateCount, 11);
    EXPECT_EQ(gLinkTraversalTables.update[9], nullptr);

    CharacterInstance& c = characters[0];
    link->required = 16;
    link->data = GizmoAIGraph_OwnerId(rope);
    EXPECT_EQ(StateOf(0).gizmo, rope) << "the grapple owns the link";
    // At the run-up point the approach starts; then a jump at the hook.
    ASSERT_EQ(LinkTraversal_Begin(&c, 1), 1);
    EXPECT_EQ(T(0).mode, gLinkTraversalModes.grappleApproach);
    EXPECT_EQ(c.controlMode, 1);
    EXPECT_EQ(c.controlModeGizmo, rope) << "the request names the grapple";
    ASSERT_EQ(LinkTraversal_Update(nullptr, &c), 1);
    EXPECT_TRUE(Jumped(0));
    EXPECT_EQ(T(0).steeringPoint[1], 4.0f) << "steering at the hook";
    // Caught on: the hold climbs while the target is above and the climb goes on.
    Act(c, 68, rope);
    ASSERT_EQ(LinkTraversal_Update(nullptr, &c), 1);
    EXPECT_EQ(T(0).mode, gLinkTraversalModes.grappleHold);
    T(0).target[1] = 2.0f;
    c.typeBlock.action.value = 1.0f;
    EXPECT_EQ(LinkTraversal_Update(nullptr, &c), 1);
    EXPECT_EQ(T(0).climbDirection, 1);
    EXPECT_EQ(T(0).mode, gLinkTraversalModes.grappleHold);
    // Level with the target: swing, and let go within 1.5 of it.
    T(0).target[1] = 0.0f;
    c.controlModeGizmo = nullptr;
    EXPECT_EQ(LinkTraversal_Update(nullptr, &c), 1);
    EXPECT_EQ(T(0).mode, gLinkTraversalModes.grappleSwing);
    EXPECT_EQ(c.controlModeGizmo, rope) << "held on the rope";
    pads[0].requested = 0;
    c.position[0] = 2.0f;
    EXPECT_EQ(LinkTraversal_Update(nullptr, &c), 1);
    EXPECT_TRUE(Jumped(0));
    EXPECT_EQ(T(0).doubleJumpPending, 1);
    Act(c, 0);
    EXPECT_EQ(LinkTraversal_Update(nullptr, &c), 1);
    EXPECT_EQ(T(0).mode, gLinkTraversalModes.airborne);
    EXPECT_EQ(c.controlMode, 0);
    EXPECT_EQ(c.controlModeGizmo, nullptr) << "clearing the request drops its gizmo";

    // A character already on the rope is taken up into the hold before any begin.
    CharacterInstance& hanging = characters[1];
    Act(hanging, 68, rope);
    EXPECT_EQ(LinkTraversal_Begin(&hanging, 1), 0);
    EXPECT_EQ(T(1).mode, gLinkTraversalModes.grappleHold);
    EXPECT_EQ(T(1).startRecorded, 1);
    EXPECT_EQ(T(1).target[0], 3.0f);
    EXPECT_TRUE(T(1).brainFlags & kBrainTraversing);
}

TEST_F(LedgeAndGrapple, AGrappleApproachGivesUpAfterASecondOnTheGround)
{
    Game_FrameTime = 0.125f;
    gLinkTraversalModes.grappleApproach = 1;
    const LinkUpdateHandler updates[] = {nullptr, LinkTraversal_UpdateGrappleApproach};
    gLinkTraversalTables.update = updates;
    gLinkTraversalTables.updateCount = 2;
    CharacterInstance& c = characters[0];
    link->data = GizmoAIGraph_OwnerId(rope);
    LinkTraversal_StartMode(&c, 1, destPoint, nullptr);
    int32_t frames = 0;
    while (LinkTraversal_Update(nullptr, &c) == 1 && frames < 40)
        ++frames;
    EXPECT_EQ(frames, 8) << "eight frames of 0.125 s reach -1.0";
    EXPECT_EQ(T(0).active, 0);
}

} // namespace
