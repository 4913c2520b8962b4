/*
 * Moves the terrain's shown heights towards their target heights and rebuilds what depends on
 * them: collision, vertices, normals and row meshes. UpdateSettle takes one step per call while
 * the terrain is dirty, FinishSettle runs the steps in one go, and both go through
 * BuilderTerrain_Settle, which alternates height steps with the builder's support passes. Reading
 * a section or clearing the terrain sets both height arrays at once and rebuilds directly.
 * Vertices must be rebuilt before normals, since the normals are computed from vertex positions.
 */
#include "game/builder/terrain/BuilderTerrain.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderSupport.h"
#include "game/levels/GameWorld.h"
#include "platform/foundation/system/CDebugLog.h"
#include "physics/ComplexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kSupportBudget = 1000;
constexpr int32_t kBodyQueryLimit = 2048;
// One signed byte per cell corner, over the whole storage and not just the gridSize cells in use.
constexpr int32_t kHeightBytes = kTerrainStore * kTerrainStore * 4;

// The terrain keeps its rectangles as x0, x1, z0, z1; the support pass takes x0, z0, x1, z1.
void SupportPass(const int32_t* studs)
{
    const int32_t rect[4] = {studs[0], studs[2], studs[1], studs[3]};
    Builder_SupportPass(theBuilderEditor, gCurrentWorld, kSupportBudget, rect);
}

// Widens the inclusive rectangle i0, i1, j0, j1 to hold cell (i, j). A negative first entry marks
// it as empty, so the caller must preset -1.
void Grow(int32_t* r, int32_t i, int32_t j)
{
    if (r[0] < 0) {
        r[0] = r[1] = i;
        r[2] = r[3] = j;
        return;
    }
    r[0] = std::min(r[0], i);
    r[1] = std::max(r[1], i);
    r[2] = std::min(r[2], j);
    r[3] = std::max(r[3], j);
}

// A section may bring another grid size than the one the terrain started
// with: the geometry derived from it follows, so that collision, texture
// repeats and bounds keep matching the heights.
void ApplyGridSize(BuilderTerrain* t, int32_t n)
{
    if (n == t->gridSize)
        return;
    t->gridSize = n;
    const float size = float(n) * t->cellSize;
    // The texture repeats ten times across the whole grid whatever its size, matching uvStep in
    // BuilderTerrain_UpdateVertices.
    t->uvPerMetre = (1.0f / float(n)) * 10.0f / t->cellSize;
    t->bounds[2] = t->origin[2] - size;
    t->bounds[3] = t->origin[0] + size;
    t->activeRange[1] = std::min(t->activeRange[1], n);
    t->activeRange[3] = std::min(t->activeRange[3], n);
    t->activeRange[0] = std::min(t->activeRange[0], t->activeRange[1]);
    t->activeRange[2] = std::min(t->activeRange[2], t->activeRange[3]);
    if (t->tileMap)
        t->tileMap->SetGrid(size, size, int16_t(n), int16_t(n));
    if (t->body) {
        // The body is out of the scene while its geometry and position change, and goes back only
        // if it was in one.
        KineScene* scene = t->body->scene;
        if (scene)
            scene->RemoveEntity(t->body);
        t->body->SetGeom(t->tileMap);
        // The origin is the corner with the lowest x and highest z, so the centre lies at +size /
        // 2 in x and -size / 2 in z.
        t->body->SetPosition(KineVec(t->origin[0] + size / 2, 0.0f, t->origin[2] - size / 2, 1.0f));
        if (scene)
            scene->AddEntity(t->body);
    }
}

void Refuse(const char* what, long value, const char* range)
{
    CDebugLog::GetInstance()->Log("BuilderTerrain", kLogWarning, "terrain section refused: %s %ld (%s)", what, value,
                                  range);
}

} // namespace

// Returns 1 while there is more to do and 0 once no corner in the area differs from its target;
// callers store the result in dirty. While the builder's changed flag is set, a call only
// continues the support pass over the last moved studs, so the ground takes no further step until
// that flag is clear.
int32_t BuilderTerrain_Settle(BuilderTerrain* t, int32_t step, int32_t i0, int32_t j0, int32_t width, int32_t depth)
{
    if (!t)
        return 0;
    BuilderEditor* builder = theBuilderEditor;
    if (builder && builder->changed) {
        SupportPass(t->settleStuds);
        return 1;
    }
    int32_t* moved = t->settleRect;
    moved[0] = moved[1] = moved[2] = moved[3] = -1;
    bool rose = false, sank = false;
    const int32_t iEnd = std::min(i0 + width, kTerrainStore), jEnd = std::min(j0 + depth, kTerrainStore);
    for (int32_t i = std::max(i0, 0); i < iEnd; ++i)
        for (int32_t j = std::max(j0, 0); j < jEnd; ++j) {
            bool cellMoved = false;
            for (int32_t k = 0; k < 4; ++k) {
                int8_t& shown = t->shown[i][j][k];
                const int32_t d = int32_t(t->target[i][j][k]) - shown;
                if (d > 0) {
                    // The last step is cut short so that it lands on the target: from 2 towards 5
                    // with a step of 10 moves by 3.
                    shown = int8_t(shown + std::min(d, step));
                    rose = cellMoved = true;
                } else if (d < 0) {
                    shown = int8_t(shown - std::min(-d, step));
                    sank = cellMoved = true;
                }
            }
            if (cellMoved)
                Grow(moved, i, j);
        }
    if (!rose && !sank)
        return 0;
    const float cs = t->cellSize;
    // World z falls as j grows, so the low z edge comes from the largest j. Moved cells i 3..5, j
    // 2..4 span x from origin + 3 to + 6 cells and z from origin - 5 to - 2 cells.
    const float low[3] = {t->origin[0] + float(moved[0]) * cs, 0.0f, t->origin[2] - float(moved[3] + 1) * cs};
    const float high[3] = {t->origin[0] + float(moved[1] + 1) * cs, 0.0f, t->origin[2] - float(moved[2]) * cs};
    int32_t x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    Builder_StudCellAt(low, &x0, &z0);
    Builder_StudCellAt(high, &x1, &z1);
    // Stored as x0, x1, z0, z1 with inclusive ends, hence the - 1. The rectangle stays in the
    // terrain because later calls resume the support pass from it.
    t->settleStuds[0] = x0;
    t->settleStuds[1] = x1 - 1;
    t->settleStuds[2] = z0;
    t->settleStuds[3] = z1 - 1;

    const int32_t w = moved[1] + 1 - moved[0], d = moved[3] + 1 - moved[2];
    BuilderTerrain_UpdateCollision(t, moved[0], moved[2], w, d);
    if (rose)
        Builder_SettleArea(theBuilderEditor, t->settleStuds[0], t->settleStuds[2], t->settleStuds[1], t->settleStuds[3]);
    if (builder) {
        builder->changed = 1;
        builder->rebuildNeeded = 1;
    }
    SupportPass(t->settleStuds);
    BuilderTerrain_UpdateVertices(t, moved[0], moved[2], w, d, 1.0f);
    // Normals reach one cell beyond the moved ones, as neighbours share grid points. Moved rows
    // 10..12 give 9 and the exclusive end 14; the end stops at 73.
    const int32_t endI = moved[1] >= 71 ? 73 : moved[1] + 2, endJ = moved[3] >= 71 ? 73 : moved[3] + 2;
    BuilderTerrain_SmoothNormals(t, std::max(moved[0] - 1, 0), std::max(moved[2] - 1, 0), endI, endJ);
    BuilderTerrain_BuildRowMeshes(t, moved[0], moved[2], std::min(moved[1] + 2, kTerrainStore) - moved[0],
                                  moved[3] + 1 - moved[2]);
    return 1;
}

void BuilderTerrain_UpdateSettle(BuilderTerrain* t)
{
    if (!t)
        return;
    if (t->dirty) {
        const int32_t* r = t->dirtyRect;
        // dirtyRect holds inclusive ends, hence the + 1. With a step of 1 a corner moves one level
        // per call, and dirty clears on the call that finds nothing left to move.
        t->dirty = uint8_t(BuilderTerrain_Settle(t, 1, r[0], r[2], r[1] + 1 - r[0], r[3] + 1 - r[2]));
    }
    t->anyRecentEdit = t->recentEdit[0] || t->recentEdit[1] ? 1 : 0;
}

void BuilderTerrain_FinishSettle(BuilderTerrain* t)
{
    // Each step moves every corner or ends the run, but a support pass that
    // never finishes would hold the run: the heights span at most 78 steps.
    for (int32_t guard = 0; t && t->dirty && guard < 100000; ++guard) {
        const int32_t* r = t->dirtyRect;
        t->dirty = uint8_t(BuilderTerrain_Settle(t, 1, r[0], r[2], r[1] + 1 - r[0], r[3] + 1 - r[2]));
    }
}

// Rebuilds positions, texture coordinates and shade from the shown heights. A blend of 1 snaps y
// to the height, while a smaller one moves it by that fraction of the gap. Normals are not
// touched, so callers run BuilderTerrain_SmoothNormals afterwards.
void BuilderTerrain_UpdateVertices(BuilderTerrain* t, int32_t i0, int32_t j0, int32_t width, int32_t depth,
                                   float blend)
{
    if (!t || t->gridSize <= 0)
        return;
    const float uvStep = 10.0f / float(t->gridSize);
    const int32_t iEnd = std::min(i0 + width, kTerrainStore), jEnd = std::min(j0 + depth, kTerrainStore);
    for (int32_t i = std::max(i0, 0); i < iEnd; ++i)
        for (int32_t j = std::max(j0, 0); j < jEnd; ++j)
            for (int32_t k = 0; k < 4; ++k) {
                BuilderTerrainVertex& v = t->vertices[i][j][k];
                // Bit 0 of k steps in i and bit 1 in j: corner 3 of cell (4, 7) is grid point (5,
                // 8). Positions are relative to the terrain, with z growing along j, unlike world
                // z.
                const int32_t pi = i + (k & 1), pj = j + (k >> 1);
                const int8_t h = t->shown[i][j][k];
                v.x = float(pi) * t->cellSize;
                v.z = float(pj) * t->cellSize;
                v.y = v.y + (float(h) * kTerrainStep - v.y) * blend;
                v.u = float(pi) * uvStep;
                v.v = float(pj) * uvStep;
                // Shifts the height range -18..60 to 0..78 so that it fits an unsigned byte.
                v.shade = uint8_t(h + 18);
            }
}

void BuilderTerrain_UpdateCollision(BuilderTerrain* t, int32_t i0, int32_t j0, int32_t width, int32_t depth)
{
    if (!t)
        return;
    if (t->tileMap) {
        const int32_t n = t->gridSize;
        const int32_t iEnd = std::min(i0 + width, n), jEnd = std::min(j0 + depth, n);
        for (int32_t i = std::max(i0, 0); i < iEnd; ++i)
            for (int32_t j = std::max(j0, 0); j < jEnd; ++j) {
                const int8_t* h = t->shown[i][j];
                // The corners go round the cell from low x, low z: corner 2, then 0, 1 and 3.
                const KineTileCell cell{{float(h[2]) * kTerrainStep, float(h[0]) * kTerrainStep,
                                         float(h[1]) * kTerrainStep, float(h[3]) * kTerrainStep}};
                // Tile rows run against j because world z falls as j grows: with n = 32, j = 0
                // goes to row 31.
                t->tileMap->SetCell(i, n - 1 - j, cell);
            }
    }
    const float cs = t->cellSize;
    // The box covers the full height range, so dynamic bodies over the area are found whether the
    // ground rose or sank.
    const float min[3] = {t->origin[0] + float(i0) * cs, float(kTerrainMinHeight) * kTerrainStep,
                          t->origin[2] - float(j0 + depth) * cs};
    const float max[3] = {t->origin[0] + float(i0 + width) * cs, float(kTerrainMaxHeight) * kTerrainStep,
                          t->origin[2] - float(j0) * cs};
    BuilderTerrain_RefreshBodiesInBox(t, min, max);
}

void BuilderTerrain_RefreshBodiesInBox(BuilderTerrain* t, const float* min, const float* max)
{
    if (!t || !t->body || !t->body->scene)
        return;
    const KineVec4 centre = KineVec((min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2, 1.0f);
    const KineVec4 half = KineVec(max[0] - centre.x, max[1] - centre.y, max[2] - centre.z, 1.0f);
    KineLocalList<Entity, kBodyQueryLimit> found;
    t->body->scene->QueryBodiesInBox(centre, half, found, MOTION_DYNAMIC);
    for (int32_t i = 0; i < found.count; ++i)
        Entity::RefreshBroadPhase(found.array[i]);
}

// Writes a big-endian version and grid size, then the heights. The targets are saved, so a terrain
// still settling is stored in its final shape. The caller must provide kTerrainSectionBytes of
// room; the cursor advances by that amount.
void BuilderTerrain_WriteSection(const BuilderTerrain* t, uint8_t** cursor)
{
    if (!t || !cursor || !*cursor)
        return;
    uint8_t* p = *cursor;
    Builder_PutBE32(p, 1);
    Builder_PutBE32(p + 4, uint32_t(t->gridSize));
    std::memcpy(p + 8, &t->target[0][0][0], kHeightBytes);
    *cursor = p + kTerrainSectionBytes;
}

// Checks version, grid size and every height before changing anything, so a refused section leaves
// both terrain and cursor as they were. No length is passed: the caller must make sure
// kTerrainSectionBytes can be read.
int32_t BuilderTerrain_ReadSection(BuilderTerrain* t, const uint8_t** cursor)
{
    if (!t || !cursor || !*cursor)
        return 0;
    const uint8_t* p = *cursor;
    const uint32_t version = Builder_GetBE32(p), grid = Builder_GetBE32(p + 4);
    if (version != 1) {
        Refuse("version", long(version), "only 1 is read");
        return 0;
    }
    if (grid < 1 || grid > uint32_t(kTerrainStore)) {
        Refuse("grid size", long(grid), "1..74");
        return 0;
    }
    const int8_t* heights = reinterpret_cast<const int8_t*>(p + 8);
    for (int32_t n = 0; n < kHeightBytes; ++n)
        if (heights[n] < kTerrainMinHeight || heights[n] > kTerrainMaxHeight) {
            Refuse("height", heights[n], "-18..60");
            return 0;
        }
    // Must come before the rebuild, because collision and texture coordinates are derived from
    // gridSize.
    ApplyGridSize(t, int32_t(grid));
    std::memcpy(&t->target[0][0][0], heights, kHeightBytes);
    // Setting the shown heights along with the targets makes the loaded terrain appear at once,
    // with nothing left to settle.
    std::memcpy(&t->shown[0][0][0], heights, kHeightBytes);
    *cursor = p + kTerrainSectionBytes;
    const int32_t n = t->gridSize;
    BuilderTerrain_UpdateCollision(t, 0, 0, n, n);
    BuilderTerrain_UpdateVertices(t, 0, 0, n, n, 1.0f);
    BuilderTerrain_SmoothNormals(t, 0, 0, n, n);
    BuilderTerrain_BuildRowMeshes(t, 0, 0, n, n);
    return 1;
}

// Flattens the terrain to height 0 and keeps its grid size. Vertices are rebuilt over the whole
// storage, so cells beyond the grid are reset too.
void BuilderTerrain_Clear(BuilderTerrain* t)
{
    if (!t)
        return;
    std::memset(t->target, 0, sizeof t->target);
    std::memset(t->shown, 0, sizeof t->shown);
    std::memset(t->preEdit, 0, sizeof t->preEdit);
    BuilderTerrain_UpdateCollision(t, 0, 0, t->gridSize, t->gridSize);
    BuilderTerrain_UpdateVertices(t, 0, 0, kTerrainStore, kTerrainStore, 1.0f);
    BuilderTerrain_SmoothNormals(t, 0, 0, 73, 73);
    BuilderTerrain_BuildRowMeshes(t, 0, 0, kTerrainStore, kTerrainStore);
}
