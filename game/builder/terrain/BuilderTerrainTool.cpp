/*
 * Applies each player's pad input to the terrain's target heights and keeps characters and walls
 * in line with the ground. BuilderTerrain_UpdatePlayerTool finds the cell under a character, then
 * raises, lowers or flattens either the base plate there or a square brush around the cursor. The
 * edits go to the targets and not to the shown heights, which follow when the terrain settles.
 * BuilderTerrain_LiftPlayers and BuilderTerrain_AlignWalls work independently of the tool.
 */
#include "game/builder/terrain/BuilderTerrain.h"

#include "game/builder/BuilderBuildAction.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderWalls.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kPadRaise = 0x200;
constexpr uint32_t kPadLower = 0x400;
constexpr uint32_t kPadFlatten = 0x800;
constexpr uint32_t kPadOtherField = 0x6000;
constexpr int32_t kRecentEditFrames = 20;
constexpr int8_t kPulseTop = 10;

int32_t HighestTarget(const BuilderTerrain* t, int32_t i, int32_t j)
{
    const int8_t* c = t->target[i][j];
    return std::max({c[0], c[1], c[2], c[3]});
}

int32_t LowestTarget(const BuilderTerrain* t, int32_t i, int32_t j)
{
    const int8_t* c = t->target[i][j];
    return std::min({c[0], c[1], c[2], c[3]});
}

// The upper ends of activeRange are exclusive.
bool CursorActive(const BuilderTerrain* t, int32_t p)
{
    const int32_t i = t->cursorI[p], j = t->cursorJ[p];
    return i >= t->activeRange[0] && i < t->activeRange[1] && j >= t->activeRange[2] && j < t->activeRange[3];
}

void PlateCentre(const float* position, float* out)
{
    // Adding kBuilderPlateOrigin turns signed grid cells into plate indices.
    const float b = Builder_BasePlateSize();
    Builder_BlockCentre(Builder_GridCell(position[0], b) + kBuilderPlateOrigin,
                        Builder_GridCell(position[2], b) + kBuilderPlateOrigin, out);
}

// Sets the whole base-plate cell under the player one level from its centre's c0.
void EditPlate(BuilderTerrain* t, int32_t p, int32_t delta, int32_t stepLimit)
{
    int32_t pi = 0, pj = 0;
    if (!BuilderTerrain_WorldToCell(t, t->plateCentre[p], &pi, &pj))
        return;
    // Clamped while still 32 bits wide, so the cast to int8_t below cannot wrap.
    const int32_t level = std::clamp(int32_t(t->target[pi][pj][0]) + delta, int32_t(kTerrainMinHeight),
                                     int32_t(kTerrainMaxHeight));
    // With a tileWidth of 4 the plate is 8 cells wide and starts 4 cells before the centre cell.
    // The division relies on the caller having rejected a tileWidth below 1.
    const int32_t n = 32 / t->tileWidth, h = 16 / t->tileWidth;
    BuilderTerrain_SetArea(t, pi - h, pj - h, n, n, int8_t(level), stepLimit, 1);
}

} // namespace

void BuilderTerrain_UpdatePlayerTool(BuilderTerrain* t, CharacterInstance* ch)
{
    if (!t || !ch || t->tileWidth < 1)
        return;
    int32_t i = 0, j = 0;
    if (!BuilderTerrain_WorldToCell(t, ch->position, &i, &j) || i >= kTerrainStore || j >= kTerrainStore)
        return;
    // Rising ground never buries a character.
    const float floor = float(LowestTarget(t, i, j)) * kTerrainStep;
    // Done before the player checks, so it holds for characters no player controls as well. It
    // uses the lowest corner, so a character standing on a slope is not pushed up to its top.
    if (floor > ch->position[1]) {
        const float lifted[3] = {ch->position[0], floor, ch->position[2]};
        Character_SetPosition(ch, lifted);
    }
    const int32_t p = ch->playerIndex;
    if (p < 0 || p > 1)
        return;
    if (!BuilderTerrain_HasAbility(ch)) {
        t->cursorI[p] = t->cursorJ[p] = -1;
        std::fill(t->wandTip[p], t->wandTip[p] + 3, 0.0f);
        return;
    }
    t->cursorI[p] = i;
    t->cursorJ[p] = j;
    BuilderTerrain_WandTip(ch, t->wandTip[p]);
    BuilderEditor* builder = theBuilderEditor;
    if (!builder || builder->playerState[p] != kBuilderRoaming)
        return;
    t->onPlate[p] = Builder_HasBasePlateAt(ch->position) ? 1 : 0;
    if (t->onPlate[p])
        PlateCentre(ch->position, t->plateCentre[p]);
    const uint32_t pad = BuilderTerrain_PadRepeatWord(p);
    const uint32_t other = pad & kPadOtherField;
    // Of the two bits in the other field exactly one must be set; 0x6000, with both, does not
    // count as using the tool.
    if ((pad & (kPadRaise | kPadLower)) || other == 0x2000 || other == 0x4000)
        builder->terrainToolBits = uint16_t(builder->terrainToolBits | (1u << p));
    const int32_t stepLimit = t->brushStepped[p] ? 0 : 6;
    // The brush is a square of 2r - 1 cells centred on the cursor: r = 1 edits one cell, r = 3
    // edits ci - 2 to ci + 2.
    const int32_t r = t->brushRadius[p];
    const int32_t ci = t->cursorI[p], cj = t->cursorJ[p];
    // Raise wins over lower, and lower over flatten. The height limit follows the cursor cell:
    // targets 2, 3, 3, 4 give an upper limit of 5 when raising and a lower limit of 1 when
    // lowering.
    if (pad & kPadRaise) {
        if (t->onPlate[p])
            EditPlate(t, p, 1, stepLimit);
        else if (CursorActive(t, p))
            BuilderTerrain_RaiseLowerArea(t, ci + 1 - r, cj + 1 - r, 2 * r - 1, 2 * r - 1, 1, stepLimit,
                                          kTerrainMinHeight, std::min(HighestTarget(t, ci, cj) + 1, 60));
        t->editedThisFrame[p] = 1;
    } else if (pad & kPadLower) {
        if (t->onPlate[p])
            EditPlate(t, p, -1, stepLimit);
        else if (CursorActive(t, p))
            BuilderTerrain_RaiseLowerArea(t, ci + 1 - r, cj + 1 - r, 2 * r - 1, 2 * r - 1, -1, stepLimit,
                                          std::max(LowestTarget(t, ci, cj) - 1, -18), kTerrainMaxHeight);
        t->editedThisFrame[p] = 1;
    } else if (pad & kPadFlatten) {
        if (!t->onPlate[p] && CursorActive(t, p)) {
            // The level is taken once and then kept, so moving the brush spreads the height of the
            // first cell instead of sampling anew. The average truncates towards zero: 2, 3, 3, 3
            // gives 2. Both players share this one level.
            if (t->flattenLevel == kTerrainNoFlatten) {
                const int8_t* c = t->target[ci][cj];
                t->flattenLevel = (c[0] + c[1] + c[2] + c[3]) / 4;
            }
            BuilderTerrain_SetArea(t, ci + 1 - r, cj + 1 - r, 2 * r - 1, 2 * r - 1, int8_t(t->flattenLevel),
                                   stepLimit, 0);
        }
        t->editedThisFrame[p] = 1;
    } else {
        t->editedThisFrame[p] = 0;
        // The pad word can lack the flatten bit while the button is still held, so the level is
        // dropped only once it is released.
        if (!BuilderTerrain_FlattenHeld(p))
            t->flattenLevel = kTerrainNoFlatten;
    }
    if (t->editedThisFrame[p]) {
        builder->layoutDirty = 1;
        t->recentEdit[p] = kRecentEditFrames;
        t->pulseDir[p] = 1;
    } else if (t->recentEdit[p] > 0) {
        --t->recentEdit[p];
    }
    // The pulse climbs by 1 per call to 10, stays there while edits continue, then falls back to 0
    // and stops.
    t->pulse[p] = int8_t(t->pulse[p] + t->pulseDir[p]);
    if (t->pulse[p] < 0)
        t->pulse[p] = t->pulseDir[p] = 0;
    else if (t->pulse[p] > kPulseTop) {
        t->pulse[p] = kPulseTop;
        t->pulseDir[p] = -1;
    }
}

// Puts both players on the highest corner of their cell, whatever height they were at. It uses the
// targets, so they stand clear of ground that has yet to rise.
void BuilderTerrain_LiftPlayers(BuilderTerrain* t)
{
    if (!t)
        return;
    for (int32_t slot = 0; slot < 2; ++slot) {
        CharacterInstance* ch = PlayerSlots[slot];
        int32_t i = 0, j = 0;
        if (!ch || !BuilderTerrain_WorldToCell(t, ch->position, &i, &j) || i >= kTerrainStore || j >= kTerrainStore)
            continue;
        const float to[3] = {ch->position[0], float(HighestTarget(t, i, j)) * kTerrainStep, ch->position[2]};
        Character_Teleport(ch, to);
    }
}

// Slides the three walls towards the nearest suitable cell lines while no wall push is going on.
// wallsMoved tells whether this call moved one of them.
void BuilderTerrain_AlignWalls(BuilderTerrain* t, WorldInfo* world)
{
    if (!t || BuilderTerrain_WallPushState() != 0)
        return;
    t->wallsMoved = 0;
    const float cs = t->cellSize, size = float(t->gridSize) * cs;
    const float ox = t->origin[0], oz = t->origin[2];
    for (int32_t wall = 0; wall < 3; ++wall) {
        float at[3] = {};
        if (!BuilderTerrain_WallPosition(world, wall, at))
            continue;
        float sx = at[0], sz = at[2];
        if (at[0] > ox && at[0] < ox + size) {
            const float fi = (at[0] - ox) / cs;
            int32_t i = int32_t(fi);
            if ((wall == 0 && fi - float(i) > 0.95f) || (wall == 1 && fi - float(i) >= 0.05f))
                ++i;
            sx = ox + float(i) * cs;
        }
        if (at[2] > oz - size && at[2] < oz) {
            const float fj = (oz - at[2]) / cs;
            int32_t j = int32_t(fj);
            // Wall 2 rests slightly towards +z of its line, which puts fj just under a whole
            // number, so it needs the same tolerance.
            if (wall == 2 && fj - float(j) > 0.95f)
                ++j;
            sz = oz - float(j) * cs;
        }
        sx = std::clamp(sx, t->bounds[0], t->bounds[3]);
        sz = std::clamp(sz, t->bounds[2], t->bounds[5]);
        if (wall == 0)
            sx -= 0.001f;
        else if (wall == 1)
            sx += 0.001f;
        else
            sz += 0.001f;
        const float step = Game_FrameTime; // 1 m/s
        const float to[3] = {Math_Approach(at[0], sx, step), at[1], Math_Approach(at[2], sz, step)};
        // A wall already at its goal compares equal here, so it is not moved again.
        if (to[0] != at[0] || to[2] != at[2]) {
            BuilderWalls_Move(world, at, to, wall, 0);
            t->wallsMoved = 1;
        }
    }
}
