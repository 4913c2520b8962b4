/*
 * Checks cursor movement, drawing and category cycling against the real grid code. The fixture
 * fixes the frame time, clock, cursors and screen fade, and DrawnIcons reads back what was drawn,
 * so the expected values can be worked out by hand. The cursor tests pass plain counts and need no
 * collection, while the others load a small one from text first. Icons accumulate between draws,
 * so a test clears the list before counting again.
 */
#include "game/hub/CollectionGrid.h"

#include "game/front-end/FrontEndView.h"
#include "game/hud/GameTimers.h"
#include "game/hud/Panel.h"
#include "game/hub/DrawnIconsTestSupport_test.h"

#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CollectionTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/transitions/ScreenFade.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using DrawnIcon = hubtest::DrawnIcons::Icon;
// An unavailable type's icon is drawn at half alpha.
bool Dim(const DrawnIcon& icon) { return icon.alpha == 0.5f; }

// Saves the globals the grid reads, gives them known values and puts them back afterwards. Player
// 0 is the one that moves; player 1 is parked on cell 99, which no grid here reaches.
class Grid : public CollectionFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because DrawnIcons, created below, puts its icons into a
        // character list that is already set up.
        CollectionFixture::SetUp();
        keep_(Game_FrameTime, 1.0f / 60.0f); // the cycle runs on the frame time
        savedCursors_ = gGridCursors;
        drawn_.emplace(); // the collection's character list shows the icons
        keep_(gGameTimers.free.time, 0.2f); // the game clock the blink reads
        gGridCursors = GridCursorState{};
        gGridCursors.cell[1] = 99; // the other player is off the grid unless a test puts it on
        // The level-change transition is the current fade; uncovered unless a test covers the screen.
        keep_(gScreenFadeTable, ScreenFadeTable{});
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_StartKind(6, 1, 0.0f);
        ScreenFade_SetLevel(&gScreenFadeTable, 0.0f);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the DrawnIcons destructor writes the saved icon
        // numbers back into the character list, so that list must still exist.
        drawn_.reset();
        gGridCursors = savedCursors_;
        keep_.Restore();
        CollectionFixture::TearDown();
    }
    // A view copied from the collection into the test's own arena.
    CollectionView Built(int32_t columns)
    {
        // The returned view's records live in this arena, which has room for 64. A second call
        // clears it, so only the latest view may be used.
        viewArena_.assign(64 * sizeof(CollectionRecord), 0);
        uint8_t* cursor = viewArena_.data();
        CollectionView view;
        CollectionView_Build(nullptr, 0, 0, &view, CollectionViewFilter{}, columns, &cursor,
                             viewArena_.data() + viewArena_.size(), false, 0, nullptr);
        return view;
    }
    // Puts player 0 on a cell and returns where the move would take it. The row count is rounded
    // up as the draw does it, since GridCursor_Up relies on it to find the bottom of a column.
    int32_t Move(int32_t (*move)(int32_t, int32_t, int32_t, int32_t, int32_t), int32_t from, int32_t count,
                 int32_t columns)
    {
        gGridCursors.cell[0] = from;
        return move(0, 0, count, Math_CeilDiv(count, columns), columns);
    }
    std::vector<DrawnIcon>& Icons() { return drawn_->icons(); }
    std::optional<hubtest::DrawnIcons> drawn_;
    GridCursorState savedCursors_;
    ry::test::KeptGlobals keep_;
    std::vector<uint8_t> viewArena_;
};

TEST_F(Grid, SevenCellsInThreeColumnsMakeThreeRowsAndTheCursorsWrap)
{
    EXPECT_EQ(Math_CeilDiv(7, 3), 3);
    struct Case {
        int32_t (*move)(int32_t, int32_t, int32_t, int32_t, int32_t);
        int32_t from, expected;
        const char* what;
    };
    // The cells lie as 0 1 2, then 3 4 5, then 6 alone, so columns 1 and 2 have no third cell.
    const Case cases[] = {
        {GridCursor_Down, 5, 2, "down from the last row's missing column goes to the top"},
        {GridCursor_Down, 6, 0, "down from the short last row goes to the top of its column"},
        {GridCursor_Down, 1, 4, "down within the grid"},
        {GridCursor_Up, 0, 6, "up from the top of column 0 goes to its last cell"},
        {GridCursor_Up, 2, 5, "up from the top of a short column skips the missing cell"},
        {GridCursor_Up, 4, 1, "up within the grid"},
        {GridCursor_Right, 2, 0, "right wraps within its row"},
        {GridCursor_Right, 6, 6, "right on a one-cell row stays"},
        {GridCursor_Left, 3, 5, "left wraps within its row"},
        {GridCursor_Left, 6, 6, "left on the short row steps back to a real cell"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Move(c.move, c.from, 7, 3), c.expected) << c.what;
    // The clamp setting never wraps to the far side.
    gGridCursors.clamp = true;
    EXPECT_EQ(Move(GridCursor_Down, 5, 7, 3), 5);
    EXPECT_EQ(Move(GridCursor_Up, 0, 7, 3), 0);
    EXPECT_EQ(Move(GridCursor_Right, 2, 7, 3), 2);
    EXPECT_EQ(Move(GridCursor_Left, 3, 7, 3), 3);
    // Clamping stops only moves that cross an edge; this one stays inside the grid and still goes
    // ahead.
    EXPECT_EQ(Move(GridCursor_Down, 1, 7, 3), 4);
}

TEST_F(Grid, TheOtherPlayersCursorIsSteppedOver)
{
    gGridCursors.cell[1] = 1;
    // Cell 1 is taken, so a second step is made; it crosses the row's edge and wraps to 0.
    EXPECT_EQ(Move(GridCursor_Right, 0, 2, 2), 0) << "two cells, the other one taken: back to its own";
    gGridCursors.cell[1] = 3;
    // The step to 3 meets the other cursor, and the second step carries on down the column to 6.
    EXPECT_EQ(Move(GridCursor_Down, 0, 9, 3), 6);
    gGridCursors.cell[1] = 1;
    // The same skip along a row: 1 is taken, so the cursor lands on 2.
    EXPECT_EQ(Move(GridCursor_Right, 0, 9, 3), 2);
}

TEST_F(Grid, TheDrawLaysOutTheCellsDimsTheUnavailableAndBlinksDebugRecords)
{
    Load("collect hero story\n"
         "collect mage story\n"
         "collect troll\n"
         "collect rat\n");
    CollectionView view = Built(3);
    ASSERT_EQ(view.count, 4);
    view.records[3].flags |= kCollectDebugOnly; // as a debug build's view holds it
    // With three non-debug records only one row is centred, which puts that row at y 0 and the
    // debug record a full cell height below. Counting all four would centre two rows and place it
    // half a cell height below instead.
    view.notDebug = 3;
    {
        ScopedSaveData save;
        gSaveData.characterBytes[1] = 1; // only the hero is available
        gGameTimers.free.time = 0.2f;    // second half of the quarter second: debug records show
        // 0.2 mod 0.25 is 0.2, past the 0.125 switch, so the debug record shows and all four icons
        // are drawn.
        ASSERT_EQ(CollectionGrid_Draw(&view, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, false, 0), 1);
        ASSERT_EQ(Icons().size(), 4u);
        EXPECT_FALSE(Dim(Icons()[0]));
        EXPECT_TRUE(Dim(Icons()[1]));
        EXPECT_FLOAT_EQ(Icons()[1].scale, kGridIconSize * 0.666f);
        // Three columns centred on 0 start at 0 - 0.5 * 2 * 0.15 = -0.15, one cell width to the
        // left.
        EXPECT_FLOAT_EQ(Icons()[0].x, -kGridCellWidth);
        EXPECT_FLOAT_EQ(Icons()[2].x, kGridCellWidth);
        EXPECT_FLOAT_EQ(Icons()[3].y, kGridCellHeight);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(Icons()[size_t(i)].type, view.records[i].type) << "each cell shows its own type's icon";
        EXPECT_EQ(gGridLayout.rows, 2);
        float x;
        // The position is stored as raw float bytes inside the code array, so it is copied out
        // rather than read through a cast pointer.
        std::memcpy(&x, view.records[2].code + 8, sizeof x);
        EXPECT_FLOAT_EQ(x, kGridCellWidth) << "the cell's place is kept for the hit tests";
        Icons().clear();
        // 0.3 mod 0.25 is 0.05, below 0.125. The clock stays here for the later draws in this
        // block, so the debug record is missing from them too.
        gGameTimers.free.time = 0.3f; // first half: hidden
        CollectionGrid_Draw(&view, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, false, 0);
        EXPECT_EQ(Icons().size(), 3u);
        // The show-all bit draws every type undimmed.
        Icons().clear();
        view.flags |= kViewShowAll;
        CollectionGrid_Draw(&view, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, false, 0);
        for (const DrawnIcon& icon : Icons())
            EXPECT_FALSE(Dim(icon));
        // A player's selection is highlighted, and hidden when asked.
        Icons().clear();
        const CharIdItem selections[] = {{2, 0, 0}, {kCharIdListEnd, 0, 0}};
        CollectionGrid_Draw(&view, 0.0f, 0.0f, 1.0f, selections, 1.0f, true, 0);
        // Four records less the blinked-out debug one and the selected type 2 leave two icons.
        EXPECT_EQ(Icons().size(), 2u);

        // The display's wide-screen setting narrows the cells by its display mode.
        uint8_t options[64] = {};
        gSaveData.options = options;
        // Without a new value this only records the panel layout, so that TearDown restores it
        // after the cases below overwrite it.
        keep_(gPanelLayout);
        struct Wide {
            uint8_t display;
            int32_t mode;
            float aspect, widthFactor, heightFactor;
        };
        // The first case has the wide setting off, so its mode 1 must change nothing. The last has
        // it on with mode 0, which keeps the width but still shortens the height.
        for (const Wide& w : {Wide{0, 1, 1.0f, 1.0f, 1.0f}, Wide{1, 1, 1.0f, 0.75f, 0.875f},
                              Wide{1, 2, 1.0f, 0.8333f, 0.875f}, Wide{1, 3, 2.0f, 1.3333f / 2.0f, 0.875f},
                              Wide{1, 0, 1.0f, 1.0f, 0.875f}}) {
            options[kOptionsDisplayByte] = w.display;
            gPanelLayout.aspectSetting = w.mode;
            gPanelLayout.displayAspect = w.aspect;
            CollectionGrid_Draw(&view, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, false, 0);
            EXPECT_FLOAT_EQ(gGridLayout.cellWidth, kGridCellWidth * w.widthFactor) << int(w.display) << w.mode;
            EXPECT_FLOAT_EQ(gGridLayout.cellHeight, kGridCellHeight * w.heightFactor) << int(w.display) << w.mode;
        }
        // The options array is local to this block, so the global pointer is dropped before the
        // array goes out of scope.
        gSaveData.options = nullptr;
    }
    // Nothing while the screen is covered, or for an empty view.
    Icons().clear();
    // Half covered is enough, because the draw stops at any level above 0.
    ScreenFade_SetLevel(&gScreenFadeTable, 0.5f);
    EXPECT_EQ(CollectionGrid_Draw(&view, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, false, 0), 0);
    ScreenFade_SetLevel(&gScreenFadeTable, 0.0f);
    // Shows that the fade caused the 0 above, as the same view draws again once the level is back
    // to 0.
    ASSERT_EQ(CollectionGrid_Draw(&view, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, false, 0), 1) << "uncovered again";
    Icons().clear();
    CollectionView empty;
    EXPECT_EQ(CollectionGrid_Draw(&empty, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, false, 0), 0);
    EXPECT_TRUE(Icons().empty());
}

TEST_F(Grid, ACategoryCyclesThroughItsMembersStaggeredByATenth)
{
    // Category 3 gets two members and a period of 1.0, category 4 one member and a period of 0.5.
    Load("collect hero cat 3\n"
         "collect mage cat 3\n"
         "collect troll cat 4\n");
    CategoryCycle_Reset();
    EXPECT_FLOAT_EQ(gCollection.cycleTimer[3], 0.3f);
    EXPECT_FLOAT_EQ(gCollection.cycleTimer[4], 0.4f) << "within a one-member period of 0.5";
    EXPECT_EQ(gCollection.cycleTimer[5], 0.0f) << "no members";
    const CollectionRecord* r = &gCollection.records[0];
    int32_t type = -1;
    ASSERT_EQ(CollectionGrid_CurrentOfCategory(&r, &type), 1);
    EXPECT_EQ(type, 1) << "0.3 of a second into a 1.0 s period: the first member";
    // Fifteen frames of 1/60 add 0.25, taking category 3 from 0.3 to 0.55, past the halfway point
    // where the second member takes over.
    for (int32_t i = 0; i < 15; ++i)
        CategoryCycle_Update(nullptr);
    // The lookup redirects the pointer to the member it found, so it is set back to the cell's own
    // record before each new query.
    r = &gCollection.records[0];
    CollectionGrid_CurrentOfCategory(&r, &type);
    EXPECT_EQ(type, 2);
    r = &gCollection.records[2];
    // After 55 frames in all, category 4 has run from 0.4 to about 1.317 and wrapped to about
    // 0.317, which is still its only member.
    for (int32_t i = 0; i < 40; ++i)
        CategoryCycle_Update(nullptr);
    CollectionGrid_CurrentOfCategory(&r, &type);
    EXPECT_EQ(type, 3) << "one member always shows itself";
    uint8_t slow[32] = {};
    // Only category 3 is slowed, so one update should add 1/120 of a second to its timer rather
    // than 1/60.
    slow[3] = 1;
    const float before = gCollection.cycleTimer[3];
    CategoryCycle_Update(slow);
    EXPECT_NEAR(gCollection.cycleTimer[3], std::fmod(before + 0.5f * Game_FrameTime, 1.0f), 1e-5f);
}

} // namespace
