#include "game/gizmos/GizmoLedgeHang.h"

#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterPool.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "ry2api/rycore/rypad.h"
#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kHangTypes[] = {{RegisterTestA, nullptr}, {Ledge_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeLedge = 1;
constexpr float kDt = 0.1f;

// The hanger is a character of a type whose model holds the animations a test
// gives it: the grab 0.8 s at 90 frames a second (0.7 s from frame 10), its
// climbing form 0.75 s, the others 0.8 s. The pad's rumbles are noted.
class LedgeHangTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kHangTypes; }
    void SetUp() override
    {
        savedId_ = GizmoLedge_TypeId;
        savedIds_ = gLedgeHangIds;
        current = this;
        LedgeHang_InstallIds();
        types_.emplace();
        types_->Give(&character);
        character.hitPoints = 4;
        pad.engineRecord = &padRecord;
        character.typeBlock.control = &pad;
        keptRumble_ = gPadRumble;
        gPadRumble = [](RyPadRecord*, float seconds, int32_t, int32_t, float) { current->rumbles.push_back(seconds); };
        keptCamera_ = gGameCamDefault;
        camera.mode = kCamModePlain;
        gGameCamDefault = &camera;
        GizmoFixture::SetUp();
        Player();
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        GizmoLedge_TypeId = savedId_;
        gLedgeHangIds = savedIds_;
        gPadRumble = keptRumble_;
        types_.reset();
        gGameCamDefault = keptCamera_;
        current = nullptr;
    }
    GizmoLedgeManager* Ledges() { return static_cast<GizmoLedgeManager*>(GizmoSys_GetManager(sys, kTypeLedge)); }
    GizmoLedge* Make(char key, float x, float y = 1.0f)
    {
        const float at[3] = {x, y, 0.0f};
        auto* g = static_cast<GizmoLedge*>(GizmoManager::CreateGizmo(Ledges(), &world, at, 0, 0));
        g->key = static_cast<uint8_t>(key);
        g->Reset(&world);
        return g;
    }
    // A '4' piece at (0, 1, 0) with a '4' neighbour on its start side.
    GizmoLedge* Chain(GizmoLedge** neighbour)
    {
        GizmoLedge* l = Make('4', 0.0f);
        GizmoLedge* n = Make('4', -0.3048f);
        l->startNeighbour = n;
        n->endNeighbour = l;
        *neighbour = n;
        return l;
    }
    // A falling player in front of the ledge line (z = 0.3), its top at 1.2.
    void Player()
    {
        h = LedgeHanger{};
        h.owner = &character;
        h.grab.playerControlled = true;
        h.grab.hangDistance = 0.3f;
        h.grab.bboxMinY = 0.0f;
        h.grab.bboxMaxY = 0.9f;
        h.bodyHeightHigh = 0.9f;
        h.grabReach = 0.5f;
        h.gravity = -10.0f;
        Place(0.0f, 0.3f);
        h.velocity[1] = -1.0f;
    }
    void Place(float x, float y, float z = 0.3f)
    {
        h.grab.position[0] = x;
        h.grab.position[1] = y;
        h.grab.position[2] = z;
    }
    void Update(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            Character_UpdateLedge(&world, &h, kDt);
    }
    bool Hanging() const { return h.actionId == gLedgeHangIds.ledgeAction; }
    void Hang()
    {
        Update();
        ASSERT_TRUE(Hanging());
        h.stickAmount = 0.0f;
    }
    // The stick along the ledge towards its start end (+1) or its end end (-1).
    void Stick(int toStart)
    {
        h.stickAmount = 1.0f;
        h.controlYaw = uint16_t(h.grab.facing + (toStart > 0 ? 0x4000 : 0xC000));
    }

    // The model has exactly these animations.
    void Anims(std::initializer_list<int32_t> anims)
    {
        types_->Have({});
        for (int32_t a : anims) {
            if (a == gLedgeHangIds.grabAnim)
                types_->Add(a, 0.8f, 90);
            else if (a == gLedgeHangIds.grabClimbAnim)
                types_->Add(a, 0.75f, 20);
            else
                types_->Add(a, 0.8f);
        }
    }
    // The animation moves the character this fast along its Z.
    void ZSpeed(int32_t anim, float speed) { types_->Data(anim).zSpeed = speed; }
    // The character's animation controller plays the hang's animation.
    void Plays() { character.animation.current = static_cast<int16_t>(h.actionAnim); }

    static LedgeHangTest* current;
    LedgeHanger h;
    std::optional<actiontest::TypeAnims> types_;
    CharacterInstance character;
    GamePadState pad;
    RyPadRecord padRecord{};
    std::vector<float> rumbles; // seconds of each rumble
    // The players' camera, which a grab blends.
    GameCamera camera{};

private:
    int32_t savedId_ = -1;
    LedgeHangIds savedIds_;
    GameCamera* keptCamera_ = nullptr;
    PadRumbleEntry keptRumble_ = nullptr;
};
LedgeHangTest* LedgeHangTest::current = nullptr;

TEST_F(LedgeHangTest, AFallingPlayerGrabsAndHangsFacingTheLedge)
{
    GizmoLedge* l = Make('4', 0.0f);
    // Rising: it passes the ledge.
    h.velocity[1] = 1.0f;
    Update();
    EXPECT_FALSE(Hanging());
    h.velocity[1] = -1.0f;
    Update();
    ASSERT_TRUE(Hanging());
    EXPECT_EQ(h.grab.actionObject, l);
    EXPECT_NEAR(h.grab.ledgeGrabPoint[0], 0.0f, 1e-5f);
    EXPECT_NEAR(h.grab.ledgeGrabPoint[1], 1.0f, 1e-5f);
    EXPECT_EQ(h.grab.facing, 0x8000);
    EXPECT_EQ(h.grab.yaw, 0x8000);
    EXPECT_EQ(h.yawCopy, 0x8000);
    EXPECT_NEAR(h.grab.ledgeHangPoint[2], 0.3f, 1e-5f);
    EXPECT_EQ(h.velocity[1], 0.0f);
    EXPECT_EQ(h.actionAnim, gLedgeHangIds.hangAnim); // no grab animations
    ASSERT_EQ(rumbles.size(), 1u) << "the grab rumbles the pad";
    EXPECT_FLOAT_EQ(rumbles[0], 2.0f / Game_FrameRate);
    EXPECT_EQ(camera.blendStarted, 1);
    EXPECT_FLOAT_EQ(camera.blendDuration, 0.4f);

    // The movement pulls the body three quarters of the way to the hang.
    h.grab.position[1] = 0.0f;
    EXPECT_EQ(LedgeAction_Move(&h, kDt), 3u);
    EXPECT_NEAR(h.moveVelocity[1], 0.75f * (1.0f - 0.9f) / kDt, 1e-4f);
    EXPECT_NEAR(h.moveVelocity[2], 0.0f, 1e-5f);
}

TEST_F(LedgeHangTest, WhichActionsMayGrab)
{
    Make('4', 0.0f);
    struct Case {
        int32_t action;
        float time;
        bool grabs;
    } cases[] = {
        {0, 0.05f, false}, // a jump grabs only after 0.1 s
        {0, 0.1f, true},
        {66, 0.0f, true}, // climbing
        {75, 0.0f, true}, // gliding
        {30, 1.0f, false},
        {-1, 0.0f, true},
    };
    for (const Case& c : cases) {
        Player();
        h.actionId = c.action;
        h.actionTime = c.time;
        Update();
        EXPECT_EQ(Hanging(), c.grabs) << c.action << " " << c.time;
    }
    // Pending input and the builder's building mode both prevent a grab.
    Player();
    h.inputRequest = 1;
    Update();
    EXPECT_FALSE(Hanging());
    Player();
    const int32_t keptMode = gBuilderMode;
    gBuilderMode = 1;
    Update();
    gBuilderMode = keptMode;
    EXPECT_FALSE(Hanging());
}

TEST_F(LedgeHangTest, AnAICharacterGrabsOnlyInLedgeModeAndFacingTheLedge)
{
    Make('4', 0.0f);
    Player();
    h.grab.playerControlled = false;
    h.grab.yaw = 0x8000;
    Update();
    EXPECT_FALSE(Hanging()); // not steered to a ledge
    h.grab.moveMode = kLedgeMoveModeTarget;
    h.grab.yaw = 0x8000 + 0x2100;
    Update();
    EXPECT_FALSE(Hanging()); // more than 45 degrees off
    h.grab.yaw = 0x8000 + 0x1F00;
    Update();
    ASSERT_TRUE(Hanging());
    // Steered elsewhere, it lets go at once.
    h.grab.moveMode = 0;
    Update();
    EXPECT_FALSE(Hanging());
}

TEST_F(LedgeHangTest, AfterLettingGoNoGrabUntilAnAttemptFindsNoLedge)
{
    Make('4', 0.0f);
    Hang();
    h.padButtons = gLedgeHangIds.dropButton;
    Update();
    EXPECT_FALSE(Hanging());
    EXPECT_NE(h.moveFlags & kLedgeRegrabBlocked, 0u);
    h.padButtons = 0;
    h.velocity[1] = -1.0f;
    // Dropping past the ledge directly below does not catch on it.
    Update(3);
    EXPECT_FALSE(Hanging());
    Place(0.0f, -3.0f);
    Update();
    EXPECT_EQ(h.moveFlags & kLedgeRegrabBlocked, 0u);
    Place(0.0f, 0.3f);
    Update();
    EXPECT_TRUE(Hanging());
}

TEST_F(LedgeHangTest, BothButtonsClimbUpWithTheSpeedToClearTheLedge)
{
    Make('4', 0.0f);
    Place(0.0f, 0.7f - 0.4f);
    Hang();
    // The grab point is 0.3 above the jump's start height.
    Place(0.0f, 0.7f);
    h.padButtons = gLedgeHangIds.climbUpButton | gLedgeHangIds.dropButton;
    Update();
    EXPECT_EQ(h.actionId, gLedgeHangIds.jumpAction);
    EXPECT_TRUE(h.startedJump);
    EXPECT_NE(h.moveFlags & kLedgeClimbedUp, 0u);
    EXPECT_EQ(h.moveFlags & kLedgeRegrabBlocked, 0u);
    EXPECT_NEAR(h.jumpStartHeight, 0.7f, 1e-6f);
    EXPECT_NEAR(h.velocity[1], std::sqrt(2.0f * 10.0f * 0.5f), 1e-4f);
    EXPECT_EQ(h.velocity[0], 0.0f);
}

TEST_F(LedgeHangTest, ShufflingAlongTheChainAndOntoTheNeighbour)
{
    GizmoLedge* n = nullptr;
    GizmoLedge* l = Chain(&n);
    Hang();
    EXPECT_EQ(h.grab.actionObject, l);
    // Without shuffle animations the hang moves at 0.5 units a second.
    Stick(+1);
    Update();
    EXPECT_NEAR(h.grab.ledgeGrabPoint[0], -0.05f, 1e-4f);
    EXPECT_EQ(h.actionAnim, gLedgeHangIds.hangAnim);
    Update(3);
    EXPECT_EQ(h.grab.actionObject, n);
    EXPECT_NEAR(h.grab.ledgeGrabPoint[0], -0.2f, 1e-4f);
    // With the animation its Z speed rules, and it plays.
    Anims({gLedgeHangIds.shuffleToStartAnim, gLedgeHangIds.shuffleToEndAnim});
    ZSpeed(gLedgeHangIds.shuffleToStartAnim, 1.0f);
    ZSpeed(gLedgeHangIds.shuffleToEndAnim, 1.0f);
    Update();
    EXPECT_NEAR(h.grab.ledgeGrabPoint[0], -0.3f, 1e-4f);
    EXPECT_EQ(h.actionAnim, gLedgeHangIds.shuffleToStartAnim);
    // At the open start end of the chain it stays, with the hang animation.
    Update(3);
    const float x = h.grab.ledgeGrabPoint[0];
    EXPECT_NEAR(x, -0.3048f - 0.1524f, 1e-4f);
    Update();
    EXPECT_FLOAT_EQ(h.grab.ledgeGrabPoint[0], x);
    EXPECT_EQ(h.actionAnim, gLedgeHangIds.hangAnim);
    EXPECT_TRUE(Hanging());
    // The other way, and a stick across the ledge does not shuffle.
    Stick(-1);
    Update();
    EXPECT_NEAR(h.grab.ledgeGrabPoint[0], x + 0.1f, 1e-4f);
    EXPECT_EQ(h.actionAnim, gLedgeHangIds.shuffleToEndAnim);
    h.controlYaw = h.grab.facing;
    Update();
    EXPECT_NEAR(h.grab.ledgeGrabPoint[0], x + 0.1f, 1e-4f);
    EXPECT_EQ(h.actionAnim, gLedgeHangIds.hangAnim);
}

TEST_F(LedgeHangTest, AStopEndPlaysTheHangInsteadOfTheShuffle)
{
    GizmoLedge* l = Make('4', 0.0f);
    l->ledgeFlags = LedgeFlag_StopAtStart;
    Anims({gLedgeHangIds.shuffleToStartAnim});
    ZSpeed(gLedgeHangIds.shuffleToStartAnim, 1.0f);
    Place(-0.1f, 0.3f);
    Hang();
    EXPECT_NE(h.actionFlags & kLedgeAtStartStop, 0u);
    Stick(+1);
    Update();
    EXPECT_EQ(h.actionAnim, gLedgeHangIds.hangAnim);
}

TEST_F(LedgeHangTest, AHotNeighbourNeedsProtectedHandsAndAGoneLedgeLetsGo)
{
    GizmoLedge* n = nullptr;
    GizmoLedge* l = Chain(&n);
    n->ledgeFlags = LedgeFlag_Hot;
    // The search never offers the hot piece to bare hands: the shuffle stops
    // at the end of the cool one.
    Hang();
    Stick(+1);
    Update(5);
    EXPECT_TRUE(Hanging());
    EXPECT_EQ(h.grab.actionObject, l);
    EXPECT_NEAR(h.grab.ledgeGrabPoint[0], -0.1524f, 1e-4f);
    EXPECT_EQ(character.hitPoints, 4);

    // Protected hands move on to it.
    Player();
    h.grab.holdsHot = true;
    Hang();
    Stick(+1);
    Update(4);
    EXPECT_TRUE(Hanging());
    EXPECT_EQ(h.grab.actionObject, n);

    // A piece switched off under the hands lets go.
    n->SetActive(0);
    Update();
    EXPECT_FALSE(Hanging());
    EXPECT_NE(h.moveFlags & kLedgeRegrabBlocked, 0u);
    EXPECT_EQ(character.hitPoints, 4);
}

TEST_F(LedgeHangTest, AMovedPieceCarriesTheHang)
{
    GizmoLedge* l = Make('4', 0.0f);
    Hang();
    l->position[0] += 1.0f;
    l->position[1] += 0.5f;
    l->Reset(&world);
    Update();
    ASSERT_TRUE(Hanging());
    EXPECT_NEAR(h.grab.ledgeGrabPoint[0], 1.0f, 1e-5f);
    EXPECT_NEAR(h.grab.ledgeHangPoint[0], 1.0f, 1e-5f);
    EXPECT_NEAR(h.grab.ledgeHangPoint[2], 0.3f, 1e-5f);
}

TEST_F(LedgeHangTest, TheGrabAnimation)
{
    GizmoLedge* l = Make('4', 0.0f);
    const float at[3] = {0.0f, 1.0f, 0.0f};
    // After the ledge jump the grab plays whole; the controller restarts on what the action asks.
    Anims({gLedgeHangIds.grabAnim});
    h.actionId = gLedgeHangIds.jumpAction;
    h.actionAnim = gLedgeHangIds.jumpAnim;
    character.animation.current = static_cast<int16_t>(gLedgeHangIds.jumpAnim);
    EXPECT_EQ(Character_GrabLedge(&h, l, at, 0), 0);
    EXPECT_EQ(h.actionAnim, gLedgeHangIds.grabAnim);
    EXPECT_FLOAT_EQ(h.actionAnimTimer, 0.8f);
    EXPECT_NE(h.actionFlags & kLedgeGrabAnimRunning, 0u);
    EXPECT_EQ(character.animation.current, -1);
    // Otherwise from its Hit frame.
    types_->Data(gLedgeHangIds.grabAnim).keyFrames[0] = 10;
    h.actionId = -1;
    EXPECT_EQ(Character_GrabLedge(&h, l, at, 0), 0);
    EXPECT_FLOAT_EQ(h.actionAnimTimer, 0.7f);
    EXPECT_EQ(character.animation.current, gLedgeHangIds.grabAnim);
    EXPECT_FLOAT_EQ(character.animation.frame, 10.0f);
    // The second form when there is one, played whole.
    types_->Add(gLedgeHangIds.grabClimbAnim, 0.75f, 20);
    EXPECT_EQ(Character_GrabLedge(&h, l, at, 0), 0);
    EXPECT_EQ(h.actionAnim, gLedgeHangIds.grabClimbAnim);
    EXPECT_FLOAT_EQ(h.actionAnimTimer, 0.75f);

    // While it runs there is no shuffling; once it has run out the stick is read.
    Plays();
    Stick(+1);
    Update(7);
    EXPECT_NEAR(h.grab.ledgeGrabPoint[0], 0.0f, 1e-5f);
    Update(2);
    EXPECT_EQ(h.actionFlags & kLedgeGrabAnimRunning, 0u);
    EXPECT_LT(h.grab.ledgeGrabPoint[0], -0.01f);
}

// A hanger's character whose grab animation has no frame to play holds the grab: no shuffling
// and no running out while it lasts.
TEST_F(LedgeHangTest, AGrabWithoutAnAnimationFrameHoldsTheHangerStill)
{
    GizmoLedge* l = Make('4', 0.0f);
    const float at[3] = {0.0f, 1.0f, 0.0f};
    Anims({gLedgeHangIds.grabAnim});
    h.actionId = gLedgeHangIds.jumpAction;
    h.actionAnim = gLedgeHangIds.jumpAnim;
    ASSERT_EQ(Character_GrabLedge(&h, l, at, 0), 0);
    ASSERT_NE(h.actionFlags & kLedgeGrabAnimRunning, 0u);
    // The controller restarted on no animation: it holds no frame of the grab.
    EXPECT_TRUE(LedgeHang_GrabAnimGone(&h));
    EXPECT_FALSE(LedgeHang_BreakoutReached(&h));
    Stick(+1);
    Update(12);
    EXPECT_NE(h.actionFlags & kLedgeGrabAnimRunning, 0u) << "the grab neither runs out";
    EXPECT_NEAR(h.grab.ledgeGrabPoint[0], 0.0f, 1e-5f) << "nor shuffles";
    h.owner = nullptr;
    EXPECT_FALSE(LedgeHang_GrabAnimGone(&h)) << "a hanger without a character asks nothing";
}

} // namespace
