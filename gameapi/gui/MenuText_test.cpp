/*
 * Runs the code-driven menus with eight registered menus whose callbacks only count their runs,
 * and swaps the text printers for recorders. A push runs a menu's draw callback once to count its
 * entries, Menu_Draw runs it again to print them, and an input step then moves the current item.
 * The tests read the results from the top level of the stack, the callback counters and the
 * recorded prints. The menu system, input, text settings and fonts are globals, so the fixture
 * saves them before each test and puts them back after it.
 */
#include "gameapi/gui/MenuText.h"

#include "gameapi/framework/FrameworkText.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/framework/FrameworkScreens.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

namespace {

// One recorded print. The size is the vertical scale and the width the horizontal one, and box
// tells which of the two printers was called.
struct Printed {
    std::string text;
    float x, y, size, width;
    uint32_t flags;
    uint8_t rgb[3];
    uint8_t alpha;
    bool box;
};
// Kept in call order, so a lower index was drawn earlier and lies underneath.
std::vector<Printed> gPrinted;

// The printers take the horizontal scale before the vertical one, while the record stores the
// vertical one first as its size. The text is copied, so the caller's buffer may be reused.
void RecordPrint(const char* text, float x, float y, float, float h, float v, float, uint32_t flags, uint8_t r,
                 uint8_t g, uint8_t b, uint8_t alpha, int32_t, char)
{
    gPrinted.push_back({text, x, y, v, h, flags, {r, g, b}, alpha, false});
}

void RecordBox(const char* text, float x, float y, float, float h, float v, float, uint32_t flags, uint8_t r, uint8_t g,
               uint8_t b, float, int32_t, GUITextBoxMetrics*, bool, uint8_t alpha, int32_t, char, bool)
{
    gPrinted.push_back({text, x, y, v, h, flags, {r, g, b}, alpha, true});
}

// Callbacks of the test menus: how many entries each prints, and what ran.
int gEntries[8];
// The counters are indexed like gEntries, by menu id minus 100.
int gEnters[8];
int gExits[8];
int gUpdates[8];
// One-shot size given to the second entry alone; the entries after it show whether the setting was
// used up.
float gSizeOfEntry1 = 1.0f;
uint8_t gAlpha = 128;

// Goes through the registered id and not the raw menuIndex, so menu 103 counts in slot 3 wherever
// it sits in the registration table.
int Which(MenuState* s) { return int(gMenuSystem.registrations[s->menuIndex].id) - 100; }
void Enter(MenuState* s) { ++gEnters[Which(s)]; }
void Exit(MenuState* s) { ++gExits[Which(s)]; }
void Update(MenuState* s) { ++gUpdates[Which(s)]; }
void Draw(MenuState* s)
{
    // Serves both the counting pass and the drawing pass, so it must ask for the same number of
    // entries each time.
    for (int i = 0; i < gEntries[Which(s)]; ++i) {
        if (i == 1) gMenuText.oneShotSize = gSizeOfEntry1;
        Menu_DrawEntry(s, "entry", gAlpha);
    }
}

class MenuTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture owns this copy; TearDown writes it back and then deletes it.
        savedSystem_ = new MenuSystem(gMenuSystem);
        savedInput_ = gMenuInput;
        savedText_ = gMenuText;
        savedFonts_ = gFrameworkFonts;
        gPrinted.clear();
        for (int i = 0; i < 8; ++i) gEntries[i] = gEnters[i] = gExits[i] = gUpdates[i] = 0;
        gSizeOfEntry1 = 1.0f;
        gAlpha = 128;
        gMenuInput = MenuInputState{};
        gMenuText.printer = {&RecordPrint, &RecordBox};
        gMenuText.helpOff = 1; // no help line among the prints
        MenuRegistration menus[8] = {};
        for (int i = 0; i < 8; ++i) {
            // The callbacks go in as enter, draw, update, exit. With kMenuNone in both saved items
            // a menu remembers no selection.
            menus[i] = {uint32_t(100 + i), &Enter, &Draw, &Update, &Exit, {kMenuNone, kMenuNone}, 0, 0, 0};
            gEntries[i] = 5;
        }
        menus[2].savedItems[1] = 2; // menu 102 remembers its item
        Menu_RegisterGameMenus(menus, 8, 0, 0, 0);
        Menu_ResetStack();
    }
    void TearDown() override
    {
        gMenuSystem = *savedSystem_;
        delete savedSystem_;
        gMenuInput = savedInput_;
        gMenuText = savedText_;
        gFrameworkFonts = savedFonts_;
    }
    // One input step of 0.05 with the given buttons. A test has to call Menu_Draw between a push
    // and this, or the new menu ignores the press.
    static void Frame(uint32_t pressed)
    {
        MenuStack_UpdateInput(pressed, pressed, 0, 0, 0.05f, 0x10, 0x20, 0x40, 0x80);
    }
    MenuSystem* savedSystem_ = nullptr;
    MenuInputState savedInput_;
    MenuTextSettings savedText_;
    GUITextState savedFonts_;
};

// Menu 102 opens on its remembered item 2, although the push asks for 5. Menu 103 remembers
// nothing, so the pushed choice counts if it is in range.
TEST_F(MenuTextTest, InitialItemRememberedItemAndEnterChoice)
{
    gEntries[2] = gEntries[3] = 3;
    ASSERT_EQ(Menu_Push(102, 5), 1);
    // limits[3] is the index of the last entry, so three entries give 2.
    EXPECT_EQ(Menu_Top()->limits[3], 2);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 2);
    EXPECT_TRUE(gPrinted.empty()); // the counting pass draws nothing
    ASSERT_EQ(Menu_Push(103, 5), 1);
    // The asked item 5 lies beyond the last index 2, so the menu opens on item 0.
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 0);
    ASSERT_EQ(Menu_Push(103, 1), 1);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 1);
    gEntries[4] = 0; // no entries: the item clamps to the last, -1
    ASSERT_EQ(Menu_Push(104, 0), 1);
    EXPECT_EQ(Menu_Top()->limits[3], -1);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), -1);
}

// Runs the same steps twice, closing the upper menu with Menu_Pop and then with Menu_PopNoEnter.
// Both must run its exit callback and keep the item of the menu below; only the first enters that
// menu again and asks for the sound.
TEST_F(MenuTextTest, PopShowsTheCoveredItemAndRunsItsEnterAgain)
{
    for (bool enter : {true, false}) {
        Menu_ResetStack();
        gEnters[0] = 0;
        Menu_SetSounds(-1, -1, 7, -1);
        gMenuInput.pendingSound = -1;
        ASSERT_EQ(Menu_Push(100, 0), 1);
        // Each press needs a drawn menu; three of them move the item from 0 to 3 of the five
        // entries.
        for (int i = 0; i < 3; ++i) {
            Menu_Draw(0);
            Frame(kMenuPadDown);
        }
        ASSERT_EQ(int16_t(Menu_Top()->items[1]), 3);
        ASSERT_EQ(Menu_Push(101, 0), 1);
        // Compared as a difference, because the second pass starts with the exits of the first
        // still counted.
        const int exits = gExits[1];
        // Cleared again so that a 7 found afterwards can only come from the pop, not from the
        // moves or the push.
        gMenuInput.pendingSound = -1;
        ASSERT_EQ(enter ? Menu_Pop() : Menu_PopNoEnter(), 1);
        EXPECT_EQ(gExits[1], exits + 1);
        EXPECT_EQ(Menu_GetCurrentWord(), 100u);
        EXPECT_EQ(int16_t(Menu_Top()->items[1]), 3);
        // The push entered menu 100 once; a pop that runs the enter callback makes it twice.
        EXPECT_EQ(gEnters[0], enter ? 2 : 1);
        EXPECT_EQ(gMenuInput.pendingSound, enter ? 7 : -1);
    }
}

TEST_F(MenuTextTest, RememberingASelectionStoresItOnlyForAMenuThatRemembers)
{
    ASSERT_EQ(Menu_Push(102, 0), 1);
    MenuState* top = Menu_Top();
    top->items[1] = 4;
    Menu_RememberSelection(top);
    EXPECT_EQ(gMenuSystem.registrations[top->menuIndex].savedItems[1], 4);
    EXPECT_EQ(gMenuSystem.registrations[top->menuIndex].savedItems[0], kMenuNone);
    // A copy with the same menuIndex but another address: the call must find out that it is not a
    // level of the stack, or the saved 4 would become 1.
    MenuState outside = *top;
    outside.items[1] = 1;
    Menu_RememberSelection(&outside); // not a level of the stack
    Menu_RememberSelection(nullptr);
    EXPECT_EQ(gMenuSystem.registrations[top->menuIndex].savedItems[1], 4);
    ASSERT_EQ(Menu_Push(100, 0), 1);
    Menu_Top()->items[1] = 2;
    Menu_RememberSelection(Menu_Top());
    EXPECT_EQ(gMenuSystem.registrations[Menu_Top()->menuIndex].savedItems[1], kMenuNone);
}

TEST_F(MenuTextTest, FullStackReplacesTheTopAndUnknownIdClosesIt)
{
    // The ids wrap after 107, so the ninth level is menu 100 again and the 107 pushed next differs
    // from the top.
    for (int i = 0; i < kMenuMaxDepth; ++i) ASSERT_EQ(Menu_Push(100 + i % 8, 0), 1);
    ASSERT_EQ(Menu_Depth(), 9);
    const uint32_t top = Menu_GetCurrentWord();
    int exits = 0;
    for (int e : gExits) exits += e;
    // With the stack full the new menu takes over the top level: the depth stays 9 and no exit
    // callback runs.
    ASSERT_EQ(Menu_Push(107, 0), 1);
    EXPECT_EQ(Menu_Depth(), 9);
    EXPECT_NE(Menu_GetCurrentWord(), top);
    EXPECT_EQ(Menu_GetCurrentWord(), 107u);
    int after = 0;
    for (int e : gExits) after += e;
    EXPECT_EQ(after, exits);

    // No menu has this id, so the push fails and the level it would have used is gone as well,
    // leaving 8.
    EXPECT_EQ(Menu_Push(999, 0), 0);
    EXPECT_EQ(Menu_Depth(), 8);
    EXPECT_EQ(gExits[7], 0); // the closed menu's exit callback did not run
}

TEST_F(MenuTextTest, NoInputFromAPushUntilTheNextDraw)
{
    // The first press comes before any draw, so neither the update callback nor the item may
    // change. After Menu_Draw the same press does both.
    gMenuInput.active = 1;
    ASSERT_EQ(Menu_Push(100, 0), 1);
    Frame(kMenuPadDown);
    EXPECT_EQ(gUpdates[0], 0);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 0);
    Menu_Draw(0);
    Frame(kMenuPadDown);
    EXPECT_EQ(gUpdates[0], 1);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 1);
}

// Three entries with item 1 current and drawn at double size: this checks where the list starts,
// how far the pen moves and which entry is highlighted.
TEST_F(MenuTextTest, EntriesAreCentredSizedAndSpaced)
{
    gEntries[0] = 3;
    gSizeOfEntry1 = 2.0f;
    ASSERT_EQ(Menu_Push(100, 1), 1);
    Menu_Draw(0);
    ASSERT_EQ(gPrinted.size(), 3u);
    // (2 - 0) x -0.10664 x 0.5 is the half height; the list starts above the middle.
    EXPECT_NEAR(gPrinted[0].y, 0.10664f, 1e-5f);
    EXPECT_FLOAT_EQ(gPrinted[0].size, 0.5f);
    // The one-shot size multiplies the text size: 0.5 x 2 gives 1.0, and entry 2 is back at 0.5.
    EXPECT_FLOAT_EQ(gPrinted[1].size, 1.0f);
    EXPECT_FLOAT_EQ(gPrinted[1].width, 1.0f);
    EXPECT_FLOAT_EQ(gPrinted[2].size, 0.5f);
    EXPECT_NEAR(gPrinted[1].y - gPrinted[0].y, -0.10664f, 1e-5f);
    // The pen moves by the size of the entry just printed, so the step after the doubled entry is
    // 2 x -0.10664.
    EXPECT_NEAR(gPrinted[2].y - gPrinted[1].y, -0.21328f, 1e-5f);
    EXPECT_TRUE(gPrinted[0].box);
    // Normal colour, highlight B on the current item (blink off).
    EXPECT_EQ(gPrinted[0].rgb[1], 127);
    EXPECT_EQ(gPrinted[1].rgb[0], 127);
    EXPECT_EQ(gPrinted[1].rgb[1], 0);
    EXPECT_EQ(Menu_Top()->entry, 3);
    EXPECT_FLOAT_EQ(gMenuText.oneShotSize, 1.0f);
}

// The drawn menu ends with the help line at its height, unless the help is off.
TEST_F(MenuTextTest, TheHelpLineFollowsTheEntries)
{
    gEntries[0] = 1;
    std::snprintf(gMenuText.helpText, sizeof gMenuText.helpText, "%s", "press to pick");
    gMenuText.helpY = 0.6f;
    // SetUp turns the help off, so this test has to turn it on.
    gMenuText.helpOff = 0;
    ASSERT_EQ(Menu_Push(100, 1), 1);
    Menu_Draw(0);
    ASSERT_EQ(gPrinted.size(), 2u);
    EXPECT_EQ(gPrinted[1].text, "press to pick");
    EXPECT_FLOAT_EQ(gPrinted[1].y, 0.6f);
    EXPECT_TRUE(gPrinted[1].box);
    // Emptied so that the last check counts the second draw alone.
    gPrinted.clear();
    gMenuText.helpOff = 1;
    Menu_Draw(0);
    EXPECT_EQ(gPrinted.size(), 1u);
}

// One entry on a level with a marker: it prints twice, first a faint shadow and then the text over
// it.
TEST_F(MenuTextTest, AlphaCapShadowAndBlendedHighlight)
{
    gEntries[0] = 1;
    gAlpha = 200;
    static const float marker[2] = {0.01f, -0.02f};
    int fakeFont = 0;
    GUIText_State().clones[0] = reinterpret_cast<RyQFnt*>(&fakeFont);
    // Blink alone would pick highlight A, so the mixed colour below shows that a blend above 0
    // takes precedence.
    gMenuText.blink = 1;
    gMenuText.blend = 0.25f;
    ASSERT_EQ(Menu_Push(100, 0), 1);
    Menu_Top()->marker = marker;
    Menu_Top()->markerScale = 2.0f;
    Menu_Draw(0);
    ASSERT_EQ(gPrinted.size(), 2u);
    // The asked alpha of 200 is capped at 128, and the shadow gets 32, a quarter of that.
    EXPECT_EQ(gPrinted[0].alpha, 32);
    EXPECT_EQ(gPrinted[0].rgb[0], 0);
    // The shadow's offset is the marker times its scale: 0.01 x 2 across and -0.02 x 2 down.
    EXPECT_NEAR(gPrinted[0].x, 0.02f, 1e-6f);
    EXPECT_NEAR(gPrinted[0].y - gPrinted[1].y, -0.04f, 1e-6f);
    EXPECT_EQ(gPrinted[1].alpha, 128);
    EXPECT_FALSE(gPrinted[1].box); // a level with a marker prints without the box
    // The blend is the share of A and the result is cut to a whole number: red is 0.75 x 127 =
    // 95.25, so 95, and green 0.25 x 255 = 63.75, so 63.
    EXPECT_EQ(gPrinted[1].rgb[0], 95);
    EXPECT_EQ(gPrinted[1].rgb[1], 63);
    EXPECT_EQ(gPrinted[1].rgb[2], 255);
    // Drawing must leave the font override as it found it.
    EXPECT_EQ(GUIText_State().overrideFont, savedFonts_.overrideFont);
}

// Left-aligned prompts put the button tag before the words and right-aligned ones after them, at
// the mirrored x.
TEST_F(MenuTextTest, PromptsStackUpFromTheBottomCorner)
{
    GUIText_State().fontScale = 1.0f;
    Menu_DrawPrompts(1, 1, 0, 0, 10, 20, 30, 90);
    ASSERT_EQ(gPrinted.size(), 2u);
    // One prompt line is about -0.0853. The back prompt, shown last, sits at -0.9853 and accept
    // one line above it at -0.9.
    const float line = -0.10664f * 0.8f;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with the tag.
    EXPECT_EQ(gPrinted[0].text.rfind("[[accept]] ", 0), 0u);
    EXPECT_EQ(gPrinted[1].text.rfind("[[back]] ", 0), 0u);
    EXPECT_NEAR(gPrinted[1].y, line - 0.9f, 1e-6f);
    EXPECT_NEAR(gPrinted[0].y, gPrinted[1].y - line, 1e-6f);
    for (const Printed& p : gPrinted) {
        EXPECT_FLOAT_EQ(p.x, -0.85f);
        EXPECT_EQ(p.flags, 6u);
        EXPECT_FLOAT_EQ(p.size, 0.4f);
        EXPECT_EQ(p.alpha, 90);
    }
    gPrinted.clear();
    // A single prompt takes the lowest place, whichever one it is.
    Menu_DrawPrompts(0, 1, 0, 1, 0, 0, 0, 128);
    ASSERT_EQ(gPrinted.size(), 1u);
    EXPECT_NEAR(gPrinted[0].y, line - 0.9f, 1e-6f);
    EXPECT_FLOAT_EQ(gPrinted[0].x, 0.85f);
    EXPECT_EQ(gPrinted[0].flags, 12u);
    EXPECT_NE(gPrinted[0].text.find(" [[back]]"), std::string::npos);
}

} // namespace
