#include "ry2api/ry3d/rycamerapool.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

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
    struct Case {
        int32_t setting;
        float aspect;
        float expected;
    } cases[] = {{1, 0.0f, 0.5625f}, {2, 0.0f, 0.625f}, {0, 0.0f, 0.75f}, {7, 0.0f, 0.75f}, {1, 0.8f, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ryFrameState.aspectMode = c.setting;
        RYCAMERA camera = TestCamera(c.aspect);
        RyCameraSet(&ryFrameState, &camera, 0);
        EXPECT_EQ(camera.aspect, c.expected);
        EXPECT_EQ(ryFrameState.currentCamera.aspect, c.expected);
    }
    ryFrameState.screenRatio = 2.0f;
    ryFrameState.aspectMode = 3;
    RYCAMERA camera = TestCamera(0.0f);
    RyCameraSet(&ryFrameState, &camera, 0);
    EXPECT_EQ(camera.aspect, 0.5f);
    ryFrameState.screenRatio = 4.0f / 3.0f;
}

TEST_F(CameraSetTest, EverySetPublishesTheViewAndCountsAChange)
{
    RYCAMERA camera = TestCamera(0.75f);
    RyCameraSet(&ryFrameState, &camera, 0);
    RyCameraSet(&ryFrameState, &camera, 1);
    EXPECT_EQ(ryRenderState.serial, 2u);
    EXPECT_EQ(ryRenderState.counters[RY_RS_CAMERA], 2u);
    EXPECT_EQ(std::memcmp(ryRenderState.view, camera.view, sizeof camera.view), 0);
    EXPECT_EQ(ryRenderState.projection[0], camera.projection[0]);
    EXPECT_EQ(ryRenderState.projection[6], camera.projection[14]);
}

} // namespace
