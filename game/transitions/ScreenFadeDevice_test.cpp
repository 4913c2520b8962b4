// A covering fade drawn over a white frame on the real emulated device: the
// overlay materials the permanent load makes, the transition's own draw
// through the 2-D primitives, the full viewport and screen camera of the HUD
// stage, one frame presented and read back.
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"

#include "gameapi/framework/DeviceFrame_test.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class ScreenFadeOnTheDevice : public ry::test::DeviceCreateTest {
protected:
    void TearDown() override
    {
        ScreenFade_ClearCurrent();
        gScreenFadeTable = ScreenFadeTable{};
        FrameFx_Materials() = savedMaterials_;
        rig_.Stop();
        DeviceCreateTest::TearDown();
    }
    // The darkest and brightest channel of one frame drawn with the current
    // transition over the white background.
    struct Range {
        uint32_t least = 255, most = 0;
    };
    Range Frame()
    {
        Range r;
        const bool framed = rig_.Frame(
            [&] {
                RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
                Ry2DCameraSet();
                if (gScreenFadeCurrent)
                    gScreenFadeCurrent->Render();
            },
            true);
        EXPECT_TRUE(framed) << "one scene recorded";
        EXPECT_FALSE(ry::test::g_presented.empty());
        for (uint32_t c : ry::test::g_presented)
            for (uint32_t channel : {(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu}) {
                r.least = std::min(r.least, channel);
                r.most = std::max(r.most, channel);
            }
        return r;
    }

    DeviceFrame rig_;
    FrameFxMaterials savedMaterials_ = FrameFx_Materials();
};

TEST_F(ScreenFadeOnTheDevice, ACoveringFadeDarkensTheWholeWhiteFrameEvenly)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kWhite));
    FrameFx_Materials() = FrameFxMaterials{};
    FrameFx_CreateOverlayMaterials();
    RYMTL* fade = FrameFx_Materials().fade;
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ((fade->stateA >> 20) & 3u, 2u) << "the overlay keeps creation's no-culling";
    ScreenFade_RegisterKinds(&gScreenFadeTable);

    const Range clear = Frame();
    EXPECT_EQ(clear.least, 255u) << "no transition: the white frame";

    ScreenFade_StartKind(0, 2, 1.0f); // the plain fade, fully covered
    ASSERT_EQ(ScreenFade_GetState(&gScreenFadeTable), 0);
    const Range covered = Frame();
    // Every pixel alike: the quad is neither culled nor shaded by a texture.
    EXPECT_EQ(covered.least, covered.most);
    EXPECT_EQ(covered.most, 0u) << "a full cover is black, not half black";

    ScreenFade_SetLevel(&gScreenFadeTable, 0.5f);
    const Range half = Frame();
    EXPECT_EQ(half.least, half.most);
    EXPECT_GT(half.most, covered.most) << "half way more of the white shows";
    EXPECT_LT(half.most, 255u);
}

// Full letterbox bars over the white frame: black at the top and the bottom,
// the middle untouched.
TEST_F(ScreenFadeOnTheDevice, LetterboxBarsCoverTheTopAndBottomEighths)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kWhite));
    FrameFx_Materials() = FrameFxMaterials{};
    FrameFx_CreateOverlayMaterials();
    const float savedAmount = gLetterboxAmount;
    gLetterboxAmount = 1.0f;
    const bool framed = rig_.Frame(
        [] {
            RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
            Ry2DCameraSet();
            FrameFx_DrawLetterbox(0);
        },
        true);
    gLetterboxAmount = savedAmount;
    ASSERT_TRUE(framed);
    ASSERT_FALSE(ry::test::g_presented.empty());
    const int32_t w = ry::test::g_presentedWidth;
    const int32_t h = static_cast<int32_t>(ry::test::g_presented.size()) / w;
    auto at = [&](int32_t y) { return ry::test::g_presented[size_t(y) * size_t(w) + size_t(w / 2)] & 0xFFFFFFu; };
    // Bars of 452 sixteenths of the 3584-sixteenth grid: about an eighth each.
    EXPECT_EQ(at(h / 50), 0u) << "the top bar";
    EXPECT_EQ(at(h - 1 - h / 50), 0u) << "the bottom bar";
    EXPECT_EQ(at(h / 2), 0xFFFFFFu) << "the picture between";
    EXPECT_EQ(at(h / 5), 0xFFFFFFu) << "the bars stop near an eighth";
}

} // namespace
