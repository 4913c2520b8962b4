/*
 * Checks the view and light helpers against the global camera and light state they change. The
 * fixture copies that state before each test and puts it back afterwards, so tests can set cameras
 * and lights freely.
 */
#include "ry2api/ry3d/ryviewhelpers.h"

#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ViewHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCamera_ = ryFrameState.currentCamera;
        savedLights_ = ryCurrentLights;
        savedCopy_ = ryLightSetCopy;
    }
    void TearDown() override
    {
        // RyCameraSet gets a local copy it may write to, and going through it rather than
        // assigning currentCamera also renews what it derives from the camera.
        RYCAMERA back = savedCamera_;
        RyCameraSet(&ryFrameState, &back, 0);
        ryCurrentLights = savedLights_;
        ryLightSetCopy = savedCopy_;
    }
    // A camera with no rotation at the given position. The identity is copied in first because a
    // zeroed world matrix would have no axes; elements 12 to 14 then take the translation.
    static RYCAMERA At(float x, float y, float z)
    {
        RYCAMERA c{};
        std::memcpy(c.world, RyMtxIdentity, sizeof c.world);
        c.world[12] = x, c.world[13] = y, c.world[14] = z;
        c.fov = 0.75f;
        c.aspect = 0.75f;
        c.nearDist = 0.1f;
        c.farDist = 100.0f;
        return c;
    }
    RYCAMERA savedCamera_{};
    RyCurrentLights savedLights_{};
    RyLightSetCopy savedCopy_{};
};

TEST_F(ViewHelpers, AViewIsAppliedOverTheSavedOneAndTheSavedOneComesBack)
{
    RYCAMERA frame = At(1.0f, 2.0f, 3.0f);
    RyCameraSet(&ryFrameState, &frame, 0);
    // Differs from frame in all three coordinates, so a mix-up of the two cameras shows.
    const RYCAMERA portrait = At(0.0f, 0.36f, -0.35f);
    RYCAMERA saved{};
    RyViewSaveApply(&portrait, &saved);
    EXPECT_FLOAT_EQ(saved.world[12], 1.0f);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[13], 0.36f);
    RyViewRestore(&saved);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[14], 3.0f);
    RyViewSaveApply(nullptr, &saved); // only saves
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[14], 3.0f);
    RyViewRestore(nullptr);
}

TEST_F(ViewHelpers, ALightRigIsNormalisedScaledAndMadeCurrent)
{
    RyLightRig rig;
    // One direction to shorten (length 2), one close to unit length, and one of zero.
    const float directions[3][3] = {{-2.0f, 0.0f, 0.0f}, {0.0f, 0.7071f, 0.7071f}, {0.0f, 0.0f, 0.0f}};
    const float colours[3][3] = {{0.8f, 0.6f, 0.6f}, {0.7f, 0.7f, 0.7f}, {0.5f, 0.5f, 1.0f}};
    std::memcpy(rig.directions, directions, sizeof directions);
    std::memcpy(rig.colours, colours, sizeof colours);
    rig.ambient[0] = rig.ambient[1] = rig.ambient[2] = 1.0f;
    rig.scale = 0.5f;
    EXPECT_EQ(RyLightSetup(&rig), 1);
    EXPECT_FLOAT_EQ(ryLightSetCopy.ambient[0], 0.5f);
    EXPECT_FLOAT_EQ(ryLightSetCopy.directions[0][0], -1.0f);
    EXPECT_NEAR(ryLightSetCopy.directions[1][1], 0.7071068f, 1e-5f);
    EXPECT_FLOAT_EQ(ryLightSetCopy.colours[0][0], 0.4f);
    // The scale alone would give 1.0 * 0.5 = 0.5 here; 0 shows that the zero direction decides.
    EXPECT_FLOAT_EQ(ryLightSetCopy.colours[2][2], 0.0f) << "a light without a direction stays dark";
    EXPECT_EQ(RyLightSetup(nullptr), 0);
}

} // namespace
