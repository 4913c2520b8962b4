/*
 * Turns the corner positions of a range of terrain cells into packed vertex normals.
 * BuilderTerrain_SmoothNormals computes a face normal for each cell corner, then adds the faces of
 * the neighbouring corners on the same grid point at the same height, so level joins shade
 * smoothly while steps keep a hard edge. It reads positions and writes only normals, so the
 * vertices must be up to date before it runs.
 */
#include "game/builder/terrain/BuilderTerrain.h"

#include <algorithm>
#include <cmath>

namespace {

struct V3 {
    float x, y, z;
};

V3 Sub(const BuilderTerrainVertex& a, const BuilderTerrainVertex& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

V3 Normalised(V3 v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero-length vector stays zero instead of being divided by zero; Byte then stores 127 for
    // each component.
    return l > 0.0f ? V3{v.x / l, v.y / l, v.z / l} : V3{0, 0, 0};
}

// The cell's surface normal at corner k, from its own four corners.
V3 FaceNormal(const BuilderTerrainVertex* p, int32_t k)
{
    // The operand order changes with the corner so that the result points up: on flat ground
    // corner 0 crosses +z with +x, which gives +y.
    switch (k) {
    case 0:
        return Normalised(Cross(Sub(p[2], p[0]), Sub(p[1], p[0])));
    case 1:
        return Normalised(Cross(Sub(p[0], p[1]), Sub(p[3], p[1])));
    case 2:
        return Normalised(Cross(Sub(p[3], p[2]), Sub(p[0], p[2])));
    default:
        return Normalised(Cross(Sub(p[1], p[3]), Sub(p[2], p[3])));
    }
}

// The other corners on the same grid point: row offset, column offset, corner.
struct Coincident {
    int8_t dr, dc, k;
};
// Corner k lies at row + (k & 1), column + (k >> 1). Corner 0 of cell (5, 5) is thus corner 3 of
// (4, 4), corner 2 of (5, 4) and corner 1 of (4, 5).
constexpr Coincident kCoincident[4][3] = {
    {{-1, -1, 3}, {0, -1, 2}, {-1, 0, 1}},
    {{0, -1, 3}, {1, -1, 2}, {1, 0, 0}},
    {{-1, 0, 3}, {-1, 1, 1}, {0, 1, 0}},
    {{1, 0, 2}, {0, 1, 1}, {1, 1, 0}},
};

// Maps -1..1 to 0..254, with zero at 127.
uint8_t Byte(float n) { return uint8_t(int32_t(n * 127.0f + 127.0f)); }

} // namespace

void BuilderTerrain_SmoothNormals(BuilderTerrain* t, int32_t firstRow, int32_t firstColumn, int32_t endRow,
                                  int32_t endColumn)
{
    if (!t)
        return;
    // Face normals of the rows around the current one, by row modulo 3.
    V3 face[3][kTerrainStore][4];
    auto fill = [&](int32_t r) {
        for (int32_t c = 0; c < kTerrainStore; ++c)
            for (int32_t k = 0; k < 4; ++k)
                face[r % 3][c][k] = FaceNormal(t->vertices[r][c], k);
    };
    const int32_t r0 = std::max(firstRow, 0), r1 = std::min(endRow, kTerrainStore);
    const int32_t c0 = std::max(firstColumn, 0), c1 = std::min(endColumn, kTerrainStore);
    if (r0 >= r1 || c0 >= c1)
        return;
    // Row r needs the faces of rows r - 1 to r + 1. Filling r + 1 overwrites the slot of r - 2,
    // which is no longer read.
    fill(std::max(r0 - 1, 0));
    fill(r0);
    for (int32_t r = r0; r < r1; ++r) {
        if (r + 1 < kTerrainStore)
            fill(r + 1);
        for (int32_t c = c0; c < c1; ++c)
            for (int32_t k = 0; k < 4; ++k) {
                BuilderTerrainVertex& v = t->vertices[r][c][k];
                V3 n{0, 1, 0};
                // The grid's outer cells stand straight up: their neighbours lie outside the storage.
                if (c != 0 && c != kTerrainStore - 1 && r != kTerrainStore - 1) {
                    n = face[r % 3][c][k];
                    for (const Coincident& o : kCoincident[k]) {
                        const int32_t nr = std::max(r + o.dr, 0), nc = c + o.dc;
                        // An exact comparison works because equal height levels give equal y
                        // values; a corner at another height belongs to a step and is left out.
                        if (t->vertices[nr][nc][o.k].y != v.y)
                            continue;
                        const V3& f = face[nr % 3][nc][o.k];
                        n = {n.x + f.x, n.y + f.y, n.z + f.z};
                    }
                    n = Normalised(n);
                }
                v.normal[0] = Byte(n.x);
                v.normal[1] = Byte(n.y);
                v.normal[2] = Byte(n.z);
            }
    }
}
