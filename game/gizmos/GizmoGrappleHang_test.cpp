#include "game/gizmos/GizmoGrappleHang.h"

#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/extras/Extras.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kHangTypes[] = {{RegisterTestA, nullptr}, {Grapple_Register, nullptr}, {nullptr, nullptr}};
constexpr float kDt = 0.1f;

// The hanger's character is of a type whose model holds the animations a test
// gives it (a quarter of a second each; the swing's exit frame is 9); its game
// sounds play on resident samples; the fast-grapple extra is in the extras list.
class GrappleHangTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kHangTypes; }
    void SetUp() override
    {
        savedId_ = GizmoGrapple_TypeId;
        savedIds_ = gGrappleHangIds;
        current = this;
        gGrappleHangIds = GrappleHangIds{};
        gGrappleHangIds.grappleAction = 68;
        gGrappleHangIds.grappleCatchAction = 99;
        gGrappleHangIds.jumpAction = 0;
        gGrappleHangIds.glideAction = 75;
        gGrappleHangIds.idleAnim = 1;
        gGrappleHangIds.upAnim = 2;
        gGrappleHangIds.downAnim = 3;
        gGrappleHangIds.hangAnim = 4;
        gGrappleHangIds.grabAnim = 5;
        gGrappleHangIds.swingAnim = 6;
        gGrappleHangIds.gunoutAnim = 7;
        types_.emplace();
        types_->Give(&owner);
        keptExtras_ = gExtras;
        Extras_Init(extras_);
        sounds_ = std::make_unique<game::test::GameSounds>(std::initializer_list<int32_t>{
            kSoundGrappleAttach, kSoundGrappleUp, kSoundGrappleDown, kSoundGrappleSwing, kSoundGrappleDetach,
            kSoundSlide});
        ASSERT_TRUE(sounds_->ok());
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        GizmoGrapple_TypeId = savedId_;
        gGrappleHangIds = savedIds_;
        GrappleCharacter_Clear();
        sounds_.reset();
        gExtras = keptExtras_;
        types_.reset();
        current = nullptr;
    }
    GizmoGrapple* Make(bool rope)
    {
        const float at[3] = {0.0f, 10.0f, 0.0f};
        auto* g = static_cast<GizmoGrapple*>(GizmoManager::CreateGizmo(GizmoGrapple_Manager(&world), &world, at, 0, 0));
        g->ropeLength = 4.0f;
        g->SetFlagBit(kGrappleHasRope, rope);
        g->Reset(&world);
        return g;
    }
    // A falling player in a jump, its eye below the top of the grapple.
    void Player(const GizmoGrapple* g, float below)
    {
        h = GrappleHanger{};
        h.owner = &owner;
        h.playerControlled = true;
        h.hangDistance = 0.3f;
        h.height = 1.0f;
        h.maxRunSpeed = 2.0f;
        h.gravity = -10.0f;
        h.actionId = 0;
        h.actionTime = 0.5f;
        h.velocity[1] = -1.0f;
        Eye(g->ropeTop[1] - below, g);
    }
    void Eye(float y, const GizmoGrapple* g)
    {
        h.eyePoint[0] = g->hookPoint[0] + 0.1f;
        h.eyePoint[1] = y;
        h.eyePoint[2] = g->hookPoint[2];
        h.footPoint[0] = h.eyePoint[0];
        h.footPoint[1] = y - 0.9f;
        h.footPoint[2] = h.eyePoint[2];
        for (int32_t i = 0; i < 3; ++i) {
            h.centrePoint[i] = h.eyePoint[i];
            h.position[i] = h.footPoint[i];
        }
        h.centrePoint[1] = y - 0.45f;
    }
    void Update(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            Character_UpdateGrapple(&world, &h, kDt);
    }
    bool On() const { return h.actionId == gGrappleHangIds.grappleAction; }
    void Stick(uint16_t angle)
    {
        h.stickAmount = 1.0f;
        h.stickAngle = angle;
    }

    // The model has exactly these animations.
    void Anims(std::initializer_list<int32_t> anims)
    {
        types_->Have({});
        for (int32_t a : anims)
            types_->Add(a, 0.25f, a == gGrappleHangIds.swingAnim ? 32 : 20);
    }
    // The fast-grapple extra switched on or off.
    void Fast(bool on) { Extras_SetOn(&kFastGrapple, on ? 1 : 0); }
    // The game sounds playing, in the order they started.
    std::vector<int32_t> Sounds() const { return sounds_->Playing(); }
    int32_t Count(int32_t sound) const
    {
        const std::vector<int32_t> playing = Sounds();
        return static_cast<int32_t>(std::count(playing.begin(), playing.end(), sound));
    }
    // Another character on the grapple point, whose hang record is a copy of the one given.
    GrappleHanger* Partner(const GrappleHanger& record)
    {
        CharacterInstance& c = partners_.emplace_back();
        c.typeBlock.action.id = static_cast<int16_t>(record.actionId);
        GrappleHanger* r = Character_GrappleHanger(&c);
        *r = record;
        r->owner = &c;
        return r;
    }

    static GrappleHangTest* current;
    // The hanger's character: its animations and action sounds are its own.
    CharacterInstance owner;
    GrappleHanger h;
    std::optional<actiontest::TypeAnims> types_;
    std::deque<CharacterInstance> partners_;
    static inline const ExtraDefinition kFastGrapple{"CHEAT_FASTGRAPPLE"};
    ExtraRecord extras_[2] = {{&kFastGrapple}, {}};
    ExtrasState keptExtras_;
    std::unique_ptr<game::test::GameSounds> sounds_;

    // The level's floor 8 below the hook of a point made at 10.
    gizmo_test::FloorScene floor_{10.0f - 0.023f - 8.0f};

private:
    int32_t savedId_ = -1;
    GrappleHangIds savedIds_;
};
GrappleHangTest* GrappleHangTest::current = nullptr;

TEST_F(GrappleHangTest, AFallingPlayerCatchesARopeAndClimbsAndSlides)
{
    GizmoGrapple* g = Make(true);
    Player(g, 1.0f);
    // Rising: it passes the rope.
    h.velocity[1] = 1.0f;
    Update();
    EXPECT_FALSE(On());
    h.velocity[1] = -1.0f;
    Update();
    ASSERT_TRUE(On());
    EXPECT_EQ(h.actionObject, g);
    EXPECT_NEAR(h.grappleRopeDistance, 1.0f + 0.75f * kDt, 1e-4f);
    EXPECT_NE(h.actionFlags & kGrappleJustCaught, 0u);
    EXPECT_EQ(h.actionFlags & kGrappleFacingHook, 0u);
    ASSERT_FALSE(Sounds().empty());
    EXPECT_EQ(Sounds().front(), kSoundGrappleAttach);

    struct Case {
        bool fast;
        uint16_t stick;
        float perSecond;
    } cases[] = {{false, 0, -1.0f}, {false, 0x8000, 0.75f}, {true, 0, -2.0f}, {true, 0x8000, 1.5f}};
    for (const Case& k : cases) {
        Fast(k.fast);
        h.grappleRopeDistance = 2.0f;
        Stick(k.stick);
        Update();
        ASSERT_TRUE(On());
        EXPECT_NEAR(h.grappleRopeDistance, 2.0f + k.perSecond * kDt, 1e-4f) << k.fast << " " << k.stick;
    }
    EXPECT_GT(Count(kSoundGrappleDown), 0);
    // Sliding stops at the lowest distance the rope allows.
    Fast(false);
    const float lowest = Grapple_LowestDistance(&h, g);
    EXPECT_NEAR(lowest, 4.0f - (0.9f * 0.5f + 0.1f), 1e-4f);
    // Holding down there for half a second lets go.
    Stick(0x8000);
    int frames = 0;
    while (On() && frames < 60) {
        Update();
        ++frames;
    }
    EXPECT_FALSE(On());
    EXPECT_FLOAT_EQ(h.grappleRopeDistance, lowest);
    EXPECT_NE(h.moveFlags & kGrappleLetGo, 0u);
}

TEST_F(GrappleHangTest, LettingGoOfARopeBlocksCatchingUntilNoneIsNear)
{
    GizmoGrapple* g = Make(true);
    Player(g, 1.0f);
    Update();
    ASSERT_TRUE(On());
    h.padButtons = gGrappleHangIds.dropButton;
    Update();
    EXPECT_FALSE(On());
    EXPECT_NE(h.moveFlags & kGrappleLetGo, 0u);
    h.padButtons = 0;
    h.actionId = 0;
    h.actionTime = 0.5f;
    h.velocity[1] = -1.0f;
    Update(3);
    EXPECT_FALSE(On());
    Eye(g->ropeTop[1] - 20.0f, g);
    Update();
    EXPECT_EQ(h.moveFlags & kGrappleLetGo, 0u);
    Eye(g->ropeTop[1] - 1.0f, g);
    Update();
    EXPECT_TRUE(On());
}

TEST_F(GrappleHangTest, JumpingOffARopeAndAGrappleSwitchedOff)
{
    GizmoGrapple* g = Make(true);
    g->swingFactor = 0.5f;
    Player(g, 1.0f);
    Update();
    ASSERT_TRUE(On());
    h.previousPosition[0] = h.position[0] - 0.1f;
    h.previousPosition[2] = h.position[2];
    h.padButtons = gGrappleHangIds.climbUpButton;
    Update();
    EXPECT_EQ(h.actionId, 0);
    EXPECT_TRUE(h.startedJump);
    EXPECT_NE(h.moveFlags & kGrappleLeftByJump, 0u);
    EXPECT_FLOAT_EQ(g->regrabDelay, 1.0f);
    EXPECT_NEAR(h.velocity[0], 1.0f, 1e-4f); // its swing carries on
    EXPECT_FLOAT_EQ(h.swingJumpFactor, 0.5f);
    EXPECT_EQ(Count(kSoundGrappleDetach), 1);

    g->regrabDelay = 0.0f;
    Player(g, 1.0f);
    Update();
    ASSERT_TRUE(On());
    g->SetActive(0);
    Update();
    EXPECT_EQ(h.actionId, -1);
}

TEST_F(GrappleHangTest, ABareHookIsCaughtWithTheButtonAndClimbedToTheTop)
{
    GizmoGrapple* g = Make(false);
    Player(g, 0.5f);
    Update();
    EXPECT_FALSE(On()); // a bare hook needs the drop button
    h.padButtons = gGrappleHangIds.dropButton;
    GrappleHanger someone; // someone else holds it
    someone.actionId = gGrappleHangIds.grappleAction;
    someone.actionObject = g;
    Partner(someone);
    Update();
    EXPECT_FALSE(On());
    GrappleCharacter_Clear();
    Update();
    ASSERT_TRUE(On());
    EXPECT_NE(h.actionFlags & kGrappleFacingHook, 0u);
    EXPECT_EQ(h.facing, uint16_t(g->angleY + 0x8000));
    h.padButtons = 0;
    // Facing the hook it pulls itself up; at the top with the eye at the hang point it grabs.
    Anims({gGrappleHangIds.grabAnim, gGrappleHangIds.hangAnim});
    Update(10);
    EXPECT_FLOAT_EQ(h.grappleRopeDistance, 0.0f);
    Eye(h.grappleHangPoint[1], g);
    Update();
    EXPECT_EQ(h.actionPhase, 2);
    EXPECT_EQ(h.actionAnim, gGrappleHangIds.grabAnim);
    Update(3);
    EXPECT_EQ(h.actionPhase, 1);
    EXPECT_EQ(h.actionAnim, gGrappleHangIds.hangAnim);
    // Hanging at the top the body is pulled to the hang point.
    EXPECT_EQ(GrappleAction_Move(&h), 3u);
    EXPECT_NEAR(h.moveVelocity[1], 0.0f, 1e-4f);
    // The stick down drops back onto the hook's short hang.
    Stick(0x8000);
    Update();
    EXPECT_EQ(h.actionPhase, 0);
    EXPECT_FLOAT_EQ(h.grappleRopeDistance, 0.1f);
    EXPECT_EQ(h.actionAnim, gGrappleHangIds.idleAnim);
}

TEST_F(GrappleHangTest, HoldingDownAtTheBottomOfABareHookLetsGo)
{
    GizmoGrapple* g = Make(false);
    Player(g, 0.5f);
    h.padButtons = gGrappleHangIds.dropButton;
    Update();
    ASSERT_TRUE(On());
    h.padButtons = 0;
    h.actionFlags &= ~kGrappleFacingHook;
    h.grappleRopeDistance = Grapple_LowestDistance(&h, g);
    h.grappleTurnDelay = 0.0f;
    Stick(0x8000);
    Update(4);
    EXPECT_TRUE(On());
    Update(2);
    EXPECT_FALSE(On());
    EXPECT_NE(h.moveFlags & kGrappleLetGo, 0u);
}

TEST_F(GrappleHangTest, SwingingOnTheRopeAndTheRopePoint)
{
    GizmoGrapple* g = Make(true);
    g->swingFactor = 1.0f;
    Player(g, 1.0f);
    Update();
    ASSERT_TRUE(On());
    float p[3];
    Character_GetRopePoint(&h, p);
    EXPECT_NEAR(p[1], g->ropeTop[1] - h.grappleRopeDistance, 1e-4f);
    EXPECT_NEAR(p[0], g->ropeTop[0], 1e-4f);
    // A sideways push from rest starts a swing.
    EXPECT_EQ(Count(kSoundGrappleSwing), 0);
    Stick(0x4000);
    Update();
    EXPECT_EQ(h.grappleSwingStrength, 10);
    EXPECT_EQ(Count(kSoundGrappleSwing), 1);
    EXPECT_EQ(h.grappleSwingPhase, 0xE000); // to the right, running backwards
    EXPECT_EQ(h.actionFlags & kGrapplePhaseForwards, 0u);
    // Swinging, the rope point leaves the vertical.
    h.grappleSwingPhase = 0x4000;
    Character_GetRopePoint(&h, p);
    const float dx = p[0] - g->ropeTop[0], dz = p[2] - g->ropeTop[2];
    EXPECT_GT(std::sqrt(dx * dx + dz * dz), 0.1f);
    // Without a stick the swing dies away.
    h.stickAmount = 0.0f;
    Update(100);
    EXPECT_EQ(h.grappleSwingStrength, 0);
}

// The swing animation's frame follows the phase over frames 1 to the exit
// frame: a quarter turn past the bottom is the middle, the view and the
// flipped side shift it by half a turn.
TEST_F(GrappleHangTest, TheSwingFrameFollowsThePhase)
{
    struct Case {
        uint16_t phase;
        uint32_t flags;
        float frame;
    } cases[] = {
        {0x8000, kGrapplePhaseForwards, 2.0f},
        {0x8000, 0, 2.0f},
        {0xC000, kGrapplePhaseForwards, 4.0f},
        {0xC000, 0, 8.0f},
        {0x8000, kGrapplePhaseForwards | kGrappleSideView, 6.0f},
        {0x8000, kGrapplePhaseForwards | kGrappleSideFlipped | kGrappleSwingFacing, 6.0f},
        {0x8000, kGrapplePhaseForwards | kGrappleSideFlipped, 2.0f},
    };
    for (const Case& c : cases) {
        h = GrappleHanger{};
        h.grappleSwingPhase = c.phase;
        h.actionFlags = c.flags;
        EXPECT_FLOAT_EQ(Grapple_SwingFrame(&h, 9.0f), c.frame) << std::hex << c.phase << " " << c.flags;
    }

    // Pushing sideways on a swinging rope poses the swing animation at that frame.
    GizmoGrapple* g = Make(true);
    g->swingFactor = 1.0f;
    Player(g, 1.5f);
    Update();
    ASSERT_TRUE(On());
    Anims({gGrappleHangIds.swingAnim});
    owner.animation.frame = 0.0f;
    Stick(0x4000);
    Update(2);
    EXPECT_EQ(h.actionAnim, gGrappleHangIds.swingAnim);
    EXPECT_GE(owner.animation.frame, 1.0f);
    EXPECT_FLOAT_EQ(owner.animation.frame, Grapple_SwingFrame(&h, 9.0f));
}

// An AI on the ground catching a bare hook first plays the grapple going
// out, drawn in towards the ground under the hook, then climbs.
TEST_F(GrappleHangTest, ACatchFromTheGroundDrawsTheGrappleInFirst)
{
    GizmoGrapple* g = Make(false);
    g->groundPoint[0] = 0.5f;
    g->groundPoint[2] = -0.5f;
    Player(g, 0.5f);
    h.playerControlled = false;
    h.moveMode = kGrappleMoveMode;
    h.onGround = true;
    h.velocity[1] = 0.0f;
    h.padButtons = gGrappleHangIds.dropButton;
    Anims({gGrappleHangIds.gunoutAnim, gGrappleHangIds.upAnim});
    const uint16_t facing = 0x1234;
    h.facing = facing;
    Update();
    ASSERT_TRUE(On());
    h.padButtons = 0;
    EXPECT_EQ(h.actionAnim, gGrappleHangIds.gunoutAnim);
    EXPECT_FLOAT_EQ(h.actionTime, 0.25f); // the animation's length
    EXPECT_EQ(h.facing, facing);          // not yet turned to the hook
    EXPECT_EQ(GrappleAction_Move(&h), 1u);
    EXPECT_EQ(h.collisionMode, 2);
    EXPECT_FLOAT_EQ(h.moveVelocity[0], (0.5f - h.position[0]) * 7.0f);
    EXPECT_FLOAT_EQ(h.moveVelocity[2], (-0.5f - h.position[2]) * 7.0f);
    Update(2);
    EXPECT_EQ(h.actionAnim, gGrappleHangIds.gunoutAnim);
    Update(1);
    EXPECT_EQ(h.actionAnim, gGrappleHangIds.upAnim);
    EXPECT_EQ(h.facing, uint16_t(g->angleY + 0x8000));
    EXPECT_EQ(GrappleAction_Move(&h), 3u);
}

// Two on a whip where only one may swing: the other climbs out of its way.
// Caught from the side, a whip swings at once as hard as a full push.
TEST_F(GrappleHangTest, WhipHooksTwoHoldersAndTheSideCatch)
{
    GizmoGrapple* g = Make(true);
    g->kindBits |= kGrappleWhipHook;
    g->swingFactor = 1.0f;
    g->Reset(&world);
    // A player takes a whip hook near its centre with the drop button.
    auto catchAt = [&](float dx) {
        Player(g, 0.5f);
        h.canWhipSwing = true;
        h.padButtons = gGrappleHangIds.dropButton;
        h.eyePoint[0] = g->hookPoint[0] + dx;
        for (int32_t i = 0; i < 3; ++i)
            h.centrePoint[i] = g->hookPoint[i];
        h.centrePoint[0] += dx;
        Update();
        return On();
    };
    ASSERT_TRUE(catchAt(0.0f)); // right under the hook: no swing at the catch
    EXPECT_EQ(h.grappleSwingStrength, 0);
    ASSERT_TRUE(catchAt(0.4f)); // from the side, stick at rest: as hard as a full push
    EXPECT_EQ(h.grappleSwingStrength, 30);

    // A partner that may not whip-swing climbs, this one slides.
    h.padButtons = 0;
    GrappleHanger other = h;
    other.canWhipSwing = false;
    other.grappleRopeDistance = 1.0f;
    h.grappleRopeDistance = 0.5f;
    const GrappleHanger self = h;
    GrappleHanger* partner = Partner(self);
    h = other;
    const float before = h.grappleRopeDistance;
    Update();
    EXPECT_LT(h.grappleRopeDistance, before);
    // And from the other side, the one who may swing slides down.
    *partner = h;
    partner->owner = &partners_.back();
    h = self;
    const float start = h.grappleRopeDistance;
    Update();
    EXPECT_GT(h.grappleRopeDistance, start);
    GrappleCharacter_Clear();
}

// What the character code reads of a hanger.
TEST_F(GrappleHangTest, TheAnchorThePointAndTheViewPoint)
{
    GizmoGrapple* g = Make(true);
    Player(g, 1.0f);
    Update();
    ASSERT_TRUE(On());
    float out[3];
    Character_GetGrappleAnchor(&h, out);
    EXPECT_FLOAT_EQ(out[1], g->hookPoint[1]);
    Character_GetGrapplePoint(&h, out);
    EXPECT_FLOAT_EQ(out[0], g->hookPoint[0]);
    EXPECT_FLOAT_EQ(out[1], g->hookPoint[1] - h.grappleRopeDistance);
    Character_GetGrappleViewPoint(&h, out);
    EXPECT_FLOAT_EQ(out[1], h.position[1]);
    // The lower of two hangs from the upper one's eye.
    GrappleHanger upper = h;
    upper.grappleRopeDistance = 0.2f;
    upper.eyePoint[1] = 7.5f;
    h.grappleRopeDistance = 1.0f;
    Partner(upper);
    Character_GetGrappleAnchor(&h, out);
    EXPECT_FLOAT_EQ(out[1], 7.5f);
    GrappleCharacter_Clear();
    // Hanging at the top of a bare hook, the view is below the hang point.
    h.actionPhase = 1;
    h.grappleHangPoint[1] = 9.0f;
    Character_GetGrappleViewPoint(&h, out);
    EXPECT_FLOAT_EQ(out[1], 9.0f - h.height);
    EXPECT_EQ(Character_GrappleOnKilled(&h), 0);
    EXPECT_EQ(Character_GrappleActionHook(&h), 0);
}

} // namespace
