/*
 * Drives RyCameraSet, RyViewAddLight, RyViewSetCamera and Ry2DCameraSet against the engine's real
 * globals and checks what they leave in the camera record, the frame state, the render state, the
 * view table and the lighting state. The tests share those globals, so whatever a test changes
 * outside the fixture's care it puts back itself before it ends. The checks on serials and
 * counters rely on the render state being zeroed before each test. Local lights, views and
 * occluder sets stand in the global tables only while their test runs.
 */
#include "ry2api/ry3d/rycamerapool.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryoccluder.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryframe.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds an unrotated camera whose translation sits in world[12] to world[14], so its eye is at z
// = -5; the view test looks for that value in view.eye[2].
RYCAMERA TestCamera(float aspect)
{
    RYCAMERA c{};
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    std::memcpy(c.world, world, sizeof world);
    c.fov = 1.0f;
    c.aspect = aspect;
    c.nearDist = 0.5f;
    c.farDist = 100.0f;
    return c;
}

// SetUp zeroes the render state so that counters can be compared with absolute values, such as 2
// after two sets. Only the aspect mode is saved and restored here; a test that changes
// screenRatio, settings, lights or views must undo that on its own.
class CameraSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = ryFrameState.aspectMode;
        std::memset(&ryRenderState, 0, sizeof ryRenderState);
    }
    void TearDown() override { ryFrameState.aspectMode = saved_; }
    int32_t saved_ = 0;
};

TEST_F(CameraSetTest, ZeroAspectTakesTheSettingsDefaultInTheRecordAndTheCurrentCamera)
{
    // Aspects are height / width: setting 1 gives 9 / 16 = 0.5625 and setting 2 gives 10 / 16 =
    // 0.625, while 0 and the unlisted 7 both fall to 3 / 4 = 0.75. The last case shows that a
    // non-zero aspect of 0.8 wins over the setting.
    struct Case {
        int32_t setting;
        float aspect;
        float expected;
    } cases[] = {{1, 0.0f, 0.5625f}, {2, 0.0f, 0.625f}, {0, 0.0f, 0.75f}, {7, 0.0f, 0.75f}, {1, 0.8f, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ryFrameState.aspectMode = c.setting;
        // A fresh camera is needed for each case because RyCameraSet writes the default into the
        // record; a reused one would no longer have aspect 0 and would keep the first case's
        // value.
        RYCAMERA camera = TestCamera(c.aspect);
        RyCameraSet(&ryFrameState, &camera, 0);
        EXPECT_EQ(camera.aspect, c.expected);
        EXPECT_EQ(ryFrameState.currentCamera.aspect, c.expected);
    }
    // Setting 3 takes the configured ratio, which is width / height, so 2.0 becomes an aspect of 1
    // / 2 = 0.5.
    ryFrameState.screenRatio = 2.0f;
    ryFrameState.aspectMode = 3;
    RYCAMERA camera = TestCamera(0.0f);
    RyCameraSet(&ryFrameState, &camera, 0);
    EXPECT_EQ(camera.aspect, 0.5f);
    // TearDown does not cover the ratio, so it is set to 4:3 here for the tests that follow.
    ryFrameState.screenRatio = 4.0f / 3.0f;
}

TEST_F(CameraSetTest, EverySetPublishesTheViewAndCountsAChange)
{
    // The same camera set twice is published twice (the highlight refresh
    // counts as a light change of its own).
    RYCAMERA camera = TestCamera(0.75f);
    RyCameraSet(&ryFrameState, &camera, 0);
    const uint32_t first = ryRenderState.serial;
    RyCameraSet(&ryFrameState, &camera, 1);
    EXPECT_GT(first, 0u);
    // The serial started at 0, so a second set that adds as much as the first must land on exactly
    // twice the first value, even though it passes keepFrustum = 1. The camera's own counter goes
    // up by one per set.
    EXPECT_EQ(ryRenderState.serial, 2 * first);
    EXPECT_EQ(ryRenderState.counters[RY_RS_CAMERA], 2u);
    EXPECT_EQ(std::memcmp(ryRenderState.view, camera.view, sizeof camera.view), 0);
    EXPECT_EQ(ryRenderState.projection[0], camera.projection[0]);
    // The render state holds eight projection elements, not the whole matrix, so the indices
    // differ: matrix element 14 is found in slot 6.
    EXPECT_EQ(ryRenderState.projection[6], camera.projection[14]);
}

} // namespace

namespace {

// The global lights a camera lists into the current view, once each, and the
// camera it hands the view; a view with its own pass kind takes neither.
TEST_F(CameraSetTest, CurrentViewTakesTheGlobalLightsAndTheCameraOnce)
{
    RyViewInit();
    const int32_t savedView = ryCurrentView, savedSelected = rySelectedView;
    // The current and the selected view must differ, since RyViewAddLight refuses the selected
    // view and nothing would be listed.
    ryCurrentView = 1;
    rySelectedView = 0;
    RyDynamicLight on, off, skipped, dark;
    // All four lights start out fit for listing; three of them are then spoiled in one way each,
    // so a light count of 1 shows that each of those conditions keeps a light out.
    for (RyDynamicLight* l : {&on, &off, &skipped, &dark}) {
        l->type = 1;
        l->range = 10.0f;
        l->colour[0] = l->colour[1] = l->colour[2] = 1.0f;
        l->diffuseIntensity = 1.0f;
        l->enabled = 1;
    }
    off.enabled = 0;
    skipped.flagB = 1;
    dark.diffuseIntensity = dark.specularIntensity = dark.ambientIntensity = 0.0f;
    ryGlobalLights[0] = &on;
    ryGlobalLights[3] = &off;
    ryGlobalLights[5] = &skipped;
    ryGlobalLights[7] = &dark;
    ryGlobalLights[9] = &on; // a light in two slots is listed once

    struct Case {
        const char* name;
        int32_t passKind;
        int32_t lights;
        uint8_t updated;
    } const cases[] = {{"plain view", 0, 1, 1}, {"view with its own lighting", 3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RYVIEW& view = ryViewTable[1];
        view.passKind = c.passKind;
        view.lightCount = view.lightCountCopy = 0;
        view.lights[0] = nullptr;
        view.updated = 0;
        // The light's mark for view 1 has to be cleared with the view. Left over from the first
        // case, it could keep the light out of the second, and the expected count of 0 would prove
        // nothing about the pass kind.
        on.listed[1] = 0;
        RYCAMERA camera = TestCamera(0.75f);
        RyCameraSet(&ryFrameState, &camera, 0);
        EXPECT_EQ(view.lightCount, c.lights);
        EXPECT_EQ(view.lightCountCopy, c.lights);
        EXPECT_EQ(view.updated, c.updated);
        if (c.lights) {
            EXPECT_EQ(view.lights[0], &on);
            EXPECT_EQ(view.eye[2], -5.0f);
            EXPECT_EQ(std::memcmp(view.view, camera.view, sizeof view.view), 0);
            // A second camera in the same frame neither lists again nor replaces the first.
            RYCAMERA other = TestCamera(0.75f);
            // Had this camera been taken, the eye would be at z = 7; it stays at -5 because the
            // view's updated byte is already set.
            other.world[14] = 7.0f;
            RyCameraSet(&ryFrameState, &other, 0);
            EXPECT_EQ(view.lightCount, 1);
            EXPECT_EQ(view.eye[2], -5.0f);
        }
    }
    // The selected view is never given lights.
    EXPECT_EQ(RyViewAddLight(&ryViewTable[0], &on), 0);
    EXPECT_EQ(RyViewAddLight(&ryViewTable[2], nullptr), 0);

    // The slots point at lights on this test's stack, and the view's list holds one of them too.
    // Both must be emptied before returning, or a later RyCameraSet would read dead objects.
    for (RyDynamicLight*& slot : ryGlobalLights)
        slot = nullptr;
    ryViewTable[1] = RYVIEW{};
    ryCurrentView = savedView;
    rySelectedView = savedSelected;
}

// The prepared byte is set to 1 before each camera change. It drops to 0 only with both enable
// bytes set; with either one alone the set keeps its projection.
TEST_F(CameraSetTest, OcclusionSetIsProjectedAgainOnlyWhileOcclusionIsOn)
{
    RyOccluderSet set{};
    RyOccluderSet* const saved = RyOccluderTested;
    RyOccluderTested = &set;
    const struct {
        uint8_t a, b, prepared;
    } cases[] = {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    for (const auto& c : cases) {
        ryOcclusionEnabled[0] = c.a;
        ryOcclusionEnabled[1] = c.b;
        set.prepared = 1;
        RYCAMERA camera = TestCamera(0.75f);
        RyCameraSet(&ryFrameState, &camera, 0);
        EXPECT_EQ(set.prepared, c.prepared) << int(c.a) << int(c.b);
    }
    ryOcclusionEnabled[0] = ryOcclusionEnabled[1] = 0;
    RyOccluderTested = saved;
}

} // namespace

namespace {

TEST_F(CameraSetTest, TheOverlayCameraPublishesTheIdentityAndCountsAChange)
{
    // A 3-D camera goes first, so that the identity checked below must have replaced another view.
    RYCAMERA camera = TestCamera(0.75f);
    RyCameraSet(&ryFrameState, &camera, 0);
    const uint32_t serial = ryRenderState.serial;
    const uint16_t cameraSerial = ryRenderState.counters[RY_RS_CAMERA];
    Ry2DCameraSet();
    EXPECT_EQ(ryRenderState.serial, serial + 1);
    // The counter has 16 bits, and the cast makes the expected value wrap the same way, from 65535
    // to 0.
    EXPECT_EQ(ryRenderState.counters[RY_RS_CAMERA], uint16_t(cameraSerial + 1));
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, hence the test for multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ryRenderState.view[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    const float elements[8] = {1, 1, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ryRenderState.projection[i], elements[i]) << i;
}

} // namespace

#include "ry2api/ry3d/rylighting.h"
#include "ry2api/rycore/rysettings.h"

namespace {

// Every camera change marks the view's lighting for rebuilding.
TEST_F(CameraSetTest, EverySetMarksTheViewLightingChanged)
{
    // Starts from a state other than the expected one, so the checks can pass only if RyCameraSet
    // writes to it.
    ryLightingState = RyLightingState{0, 7};
    RYCAMERA camera = TestCamera(0.75f);
    RyCameraSet(&ryFrameState, &camera, 1);
    EXPECT_EQ(ryLightingState.viewChange, 1u);
    EXPECT_EQ(ryLightingState.secondControl, 0u);
    ryLightingState = RyLightingState{};
}

// The summary bytes say what the listed lights ask of the view's passes: a
// light of view class 0 or 1, a shadow caster (shadows on, light and shadows
// or shadows only), and one under split shadow maps.
TEST_F(CameraSetTest, TheViewsLightSummaryFollowsItsListedLights)
{
    RyViewInit();
    const RySettings saved = RyEngineSettings;
    // For example {1, 2, 1, 2}: class 1 sets byte 1, shadow mode 2 with shadows on sets byte 2,
    // and method 2 adds byte 3. Method 1 leaves byte 3 at 0, shadow mode 3 casts nothing, and
    // class 4 sets neither class byte yet still counts as a caster.
    struct Case {
        int32_t viewClass, shadowMode;
        uint8_t shadows;
        int32_t method;
        uint8_t summary[4];
    } cases[] = {
        {0, 0, 1, 2, {1, 0, 0, 0}}, {1, 0, 1, 2, {0, 1, 0, 0}}, {1, 1, 1, 1, {0, 1, 1, 0}},
        {1, 2, 1, 2, {0, 1, 1, 1}}, {1, 3, 1, 2, {0, 1, 0, 0}}, {1, 1, 0, 2, {0, 1, 0, 0}},
        {4, 1, 1, 2, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewClass << " " << c.shadowMode << " " << int(c.shadows) << " "
                                        << c.method);
        RyEngineSettings.shadowsEnabled = c.shadows;
        RyEngineSettings.shadowMethod = c.method;
        RyDynamicLight light;
        light.viewClass = c.viewClass;
        light.shadowMode = c.shadowMode;
        // A local zeroed view with the light put in by hand reaches RyViewSetCamera directly,
        // without the global slots or the current view having a say.
        RYVIEW view{};
        view.lights[0] = &light;
        view.lightCount = 1;
        RYCAMERA camera = TestCamera(0.75f);
        RyViewSetCamera(&view, &camera);
        EXPECT_EQ(view.lightsDone, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(view.lightSummary[i], c.summary[i]) << i;
    }
    RyEngineSettings = saved;
}

} // namespace
