// The options menu's frame callback over the real menu stack, display
// settings and brightness, and text keys resolved in a real string bank.
#include "gameapi/framework/OptionsMenu.h"

#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/rycore/ryaccessors3.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rystringbank.h"
#include "ry2api/ry3d/rydisplaysettings.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The caller owns the new object. The fixture passes each one to an Adopt call, so they go away
// with the GUI.
GUIDrawObject* NewNamed(const char* name)
{
    return new GUIText(name);
}

// Keeps the order in which the stack runs the callbacks. SetUp clears it after its own pushes, so
// a test sees only the calls it causes.
std::vector<std::string> gCalls;
void GameEnter(MenuState*) { gCalls.push_back("enter"); }
void GameLeave(MenuState*) { gCalls.push_back("leave game"); }
void OptionsLeave(MenuState*) { gCalls.push_back("leave options"); }

// Builds a stack with the options menu above a game menu, and a page tree holding a hidden
// "OptionsMenu" object. Tests then call the frame callback and look at the stack, the settings and
// that object.
class OptionsMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before OptionsMenu_Register writes over the slot, so that TearDown can put it
        // back.
        saved_ = gMenuSystem.registrations[2];
        Menu_ResetStack();
        OptionsMenu_Register();
        // Must follow the registration, which sets the GUI's exit callback; the recording one
        // replaces it.
        gMenuSystem.registrations[2].leave = &OptionsLeave;
        gMenuSystem.registrations[2].savedItems[1] = 0;
        MenuRegistration game{};
        game.id = 7;
        game.enter = &GameEnter;
        game.leave = &GameLeave;
        game.draw = [](MenuState* s) {
            for (int i = 0; i < 5; ++i) Menu_DrawEntry(s, "", 128);
        };
        game.savedItems[0] = game.savedItems[1] = kMenuNone;
        Menu_RegisterGameMenus(&game, 1, 0, 0, 0);
        // The game menu goes in first so that closing the options menu reveals it. Its start item
        // 3 is what the first test expects to find again after the close.
        ASSERT_EQ(Menu_Push(7, 3), 1);
        ASSERT_EQ(Menu_Push(1002, 2), 1);
        ASSERT_EQ(Menu_Depth(), 2);
        gCalls.clear();
        // Reset after the pushes, because entering menu 1002 sets a 15 second threshold and a hold
        // of 3 frames. The timer cases count on the defaults: 0.5 seconds and no hold.
        gOptionsMenu = OptionsMenuGlobals{};
        gOptionsMenu.selection = 4;
        // Nonzero values, so that a test can see them being cleared.
        gOptionsMenu.selectionWords[0] = gOptionsMenu.selectionWords[2] = 9;
        gOptionsBlock = OptionsBlock{};
        savedSettings_ = RyEngineSettings;
        savedSwitches_ = RyPostEffects;
        RyEngineSettings.screenWidth = 1024;
        RyEngineSettings.softParticles = 1;
        RyPostEffects.dofEnabled = 1;
        // Applying this brightness gives an inverse of 1/1.5, so an inverse still at 1.0 means
        // that nothing was applied. Applied() rests on that difference.
        RyEngineSettings.brightness = 15.0f;
        ryEngineWords.inverseBrightness = 1.0f;
        other_ = NewNamed("Front");
        page_ = NewNamed("Options");
        page_->children.Adopt(NewNamed("Panel"));
        menu_ = NewNamed("OptionsMenu");
        page_->children.Adopt(menu_);
        // Puts 3 in the low three bits, which the first test reads back as the alignment to show
        // that revealing the object leaves it alone.
        menu_->flags = (menu_->flags & ~7u) | 0x3;
        FrameworkGUIObject_SetShown(menu_, false);
        gui_ = new GameGUIThing;
        auto* collection = new PageCollection;
        collection->pages.Adopt(other_);
        collection->pages.Adopt(page_);
        PlayEngine::collections.push_back(collection);
    }
    void TearDown() override
    {
        // A test may already have deleted the GUI and set the pointer to null; deleting null does
        // nothing.
        delete gui_; // with the collection and its pages
        Menu_ResetStack();
        Menu_RegisterGameMenus(nullptr, 0, 0, 0, 0);
        gMenuSystem.registrations[2] = saved_;
        gOptionsMenu = OptionsMenuGlobals{};
        RyEngineSettings = savedSettings_;
        RyPostEffects = savedSwitches_;
    }
    MenuState* Top() { return &gMenuSystem.stack.levels[gMenuSystem.stack.current]; }
    bool Applied() const { return ryEngineWords.inverseBrightness != 1.0f; }

    MenuRegistration saved_{};
    RySettings savedSettings_{};
    RyPostEffectSwitches savedSwitches_{};
    GameGUIThing* gui_ = nullptr;
    GUIDrawObject* other_ = nullptr;
    GUIDrawObject* page_ = nullptr;
    GUIDrawObject* menu_ = nullptr;
};

TEST_F(OptionsMenuTest, ApplyCopiesTheSettingsSetsTheBrightnessClosesAndMarks)
{
    MenuState* options = Top();
    options->counter = 1;
    options->confirmation = this;
    options->items[1] = 5;
    // Called through the registration and not by name, so the wiring done by OptionsMenu_Register
    // is tested too.
    gMenuSystem.registrations[options->menuIndex].frame(options);

    EXPECT_EQ(gOptionsBlock.width, 1024u);
    EXPECT_EQ(gOptionsBlock.switches[4], 1u);
    EXPECT_EQ(gOptionsBlock.moreSwitches[1], 1u);
    EXPECT_EQ(gOptionsBlock.brightness, 15.0f);
    EXPECT_FLOAT_EQ(ryEngineWords.inverseBrightness, 1.0f / 1.5f);
    // Closed: its leave callback, its row saved, the game menu opened again.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"leave options", "enter"}));
    EXPECT_EQ(Menu_Depth(), 1);
    EXPECT_EQ(Menu_GetCurrentWord(), 7u);
    EXPECT_EQ(Top()->items[1], 3);
    EXPECT_EQ(gMenuSystem.registrations[2].savedItems[1], 5);
    EXPECT_EQ(gMenuSystem.stack.levels[1].menuIndex, kMenuNone);
    EXPECT_EQ(gMenuSystem.stack.levels[1].closeWords[1], 1);
    // Takes the selection of 4 from SetUp, and being other than -1 it lets the close clear the
    // selection words.
    EXPECT_EQ(gOptionsMenu.pendingSelection, 4);
    EXPECT_EQ(gOptionsMenu.selectionWords[0], 0);
    EXPECT_EQ(gOptionsMenu.selectionWords[2], 0);
    EXPECT_EQ(menu_->VisibilityOverride(), 1);
    EXPECT_NE(menu_->flags & GUIFlags::kShown, 0u);
    EXPECT_EQ(menu_->HorizontalAlign(), 3u);
}

// Crosses the choice, the confirmation and the time against the 0.5 second threshold. The cases at
// exactly 0.5 pin down that reaching it counts.
TEST_F(OptionsMenuTest, TheCounterAndTheTimerDecideWhenToApply)
{
    struct Case {
        const char* what;
        uint16_t counter;
        bool confirmation;
        float timer;
        bool applied;
        int32_t depth;
    } cases[] = {
        {"one, confirmed", 1, true, 0.0f, true, 1},
        {"one, waiting", 1, false, 0.2f, false, 2},
        {"one, waited", 1, false, 0.5f, true, 1},
        {"two waits even confirmed", 2, true, 0.2f, false, 2},
        {"two, waited", 2, true, 0.6f, true, 1},
        {"zero, confirmed: closed without applying", 0, true, 0.9f, false, 1},
        {"zero, waiting", 0, false, 0.2f, false, 2},
        {"zero, waited", 0, false, 0.5f, true, 1},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp once. Without this TearDown, a second SetUp would
        // save the test's own registration as the one to restore.
        TearDown();
        SetUp();
        MenuState* options = Top();
        options->counter = c.counter;
        options->confirmation = c.confirmation ? this : nullptr;
        options->menuTime = c.timer;
        OptionsMenu_Frame(options);
        EXPECT_EQ(Applied(), c.applied) << c.what;
        EXPECT_EQ(Menu_Depth(), c.depth) << c.what;
        // SetUp hides the object and only the applying path shows it, so its override must agree
        // with the applied column.
        EXPECT_EQ(menu_->VisibilityOverride() == 1, c.applied) << c.what;
    }
}

TEST_F(OptionsMenuTest, ARunningCountdownRestartsTheWaitAtCounterOne)
{
    gOptionsMenu.applyCountdown = 2;
    MenuState* options = Top();
    options->counter = 0;
    // Well past the 0.5 threshold: without the countdown this frame would apply at once.
    options->menuTime = 3.0f;
    OptionsMenu_Frame(options);
    EXPECT_EQ(gOptionsMenu.applyCountdown, 1);
    EXPECT_EQ(options->counter, 1);
    EXPECT_EQ(options->menuTime, 0.0f);
    EXPECT_FALSE(Applied());
    // The second frame takes the countdown from 1 to 0 and still forces the counter to 1, so the
    // confirmation applies even within the hold.
    options->confirmation = this;
    OptionsMenu_Frame(options);
    EXPECT_TRUE(Applied());
    EXPECT_EQ(gOptionsMenu.applyCountdown, 0);
}

TEST_F(OptionsMenuTest, WithoutTheObjectOrWithAnEmptiedStackNothingBreaks)
{
    delete gui_;
    gui_ = nullptr;
    ASSERT_EQ(Menu_Pop(), 1);
    ASSERT_EQ(Menu_Pop(), 1);
    ASSERT_EQ(Menu_Depth(), 0);
    // A state that belongs to no stack level. With the depth at 0 the apply has to skip the close
    // and still set the brightness.
    MenuState state{};
    state.counter = 1;
    state.confirmation = this;
    OptionsMenu_Frame(&state);
    EXPECT_TRUE(Applied());
    EXPECT_EQ(Menu_Depth(), 0);
}

class GUITextTest : public ::testing::Test {
protected:
    void SetUp() override { ry::test::TestFilesClear(); }
    void TearDown() override
    {
        RyStringBankSetCurrent(0);
        RyStringBankLoad("none", "LABEL", "ENGLISH");
        ry::test::TestFilesClear();
    }
    ry::test::FileLayerRoot files_;
};

TEST_F(GUITextTest, TheKeyIsCopiedAndResolvedInTheBanks)
{
    ry::test::TestFileWrite("texts.txt", "LABEL PLATFORM TYPE ENGLISH\nSELECT_CROSS All t \"Select\"\n");
    RyStringBankSetCurrent(0);
    ASSERT_EQ(RyStringBankLoad("texts.txt", "LABEL", "ENGLISH"), 1);
    GUIText text("SelectText");
    std::string key = "SELECT_CROSS";
    GUIText_SetKey(&text, key.c_str());
    // Changing the caller's string afterwards proves that the text kept its own copy of the key.
    key[0] = 'X';
    EXPECT_STREQ(GUIString_Text(text.text), "SELECT_CROSS");
    ASSERT_NE(text.lookedUp, nullptr);
    EXPECT_STREQ(text.lookedUp, RyStringBankFind("SELECT_CROSS"));
    EXPECT_NE(text.lookedUp, RyStringBankMissing);
    GUIText_SetKey(&text, "NOT_THERE");
    // Compares addresses, not characters: a failed lookup must give the shared missing marker
    // itself.
    EXPECT_EQ(text.lookedUp, RyStringBankMissing);
    GUIText_SetKey(&text, nullptr);
    EXPECT_EQ(text.text, nullptr);
}

} // namespace
