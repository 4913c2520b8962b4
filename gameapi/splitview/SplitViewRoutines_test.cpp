/*
 * Checks the split routines on a ready-made record with two views, and the locator look-up on a
 * small model built by hand. The split tests change a few fields of the record and read the
 * outcome from the return value, the record itself or the global gSplitViewRegions. The split line
 * is global too, so the test that moves it puts the old one back.
 */
#include "gameapi/splitview/SplitViewRoutines.h"

#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/TwoPlayerSplitTestSupport_test.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryanimjoints.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The main camera sees inMain only, the second view sees inSecond only and the first view sees
// neither, so a result tells which camera was asked.
struct SplitCull : SideBySideViews {
    const float inMain[3] = {0, 0, 10};
    const float inSecond[3] = {500, 0, 10};
};

TEST_F(SplitCull, OneActivePlayerOrTheSplitPhaseTestsTheMainView)
{
    s->activeSlots = 1;
    EXPECT_EQ(SplitView_CullSphere(s.get(), inMain, 1.0f, nullptr, -1), 0);
    EXPECT_EQ(SplitView_CullSphere(s.get(), inSecond, 1.0f, nullptr, -1), 1);
    s->activeSlots = 2;
    s->transitionState = kSplitStateSplitting;
    // Player 1's own view would see inSecond and not inMain; the opposite results show that the
    // player is ignored in this phase.
    EXPECT_EQ(SplitView_CullSphere(s.get(), inMain, 1.0f, nullptr, 1), 0);
    EXPECT_EQ(SplitView_CullSphere(s.get(), inSecond, 1.0f, nullptr, 1), 1);
    // Neither view shares the screen: the main view again.
    s->transitionState = 0;
    s->views[0].splitWeight = s->views[1].splitWeight = 0.0f;
    EXPECT_EQ(SplitView_CullSphere(s.get(), inMain, 1.0f, nullptr, -1), 0);
    EXPECT_EQ(SplitView_CullSphere(nullptr, inMain, 1.0f, nullptr, -1), 0);
}

TEST_F(SplitCull, SplitViewsAreTestedPerPlayerOrAll)
{
    EXPECT_EQ(SplitView_CullSphere(s.get(), inSecond, 1.0f, nullptr, -1), 0) << "seen by either view";
    // Culled although the main camera sees it: that camera has no say once the views share the
    // screen.
    EXPECT_EQ(SplitView_CullSphere(s.get(), inMain, 1.0f, nullptr, -1), 1);
    EXPECT_EQ(SplitView_CullSphere(s.get(), inSecond, 1.0f, nullptr, 1), 0);
    EXPECT_EQ(SplitView_CullSphere(s.get(), inSecond, 1.0f, nullptr, 0), 1);
    EXPECT_EQ(SplitView_CullSphere(s.get(), inSecond, 1.0f, nullptr, 5), 1) << "no slot serves player 5";
    s->slots[1].view = 3; // past the view count: skipped
    EXPECT_EQ(SplitView_CullSphere(s.get(), inSecond, 1.0f, nullptr, -1), 1);
}

TEST_F(SplitCull, TheRadiusIsDoubled)
{
    // Behind the main camera's near plane by 1.5: a radius of 1 reaches it twice over.
    const float behind[3] = {0, 0, -0.5f};
    s->activeSlots = 1;
    EXPECT_EQ(SplitView_CullSphere(s.get(), behind, 1.0f, nullptr, -1), 0);
    // 0.2 doubles to 0.4, short of the 1.5 to the near plane, where 1 doubles to 2 and reaches it.
    EXPECT_EQ(SplitView_CullSphere(s.get(), behind, 0.2f, nullptr, -1), 1);
}

TEST_F(SplitCull, ThePlacementStoresTheScreenDistanceAndTheViewTargets)
{
    const float a[3] = {-1, 0, 10}, b[3] = {1, 0, 10};
    SplitView_PlaceSplit(s.get(), 0.016f, a, b);
    // Two units apart at a depth of 10 come out as 2 / 10 = 0.2 on the screen.
    EXPECT_NEAR(s->separation, 0.2f, 1e-4);
    EXPECT_EQ(s->views[0].target[0], -1.0f);
    EXPECT_EQ(s->views[1].target[0], 1.0f);
    EXPECT_EQ(s->views[1].target[3], 1.0f);
    s->activeSlots = 1;
    // A marker value: with one active slot the call returns before it stores a distance.
    s->separation = 7.0f;
    SplitView_PlaceSplit(s.get(), 0.016f, a, b);
    EXPECT_EQ(s->separation, 7.0f);
    EXPECT_EQ(SplitView_SplitAngle(0.0f), 16384);
    EXPECT_NEAR(SplitView_SplitAngle(0.5f), 16384 - std::asin(0.5) * 10430.378, 2.0);
}

// The shoelace formula, which needs the corners in order around the region. The absolute value
// makes the direction of travel immaterial, and an empty region gives 0.
float Area(const SplitViewRegion& r)
{
    float a = 0.0f;
    for (int32_t i = 0; i < r.count; ++i) {
        const float* p = r.points[i];
        const float* q = r.points[(i + 1) % r.count];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(a) * 0.5f;
}

TEST_F(SplitCull, TheSplitLineCutsTheScreenIntoTheTwoViewsRegions)
{
    // No ASSERT stands between here and the restore at the end: a failing one would return early
    // and leave the moved line to later tests.
    SplitLine saved = gSplitScreenSteps.line;
    SplitLine& line = gSplitScreenSteps.line;
    line.ends[0][0] = 0.25f, line.ends[0][1] = 0.0f;
    line.ends[1][0] = 0.75f, line.ends[1][1] = 1.0f;
    s->views[0].sideNormal[0] = -1.0f; // the left of the line
    s->views[0].sideNormal[1] = 0.5f;
    // The normal taken from the line is (-1, 0.5). The anchor's distance along it is -0.65 + 0.25
    // = -0.4, so it is turned round to (1, -0.5) and the view keeps the right.
    s->views[1].drawnPoint[0] = 0.9f;  // no normal: the anchor's side
    s->views[1].drawnPoint[1] = 0.5f;
    s->lineClipped = 1;
    SplitView_SetRegions(s.get());
    const SplitViewRegion& left = gSplitViewRegions[0];
    const SplitViewRegion& right = gSplitViewRegions[1];
    EXPECT_EQ(left.mode, 1);
    EXPECT_EQ(left.count, 4);
    EXPECT_NEAR(Area(left), 0.5f, 1e-5);
    EXPECT_NEAR(Area(right), 0.5f, 1e-5);
    EXPECT_NEAR(left.corner[2], 0.75f, 1e-5);
    EXPECT_NEAR(right.corner[0], 0.25f, 1e-5);

    // A corner cut off: a triangle for one view, a pentagon for the other.
    line.ends[0][0] = 0.5f, line.ends[0][1] = 0.0f;
    line.ends[1][0] = 1.0f, line.ends[1][1] = 0.5f;
    // This normal keeps the corner (1, 0), a triangle with two sides of 0.5: 0.5 * 0.5 / 2 =
    // 0.125. The other view's anchor now measures +0.05, so its normal is not turned.
    s->views[0].sideNormal[0] = 1.0f, s->views[0].sideNormal[1] = -1.0f;
    EXPECT_EQ(SplitView_ClipRegion(s.get(), 0), 3);
    EXPECT_NEAR(Area(gSplitViewRegions[0]), 0.125f, 1e-5);
    EXPECT_EQ(SplitView_ClipRegion(s.get(), 1), 5);
    EXPECT_NEAR(Area(gSplitViewRegions[1]), 0.875f, 1e-5);

    // Whole: the first slot's view takes the screen, the other none.
    s->lineClipped = 0;
    s->views[0].matrix[0] = 5.0f;
    SplitView_SetRegions(s.get());
    EXPECT_EQ(gSplitViewRegions[0].mode, 4);
    EXPECT_EQ(gSplitViewRegions[0].corner[2], 1.0f);
    EXPECT_EQ(s->views[0].matrix[0], 1.0f);
    EXPECT_EQ(gSplitViewRegions[1].mode, 0);
    // With no view in the first slot, the second slot's view takes the whole screen.
    s->slots[0].view = -1;
    SplitView_SetRegions(s.get());
    EXPECT_EQ(gSplitViewRegions[1].mode, 4);
    line = saved;
}

struct Locators : ::testing::Test {
    void SetUp() override
    {
        for (int i = 0; i < 16; ++i) {
            loc[0].local[i] = loc[1].local[i] = (i % 5 == 0) ? 1.0f : 0.0f;
            joints[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        }
        loc[0].parent = 255;
        loc[1].parent = 0;
        loc[1].local[12] = 2.0f;
        joints[13] = 3.0f; // the joint stands 3 up
        model.locators = loc;
        model.locatorCount = 2;
        model.indexMap = map;
        model.mapSize = 2;
        object.resourceState = kModelResourceLoaded;
        object.model = &model;
        object.joints = joints;
        object.jointCount = 1;
        // A filler that none of the expected matrices holds, so any write to out shows.
        for (float& v : out)
            v = -7.0f;
    }
    RyJointLocator loc[2]{};
    // Swaps the two numbers, so an index used directly as a locator number would pick the wrong
    // one.
    uint8_t map[2] = {1, 0};
    float joints[16];
    AnimatedModel model;
    AnimatedObject object;
    float out[16];
};

TEST_F(Locators, TheMappedLocatorTimesItsJoint)
{
    ASSERT_EQ(SceneObject_GetJointMatrix(&object, 0, out), 1);
    EXPECT_EQ(out[12], 2.0f);
    EXPECT_EQ(out[13], 3.0f);
    EXPECT_EQ(out[0], 1.0f);
}

TEST_F(Locators, AnIndexPastTheMapOrAMissingPieceLeavesTheMatrix)
{
    EXPECT_EQ(SceneObject_GetJointMatrix(&object, 2, out), 0);
    EXPECT_EQ(SceneObject_GetJointMatrix(&object, -1, out), 0);
    object.joints = nullptr;
    EXPECT_EQ(SceneObject_GetJointMatrix(&object, 0, out), 0);
    // Put back so that the resource state alone makes the next call fail.
    object.joints = joints;
    object.resourceState = 1;
    EXPECT_EQ(SceneObject_GetJointMatrix(&object, 0, out), 0);
    for (float v : out)
        EXPECT_EQ(v, -7.0f);
}

TEST_F(Locators, AVariantReplacesTheModelAndAMissingOneKeepsIt)
{
    AnimatedModel variant;
    uint8_t one[1] = {0};
    variant.locators = loc;
    variant.locatorCount = 2;
    variant.indexMap = one;
    variant.mapSize = 1;
    const AnimatedModel* variants[2] = {&variant, nullptr};
    model.variants = variants;
    model.variantCount = 2;
    object.variant = 0;
    EXPECT_EQ(SceneObject_GetJointMatrix(&object, 1, out), 0) << "the variant's map has one entry";
    ASSERT_EQ(SceneObject_GetJointMatrix(&object, 0, out), 1);
    // The variant's map leads to locator 0; the base model's would lead to locator 1 and give 2.0.
    EXPECT_EQ(out[12], 0.0f);
    object.variant = 1;
    // Index 1 lies past the variant's map, so success here shows that the base model is in use.
    ASSERT_EQ(SceneObject_GetJointMatrix(&object, 1, out), 1);
    EXPECT_EQ(out[12], 0.0f);
}

} // namespace
