// The level options' list drawn on the real emulated device: the real box
// printer in the built-in font, the texts from a string bank read from a
// file, one frame presented and read back. The highlighted option is in the
// menu's purple highlight, the other in its normal blue, and moving the
// option moves the purple.
#include "game/hub/HubMenuDraw.h"

#include "game/hub/HubMenus.h"
#include "game/hub/HubPanels.h"
#include "game/support/EngineSteps.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rystringbank.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr int kWidth = 640, kHeight = 448;

class HubMenuOnTheDevice : public ry::test::DeviceCreateTest {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        SDL_DestroyWindow(ry::test::g_window);
        ry::test::g_window = ry::test::CreateDeviceTestWindow(kWidth, kHeight);
        ASSERT_NE(ry::test::g_window, nullptr);
        RyEngineSettings.windowWidth = kWidth;
        RyEngineSettings.windowHeight = kHeight;
        ryDisplayDevice.modes[1] = {kWidth, kHeight, 60, D3DFMT_X8R8G8B8};
        ry::test::TestFileWrite("text.txt", "LABEL PLATFORM TYPE ENGLISH\n"
                                            "STORY All \"\" \"STORY STORY\"\nFREEPLAY All \"\" \"FREE PLAY\"\n");
        RyStringBankSetCurrent(0);
        ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
        gHubMenuServices = HubMenuServices{};
        gHubMenuServices.storyCompleted = [] { return false; };
        gHubMenuServices.levelDone = [] { return true; }; // the door variant offers free play at full alpha
    }
    void TearDown() override
    {
        GUIText_SetOverrideFont(savedFont_);
        gHubPanelDraw = savedDraw_;
        gHubMenuServices = savedMenus_;
        gHubMenuOptions = HubMenuOptions{};
        ryQFntState.mode = savedMode_;
        RyStringBankLoad("none", "LABEL", "ENGLISH");
        rig_.Stop();
        DeviceCreateTest::TearDown();
    }
    // Lit pixels of one frame, in the upper and lower half: the normal blue
    // (green above red) and the purple highlight (red above green).
    struct Half {
        int blue = 0, purple = 0;
    };
    struct Counts {
        Half upper, lower;
    };
    Counts Draw(int32_t option)
    {
        Counts n;
        gHubMenuOptions.option = option;
        const bool framed = rig_.Frame(
            [&] {
                RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
                Ry2DCameraSet();
                LevelOptions_DrawList(true, true, 1.0f);
            },
            true);
        EXPECT_TRUE(framed) << "one scene recorded";
        if (!framed || ry::test::g_presented.size() != size_t(kWidth) * size_t(kHeight))
            return n;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t c = ry::test::g_presented[size_t(y) * kWidth + size_t(x)];
                const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
                if (b < 48)
                    continue;
                Half& h = y < kHeight / 2 ? n.upper : n.lower;
                if (g > r + 24)
                    ++h.blue;
                else if (r > g + 24)
                    ++h.purple;
            }
        return n;
    }

    ry::test::FileLayerRoot files_;
    DeviceFrame rig_;
    RyQFnt* savedFont_ = nullptr;
    HubPanelDraw savedDraw_ = gHubPanelDraw;
    HubMenuServices savedMenus_ = gHubMenuServices;
    int32_t savedMode_ = ryQFntState.mode;
};

TEST_F(HubMenuOnTheDevice, TheHighlightedOptionIsPurpleAndTheOtherBlue)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kBlack));
    RyQFnt* font = nullptr;
    {
        RyGLContextSection section;
        font = RyBuiltInFontLoad();
    }
    ASSERT_NE(font, nullptr);
    savedFont_ = GUIText_SetOverrideFont(font);
    QuickFont_SetCoordinateMode3();

    // Option 1 (free play, the lower line) highlighted, story above in blue.
    const Counts free = Draw(1);
    EXPECT_GT(free.upper.blue, 40) << "the story line";
    EXPECT_GT(free.lower.purple, 40) << "the highlighted free-play line";
    EXPECT_LT(free.upper.purple, free.upper.blue / 10);
    EXPECT_LT(free.lower.blue, free.lower.purple / 10);

    const Counts story = Draw(0);
    EXPECT_GT(story.upper.purple, 40) << "the highlight moved up";
    EXPECT_GT(story.lower.blue, 40);
    EXPECT_LT(story.upper.blue, story.upper.purple / 10);
}

} // namespace
