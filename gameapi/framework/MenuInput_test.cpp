// Menu cursor input over the real menu stack, with the cursor sound played
// through the real sound-effect player.
#include "gameapi/framework/MenuInput.h"

#include "gameapi/framework/MenuStack.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/ryangle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A copy of the menu state at each frame callback, since the live one changes with the next frame.
std::vector<MenuState> gFrames;

void Record(MenuState* state)
{
    gFrames.push_back(*state);
}

// Replaces the global menu system with three small menus and puts the saved one back afterwards,
// so tests do not see each other's stack or input state.
class MenuInputTest : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        gFrames.clear();
        savedMenus_ = new MenuSystem(gMenuSystem);
        gMenuSystem = MenuSystem{};
        MenuRegistration menus[3] = {};
        menus[0].id = 1000;
        menus[0].frame = Record;
        menus[1].id = 1001;
        menus[1].frame = Record;
        menus[1].wrap = 1;
        menus[2].id = 7;
        // kMenuNone turns off the remembered selection; a zero here would make the menus save and
        // restore their rows.
        for (MenuRegistration& r : menus)
            r.savedItems[0] = r.savedItems[1] = kMenuNone;
        Menu_ResetStack();
        // Written straight into the table, so ids 1000, 1001 and 7 have indices 0, 1 and 2, which
        // the tests compare with menuIndex.
        std::copy(std::begin(menus), std::end(menus), gMenuSystem.registrations);
        gMenuSystem.count = 3;
        gMenuInput = MenuInputState{};
        gMenuInput.active = 1;
        gMenuInput.cursorSound = Index("hit");
    }
    void TearDown() override
    {
        gMenuSystem = *savedMenus_;
        delete savedMenus_;
        gMenuInput = MenuInputState{};
        SoundPlayerTest::TearDown();
    }
    MenuSystem* savedMenus_ = nullptr;
    MenuState& Open(uint32_t id, int16_t rows)
    {
        EXPECT_EQ(Menu_Push(id, 0), 1);
        MenuState& top = gMenuSystem.stack.levels[gMenuSystem.stack.current];
        top.limits[1] = 0;
        // These menus have no draw callback to count rows, so the push leaves an empty range and
        // the limits are set by hand: 5 rows end at 4.
        top.limits[3] = int16_t(rows - 1);
        top.items[1] = 0;
        gMenuInput.active = 1; // as after the next draw
        return top;
    }
    static int32_t Frame(uint32_t held, uint32_t pressed, float dt = 0.05f)
    {
        // The four button bits lie outside the direction bits, and the second pair of pad words
        // stays empty.
        return MenuStack_UpdateInput(held, pressed, 0, 0, dt, 0x10, 0x20, 0x40, 0x80);
    }
};

TEST_F(MenuInputTest, HoldingDownMovesAtOnceThenAfterHalfASecondThenEveryTenth)
{
    MenuState& menu = Open(1000, 5);
    std::vector<int> movedAt;
    int16_t last = 0;
    for (int frame = 0; frame < 16; ++frame) {
        Frame(kMenuPadDown, frame == 0 ? kMenuPadDown : 0);
        if (int16_t(menu.items[1]) != last) {
            movedAt.push_back(frame);
            last = int16_t(menu.items[1]);
        }
    }
    // Frames of 0.05 s, each counting its own time as held: at once, again
    // once 0.5 s are held (the tenth frame), then every 0.1 s to the last row.
    EXPECT_EQ(movedAt, (std::vector<int>{0, 9, 11, 13}));
    // Row 4 is the last and menu 1000 does not wrap, so holding on leaves the cursor there.
    EXPECT_EQ(menu.items[1], 4);
    EXPECT_EQ(gFrames.size(), 16u);
}

TEST_F(MenuInputTest, OppositeDirectionsCancel)
{
    MenuState& menu = Open(1000, 5);
    menu.items[1] = 2;
    Frame(kMenuPadUp | kMenuPadDown, kMenuPadUp | kMenuPadDown);
    EXPECT_EQ(menu.items[1], 2);
    // No move means no cursor sound either.
    EXPECT_EQ(manager_->count, 0);
}

TEST_F(MenuInputTest, TheLastRowStopsOrWrapsWithTheCursorSound)
{
    MenuState& flat = Open(1000, 5);
    flat.items[1] = 4;
    Frame(kMenuPadDown, kMenuPadDown);
    EXPECT_EQ(flat.items[1], 4);
    EXPECT_EQ(manager_->count, 0);

    MenuState& wrapping = Open(1001, 5);
    wrapping.items[1] = 4;
    Frame(kMenuPadDown, kMenuPadDown);
    EXPECT_EQ(wrapping.items[1], 0);
    ASSERT_EQ(manager_->count, 1);
    // Only the wrapped step moved the cursor, so the one sound playing is its own.
    EXPECT_EQ(manager_->first->sampleAsked, Index("hit"));
}

TEST_F(MenuInputTest, ASubMenuRequestOnAFullStackReplacesTheTop)
{
    // Depth counts menus and current is an index, so the last push that fits leaves current at 8.
    for (int i = 0; i < kMenuMaxDepth; ++i)
        Open(1000, 3);
    ASSERT_EQ(gMenuSystem.stack.current, 8);
    MenuState& top = gMenuSystem.stack.levels[8];
    top.subMenuRequest = 7;
    // At 0.05 s a frame the first frame brings the timer to 0.05 and the second to 0.1, which
    // opens the menu.
    top.openDelay = 0.1f;
    Frame(0, 0);
    EXPECT_EQ(gMenuSystem.stack.levels[8].menuIndex, 0);
    Frame(0, 0);
    EXPECT_EQ(gMenuSystem.stack.current, 8);
    EXPECT_EQ(gMenuSystem.stack.levels[8].menuIndex, 2);
    // The menu below, on level 7, also has index 0; the replaced top is not what is recorded here.
    EXPECT_EQ(gMenuSystem.stack.levels[8].previousMenu, 0);
    EXPECT_EQ(gMenuInput.active, 0);
    EXPECT_EQ(gMenuInput.lastRequested, 7);
    // The menu system waits until it is made active again.
    EXPECT_EQ(Frame(kMenuPadDown, kMenuPadDown), 0);
}

TEST_F(MenuInputTest, NoInputReachesTheMenuDuringTheFadeInDelay)
{
    Open(1000, 5);
    gMenuInput.fading = 1;
    gMenuInput.fade = 0.0f;
    // One frame of 0.1 s raises the fade to 0.2, still under this delay, so the input is dropped
    // while the callback runs all the same.
    gMenuInput.inputDelay = 0.5f;
    Frame(kMenuPadDown, kMenuPadDown | 0x10, 0.1f);
    ASSERT_EQ(gFrames.size(), 1u);
    const MenuState& seen = gFrames.back();
    // Outputs 8-11 are the direction steps and 12 is the first button, pressed here as 0x10.
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(seen.outputs[i], 0) << i;
    EXPECT_EQ(seen.outputs[12], 0);
    EXPECT_EQ(seen.items[1], 0);
    // A fade of 0.2 is 18 degrees of the quarter wave, which gives a brightness of 39.
    EXPECT_EQ(gMenuInput.brightness, int32_t(128.0f * RySin16(int32_t(0.2f * 16384.0f))));
}

} // namespace
