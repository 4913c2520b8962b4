/*
 * Draws the terrain row by row and, while the editor is active, a brush for each of two players on
 * top. The row loop culls every grid row as one box, queues the meshes of those seen and records
 * the result as a bit per row. The brush code reads those bits to skip hidden rows, so the rows
 * must be handled first in each frame. Drawing also changes the terrain: the beam's corners ease
 * toward the brush rectangle and are kept between frames.
 */
#include "game/builder/terrain/BuilderTerrain.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryview.h"

#include <algorithm>
#include <cmath>

// One bit per row in three words, room for 96 rows: row 40 is bit 8 of word 1.
uint32_t gTerrainVisibleRows[3];

namespace {

constexpr uint32_t kBrushContext = 0;
// Raises the brush's cells just above the ground they copy, so that the two don't fight for the
// same depth.
constexpr float kGridLift = 0.01f;

// Alpha sits in the top byte. The border and the beam's tip have none, so the fill fades out
// toward the brush's edge and the beam toward the wand.
struct BrushColours {
    uint32_t fill, border, beamBrush, beamTip;
};

// The game's pulse: a sine of the game clock with a period of half a second.
float Pulse()
{
    // The remainder keeps the angle within one turn: a clock of 0.125 gives the peak of 1 and
    // 0.375 the low of -1.
    constexpr float kTwoPi = 6.28318531f;
    return std::sin(kTwoPi * std::fmod(Builder_GameClock(), 0.5f) / 0.5f);
}

BrushColours Colours(const BuilderTerrain* t, int32_t p)
{
    const float pulse = Pulse();
    // The alpha swings between 20 and 40, with 30 at the middle of the pulse.
    const uint32_t a = uint32_t(int32_t((0.25f * pulse + 0.75f) * 40.0f));
    // A negative pulse counts as 0. A pulse of 42 gives 252, the largest product that still fits
    // the alpha byte.
    const uint32_t beam = uint32_t(6 * std::max<int32_t>(t->pulse[p], 0)) << 24;
    if (t->brushStepped[p])
        return {a << 24 | 0x80, 0x80, beam | 0x60, 0x80};
    return {a << 24 | 0x8000, 0x6000, beam | 0x6000, 0x6000};
}

bool RowVisible(int32_t r) { return (gTerrainVisibleRows[r >> 5] >> (r & 31)) & 1; }

} // namespace

void BuilderTerrain_BrushRect(const BuilderTerrain* t, int32_t p, int32_t* rect)
{
    // On a plate the brush covers 16 / tileWidth cells either side of the plate's centre: a tile
    // width of 4 gives 8 cells, from ci - 4 to ci + 3. The upper ends are exclusive in both
    // branches.
    if (t->onPlate[p]) {
        int32_t ci = 0, cj = 0;
        BuilderTerrain_WorldToCell(t, t->plateCentre[p], &ci, &cj);
        const int32_t h = 16 / t->tileWidth;
        rect[0] = ci - h;
        rect[1] = ci + h;
        rect[2] = cj - h;
        rect[3] = cj + h;
    } else {
        const int32_t r = t->brushRadius[p];
        // A radius r covers 2r - 1 cells: cursor 5 with radius 2 gives 4 to 7, that is cells 4, 5
        // and 6.
        rect[0] = t->cursorI[p] + 1 - r;
        rect[1] = t->cursorI[p] + r;
        rect[2] = t->cursorJ[p] + 1 - r;
        rect[3] = t->cursorJ[p] + r;
    }
    const int32_t* a = t->activeRange;
    // Clipping can leave a start at or past its end. That means an empty brush, which the caller
    // has to test for.
    rect[0] = std::max(rect[0], a[0]);
    rect[1] = std::min(rect[1], a[1]);
    rect[2] = std::max(rect[2], a[2]);
    rect[3] = std::min(rect[3], a[3]);
}

namespace {

void Vertex(const float* p, uint32_t colour, float lift = 0.0f)
{
    const float at[3] = {p[0], p[1] + lift, p[2]};
    // The weight is twice the alpha, held at 255, and goes in ahead of RyPrimVertex while the
    // write pointer is still at this vertex. A normal offset of 0 is taken as no normal.
    RyPrimContext& c = g_PrimContext[kBrushContext];
    // The blend weight rides in the normal's fourth byte.
    if (c.write && c.format && c.format->normal)
        c.write[c.format->normal + 3] = uint8_t(std::min<uint32_t>(2 * (colour >> 24), 255));
    RyPrimVertex(kBrushContext, at, colour);
}

void DrawBrush(BuilderTerrain* t, int32_t p, const float* matrix)
{
    int32_t rect[4];
    BuilderTerrain_BrushRect(t, p, rect);
    // An empty brush leaves the snap flag and the stored corners as they were, and the i1 - 1 and
    // j1 - 1 lookups below need at least one cell.
    if (rect[0] >= rect[1] || rect[2] >= rect[3])
        return;
    const int32_t i0 = rect[0], i1 = rect[1], j0 = rect[2], j1 = rect[3];
    const BuilderTerrainVertex* corners[4] = {&t->vertices[i0][j0][0], &t->vertices[i1 - 1][j0][1],
                                              &t->vertices[i0][j1 - 1][2], &t->vertices[i1 - 1][j1 - 1][3]};
    // The four corners aim for the highest one's height, so the beam ends on a level frame.
    float top = corners[0]->y;
    for (const BuilderTerrainVertex* c : corners)
        top = std::max(top, c->y);
    for (int32_t k = 0; k < 4; ++k) {
        BuilderTerrainVertex& stored = t->cursorCorner[k][p];
        if (t->cursorSnap[p]) {
            stored = *corners[k];
            stored.y = top;
        } else {
            stored.x = Math_LerpFrameScaled(stored.x, corners[k]->x, 10.0f);
            stored.y = Math_LerpFrameScaled(stored.y, top, 10.0f);
            stored.z = Math_LerpFrameScaled(stored.z, corners[k]->z, 10.0f);
        }
    }
    t->cursorSnap[p] = 0;
    // The wand tip is in world space. The matrix mirrors z, so the local z is the origin's z less
    // the tip's.
    const float tip[3] = {t->wandTip[p][0] - t->origin[0], t->wandTip[p][1] - t->origin[1],
                          t->origin[2] - t->wandTip[p][2]};
    // This count must match the vertices emitted below, hence the same row test in both loops. A
    // beam over 3 x 3 visible cells takes 12 + 54 = 66.
    uint32_t count = t->pulse[p] ? 12 : 0;
    for (int32_t i = i0; i < i1; ++i)
        if (RowVisible(i))
            count += 6 * uint32_t(j1 - j0);
    const BrushColours colours = Colours(t, p);
    RyPrimBegin(0, RY_VERTEX_FORMAT_PC, t->cursorMaterial, matrix, count, 0, kBrushContext, nullptr);
    if (t->pulse[p]) {
        // The wand effect at the tip, as much as this frame's time asks for.
        Particles_EmitVel(t->wandEffect[t->brushStepped[p] ? 0 : 1], t->wandTip[p], nullptr, -1, Game_FrameTime,
                          nullptr, nullptr);
        static constexpr int32_t kSides[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
        for (const auto& side : kSides) {
            BuilderTerrainVertex& a = t->cursorCorner[side[0]][p];
            BuilderTerrainVertex& b = t->cursorCorner[side[1]][p];
            // Both ends of a side take the higher height, and it is written back, so the next
            // frame eases on from there.
            a.y = b.y = std::max(a.y, b.y);
            const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
            Vertex(tip, colours.beamTip);
            Vertex(pa, colours.beamBrush);
            Vertex(pb, colours.beamBrush);
        }
    }
    // In a brush one cell wide every corner lies on the border and would be drawn with no alpha,
    // so such a brush uses the fill colour throughout.
    const bool small = i1 - i0 < 2 || j1 - j0 < 2;
    for (int32_t i = i0; i < i1; ++i) {
        if (!RowVisible(i))
            continue;
        for (int32_t j = j0; j < j1; ++j) {
            const BuilderTerrainVertex* v = t->vertices[i][j];
            const bool border[4] = {i == i0 || j == j0, i == i1 - 1 || j == j0, i == i0 || j == j1 - 1,
                                    i == i1 - 1 || j == j1 - 1};
            auto emit = [&](int32_t k) {
                const float at[3] = {v[k].x, v[k].y, v[k].z};
                Vertex(at, !small && border[k] ? colours.border : colours.fill, kGridLift);
            };
            // Two triangles with the same winding, split along the edge between corners 1 and 2.
            for (int32_t k : {0, 1, 2, 1, 3, 2})
                emit(k);
        }
    }
    RyPrimEnd(kBrushContext);
}

} // namespace

void BuilderTerrain_Draw(BuilderTerrain* t)
{
    if (!t || !t->initialised || !t->grassMaterial || !t->rockMaterial)
        return;
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, t->origin[0], t->origin[1], t->origin[2], 1};
    const float cs = t->cellSize, size = float(t->gridSize) * cs;
    for (int32_t r = 0; r < t->gridSize; ++r) {
        // The box is one cell wide and spans the whole grid in z. Its heights are fixed, so edits
        // don't move it.
        const float min[4] = {t->origin[0] + float(r) * cs, t->origin[1] - 0.54864f, t->origin[2] - size, 1.0f};
        const float max[4] = {t->origin[0] + float(r + 1) * cs, t->origin[1] + 1.8288f, t->origin[2], 1.0f};
        uint32_t& word = gTerrainVisibleRows[r >> 5];
        const uint32_t bit = 1u << (r & 31);
        // A row a shadow light sees is drawn too: its meshes cast the shadows.
        const bool shadowMaps = RyEngineSettings.shadowsEnabled && RyEngineSettings.shadowMethod == 2;
        const bool seen = RyViewCullBox(min, max, nullptr, 0.0f) != 0;
        if (!(shadowMaps ? RyShadowTestBox(min, max, nullptr, 1) != 0 || seen : seen)) {
            // The bit outlives the frame, so a hidden row has to be cleared or the brush would
            // still be drawn over it.
            word &= ~bit;
            continue;
        }
        word |= bit;
        // The first three passes use grass and the rest rock; a pass with no built mesh is
        // skipped.
        for (int32_t pass = 0; pass < kTerrainPasses; ++pass)
            if (RyRenderMesh* mesh = t->rowMeshes[r][pass].built)
                BuilderTerrain_QueueRowMesh(pass < 3 ? t->grassMaterial : t->rockMaterial, matrix, mesh);
    }
    if (!theBuilderEditor || !Builder_IsEditorActive(t->world))
        return;
    for (int32_t p = 0; p < 2; ++p) {
        CharacterInstance* ch = PlayerSlots[p];
        const int32_t* a = t->activeRange;
        if (!ch || ch->playerIndex < 0 || t->cursorI[p] < a[0] || t->cursorI[p] >= a[1] || t->cursorJ[p] < a[2] ||
            t->cursorJ[p] >= a[3])
            continue;
        DrawBrush(t, p, matrix);
    }
}
