// The split-screen phase step over the framework's split-screen state: the
// phase changes, the blend, the fixed-layout anchors and the divider's
// smoothing.
#include "gameapi/splitview/VirtualSplitScreen.h"

#include "ry2api/ry3d/ryframestate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct PhaseTest : ::testing::Test {
    VirtualSplitScreen s;
    void SetUp() override
    {
        VirtualSplitScreen_Init(&s);
        s.viewCount = 2;
        VirtualSplitScreen_AddPlayer(&s, 0, 0, 0);
        VirtualSplitScreen_AddPlayer(&s, 1, 1, 0);
        s.mode = 1;
        gSplitScreenSteps = SplitScreenSteps{};
        gSplitScreenSteps.line.rest[0] = gSplitScreenSteps.line.rest[1] = 0.5f;
        VirtualSplitScreen_ResetPhase(&s);
    }
    void TearDown() override { gSplitScreenSteps = SplitScreenSteps{}; }
    SplitScreenView& A() { return *VirtualSplitScreen_GetSlotView(&s, 0); }
    SplitScreenView& B() { return *VirtualSplitScreen_GetSlotView(&s, 1); }
    float DividerDegrees() const
    {
        const SplitLine& l = gSplitScreenSteps.line;
        return std::atan2(l.q[1] - l.p[1], l.q[0] - l.p[0]) * 180.0f / 3.14159265f;
    }
};

struct Present : SplitScreenCameraAdaptor {
    int32_t HasCamera() override { return 0; }
    void GetPosition(float*) override {}
    void GetTarget(float*) override {}
    void GetMatrix(float*) override {}
    int32_t ObjectPresent() override { return present; }
    void NotifyPresent() override { ++told; }
    int32_t present = 1;
    int told = 0;
};

TEST_F(PhaseTest, ThePhaseSplitsPastTheThresholdUnlessHeldAndResetsWithoutTwoPlayers)
{
    ASSERT_EQ(s.transitionState, 1);
    EXPECT_FLOAT_EQ(s.threshold, 0.94f); // timerC
    const float dt = 0.0f;
    s.separation = 0.5f;
    VirtualSplitScreen_StepPhase(&s, 0, &dt, nullptr, nullptr);
    EXPECT_EQ(s.transitionState, 1);
    s.separation = 1.0f;
    VirtualSplitScreen_StepPhase(&s, 1, &dt, nullptr, nullptr); // held
    EXPECT_EQ(s.transitionState, 1);
    s.timerB = 5.0f;
    VirtualSplitScreen_StepPhase(&s, 0, &dt, nullptr, nullptr);
    EXPECT_EQ(s.transitionState, 2);
    // Phase 2 ends when its timer runs out; the next step resets to 1.
    s.timerB = 0.0f;
    VirtualSplitScreen_StepPhase(&s, 1, &dt, nullptr, nullptr);
    EXPECT_EQ(s.transitionState, 0);
    VirtualSplitScreen_StepPhase(&s, 1, &dt, nullptr, nullptr);
    EXPECT_EQ(s.transitionState, 1);
    EXPECT_EQ(s.transitionSlot, -1);
    EXPECT_EQ(A().splitWeight, 0.0f);

    // Both players present in every view: reset, the first one told.
    Present a, b;
    SplitScreenCameraAdaptor* adaptors[2] = {&a, &b};
    s.fixedLayout = 1;
    VirtualSplitScreen_StepPhase(&s, 0, &dt, nullptr, adaptors);
    EXPECT_EQ(s.transitionState, 1);
    EXPECT_EQ(a.told + b.told, 1);
    // One player: reset whatever the phase.
    s.transitionState = 3;
    VirtualSplitScreen_RemovePlayer(&s, 1);
    VirtualSplitScreen_StepPhase(&s, 1, &dt, nullptr, nullptr);
    EXPECT_EQ(s.transitionState, 1);
}

TEST_F(PhaseTest, TheBlendRisesPastPhaseOneFallsTwiceAsFastAndSuppressHoldsIt)
{
    const float dt = 0.2f;
    s.fixedLayout = 1; // splits at once
    s.timerB = 10.0f;
    VirtualSplitScreen_Update(&s, &dt, 2, 0, 0, nullptr, nullptr);
    ASSERT_EQ(s.transitionState, 2);
    EXPECT_FLOAT_EQ(s.splitBlend, 0.2f);
    VirtualSplitScreen_Update(&s, &dt, 2, 0, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(s.splitBlend, 0.4f);
    for (int i = 0; i < 10; ++i)
        VirtualSplitScreen_Update(&s, &dt, 2, 0, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(s.splitBlend, 0.5f);
    // Back in phase 1 it falls twice as fast.
    s.fixedLayout = 0;
    s.transitionState = 0;
    VirtualSplitScreen_Update(&s, &dt, 2, 0, 0, nullptr, nullptr);
    ASSERT_EQ(s.transitionState, 1);
    EXPECT_FLOAT_EQ(s.splitBlend, 0.1f);
    s.transitionState = 2;

    for (int i = 0; i < 10; ++i) {
        VirtualSplitScreen_Update(&s, &dt, 2, 1, 0, nullptr, nullptr);
        EXPECT_EQ(s.splitBlend, 0.0f);
    }
    // Not run outside modes 1 and 2.
    s.mode = 0;
    s.splitBlend = 0.3f;
    VirtualSplitScreen_Update(&s, &dt, 2, 1, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(s.splitBlend, 0.3f);
}

TEST_F(PhaseTest, FixedLayoutAnchorsIgnoreThePlayers)
{
    struct Case {
        int32_t layout;
        uint8_t flipped;
        float a[2], b[2];
    } cases[] = {{1, 0, {0.25f, 0.5f}, {0.75f, 0.5f}}, {1, 1, {0.75f, 0.5f}, {0.25f, 0.5f}},
                 {2, 0, {0.5f, 0.25f}, {0.5f, 0.75f}}, {2, 1, {0.5f, 0.75f}, {0.5f, 0.25f}}};
    for (const Case& c : cases) {
        s.fixedLayout = c.layout;
        s.slots[0].byte = c.flipped;
        for (float x : {-40.0f, 3.0f}) {
            A().projectedTarget[0] = x;
            B().position[2] = -x;
            VirtualSplitScreen_ComputeAnchors(&s);
            EXPECT_FLOAT_EQ(A().drawnPoint[0], c.a[0]);
            EXPECT_FLOAT_EQ(A().drawnPoint[1], c.a[1]);
            EXPECT_FLOAT_EQ(B().drawnPoint[0], c.b[0]);
            EXPECT_FLOAT_EQ(B().drawnPoint[1], c.b[1]);
        }
    }
}

TEST_F(PhaseTest, TheDividerSnapsAfterAResetThenTurnsByTheSmoothingFactor)
{
    s.fixedLayout = 1; // anchors side by side: a vertical divider
    VirtualSplitScreen_UpdateDivider(&s, 0.0f, 0);
    EXPECT_NEAR(std::fabs(DividerDegrees()), 90.0f, 0.01f);
    EXPECT_EQ(gSplitScreenSteps.endsStored, 1);
    // Slot 0 on the left owns the left side; its normal points neither up nor down.
    EXPECT_NEAR(A().sideNormal[0], -1.0f, 1e-5f);
    EXPECT_NEAR(B().sideNormal[0], 1.0f, 1e-5f);
    EXPECT_NEAR(A().downAmount + A().upAmount, 0.0f, 1e-5f);

    // One above the other: the wanted divider is horizontal, 90 degrees away;
    // 0.6 s of frame time turns it half way.
    s.fixedLayout = 2;
    const float before = DividerDegrees();
    VirtualSplitScreen_UpdateDivider(&s, 0.6f, 0);
    EXPECT_FLOAT_EQ(gSplitScreenSteps.dividerSmoothing, 0.5f);
    EXPECT_NEAR(std::fabs(DividerDegrees() - before), 45.0f, 0.05f);
    EXPECT_NEAR(A().upAmount + A().downAmount, std::sqrt(0.5f), 1e-3f);
    const float published = gSplitScreenSteps.line.ends[1][0] - gSplitScreenSteps.line.ends[0][0];
    EXPECT_FLOAT_EQ(published, gSplitScreenSteps.line.q[0] - gSplitScreenSteps.line.p[0]);
    // Snap adopts it at once.
    VirtualSplitScreen_UpdateDivider(&s, 0.0f, 1);
    EXPECT_NEAR(std::fmod(std::fabs(DividerDegrees()), 180.0f), 0.0f, 0.01f);
}

TEST_F(PhaseTest, TheSplitAndSplitOutPhasesClipTheLineSoTheSplitOutMovesIt)
{
    // Split: the turned divider is clipped to the screen; its published ends lie on the edges.
    s.fixedLayout = 1;
    s.timerB = 10.0f;
    const float dt = 0.1f;
    VirtualSplitScreen_StepPhase(&s, 0, &dt, nullptr, nullptr);
    ASSERT_EQ(s.transitionState, 2);
    VirtualSplitScreen_StepPhase(&s, 0, &dt, nullptr, nullptr);
    EXPECT_EQ(s.lineClipped, 1);
    for (const float* e : gSplitScreenSteps.line.ends) {
        EXPECT_NEAR(e[0], 0.5f, 1e-4f); // the vertical divider through the centre
        EXPECT_TRUE(std::fabs(e[1]) < 1e-4f || std::fabs(e[1] - 1.0f) < 1e-4f);
    }

    // Split-out, moving: the clipped line steps along the transition direction.
    s.transitionState = 4;
    s.flags[1] = 1;
    s.direction[0] = 1.0f;
    const float before = gSplitScreenSteps.line.p[0];
    VirtualSplitScreen_StepPhase(&s, 1, &dt, nullptr, nullptr);
    EXPECT_EQ(s.lineClipped, 1);
    EXPECT_GT(gSplitScreenSteps.line.p[0], before);
    EXPECT_GT(s.lastStep[0], 0.0f);
}

// Without a fixed layout the divider stands between the points the two
// views follow, as the camera halfway between them shows them, and turns
// about the middle of the screen that the one-time set-up gives it.
TEST_F(PhaseTest, TheDividerStandsBetweenThePointsTheViewsFollow)
{
    // The merged camera takes the frame camera's lens.
    const RYCAMERA kept = ryFrameState.currentCamera;
    ryFrameState.currentCamera.fov = 1.0f;
    ryFrameState.currentCamera.aspect = 0.75f;
    ryFrameState.currentCamera.nearDist = 0.1f;
    ryFrameState.currentCamera.farDist = 100.0f;
    gSplitScreenSteps = SplitScreenSteps{};
    VirtualSplitScreen_InitOnce(&s);
    EXPECT_FLOAT_EQ(gSplitScreenSteps.line.rest[0], 0.5f);
    EXPECT_FLOAT_EQ(gSplitScreenSteps.line.rest[1], 0.5f);
    VirtualSplitScreen_ResetPhase(&s);
    // Both views look down from 10 m above the point they follow, 6 m apart along x.
    for (int k = 0; k < 2; ++k) {
        SplitScreenView& v = k == 0 ? A() : B();
        const float x = k == 0 ? -3.0f : 3.0f;
        const float eye[4] = {x, 10.0f, -0.01f, 1.0f}, target[4] = {x, 0.0f, 0.0f, 1.0f};
        std::copy(eye, eye + 4, v.position);
        std::copy(target, target + 4, v.target);
    }
    s.separation = 1.5f;
    s.timerB = 10.0f;
    const float dt = 0.1f;
    VirtualSplitScreen_StepPhase(&s, 0, &dt, nullptr, nullptr);
    ASSERT_EQ(s.transitionState, 2);
    VirtualSplitScreen_StepPhase(&s, 0, &dt, nullptr, nullptr);
    ASSERT_EQ(s.lineClipped, 1);
    const float* e0 = gSplitScreenSteps.line.ends[0];
    const float* e1 = gSplitScreenSteps.line.ends[1];
    const auto side = [&](const SplitScreenView& v) {
        return (e1[0] - e0[0]) * (v.drawnPoint[1] - e0[1]) - (e1[1] - e0[1]) * (v.drawnPoint[0] - e0[0]);
    };
    VirtualSplitScreen_ComputeAnchors(&s);
    EXPECT_LT(side(A()) * side(B()), 0.0f) << "the two followed points lie on either side";
    EXPECT_NEAR(0.5f * (e0[0] + e1[0]), 0.5f, 1e-4f) << "through the middle of the screen";
    EXPECT_NEAR(0.5f * (e0[1] + e1[1]), 0.5f, 1e-4f);
    ryFrameState.currentCamera = kept;
}

} // namespace

// With no timer of its own the split holds while the players stand apart
// (its blend and the views' weights rise), and once they are close again
// the blend eases back to 0, the phase ends and the views are whole.
TEST_F(PhaseTest, TheSplitHoldsWhileItsBlendStandsAndEndsOnceTheBlendEasesBackToNothing)
{
    const float dt = 1.0f / 60.0f;
    s.separation = 1.5f;
    for (int i = 0; i < 120; ++i) {
        VirtualSplitScreen_StepPhase(&s, 0, &dt, nullptr, nullptr);
        ASSERT_EQ(s.transitionState, 2) << "frame " << i;
    }
    EXPECT_GT(s.blend, 0.5f);
    EXPECT_FLOAT_EQ(A().splitWeight, s.blend);
    EXPECT_EQ(VirtualSplitScreen_IsSplit(&s), 1);

    s.separation = 0.0f;
    int frames = 0;
    while (s.transitionState == 2 && frames < 600) {
        VirtualSplitScreen_StepPhase(&s, 0, &dt, nullptr, nullptr);
        ++frames;
    }
    EXPECT_LT(frames, 600) << "the split ends";
    VirtualSplitScreen_StepPhase(&s, 0, &dt, nullptr, nullptr);
    EXPECT_EQ(s.transitionState, 1);
    EXPECT_EQ(VirtualSplitScreen_IsSplit(&s), 0);
}
