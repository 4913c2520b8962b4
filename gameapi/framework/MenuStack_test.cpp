/*
 * Tests the menu table, stack, colours and layout through the global gMenuSystem, and the page
 * queries of a menu flow through local APIMenuFlow objects. The menu tests share a fixture that
 * copies the global, empties the stack before a test and puts the copy back afterwards, so a test
 * may register menus and write stack levels directly. The flow tests fill the page table of their
 * own flow by hand, and the one that changes gMenuBlockingPages restores it before it ends.
 */
#include "gameapi/framework/MenuFlowQueries.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/framework/OptionsMenu.h"
#include "gameapi/gui/MenuText.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pool points into the materials member, which outlives TearDown, so the pool is detached
// while the vector still exists.
struct MenuTest : ::testing::Test {
    std::vector<RYMTL> materials = std::vector<RYMTL>(8);
    void SetUp() override
    {
        RyMtlPoolSet(materials.data(), static_cast<int32_t>(materials.size()));
        RyDListGlobalInit(16);
        // Copied before the reset, so TearDown brings back the stack as the test found it and not
        // the emptied one.
        saved = gMenuSystem;
        Menu_ResetStack();
    }
    void TearDown() override
    {
        gMenuSystem = saved;
        RyMtlPoolSet(nullptr, 0);
    }
    // Everything not set here stays zero: no enter, frame or leave callback and no wrapping. The
    // draw callback is needed because initialising a level counts the entries with it.
    static MenuRegistration Reg(uint32_t id, uint16_t c0 = 0, uint16_t c1 = 0)
    {
        MenuRegistration r{};
        r.id = id;
        r.savedItems[0] = c0;
        r.savedItems[1] = c1;
        r.draw = &EightEntries;
        return r;
    }
    // Eight entries in eight columns.
    static void EightEntries(MenuState* s)
    {
        // A column maximum of 7 makes 0 to 7 the valid initial items; the stack test relies on 9
        // being outside.
        s->limits[2] = 7;
        for (int i = 0; i < 8; ++i) Menu_DrawEntry(s, "", 128);
    }
    MenuSystem saved;
};

TEST_F(MenuTest, RegistrationKeepsAtMost125GameMenusAfterTheBuiltInOnes)
{
    // Holds before this test registers anything: the last built-in slot, index 2, already runs the
    // options menu.
    EXPECT_EQ(gMenuSystem.registrations[2].frame, &OptionsMenu_Frame);
    std::vector<MenuRegistration> regs;
    for (uint32_t i = 0; i < 200; ++i) regs.push_back(Reg(100 + i));
    // Bytes 6 to 8 are the third RGB colour (2 x 3 = 6). They are set before registering because
    // drawColour is compared with them after that call.
    gMenuSystem.colours[6] = 10;
    gMenuSystem.colours[7] = 20;
    gMenuSystem.colours[8] = 30;
    Menu_RegisterGameMenus(regs.data(), 200, 7, 8, 9);
    EXPECT_EQ(gMenuSystem.count, 128);
    EXPECT_EQ(gMenuSystem.registrations[kMenuBuiltIn].id, 100u);
    // Index 127 is game menu 127 - 3 = 124, so its id is 100 + 124 = 224; ids 225 to 299 found no
    // room.
    EXPECT_EQ(gMenuSystem.registrations[127].id, 224u);
    for (int32_t i = 0; i < kMenuBuiltIn; ++i) {
        EXPECT_EQ(gMenuSystem.registrations[i].id, 1000u + i);
        EXPECT_EQ(gMenuSystem.registrations[i].savedItems[1], kMenuNone);
        EXPECT_EQ(gMenuSystem.registrations[i].wrap, 0);
    }
    EXPECT_EQ(gMenuSystem.argA, 7);
    EXPECT_EQ(gMenuSystem.argC, 9);
    EXPECT_EQ(gMenuSystem.drawColour[0], 10u);
    EXPECT_EQ(gMenuSystem.drawColour[2], 30u);

    ASSERT_NE(gMenuSystem.material, nullptr);
    // Each check shifts one field down to bit 0 and masks it: 15 keeps four bits, 3 keeps two.
    const uint32_t s = gMenuSystem.material->stateA;
    EXPECT_EQ((s >> 8) & 15u, 1u);
    EXPECT_EQ((s >> 12) & 3u, 1u);
    EXPECT_EQ((s >> 16) & 3u, 1u);
    EXPECT_EQ((s >> 18) & 3u, 1u);
    EXPECT_EQ((s >> 22) & 3u, 3u);
    EXPECT_EQ((s >> 24) & 3u, 2u);
    EXPECT_NE(s & (1u << 26), 0u);

    // A later call starts again after the built-in menus instead of appending: 3 + 2 = 5. A
    // negative count registers none and leaves 3.
    const MenuRegistration few[2] = {Reg(1), Reg(2)};
    Menu_RegisterGameMenus(few, 2, 0, 0, 0);
    EXPECT_EQ(gMenuSystem.count, 5);
    Menu_RegisterGameMenus(few, -4, 0, 0, 0);
    EXPECT_EQ(gMenuSystem.count, 3);
}

TEST_F(MenuTest, StackHoldsNineMenusAndRemembersSelections)
{
    std::vector<MenuRegistration> regs;
    for (uint32_t i = 0; i < 12; ++i) regs.push_back(Reg(50 + i));
    // Menu 51 sits at table index 3 + 1 = 4 and is the counterpart to menu 50 in the selection
    // checks below.
    regs[1].savedItems[0] = regs[1].savedItems[1] = kMenuNone; // never remembers
    Menu_RegisterGameMenus(regs.data(), 12, 0, 0, 0);

    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(Menu_GetCurrentWord(), 0u);
    EXPECT_EQ(Menu_Pop(), 0);
    // Tried while the stack is empty, since an unknown id also closes the top menu and would lower
    // the depth later on.
    EXPECT_EQ(Menu_Push(9999, 0), 0);

    for (int i = 0; i < kMenuMaxDepth; ++i) {
        // i % 8 keeps the initial item within the eight columns: the ninth menu, i = 8, opens at
        // 0.
        ASSERT_EQ(Menu_Push(50 + i, i % 8), 1) << i;
        EXPECT_EQ(Menu_GetCurrentWord(), 50u + i);
    }
    EXPECT_EQ(Menu_Depth(), 9);
    ASSERT_EQ(Menu_Push(59, 0), 1); // replaces the top
    EXPECT_EQ(Menu_Depth(), 9);
    EXPECT_EQ(Menu_GetCurrentWord(), 59u);

    // Level 1 holds menu 51 (never remembers); level 0 menu 50 does.
    gMenuSystem.stack.levels[0].items[0] = 4;
    // The selection is written straight into the level, as if the player had moved there, so that
    // saving has something new to store.
    gMenuSystem.stack.levels[0].items[1] = 6;
    gMenuSystem.stack.levels[1].items[1] = 3;
    Menu_SaveSelection(0);
    Menu_SaveSelection(1);
    // -1 and 10 lie just outside levels 0 to 9; both calls have to be ignored.
    Menu_SaveSelection(-1);
    Menu_SaveSelection(kMenuStackLevels);
    EXPECT_EQ(gMenuSystem.registrations[kMenuBuiltIn].savedItems[0], 4);
    EXPECT_EQ(gMenuSystem.registrations[kMenuBuiltIn].savedItems[1], 6);
    EXPECT_EQ(gMenuSystem.registrations[kMenuBuiltIn + 1].savedItems[1], kMenuNone);

    // Each pop stores the closing menu's selection too, so reopening menu 50 below also shows that
    // (4, 6) survived all nine pops.
    for (int i = 0; i < kMenuMaxDepth; ++i) EXPECT_EQ(Menu_Pop(), 1);
    EXPECT_EQ(Menu_Depth(), 0);
    ASSERT_EQ(Menu_Push(50, 9), 1); // 9 is out of range: the remembered item
    EXPECT_EQ(gMenuSystem.stack.levels[0].items[0], 4);
    EXPECT_EQ(gMenuSystem.stack.levels[0].items[1], 6);

    Menu_ResetStack();
    EXPECT_EQ(Menu_Depth(), 0);
    // current is 0 both for an empty stack and for a single menu, so emptiness has to show in the
    // menu index of level 0.
    EXPECT_EQ(gMenuSystem.stack.levels[0].menuIndex, kMenuNone);
    EXPECT_EQ(gMenuSystem.stack.second, -1);
    EXPECT_EQ(gMenuSystem.stack.current, 0);
}

TEST_F(MenuTest, ColoursAndLayout)
{
    // Eighteen different values, so that two swapped channels or colours would be noticed.
    Menu_SetColours(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(gMenuSystem.colours[i], i + 1);
    Menu_SetLayout(-1, 2, 3, 4);
    EXPECT_EQ(gMenuSystem.layout[0], -1);
    EXPECT_EQ(gMenuSystem.layout[3], 4);
}

struct Blocker : MenuPageBlocker {
    uint32_t answer = 0;
    uint32_t Blocks() override { return answer; }
};

TEST(MenuFlowQueries, ActivePagesRequestsAndStateWords)
{
    FrameworkAPIMenu::APIMenuFlow flow;
    for (int i = 0; i < FrameworkAPIMenu::kPageCount; ++i) flow.pages[i] = flow.Page(i);
    // Pages 14 and 15 sit on either side of the limit: a menu counts as active from page 15 up,
    // and -1 means no page.
    struct Case {
        int32_t current, active;
    } cases[] = {{-1, 0}, {0, 0}, {14, 0}, {15, 1}, {40, 1}};
    for (const Case& c : cases) {
        flow.currentPage = c.current;
        EXPECT_EQ(flow.IsMenuActive(), c.active) << c.current;
        EXPECT_EQ(APIMenuFlow_IsMenuActiveCopy(&flow), c.active) << c.current;
    }

    flow.SetSelection(5);
    EXPECT_EQ(flow.requestedPage, 5);
    EXPECT_EQ(flow.requestedPagePointer, flow.pages[5]);
    flow.SetSelection(7); // pending: refused
    EXPECT_EQ(flow.requestedPage, 5);
    flow.SetSelection(1); // page 1 replaces it
    EXPECT_EQ(flow.requestedPage, 1);
    EXPECT_EQ(flow.requestedPagePointer, flow.pages[1]);
    // -1 marks that no request is pending; without it 500 would be refused as 7 was.
    flow.requestedPage = -1;
    // A number without a page is still recorded, but its pointer is null.
    flow.SetSelection(500);
    EXPECT_EQ(flow.requestedPage, 500);
    EXPECT_EQ(flow.requestedPagePointer, nullptr);

    // The state word is the flow's own saveOperation and not a copy, so the writes below change
    // the flow itself.
    int32_t* word = APIMenuFlow_GetStateWord(&flow);
    ASSERT_EQ(word, &flow.saveOperation);
    for (int32_t v : {0, 1, 3, 4}) {
        *word = v;
        EXPECT_EQ(APIMenuState_IsOne(word), v == 1);
        EXPECT_EQ(APIMenuState_IsThree(word), v == 3);
        EXPECT_EQ(APIMenuState_IsFour(word), v == 4);
    }
    EXPECT_EQ(APIMenuState_IsOne(nullptr), 0);
    APIMenuFlow_SetHudByte(&flow, 9);
    EXPECT_EQ(flow.byte1, 9);
}

TEST(MenuFlowQueries, BlockingPageAnswersThroughTheSecondPagesBlocker)
{
    FrameworkAPIMenu::APIMenuFlow flow;
    for (int i = 0; i < FrameworkAPIMenu::kPageCount; ++i) flow.pages[i] = flow.Page(i);
    const MenuBlockingPages saved = gMenuBlockingPages;
    Blocker blocker;
    // 0x101 is 257 with a low byte of 1, so the expected answer is exactly 1.
    blocker.answer = 0x101; // only the low byte counts
    gMenuBlockingPages = {flow.pages[2], 0, flow.pages[3], &blocker};

    // Page 2 blocks only while firstMode is set; page 3 asks the blocker whatever the mode is. No
    // other page blocks.
    struct Case {
        int32_t current, firstMode, expected;
    } cases[] = {{-1, 1, 0}, {2, 0, 0}, {2, 1, 1}, {3, 0, 1}, {4, 1, 0}, {99, 1, 0}};
    for (const Case& c : cases) {
        flow.currentPage = c.current;
        gMenuBlockingPages.firstMode = c.firstMode;
        EXPECT_EQ(flow.IsBlockingPageShowing(), c.expected) << c.current << " " << c.firstMode;
    }
    flow.currentPage = 3;
    // Without a blocker to ask, the second page does not block.
    gMenuBlockingPages.secondBlocker = nullptr;
    EXPECT_EQ(flow.IsBlockingPageShowing(), 0);
    gMenuBlockingPages = saved;
}

} // namespace
