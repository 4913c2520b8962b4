/*
 * Cuts a region of equally numbered sub-cells into flat, four-cornered navigation nodes, and tells
 * whether neighbouring sub-cells meet at matching heights. The grid carries the state: walls limit
 * how far a rectangle may grow, and region ids mark the sub-cells still to be cut.
 * TileGraph_MakeRegionCells finds the first remaining sub-cell, grows a rectangle from it with
 * GrowValid, renumbers what it covers and adds one node to the graph, until no sub-cell has the
 * region's id. Size the grid before filling in ids and walls, because Resize clears both.
 */
#include "gameapi/ai/TileGraph.h"

#include "gameapi/ai/AIWorld.h"
#include "physics/ComplexGeom.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Multiplies as row vector times matrix, so m[12] to m[14] are added as the translation; p.w is
// not read.
void ToWorld(const TileGraphBuilder* b, const KineVec4& p, float* out)
{
    const float* m = b->world;
    for (int k = 0; k < 3; ++k)
        out[k] = p.x * m[k] + p.y * m[4 + k] + p.z * m[8 + k] + m[12 + k];
    out[3] = 1.0f;
}

int32_t Step(uint16_t d)
{
    return d == 0xFFFF ? -1 : int32_t(d);
}

bool Agree(float a, float b)
{
    return std::fabs(a - b) <= 0.0001f;
}

} // namespace

void TileGraphGrid::Resize(int32_t w, int32_t h)
{
    width = std::max(0, w);
    height = std::max(0, h);
    cellCount = width * height;
    // Rounds up so that an odd count keeps room for its last nibble: 5 cells take 3 bytes.
    walls.assign((size_t(cellCount) + 1) / 2, 0);
    regionIds.assign(size_t(cellCount), 0);
    rectangles.clear();
}

uint8_t TileGraphGrid::Walls(int32_t x, int32_t z) const
{
    // There is no range check: x must lie in 0 to width - 1 and z in 0 to height - 1. At width 4,
    // cell (1, 0) has index 1, the high nibble of byte 0.
    const size_t i = size_t(z) * size_t(width) + size_t(x);
    return (i & 1) ? uint8_t(walls[i / 2] >> 4) : uint8_t(walls[i / 2] & 0xF);
}

void TileGraphGrid::SetWalls(int32_t x, int32_t z, uint8_t sides)
{
    const size_t i = size_t(z) * size_t(width) + size_t(x);
    uint8_t& byte = walls[i / 2];
    // Replaces all four sides of this cell and keeps the nibble of the cell sharing the byte. To
    // add a side, pass it together with the present ones.
    byte = (i & 1) ? uint8_t((byte & 0x0F) | ((sides & 0xF) << 4)) : uint8_t((byte & 0xF0) | (sides & 0xF));
}

bool TileGraph_TilesJoined(const TileGraphBuilder* builder, TileMapGeom* geom, int32_t x, int32_t z, uint16_t dx,
                           uint16_t dz)
{
    if (!builder || !geom)
        return false;
    const uint32_t s = builder->subdivisionShift;
    const int32_t sx = Step(dx), sz = Step(dz);
    // With shift 1, stepping from x 1 to x 2 goes from tile 0 to tile 1, while 0 to 1 stays in
    // tile 0 and joins without a height test.
    const int32_t ax = x >> s, az = z >> s, bx = (x + sx) >> s, bz = (z + sz) >> s;
    if (ax == bx && az == bz)
        return true;
    const KineTileCell* a = geom->GetCell(ax, az);
    const KineTileCell* b = geom->GetCell(bx, bz);
    if (!a || !b)
        return false;
    // Corners 2 and 3 lie on a tile's high-x edge and meet corners 1 and 0 of the next tile. The
    // cases below pair the other edges in the same way.
    if (sx == 1 && sz == 0)
        return Agree(a->h[2], b->h[1]) && Agree(a->h[3], b->h[0]);
    if (sx == -1 && sz == 0)
        return Agree(a->h[0], b->h[3]) && Agree(a->h[1], b->h[2]);
    if (sz == 1 && sx == 0)
        return Agree(a->h[1], b->h[0]) && Agree(a->h[2], b->h[3]);
    if (sz == -1 && sx == 0)
        return Agree(a->h[0], b->h[1]) && Agree(a->h[3], b->h[2]);
    return false;
}

void TileGraph_CellCorners(const TileGraphBuilder* builder, TileMapGeom* geom, int32_t x, int32_t z, float* c0,
                           float* c1, float* c2, float* c3)
{
    const uint32_t s = builder->subdivisionShift;
    KineVec4 q[4];
    geom->GetCellCorners(x >> s, z >> s, q[0], q[1], q[2], q[3]);
    float w[4][4];
    for (int i = 0; i < 4; ++i)
        ToWorld(builder, q[i], w[i]);
    if (s == 0) {
        std::memcpy(c0, w[0], sizeof w[0]);
        std::memcpy(c1, w[1], sizeof w[1]);
        std::memcpy(c2, w[2], sizeof w[2]);
        std::memcpy(c3, w[3], sizeof w[3]);
        return;
    }
    // The tile as a parallelogram from corner 0 along U (to corner 3) and V
    // (to corner 1).
    const int32_t n = 1 << s;
    const float f = 1.0f / float(n);
    // For x 3 at shift 1, n is 2, f is 0.5 and the remainder 1 gives fx 0.5, so the sub-cell spans
    // 0.5 to 1 along U.
    const float fx = float(x & (n - 1)) * f, fz = float(z & (n - 1)) * f;
    auto at = [&](float* out, float u, float v) {
        for (int k = 0; k < 3; ++k)
            out[k] = w[0][k] + (w[3][k] - w[0][k]) * u + (w[1][k] - w[0][k]) * v;
        out[3] = 1.0f;
    };
    at(c0, fx, fz);
    at(c1, fx, fz + f);
    at(c2, fx + f, fz + f);
    at(c3, fx + f, fz);
}

namespace {

// Whether the valid rectangle (x0, z0, w, h) stays valid grown by one
// column (dw 1) or one row (dw 0): only the new cells and the border they
// make inner need testing.
bool GrowValid(TileGraphGrid* g, int32_t x0, int32_t z0, int32_t w, int32_t h, bool column, uint32_t region)
{
    if (column) {
        const int32_t x = x0 + w;
        if (x >= g->width)
            return false;
        for (int32_t z = z0; z < z0 + h; ++z) {
            // A wall between the old and the new column blocks growth whichever of the two cells
            // records it. Walls at the column's two ends are allowed, as they lie on the
            // rectangle's border.
            const uint8_t walls = g->Walls(x, z);
            if (g->Id(x, z) != region || (walls & kTileWallNegX) || (g->Walls(x - 1, z) & kTileWallPosX) ||
                ((walls & kTileWallPosZ) && z < z0 + h - 1) || ((walls & kTileWallNegZ) && z > z0))
                return false;
        }
        return true;
    }
    const int32_t z = z0 + h;
    if (z >= g->height)
        return false;
    for (int32_t x = x0; x < x0 + w; ++x) {
        const uint8_t walls = g->Walls(x, z);
        if (g->Id(x, z) != region || (walls & kTileWallNegZ) || (g->Walls(x, z - 1) & kTileWallPosZ) ||
            ((walls & kTileWallPosX) && x < x0 + w - 1) || ((walls & kTileWallNegX) && x > x0))
            return false;
    }
    return true;
}

} // namespace

void TileGraph_MakeRegionCells(const TileGraphBuilder* builder, TileGraphGrid* grid, TileMapGeom* geom,
                               ConvexGraph* graph, const uint32_t* region, const uint32_t* done)
{
    // With equal ids a cut sub-cell would be found again and the loop would not end.
    if (!builder || !grid || !geom || !graph || !region || !done || *region == *done)
        return;
    const uint32_t r = *region, d = *done;
    const uint32_t s = builder->subdivisionShift;
    // Cells before the last rectangle's first cell hold no region id any
    // more: each search goes on from there.
    size_t next = 0;
    const size_t cells = size_t(grid->width) * size_t(grid->height);
    for (;;) {
        int32_t x0 = -1, z0 = -1;
        for (; next < cells; ++next)
            if (grid->regionIds[next] == r) {
                x0 = int32_t(next % size_t(grid->width));
                z0 = int32_t(next / size_t(grid->width));
                break;
            }
        if (x0 < 0)
            return;
        int32_t w = 1, h = 1;
        while (GrowValid(grid, x0, z0, w, 1, true, r))
            ++w;
        while (GrowValid(grid, x0, z0, w, h, false, r))
            ++h;
        grid->rect[0] = x0;
        grid->rect[1] = z0;
        grid->rect[2] = w;
        grid->rect[3] = h;
        float yMin = FLT_MAX;
        for (int32_t z = z0; z < z0 + h; ++z)
            for (int32_t x = x0; x < x0 + w; ++x) {
                // Takes the sub-cell out of the region, which keeps later rectangles from
                // overlapping this one.
                grid->Id(x, z) = d;
                KineVec4 q[4];
                geom->GetCellCorners(x >> s, z >> s, q[0], q[1], q[2], q[3]);
                for (const KineVec4& c : q) {
                    float p[4];
                    ToWorld(builder, c, p);
                    yMin = std::min(yMin, p[1]);
                }
            }
        float corners[4][4], scratch[3][4];
        // Each of the four calls keeps the one corner that is also a corner of the whole
        // rectangle; the other three go to scratch.
        TileGraph_CellCorners(builder, geom, x0, z0, corners[0], scratch[0], scratch[1], scratch[2]);
        TileGraph_CellCorners(builder, geom, x0, z0 + h - 1, scratch[0], corners[1], scratch[1], scratch[2]);
        TileGraph_CellCorners(builder, geom, x0 + w - 1, z0 + h - 1, scratch[0], scratch[1], corners[2], scratch[2]);
        TileGraph_CellCorners(builder, geom, x0 + w - 1, z0, scratch[0], scratch[1], scratch[2], corners[3]);
        for (auto& c : corners)
            c[1] = yMin;
        ConvexNode* node = new ConvexNode;
        node->attributes |= kAIAutoCreated;
        node->SetVertices(&corners[0][0], 4);
        graph->AddNode(node);
        // Positions and sizes must stay below 65536 to fit the 16-bit fields. The record holds a
        // plain pointer to the node handed to the graph and does not delete it.
        grid->rectangles.push_back({node, uint16_t(x0), uint16_t(z0), uint16_t(w), uint16_t(h)});
    }
}
