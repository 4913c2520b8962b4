#include "game/camera/CameraTestSupport_test.h"

#include "game/camera/CameraPlayers.h"
#include "game/camera/CameraUtilities.h"
#include "game/characters/FootMarks.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>

namespace {

using camera_test::CameraTest;

class StickLookTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        c = GameCam_Get(0);
        GameCam_ResetStickLook(c);
        CamPlayer& p = AddPlayer(0, 0, 0, 0);
        p.hasPad = 1;
    }
    void Run(float seconds, float weight = 1.0f, int32_t player = -1)
    {
        const int32_t frames = static_cast<int32_t>(seconds / Game_FrameTime + 0.5f);
        Sync();
        for (int32_t i = 0; i < frames; ++i)
            GameCam_UpdateStickLook(c, player, weight);
    }
    GameCamera* c = nullptr;
};

TEST_F(StickLookTest, TheRightStickFullyUpTiltsByUpToTenDegrees)
{
    world_.players[0].rightStick[1] = 1.0f;
    Run(3.0f);
    EXPECT_NEAR(c->stick.appliedPitch, 1820.0f, 5.0f);
    EXPECT_LE(c->stick.appliedPitch, 1820.0f);
    // A pad's stick byte has no exact centre: half a step (1/255 of the range) off it.
    constexpr float kByteStep = 2730.0f / 255.0f;
    EXPECT_NEAR(c->stick.appliedYaw, 0.0f, kByteStep);
    // Released, it returns to the centre.
    world_.players[0].rightStick[1] = 0.0f;
    Run(3.0f);
    EXPECT_NEAR(c->stick.appliedPitch, 0.0f, 1820.0f / 255.0f + 5.0f);
}

TEST_F(StickLookTest, OppositeInputsOfTwoPlayersCancel)
{
    AddPlayer(1, 0, 0, 0).hasPad = 1;
    world_.players[0].rightStick[0] = 1.0f;
    world_.players[1].rightStick[0] = -1.0f;
    Run(1.0f);
    EXPECT_EQ(c->stick.stickYaw, 0.0f);
    EXPECT_EQ(c->stick.appliedYaw, 0.0f);
    // One player alone is averaged with no one.
    Run(1.0f, 1.0f, 0);
    EXPECT_EQ(c->stick.stickYaw, 2730.0f);
}

// In an aiming action a digital pad looks with its right-hand directions,
// full one way or the other, and not at all with both of a pair held.
TEST_F(StickLookTest, ADigitalPadAimingLooksWithItsLookButtons)
{
    CamPlayer& p = world_.players[0];
    p.action = 78;
    p.padDigital = 1;
    p.lookButtons[3] = 1; // right
    p.lookButtons[0] = 1; // up
    Run(1.0f);
    EXPECT_EQ(c->stick.stickYaw, 2730.0f);
    EXPECT_EQ(c->stick.stickPitch, 1820.0f);
    p.lookButtons[1] = 1; // down too: the pair cancels
    p.lookButtons[3] = 0;
    p.lookButtons[2] = 1; // left
    Run(1.0f);
    EXPECT_EQ(c->stick.stickYaw, -2730.0f);
    EXPECT_EQ(c->stick.stickPitch, 0.0f);
}

TEST_F(StickLookTest, WithWeightZeroTheOffsetsDecayThreeTimesAsFast)
{
    auto decayAfter = [&](float weight) {
        GameCam_ResetStickLook(c);
        c->stick.appliedPitch = c->stick.smoothedPitch = 1000.0f;
        world_.players[0].rightStick[1] = 0.0f;
        Sync();
        // One frame: the smoothed goal moves, then the applied value follows.
        GameCam_UpdateStickLook(c, -1, weight);
        return 1000.0f - c->stick.appliedPitch;
    };
    const float normal = decayAfter(1.0f), split = decayAfter(0.0f);
    ASSERT_GT(normal, 0.0f);
    EXPECT_NEAR(split / normal, 3.0f, 0.01f);
}

TEST_F(StickLookTest, DisabledOrHeldBackTheOffsetsReturnSmoothly)
{
    c->stick.appliedPitch = c->stick.smoothedPitch = 1000.0f;
    world_.players[0].rightStick[1] = 1.0f;
    Sync();
    GameCam_SetStickLookEnabled(0);
    GameCam_UpdateStickLook(c, -1, 1.0f);
    EXPECT_EQ(c->stick.stickPitch, 0.0f);
    EXPECT_LT(c->stick.appliedPitch, 1000.0f);
    EXPECT_GT(c->stick.appliedPitch, 900.0f);
    GameCam_SetStickLookEnabled(1);
    GameCam_TransitionState = kCamTransitionHolding;
    GameCam_UpdateStickLook(c, -1, 1.0f);
    EXPECT_EQ(c->stick.stickPitch, 0.0f);
    GameCam_TransitionState = 0;
}

TEST_F(StickLookTest, IdlePlayersGetGlances)
{
    world_.players[0].idleTime = 20.0f;
    Sync();
    // A seed of the game's random whose first draw gives no glance and whose
    // second gives one; the glance is read off the two draws after it.
    float d[4] = {};
    uint32_t seed = 0;
    for (; seed < 0x10000u; ++seed) {
        Game_SetRandomSeed(seed);
        for (float& x : d)
            x = GameCam_RandomUnit();
        if (d[0] >= 0.333f * Game_FrameTime && d[1] < 0.333f * Game_FrameTime)
            break;
    }
    ASSERT_LT(seed, 0x10000u);
    Game_SetRandomSeed(seed);
    GameCam_UpdateStickLook(c, -1, 1.0f);
    EXPECT_EQ(c->stick.glancePitch, 0.0f);
    GameCam_UpdateStickLook(c, -1, 1.0f);
    // The hold time is still short: the glance is scaled by hold / 10.
    const float hold = c->stick.holdTime;
    ASSERT_GT(hold, 0.0f);
    EXPECT_NE(c->stick.glancePitch, 0.0f) << "the second update glances";
    EXPECT_NEAR(c->stick.glancePitch, (d[2] * 2.0f - 1.0f) * 1820.0f * hold / 10.0f, 1e-2f);
    EXPECT_NEAR(c->stick.glanceYaw, (d[3] * 2.0f - 1.0f) * 2730.0f * hold / 10.0f, 1e-2f);
    EXPECT_LT(c->stick.centreWeight, 1.0f);
    // Under a glance menu the hold time runs three times as fast.
    const float before = c->stick.holdTime;
    TopMenu(25);
    GameCam_UpdateStickLook(c, -1, 1.0f);
    EXPECT_NEAR(c->stick.holdTime - before, 3.0f * Game_FrameTime, 1e-6f);
}

TEST_F(StickLookTest, SplitWeightGivesTheStickLookWeight)
{
    struct Case {
        float split, weight;
    } cases[] = {{0.0f, 0.0f}, {0.05f, 0.0f}, {0.1f, 0.25f}, {0.125f, 0.5f}, {0.2f, 1.0f}, {0.7f, 1.0f}};
    for (const Case& k : cases)
        EXPECT_NEAR(GameCam_SplitStickLookWeight(k.split), k.weight, 1e-4f) << k.split;
}

// An engine camera looking down +z from the origin.
RYCAMERA Camera()
{
    RYCAMERA c{};
    RyMtxSetIdentity(c.world);
    c.fov = 1.0f;
    c.aspect = 0.75f;
    c.nearDist = 0.5f;
    c.farDist = 100.0f;
    RyCameraUpdate(&c, 0);
    return c;
}

TEST(CameraUtilities, ProjectsPointsInFrontAndRefusesTheCameraPlaneAndBehind)
{
    const RYCAMERA cam = Camera();
    float screen[3] = {9, 9, 9}, size = -1.0f;
    const float plane[3] = {3.0f, 1.0f, 0.0f};
    EXPECT_EQ(Camera_ProjectWorldPoint(plane, 1.0f, screen, &size, &cam), 0);
    EXPECT_EQ(screen[0], 9.0f);
    EXPECT_EQ(size, -1.0f);
    const float behind[3] = {0.0f, 0.0f, -5.0f};
    EXPECT_EQ(Camera_ProjectWorldPoint(behind, 1.0f, screen, &size, &cam), 0);
    const float ahead[3] = {0.0f, 0.0f, 10.0f}, nearer[3] = {0.0f, 0.0f, 5.0f};
    EXPECT_EQ(Camera_ProjectWorldPoint(ahead, 1.0f, screen, &size, &cam), 1);
    const float far = size;
    EXPECT_EQ(Camera_ProjectWorldPoint(nearer, 1.0f, nullptr, &size, &cam), 1);
    EXPECT_GT(far, 0.0f);
    EXPECT_NEAR(size, 2.0f * far, 1e-4f); // half the distance, twice the size
    EXPECT_EQ(Camera_ProjectWorldPoint(ahead, 1.0f, nullptr, nullptr, &cam), 1);
}

TEST(CameraUtilities, ALensOfFocalLengthZeroGetsThirtyFive)
{
    const RYCAMERA cam = Camera();
    CameraLens lens{0.0f, 1.0f, 1.0f, 0};
    const float fov = Camera_FovFromLens(&lens, &cam);
    EXPECT_EQ(lens.focalLength, 35.0f);
    EXPECT_NEAR(fov, 2.0f * std::atan(12.7f / (35.0f / 0.75f)), 1e-6f);
    lens.fitMode = 2;
    EXPECT_GT(Camera_FovFromLens(&lens, &cam), 0.0f);
}

TEST_F(CameraTest, OffScreenTestsAGroundPointBesideOrBehindTheCamera)
{
    GameCamera* c = GameCam_Get(0);
    const float eye[3] = {0, 2, 0}, target[3] = {0, 2, 10};
    GameCam_SetLookAt(c, eye, target);
    GameCam_CopyAxes(c);
    EXPECT_EQ(GameCam_IsPointOffScreenXZ(8.0f, 5.0f, nullptr), 1);
    EXPECT_EQ(GameCam_IsPointOffScreenXZ(7.0f, 5.0f, nullptr), 0);
    EXPECT_EQ(GameCam_IsPointOffScreenXZ(-8.0f, 5.0f, nullptr), 1);
    EXPECT_EQ(GameCam_IsPointOffScreenXZ(0.0f, -1.0f, nullptr), 1);
    EXPECT_EQ(GameCam_IsPointOffScreenXZ(0.0f, 0.0f, nullptr), 1); // level with the camera
}

// The permanent load sets up the ring the character code runs; the permanent
// scene's "DefaultFootPrint" becomes its first kind.
TEST(CameraUtilities, TheFootprintRingTakesTheDefaultSpecialWhenThereIsOne)
{
    FootMarkSystem* const saved = gFootMarks;
    std::vector<uint8_t> region(sizeof(FootMarkSystem) + 64, 0xEE);
    uint8_t* cursor = region.data();
    FootMarkSystem* t = FootPrint_InitPerm(&cursor, region.data() + region.size(), nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(gFootMarks, t);
    EXPECT_EQ(t->kindCount, 0);
    EXPECT_EQ(t->live, 0);
    EXPECT_EQ(t->marks[63].remaining, 0.0f);
    const float at[3] = {1, 0, 2};
    FootMarks_Add(t, at, 0, 0, 0, nullptr);
    EXPECT_EQ(t->live, 0) << "no kind, no mark";

    RySpecial specials[2]{};
    specials[0].namePtr = "Lamp";
    specials[1].namePtr = "DefaultFootPrint";
    RySceneDisplay display{};
    display.specials = specials;
    display.specialCount = 2;
    RyGScene scene;
    scene.displayRecord = &display;
    cursor = region.data();
    t = FootPrint_InitPerm(&cursor, region.data() + region.size(), &scene);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kindCount, 1);
    EXPECT_EQ(t->kinds[0].special.special, &specials[1]);
    EXPECT_EQ(t->defaultKind, 0);
    FootMarks_Add(t, at, 0, 0, 0, nullptr);
    EXPECT_EQ(t->live, 1);
    EXPECT_EQ(t->marks[0].position[2], 2.0f);
    EXPECT_EQ(FootPrint_InitPerm(&cursor, region.data() + region.size(), &scene), nullptr); // full
    EXPECT_EQ(gFootMarks, t);
    gFootMarks = saved;
}

TEST(CameraUtilities, LightingRefreshMarksTheLightSet)
{
    const RyCurrentLights saved = ryCurrentLights;
    ryCurrentLights.flag = 0;
    GameCam_RefreshLighting();
    EXPECT_EQ(ryCurrentLights.flag, 1);
    EXPECT_EQ(ryCurrentLights.snapshot, nullptr);
    ryCurrentLights = saved;
}

} // namespace
