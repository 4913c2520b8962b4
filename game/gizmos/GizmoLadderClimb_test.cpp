#include "game/gizmos/GizmoLadderClimb.h"

#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kClimbTypes[] = {{RegisterTestA, nullptr}, {Ladder_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeLadder = 1;
constexpr float kDt = 0.1f;

// Each climber stands for a character of one type, action free, in the
// climb's own record; the climb asks that character what it may do.
class LadderClimbTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kClimbTypes; }
    void SetUp() override
    {
        savedId_ = GizmoLadder_TypeId;
        savedIds_ = gLadderClimbIds;
        savedFrameTime_ = Game_FrameTime;
        Game_FrameTime = kDt;
        Ladder_InitDefault();
        LadderClimb_InstallIds();
        GizmoFixture::SetUp();
        entry.bottom = 0.0f;
        entry.top = 0.9f;
        entry.radius = 0.3f;
        a = Climber(1.0f);
        b = Climber(1.0f);
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        GizmoLadder_TypeId = savedId_;
        gLadderClimbIds = savedIds_;
        Game_FrameTime = savedFrameTime_;
        GizmoLadder_SetTypes(nullptr);
    }
    GizmoLadderManager* Ladders() { return static_cast<GizmoLadderManager*>(GizmoSys_GetManager(sys, kTypeLadder)); }
    // Height 20 at (x, 1, z): it climbs from 1.0 to 2.524.
    GizmoLadder* Make(float x = 0.0f, float z = 0.0f, uint8_t height = 20)
    {
        const float at[3] = {x, 1.0f, z};
        auto* g = static_cast<GizmoLadder*>(GizmoManager::CreateGizmo(Ladders(), &world, at, 0, 0));
        g->height = height;
        g->showFlags = 1;
        std::strcpy(g->typeName, "DEFAULT");
        g->Reset(&world);
        return g;
    }
    // A player 0.3 in front of the ladder at the origin, facing it, with a character of its own.
    LadderClimber Climber(float y)
    {
        CharacterInstance& owner = owners.emplace_back();
        owner.entry = &entry;
        owner.scale = 1.0f;
        owner.halfWidth = 0.3f;
        owner.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
        owner.typeBlock.action.id = -1;
        anims.Give(&owner);
        LadderClimber c;
        c.owner = &owner;
        c.playerControlled = true;
        c.hangDistance = 0.3f;
        c.bodyHeightHigh = 0.9f;
        c.grabReach = 0.2f;
        c.gravity = -10.0f;
        Put(c, y);
        return c;
    }
    static void Put(LadderClimber& c, float y)
    {
        c.position[0] = 0.0f;
        c.position[1] = y;
        c.position[2] = -0.3f;
        c.centrePoint[0] = 0.0f;
        c.centrePoint[1] = y + 0.5f;
        c.centrePoint[2] = -0.3f;
        // The character stands where its record does.
        auto* owner = static_cast<CharacterInstance*>(c.owner);
        for (int32_t i = 0; i < 3; ++i) {
            owner->position[i] = c.position[i];
            owner->boxMin[i] = c.position[i] - 0.3f;
            owner->boxMax[i] = c.position[i] + 0.3f;
        }
        owner->boxMax[1] = y + 0.9f;
    }
    void Update(LadderClimber& c, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            Character_UpdateLadder(&world, &c, kDt);
    }
    bool On(const LadderClimber& c) const { return c.actionId == gLadderClimbIds.ladderAction; }
    // Holding, past the hold-on time.
    void Hold(LadderClimber& c)
    {
        Update(c);
        ASSERT_TRUE(On(c));
        Update(c, 2);
        c.actionTimer = 0.0f;
    }
    void StickUp(LadderClimber& c, uint16_t angle = 0)
    {
        c.stickAmount = 1.0f;
        c.stickAngle = angle;
    }
    // Pushed sideways this frame (the climb moves only up and down by itself).
    static bool Pushed(const LadderClimber& c) { return c.velocity[0] != 0.0f || c.velocity[2] != 0.0f; }

    actiontest::TypeAnims anims;
    CharListEntry entry;
    std::deque<CharacterInstance> owners;
    LadderClimber a, b;

private:
    int32_t savedId_ = -1;
    LadderClimbIds savedIds_;
    float savedFrameTime_ = 0.0f;
};

TEST_F(LadderClimbTest, TheNearestLadderAndTheClimbingSpot)
{
    GizmoLadder* near = Make(0.0f);
    GizmoLadder* far = Make(2.0f);
    GizmoLadder* tall = Make(0.0f, 0.0f, 40); // the same spot: the earlier keeps the tie
    (void)tall;
    float d2 = -1.0f, axis[3] = {};
    const float point[3] = {0.2f, 2.0f, 0.0f};
    EXPECT_EQ(GizmoLadder_FindNearest(Ladders(), point, nullptr, &d2, axis, true), near);
    EXPECT_NEAR(axis[0], 0.0f, 1e-6f);
    EXPECT_NEAR(axis[1], 2.0f, 1e-6f);
    EXPECT_NEAR(d2, 0.04f, 1e-5f);
    const float below[3] = {0.2f, -3.0f, 0.0f};
    EXPECT_EQ(GizmoLadder_FindNearest(Ladders(), below, nullptr, &d2, axis, true), near);
    EXPECT_NEAR(axis[1], 1.0f, 1e-6f); // clamped to the foot
    // With a climber: measured from the spot in front, and only ladders its reach lies on.
    LadderClimber c = Climber(1.0f);
    const float at[3] = {2.0f, 1.5f, -0.365f};
    EXPECT_EQ(GizmoLadder_FindNearest(Ladders(), at, &c, &d2, axis, true), far);
    EXPECT_NEAR(d2, 0.0f, 1e-6f);
    Put(c, 2.0f); // reach 2.9: only the tall one
    EXPECT_EQ(GizmoLadder_FindNearest(Ladders(), at, &c, nullptr, nullptr, true), tall);
    tall->SetActive(0);
    EXPECT_EQ(GizmoLadder_FindNearest(Ladders(), at, &c, nullptr, nullptr, true), nullptr);
    EXPECT_EQ(GizmoLadder_FindNearest(Ladders(), at, &c, nullptr, nullptr, false), tall);
}

TEST_F(LadderClimbTest, APlayerTakesHoldOnlyFacingTheLadder)
{
    GizmoLadder* l = Make();
    // Facing away by more than 90 degrees: no hold, and pushed out of the area.
    a.facing = 0x8000;
    Update(a);
    EXPECT_FALSE(On(a));
    // Straight back from the ladder's foot, and kept in the record for the write-back.
    EXPECT_LT(a.velocity[2], 0.0f);
    EXPECT_NEAR(a.velocity[0], 0.0f, 1e-6f);
    EXPECT_EQ(a.velocity[2], static_cast<CharacterInstance*>(a.owner)->velocity[2]);
    a.facing = 0x3000;
    a.velocity[0] = a.velocity[2] = 0.0f;
    a.velocity[1] = -2.0f;
    Update(a);
    ASSERT_TRUE(On(a));
    EXPECT_EQ(a.actionObject, l);
    EXPECT_EQ(a.facing, 0);
    EXPECT_EQ(a.velocity[1], 0.0f);
    EXPECT_FLOAT_EQ(a.actionTimer, 0.2f);
    EXPECT_EQ(a.actionAnim, gLadderClimbIds.idleAnim);
    EXPECT_FALSE(Pushed(a));
    // Input at the moment of taking hold: it jumps on, climbing.
    b.inputRequest = 1;
    Update(b);
    ASSERT_TRUE(On(b));
    EXPECT_EQ(b.actionFlags, kLadderClimbingUp | kLadderJumpedOn);
    EXPECT_EQ(b.actionAnim, gLadderClimbIds.climbUpAnim);
    // A character whose reach is above the top never finds it.
    LadderClimber high = Climber(2.0f);
    Update(high);
    EXPECT_FALSE(On(high));
}

TEST_F(LadderClimbTest, ClimbingSpeedsAndThePullOntoTheLadder)
{
    Make();
    Hold(a);
    Put(a, 1.2f);
    StickUp(a);
    Update(a);
    EXPECT_EQ(a.actionAnim, gLadderClimbIds.climbUpAnim);
    a.position[0] = 0.1f;
    float limits[3] = {};
    EXPECT_EQ(LadderAction_Move(&a, limits), 7u);
    EXPECT_FLOAT_EQ(a.moveVelocity[1], 0.75f); // no Z speed in the animation
    EXPECT_NEAR(a.moveVelocity[0], -0.6f, 1e-5f);
    EXPECT_NEAR(a.moveVelocity[2], 6.0f * (-0.365f + 0.3f), 1e-5f);
    EXPECT_FLOAT_EQ(limits[1], 10.0f);
    // The climbing animation's own Z speed, either sign, sets the pace.
    anims.Add(gLadderClimbIds.climbUpAnim, 1.0f);
    anims.Data(gLadderClimbIds.climbUpAnim).zSpeed = -0.5f;
    LadderAction_Move(&a, limits);
    EXPECT_FLOAT_EQ(a.moveVelocity[1], 0.5f);
    anims.Remove(gLadderClimbIds.climbUpAnim);
    StickUp(a, 0x8000 + 0x2000);
    Update(a);
    EXPECT_EQ(a.actionAnim, gLadderClimbIds.climbDownAnim);
    LadderAction_Move(&a, limits);
    EXPECT_FLOAT_EQ(a.moveVelocity[1], -0.75f);
    // Sideways stick: it stays.
    StickUp(a, 0x4000);
    Update(a);
    EXPECT_EQ(a.actionAnim, gLadderClimbIds.idleAnim);
    LadderAction_Move(&a, limits);
    EXPECT_FLOAT_EQ(a.moveVelocity[1], 0.0f);
}

TEST_F(LadderClimbTest, JumpingOnClimbsAndInputDuringTheHoldTimeBoosts)
{
    Make();
    a.inputRequest = 1;
    Update(a);
    ASSERT_TRUE(On(a));
    float limits[3];
    LadderAction_Move(&a, limits);
    EXPECT_FLOAT_EQ(a.moveVelocity[1], 1.0f);
    EXPECT_FLOAT_EQ(a.velocity[1], 1.0f);
    EXPECT_EQ(a.inputRequest, 0);
    LadderAction_Move(&a, limits);
    EXPECT_FLOAT_EQ(a.moveVelocity[1], 0.75f);
}

TEST_F(LadderClimbTest, WaysOff)
{
    GizmoLadder* l = Make();
    struct Case {
        const char* name;
        void (*set)(LadderClimber&, GizmoLadder*);
        bool jumps;
        bool regrabBlocked;
    } cases[] = {
        {"climb-up button", [](LadderClimber& c, GizmoLadder*) { c.padButtons = 0x40; }, true, false},
        {"over the top", [](LadderClimber& c, GizmoLadder*) { Put(c, 1.7f); }, true, false},
        {"let go", [](LadderClimber& c, GizmoLadder*) { c.padButtons = 0x20; }, false, true},
        {"bottom", [](LadderClimber& c, GizmoLadder*) {
             c.stickAmount = 1.0f;
             c.stickAngle = 0x8000;
         }, false, true},
        {"ladder gone", [](LadderClimber&, GizmoLadder* g) { g->SetActive(0); }, false, false},
        {"jump off backwards", [](LadderClimber& c, GizmoLadder*) { c.inputRequest = 1; }, false, false},
    };
    for (const Case& k : cases) {
        l->SetActive(1);
        a = Climber(1.0f);
        a.turningCircle = true;
        a.ladderFlags = 0;
        Hold(a);
        k.set(a, l);
        Update(a);
        EXPECT_FALSE(On(a)) << k.name;
        EXPECT_EQ(a.startedJump, k.jumps) << k.name;
        EXPECT_EQ(a.actionId, k.jumps ? gLadderClimbIds.jumpAction : -1) << k.name;
        EXPECT_EQ((a.ladderFlags & kLadderRegrabBlocked) != 0, k.regrabBlocked) << k.name;
        EXPECT_EQ((a.moveFlags & kLadderLeftByJump) != 0, k.jumps) << k.name;
    }
    // Over the top the jump lifts the feet 0.2 above the top.
    a = Climber(1.0f);
    Hold(a);
    Put(a, 1.7f);
    Update(a);
    EXPECT_NEAR(a.velocity[1], std::sqrt(2.0f * 10.0f * (2.524f + 0.2f - 1.7f)), 1e-3f);
    EXPECT_NE(a.actionFlags & kLadderOffTheTop, 0u);
    // Jumping off backwards turns the climber round.
    a = Climber(1.0f);
    a.turningCircle = true;
    Hold(a);
    a.inputRequest = 1;
    Update(a);
    EXPECT_EQ(a.facing, 0x8000);
    EXPECT_EQ(a.yaw, 0x8000);
}

TEST_F(LadderClimbTest, AfterLettingGoAPlayerTakesHoldOnlyWithFreshInput)
{
    Make();
    Hold(a);
    a.padButtons = 0x20;
    Update(a);
    ASSERT_FALSE(On(a));
    a.padButtons = 0;
    Update(a, 3);
    EXPECT_FALSE(On(a));
    a.inputRequest = 1;
    Update(a);
    EXPECT_FALSE(On(a)); // input without the stick
    StickUp(a);
    Update(a);
    EXPECT_TRUE(On(a));
    EXPECT_EQ(a.ladderFlags & kLadderRegrabBlocked, 0u);
}

TEST_F(LadderClimbTest, AnAIClimberNeedsTheLadderModeAndClimbsOnRequest)
{
    GizmoLadder* l = Make();
    a.playerControlled = false;
    a.facing = 0x8000; // facing does not matter to the AI
    Update(a);
    EXPECT_FALSE(On(a));
    a.moveMode = kLadderMoveMode;
    Update(a);
    ASSERT_TRUE(On(a));
    EXPECT_FALSE(Pushed(a));
    a.actionTimer = 0.0f;
    a.aiClimbInput = 1;
    Update(a);
    EXPECT_EQ(a.actionAnim, gLadderClimbIds.climbUpAnim);
    // Steered elsewhere, it lets go.
    a.moveMode = 0;
    Update(a);
    EXPECT_FALSE(On(a));
    // Another ladder as its target: it does not take this one.
    GizmoLadder* other = Make(5.0f);
    a = Climber(1.0f);
    a.playerControlled = false;
    a.moveMode = kLadderMoveMode;
    a.moveTarget = other;
    Update(a);
    EXPECT_FALSE(On(a));
    a.moveTarget = l;
    Update(a);
    EXPECT_TRUE(On(a));
}

} // namespace
