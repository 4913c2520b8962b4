// Character records on ledges and ladders: the per-frame steps copy the record
// into the climb records, run the ledge and ladder logic over the level's real
// pieces and write the result back; the action rows' handlers move the body.

#include "game/gizmos/RopeStripsTestSupport_test.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoGrappleHang.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoLadderClimb.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLedgeHang.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/LadderCharacter.h"
#include "game/gizmos/LedgeCharacter.h"

#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/KineObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kClimbTypes[] = {
    {RegisterTestA, nullptr}, {Ledge_Register, nullptr}, {Ladder_Register, nullptr}, {Grapple_Register, nullptr},
    {nullptr, nullptr}};
constexpr int32_t kTypeLedge = 1;
constexpr int32_t kTypeLadder = 2;
constexpr float kDt = 0.1f;

class ClimbCharactersTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kClimbTypes; }
    void SetUp() override
    {
        savedLedgeId_ = GizmoLedge_TypeId;
        savedLadderId_ = GizmoLadder_TypeId;
        savedHangIds_ = gLedgeHangIds;
        savedClimbIds_ = gLadderClimbIds;
        savedFixed_ = gFixedActions;
        savedFrameTime_ = Game_FrameTime;
        savedGrappleId_ = GizmoGrapple_TypeId;
        savedGrappleIds_ = gGrappleHangIds;
        // The ground 8 below every hook.
        gGrappleHangIds = GrappleHangIds{};
        gGrappleHangIds.grappleAction = 68;
        gGrappleHangIds.grappleCatchAction = 99;
        gGrappleHangIds.jumpAction = 0;
        gGrappleHangIds.glideAction = 75;
        GrappleCharacter_InstallHooks();
        Ladder_InitDefault();
        gLedgeHangIds = LedgeHangIds{};
        gLadderClimbIds = LadderClimbIds{};
        LedgeCharacter_InstallHooks();
        LadderCharacter_InstallHooks();
        gFixedActions.jump = 0;
        Game_FrameTime = kDt;
        GizmoFixture::SetUp();

        params.airGravity = -10.0f;
        entry.params = &params;
        entry.bottom = 0.0f;
        entry.top = 0.9f;
        entry.radius = 0.3f;
        c = std::make_unique<CharacterInstance>();
        c->entry = &entry;
        c->scale = 1.0f;
        c->stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
        c->typeBlock.action.id = -1;
        c->typeBlock.control = &pad;
        c->boxMax[1] = 0.9f;
    }
    void TearDown() override
    {
        LedgeCharacter_Clear();
        LadderCharacter_Clear();
        GrappleCharacter_Clear();
        GizmoFixture::TearDown();
        GizmoLedge_TypeId = savedLedgeId_;
        GizmoLadder_TypeId = savedLadderId_;
        gLedgeHangIds = savedHangIds_;
        gLadderClimbIds = savedClimbIds_;
        gFixedActions = savedFixed_;
        Game_FrameTime = savedFrameTime_;
        GizmoGrapple_TypeId = savedGrappleId_;
        gGrappleHangIds = savedGrappleIds_;
        GizmoLadder_SetTypes(nullptr);
    }
    void Put(float x, float y, float z)
    {
        c->position[0] = x;
        c->position[1] = y;
        c->position[2] = z;
        c->centre[0] = x;
        c->centre[1] = y + 0.45f;
        c->centre[2] = z;
    }
    GizmoLedge* Ledge(char key, float x, float y)
    {
        const float at[3] = {x, y, 0.0f};
        auto* g = static_cast<GizmoLedge*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypeLedge), &world, at, 0, 0));
        g->key = static_cast<uint8_t>(key);
        g->Reset(&world);
        return g;
    }
    GizmoLadder* Ladder(float x, uint8_t height)
    {
        const float at[3] = {x, 0.0f, 0.0f};
        auto* g = static_cast<GizmoLadder*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypeLadder), &world, at, 0, 0));
        g->height = height;
        g->showFlags = 1;
        std::strcpy(g->typeName, "DEFAULT");
        g->Reset(&world);
        return g;
    }
    void Step(int32_t input = 0, CharacterInstance* who = nullptr)
    {
        who = who ? who : c.get();
        LedgeCharacter_Step(&world, who, input, kDt);
        LadderCharacter_Step(&world, who, input, kDt);
        if (Character_IsPlayerControlled(who))
            Character_GrappleStep(&world, who, 0, false, kDt);
    }
    // The handler's velocity moves the body for one frame.
    void Move(uint32_t (*handler)(CharacterInstance*, uint16_t, GamePadState*, float, float*))
    {
        float rates[3] = {};
        handler(c.get(), 0, &pad, 0.0f, rates);
        for (int32_t i = 0; i < 3; ++i)
            c->position[i] += c->desiredVelocity[i] * kDt;
        Put(c->position[0], c->position[1], c->position[2]);
    }

    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c;

private:
    int32_t savedLedgeId_ = -1, savedLadderId_ = -1;
    LedgeHangIds savedHangIds_;
    LadderClimbIds savedClimbIds_;
    FixedActionIds savedFixed_;
    float savedFrameTime_ = 0.0f;
    int32_t savedGrappleId_ = -1;
    GrappleHangIds savedGrappleIds_;
};

TEST_F(ClimbCharactersTest, AFallingPlayerGrabsShufflesToTheEndAndClimbsUp)
{
    GizmoLedge* first = Ledge('4', 0.0f, 2.0f);
    GizmoLedge* end = Ledge('4', 0.3048f, 2.0f);
    first->endNeighbour = end;
    end->startNeighbour = first;
    end->ledgeFlags = LedgeFlag_StopAtEnd;
    // Falling past the ledge, in front of it.
    Put(0.1f, 1.2f, 0.3f);
    c->velocity[1] = -2.0f;
    Step();
    ASSERT_EQ(c->typeBlock.action.id, 87);
    EXPECT_EQ(Gizmo_AsBase(c->actionGizmo), first);
    EXPECT_EQ(c->facingYaw, 0x8000);
    EXPECT_EQ(c->velocity[1], 0.0f);
    // The hang pulls the body up under the ledge.
    for (int i = 0; i < 20; ++i)
        Move(LedgeAction_MoveCharacter);
    EXPECT_NEAR(c->position[1] + 0.9f, 2.0f, 1e-3f);
    float body[3];
    ASSERT_EQ(LedgeCharacter_BodyPosition(c.get(), body), 1);
    EXPECT_NEAR(body[1], 2.0f - 0.9f, 1e-4f);

    // The stick towards the end end shuffles along onto the next piece and up to its stop.
    pad.stickMagnitude = 1.0f;
    c->controlYaw = uint16_t(c->facingYaw + 0xC000);
    for (int i = 0; i < 20; ++i) {
        Step();
        Move(LedgeAction_MoveCharacter);
    }
    ASSERT_EQ(c->typeBlock.action.id, 87);
    EXPECT_EQ(Gizmo_AsBase(c->actionGizmo), end);
    EXPECT_NE(c->typeBlock.action.flags & kLedgeAtEndStop, 0u);
    EXPECT_NEAR(c->position[0], 0.3048f + 0.1524f - 0.1f, 1e-2f);

    // The climb-up button: the Jump with the speed that clears the ledge.
    pad.stickMagnitude = 0.0f;
    pad.requested = gLedgeHangIds.climbUpButton;
    Step();
    EXPECT_EQ(c->typeBlock.action.id, 0);
    const float dy = 2.0f + 0.2f - c->position[1];
    EXPECT_NEAR(c->velocity[1], std::sqrt(2.0f * 10.0f * dy), 1e-3f);
}

// The grab's sight check casts through the level's real physics, and the
// builder's editing mode keeps every ledge out of reach.
TEST_F(ClimbCharactersTest, ASightCheckLedgeBehindAWallAndBuilderEditingRefuseTheGrab)
{
    GizmoLedge* l = Ledge('4', 0.0f, 2.0f);
    l->ledgeFlags |= LedgeFlag_SightCheck;
    KineScene scene(64);
    Collision_SetWorld(&scene);
    auto fall = [&] {
        LedgeCharacter_Clear();
        c->typeBlock.action.id = -1;
        Put(0.1f, 1.2f, 0.3f);
        c->topPoint[0] = 0.1f;
        c->topPoint[1] = 2.1f;
        c->topPoint[2] = 0.3f;
        c->velocity[1] = -2.0f;
        Step();
        return c->typeBlock.action.id == 87;
    };
    EXPECT_TRUE(fall()); // nothing in the way

    // A thin wall between the eyes and the ledge line, in a layer the sight ray meets.
    RigidBody wall(MOTION_FIXED);
    wall.layer = 5;
    wall.SetGeom(new BoxGeom(KineVec(1.0f, 1.0f, 0.02f)));
    wall.SetPosition(KineVec(0.0f, 2.0f, 0.15f));
    scene.AddEntity(&wall);
    EXPECT_FALSE(fall());
    l->ledgeFlags &= ~LedgeFlag_SightCheck; // a piece without the check ignores the wall
    EXPECT_TRUE(fall());
    scene.RemoveEntity(&wall);
    Collision_SetWorld(nullptr);

    const int32_t kept = gBuilderMode;
    gBuilderMode = 1;
    EXPECT_FALSE(fall());
    gBuilderMode = 0;
    EXPECT_TRUE(fall());
    gBuilderMode = kept;
}

// A player hanging from a sight-check piece fixed to a moving object, with its
// feet on that object, stays while the object under it is the piece's own.
TEST_F(ClimbCharactersTest, ThePieceOfAMovingObjectHoldsAPlayerStandingOnThatObject)
{
    GizmoLedge* l = Ledge('4', 0.0f, 2.0f);
    l->ledgeFlags |= LedgeFlag_SightCheck;
    EdCreationContext context{1, 0, 0};
    RigidObject object(&context, RyHSpecial{}, 0);
    object.body = new RigidBody(MOTION_FIXED);
    object.body->SetGeom(new BoxGeom(KineVec(1.0f, 0.1f, 1.0f)));
    KuboSpecial carrier(&object);
    l->attached = &carrier;
    RigidBody other(MOTION_FIXED);
    auto hangOn = [&](Entity* under) {
        LedgeCharacter_Clear();
        c->typeBlock.action.id = -1;
        c->onGround = 0;
        Put(0.1f, 1.2f, 0.3f);
        c->velocity[1] = -2.0f;
        Step();
        if (c->typeBlock.action.id != 87)
            return false;
        c->onGround = 1;
        c->standingOnBody = under;
        Step();
        return c->typeBlock.action.id == 87;
    };
    EXPECT_TRUE(hangOn(object.body));
    EXPECT_FALSE(hangOn(&other));  // standing on something else lets go
    EXPECT_FALSE(hangOn(nullptr)); // and so does fixed ground
    l->attached = nullptr;
    c->standingOnBody = nullptr;
}

TEST_F(ClimbCharactersTest, APlayerClimbsALadderAndOffTheTop)
{
    GizmoLadder* l = Ladder(0.0f, 20); // 1.524 high
    Put(0.0f, 0.0f, -0.3f);
    c->facingYaw = 0;
    Step();
    ASSERT_EQ(c->typeBlock.action.id, 115);
    EXPECT_EQ(Gizmo_AsBase(c->actionGizmo), l);
    // Stick up: climbing at 0.75 a second (no Z speed), pulled onto the climbing spot.
    pad.stickMagnitude = 1.0f;
    pad.stickAngle = 0;
    float top = 0.0f;
    int frames = 0;
    while (c->typeBlock.action.id == 115 && frames < 100) {
        Step();
        if (c->typeBlock.action.id != 115)
            break;
        Move(LadderAction_MoveCharacter);
        top = c->position[1];
        ++frames;
    }
    EXPECT_LT(frames, 100);
    EXPECT_NEAR(c->position[2], -0.365f, 1e-2f);
    EXPECT_GT(top, 1.524f - 0.9f);
    // Over the top: the Jump that lifts the feet onto it.
    EXPECT_EQ(c->typeBlock.action.id, 0);
    EXPECT_NE(c->typeBlock.action.flags & kLadderOffTheTop, 0u);
    EXPECT_NEAR(c->velocity[1], std::sqrt(2.0f * 10.0f * (1.524f + 0.2f - c->position[1])), 1e-3f);
}

// A player at a ladder's foot facing away does not take hold: it is pushed
// back out of the ladder's area, and the push outlasts the frame's write-back.
TEST_F(ClimbCharactersTest, APlayerFacingAwayIsPushedOffTheLadder)
{
    Ladder(0.0f, 20);
    Put(0.0f, 0.0f, -0.3f);
    c->facingYaw = 0x8000;
    Step();
    EXPECT_NE(c->typeBlock.action.id, 115);
    EXPECT_LT(c->velocity[2], 0.0f);
    EXPECT_NEAR(c->velocity[0], 0.0f, 1e-6f);
}

// Two characters on one ladder make way for each other: the lower climbs down
// and the upper up; with the other gone the stick rules again.
TEST_F(ClimbCharactersTest, TwoCharactersOnOneLadderMakeWay)
{
    Ladder(0.0f, 20);
    GamePadState otherPad;
    auto other = std::make_unique<CharacterInstance>();
    other->entry = &entry;
    other->scale = 1.0f;
    other->stateFlags = c->stateFlags;
    other->typeBlock.action.id = -1;
    other->typeBlock.control = &otherPad;
    const auto at = [](CharacterInstance* who, float y) {
        who->position[0] = 0.0f;
        who->position[1] = y;
        who->position[2] = -0.3f;
        who->centre[0] = 0.0f;
        who->centre[1] = y + 0.45f;
        who->centre[2] = -0.3f;
    };
    at(c.get(), 0.2f);
    at(other.get(), 0.3f);
    // Taking hold, then past the hold-on time.
    for (int i = 0; i < 4; ++i) {
        Step(0, c.get());
        Step(0, other.get());
    }
    ASSERT_EQ(c->typeBlock.action.id, 115);
    ASSERT_EQ(other->typeBlock.action.id, 115);
    EXPECT_EQ(c->typeBlock.action.animation, gLadderClimbIds.climbDownAnim);
    EXPECT_EQ(other->typeBlock.action.animation, gLadderClimbIds.climbUpAnim);
    // At equal heights both climb up (each sees where the other stood at its last step).
    at(other.get(), 0.2f);
    for (int i = 0; i < 2; ++i) {
        Step(0, c.get());
        Step(0, other.get());
    }
    EXPECT_EQ(c->typeBlock.action.animation, gLadderClimbIds.climbUpAnim);
    EXPECT_EQ(other->typeBlock.action.animation, gLadderClimbIds.climbUpAnim);
    // Off the ladder the other makes no one give way.
    Character_SetAction(&other->typeBlock.action, -1);
    Step(0, c.get());
    EXPECT_EQ(c->typeBlock.action.animation, gLadderClimbIds.idleAnim);
}

} // namespace

namespace {

std::string Fixed16(const std::string& s)
{
    std::string r = s;
    r.resize(16, '\0');
    return r;
}

Giz& Common(Giz& g, const std::string& name, float x, float y, float z)
{
    return g.str(name).vec(x, y, z).u8(1).u8(0).i32(0).u8(0);
}

// A level's gizmo file: a chain of two ledges (the second stops at its end), a
// ladder 20 steps high and a rope grapple point.
std::string ClimbingLevel()
{
    Giz ledges;
    ledges.i32(7).i32(2);
    Common(ledges.u16(0).u8('4').str("").str("ledge_b").u8(0).str(""), "ledge_a", 0.0f, 2.0f, 0.0f);
    Common(ledges.u16(0).u8('4').str("ledge_a").str("").u8(LedgeFlag_StopAtEnd).str(""), "ledge_b", 0.3048f, 2.0f, 0.0f);
    Giz ladders;
    ladders.i32(3).i32(1);
    Common(ladders.raw(Fixed16("ladder").data(), 16).raw(Fixed16("default").data(), 16).vec(0, 0, 0).u16(0).u8(20).u8(1),
           "ladder", 5.0f, 0.0f, 0.0f);
    Giz grapples;
    grapples.i32(4).i32(1).raw(Fixed16("rope").data(), 16).vec(10.0f, 10.0f, 0.0f).u16(0).f32(0.5f).u8(1).f32(4.0f);
    Giz file;
    file.i32(11).section("Ledge", ledges).section("Ladder", ladders).section("Grapple", grapples).i32(0).u8(0);
    return file.bytes;
}

TEST_F(ClimbCharactersTest, ALevelOfLedgesALadderAndARopeClimbedByAPlayerAndAnAI)
{
    ASSERT_TRUE(LoadGizBytes(ClimbingLevel()));
    GizmoSys_LoadProgress(sys, &world, nullptr); // the level start
    auto* a = dynamic_cast<GizmoLedge*>(GizmoSys_GetManager(sys, kTypeLedge)->gizmos.First());
    ASSERT_NE(a, nullptr);
    GizmoLedge* b = a->endNeighbour;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->startNeighbour, a);
    auto* ladder = dynamic_cast<GizmoLadder*>(GizmoSys_GetManager(sys, kTypeLadder)->gizmos.First());
    ASSERT_NE(ladder, nullptr);
    EXPECT_NEAR(ladder->climbHeight, 1.524f, 1e-4f);
    GizmoGrapple* rope = GizmoGrapple_Manager(&world) ? dynamic_cast<GizmoGrapple*>(GizmoGrapple_Manager(&world)->gizmos.First()) : nullptr;
    ASSERT_NE(rope, nullptr);
    ASSERT_TRUE(rope->HasRope());

    // The player jumps up at the ledge and grabs it on the way down.
    Put(0.1f, 1.2f, 0.3f);
    c->typeBlock.action.id = 0;
    c->typeBlock.action.timer = 0.3f;
    c->velocity[1] = 1.0f;
    Step();
    EXPECT_EQ(c->typeBlock.action.id, 0); // still rising
    c->velocity[1] = -1.0f;
    Step();
    ASSERT_EQ(c->typeBlock.action.id, 87);
    // It shuffles to the end of the chain and climbs up.
    pad.stickMagnitude = 1.0f;
    c->controlYaw = uint16_t(c->facingYaw + 0xC000);
    for (int i = 0; i < 20; ++i) {
        Step();
        Move(LedgeAction_MoveCharacter);
    }
    ASSERT_EQ(Gizmo_AsBase(c->actionGizmo), b);
    pad.stickMagnitude = 0.0f;
    pad.requested = gLedgeHangIds.climbUpButton;
    Step();
    EXPECT_EQ(c->typeBlock.action.id, 0);
    EXPECT_GT(c->velocity[1], 0.0f);
    pad.requested = 0;

    // Landed at the foot of the ladder, it climbs it and steps off the top.
    Character_SetAction(&c->typeBlock.action, -1);
    c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
    Put(5.0f, 0.0f, -0.3f);
    c->facingYaw = 0;
    Step();
    ASSERT_EQ(c->typeBlock.action.id, 115);
    pad.stickMagnitude = 1.0f;
    pad.stickAngle = 0;
    for (int i = 0; i < 40 && c->typeBlock.action.id == 115; ++i) {
        Step();
        if (c->typeBlock.action.id == 115)
            Move(LadderAction_MoveCharacter);
    }
    EXPECT_EQ(c->typeBlock.action.id, 0);
    EXPECT_NE(c->typeBlock.action.flags & kLadderOffTheTop, 0u);
    pad.stickMagnitude = 0.0f;

    // Falling past the rope it catches it, then leaves it by jumping.
    c->typeBlock.action.timer = 0.5f;
    c->velocity[1] = -1.0f;
    Put(rope->hookPoint[0] + 0.1f, rope->ropeTop[1] - 1.9f, rope->hookPoint[2]);
    c->topPoint[0] = c->position[0];
    c->topPoint[1] = c->position[1] + 0.9f;
    c->topPoint[2] = c->position[2];
    c->controlYaw = 0;
    Step();
    ASSERT_EQ(c->typeBlock.action.id, 68);
    EXPECT_EQ(Gizmo_AsBase(c->actionGizmo), rope);
    float rates[3];
    EXPECT_EQ(GrappleAction_MoveCharacter(c.get(), 0, &pad, 0.0f, rates), 3u);
    // Held, the rope is drawn from its hook through the holder (its centre) and on through the slack.
    {
        RopeStrips ropes;
        GizmoGrappleManager_DrawHeldRopes(&world);
        // One strip: the hook, four points down to the hand, the hand, then the slack.
        const std::vector<std::array<float, 3>> p = ropes.Points();
        ASSERT_EQ(p.size(), size_t(1 + 5 + kGrappleRopeNodes));
        EXPECT_FLOAT_EQ(p[0][1], rope->hookPoint[1]);
        EXPECT_FLOAT_EQ(p[5][1], c->centre[1]);
    }
    pad.requested = gGrappleHangIds.climbUpButton;
    Step();
    EXPECT_EQ(c->typeBlock.action.id, 0);
    EXPECT_FLOAT_EQ(rope->regrabDelay, 1.0f);
    pad.requested = 0;

    // An AI character a script puts on the ledge stays hanging there.
    auto ai = std::make_unique<CharacterInstance>();
    ai->entry = &entry;
    ai->scale = 1.0f;
    ai->stateFlags = kCharInUse | kCharActive;
    ai->typeBlock.action.id = -1;
    ai->boxMax[1] = 0.9f;
    const float grab[3] = {0.0f, 2.0f, 0.0f};
    Ledge_PlaceAtGrab(ai.get(), a, grab, 0);
    for (int i = 0; i < 5; ++i)
        Step(0, ai.get());
    EXPECT_EQ(ai->typeBlock.action.id, 87);
    EXPECT_EQ(Gizmo_AsBase(ai->actionGizmo), a);
    EXPECT_EQ(ai->facingYaw, 0x8000);
    LedgeCharacter_Clear(); // before the record goes
}

} // namespace
