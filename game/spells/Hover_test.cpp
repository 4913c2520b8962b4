// Levitation on real physics bodies: the leash back to the body, the pull's
// three ranges, the damping, gravity cancelling, the idle state, the hard box
// and the hover sound after a steered update.
#include "game/spells/Hover.h"

#include "game/characters/CharacterInstance.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/levels/LevelLightPool.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "physics/KineBodyState.h"

#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The hover plays on the real sound thing: the hover sound is sample "hit", the hum "loop".
class HoverTest : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        savedSound = gSoundSystem;
        gSoundSystem = sound_.get();
        savedSamples[0] = gGameSfx.samples[kHoverSound];
        savedSamples[1] = gGameSfx.samples[kHoverHumSound];
        gGameSfx.samples[kHoverSound] = int16_t(Index("hit"));
        gGameSfx.samples[kHoverHumSound] = int16_t(Index("loop"));
        savedFrame = Game_FrameTime;
        Game_FrameTime = 1.0f / 60.0f;
        // The physics scene's gravity and the character's own pad.
        previousScene = Collision_GetWorld();
        scene.SetGravity(-9.8f);
        Collision_SetWorld(&scene);
        body = new RigidBody(int32_t(MOTION_DYNAMIC));
        body->state->SetBoxMass(2.0f, KineVec(0.5f, 0.5f, 0.5f, 0.0f));
        body->SetPosition(KineVec(0, 0, 0));
        hb.body = body;
        hb.mass = 2.0f;
        pad.enginePad = &sticks;
        c.typeBlock.control = &pad;
    }
    void TearDown() override
    {
        delete body;
        Game_FrameTime = savedFrame;
        Collision_SetWorld(previousScene);
        gGameSfx.samples[kHoverSound] = savedSamples[0];
        gGameSfx.samples[kHoverHumSound] = savedSamples[1];
        gSoundSystem = savedSound;
        SoundPlayerTest::TearDown();
    }
    float AnchorDistance()
    {
        float w[3], p[3];
        Hover_GetWorldAnchor(&h, w);
        Hover_BodyPosition(&hb, p);
        return std::sqrt((w[0] - p[0]) * (w[0] - p[0]) + (w[1] - p[1]) * (w[1] - p[1]) + (w[2] - p[2]) * (w[2] - p[2]));
    }

    HoverState h;
    HoverSettings s;
    HoverBody hb;
    RigidBody* body = nullptr;
    CharacterInstance c;
    GamePadState pad;
    EnginePadSticks sticks;
    SoundInterface* savedSound = nullptr;
    int16_t savedSamples[2] = {-1, -1};
    float savedFrame = 0.0f;
    KineScene scene{64};
    KineScene* previousScene = nullptr;
};

TEST_F(HoverTest, AFarWorldAnchorIsPulledBackToTheLeash)
{
    const float far[3] = {2.0f, 0.0f, 0.0f};
    Hover_Reset(&h, far, s.matrix);
    h.bits |= kHoverNeverIdle;
    s.mode = 1; // the vertical plane keeps the anchor's height
    Hover_Steer(&h, &c, &hb, &s, nullptr, 1.0f);
    EXPECT_NEAR(AnchorDistance(), 0.55f, 1e-5f);
    EXPECT_EQ(hb.flags & 1u, 1u);
    EXPECT_FALSE(h.bits & kHoverIdle);
    // With the stick at rest the state turns idle and the anchor drifts to the body.
    const float near[3] = {0.2f, 0.0f, 0.0f};
    Hover_Reset(&h, near, s.matrix);
    Hover_Steer(&h, &c, &hb, &s, nullptr, 1.0f);
    EXPECT_TRUE(h.bits & kHoverIdle);
    EXPECT_LT(AnchorDistance(), 0.2f);
}

TEST_F(HoverTest, ThePullHasItsThreeRangesAndCancelsGravityOnARigidBody)
{
    struct Case {
        float distance, magnitude;
    } cases[] = {{0.5f, 40.0f}, {0.27f, 40.0f}, {0.03f, 0.1f}, {0.165f, 0.2f + (40.0f - 0.2f) * 0.5f}};
    for (const Case& k : cases) {
        const float at[3] = {k.distance, 0.0f, 0.0f};
        Hover_Reset(&h, at, s.matrix);
        float force[3], raw[3];
        Hover_PullForce(&h, &hb, s.matrix, force, raw, nullptr);
        EXPECT_NEAR(raw[0], k.magnitude, 1e-3f) << k.distance;
        EXPECT_NEAR(force[1], 9.8f * 2.0f, 1e-4f);
    }
    float g[3];
    EXPECT_EQ(Hover_GravityForce(&hb, g, nullptr), 1);
    EXPECT_FLOAT_EQ(g[1], 19.6f);
    Collision_SetWorld(nullptr);
    EXPECT_EQ(Hover_GravityForce(&hb, g, nullptr), 0) << "no physics scene";
    Collision_SetWorld(&scene);

    // Pull mode drives to its target only with the drive bit.
    h.bits |= kHoverPullMode;
    h.pullTarget[1] = 2.0f;
    h.pullStrength = 3.0f;
    float force[3];
    Hover_PullForce(&h, &hb, s.matrix, force, nullptr, nullptr);
    EXPECT_EQ(force[1], 0.0f);
    h.bits |= kHoverPullDrive;
    Hover_PullForce(&h, &hb, s.matrix, force, nullptr, nullptr);
    EXPECT_FLOAT_EQ(force[1], 3.0f);
}

TEST_F(HoverTest, DampingScalesTheBodysVelocityAndMatchingStopsItsSpin)
{
    body->state->velocity = KineVec(1, 0, 0, 0);
    body->state->angularVelocity = KineVec(0, 3, 0, 0);
    Hover_Damp(&h, &hb); // the body is at the second position: the near rate
    EXPECT_NEAR(body->state->velocity.x, 1.0f - 8.1f / 60.0f, 1e-5f);
    EXPECT_EQ(Hover_MatchOrientation(&h, &hb), 1);
    EXPECT_EQ(body->state->angularVelocity.y, 0.0f);
}

TEST_F(HoverTest, TheHoverSoundFollowsOnlyASteeredUpdateAndTheHumLoopsOnItsHandle)
{
    Hover_Reset(&h, nullptr, s.matrix);
    h.bits &= ~kHoverSteered;
    Hover_Update(&h, 1.0f / 60.0f, &s);
    Hover_UpdateHum(&h);
    EXPECT_EQ(Voices("hit"), 0);
    EXPECT_EQ(Voices("loop"), 0) << "no hum without steering";
    Hover_Steer(&h, &c, &hb, &s, nullptr, 1.0f);
    Hover_UpdateHum(&h); // steered, but no update has run since
    EXPECT_EQ(Voices("hit"), 0);
    Hover_Update(&h, 1.0f / 60.0f, &s);
    Hover_UpdateHum(&h);
    EXPECT_EQ(Voices("hit"), 1);
    EXPECT_EQ(Voices("loop"), 1);
    EXPECT_NE(h.humHandle, 0u);
    const uint32_t hum = h.humHandle;
    Hover_Steer(&h, &c, &hb, &s, nullptr, 1.0f);
    Hover_Update(&h, 1.0f / 60.0f, &s);
    EXPECT_EQ(Voices("loop"), 1) << "the hum keeps its one voice";
    EXPECT_EQ(h.humHandle, hum);
}

TEST_F(HoverTest, IdleLowersTheBounceAndAHardBoxStopsTheAnchor)
{
    h.bounceAmplitude = 1.0f;
    h.bits |= kHoverIdle;
    Hover_Update(&h, 0.5f, &s);
    EXPECT_FLOAT_EQ(h.bounceAmplitude, 0.7f);

    // Full input at the gain: the amplitude grows by 1.1 a second.
    h.bounceAmplitude = 0.0f;
    h.input[0] = h.gain;
    h.bits |= kHoverSteered;
    Hover_Update(&h, 0.5f, &s);
    EXPECT_NEAR(h.bounceAmplitude, 0.55f, 1e-4f);

    s.flags = kHoverHardBox;
    s.mode = 1;
    s.halfWidth = 0.5f;
    h.anchor[0] = 3.0f;
    h.anchor[1] = 5.0f;
    Hover_Update(&h, 1.0f / 60.0f, &s);
    EXPECT_LE(h.anchor[0], 0.5f);
    EXPECT_LE(h.anchor[1], 1.0f);
    EXPECT_EQ(h.anchor[2], 0.0f);
    const float v[3] = {0.25f, 0.5f, 2.0f};
    float out[3];
    s.halfDepth = 0.0f;
    Hover_ScaleToBox(v, out, &s);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST_F(HoverTest, UprightTorqueTurnsBackAndTheFastExtraRaisesItForGood)
{
    const float savedStrength = gHoverUprightStrength;
    const uint64_t savedMask = gExtras.mask;
    gHoverUprightStrength = 250.0f;
    const float upright[4] = {0, 0, 0, 1};
    float torque[3] = {9, 9, 9};
    Hover_UprightTorque(&h, &hb, torque, 1.0f, upright);
    EXPECT_NEAR(torque[0], 0.0f, 1e-5f);
    // Tipped about x by a small angle: the torque pushes back about x.
    const float a = 0.1f;
    const float tipped[4] = {std::sin(a / 2), 0, 0, std::cos(a / 2)};
    Hover_UprightTorque(&h, &hb, torque, 0.5f, tipped);
    EXPECT_NEAR(torque[0], -std::sin(a / 2) * 250.0f * 0.5f, 1e-3f);
    const float flipped[4] = {-tipped[0], 0, 0, -tipped[3]}; // the same turn, the other hemisphere
    float again[3];
    Hover_UprightTorque(&h, &hb, again, 0.5f, flipped);
    EXPECT_NEAR(again[0], torque[0], 1e-4f);

    gExtras.mask |= kExtraFastMagic;
    Hover_UprightTorque(&h, &hb, torque, 1.0f, tipped);
    EXPECT_NEAR(torque[0], -std::sin(a / 2) * 400.0f, 1e-3f);
    gExtras.mask = savedMask;
    Hover_UprightTorque(&h, &hb, torque, 1.0f, tipped);
    EXPECT_EQ(gHoverUprightStrength, 400.0f); // kept after the extra goes off
    gHoverUprightStrength = savedStrength;
}

int gLines = 0;
TEST_F(HoverTest, DebugShapesDrawTheirLineCounts)
{
    auto saved = gDebugLineHook;
    gDebugLineHook = [](const float*, const float*, uint32_t) { ++gLines; };
    const float p[3] = {0, 0, 0}, v[3] = {0, 0, 2};
    gLines = 0;
    DebugDraw_Circle(p, 1.0f, 0);
    EXPECT_EQ(gLines, 32);
    gLines = 0;
    DebugDraw_Arrow(p, v, 0);
    EXPECT_EQ(gLines, 9);
    // Mode 3 draws its circle, two crosses and the arrow on every steering call.
    gLines = 0;
    sticks.stickX = 255;
    s.mode = 3;
    Hover_Steer(&h, &c, &hb, &s, nullptr, 1.0f);
    EXPECT_EQ(gLines, 32 + 3 + 3 + 9);
    gDebugLineHook = saved;
}

TEST_F(HoverTest, ThePadStickSteersInThePlaneAndBoxLimitsLowerTheFactor)
{
    sticks.stickX = 255; // full right
    s.mode = 1;
    s.flags = kHoverBoxLimits;
    s.softX = 0.5f;
    s.halfWidth = 1.0f;
    const float at[3] = {0.0f, 0.0f, 0.0f};
    Hover_Reset(&h, at, s.matrix);
    h.anchor[0] = 2.0f; // beyond the box, pushing outwards
    hb.body->SetPosition(KineVec(2.0f, 0.0f, 0.0f));
    Hover_Steer(&h, &c, &hb, &s, nullptr, 1.0f);
    EXPECT_EQ(h.input[0], 0.0f);
    EXPECT_NEAR(h.axisFactors[0], 0.7f, 1e-5f);
    EXPECT_FALSE(h.bits & kHoverIdle);
    const float ahead[3] = {5.0f, 2.0f, 0.0f};
    h.input[0] = 1.0f;
    EXPECT_EQ(Hover_IsMovingTowards(&h, ahead, nullptr, &hb), 1);
    const float behind[3] = {-5.0f, 0.0f, 0.0f};
    EXPECT_EQ(Hover_IsMovingTowards(&h, behind, nullptr, &hb), 0);
}

// The game's own entries: the character's pad steers (at rest the state turns
// idle; without a pad nothing is read) and the physics scene's gravity is
// cancelled, none without a scene.
TEST_F(HoverTest, TheGameSteersWithTheCharactersPadAndCancelsTheScenesGravity)
{
    const float at[3] = {0.2f, 0.0f, 0.0f};
    Hover_Reset(&h, at, s.matrix);
    c.typeBlock.control = nullptr;
    Hover_Steer(&h, &c, &hb, &s, nullptr, 1.0f);
    EXPECT_FALSE(h.bits & kHoverIdle);
    c.typeBlock.control = &pad;
    Hover_Reset(&h, at, s.matrix);
    Hover_Steer(&h, &c, &hb, &s, nullptr, 1.0f);
    EXPECT_TRUE(h.bits & kHoverIdle);
    c.typeBlock.control = nullptr;

    Collision_SetWorld(nullptr);
    float g[3];
    EXPECT_EQ(Hover_GravityForce(&hb, g, nullptr), 0);
    scene.SetGravity(-5.0f);
    Collision_SetWorld(&scene);
    EXPECT_EQ(Hover_GravityForce(&hb, g, nullptr), 1);
    EXPECT_FLOAT_EQ(g[1], 10.0f);
}

} // namespace
