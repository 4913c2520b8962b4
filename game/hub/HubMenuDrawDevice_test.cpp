// The level options' list drawn on the real emulated device: the real box
// printer in the built-in font, the texts from a string bank read from a
// file, one frame presented and read back. The highlighted option is in the
// menu's purple highlight, the other in its normal blue, and moving the
// option moves the purple.
#include "game/hub/HubMenuDraw.h"

#include "game/hub/HubMenus.h"
#include "game/hub/HubPanels.h"
#include "game/hub/HubState.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/progress/StoryYears.h"
#include "game/hud/HudScreenDeviceTest_test.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rystringbank.h"

#include <gtest/gtest.h>

namespace {

class HubMenuOnTheDevice : public HudScreenDeviceTest {
protected:
    void SetUp() override
    {
        HudScreenDeviceTest::SetUp();
        ry::test::TestFileWrite("text.txt", "LABEL PLATFORM TYPE ENGLISH\n"
                                            "STORY All \"\" \"STORY STORY\"\nFREEPLAY All \"\" \"FREE PLAY\"\n");
        RyStringBankSetCurrent(0);
        ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
        // The hub's selected level is marked done in the save (its story is not):
        // the door variant offers free play at full alpha.
        ASSERT_TRUE(save_.allocated());
        levels_[0].index = 0;
        gLevels = levels_;
        gLevelCount = 1;
        gHub.selectedLevel = 0;
        gSaveData.levels[3] = kLevelProgressCompleted;
        ASSERT_TRUE(HubMenus_LevelDone());
    }
    void TearDown() override
    {
        gHub = savedHub_;
        gLevels = savedLevels_;
        gLevelCount = savedLevelCount_;
        gHubMenuOptions = HubMenuOptions{};
        RyStringBankLoad("none", "LABEL", "ENGLISH");
        HudScreenDeviceTest::TearDown();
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
    HubState savedHub_ = gHub;
    LevelRecord* savedLevels_ = gLevels;
    int32_t savedLevelCount_ = gLevelCount;
    ScopedSaveData save_;
    LevelRecord levels_[1];
};

TEST_F(HubMenuOnTheDevice, TheHighlightedOptionIsPurpleAndTheOtherBlue)
{
    ASSERT_TRUE(StartPrinting());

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
