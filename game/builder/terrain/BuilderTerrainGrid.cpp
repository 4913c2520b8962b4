/*
 * Edits and queries the builder's height grid, where each cell has four corner heights of its own.
 * An area edit copies the target heights to preEdit, changes the target, then grows the dirty
 * rectangle, carries the change into neighbouring cells and recomputes the raised bounds. The copy
 * must come first, because the fix-up uses it to tell which corners were joined before the edit.
 * Queries read the shown heights, which are a separate array, so an edit here doesn't reach them
 * by itself. Flattening and randomising are built on the two area edits and add a snapshot and the
 * layout mark.
 */
#include "game/builder/terrain/BuilderTerrain.h"

#include "game/builder/BuilderBuildAction.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameRandom.h"

#include <algorithm>
#include <cmath>

namespace {

// The range's upper ends are exclusive. The store is checked as well, so a range reaching past it
// can't index outside the height arrays.
bool InActive(const BuilderTerrain* t, int32_t i, int32_t j)
{
    return i >= t->activeRange[0] && i < t->activeRange[1] && j >= t->activeRange[2] && j < t->activeRange[3] &&
           i >= 0 && j >= 0 && i < kTerrainStore && j < kTerrainStore;
}

bool PlateAtCell(const BuilderTerrain* t, int32_t i, int32_t j)
{
    // The plate is looked up at the cell's centre; j runs toward -z.
    const float centre[3] = {t->origin[0] + (float(i) + 0.5f) * t->cellSize, 0.0f,
                             t->origin[2] - (float(j) + 0.5f) * t->cellSize};
    return Builder_HasBasePlateAt(centre) != 0;
}

void GrowDirty(BuilderTerrain* t, int32_t minI, int32_t maxI, int32_t minJ, int32_t maxJ)
{
    // The dirty rectangle has inclusive ends, unlike the active range. While the flag is clear its
    // old values are stale and are replaced. Otherwise it grows to hold both areas and what lies
    // between: 5 to 6 joined with 9 to 9 gives 5 to 9.
    int32_t* r = t->dirtyRect;
    if (t->dirty) {
        r[0] = std::min(r[0], minI);
        r[1] = std::max(r[1], maxI);
        r[2] = std::min(r[2], minJ);
        r[3] = std::max(r[3], maxJ);
    } else {
        r[0] = minI;
        r[1] = maxI;
        r[2] = minJ;
        r[3] = maxJ;
        t->dirty = 1;
    }
}

// Neighbours in fix-up order, with the corners each shares with the cell and
// the corners pulled toward them.
struct Neighbour {
    uint8_t bit;
    int8_t di, dj;
    // The directions the fix-up goes on in from this neighbour. A straight one carries straight
    // on; a diagonal one takes itself and the two straight ones beside it, so 0x80 continues with
    // 0x80, 0x40 and 0x01. The spread never turns back and so ends at the active range's border.
    uint8_t recurseMask;
    // Also the number of entries of nb and cell that are in use.
    uint8_t shared;       // 1 diagonal, 2 straight
    uint8_t nb[2], cell[2]; // neighbour corner = cell corner
    uint8_t pulled[2];    // straight: pulled from nb[k]; diagonal: the two edge corners
    uint8_t far;          // diagonal only: pulled within 2 s
};

// Corner numbers: bit 0 is the higher i side and bit 1 the higher j side. In the first row the
// neighbour at (-1, -1) touches the cell's corner 0 with its corner 3; its corners 2 and 1 lie one
// edge away from that and corner 0 two.
constexpr Neighbour kNeighbours[8] = {
    {0x80, -1, -1, 0xC1, 1, {3, 0}, {0, 0}, {2, 1}, 0},
    {0x40, 0, -1, 0x40, 2, {2, 3}, {0, 1}, {0, 1}, 0},
    {0x20, 1, -1, 0x70, 1, {2, 0}, {1, 0}, {3, 0}, 1},
    {0x10, 1, 0, 0x10, 2, {0, 2}, {1, 3}, {1, 3}, 0},
    {0x08, 1, 1, 0x1C, 1, {0, 0}, {3, 0}, {1, 2}, 3},
    {0x04, 0, 1, 0x04, 2, {0, 1}, {2, 3}, {2, 3}, 0},
    {0x02, -1, 1, 0x07, 1, {1, 0}, {2, 0}, {0, 3}, 2},
    {0x01, -1, 0, 0x01, 2, {1, 3}, {0, 2}, {0, 2}, 0},
};

// Moves `other` to within `limit` of `copied`; true when it moved.
bool PullWithin(int8_t& other, int8_t copied, int32_t limit)
{
    // With a limit of 6 and a copied height of 10, a corner at 0 moves to 4, while one at 5 stays.
    // For limits of 1 or more the result lies between the two heights, so it fits the byte.
    const int32_t d = int32_t(copied) - other;
    if (d > limit) {
        other = int8_t(copied - limit);
        return true;
    }
    if (d < -limit) {
        other = int8_t(copied + limit);
        return true;
    }
    return false;
}

uint8_t BorderMask(int32_t i, int32_t j, int32_t i0, int32_t j0, int32_t lastI, int32_t lastJ)
{
    // One bit for each direction that leaves the edited area. An inner cell gets 0, the cell at
    // (i0, j0) of a larger area gets 0xC1 and a single-cell area gets 0xFF.
    uint8_t m = 0;
    if (i == i0 && j == j0)
        m |= 0x80;
    if (j == j0)
        m |= 0x40;
    if (j == j0 && i == lastI)
        m |= 0x20;
    if (i == lastI)
        m |= 0x10;
    if (i == lastI && j == lastJ)
        m |= 0x08;
    if (j == lastJ)
        m |= 0x04;
    if (i == i0 && j == lastJ)
        m |= 0x02;
    if (i == i0)
        m |= 0x01;
    return m;
}

// Raised ground at the active range's border keeps its joins to the cells
// outside the walls.
uint8_t ActiveBorderRule(const BuilderTerrain* t, int32_t i, int32_t j, uint8_t m)
{
    // Read from the copy taken before the edit, as the target already has the new heights. A
    // corner on the border that wasn't 0 stops the fix-up from running inward on its side: at the
    // low i border, corner 0 clears 0x30, the directions (1, 0) and (1, -1).
    const int8_t* pre = t->preEdit[i][j];
    if (i == t->activeRange[0]) {
        if (pre[0])
            m &= ~0x30;
        if (pre[2])
            m &= ~0x18;
    }
    if (i == t->activeRange[1] - 1) {
        if (pre[1])
            m &= ~0x81;
        if (pre[3])
            m &= ~0x03;
    }
    if (j == t->activeRange[2]) {
        if (pre[0])
            m &= ~0x06;
        if (pre[1])
            m &= ~0x0C;
    }
    if (j == t->activeRange[3] - 1) {
        if (pre[2])
            m &= ~0xC0;
        if (pre[3])
            m &= ~0x60;
    }
    return m;
}

// The dirty rectangle, the fix-up and the raised bounds after an area's corners changed.
void FinishAreaEdit(BuilderTerrain* t, int32_t i0, int32_t j0, int32_t width, int32_t depth, int32_t stepLimit,
                    bool borderRule)
{
    // Inclusive ends, clipped to the active range. An area wholly outside it leaves min above max.
    const int32_t minI = std::max(i0, t->activeRange[0]), maxI = std::min(i0 + width - 1, t->activeRange[1] - 1);
    const int32_t minJ = std::max(j0, t->activeRange[2]), maxJ = std::min(j0 + depth - 1, t->activeRange[3] - 1);
    const bool empty = minI > maxI || minJ > maxJ;
    if (!empty)
        GrowDirty(t, minI, maxI, minJ, maxJ);
    // A step limit below 1 means stepped ground: the neighbours keep their heights and the edit
    // ends in cliffs.
    if (stepLimit >= 1 && !empty) {
        for (int32_t i = minI; i <= maxI; ++i)
            for (int32_t j = minJ; j <= maxJ; ++j) {
                // The mask uses the area's own ends, not the clipped ones, so where the area runs
                // past the active range the last cells inside get no bits for that side.
                uint8_t m = BorderMask(i, j, i0, j0, i0 + width - 1, j0 + depth - 1);
                if (borderRule)
                    m = ActiveBorderRule(t, i, j, m);
                if (m)
                    BuilderTerrain_FixNeighbours(t, i, j, stepLimit, m);
            }
    }
    BuilderTerrain_ComputeRaisedBounds(t);
}

void MarkLayoutDirty()
{
    if (theBuilderEditor)
        theBuilderEditor->layoutDirty = 1;
}

void TakeSnapshot()
{
    Builder_TakeSnapshot(theBuilderEditor, gCurrentWorld);
}

} // namespace

BuilderTerrain* BuilderTerrain_Of(const WorldInfo* world) { return world ? world->builderTerrain : nullptr; }

int32_t BuilderTerrain_WorldToCell(const BuilderTerrain* t, const float* p, int32_t* outI, int32_t* outJ)
{
    int32_t i = -1, j = -1;
    if (t && p && t->cellSize > 0.0f) {
        const float size = float(t->gridSize) * t->cellSize;
        const float ox = t->origin[0], oz = t->origin[2];
        // A point on the origin's x is inside. The added 0.001 of a cell puts a point that
        // rounding left just short of a line into the next cell: 2.9995 becomes 3.0005, cell 3.
        if (p[0] >= ox && p[0] < ox + size)
            i = int32_t(std::floor((p[0] - ox) / t->cellSize + 0.001f));
        // Here both ends are excluded, and j grows as z falls. With a cell of 0.5 and an origin z
        // of 6, a z of 4.9 is 2.2 cells in, so j is 2.
        if (p[2] > oz - size && p[2] < oz)
            j = int32_t(std::floor(0.001f - (p[2] - oz) / t->cellSize));
    }
    if (outI)
        *outI = i;
    if (outJ)
        *outJ = j;
    // The axes are worked out separately, so on a result of 0 one output may still hold a real
    // index and the other -1.
    return i != -1 && j != -1 ? 1 : 0;
}

void BuilderTerrain_SetArea(BuilderTerrain* t, int32_t i0, int32_t j0, int32_t width, int32_t depth, int8_t height,
                            int32_t stepLimit, uint8_t force)
{
    if (!t)
        return;
    // The heights are bytes, so the array's size is also its element count and it is copied as one
    // run.
    std::copy(&t->target[0][0][0], &t->target[0][0][0] + sizeof(TerrainHeights), &t->preEdit[0][0][0]);
    for (int32_t i = i0; i < i0 + width; ++i)
        for (int32_t j = j0; j < j0 + depth; ++j) {
            // Force overrides the base plates but not the active range.
            if (!InActive(t, i, j) || (!force && PlateAtCell(t, i, j)))
                continue;
            for (int8_t& h : t->target[i][j])
                h = height;
        }
    FinishAreaEdit(t, i0, j0, width, depth, stepLimit, true);
}

void BuilderTerrain_RaiseLowerArea(BuilderTerrain* t, int32_t i0, int32_t j0, int32_t width, int32_t depth,
                                   int32_t delta, int32_t stepLimit, int32_t minimum, int32_t maximum)
{
    if (!t)
        return;
    std::copy(&t->target[0][0][0], &t->target[0][0][0] + sizeof(TerrainHeights), &t->preEdit[0][0][0]);
    for (int32_t i = i0; i < i0 + width; ++i)
        for (int32_t j = j0; j < j0 + depth; ++j) {
            if (!InActive(t, i, j) || PlateAtCell(t, i, j))
                continue;
            for (int8_t& h : t->target[i][j]) {
                // Corners already at or beyond the limit stay put and are not pulled back to it.
                // With a maximum of 60, 58 raised by 6 stops at 60. A delta of 0 takes the
                // lowering branch and changes nothing.
                if (delta >= 1 && h < maximum)
                    h = int8_t(std::min(int32_t(h) + delta, maximum));
                else if (delta < 1 && h > minimum)
                    h = int8_t(std::max(int32_t(h) + delta, minimum));
            }
        }
    FinishAreaEdit(t, i0, j0, width, depth, stepLimit, false);
}

void BuilderTerrain_FixNeighbours(BuilderTerrain* t, int32_t i, int32_t j, int32_t s, uint8_t mask)
{
    if (!t || i < 0 || j < 0 || i >= kTerrainStore || j >= kTerrainStore)
        return;
    // The direct neighbours are all adjusted before any recursion, so the spread starts from their
    // finished heights.
    bool changed[8] = {};
    const int32_t* a = t->activeRange;
    for (int32_t n = 0; n < 8; ++n) {
        const Neighbour& nb = kNeighbours[n];
        if (!(mask & nb.bit))
            continue;
        if ((nb.di < 0 && i <= a[0]) || (nb.di > 0 && i >= a[1] - 1) || (nb.dj < 0 && j <= a[2]) ||
            (nb.dj > 0 && j >= a[3] - 1))
            continue;
        const int32_t ni = i + nb.di, nj = j + nb.dj;
        // The neighbour is marked dirty even if it keeps its heights, as one under a plate does.
        GrowDirty(t, ni, ni, nj, nj);
        if (PlateAtCell(t, ni, nj))
            continue;
        int8_t* target = t->target[ni][nj];
        const int8_t* pre = t->preEdit[ni][nj];
        for (int32_t k = 0; k < nb.shared; ++k) {
            const uint8_t nc = nb.nb[k], cc = nb.cell[k];
            // Only corners level with the cell's before the edit follow it; a cliff that was
            // already there stays a cliff. Take flat ground at 0, a cell now at 12 and s = 6: the
            // straight neighbour's touching corners go to 12 and its outer ones from 0 to 6. That
            // counts as a change, so the next cell gets 6 on its near side; its outer corners at 0
            // are within 6, and the spread ends.
            if (pre[nc] != t->preEdit[i][j][cc] || target[nc] == t->target[i][j][cc])
                continue;
            const int8_t copied = target[nc] = t->target[i][j][cc];
            if (nb.shared == 2) {
                changed[n] |= PullWithin(target[nb.pulled[k]], copied, s);
            } else {
                changed[n] |= PullWithin(target[nb.pulled[0]], copied, s);
                changed[n] |= PullWithin(target[nb.pulled[1]], copied, s);
                // The far corner is two edges away from the shared one, so it may differ by two
                // steps.
                changed[n] |= PullWithin(target[nb.far], copied, 2 * s);
            }
        }
    }
    for (int32_t n = 0; n < 8; ++n)
        if (changed[n])
            BuilderTerrain_FixNeighbours(t, i + kNeighbours[n].di, j + kNeighbours[n].dj, s,
                                         kNeighbours[n].recurseMask);
}

void BuilderTerrain_ComputeRaisedBounds(BuilderTerrain* t)
{
    if (!t)
        return;
    // The whole store is scanned, and the lowest and highest heights include flat cells. A sunken
    // cell counts as raised too, since the test is for any height other than 0.
    int32_t lo = 9999, hi = -9999;
    int32_t minI = kTerrainStore, maxI = -1, minJ = kTerrainStore, maxJ = -1;
    for (int32_t i = 0; i < kTerrainStore; ++i)
        for (int32_t j = 0; j < kTerrainStore; ++j) {
            bool raised = false;
            for (int8_t h : t->target[i][j]) {
                lo = std::min(lo, int32_t(h));
                hi = std::max(hi, int32_t(h));
                raised |= h != 0;
            }
            if (raised) {
                minI = std::min(minI, i);
                maxI = std::max(maxI, i);
                minJ = std::min(minJ, j);
                maxJ = std::max(maxJ, j);
            }
        }
    t->raisedValid = maxI >= 0 ? 1 : 0;
    // With no such cell the old bounds stay in place, and the cleared flag is what tells readers
    // not to use them.
    if (!t->raisedValid)
        return;
    const float cs = t->cellSize, ox = t->origin[0], oz = t->origin[2];
    // Minimum corner, then maximum. As j runs toward -z, the highest j gives the lowest z: with a
    // cell of 0.5 and an origin z of 6, columns 2 to 3 span z 4 to 5.
    const float b[6] = {ox + float(minI) * cs,       float(lo) * kTerrainStep, oz - float(maxJ + 1) * cs,
                        ox + float(maxI + 1) * cs,   float(hi) * kTerrainStep, oz - float(minJ) * cs};
    std::copy(b, b + 6, t->raisedBounds);
}

int32_t BuilderTerrain_GetRaisedBounds(const BuilderTerrain* t, float* min, float* max)
{
    // On 0 the outputs are left untouched.
    if (!t || !t->raisedValid)
        return 0;
    std::copy(t->raisedBounds, t->raisedBounds + 3, min);
    std::copy(t->raisedBounds + 3, t->raisedBounds + 6, max);
    return 1;
}

void BuilderTerrain_GetBounds(const BuilderTerrain* t, float* min, float* max)
{
    std::copy(t->bounds, t->bounds + 3, min);
    std::copy(t->bounds + 3, t->bounds + 6, max);
}

float BuilderTerrain_GetMinZ(const BuilderTerrain* t) { return t->origin[2] - float(t->gridSize) * t->cellSize; }
float BuilderTerrain_GetLeftWallX(const BuilderTerrain* t) { return t->wallLeftX; }
float BuilderTerrain_GetRightWallX(const BuilderTerrain* t) { return t->wallRightX; }
float BuilderTerrain_GetBackWallZ(const BuilderTerrain* t) { return t->wallBackZ; }

void BuilderTerrain_Flatten(BuilderTerrain* t)
{
    if (!t)
        return;
    // Taken before the heights change, so that it holds the ground as it was.
    TakeSnapshot();
    const int32_t* a = t->activeRange;
    // Every cell of the range is set, so no step limit is needed; ground under base plates keeps
    // its height.
    BuilderTerrain_SetArea(t, a[0], a[2], a[1] - a[0], a[3] - a[2], 0, 0, 0);
    MarkLayoutDirty();
}

void BuilderTerrain_Randomise(BuilderTerrain* t, uint8_t stepped)
{
    if (!t)
        return;
    const int32_t* a = t->activeRange;
    const int32_t spanI = a[1] - a[0] - 1, spanJ = a[3] - a[2] - 1;
    TakeSnapshot();
    BuilderTerrain_SetArea(t, a[0], a[2], a[1] - a[0], a[3] - a[2], 0, 0, 0);
    // A range of one cell or less has no span to place rectangles in.
    const int32_t count = spanI > 0 && spanJ > 0 ? spanI * spanJ / 20 : 0;
    for (int32_t n = 0; n < count; ++n) {
        // Each draw has its own variable, which fixes the order of the draws; as arguments of one
        // call they could be evaluated in any order.
        const int32_t r1 = int32_t(Game_Random()), r2 = int32_t(Game_Random()), r3 = int32_t(Game_Random());
        const int32_t r4 = int32_t(Game_Random()), r5 = int32_t(Game_Random());
        // For draws up to 65535 the sides are 1 to 5 cells.
        const int32_t width = r1 / 13108 + 1, depth = r2 / 13108 + 1;
        // The divisor is rounded up so that the offset stays below the span: a span of 23 gives
        // 2850, and 65535 / 2850 is 22. Rectangles may stick out of the range, where the edit
        // clips them.
        const int32_t i0 = a[0] + r3 / (65535 / spanI + 1), j0 = a[2] + r4 / (65535 / spanJ + 1);
        // From -6 to 13 for draws up to 65535, so raising is likelier than lowering. A 0 becomes
        // 1, as it would change nothing.
        int32_t delta = r5 / 3277 - 6;
        if (delta == 0)
            delta = 1;
        BuilderTerrain_RaiseLowerArea(t, i0, j0, width, depth, delta, stepped ? 0 : 6, kTerrainMinHeight,
                                      kTerrainMaxHeight);
    }
    MarkLayoutDirty();
}

int32_t BuilderTerrain_QueryCell(const BuilderTerrain* t, const float* position, int8_t* height, int32_t mode)
{
    int32_t i = 0, j = 0;
    // A position off the grid or past the store counts as level ground at height 0.
    if (!BuilderTerrain_WorldToCell(t, position, &i, &j) || i >= kTerrainStore || j >= kTerrainStore) {
        if (height)
            *height = 0;
        return 1;
    }
    const int8_t* c = t->shown[i][j];
    const int32_t hi = std::max({c[0], c[1], c[2], c[3]}), lo = std::min({c[0], c[1], c[2], c[3]});
    // The sum is taken as int, so four bytes can't overflow it. The average drops its fraction
    // toward 0: corners 0, 0, 3 and 4 give 1.
    const int32_t value = mode == 1 ? hi : mode == 2 ? lo : (c[0] + c[1] + c[2] + c[3]) / 4;
    if (height)
        *height = int8_t(value);
    // 1 means that the cell is level, whatever the mode.
    return hi == lo ? 1 : 0;
}
