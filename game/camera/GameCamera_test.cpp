/*
 * Checks the camera records by writing their fields directly, running one operation or per-frame
 * step on them, and reading the fields or the output matrix back. The fixture supplies the region
 * the blocks are taken from and the world whose jolt distance one test changes. Steps that turn
 * the output matrix are given an identity matrix first, so an element off the diagonal can only
 * come from that step. Later sections of a test often build on the state the earlier ones left, so
 * their order matters.
 */
#include "game/camera/CameraTestSupport_test.h"

#include "game/characters/CharacterInstance.h"
#include "game/app/GameHooks.h"

#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <memory>

namespace {

using camera_test::CameraTest;

// A camera that has been updated once (mode 0) and stands still.
GameCamera* Running()
{
    // A reset leaves both modes at -1, so they are set to a real mode here.
    GameCamera* c = GameCam_Get(0);
    c->mode = c->previousMode = kCamModePlain;
    RyMtxSetIdentity(c->output);
    return c;
}

TEST_F(CameraTest, BlocksComeFromTheRegionWithTheDefaultCameraFirstAndTwoAdaptors)
{
    ASSERT_NE(gGameCamDefault, nullptr);
    EXPECT_EQ(gGameCamDefault, GameCam_Get(0));
    EXPECT_EQ(GameCam_Get(1), gGameCamMain + 1);
    // 0x102 keeps only its low byte, 2.
    EXPECT_EQ(GameCam_Get(0x100 + 2), gGameCamMain + 2); // taken as 8 bits
    EXPECT_EQ(GameCam_Resolve(nullptr), gGameCamDefault);
    EXPECT_GE(reinterpret_cast<uint8_t*>(gGameCamSplit), region_.data());
    EXPECT_LT(reinterpret_cast<uint8_t*>(gGameCamSplit + 2), region_.data() + region_.size());
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(gGameCamSplitAdaptors[i], nullptr);
        EXPECT_EQ(gGameCamSplitAdaptors[i]->Camera(), &gGameCamSplit[i]);
        EXPECT_EQ(gGameCamSplitAdaptors[i]->HasCamera(), 1);
    }
    // The values go into the record after the adaptor exists, which shows that it reads the live
    // record and keeps no copy.
    gGameCamSplit[1].eye[0] = 3.0f;
    gGameCamSplit[1].output[13] = 7.0f;
    float eye[3], m[16];
    SplitScreenCameraAdaptor* a = gGameCamSplitAdaptors[1];
    a->GetPosition(eye);
    a->GetMatrix(m);
    EXPECT_EQ(eye[0], 3.0f);
    EXPECT_EQ(m[13], 7.0f);
    EXPECT_EQ(SplitScreenGameCameraAdaptor(nullptr).HasCamera(), 0);
}

TEST_F(CameraTest, ARegionTooSmallTakesNothing)
{
    // The fixture's blocks must go first, or the null check below would see the old pointers.
    GameCam_ReleasePerm();
    // Three 64-byte matrices, the 36-byte axes and three 12-byte vectors already make 264 bytes,
    // so not even one record fits in 256.
    std::vector<uint8_t> tiny(256);
    uint8_t* cursor = tiny.data();
    GameCam_InitializePerm(&cursor, tiny.data() + tiny.size());
    EXPECT_EQ(gGameCamDefault, nullptr);
    // Nothing is compared from here on: the test passes if these calls return with no default
    // camera to work on.
    GameCam_Reset(nullptr); // every operation takes the missing default camera
    GameCam_Jolt(nullptr, 1.0f, 0, nullptr);
    GameCam_Update(0);
}

TEST_F(CameraTest, BlendsThatCannotStartChangeNothing)
{
    GameCamera* c = GameCam_Get(0);
    GameCam_Reset(c);
    // A non-zero desired eye makes a wrongly started blend show, since starting one copies it to
    // blendStartEye.
    c->desiredEye[0] = 4.0f;
    const GameCamera before = *c;
    GameCam_StartBlend(c, 1.0f, 0.0f, 1); // freshly reset: mode -1
    c->mode = kCamModeSocks;
    // With a real mode set, only the zero and then the negative duration can refuse the blend.
    GameCam_StartBlend(c, 0.0f, 0.0f, 1);
    GameCam_StartBlend(c, -1.0f, 0.0f, 1);
    // The mode was changed by the test itself, so it goes back before the whole record is compared
    // byte for byte.
    c->mode = before.mode;
    EXPECT_EQ(std::memcmp(c, &before, sizeof before), 0);

    c->mode = kCamModeSocks;
    c->previousMode = kCamModeDoor;
    c->target[1] = 2.0f;
    c->yawDesired = 0x1234;
    // The start values come from the desired eye, the current target and the desired angles. The
    // yaw start is stored even for a blend of positions only, and the mode remembered is the
    // previous one.
    GameCam_StartBlend(c, 0.75f, 0.25f, 0);
    EXPECT_EQ(c->blendStarted, 1);
    EXPECT_EQ(c->blendMode, 1);
    EXPECT_EQ(c->blendDuration, 0.75f);
    EXPECT_EQ(c->blendDelay, 0.25f);
    EXPECT_EQ(c->modeBeforeBlend, kCamModeDoor);
    EXPECT_EQ(c->blendStartEye[0], 4.0f);
    EXPECT_EQ(c->blendStartTarget[1], 2.0f);
    EXPECT_EQ(c->yawStart, 0x1234);
}

TEST_F(CameraTest, JoltsReplaceOnlyGreaterAmplitudes)
{
    GameCamera* c = Running();
    // The amplitude is stored as a magnitude, with joltSign 1 standing for a negative one.
    GameCam_Jolt(c, -0.3f, 1, nullptr);
    EXPECT_FLOAT_EQ(c->joltAmplitude, 0.3f);
    EXPECT_EQ(c->joltSign, 1);
    EXPECT_EQ(c->joltAxis, 1);

    GameCam_Jolt(c, 0.2f, 2, nullptr); // smaller: not even the axis
    EXPECT_FLOAT_EQ(c->joltAmplitude, 0.3f);
    EXPECT_EQ(c->joltAxis, 1);

    // From a source beyond the level's maximum jolt distance: only the axis.
    world_.joltDistance = 10.0f;
    const float far[3] = {0.0f, 0.0f, 12.0f};
    // Distance 12 is beyond the limit of 10, so amplitude and sign stay, yet the axis changes from
    // 1 to 0.
    GameCam_Jolt(c, 0.9f, 0, far);
    EXPECT_FLOAT_EQ(c->joltAmplitude, 0.3f);
    EXPECT_EQ(c->joltSign, 1);
    EXPECT_EQ(c->joltAxis, 0);

    // Closer: scaled by the distance left; 0.9 x 5 / 10 replaces 0.3.
    const float near[3] = {0.0f, 0.0f, 5.0f};
    GameCam_Jolt(c, 0.9f, 2, near);
    EXPECT_FLOAT_EQ(c->joltAmplitude, 0.45f);
    // The initial amplitude is kept apart from the decaying one because it sets how often the jolt
    // swings.
    EXPECT_FLOAT_EQ(c->joltInitial, 0.45f);
    EXPECT_EQ(c->joltSign, 0);
    EXPECT_EQ(c->joltAxis, 2);
}

TEST_F(CameraTest, AnAnimationsJoltAndShakeEventsMoveThePlayersCameraOrTheDefaultOne)
{
    GameCamera* mine = GameCam_Get(1);
    mine->joltAmplitude = 0.0f;
    gGameCamDefault->joltAmplitude = 0.0f;
    auto owned = std::make_unique<CharacterInstance>();
    CharacterInstance& c = *owned;
    c.playerIndex = 1;
    // An event without flag bits must leave the camera alone.
    GameHook_AnimEvent(-1, &c, 0);
    EXPECT_EQ(mine->joltAmplitude, 0.0f);
    EXPECT_EQ(mine->shakeStrength, 0.0f);
    GameHook_AnimEvent(-1, &c, kAnimEventJolt);
    EXPECT_FLOAT_EQ(mine->joltAmplitude, 0.15f);
    // Sign 1 means that the event's jolt has a negative amplitude.
    EXPECT_EQ(mine->joltSign, 1);
    EXPECT_EQ(gGameCamDefault->joltAmplitude, 0.0f);
    GameHook_AnimEvent(-1, &c, kAnimEventShake);
    EXPECT_EQ(mine->shakeStrength, 1.0f);
    EXPECT_EQ(mine->shakeTimeLeft, 1.0f);
    // A character without a player shakes the default camera.
    c.playerIndex = -1;
    GameHook_AnimEvent(3, &c, kAnimEventJolt);
    EXPECT_FLOAT_EQ(gGameCamDefault->joltAmplitude, 0.15f);
    // A null character has to be accepted with both flags set; no result is checked.
    GameHook_AnimEvent(3, nullptr, kAnimEventJolt | kAnimEventShake);
}

TEST_F(CameraTest, FixedJoltsRollAndNeedAGreaterSize)
{
    GameCamera* c = Running();
    c->joltAmplitude = 0.25f;
    c->joltAxis = 0;
    // A refused fixed jolt leaves the axis alone too, unlike a jolt from a source that is too far
    // away.
    GameCam_JoltSmall(c);
    EXPECT_EQ(c->joltAmplitude, 0.25f);
    EXPECT_EQ(c->joltAxis, 0);
    GameCam_JoltMedium(c); // 0.25 is not greater than 0.25
    EXPECT_EQ(c->joltAxis, 0);
    c->joltAmplitude = 0.1f;
    Game_SetRandomSeed(0); // the next draw is 1: below 0x8000, negative
    GameCam_JoltMedium(c);
    EXPECT_EQ(c->joltAmplitude, 0.25f);
    EXPECT_EQ(c->joltInitial, 0.25f);
    EXPECT_EQ(c->joltSign, 1);
    EXPECT_EQ(c->joltAxis, 2);
}

// Counts how often the jolt's roll swings from one side to the other and
// back while its amplitude runs out.
int32_t Oscillations(GameCamera* c, float initial)
{
    // Cleared first because a jolt only replaces a smaller amplitude.
    c->joltAmplitude = 0.0f;
    GameCam_Jolt(c, initial, 2, nullptr);
    int32_t swings = 0, frames = 0;
    float last = 0.0f;
    // The frame cap ends the loop even if the decay never reaches zero.
    while (c->joltAmplitude > 0.0f && frames++ < 10000) {
        // The jolt turns whatever matrix is there, so without a fresh identity the rolls of
        // successive frames would add up.
        RyMtxSetIdentity(c->output);
        GameCam_ApplyJolt(c);
        const float s = c->output[1]; // sine of the roll
        // Only a change from positive to negative counts, which gives one per full swing. Zero
        // samples are not kept in last, so a frame that lands exactly on zero cannot hide a
        // crossing.
        if (last > 0.0f && s < 0.0f)
            ++swings;
        if (s != 0.0f)
            last = s;
        GameCam_DecayJolt(c);
    }
    return swings;
}

TEST_F(CameraTest, TheInitialAmplitudeSetsTheOscillationCount)
{
    GameCamera* c = Running();
    // Short frames sample the roll densely enough that no swing falls between two of them.
    Game_FrameTime = 1.0f / 240.0f;
    EXPECT_EQ(Oscillations(c, 0.25f), 1);
    EXPECT_EQ(Oscillations(c, 0.7f), 3);
    // At most 3 degrees (546 units) times the amplitude.
    GameCam_Jolt(c, 1.0f, 0, nullptr);
    float peak = 0.0f;
    while (c->joltAmplitude > 0.0f) {
        RyMtxSetIdentity(c->output);
        GameCam_ApplyJolt(c);
        // Axis 0 is pitch, whose sine shows in element 6 when the matrix started as identity.
        peak = std::fmax(peak, std::fabs(c->output[6]));
        GameCam_DecayJolt(c);
    }
    // 546 of 65536 units is about 3 degrees, a sine of about 0.052. The lower bound that follows
    // shows that the jolt really turned the view.
    EXPECT_LT(peak, std::sin(546.0f / 65536.0f * 6.2831853f) + 1e-4f);
    EXPECT_GT(peak, 0.02f);
}

TEST_F(CameraTest, ResetOfTheDefaultCameraResetsReferenceAndSplitCamerasToo)
{
    // Each value differs from its reset value, so one field left over makes isReset fail.
    auto disturb = [](GameCamera& c) {
        c.mode = kCamModeSocks;
        c.joltAmplitude = 0.5f;
        c.swayAmplitude = 2.0f;
        c.stick.appliedPitch = 100.0f;
        c.sock.sock = 3;
    };
    // A reset record is not all zeros: no sock is -1 with point 0xFFFF, the stick centre weight
    // and shake speed are 1, and both seek rates are 5.
    auto isReset = [](const GameCamera& c) {
        return c.mode == -1 && c.previousMode == -1 && c.joltAmplitude == 0.0f && c.swayAmplitude == 0.0f &&
               c.stick.appliedPitch == 0.0f && c.stick.centreWeight == 1.0f && c.sock.sock == -1 &&
               c.sock.point == 0xFFFF && c.shakeSpeed == 1.0f && c.eyeSeekRate == 5.0f && c.aimSeekRate == 5.0f;
    };
    auto disturbAll = [&] {
        for (int i = 0; i < 4; ++i)
            disturb(gGameCamMain[i]);
        for (int i = 0; i < 2; ++i) {
            disturb(gGameCamReference[i]);
            disturb(gGameCamSplit[i]);
        }
    };
    disturbAll();
    GameCam_TransitionState = kCamTransitionHolding;
    gMagicCameraBlock->words[3] = 1.0f;
    GameCam_Reset(nullptr);
    EXPECT_TRUE(isReset(*gGameCamDefault));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(isReset(gGameCamReference[i])) << i;
        EXPECT_TRUE(isReset(gGameCamSplit[i])) << i;
    }
    // The other main cameras are not part of the default camera's reset.
    EXPECT_FALSE(isReset(gGameCamMain[1]));
    EXPECT_EQ(GameCam_TransitionState, 0);
    EXPECT_EQ(gMagicCameraBlock->words[3], 0.0f);

    disturbAll();
    // Any other camera resets alone, even though the default camera's reset would have included
    // this one.
    GameCam_Reset(&gGameCamSplit[1]);
    EXPECT_TRUE(isReset(gGameCamSplit[1]));
    EXPECT_FALSE(isReset(gGameCamSplit[0]));
    EXPECT_FALSE(isReset(gGameCamReference[0]));
    EXPECT_FALSE(isReset(*gGameCamDefault));
}

TEST_F(CameraTest, ShakeAndSwayTurnTheOutputMatrix)
{
    GameCamera* c = Running();
    GameCam_SetShake(c, 1.0f, 0.5f, 2.0f, 1);
    EXPECT_EQ(c->shakeAmplitude, 1.0f);
    // The goal's length is bounded by 0.1 x 4 / 3, about 0.133, with a little room for rounding.
    EXPECT_LE(RyVecLength(c->shakeGoal), 0.1f * 1.3333334f + 1e-6f);
    // A restart begins with the direction already at the goal.
    EXPECT_EQ(std::memcmp(c->shakeDirection, c->shakeGoal, sizeof c->shakeGoal), 0);
    bool turned = false;
    for (int i = 0; i < 60; ++i) {
        RyMtxSetIdentity(c->output);
        GameCam_UpdateShake(c, 0.0f);
        // Elements 8 and 9 are the x and y of the forward row, zero until the view turns away from
        // the z axis.
        turned = turned || c->output[8] != 0.0f || c->output[9] != 0.0f;
    }
    EXPECT_TRUE(turned);
    EXPECT_LE(c->shakeTimeLeft, 0.0f);
    // With the time run out the amplitude falls to the base at 2 per second.
    for (int i = 0; i < 60; ++i)
        GameCam_UpdateShake(c, 0.0f);
    // Exact equality is meant: the fall has to stop on the base and not step past it.
    EXPECT_EQ(c->shakeAmplitude, 0.0f);

    // Sway: a roll of up to the amplitude in degrees.
    c->swayRate = 1.0f;
    c->swayAmplitude = 10.0f;
    float peak = 0.0f;
    for (int i = 0; i < 60; ++i) {
        RyMtxSetIdentity(c->output);
        GameCam_UpdateSway(c);
        peak = std::fmax(peak, std::fabs(c->output[1]));
    }
    // The sine of 10 degrees is about 0.174. The tolerance covers a peak that falls between two
    // frames.
    EXPECT_NEAR(peak, std::sin(10.0f * 3.14159265f / 180.0f), 0.01f);
}

TEST_F(CameraTest, AxesAndFocusFollowTheOutputMatrix)
{
    GameCamera* c = Running();
    c->eye[0] = 1.0f;
    // The target lies 3 units from the eye along z, the forward direction of the identity matrix.
    // The focus therefore belongs at x 1, z 3, although the matrix itself has no translation.
    c->target[0] = 1.0f, c->target[2] = 3.0f;
    GameCam_CopyAxes(c);
    GameCam_UpdateFocusPoint(c);
    EXPECT_EQ(c->axes[8], 1.0f);
    EXPECT_FLOAT_EQ(c->focus[2], 3.0f);
    EXPECT_FLOAT_EQ(c->focus[0], 1.0f);
}

TEST_F(CameraTest, FloatAnglesWrapThroughSixtyFourBits)
{
    // -1.5 truncates to -1 and wraps to 0xFFFF, 65537 wraps to 1, and minus three full turns is 0.
    // 1e12 overflows 32 bits but not 64, so its low 16 bits are kept, while 1e30 and NaN give 0.
    struct Case {
        float in;
        int32_t out;
    } cases[] = {{1.5f, 1},          {-1.5f, 0xFFFF},     {65537.0f, 1},
                 {-65536.0f * 3.0f, 0}, {1.0e12f, static_cast<int32_t>(static_cast<int64_t>(1.0e12f) & 0xFFFF)},
                 {1.0e30f, 0},       {NAN, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(GameCam_TruncAngle(k.in), k.out) << k.in;
}

} // namespace
