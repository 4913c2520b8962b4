// The guide marker's sparkle on the real emulated device (Mesa): a 128 x 128
// render target made at the marker's first draw, drawn at the marker, its
// callback drawing the sparkle under the sparkle camera; the target pool used
// up leaves the sparkle out, and the level's end gives the target back.
#include "game/characters/CharacterInstance.h"
#include "game/levels/GuideManager.h"
#include "game/levels/GuideMarker.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rydyntarget.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrendertarget.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct SparkleSeen {
    int32_t calls = 0;
    float aspect = 0, nearDist = 0, farDist = 0, eye[3] = {1, 1, 1};
    float phase0 = -1.0f;
};
SparkleSeen gSeen;
int32_t gMarkers = 0;

class GuideMarkerOnTheDevice : public ry::test::DeviceCreateTest {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        savedCamera_ = ryFrameState.currentCamera;
        savedServices_ = gGuideMarkerServices;
        savedPool_ = ryDynTargets;
        std::memset(&ryDynTargets, 0, sizeof ryDynTargets);
        gGuideMarkerServices = GuideMarkerServices{};
        gGuideMarkerServices.drawMarker = [](const float*, float) { ++gMarkers; };
        gGuideMarkerServices.drawSparkle = [](const GuideMarker* m) {
            const RYCAMERA& c = ryFrameState.currentCamera;
            ++gSeen.calls;
            gSeen.aspect = c.aspect;
            gSeen.nearDist = c.nearDist;
            gSeen.farDist = c.farDist;
            std::memcpy(gSeen.eye, c.world + 12, sizeof gSeen.eye);
            gSeen.phase0 = m->sparkle[0];
        };
        gSeen = SparkleSeen{};
        gMarkers = 0;
        std::memcpy(guide_.model, RyMtxIdentity, sizeof guide_.model);
        marker_.visible = 1;
        marker_.alpha = 1.0f;
        marker_.sparkle[0] = 0.25f;
    }
    void TearDown() override
    {
        GuideMarker_Release(&marker_);
        rig_.Stop();
        ryDynTargets = savedPool_;
        gGuideMarkerServices = savedServices_;
        ryFrameState.currentCamera = savedCamera_;
        RYVIEW& v = ryViewTable[0];
        v.updated = 0;
        v.lightCount = 0;
        DeviceCreateTest::TearDown();
    }
    // Two units before the marker, looking down +z.
    static void SetCamera()
    {
        const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1};
        DeviceFrame_SetCamera(eye, 1.5707964f, 0.5f, 200.0f);
    }
    bool Draw()
    {
        return rig_.Frame(
            [&] {
                SetCamera();
                RyGLContextSection section;
                GuideMarker_Draw(&marker_, &guide_);
            },
            false);
    }

    DeviceFrame rig_;
    GuideMarker marker_;
    CharacterInstance guide_;

private:
    RYCAMERA savedCamera_{};
    GuideMarkerServices savedServices_{};
    RyDynTargetPool savedPool_{};
};

TEST_F(GuideMarkerOnTheDevice, TheSparkleIsA128TargetDrawnAtTheMarkerUnderItsOwnCamera)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(0xFF000000u));
    ASSERT_TRUE(Draw());
    EXPECT_EQ(gMarkers, 1);
    RyRenderTarget* target = marker_.sparkleTarget;
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width, kMarkerSparkleSize);
    EXPECT_EQ(target->height, kMarkerSparkleSize);
    ASSERT_NE(target->texture, nullptr);
    EXPECT_EQ(target->callback, GuideMarker_RenderSparkle);
    EXPECT_EQ(target->owner, &marker_);
    EXPECT_EQ(ryDynTargets.count, 1);
    EXPECT_EQ(target->record->used, 1) << "drawn at the marker this frame";
    ASSERT_NE(target->material, nullptr);

    // The view loop's call: the sparkle under the sparkle camera, then the frame's camera again.
    SetCamera();
    target->callback(target->owner);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_FLOAT_EQ(gSeen.aspect, kMarkerSparkleAspect);
    EXPECT_FLOAT_EQ(gSeen.nearDist, kMarkerSparkleNear);
    EXPECT_FLOAT_EQ(gSeen.farDist, kMarkerSparkleFar);
    EXPECT_FLOAT_EQ(gSeen.eye[2], 0.0f);
    EXPECT_FLOAT_EQ(gSeen.phase0, 0.25f);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[14], -2.0f);

    // The next frame keeps the same target; a hidden marker draws neither.
    ASSERT_TRUE(Draw());
    EXPECT_EQ(marker_.sparkleTarget, target);
    marker_.visible = 0;
    Draw();
    EXPECT_EQ(gMarkers, 2);

    GuideMarker_Release(&marker_);
    EXPECT_EQ(marker_.sparkleTarget, nullptr);
    EXPECT_EQ(ryDynTargets.count, 0);
}

TEST_F(GuideMarkerOnTheDevice, WithTheTargetPoolUsedUpTheMarkerIsDrawnWithoutItsSparkle)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(0xFF000000u));
    // Sixteen live records.
    std::vector<RyDynTarget*> taken;
    for (int32_t i = 0; i < RY_DYN_TARGETS; ++i)
        taken.push_back(RyDynTargetAlloc(1, 8, 8));
    ASSERT_NE(taken.back(), nullptr);
    ASSERT_TRUE(Draw());
    EXPECT_EQ(gMarkers, 1);
    EXPECT_EQ(marker_.sparkleTarget, nullptr);
    // Once one is free the next draw takes it.
    RyPooledNodeFree(taken.back());
    taken.pop_back();
    ASSERT_TRUE(Draw());
    EXPECT_NE(marker_.sparkleTarget, nullptr);
    GuideMarker_Release(&marker_);
    for (RyDynTarget* r : taken)
        RyPooledNodeFree(r);
    EXPECT_EQ(ryDynTargets.count, 0);
}

} // namespace
