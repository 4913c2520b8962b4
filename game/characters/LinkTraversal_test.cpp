// Link dispatch over a small character array, a recording navigator and the
// camera facing the links or turned away: the side rule, the begin table, the
// warp out of view and the traversal timer.
#include "game/characters/LinkTraversal.h"

#include "game/characters/LinkViewTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/KineScene.h"
#include "physics/testing/BoxBody.h"

#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoLedge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>

namespace {

struct Navigator {
    AILinkState state;
    int32_t begun = 0;
};
Navigator* gNav = nullptr;

constexpr uint32_t kJump = 1, kGoodies = 512, kBaddies = 1024;
int32_t JumpBegin(CharacterInstance*, int32_t)
{
    ++gNav->begun;
    return 1;
}
constexpr LinkBeginRow kRows[] = {{kJump, JumpBegin}, {0, nullptr}};
int32_t Airborne(void*, CharacterInstance*) { return 1; }
constexpr LinkUpdateHandler kUpdates[] = {Airborne, Airborne};

class LinkDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTables = gLinkTraversalTables;
        savedServices = gLinkTraversalServices;
        savedAllowance = gAIWarpAllowance;
        savedInstances = gCharacterInstances;
        savedCount = gCharacterCount;
        savedFrame = Game_FrameTime;
        gNav = &nav;
        characters = std::make_unique<CharacterInstance[]>(kCharacterPoolSize);
        gCharacterInstances = characters.get();
        gCharacterCount = 3;
        Game_FrameTime = 0.1f;
        gAIWarpAllowance = 1.0f;
        gLinkTraversalTables = LinkTraversalTables{kRows, kUpdates, 2, nullptr, kGoodies, kBaddies};
        auto& s = gLinkTraversalServices;
        s = LinkTraversalServices{};
        s.linkState = [](CharacterInstance*, AILinkState* out) {
            *out = gNav->state;
            return true;
        };
        nav.state.link = &nav;
        nav.state.objectBound = 1;
        nav.state.dest[0] = 5.0f;
        nav.state.dest[2] = 2.0f;
        for (int32_t i = 0; i < 3; ++i) {
            brains[i] = std::make_unique<Brain>(&characters[i].ai.creature); // no route: the navigator gives the link
            characters[i].brain = brains[i].get();
            characters[i].typeBlock.action.id = 4;
            characters[i].entry = &entry;
            *LinkTraversal_State(&characters[i]) = LinkTraversalState{};
        }
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < 3; ++i) {
            *LinkTraversal_State(&characters[i]) = LinkTraversalState{};
            characters[i].brain = nullptr;
            brains[i].reset();
        }
        gLinkTraversalTables = savedTables;
        gLinkTraversalServices = savedServices;
        gAIWarpAllowance = savedAllowance;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        Game_FrameTime = savedFrame;
        gNav = nullptr;
    }
    LinkTraversalState& T(int32_t i) { return *LinkTraversal_State(&characters[i]); }

    Navigator nav;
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
    LinkTraversalServices savedServices;
    float savedAllowance = 0.0f;
    CharacterInstance* savedInstances = nullptr;
    int32_t savedCount = 0;
    float savedFrame = 0.0f;
};

TEST_F(LinkDispatch, AFriendNeverBeginsOrWarpsAlongALinkForBaddies)
{
    CharacterInstance& friendly = characters[0];
    T(0).capabilities = kLinkPlain | kGoodies | kJump;
    T(0).brainFlags = kBrainLinkFree;
    nav.state.flags = kJump | kBaddies;
    EXPECT_EQ(LinkTraversal_EffectiveFlags(&friendly, nav.state), kLinkBlocked);
    EXPECT_EQ(LinkTraversal_Begin(&friendly, 0), 0);
    EXPECT_EQ(nav.begun, 0);
    EXPECT_EQ(friendly.position[0], 0.0f) << "the warp path refuses a blocked link";
    // An enemy with the same jump takes it.
    T(1).capabilities = kLinkPlain | kBaddies | kJump;
    EXPECT_EQ(LinkTraversal_Begin(&characters[1], 0), 1);
    EXPECT_EQ(nav.begun, 1);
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
    nav.state.objectBound = 0;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&c, p, nullptr), 0) << "plain graph links are walked";
    nav.state.objectBound = 1;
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
        nav.state.flags = 1;
        nav.state.dest[0] = 3.0f;
        nav.state.dest[2] = 0.0f;
        nav.state.destRadius = 0.5f;
        nav.state.height = 1.0f;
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
    nav.state.movingEnd = 1;
    LinkTraversal_Begin(&c, 1);
    LinkTraversal_Begin(&c, 1);
    EXPECT_EQ(T(0).jumpApproach, 1) << "no clear path to the moving end";
    nav.state.flags = 1 | 32;
    LinkTraversal_Begin(&c, 1);
    EXPECT_EQ(T(0).jumpApproach, 4) << "jump now: the wall is not asked about";
    // Without the wall a moving end is asked about again, and jumped at.
    scene.RemoveEntity(wall.get());
    nav.state.flags = 1;
    T(0) = LinkTraversalState{};
    T(0).capabilities = kLinkPlain | 0xFFFF;
    T(0).timer = -5.0f;
    LinkTraversal_Begin(&c, 1);
    EXPECT_EQ(T(0).jumpApproach, 4);
    Collision_SetWorld(keptWorld);
    T(0) = LinkTraversalState{};
    T(0).capabilities = kLinkPlain | 0xFFFF;
    T(0).timer = -5.0f;
    nav.state.flags = 1 | 64;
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
    LinkTraversal_StartMode(&c, gLinkTraversalModes.airborne, nav.state.dest, nullptr);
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
    nav.state.destRadius = 1.0f;
    // Beside the target and above it, but too high to have arrived.
    c.position[0] = nav.state.dest[0] + 0.5f;
    c.position[1] = nav.state.dest[1] + nav.state.height + 1.5f;
    c.position[2] = nav.state.dest[2];
    struct Case {
        int16_t action;
        uint8_t onGround;
        int32_t stays;
    } cases[] = {{4, 0, 1}, {4, 1, 0}, {72, 0, 0}};
    for (const Case& k : cases) {
        LinkTraversal_StartMode(&c, gLinkTraversalModes.airborne, nav.state.dest, nullptr);
        T(0).active = 1; // under way
        c.typeBlock.action.id = k.action;
        c.onGround = k.onGround;
        EXPECT_EQ(LinkTraversal_UpdateAirborne(nullptr, &c), k.stays) << k.action << " " << int(k.onGround);
    }
    gFixedActions.floatAction = savedFloat;
}

TEST_F(LinkHandlers, AClimbToNoHigherPointIsClimbedDown)
{
    nav.state.flags = 8;
    const LinkBeginRow rows[] = {{8, LinkTraversal_BeginClimb}, {0, nullptr}};
    gLinkTraversalTables.begin = rows;
    nav.state.start[1] = 0.0f;
    nav.state.dest[1] = 0.0f;
    ASSERT_EQ(LinkTraversal_Begin(&characters[0], 0), 1);
    EXPECT_EQ(T(0).mode, gLinkTraversalModes.climbDown);
    EXPECT_EQ(T(0).startRecorded, 1);
    // Climbing down asks for the climb with the link's own object.
    static int32_t ladder;
    nav.state.gizmo = &ladder;
    LinkTraversal_UpdateClimbDown(nullptr, &characters[0]);
    EXPECT_EQ(characters[0].controlMode, 14);
    EXPECT_EQ(characters[0].controlModeGizmo, &ladder);
    nav.state.gizmo = nullptr;
    nav.state.dest[1] = 2.0f;
    ASSERT_EQ(LinkTraversal_Begin(&characters[1], 0), 1);
    EXPECT_EQ(T(1).mode, gLinkTraversalModes.climbUp);
}

TEST_F(LinkHandlers, AfterAHatchTripTheNextHatchWaitsOneSecond)
{
    CharacterInstance& c = characters[0];
    nav.state.flags = 2048;
    const LinkBeginRow rows[] = {{2048, LinkTraversal_BeginHatch}, {0, nullptr}};
    const LinkUpdateHandler updates[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, LinkTraversal_UpdateHatch};
    gLinkTraversalTables.begin = rows;
    gLinkTraversalTables.update = updates;
    gLinkTraversalTables.updateCount = 7;
    LinkTraversal_StartMode(&c, gLinkTraversalModes.hatch, nav.state.dest, nullptr);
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
    nav.state.flags = 256;
    view.Look(false);
    T(0).brainFlags = kBrainLinkFree;
    EXPECT_EQ(LinkTraversal_Begin(&characters[0], 0), 0);
    EXPECT_EQ(characters[0].position[0], 3.0f);
    // A jump link takes the jump row.
    nav.state.flags = 1;
    view.Look(true);
    characters[1].position[0] = 0.0f;
    EXPECT_EQ(LinkTraversal_Begin(&characters[1], 1), 1);
    EXPECT_EQ(T(1).jumpApproach, 4);
}

// The ledge code and the grapple's link as the handlers see them.
struct LedgeAndRope {
    int32_t grips = 0, hangs = 0;
    const void* hungOn = nullptr;
    bool gripFound = true;
    bool ropeLink = true;
};
LedgeAndRope* gRope = nullptr;

class LedgeAndGrapple : public LinkHandlers {
protected:
    void SetUp() override
    {
        LinkHandlers::SetUp();
        gRope = &rope;
        savedModes = gLinkTraversalModes;
        savedFixed = gFixedActions;
        gFixedActions.bigJump = 30;
        gFixedActions.ledge = 87;
        gFixedActions.grapple = 68;
        gFixedActions.grappleCatch = 99;
        gFixedActions.jump = 0;
        auto& s = gLinkTraversalServices;
        s.ledgeGrip = [](CharacterInstance*, const float*, void* ledge, float* grip, uint16_t* angle) -> void* {
            ++gRope->grips;
            if (!gRope->gripFound)
                return nullptr;
            grip[0] = grip[1] = grip[2] = 0.0f;
            *angle = 0;
            return ledge;
        };
        s.startHang = [](CharacterInstance*, void* ledge, const float*, uint16_t) {
            ++gRope->hangs;
            gRope->hungOn = ledge;
        };
        // A ledge facing 0x1000 and a swinging grapple hooked at (1, 4, 0).
        ledgeGizmo.angleY = 0x1000;
        ropeGizmo.swingFactor = 1.0f;
        ropeGizmo.hookPoint[0] = 1.0f, ropeGizmo.hookPoint[1] = 4.0f, ropeGizmo.hookPoint[2] = 0.0f;
        s.grappleLink = [](const void*, uint32_t, float* start, float* dest) -> const void* {
            if (!gRope->ropeLink)
                return nullptr;
            start[0] = start[1] = start[2] = 0.0f;
            dest[0] = 3.0f, dest[1] = 0.0f, dest[2] = 0.0f;
            return gRope;
        };
        gLinkFlagBits.grapple = 16;
        gLinkFlagBits.whipSwing = 32;
    }
    void TearDown() override
    {
        gLinkTraversalModes = savedModes;
        gFixedActions = savedFixed;
        gRope = nullptr;
        LinkHandlers::TearDown();
    }
    void Act(CharacterInstance& c, int16_t id, void* object = nullptr)
    {
        c.typeBlock.action.id = id;
        c.typeBlock.action.object = object;
    }

    LedgeAndRope rope;
    GizmoLedge ledgeGizmo;
    GizmoGrapple ropeGizmo;
    LinkTraversalModes savedModes;
    FixedActionIds savedFixed;
};

TEST_F(LedgeAndGrapple, ALedgeMoveOutOfViewPlacesTheCharacterOnTheLedge)
{
    CharacterInstance& c = characters[0];
    nav.state.flags = 128;
    nav.state.ledgeGizmo = &ledgeGizmo;
    EXPECT_EQ(LinkTraversal_BeginLedgeMove(&c, 0), 0) << "seen: no warp";
    EXPECT_EQ(c.controlMode, 6);
    EXPECT_EQ(c.controlModeGizmo, nullptr) << "the ledge move itself names no ledge";
    EXPECT_EQ(c.position[0], 0.0f);
    view.Look(false);
    c.typeBlock.flags3804 |= kCharDetachBits;
    EXPECT_EQ(LinkTraversal_BeginLedgeMove(&c, 0), 1);
    EXPECT_EQ(c.position[0], 3.0f);
    EXPECT_EQ(c.controlMode, 6);
    EXPECT_EQ(c.controlModeGizmo, &ledgeGizmo) << "placed on the ledge: the request names its gizmo";
    EXPECT_EQ(c.controlModeTarget, nullptr);
    EXPECT_EQ(rope.hangs, 1);
    EXPECT_EQ(rope.hungOn, &ledgeGizmo);
    EXPECT_EQ(c.typeBlock.flags3804 & kCharDetachBits, kCharDetachBits)
        << "the ledge callback placed it: no ground steps, no detach or reset";
    // The callback refuses a link without LedgeMove and a traversal in another mode.
    nav.state.flags = 1;
    EXPECT_EQ(LinkTraversal_LedgeWarp(&characters[1]), 0);
    LinkTraversal_StartMode(&characters[1], gLinkTraversalModes.takeOff, nav.state.dest, nullptr);
    EXPECT_EQ(LinkTraversal_LedgeWarp(&characters[1]), 0);
    // With a jump flag the ledge move is a ledge jump, or nothing when the character cannot jump.
    nav.state.flags = 128 | 1;
    T(2).capabilities = kLinkPlain | 128;
    view.Look(true);
    EXPECT_EQ(LinkTraversal_BeginLedgeMove(&characters[2], 1), 1);
    EXPECT_EQ(T(2).jumpApproach, 0);
}

TEST_F(LedgeAndGrapple, ALedgeJumpAimsTheBodyTopAtTheLedgeAndHangsWhenItLands)
{
    CharacterInstance& c = characters[0];
    nav.state.flags = 128 | 1;
    nav.state.ledgeGizmo = &ledgeGizmo;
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
    Act(c, -1);
    c.controlModeGizmo = nullptr;
    EXPECT_EQ(LinkTraversal_UpdateLedgeJump(nullptr, &c), 0);
    EXPECT_EQ(T(0).active, 0);
    EXPECT_EQ(rope.hangs, 1);
    EXPECT_EQ(c.controlMode, 6);
    EXPECT_EQ(c.controlModeGizmo, &ledgeGizmo);
    // A short hop still takes half a second; a facing lock keeps the facing.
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
    nav.state.flags = 16;
    nav.state.gizmo = &ropeGizmo;
    // At the run-up point the approach starts; then a jump at the hook.
    ASSERT_EQ(LinkTraversal_Begin(&c, 1), 1);
    EXPECT_EQ(T(0).mode, gLinkTraversalModes.grappleApproach);
    EXPECT_EQ(c.controlMode, 1);
    EXPECT_EQ(c.controlModeGizmo, &ropeGizmo) << "the request names the grapple";
    ASSERT_EQ(LinkTraversal_Update(nullptr, &c), 1);
    EXPECT_TRUE(Jumped(0));
    EXPECT_EQ(T(0).steeringPoint[1], 4.0f) << "steering at the hook";
    // Caught on: the hold climbs while the target is above and the climb goes on.
    Act(c, 68, &ropeGizmo);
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
    EXPECT_EQ(c.controlModeGizmo, &ropeGizmo) << "held on the rope";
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
    Act(hanging, 68, &ropeGizmo);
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
    nav.state.gizmo = &ropeGizmo;
    LinkTraversal_StartMode(&c, 1, nav.state.dest, nullptr);
    int32_t frames = 0;
    while (LinkTraversal_Update(nullptr, &c) == 1 && frames < 40)
        ++frames;
    EXPECT_EQ(frames, 8) << "eight frames of 0.125 s reach -1.0";
    EXPECT_EQ(T(0).active, 0);
}

} // namespace
