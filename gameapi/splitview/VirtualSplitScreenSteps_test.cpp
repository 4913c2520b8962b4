/*
 * Checks the split-screen steps one at a time against values worked out by hand, then the engine
 * views they produce. The fixture gives every test two players and zeroed global step state, and
 * the tests set phases, timers and weights directly instead of playing through a whole transition.
 * The last two tests also write to the engine's global view table, so they save it first and put
 * it back at the end.
 */
#include "gameapi/splitview/VirtualSplitScreen.h"

#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Adds players 0 and 1, so slot-based code finds two active slots and mode 0 counts as split.
struct SplitStepsTest : ::testing::Test {
    VirtualSplitScreen s;
    void SetUp() override
    {
        VirtualSplitScreen_Init(&s);
        s.viewCount = 2;
        VirtualSplitScreen_AddPlayer(&s, 0, 0, 0);
        VirtualSplitScreen_AddPlayer(&s, 1, 1, 0);
        gSplitScreenSteps = SplitScreenSteps{};
    }
    // The step state is global, so it is also reset afterwards to keep timers and the line from
    // leaking into other tests.
    void TearDown() override { gSplitScreenSteps = SplitScreenSteps{}; }
};

// Covers both ends and the middle of the blend curve, then the smoothing, the snap to 0 and the
// forced split.
TEST_F(SplitStepsTest, BlendTargetAndSmoothing)
{
    struct Case {
        float separation, threshold, expected;
    } cases[] = {
        {0.9f, 0.9f, 0.0f}, {0.5f, 0.9f, 0.0f}, {2.0f, 0.9f, 1.0f}, {5.0f, 0.9f, 1.0f}, {1.45f, 0.9f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(VirtualSplitScreen_BlendTarget(c.separation, c.threshold), c.expected, 1e-5f) << c.separation;

    // One halving time, so smoothing is 0.5. A separation of 3.0 is more than 1.1 above the
    // threshold, so the target is 1 and the blend goes from 0 to 0.5 in this call.
    const float dt = 0.1125f;
    s.separation = 3.0f;
    s.threshold = 0.9f;
    VirtualSplitScreen_UpdateBlend(&s, &dt);
    EXPECT_FLOAT_EQ(gSplitScreenSteps.smoothing, 0.5f);
    EXPECT_FLOAT_EQ(s.blend, 0.5f);
    EXPECT_FLOAT_EQ(s.views[0].splitWeight, 0.5f);
    EXPECT_FLOAT_EQ(s.views[1].splitWeight, 0.5f);

    // A target of 0 snaps a blend within 0.01 of it to 0.
    s.separation = 0.0f;
    s.blend = 0.009f;
    VirtualSplitScreen_UpdateBlend(&s, &dt);
    EXPECT_EQ(s.blend, 0.0f);

    // The separation is still 0, so only forcedSplit can raise the target to 1. The joining state
    // takes it without smoothing, hence 1 after a single call.
    s.forcedSplit = 2;
    s.transitionState = kSplitStateJoining;
    VirtualSplitScreen_UpdateBlend(&s, &dt);
    EXPECT_EQ(s.blend, 1.0f);
}

// Checks the weights the two views get during a split and during a join with flags[0] set.
TEST_F(SplitStepsTest, TransitionWeights)
{
    // Half of the 3.5 a split takes, so the other view's weight is 1 - cos(45 degrees), about
    // 0.29, while the transition slot's view is already at 1.
    const float dt = 1.75f;
    s.transitionState = kSplitStateSplitting;
    s.transitionSlot = 1;
    VirtualSplitScreen_UpdateBlend(&s, &dt);
    EXPECT_EQ(s.views[1].splitWeight, 1.0f);
    EXPECT_NEAR(s.views[0].splitWeight, 1.0f - std::cos(0.5f * 1.5707963f), 1e-4f);

    // The split above left 1.75 on this timer, which the join would otherwise carry on from.
    gSplitScreenSteps.weightTimer = 0.0f;
    s.transitionState = kSplitStateJoining;
    // Selects the branch that counts up. With flags[0] at 0 the timer would count down and ease
    // towards the blend.
    s.flags[0] = 1;
    s.joinDuration = 2.0f;
    s.joinSource = 0;
    s.views[0].splitWeight = 0.5f;
    // Longer than joinDuration, so the timer is held at 2 and the weight goes from the source's
    // 0.5 all the way to 1.
    const float big = 5.0f;
    VirtualSplitScreen_UpdateBlend(&s, &big);
    EXPECT_FLOAT_EQ(gSplitScreenSteps.transitionWeight, 1.0f);
    EXPECT_EQ(s.views[1].splitWeight, 1.0f);
}

TEST_F(SplitStepsTest, ThresholdEasesAndFollowsTheSeparation)
{
    // Far above the threshold, so the next checks see the easing alone and not the rule that keeps
    // the threshold under the separation.
    s.separation = 10.0f;
    // Half of 1.75, so half of the 0.04 drop has happened: 0.94 - 0.02 = 0.92.
    VirtualSplitScreen_UpdateThreshold(&s, 0.875f);
    EXPECT_FLOAT_EQ(s.threshold, 0.92f);
    VirtualSplitScreen_UpdateThreshold(&s, 10.0f);
    EXPECT_FLOAT_EQ(s.thresholdTimer, 1.75f);
    EXPECT_FLOAT_EQ(s.threshold, 0.9f);
    // Takes the timer below 0, which starts the easing over.
    VirtualSplitScreen_UpdateThreshold(&s, -5.0f);
    EXPECT_EQ(s.thresholdTimer, 0.0f);
    EXPECT_FLOAT_EQ(s.threshold, 0.94f);

    s.separation = 0.92f; // at or below the threshold: just under it
    s.thresholdTimer = 0.0f;
    // With dt 0 and the timer at 0 the threshold is 0.94 again, above the separation, so it is
    // pulled down to 0.9108.
    VirtualSplitScreen_UpdateThreshold(&s, 0.0f);
    EXPECT_FLOAT_EQ(s.threshold, 0.99f * 0.92f);
}

// Runs phase 3 until it ends by itself and checks for an exact landing, with no overshoot on the
// way.
TEST_F(SplitStepsTest, PhaseThreeLandsExactlyOnTheRestPosition)
{
    SplitLine& line = gSplitScreenSteps.line;
    line.start[0] = 0.0f; // the anchor lies on the line from the start to the rest position
    line.start[1] = 0.2f;
    line.anchor[0] = 0.1f;
    line.anchor[1] = 0.2f;
    line.rest[0] = 0.3f;
    line.rest[1] = 0.2f;
    // P starts away from the anchor to show that the whole line moves: the anchor travels 0.2, so
    // P must end at 1.2.
    line.p[0] = 1.0f;
    s.flags[1] = 3;
    // Phase 3 counts this down, so starting at 1 starts from rest. The first frame has a factor of
    // 1.25 * sin(0.05 * pi / 2), about 0.098, and a step of about 0.005.
    gSplitScreenSteps.phaseTimer = 1.0f;
    const float dt = 0.05f;
    int frames = 0;
    // The frame limit keeps a line that does not arrive from hanging the test; the phase check
    // after the loop then reports it.
    while (s.flags[1] == 3 && frames < 1000) {
        VirtualSplitScreen_MoveSplitLine(&s, &dt);
        ++frames;
        ASSERT_LE(line.anchor[0], line.rest[0]);
    }
    EXPECT_EQ(s.flags[1], 4);
    EXPECT_EQ(line.anchor[0], line.rest[0]);
    EXPECT_EQ(line.anchor[1], line.rest[1]);
    EXPECT_NEAR(line.p[0], 1.2f, 1e-5f); // P moved with the anchor
    const float before = line.anchor[0];
    // In phase 4 the call returns before moving anything, so the anchor must not change.
    VirtualSplitScreen_MoveSplitLine(&s, &dt);
    EXPECT_EQ(line.anchor[0], before);
}

// The same call is made before and after the line is clipped, and only the second may move it.
TEST_F(SplitStepsTest, PhaseOneMovesOnlyAClippedLine)
{
    SplitLine& line = gSplitScreenSteps.line;
    s.flags[1] = 1;
    s.direction[0] = 1.0f;
    const float dt = 0.5f;
    VirtualSplitScreen_MoveSplitLine(&s, &dt);
    EXPECT_EQ(line.p[0], 0.0f);
    s.lineClipped = 1;
    VirtualSplitScreen_MoveSplitLine(&s, &dt);
    // Computed for a timer of 0.5, which holds only if the unclipped call did not advance it. The
    // factor is about 0.366 and the step about 0.183.
    const float f = 1.25f * (1.0f - std::cos(0.5f * 1.5707963f));
    EXPECT_NEAR(gSplitScreenSteps.stepFactor, f, 1e-5f);
    EXPECT_NEAR(line.p[0], f * dt, 1e-5f);
    EXPECT_NEAR(s.lastStep[0], f * dt, 1e-5f);
}

// The rejected lines give four, zero, zero and three hits, because a corner counts once for each
// of the two edges that meet there.
TEST_F(SplitStepsTest, ClippingNeedsExactlyTwoCrossings)
{
    SplitLine& line = gSplitScreenSteps.line;
    struct Case {
        float p[2], q[2];
        uint8_t clipped;
    } cases[] = {
        {{-1.0f, 0.5f}, {2.0f, 0.5f}, 1},   // across the middle
        {{0.5f, 2.0f}, {0.5f, -1.0f}, 1},   // top to bottom, reversed
        {{-1.0f, -1.0f}, {2.0f, 2.0f}, 0},  // through two corners
        {{0.2f, 0.2f}, {0.6f, 0.6f}, 0},    // ends inside
        {{-1.0f, 3.0f}, {2.0f, 3.0f}, 0},   // above the screen
        {{-0.5f, -1.0f}, {1.0f, 2.0f}, 0},  // a corner and the far side: three
    };
    for (const Case& c : cases) {
        // Starts from a fresh line so that ends found by one case cannot carry over to the next.
        line = SplitLine{};
        line.p[0] = c.p[0], line.p[1] = c.p[1];
        line.q[0] = c.q[0], line.q[1] = c.q[1];
        EXPECT_EQ(VirtualSplitScreen_ClipSplitLine(&s), c.clipped) << c.p[0] << "," << c.p[1];
        EXPECT_EQ(s.lineClipped, c.clipped);
    }
    line = SplitLine{};
    // Runs from right to left, so it meets the right edge at t = 1/3 and the left edge at t = 2/3,
    // and ends[0] must be the right one.
    line.p[0] = 2.0f, line.p[1] = 0.25f;
    line.q[0] = -1.0f, line.q[1] = 0.25f;
    ASSERT_EQ(VirtualSplitScreen_ClipSplitLine(&s), 1);
    EXPECT_FLOAT_EQ(line.ends[0][0], 1.0f); // in increasing t
    EXPECT_FLOAT_EQ(line.ends[1][0], 0.0f);
    EXPECT_FLOAT_EQ(line.ends[0][1], 0.25f);
}

// Samples positions from each layout, with 7 standing for values that fall through to the four
// quarters, then checks how centres move and reset.
TEST_F(SplitStepsTest, LayoutsAndCentres)
{
    struct Case {
        int32_t layout, view;
        float cx, cy;
    } cases[] = {
        {1, 0, 0.5f, 0.5f}, {1, 1, 0.15f, 0.15f}, {1, 2, 0.125f, 0.625f}, {1, 3, 0.875f, 0.125f},
        {2, 1, 0.5f, 0.5f}, {2, 2, 0.0f, 0.0f},   {0, 1, 0.75f, 0.25f},   {7, 2, 0.25f, 0.75f},
    };
    for (const Case& c : cases) {
        VirtualSplitScreen_SetupLayout(&s, c.layout);
        EXPECT_EQ(s.views[c.view].baseCentre[0], c.cx) << c.layout << " " << c.view;
        EXPECT_EQ(s.views[c.view].centre[1], c.cy) << c.layout << " " << c.view;
    }
    VirtualSplitScreen_SetupLayout(&s, 0);
    const float dt = 0.5f;
    s.flags[1] = 1;
    s.lineClipped = 1;
    s.transitionSlot = 0;
    s.direction[0] = 1.0f;
    // Set by hand because the line is not moved here. The transition slot's centre goes from 0.25
    // by 0.2 * 0.5 to 0.35.
    gSplitScreenSteps.stepFactor = 0.2f;
    // Displaced on purpose: the view that is not in transition must be pulled back to its base of
    // 0.75.
    s.views[1].centre[0] = 0.9f;
    VirtualSplitScreen_UpdateViewCentres(&s, &dt);
    EXPECT_FLOAT_EQ(s.views[0].centre[0], 0.35f);
    EXPECT_EQ(s.views[1].centre[0], 0.75f);
    // Outside phase 1 the centre that moved goes back to its base as well.
    s.flags[1] = 4;
    VirtualSplitScreen_UpdateViewCentres(&s, &dt);
    EXPECT_EQ(s.views[0].centre[0], 0.25f);
}

// A camera with an identity matrix: a target at the origin projects to clip (0, 0), the middle of
// the screen, which keeps the expected points easy to work out.
struct Adaptor : SplitScreenCameraAdaptor {
    int32_t has = 1;
    float target[3] = {0.0f, 0.0f, 0.0f};
    int32_t HasCamera() override { return has; }
    void GetPosition(float* out) override { out[0] = 7.0f, out[1] = 0.0f, out[2] = 9.0f; }
    void GetTarget(float* out) override { std::copy(target, target + 3, out); }
    void GetMatrix(float* out) override { RyMtxSetIdentity(out); }
};

TEST_F(SplitStepsTest, ViewOffsetsPullTheTargetTowardsTheCentre)
{
    VirtualSplitScreen_SetupLayout(&s, 0);
    Adaptor a0, a1;
    // The second player's adaptor exists but reports no camera, so that slot must be skipped.
    a1.has = 0;
    SplitScreenCameraAdaptor* adaptors[2] = {&a0, &a1};
    s.views[0].splitWeight = 0.5f;
    // A marker that the step would overwrite if it did not skip the slot.
    s.views[1].drawnPoint[0] = -3.0f;
    VirtualSplitScreen_UpdateViewOffsets(&s, adaptors, 2);
    // The target projects to the screen's middle (0.5, 0.5); the centre is (0.25, 0.25).
    EXPECT_FLOAT_EQ(s.views[0].drawnPoint[0], 0.375f);
    EXPECT_FLOAT_EQ(s.views[0].drawnPoint[1], 0.375f);
    EXPECT_EQ(s.views[0].position[0], 7.0f);
    EXPECT_EQ(s.views[1].drawnPoint[0], -3.0f); // no camera: left alone
    // Has no expectation of its own; it exercises the call without any adaptors, which must return
    // normally.
    VirtualSplitScreen_UpdateViewOffsets(&s, nullptr, 0);
}

// Does nothing when called; its address is what the tests look for in the view's callbacks.
void DrawPass(uintptr_t) {}

// Checks which engine views are enabled for each mode, then the mask each split view gets and the
// fall back to one view.
TEST_F(SplitStepsTest, EngineViewsFollowTheSplit)
{
    RYVIEW saved[RY_VIEW_COUNT];
    std::memcpy(static_cast<void*>(saved), ryViewTable, sizeof saved);
    SplitScreenPassCallback callbacks[RY_VIEW_PASSES] = {};
    callbacks[2] = DrawPass;
    s.views[s.slots[0].view].camera.world[13] = 7.0f;
    s.lineClipped = 1;
    // The divider leans from (0.25, 0) at the top to (0.75, 1) at the bottom, which is (-0.5, 1)
    // to (0.5, -1) in clip space.
    gSplitScreenSteps.line.ends[0][0] = 0.25f, gSplitScreenSteps.line.ends[0][1] = 0.0f;
    gSplitScreenSteps.line.ends[1][0] = 0.75f, gSplitScreenSteps.line.ends[1][1] = 1.0f;

    struct Case {
        int32_t mode, singleView;
        bool split;
    } cases[] = {{0, 0, true}, {1, 0, true}, {2, 0, true}, {0, 1, false}, {1, 1, false}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.singleView);
        s.mode = c.mode;
        s.singleView = c.singleView;
        // Switched on before each case, so a 0 afterwards shows that the call turned it off.
        ryViewTable[2].enabled = 1;
        VirtualSplitScreen_SelectViews(&s, 0xFF102030u, callbacks);
        EXPECT_EQ(ryViewTable[0].enabled, 1);
        EXPECT_EQ(ryViewTable[0].clearFlags, 0xB00u);
        EXPECT_EQ(ryViewTable[0].clearColour, 0xFF102030u);
        EXPECT_EQ(ryViewTable[0].clearDepth, 1.0f);
        EXPECT_EQ(ryViewTable[1].enabled, 1);
        EXPECT_EQ(ryViewTable[1].callbacks[2], &DrawPass);
        EXPECT_EQ(ryViewTable[2].enabled, c.split ? 1 : 0);
        EXPECT_EQ(ryViewTable[1].clipEnabled, c.split ? 1 : 0);
    }
    // Each view keeps the side of the divider its normal points to (the
    // first the right, the second the left) and masks the other side: two
    // corners and the divider's ends in clip space.
    VirtualSplitScreen_GetSlotView(&s, 0)->sideNormal[0] = 1.0f;
    VirtualSplitScreen_GetSlotView(&s, 1)->sideNormal[0] = -1.0f;
    s.mode = 0;
    s.singleView = 0;
    VirtualSplitScreen_SelectViews(&s, 0, callbacks);
    for (int e = 1; e <= 2; ++e) {
        SCOPED_TRACE(e);
        const RYVIEW& v = ryViewTable[e];
        // Exact comparison works because these corners and ends are values a float holds exactly.
        const auto masks = [&](float x, float y) {
            for (int32_t i = 0; i < v.points.count; ++i)
                if (v.points.points[i][0] == x && v.points.points[i][1] == y)
                    return true;
            return false;
        };
        // The clip-space x of the border each view keeps: 1 for the first view and -1 for the
        // second.
        const float kept = e == 1 ? 1.0f : -1.0f;
        ASSERT_EQ(v.points.count, 4);
        EXPECT_TRUE(masks(-kept, 1.0f));
        EXPECT_TRUE(masks(-kept, -1.0f));
        EXPECT_FALSE(masks(kept, 1.0f));
        EXPECT_FALSE(masks(kept, -1.0f));
        EXPECT_TRUE(masks(-0.5f, 1.0f));
        EXPECT_TRUE(masks(0.5f, -1.0f));
        // Puts the point (kept, 0, 0) into the plane equation; a positive result means it lies on
        // the kept side.
        EXPECT_GT(v.clipPlane[0] * kept + v.clipPlane[3], 0.0f) << "culling keeps the view's own side";
    }
    EXPECT_EQ(ryViewTable[2].callbacks[2], &DrawPass);

    // One player in mode 0 draws one extra view.
    VirtualSplitScreen_RemovePlayer(&s, 1);
    VirtualSplitScreen_SelectViews(&s, 0, nullptr);
    EXPECT_EQ(ryViewTable[1].enabled, 1);
    EXPECT_EQ(ryViewTable[1].callbacks[2], nullptr);
    EXPECT_EQ(ryViewTable[2].enabled, 0);
    std::memcpy(static_cast<void*>(ryViewTable), saved, sizeof saved);
}

// Each split view culls with the divider carried through its own camera:
// seen from a view's own eye, what lies on the side it keeps is drawn and
// what lies on the side it masks is culled, whichever view is being drawn.
TEST_F(SplitStepsTest, EachViewCullsTheOtherSideOfTheDividerThroughItsOwnCamera)
{
    RYVIEW saved[RY_VIEW_COUNT];
    std::memcpy(static_cast<void*>(saved), ryViewTable, sizeof saved);
    const int32_t savedCurrent = ryCurrentView;
    // The eyes are 20 apart, so a divider carried through the wrong camera gives wrong answers:
    // the second view keeps x = 17, which lies to the right of the first view's divider.
    const float eyeX[2] = {0.0f, 20.0f};
    for (int32_t k = 0; k < 2; ++k) {
        SplitScreenView* view = VirtualSplitScreen_GetSlotView(&s, k);
        ASSERT_NE(view, nullptr);
        RYCAMERA& c = view->camera;
        c = RYCAMERA{};
        RyMtxSetIdentity(c.world);
        c.world[12] = eyeX[k], c.world[13] = 2.0f, c.world[14] = -10.0f;
        c.fov = 1.0471976f, c.aspect = 0.75f, c.nearDist = 0.1f, c.farDist = 100.0f;
        RyCameraUpdate(&c, 0);
        view->sideNormal[0] = k == 0 ? 1.0f : -1.0f;
    }
    // An upright divider down the middle of the screen; the first view keeps
    // the right, the second the left.
    s.lineClipped = 1;
    gSplitScreenSteps.line.ends[0][0] = 0.5f, gSplitScreenSteps.line.ends[0][1] = 0.0f;
    gSplitScreenSteps.line.ends[1][0] = 0.5f, gSplitScreenSteps.line.ends[1][1] = 1.0f;
    s.mode = 0;
    for (RYVIEW& v : ryViewTable)
        v.updated = 0;
    VirtualSplitScreen_SelectViews(&s, 0, nullptr);
    for (int32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const RYCAMERA& c = VirtualSplitScreen_GetSlotView(&s, k)->camera;
        // The cull calls take a camera but no view, so the view being drawn is chosen through this
        // global, which is restored at the end.
        ryCurrentView = 1 + k;
        ryViewTable[ryCurrentView].passKind = 0;
        const float kept = k == 0 ? 3.0f : -3.0f;
        // The kept and masked points mirror each other about the eye, so the camera's own limits
        // treat them alike and only the divider can tell them apart.
        const float keptPoint[3] = {eyeX[k] + kept, 2.0f, 0.0f};
        const float maskedPoint[3] = {eyeX[k] - kept, 2.0f, 0.0f};
        EXPECT_EQ(RyViewCullSphere(&c, keptPoint, 0.5f, nullptr), 0u) << "its own side is drawn";
        EXPECT_EQ(RyViewCullSphere(&c, maskedPoint, 0.5f, nullptr), 1u) << "the masked side is culled";
        const float centre[4] = {maskedPoint[0], 2.0f, 0.0f, 0.0f}, half[4] = {0.5f, 0.5f, 0.5f, 0.0f};
        // The two cull calls answer in opposite senses: the sphere test returns 1 for culled, the
        // box test returns 0.
        EXPECT_EQ(RyViewCullBoxPlanes(&c, centre, half, 0.0f), 0u) << "so is a box there, in world space";
    }
    ryCurrentView = savedCurrent;
    std::memcpy(static_cast<void*>(ryViewTable), saved, sizeof saved);
}

} // namespace
