// The still screen on the real emulated device: a frame is copied into the
// still's texture by the render core, a covering fade drawn over the still
// reads back its own colour, and once it has uncovered the still's pixels
// show again although the frame behind them has changed.
#include "game/transitions/Fade.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"
#include "game/transitions/StillScreenCapture.h"
#include "game/app/NeighbourSteps.h"

#include "gameapi/framework/DeviceFrame_test.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class StillScreenOnTheDevice : public ry::test::DeviceCreateTest {
protected:
    void TearDown() override
    {
        ScreenFade_ClearCurrent();
        gScreenFadeTable = ScreenFadeTable{};
        StillScreen_ReleaseTexture();
        gStillScreen = savedStill_;
        gFreezeFade = savedFreeze_;
        FrameFx_Materials() = savedMaterials_;
        ryCurrentView = savedView_;
        rig_.Stop();
        DeviceCreateTest::TearDown();
    }
    // The average of each channel over the presented frame.
    struct Colour {
        uint32_t r = 0, g = 0, b = 0;
    };
    Colour Frame(bool drawStill)
    {
        const bool framed = rig_.Frame(
            [&] {
                RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
                Ry2DCameraSet();
                if (drawStill)
                    StillScreen_DrawFullView(0);
                if (gScreenFadeCurrent)
                    gScreenFadeCurrent->Render();
                // The game's render at the end of the world's pass.
                PlayFrame_EndOfPass();
            },
            true);
        EXPECT_TRUE(framed);
        Colour c;
        if (ry::test::g_presented.empty())
            return c;
        uint64_t r = 0, g = 0, b = 0;
        for (uint32_t p : ry::test::g_presented)
            r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF;
        const uint64_t n = ry::test::g_presented.size();
        c.r = uint32_t(r / n), c.g = uint32_t(g / n), c.b = uint32_t(b / n);
        return c;
    }

    DeviceFrame rig_;
    StillScreenState savedStill_ = gStillScreen;
    float savedFreeze_ = gFreezeFade;
    FrameFxMaterials savedMaterials_ = FrameFx_Materials();
    int32_t savedView_ = ryCurrentView;
};

TEST_F(StillScreenOnTheDevice, ACapturedFrameShowsUnderAndAfterACoveringFade)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kRed));
    gStillScreen = StillScreenState{};
    StillScreen_Create();
    FrameFx_Materials() = FrameFxMaterials{};
    FrameFx_CreateOverlayMaterials();
    ScreenFade_RegisterKinds(&gScreenFadeTable);
    ryCurrentView = 0;

    // The red frame is copied into the still, which both materials show;
    // the freeze fade starts again over it.
    StillScreen_Request(1);
    gFreezeFade = 0.7f;
    const Colour red = Frame(false);
    EXPECT_EQ(red.r, 255u);
    ASSERT_EQ(gStillScreen.ready, 1);
    EXPECT_EQ(StillScreen_IsRequested(), 0);
    EXPECT_EQ(gFreezeFade, 0.0f);
    EXPECT_EQ(StillScreen_IsShowing(), 0) << "ready but not shown";
    ASSERT_GT(gStillScreen.texture, 0);
    EXPECT_EQ(gStillScreen.materialA->textureId, gStillScreen.texture);
    EXPECT_EQ(gStillScreen.materialB->textureId, gStillScreen.texture);
    EXPECT_EQ(RyMtlTextureMode(*gStillScreen.materialA), 2u);

    // The world behind is blue now; the still over it is the red frame as
    // captured: it is drawn with the grey 0x80, full intensity on the
    // vertex-colour scale.
    ryRenderContexts[0].clearColour = kBlue;
    const Colour still = Frame(true);
    EXPECT_NEAR(double(still.r), 255.0, 2.0) << still.r << " " << still.g << " " << still.b;
    EXPECT_EQ(still.g + still.b, 0u);

    // A covering fade at level 1.0 reads back its own colour: black.
    ScreenFade_StartKind(0, 2, 1.0f);
    const Colour covered = Frame(true);
    EXPECT_EQ(covered.r + covered.g + covered.b, 0u);

    // Uncovered again: the still's pixels.
    ScreenFade_SetLevel(&gScreenFadeTable, 0.0f);
    ScreenFade_ClearCurrent();
    const Colour after = Frame(true);
    EXPECT_NEAR(double(after.r), 255.0, 2.0);
    EXPECT_EQ(after.g + after.b, 0u);
}

} // namespace
