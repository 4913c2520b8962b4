// A split-view ellipse drawn on the real emulated device through the 2-D
// batches: inside the ellipse on the centre's side of the divider the view's
// fill shows, beyond the divider and outside the rim the frame stays clear.
#include "gameapi/splitview/SplitViewShapes.h"

#include "gameapi/framework/DeviceFrame_test.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

class SplitViewOnTheDevice : public ry::test::DeviceCreateTest {
protected:
    void TearDown() override
    {
        gSplitViewFrame = savedFrame_;
        ryFrameState.aspectMode = savedAspect_;
        rig_.Stop();
        DeviceCreateTest::TearDown();
    }
    DeviceFrame rig_;
    SplitViewFrame savedFrame_ = gSplitViewFrame;
    int32_t savedAspect_ = ryFrameState.aspectMode;
};

TEST_F(SplitViewOnTheDevice, TheEllipseShowsOnTheCentresSideOfTheDividerOnly)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kBlack));
    ryFrameState.aspectMode = 1; // 16:9: the ellipse is narrower in x
    gSplitViewFrame = SplitViewFrame{};
    // The divider: x = 0.2 across the screen (L0 = R + 4 (A - R), direction 4 (B - A)).
    const float a[3] = {0.05f, -0.25f, 0.0f}, b[3] = {0.05f, 0.25f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        gSplitViewFrame.dividerA[i] = a[i];
        gSplitViewFrame.dividerB[i] = b[i];
    }
    SplitViewRecord view{};
    view.active = 1;
    view.shape = 0;
    view.size[0] = view.size[1] = 1.0f;
    view.texture[0] = view.texture[1] = 1.0f;

    // Clip-space coordinates (mode 1) under the full viewport and the screen camera.
    ASSERT_TRUE(rig_.Frame(
        [&] {
            RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
            Ry2DCameraSet();
            RyPrim2DModePush(1, 0);
            SplitView_Draw(&view, 0);
            RyPrim2DModePop(0);
        },
        true));
    ASSERT_EQ(ry::test::g_presented.size(), 64u * 64u);

    const float hw = 0.5f / (16.0f / 9.0f), hh = 0.5f;
    int kept = 0, keptMissing = 0, cutDrawn = 0, outsideDrawn = 0;
    for (int py = 0; py < 64; ++py)
        for (int px = 0; px < 64; ++px) {
            const float x = (float(px) + 0.5f) / 32.0f - 1.0f, y = 1.0f - (float(py) + 0.5f) / 32.0f;
            const float rim = (x / hw) * (x / hw) + (y / hh) * (y / hh);
            const bool lit = (ry::test::PresentedAt(px, py) & 0xFFFFFFu) != 0;
            if (rim < 0.8f && x < 0.15f) {
                ++kept;
                keptMissing += !lit;
            } else if (rim < 0.8f && x > 0.25f) {
                cutDrawn += lit;
            } else if (rim > 1.2f) {
                outsideDrawn += lit;
            }
        }
    EXPECT_GT(kept, 100);
    EXPECT_EQ(keptMissing, 0) << "inside the rim on the centre's side";
    EXPECT_EQ(cutDrawn, 0) << "beyond the divider";
    EXPECT_EQ(outsideDrawn, 0) << "outside the rim";
    // The view's grey (128: halved for the untextured default material, doubled by its shader).
    EXPECT_EQ(ry::test::PresentedAt(28, 32) & 0xFFFFFFu, 0x808080u);
}

} // namespace
