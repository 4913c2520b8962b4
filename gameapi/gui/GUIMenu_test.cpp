/*
 * Builds small menu trees in memory, drives them through the same Build, HandleEvent and
 * SetSelection calls the play engine's input and timeline would use, and compares the resulting
 * selection, row layout, texts and timelines. Two fixtures carry most of the cases: one makes a
 * fixed menu that is already built and focused, the other a dynamic menu that each case builds
 * itself after adjusting it. Input focus, sound requests, active players, the row count and the
 * asset lists are shared between cases, so whoever changes one puts it back or sets it again
 * before relying on it. Rows are copies of a target clip made by Build, so anything attached to a
 * row by hand is lost at the next Build.
 */
#include "gameapi/gui/GUIMenu.h"

#include <gtest/gtest.h>

namespace {

// The direction codes understood both by a menu's HandleEvent and by an entry's ChangeData.
constexpr int32_t kUp = 11, kDown = 12, kLeft = 13, kRight = 14;

// Steps an integer bound to the range 0 to 9 by the default step of 1. From 9 a raise would give
// 10, so it becomes 0 with kWrap; without kWrap it stays 9 and ChangeData reports false, because
// the value did not change.
TEST(GUIMenuEntryData, IntegerValueStepsClampsAndWraps)
{
    struct Case {
        const char* what;
        int32_t start;
        uint32_t flags;
        int32_t code;
        int32_t end;
        bool changed;
    };
    // The min of 0 and the step of 1 are the binding's defaults; only max is set below. The last
    // two rows hold codes that must leave the value alone although there is room to move.
    const Case cases[] = {
        {"raise past max wraps", 9, GUIMenuEntryData::kWrap, kRight, 0, true},
        {"raise past max stops", 9, 0, kRight, 9, false},
        {"lower past min wraps", 0, GUIMenuEntryData::kWrap, kLeft, 9, true},
        {"lower past min stops", 0, 0, kLeft, 0, false},
        {"up without up/down flag", 4, 0, kUp, 4, false},
        {"other code", 4, 0, 5, 4, false},
    };
    for (const Case& c : cases) {
        GUIMenuEntry entry;
        // Only left and right are enabled, which is why the kUp row expects no change from 4.
        entry.entryFlags |= GUIMenuEntryFlags::kLeftRightDataChange;
        int32_t value = c.start;
        // The entry owns the binding and deletes it, while the binding merely points at the local
        // value and never frees it.
        entry.binding = new GUIMenuEntryData;
        entry.binding->value = &value;
        entry.binding->max = 9.0f;
        entry.binding->flags = c.flags;
        EXPECT_EQ(entry.ChangeData(c.code), c.changed) << c.what;
        EXPECT_EQ(value, c.end) << c.what;
    }
}

// Walks a float through 0.5, 0.75, 0.5, 0.25 and 0 in steps of 0.25. The fourth lowering finds the
// value at min and reports false.
TEST(GUIMenuEntryData, FloatValueUpDownAndCopies)
{
    GUIMenuEntry entry;
    EXPECT_FALSE(entry.ChangeData(kUp)); // no binding
    entry.entryFlags |= GUIMenuEntryFlags::kUpDownDataChange;
    float value = 0.5f;
    entry.binding = new GUIMenuEntryData;
    entry.binding->kind = GUIMenuEntryData::kFloat;
    entry.binding->value = &value;
    entry.binding->min = 0.0f;
    entry.binding->max = 1.0f;
    entry.binding->step = 0.25f;
    EXPECT_TRUE(entry.ChangeData(kUp));
    EXPECT_FLOAT_EQ(value, 0.75f);
    // Only the up/down flag was added, so left is refused although the value could still go down.
    EXPECT_FALSE(entry.ChangeData(kLeft));
    EXPECT_TRUE(entry.ChangeData(kDown));
    EXPECT_TRUE(entry.ChangeData(kDown));
    EXPECT_TRUE(entry.ChangeData(kDown));
    EXPECT_FALSE(entry.ChangeData(kDown));
    EXPECT_FLOAT_EQ(value, 0.0f);

    // A copy has a binding of its own over the same value; each deletes its own.
    GUIMenuEntry copy(entry);
    // The copy must also have taken the entry flags, since its kUp is accepted below and moves the
    // shared float from 0 to 0.25.
    ASSERT_NE(copy.binding, nullptr);
    EXPECT_NE(copy.binding, entry.binding);
    EXPECT_TRUE(copy.ChangeData(kUp));
    EXPECT_FLOAT_EQ(value, 0.25f);

    entry.binding->kind = 7; // an unknown kind is left alone
    EXPECT_FALSE(entry.ChangeData(kUp));
    EXPECT_FLOAT_EQ(value, 0.25f);
}

} // namespace

#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/GUITestTree_test.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/gui/TreeParser.h"

namespace {

// A menu of `count` entries, each instancing one library clip, built and
// holding the input focus; gives the focus and sound requests back.
struct BuiltMenu {
    // Declared before the menu so that it is destroyed after it: the menu's entries keep a plain
    // pointer to this clip.
    GUIClip target;
    GUIMenu menu;
    explicit BuiltMenu(int32_t count, int32_t perLine = 1, uint32_t flags = 0)
    {
        // Both settings must be in place before the build below, because the layout reads them.
        // The flags are added to the menu's defaults, so the back sound stays on.
        menu.numEntriesPerLine = perLine;
        menu.menuFlags |= flags;
        for (int32_t i = 0; i < count; ++i) {
            auto* entry = new GUIMenuEntry;
            entry->target = &target;
            menu.instances.Adopt(entry);
        }
        // The rows have to exist before anything is selected. Enabled input and the focus are then
        // needed for direction codes to be taken, and the sound requests are cleared last so that
        // a case counts only its own.
        menu.HandleEvent(kGUIEventAboutToPlay, nullptr);
        menu.SetInputState(kGUIInputEnabled);
        PlayEngine::SetInputFocus(&menu);
        PlayEngine::menuSoundRequests = 0;
    }
    ~BuiltMenu()
    {
        // The focus lists refer to the menu by address, so it is taken out here, before the member
        // itself is destroyed.
        PlayEngine::RemoveFromFocusLists(&menu);
        PlayEngine::menuSoundRequests = 0;
    }
    // Places player 0 on an absolute index first, so each press is independent of where the
    // previous one ended, then returns the absolute index after the event. An unchanged result
    // means the move was refused.
    int32_t Press(int32_t code, int32_t from)
    {
        menu.SetSelection(0, from, true);
        menu.HandleEvent(uint32_t(code), nullptr);
        return menu.AbsoluteSelection(0);
    }
};

TEST(GUIMenuBuild, TheScrollClipIsCopiedUnderTheMenusNameAndHoldsTheRows)
{
    GUIClip scroll, target;
    // The copy's name is built from both names, "Scroll" and "Main" giving "Scroll_Main", which is
    // how it is found among the menu's children below.
    GUITest_SetName(&scroll, "Scroll");
    // Rows are placed in the scroll clip's "MenuEntry" child, so the holder must be that child
    // inside the copy and not the one in the original.
    GUITest_Add(&scroll, new GUIClip, "MenuEntry");
    GUIMenu menu;
    GUITest_SetName(&menu, "Main");
    menu.scrollClip = &scroll;
    auto* entry = new GUIMenuEntry;
    entry->target = &target;
    menu.instances.Adopt(entry);
    menu.Build();
    GUIDrawObject* copy = nullptr;
    for (ISerialise* child = menu.children.First(); child; child = ISerialiseList::Next(child))
        if (GUIName_Equals(child->Name(), "Scroll_Main"))
            copy = static_cast<GUIDrawObject*>(child);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &scroll);
    EXPECT_EQ(menu.entryHolder, GUIDrawObject_FindInTree(copy, "MenuEntry")) << "the rows go into the copy";
    EXPECT_EQ(menu.VisibleCount(), 1);
}

// A row template or scroll clip that holds the menu using it (itself or
// through another menu's template) was copied without end; it is refused and
// the menu builds without it. A template that merely holds another menu stays.
TEST(GUIMenuBuild, TemplatesThatHoldTheirOwnMenuAreRefused)
{
    // In the first kind Row holds Main and is also Main's row template. The second closes the same
    // loop by way of Other and Inner, and the third through the scroll clip. The fourth has two
    // menus but no loop, so it must not be refused.
    enum Kind { kRowHoldsMenu, kThroughOtherMenu, kScrollHoldsMenu, kRowHoldsOtherMenu };
    for (Kind kind : {kRowHoldsMenu, kThroughOtherMenu, kScrollHoldsMenu, kRowHoldsOtherMenu}) {
        SCOPED_TRACE(int(kind));
        GUIClip page, other;
        GUITest_SetName(&page, "Page");
        GUITest_SetName(&other, "Other");
        auto* row = GUITest_Add(&page, new GUIClip, "Row");
        // Main sits inside Row for the three looping kinds and directly under Page for the fourth,
        // where Row can be copied without meeting Main again.
        auto* menu = GUITest_Add(kind == kRowHoldsOtherMenu ? static_cast<GUIDrawObject*>(&page) : row,
                                 new GUIMenu, "Main");
        auto* entry = new GUIMenuEntry;
        menu->instances.Adopt(entry);
        entry->target = kind == kThroughOtherMenu ? static_cast<GUIDrawObject*>(&other) : row;
        if (kind == kThroughOtherMenu) {
            // Other holds a menu whose rows are Row, which holds Main.
            auto* inner = GUITest_Add(&other, new GUIMenu, "Inner");
            auto* innerEntry = new GUIMenuEntry;
            innerEntry->target = row;
            inner->instances.Adopt(innerEntry);
        }
        if (kind == kScrollHoldsMenu) {
            // The row template is harmless here, so the refusal concerns the scroll clip alone and
            // one row must still appear.
            entry->target = &other;
            menu->scrollClip = row;
        }
        if (kind == kRowHoldsOtherMenu) {
            auto* inner = GUITest_Add(row, new GUIMenu, "Inner");
            auto* innerEntry = new GUIMenuEntry;
            innerEntry->target = &other;
            inner->instances.Adopt(innerEntry);
        }
        menu->Build();
        if (kind == kScrollHoldsMenu) {
            EXPECT_EQ(menu->scrollClip, nullptr);
            EXPECT_EQ(menu->VisibleCount(), 1) << "the rows stay, the scroll clip goes";
        } else if (kind == kRowHoldsOtherMenu) {
            EXPECT_EQ(entry->target, row);
            EXPECT_EQ(menu->VisibleCount(), 1);
        } else {
            // Refusing clears the entry's target itself, so the entry yields no row in this build
            // or in later ones.
            EXPECT_EQ(entry->target, nullptr);
            EXPECT_EQ(menu->VisibleCount(), 0);
        }
        // A repeated build has to end as well, both with the pointers a refusal has cleared and
        // with the template that was kept.
        menu->Build();
    }
}

// Copying a tree deeper than the parser reads stops at that depth.
TEST(GUIMenuBuild, CopiesStopAtTheTreeDepthLimit)
{
    GUIClip top;
    GUIDrawObject* at = &top;
    // Three times the limit, so a copy that ignored the limit would be clearly deeper than one
    // that keeps to it.
    for (int32_t i = 0; i < 3 * TreeParser::kMaxBlockDepth; ++i)
        at = GUITest_Add(at, new GUIClip, "Deep");
    GUIClip copy(top);
    int32_t depth = 0;
    // Each level has a single child, so following first children counts the full depth below the
    // copy's root, the root itself not included.
    for (GUIDrawObject* c = &copy; c->children.First(); c = static_cast<GUIDrawObject*>(c->children.First()))
        ++depth;
    EXPECT_EQ(depth, TreeParser::kMaxBlockDepth);
}

// Checks positions against the formula for each layout. In a column the default entry lies at
// height 0 and each index further down is 0.03 lower, so with default entry 1 the heights are
// 0.03, 0 and -0.03.
TEST(GUIMenuBuild, LaysOutRowsColumnsAndCircle)
{
    {
        BuiltMenu m(3);
        m.menu.defaultEntry = 1;
        // The fixture has already built once with the default settings, so a changed layout value
        // shows only after another build.
        m.menu.Build();
        const float ys[] = {0.03f, 0.0f, -0.03f};
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(m.menu.VisibleAt(i)->position[1], ys[i], 1e-6f) << i;
        EXPECT_EQ(m.menu.VisibleCount(), 3);
        m.menu.Build(); // a second build replaces the entries
        EXPECT_EQ(m.menu.VisibleCount(), 3);
    }
    {
        // With two entries per line, index 1 is row 0 column 1 and lies 0.1 to the right; index 2
        // starts row 1, so it returns to x 0 and drops by 0.05.
        BuiltMenu m(3, 2);
        m.menu.entryOffset[0] = 0.1f;
        m.menu.entryOffset[1] = 0.05f;
        m.menu.Build();
        EXPECT_NEAR(m.menu.VisibleAt(1)->position[0], 0.1f, 1e-6f);
        EXPECT_NEAR(m.menu.VisibleAt(1)->position[1], 0.0f, 1e-6f);
        EXPECT_NEAR(m.menu.VisibleAt(2)->position[0], 0.0f, 1e-6f);
        EXPECT_NEAR(m.menu.VisibleAt(2)->position[1], -0.05f, 1e-6f);
    }
    {
        BuiltMenu m(4, 1, GUIMenuFlags::kRadialMenu);
        m.menu.radialMenuRadius = 2.0f;
        m.menu.Build();
        // Four entries are a quarter turn apart, clockwise from the top. Index 1 is at 90 degrees,
        // giving x = 2 and y = 0 for a radius of 2.
        const float at[4][2] = {{0, 2}, {2, 0}, {0, -2}, {-2, 0}}; // top, right, bottom, left
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(m.menu.VisibleAt(i)->position[0], at[i][0], 1e-5f) << i;
            EXPECT_NEAR(m.menu.VisibleAt(i)->position[1], at[i][1], 1e-5f) << i;
        }
    }
}

// A refused move must request no sound, so the count is still zero after both ends have been
// tried. The move from 1 to 2 then sets exactly one request bit, which also shows that
// SetSelection makes no sound of its own.
TEST(GUIMenuNavigation, ColumnEndsDoNotWrapOrSound)
{
    BuiltMenu m(5);
    EXPECT_EQ(m.Press(kUp, 0), 0);
    EXPECT_EQ(m.Press(kDown, 4), 4);
    EXPECT_EQ(PlayEngine::menuSoundRequests, 0u);
    EXPECT_EQ(m.Press(kDown, 1), 2);
    EXPECT_EQ(PlayEngine::menuSoundRequests, 4u); // "MenuMove"
}

// Seven entries by three form the rows 0-2, 3-5 and 6. Wrapping stays inside a row: right from 2
// gives 0 and left from 3 gives 5. Entry 6 is alone in its row, so it has nowhere to go in either
// direction.
TEST(GUIMenuNavigation, HorizontalWrapInRows)
{
    BuiltMenu wrap(7, 3, GUIMenuFlags::kHorizWrapMenu);
    EXPECT_EQ(wrap.Press(kRight, 2), 0);
    EXPECT_EQ(wrap.Press(kLeft, 3), 5);
    EXPECT_EQ(wrap.Press(kLeft, 6), 6);
    EXPECT_EQ(wrap.Press(kRight, 6), 6);
    BuiltMenu plain(7, 3);
    // Without the wrap flag, left from the first column stays put and does not fall back to entry
    // 2 of the row above.
    EXPECT_EQ(plain.Press(kLeft, 3), 3);
    EXPECT_EQ(plain.Press(kRight, 3), 4);
}

TEST(GUIMenuNavigation, UpSkipsUnselectableRowAndNeedsFocus)
{
    BuiltMenu m(3);
    // Hiding the visible row is enough to make it unselectable, so up from 2 passes over 1 and
    // lands on 0.
    m.menu.VisibleAt(1)->flags &= ~GUIFlags::kShown;
    EXPECT_EQ(m.Press(kUp, 2), 0);
    // Once the menu is out of the focus lists the down code is ignored. SetSelection inside Press
    // works without focus, so the 0 below is simply the starting index.
    PlayEngine::RemoveFromFocusLists(&m.menu);
    EXPECT_EQ(m.Press(kDown, 0), 0);
}

TEST(GUIMenuNavigation, DisabledChoiceStillSoundsAndTargetWalks)
{
    BuiltMenu m(6, 3);
    auto* first = static_cast<GUIMenuEntry*>(m.menu.instances.First());
    first->entryFlags |= GUIMenuEntryFlags::kDisabled;
    // The last argument is the length of the text, ten characters here.
    GUIString_Assign(&first->nextScreen, "NoSuchPage", 10);
    m.Press(17, 0);
    EXPECT_EQ(PlayEngine::menuSoundRequests & 1u, 1u); // "MenuSelect"

    BuiltMenu grid(9, 3);
    grid.menu.SetSelection(0, 0, true);
    // With three entries per line, 7 is row 2 column 1. From 0 that takes two vertical moves and
    // one horizontal, hence three steps.
    grid.menu.targetEntry = 7; // two rows down, one column right
    int32_t frames = 0;
    // The bound of ten turns a walk that never arrives into a failed check instead of an endless
    // loop. As three frames are expected, the step that reaches the target must also reset
    // targetEntry to -1.
    while (grid.menu.targetEntry != -1 && frames < 10) {
        grid.menu.StepTowardsTarget();
        ++frames;
    }
    EXPECT_EQ(grid.menu.AbsoluteSelection(0), 7);
    EXPECT_EQ(frames, 3);
}

} // namespace

#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/gui/GUITestTree_test.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUITimelineEvents.h"

namespace {

// Read by CountRows whenever a menu asks for its count, so a case can add or remove rows by
// changing it while the menu exists.
int32_t gRowCount = 0;
// The record keeps only a pointer to the text, so the keys are constants that outlive the call.
// They repeat after five: index 5 would show "row0" again.
const char* const kRowKeys[] = {"row0", "row1", "row2", "row3", "row4"};

int32_t CountRows(GUIObject*, uint32_t, void*) { return gRowCount; }

// Fills the record the menu passes in, using its index to choose the text. Model and bitmaps keep
// their null defaults.
int32_t FillRow(GUIObject*, uint32_t, void* data)
{
    auto* record = static_cast<GUIMenuEntryEventData*>(data);
    record->text = kRowKeys[record->index % 5];
    return 1;
}

// A handler that takes one row off the count and renames row 1.
struct RowHandler : GUIPageHandler {
    RowHandler() : GUIPageHandler("Rows") {}
    void Handle(GUIDrawObject*, uint32_t code, void* data) override
    {
        // The code decides what data points to, so it must be checked before either cast. The
        // count is changed in place, and the new text replaces the one the entry function has
        // already written for row 1.
        if (code == kGUIEventMenuEntryCount)
            --*static_cast<EventMenuGetNumEntriesData*>(data)->count;
        else if (code == kGUIEventMenuEntryData && static_cast<GUIMenuEntryEventData*>(data)->index == 1)
            static_cast<GUIMenuEntryEventData*>(data)->text = "renamed";
    }
};

// A dynamic menu inside a page; its one template entry's clip holds a
// "Text" and a "MenuEntry" clip that plays the selected look.
struct DynamicMenu {
    GUIPage page;
    GUIClip target;
    // The page owns this menu and the initializer needs the page, so the page has to be declared
    // first.
    GUIMenu* menu = GUITest_Add(&page, new GUIMenu, "Rows");
    DynamicMenu(int32_t rows, uint32_t flags = 0)
    {
        // Set before anything is built, but the constructor does not build: callers can still
        // change the window, the handler or the functions and then call Build or send the
        // about-to-play event.
        gRowCount = rows;
        GUITest_Add(&target, new GUIText, "Text");
        GUIClip* look = GUITest_Add(&target, new GUIClip, "MenuEntry");
        // The frame the selected look plays to; a selected row's clip gets it as its stop frame.
        look->finishFrame = 10.0f;
        menu->menuFlags |= GUIMenuFlags::kDynamicMenu | flags;
        menu->getDynamicEntryCountFunc.function = CountRows;
        menu->getDynamicEntryFunc.function = FillRow;
        auto* entry = new GUIMenuEntry;
        entry->target = &target;
        menu->instances.Adopt(entry);
    }
    ~DynamicMenu()
    {
        PlayEngine::RemoveFromFocusLists(menu);
        PlayEngine::menuSoundRequests = 0;
        // Back to the starting state, with only player 0 taking part, because a case may have
        // changed these globals.
        gGUIPlayerActive[0] = 1;
        for (int32_t k = 1; k < 4; ++k)
            gGUIPlayerActive[k] = 0;
    }
    // Reads the text from the row's own copy, not from the template. A row without a "Text" child
    // and one with an empty text both give "", so expecting "" does not tell them apart.
    const char* RowText(int32_t row)
    {
        auto* text = dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(menu->VisibleAt(row), "Text"));
        return text && text->text ? GUIString_Text(text->text) : "";
    }
    GUIClip* Look(int32_t row) { return dynamic_cast<GUIClip*>(GUIDrawObject_FindInTree(menu->VisibleAt(row), "MenuEntry")); }
};

// Covers a plain count, no rows, a page handler and a window. The last of five rows lies four
// steps of 0.03 down, at -0.12.
TEST(GUIMenuDynamic, OneTemplateServesEveryRowAndTheHandlerHasItsSay)
{
    {
        DynamicMenu m(5);
        m.menu->Build();
        ASSERT_EQ(m.menu->VisibleCount(), 5);
        EXPECT_STREQ(m.RowText(0), "row0");
        EXPECT_STREQ(m.RowText(4), "row4");
        EXPECT_NEAR(m.menu->VisibleAt(4)->position[1], -0.12f, 1e-6f);
    }
    {
        DynamicMenu m(0); // no rows at all
        m.menu->Build();
        EXPECT_EQ(m.menu->VisibleCount(), 0);
    }
    {
        DynamicMenu m(5);
        RowHandler handler;
        m.page.handler = &handler;
        // Asked twice to show that the handler takes one off a fresh count each time: 5 becomes 4
        // on both calls and does not go on to 3.
        EXPECT_EQ(Menu_GetNumEntries(m.menu), 4);
        EXPECT_EQ(Menu_GetNumEntries(m.menu), 4);
        m.menu->Build();
        ASSERT_EQ(m.menu->VisibleCount(), 4);
        EXPECT_STREQ(m.RowText(1), "renamed");
        EXPECT_STREQ(m.RowText(2), "row2");
        // The handler is destroyed before the page, which was declared earlier, so the page must
        // let go of it here.
        m.page.handler = nullptr;
    }
    {
        // A window of one row either side of selection 0: rows -1 .. 1, the first hidden.
        DynamicMenu m(5);
        // One row before, the selection and one row after make three rows. The first shown index
        // is 0 - 1 = -1, so visible row 0 stands for no entry and row 1 shows entry 0.
        m.menu->visibleBeforeSelection = 1;
        m.menu->visibleAfterSelection = 1;
        m.menu->Build();
        ASSERT_EQ(m.menu->VisibleCount(), 3);
        EXPECT_EQ(m.menu->VisibleAt(0)->VisibilityOverride(), 0);
        EXPECT_EQ(m.menu->VisibleAt(1)->VisibilityOverride(), 1);
        EXPECT_STREQ(m.RowText(1), "row0");
        EXPECT_STREQ(m.RowText(2), "row1");
        EXPECT_EQ(m.menu->firstShownEntry, -1);
    }
}

// Both players start on row 1, but only player 0 takes part. The play event starts the selected
// look on that row, and each later move has to hand the look from the old row to the new one.
TEST(GUIMenuDynamic, SelectedLookFollowsTheMoveAndPlayersOutOfTheGameAreRefused)
{
    DynamicMenu m(3, GUIMenuFlags::kAllowMultiPlayerInput);
    m.menu->HandleEvent(kGUIEventAboutToPlay, nullptr);
    m.menu->SetInputState(kGUIInputEnabled);
    PlayEngine::SetInputFocus(m.menu);
    m.menu->SetSelection(0, 1, true);
    m.menu->SetSelection(1, 1, true);
    m.menu->HandleEvent(kGUIEventPlay, nullptr);
    EXPECT_TRUE(m.Look(1)->Forward());
    EXPECT_FLOAT_EQ(m.Look(1)->stopFrame, 10.0f);
    EXPECT_FALSE(m.Look(0)->Forward());
    EXPECT_EQ(m.menu->selectedEntry, nullptr); // the last row shown was not selected

    // The player number in the event data decides whose selection an input moves.
    EventInputData pad0(0), pad1(1);
    EXPECT_EQ(m.menu->HandleEvent(kGUIEventInputFirst + 1, &pad0), 1);
    EXPECT_EQ(m.menu->AbsoluteSelection(0), 2);
    // Row 1 loses the look although player 1's selection still points at it, since that player is
    // not active.
    EXPECT_FALSE(m.Look(1)->Forward());
    EXPECT_TRUE(m.Look(2)->Forward());
    EXPECT_EQ(m.menu->selectedEntry, m.menu->VisibleAt(2));

    EXPECT_EQ(m.menu->HandleEvent(kGUIEventInputFirst, &pad1), 0); // player 1 is not in
    EXPECT_EQ(m.menu->selection[1], 1);
    // The same event that was refused above is now accepted. It moves player 1 from 1 to 0, leaves
    // player 0 on 2, and currentPlayer is 0 again afterwards.
    gGUIPlayerActive[1] = 1;
    EXPECT_EQ(m.menu->HandleEvent(kGUIEventInputFirst, &pad1), 1);
    EXPECT_EQ(m.menu->selection[1], 0);
    EXPECT_EQ(m.menu->AbsoluteSelection(0), 2);
    EXPECT_EQ(m.menu->currentPlayer, 0);

    gGUIPlayerActive[0] = 0; // without player 0 nothing is taken
    EXPECT_EQ(m.menu->HandleEvent(kGUIEventPlay, nullptr), 0);
}

} // namespace

namespace {

TEST(GUIMenuScroll, DownPastTheThresholdQueuesInputUntilTheClipRestsOneStepOn)
{
    BuiltMenu m(4);
    // The scroll clip: the menu's child "MenuScroll" with its four time events.
    GUIClip* scroll = GUITest_Add(&m.menu, new GUIClip, "MenuScroll");
    scroll->stopFrame = 40.0f;
    const char* names[] = {"menuEntryStartUp", "menuEntryFullUp", "menuEntryStartDown", "menuEntryFullDown"};
    GUISerialiseEvent* events[4];
    // The events lie at frames 0, 10, 20 and 30. Frames 0 to 10 are the upward part of the scroll
    // and 20 to 30 the downward part.
    for (int32_t i = 0; i < 4; ++i) {
        events[i] = new GUISerialiseEvent;
        GUITest_SetName(events[i], names[i]);
        events[i]->frame = float(i * 10);
        scroll->timeEvents.Adopt(events[i]);
    }
    m.menu.scrollAfterNumEntries = 2;
    EXPECT_EQ(m.Press(kDown, 0), 1); // below the threshold: no scroll
    EXPECT_EQ(m.menu.InputState(), kGUIInputEnabled);
    // Time is kept in seconds, so a frame is divided by the clip's rate. Starting from frame 15
    // makes the jump back to frame 0 visible.
    scroll->time = 15.0f / scroll->fps; // past the upward part
    EXPECT_EQ(m.Press(kDown, 1), 2);
    // Reaching index 2 meets the threshold. The selection moves at once, but further input is held
    // back until the scroll reports its end.
    EXPECT_EQ(m.menu.InputState(), kGUIInputQueued);
    EXPECT_NEAR(scroll->CurrentFrame(), 0.0f, 1e-4f); // back to "menuEntryStartUp"

    const float y = scroll->position[1];
    // A pause at a start event is not the end of a scroll, so it returns 1 and the held input
    // stays held.
    TimelineEventData other(events[0], scroll);
    EXPECT_EQ(m.menu.HandleEvent(kGUIEventTimelinePause, &other), 1); // not an end
    // The clip has run 2 frames past "menuEntryFullUp" at 10. That excess is carried over to the
    // start event at 0, so it continues from frame 2. The clip itself moves up by one entry step
    // of 0.03 to make up for the rewind.
    scroll->time = 12.0f / scroll->fps;
    TimelineEventData end(events[1], scroll);
    EXPECT_EQ(m.menu.HandleEvent(kGUIEventTimelinePause, &end), 0);
    EXPECT_EQ(m.menu.PendingInputState(), kGUIInputEnabled);
    EXPECT_NEAR(scroll->CurrentFrame(), 2.0f, 1e-4f); // 12 - 10 + 0
    EXPECT_NEAR(scroll->position[1], y + 0.03f, 1e-6f);
}

} // namespace

namespace {

// The time event compares the rows with the current count. Growing from 2 to 4 appends rows below
// the last one, so row 3 lies at -0.09; shrinking to 1 removes rows and pulls the selection from 3
// back to 0.
TEST(GUIMenuDynamic, LiveRowsFollowTheCountAndKeepTheSelectionInside)
{
    DynamicMenu m(2, GUIMenuFlags::kDynamicMenuLiveUpdate);
    m.menu->Build();
    ASSERT_EQ(m.menu->VisibleCount(), 2);
    gRowCount = 4;
    m.menu->HandleEvent(kGUIEventTime, nullptr);
    ASSERT_EQ(m.menu->VisibleCount(), 4);
    EXPECT_STREQ(m.RowText(3), "row3");
    EXPECT_NEAR(m.menu->VisibleAt(3)->position[1], -0.09f, 1e-6f);
    m.menu->SetSelection(0, 3, true);
    gRowCount = 1;
    m.menu->HandleEvent(kGUIEventTime, nullptr);
    EXPECT_EQ(m.menu->VisibleCount(), 1);
    EXPECT_EQ(m.menu->AbsoluteSelection(0), 0);
}

} // namespace

namespace {

TEST(GUIMenuNavigation, RadialMovesGoToTheNeighbourThatLiesThatWay)
{
    // Entries on a circle: 0 top, 1 right, 2 bottom, 3 left.
    BuiltMenu m(4, 1, GUIMenuFlags::kRadialMenu | GUIMenuFlags::kHorizWrapMenu);
    // The fixture built with a radius of 0, which puts the entries on one point. Directions can be
    // told apart only after building again with a real radius.
    m.menu.radialMenuRadius = 2.0f;
    m.menu.Build();
    struct Case {
        int32_t code, from, to;
    } cases[] = {
        {kRight, 0, 1}, // the next entry lies right
        {kLeft, 0, 3},  // the next does not; the one before does
        {kUp, 1, 0},    // from the right: back to the top
        {kDown, 1, 2},
        {kUp, 0, 0},    // neither neighbour lies higher: it stays
        {kDown, 3, 2},  // from the left, the wrap forwards to 0 is up, back to 2 is down
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.Press(c.code, c.from), c.to) << c.code << " from " << c.from;
}

// Slot 0 counts calls made on a menu and slot 1 calls made on anything else, including a null
// object.
int32_t gCalls[4];
int32_t CountCall(GUIObject* object, uint32_t, void*)
{
    ++gCalls[object && dynamic_cast<GUIMenu*>(object) ? 0 : 1];
    return 1;
}

// A global time event of the owner that calls CountCall when the code comes.
void AddCallEvent(ISerialiseList& events, int32_t code)
{
    auto* event = new GUICallFuncEvent;
    // A negative frame ties the event to no point on the timeline, so only its trigger code can
    // fire it.
    event->frame = -1.0f;
    event->triggerEvent = code;
    event->function.function = CountCall;
    events.Adopt(event);
}

// One input is offered to the menu's own events and to those of the current row, besides its
// effect on the selection and the sounds.
TEST(GUIMenuNavigation, InputsReachTheMenusAndTheCurrentEntrysEventsAndBackSounds)
{
    BuiltMenu m(3);
    AddCallEvent(m.menu.timeEvents, 18);
    AddCallEvent(m.menu.timeEvents, 12);
    // The event is added to the visible row made by the build, not to the menu entry, so building
    // again here would drop it.
    auto* entry = dynamic_cast<GUIClip*>(m.menu.VisibleAt(1));
    ASSERT_NE(entry, nullptr);
    AddCallEvent(entry->timeEvents, 18);
    // It has the same trigger code as the menu's first event, so firing it too would raise the
    // menu's count to 2.
    auto* framed = new GUICallFuncEvent; // a framed event is not one of these
    framed->frame = 3.0f;
    framed->triggerEvent = 18;
    framed->function.function = CountCall;
    m.menu.timeEvents.Adopt(framed);

    gCalls[0] = gCalls[1] = 0;
    m.Press(18, 1); // "inputb" on entry 1
    EXPECT_EQ(gCalls[0], 1) << "the menu's own event";
    EXPECT_EQ(gCalls[1], 1) << "the current entry's";
    EXPECT_EQ(PlayEngine::menuSoundRequests & 8u, 8u) << "MenuBack";
    m.menu.menuFlags &= ~GUIMenuFlags::kPlayBackSound;
    PlayEngine::menuSoundRequests = 0;
    m.Press(18, 0);
    EXPECT_EQ(PlayEngine::menuSoundRequests, 0u);
    EXPECT_EQ(gCalls[1], 1) << "entry 0 has no event";

    // The press on entry 0 has also fired the menu's own event, so its counter starts again before
    // the next check.
    gCalls[0] = 0;
    m.Press(kDown, 2); // the bottom row: no move, but the events still fire
    EXPECT_EQ(gCalls[0], 1);
}

// Choosing inside a page leaves the chosen index and the next screen's name with the page. A page
// that is paused must also be set going again to act on them.
TEST(GUIMenuNavigation, ChoosingOnAPausedPageLetsThePagePlayOnWithTheChoice)
{
    GUIPage page;
    page.playState = kGUIPaused;
    GUIClip target;
    GUIMenu* menu = GUITest_Add(&page, new GUIMenu, "Menu");
    for (int32_t i = 0; i < 2; ++i) {
        auto* entry = new GUIMenuEntry;
        entry->target = &target;
        menu->instances.Adopt(entry);
    }
    auto* second = static_cast<GUIMenuEntry*>(ISerialiseList::Next(menu->instances.First()));
    // Only the second entry names a screen, so "Options" on the page proves that the selected
    // entry was used and not the first.
    GUIString_Assign(&second->nextScreen, "Options", 7);
    menu->HandleEvent(kGUIEventAboutToPlay, nullptr);
    menu->SetSelection(0, 1, true);
    menu->HandleEvent(17, nullptr);
    EXPECT_EQ(page.chosenEntry, 1);
    EXPECT_STREQ(GUIString_Text(page.nextScreen), "Options");
    EXPECT_NE(page.playState, kGUIPaused) << "resumed";
    PlayEngine::menuSoundRequests = 0;
}

// With play mode 3 the look is not played between its ends: the clip jumps to "SelectStart" at
// frame 10 or "DeselectStart" at frame 20 and keeps that time.
TEST(GUIMenuNavigation, LabelMarkerEntriesJumpToTheirLabelAndTheHighlightTakesItsColours)
{
    BuiltMenu m(2);
    for (ISerialise* i = m.menu.instances.First(); i; i = ISerialiseList::Next(i))
        static_cast<GUIMenuEntry*>(i)->playMode = 3;
    // Each row's tree: a "MenuEntry" clip with its two labels and a "MenuEntryX" highlight.
    GUIClip* looks[2];
    GUIClip* highlights[2];
    for (int32_t r = 0; r < 2; ++r) {
        // The looks are hung on rows that are already built, so the selected state is set directly
        // below without another build.
        auto* row = m.menu.VisibleAt(r);
        looks[r] = GUITest_Add(row, new GUIClip, "MenuEntry");
        looks[r]->stopFrame = 30.0f;
        const char* labels[] = {"SelectStart", "DeselectStart"};
        for (int32_t k = 0; k < 2; ++k) {
            auto* label = new GUISerialiseEvent;
            GUITest_SetName(label, labels[k]);
            label->frame = float(10 + 10 * k);
            looks[r]->timeEvents.Adopt(label);
        }
        highlights[r] = GUITest_Add(row, new GUIClip, "MenuEntryX");
        highlights[r]->finishFrame = 12.0f;
        highlights[r]->stopFrame = 12.0f;
    }
    m.menu.SetEntrySelected(true, 0, 0, false);
    EXPECT_NEAR(looks[0]->CurrentFrame(), 10.0f, 1e-4f);
    EXPECT_TRUE(looks[0]->clipFlags & GUIClipFlags::kKeepTime);
    // Selecting puts the highlight at frame 5 and plays it forwards. Deselecting changes its
    // colour, sends it back to frame 0 and clears the forward direction.
    EXPECT_FLOAT_EQ(highlights[0]->colour[0], 255.0f);
    EXPECT_NEAR(highlights[0]->CurrentFrame(), 5.0f, 1e-4f);
    EXPECT_TRUE(highlights[0]->Forward());
    m.menu.SetEntrySelected(false, 0, 0, false);
    EXPECT_NEAR(looks[0]->CurrentFrame(), 20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(highlights[0]->colour[0], 63.0f);
    EXPECT_FLOAT_EQ(highlights[0]->colour[1], 191.0f);
    EXPECT_FLOAT_EQ(highlights[0]->colour[2], 255.0f);
    EXPECT_NEAR(highlights[0]->CurrentFrame(), 0.0f, 1e-4f);
    EXPECT_FALSE(highlights[0]->Forward());
}

// Ten entries are shown through three rows. The selection is kept in the middle row while the
// window moves, and when it reaches an end row, the row at the other end is reused instead of a
// new one being made.
TEST(GUIMenuDynamic, AWindowedMenuMovesItsWindowAndRecyclesItsEndRows)
{
    DynamicMenu m(10, GUIMenuFlags::kDynamicMenuLiveUpdate);
    m.menu->visibleBeforeSelection = 1;
    m.menu->visibleAfterSelection = 1;
    m.menu->HandleEvent(kGUIEventAboutToPlay, nullptr);
    m.menu->HandleEvent(kGUIEventInit, nullptr);
    m.menu->SetInputState(kGUIInputEnabled);
    PlayEngine::SetInputFocus(m.menu);
    ASSERT_EQ(m.menu->VisibleCount(), 3);
    EXPECT_EQ(m.menu->AbsoluteSelection(0), 0);

    // At the top the window does not move up.
    m.menu->HandleEvent(kUp, nullptr);
    EXPECT_EQ(m.menu->AbsoluteSelection(0), 0);
    // Down moves the window with the selection: the selection stays in the middle row.
    m.menu->HandleEvent(kDown, nullptr);
    m.menu->HandleEvent(kDown, nullptr);
    EXPECT_EQ(m.menu->AbsoluteSelection(0), 2);
    // The stored selection is the row inside the window. The absolute index is that row plus the
    // first shown entry, here 1 + 1 = 2.
    EXPECT_EQ(m.menu->selection[0], 1);
    EXPECT_EQ(m.menu->firstShownEntry, 1);
    m.menu->HandleEvent(kGUIEventTime, nullptr); // the live rows refill around it
    EXPECT_STREQ(m.RowText(0), "row1");
    EXPECT_STREQ(m.RowText(1), "row2");
    EXPECT_STREQ(m.RowText(2), "row3");

    // Within the window's margin at the bottom, the top row goes round to the bottom.
    GUIDrawObject* top = m.menu->VisibleAt(0);
    // Taken before the recycling, because afterwards VisibleAt(2) is the row that has been moved.
    const float bottomY = m.menu->VisibleAt(2)->position[1];
    // Written directly, since a down press would move the window along and never leave the
    // selection on the end row.
    m.menu->selection[0] = 2;
    m.menu->ScrollDynamicWindow();
    EXPECT_EQ(m.menu->VisibleAt(2), top);
    EXPECT_NEAR(top->position[1], bottomY - m.menu->entryOffset[1], 1e-6f);
    EXPECT_STREQ(m.RowText(2), "row3"); // index rows + first shown - 1
    // The row that was selected has moved up one place, so the stored selection goes from 2 to 1
    // to stay with it.
    EXPECT_EQ(m.menu->selection[0], 1);
    // Within the margin at the top, the bottom row goes round to the top.
    GUIDrawObject* bottom = m.menu->VisibleAt(2);
    const float topY = m.menu->VisibleAt(0)->position[1];
    m.menu->selection[0] = 0;
    m.menu->ScrollDynamicWindow();
    EXPECT_EQ(m.menu->VisibleAt(0), bottom);
    EXPECT_NEAR(bottom->position[1], topY + m.menu->entryOffset[1], 1e-6f);
    EXPECT_STREQ(m.RowText(0), "row1"); // the first shown entry
    EXPECT_EQ(m.menu->selection[0], 1);
}

TEST(GUIMenuDynamic, BoundValuesShowInTheirRowsText)
{
    // Clone is overridden along with Format. With the base version, a copied entry would get a
    // plain GUIMenuEntryData and lose the formatting.
    struct Percent : GUIMenuEntryData {
        void Format(GUIDrawObject* text) override { GUIText_SetKey(dynamic_cast<GUIText*>(text), "75%"); }
        GUIMenuEntryData* Clone() const override { return new Percent(*this); }
    };
    BuiltMenu m(2);
    auto* entry = static_cast<GUIMenuEntry*>(m.menu.instances.First());
    ASSERT_NE(entry->visibleEntry, nullptr);
    // Added after the build, so it starts out empty and the time event is the only thing that can
    // write to it.
    auto* text = GUITest_Add(entry->visibleEntry, new GUIText, "Text");
    GUIString_Assign(&entry->string, "Volume", 6);
    int32_t value = 75;
    entry->binding = new Percent;
    entry->binding->value = &value;
    m.menu.HandleEvent(kGUIEventTime, nullptr);
    EXPECT_STREQ(GUIString_Text(text->text), "") << "a value that is not shown is not written";
    // With the flag set, the next time event lets Format write the row's text, and its key stands
    // in place of the entry's own "Volume".
    entry->binding->flags = GUIMenuEntryData::kShowValue;
    m.menu.HandleEvent(kGUIEventTime, nullptr);
    EXPECT_STREQ(GUIString_Text(text->text), "75%");
}

} // namespace

namespace {

// What belongs to an entry rather than to the shared template has to reach its row during the
// build: the formatted value, the disabled look and copies of its time events.
TEST(GUIMenuBuild, RowsTakeTheirEntrysValueDisabledLookAndTimeEvents)
{
    struct Level : GUIMenuEntryData {
        void Format(GUIDrawObject* text) override
        {
            GUIText_SetKey(dynamic_cast<GUIText*>(text), *static_cast<int32_t*>(value) ? "on" : "off");
        }
        GUIMenuEntryData* Clone() const override { return new Level(*this); }
    };
    GUIClip target;
    GUITest_Add(&target, new GUIText, "Text");
    GUIClip* look = GUITest_Add(&target, new GUIClip, "MenuDisabled");
    look->finishFrame = 8.0f;
    GUIMenu menu;
    menu.menuFlags |= GUIMenuFlags::kHorizWrapMenu;
    int32_t value = 0;
    for (int32_t i = 0; i < 2; ++i) {
        auto* entry = new GUIMenuEntry;
        entry->target = &target;
        entry->entryFlags |= GUIMenuEntryFlags::kLeftRightDataChange | (i ? GUIMenuEntryFlags::kDisabled : 0);
        auto* event = new GUICallFuncEvent;
        // Different frames, 1 and 2, show that each row received its own entry's event.
        event->frame = float(i + 1);
        entry->timeEvents.Adopt(event);
        if (i == 0) {
            entry->binding = new Level;
            entry->binding->value = &value;
            entry->binding->max = 1.0f;
            entry->binding->flags = GUIMenuEntryData::kWrap;
        }
        menu.instances.Adopt(entry);
    }
    menu.HandleEvent(kGUIEventAboutToPlay, nullptr);
    auto row = [&](int32_t r) { return dynamic_cast<GUIClip*>(menu.VisibleAt(r)); };
    // Returns a std::string so that the comparisons below look at the characters and not at
    // pointers.
    auto rowText = [&](int32_t r) {
        auto* text = dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(row(r), "Text"));
        return std::string(text ? GUIString_Text(text->text) : "");
    };
    auto rowLook = [&](int32_t r) { return dynamic_cast<GUIClip*>(GUIDrawObject_FindInTree(row(r), "MenuDisabled")); };
    // The binding has no kShowValue, yet the row shows "off": the build writes a bound value
    // regardless, while that flag governs the rewriting at each time event.
    EXPECT_EQ(rowText(0), "off");
    EXPECT_FALSE(rowLook(0)->Forward());
    // The enabled entry's look rests at frame 0; only the disabled one is given the finish frame 8
    // as its stop.
    EXPECT_FLOAT_EQ(rowLook(0)->stopFrame, 0.0f);
    EXPECT_TRUE(rowLook(1)->Forward()) << "the disabled entry plays its look to the end";
    EXPECT_FLOAT_EQ(rowLook(1)->stopFrame, 8.0f);
    for (int32_t r = 0; r < 2; ++r) {
        auto* first = static_cast<GUISerialiseEvent*>(row(r)->timeEvents.First());
        ASSERT_NE(first, nullptr) << r;
        EXPECT_FLOAT_EQ(first->frame, float(r + 1)) << "the entry's own event, copied";
    }

    // A value change shows again at once.
    PlayEngine::SetInputFocus(&menu);
    menu.SetInputState(kGUIInputEnabled);
    // Right raises the value from 0 to 1, which is still within max, so the wrap is not used. The
    // text is checked with no time event in between.
    menu.HandleEvent(kRight, nullptr);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(rowText(0), "on");
    // The menu is a local, so it has to leave the focus lists before it is destroyed.
    PlayEngine::RemoveFromFocusLists(&menu);
    PlayEngine::menuSoundRequests = 0;
}

} // namespace

#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIPanel.h"

namespace {

// Row 0 names the model in another case and one bitmap; row 1 names
// pictures that do not exist.
int32_t FillPictures(GUIObject*, uint32_t, void* data)
{
    // The scene is registered as "Hero", so row 0 finds it only if case is ignored. The null
    // second bitmap must leave "Image2" empty.
    auto* record = static_cast<GUIMenuEntryEventData*>(data);
    record->model = record->index == 0 ? "HERO" : "nobody";
    record->bitmaps[0] = record->index == 0 ? "Icon" : "missing";
    record->bitmaps[1] = nullptr;
    return 1;
}

// Follows the use counts of one scene and one bitmap through building, refilling and destroying
// the rows that show them. Just row 0 names them, so each count must be exactly 1 after the build.
TEST(GUIMenuDynamic, RowsShowTheNamedSceneAndBitmapsAndHoldOneUseEach)
{
    auto* scene = new GUISceneGSC;
    GUITest_SetName(scene, "Hero");
    // The list takes over the scene, but the raw pointer stays valid for the checks until
    // DeleteAll near the end.
    GUI_Scenes().assets.Adopt(scene);
    auto* icon = new GUIBitmap;
    GUITest_SetName(icon, "Icon");
    GUI_Bitmaps().assets.Adopt(icon);
    // A global that other cases share, so its value is kept here and put back at the end.
    const uint8_t filter = gGUIAssetFilter;
    gGUIAssetFilter = 0;
    {
        DynamicMenu m(2);
        GUITest_Add(&m.target, new GUIModel, "Model");
        // The child names choose the field: "Model" shows the record's model, "Image" its first
        // bitmap and "Image2" its second.
        GUITest_Add(&m.target, new GUIPanel, "Image");
        GUITest_Add(&m.target, new GUIPanel, "Image2");
        m.menu->getDynamicEntryFunc.function = FillPictures;
        m.menu->Build();
        ASSERT_EQ(m.menu->VisibleCount(), 2);
        auto model = [&](int32_t row) {
            return dynamic_cast<GUIModel*>(GUIDrawObject_FindInTree(m.menu->VisibleAt(row), "Model"));
        };
        auto image = [&](int32_t row, const char* name) {
            return dynamic_cast<GUIPanel*>(GUIDrawObject_FindInTree(m.menu->VisibleAt(row), name));
        };
        ASSERT_NE(model(0), nullptr);
        EXPECT_EQ(model(0)->sceneAsset, scene) << "a model's scene matches in any case";
        EXPECT_EQ(image(0, "Image")->bitmap, icon);
        EXPECT_EQ(image(0, "Image2")->bitmap, nullptr);
        EXPECT_EQ(model(1)->sceneAsset, nullptr) << "a name that finds nothing leaves the child empty";
        EXPECT_EQ(image(1, "Image")->bitmap, nullptr);
        EXPECT_EQ(scene->useCount, 1);
        EXPECT_EQ(icon->useCount, 1);
        // Filling the row again moves its references rather than adding them.
        m.menu->FillDynamicEntry(m.menu->VisibleAt(0), 0);
        EXPECT_EQ(scene->useCount, 1);
        // Filling row 0 with index 1 brings names that find nothing, so the old references must be
        // given back and both counts drop to 0.
        m.menu->FillDynamicEntry(m.menu->VisibleAt(0), 1);
        EXPECT_EQ(scene->useCount, 0);
        EXPECT_EQ(icon->useCount, 0);
        // Takes the references again, so that the zero counts after the block show what destroying
        // the rows does and not what the previous refill did.
        m.menu->FillDynamicEntry(m.menu->VisibleAt(0), 0);
    }
    EXPECT_EQ(scene->useCount, 0) << "the rows gave their uses back";
    EXPECT_EQ(icon->useCount, 0);
    gGUIAssetFilter = filter;
    // Deleted only after the rows are gone, because a row still holding a scene or bitmap would
    // give back its use to a deleted asset.
    GUI_Scenes().assets.DeleteAll();
    GUI_Bitmaps().assets.DeleteAll();
}

} // namespace
