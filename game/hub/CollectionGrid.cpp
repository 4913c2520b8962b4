/*
 * Lays out and draws the character-select grid, keeps the timers that let one cell rotate through
 * a category's members, and works out where a player's cursor goes next. CategoryCycle_Reset sets
 * the period and starting offset of each category from the loaded collection, CategoryCycle_Update
 * advances them by the frame time, and the draw asks CollectionGrid_CurrentOfCategory which member
 * is up. A draw publishes its measurements in gGridLayout and writes each cell's position into the
 * view's own records. The cursor moves read gGridCursors but only return the new cell, so storing
 * it is left to the caller.
 */
#include "game/hub/CollectionGrid.h"

#include "game/chartypes/CharIcon.h"
#include "game/chartypes/CharLoading.h"
#include "game/front-end/FrontEndView.h"
#include "game/hud/GameTimers.h"
#include "game/hud/Panel.h"
#include "game/levels/AreaTable.h"
#include "game/chartypes/CharCollection.h"
#include "game/basics/GameMaths.h"
#include "game/progress/SaveData.h"
#include "game/transitions/ScreenFade.h"

#include <cmath>
#include <cstring>

GridLayout gGridLayout;
GridCursorState gGridCursors;

namespace {

constexpr float kTwoPi = 6.2831855f;
// Seconds each member stays up: a category of three has a period of 1.5.
constexpr float kCyclePerMember = 0.5f;
constexpr uint8_t kPlayerColours[2][4] = {{255, 255, 0, 128}, {0, 255, 255, 128}};
constexpr uint8_t kNormalColour[4] = {128, 128, 128, 128};

// The grid's blink and pulse run on the game's free-running clock.
float Clock() { return gGameTimers.free.time; }

void DrawIcon(int32_t type, float x, float y, float, float size, const uint8_t* colour, bool dim, int32_t parameter)
{
    // An alpha of 128 counts as full opacity, so it gives 1.0, or 0.5 for a dimmed icon.
    CharIcon_Draw(type, 0, x, y, size, static_cast<float>(colour[3]) / 128.0f * (dim ? 0.5f : 1.0f), parameter);
}

// Gives -1 for a type outside the collection, which matches no cell because the draw compares only
// categories of 0 and above.
int8_t CategoryOf(int32_t type)
{
    const int32_t i = IdTable_Find(type, nullptr, 0);
    return i >= 0 ? gCollection.records[i].category : -1;
}

int32_t Other(int32_t player) { return gGridCursors.cell[player == 0 ? 1 : 0]; }

} // namespace

// Replaces the record, and the type if asked for, with the category member whose turn it is. Every
// failure returns 0 before anything is written, so the draw can ignore the result and go on
// showing the cell's own record.
int32_t CollectionGrid_CurrentOfCategory(const CollectionRecord** record, int32_t* type)
{
    if (!record || !*record)
        return 0;
    const int32_t k = (*record)->category;
    if (k < 0 || k >= kCollectionCategories || gCollection.categoryCount[k] == 0 || gCollection.cyclePeriod[k] <= 0.0f)
        return 0;
    const int32_t members = gCollection.categoryCount[k];
    // The timer's share of the period picks the member: with two members, a period of 1.0 and a
    // timer of 0.55, 2 * 0.55 / 1.0 floors to 1, the second member.
    const auto index = static_cast<int32_t>(std::floor(members * gCollection.cycleTimer[k] / gCollection.cyclePeriod[k]));
    if (index < 0 || index >= members)
        return 0;
    const int32_t at = gCollection.members[k][index];
    if (at < 0 || at >= gCollection.count)
        return 0;
    *record = &gCollection.records[at];
    if (type)
        *type = (*record)->type;
    return 1;
}

// Needs the periods from CategoryCycle_Reset; a category whose period is 0 is passed over. A null
// slow array runs every category at full speed, and a set entry halves the speed of its category.
void CategoryCycle_Update(const uint8_t slow[32])
{
    for (int32_t c = 0; c < kCollectionCategories; ++c) {
        const float period = gCollection.cyclePeriod[c];
        if (period <= 0.0f)
            continue;
        const float step = slow && slow[c] ? 0.5f * Game_FrameTime : Game_FrameTime;
        // The remainder is kept on wrapping, so the timer stays below its period and the member
        // index stays in range.
        gCollection.cycleTimer[c] = std::fmod(gCollection.cycleTimer[c] + step, period);
    }
}

void CategoryCycle_Reset()
{
    for (int32_t c = 0; c < kCollectionCategories; ++c) {
        gCollection.cyclePeriod[c] = gCollection.categoryCount[c] * kCyclePerMember;
        // Starting a tenth of a second apart keeps the categories from all changing at once. The
        // offset is wrapped into the period: category 7 with one member starts at 0.7 mod 0.5 =
        // 0.2. An empty category has period 0, by which fmod would give NaN, so it gets 0.
        gCollection.cycleTimer[c] =
            gCollection.categoryCount[c] > 0 ? std::fmod(c * 0.1f, gCollection.cyclePeriod[c]) : 0.0f;
    }
}

int32_t CollectionGrid_Draw(CollectionView* view, float centreX, float centreY, float scale,
                            const CharIdItem* selections, float alpha, bool hideHighlighted, int32_t parameter)
{
    // Nothing is drawn while a screen transition covers the screen.
    if (!view || !view->records || view->columns == 0 || view->count == 0 || ScreenFade_GetLevel(&gScreenFadeTable) > 0.0f)
        return 0;
    const int32_t columns = view->columns;
    const int32_t rows = Math_CeilDiv(view->count, columns);
    float cellWidth = kGridCellWidth * scale;
    float cellHeight = kGridCellHeight * scale;
    const float iconSize = kGridIconSize * scale;
    // The display's wide-screen setting, its display mode and aspect.
    if (gSaveData.options && gSaveData.options[kOptionsDisplayByte] == 1) {
        const int32_t mode = gPanelLayout.aspectSetting;
        const float aspect = gPanelLayout.displayAspect;
        // Mode 3 fits the width to the real aspect, so 2.0 gives 1.3333 / 2.0 = 0.66665; an aspect
        // of 0 or less keeps the full width rather than dividing by it.
        cellWidth *= mode == 1 ? 0.75f : mode == 2 ? 0.8333f : mode == 3 && aspect > 0.0f ? 1.3333f / aspect : 1.0f;
        cellHeight *= 0.875f;
    }
    GridLayout& g = gGridLayout;
    g.centreX = centreX;
    g.centreY = centreY;
    g.cellWidth = cellWidth;
    g.cellHeight = cellHeight;
    g.rows = rows;
    g.columns = columns;
    g.left = centreX - 0.5f * static_cast<float>(columns - 1) * cellWidth;
    // Only the rows needed for non-debug records are centred, while g.rows counts them all. With
    // four records, one of them debug, in three columns, the first row sits on centreY and the
    // fourth record hangs one row below.
    g.top = centreY - 0.5f * static_cast<float>(Math_CeilDiv(view->notDebug, columns) - 1) * cellHeight;

    const bool onePerCategory = (view->flags & kViewOnePerCategory) != 0;
    int32_t selectedCategory[2] = {-1, -1};
    // The list may end after player 0, so the end id is tested before each entry is used; a
    // missing player keeps -1.
    if (selections && onePerCategory)
        for (int32_t p = 0; p < 2 && selections[p].id != kCharIdListEnd; ++p)
            selectedCategory[p] = CategoryOf(selections[p].id);
    const float now = Clock();
    // Swings between 0.8 and 1.0 twice a second.
    const float pulse = 0.9f + 0.1f * std::sin(std::fmod(now, 0.5f) / 0.5f * kTwoPi);
    const bool blinkOn = std::fmod(now, 0.25f) >= 0.125f;
    for (int32_t i = 0; i < view->count; ++i) {
        CollectionRecord& cell = view->records[i];
        const float x = g.left + static_cast<float>(i % columns) * cellWidth;
        const float y = g.top + static_cast<float>(i / columns) * cellHeight;
        // The cell's place goes into the tail of the record's code, for the screens' hit tests.
        std::memcpy(cell.code + 8, &x, sizeof x);
        std::memcpy(cell.code + 12, &y, sizeof y);
        // Tested after the positions are stored, so a fully transparent grid still has up-to-date
        // places for hit tests.
        if (alpha <= 0.0f)
            continue;
        const CollectionRecord* shown = &cell;
        int32_t type = cell.type;
        if (onePerCategory)
            CollectionGrid_CurrentOfCategory(&shown, &type);
        // A shared category marks the cell whichever member is showing; otherwise the type itself
        // is looked up. Player 0 wins when both chose the same category. An owner above 1 is
        // dropped because kPlayerColours has two rows.
        int32_t owner = -1;
        if (shown->category >= 0 && shown->category == selectedCategory[0])
            owner = 0;
        else if (shown->category >= 0 && shown->category == selectedCategory[1])
            owner = 1;
        else if (selections && IdPairList_Find(selections, type, &owner) && owner > 1)
            owner = -1;
        if ((shown->flags & kCollectDebugOnly) && !blinkOn)
            continue;
        if (owner >= 0 && hideHighlighted)
            continue;
        uint8_t colour[4];
        std::memcpy(colour, owner >= 0 ? kPlayerColours[owner] : kNormalColour, sizeof colour);
        float cellScale = owner >= 0 ? pulse : 1.0f;
        bool dim = false;
        // The screens keep no dim-all setting: only unavailable types dim.
        if (owner < 0 && !(view->flags & kViewShowAll) && !CharType_IsAvailable(type, -1, 0)) {
            cellScale *= 0.666f;
            dim = true;
        }
        DrawIcon(type, x, y, kGridIconDepth, iconSize * cellScale * alpha, colour, dim, parameter);
    }
    return 1;
}

namespace {

// One cell in a direction: the next cell, and whether the step crossed the
// grid's edge (where next is the cell it wraps to).
struct GridStep {
    int32_t next;
    bool atEdge;
};

// A move that lands on the other player's cursor goes one step further; a
// clamped cursor stays where it was at an edge.
template <typename Step>
int32_t MoveCursor(int32_t player, int32_t count, int32_t columns, Step step)
{
    const int32_t from = gGridCursors.cell[player & 1];
    if (count <= 0 || columns <= 0)
        return from;
    // Two steps at most: one onto the neighbour, one more past the other cursor. With clamp set,
    // an edge met on the second step also cancels the first, so moving right from 1 with the other
    // player on 2, the end of the row, stays on 1.
    int32_t at = from;
    for (int32_t tries = 0; tries < 2; ++tries) {
        const GridStep s = step(at);
        if (s.atEdge && gGridCursors.clamp)
            return from;
        at = s.next;
        if (at != Other(player) || count <= 1)
            break;
    }
    return at;
}

} // namespace

int32_t GridCursor_Up(int32_t player, int32_t, int32_t count, int32_t rows, int32_t columns)
{
    return MoveCursor(player, count, columns, [=](int32_t at) {
        int32_t next = at - columns;
        if (next >= 0)
            return GridStep{next, false};
        // Starts one row below the grid in the same column and climbs to the first real cell. With
        // 7 cells in 3 columns, cell 2 tries 11, then 8, then lands on 5.
        next = at + columns * rows;
        while (next >= count && next >= columns)
            next -= columns;
        return GridStep{next, true};
    });
}

int32_t GridCursor_Down(int32_t player, int32_t, int32_t count, int32_t, int32_t columns)
{
    return MoveCursor(player, count, columns, [=](int32_t at) {
        const int32_t next = at + columns;
        return next < count ? GridStep{next, false} : GridStep{at % columns, true};
    });
}

int32_t GridCursor_Left(int32_t player, int32_t, int32_t count, int32_t, int32_t columns)
{
    return MoveCursor(player, count, columns, [=](int32_t at) {
        const int32_t rowStart = at - at % columns;
        const bool edge = at % columns == 0;
        // Wrapping aims at the row's last column, then backs up over cells a short last row lacks:
        // with 7 cells in 3 columns, cell 6 tries 8, then 7, and ends on 6 again.
        int32_t next = edge ? rowStart + columns - 1 : at - 1;
        while (next >= count && next > rowStart)
            --next;
        return GridStep{next, edge};
    });
}

int32_t GridCursor_Right(int32_t player, int32_t, int32_t count, int32_t, int32_t columns)
{
    return MoveCursor(player, count, columns, [=](int32_t at) {
        const int32_t rowStart = at - at % columns;
        const int32_t next = at + 1;
        // A short last row ends at the last record, not at the last column.
        const bool edge = at % columns == columns - 1 || next >= count;
        return GridStep{edge ? rowStart : next, edge};
    });
}

CharGrids gCharGrids;

// Fills the three grids one after another through the same cursor. They are emptied first, so an
// early return leaves no views from an earlier build.
void CharGrids_Build(uint8_t** cursor, uint8_t* end)
{
    gCharGrids = CharGrids{};
    struct Row {
        CollectionView* view;
        uint32_t required, exclude;
        int32_t columns;
    };
    // The exclusions keep the grids apart: a character with both flags goes to the vehicle grid
    // alone.
    const Row rows[] = {
        {&gCharGrids.standard, 0, kCharFlagParty | kCharFlagVehicleCapable, 19},
        {&gCharGrids.party, kCharFlagParty, kCharFlagVehicleCapable, 7},
        {&gCharGrids.vehicle, kCharFlagVehicleCapable, 0, 12},
    };
    if (!cursor || !*cursor || !end || !Collection_IsLoaded())
        return;
    for (const Row& r : rows) {
        CollectionViewFilter filter;
        filter.required = r.required;
        filter.exclude = r.exclude;
        CollectionView_Build(nullptr, 0, 0, r.view, filter, r.columns, cursor, end, false, 0, nullptr);
    }
}

CollectionView* CharGrid_ForArea(int32_t area)
{
    // The index and table are checked before the lookup, so a negative or unknown area gets the
    // standard grid.
    const bool party = area >= 0 && area < gAreaCount && gAreas && (gAreas[area].flags & kAreaVehicle);
    return party ? &gCharGrids.party : &gCharGrids.standard;
}
