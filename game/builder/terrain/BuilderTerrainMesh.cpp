/*
 * Turns terrain cells, whose four corners have their own heights, into vertex batches: one mesh
 * per row and pass. BuilderTerrain_BuildRowMeshes begins a mesh, walks the columns and calls that
 * pass's generators, which read heights through Corner and write with Emit to whatever batch the
 * context holds, so the mesh must be begun first. Pass 0 is a strip of cell tops and straight
 * column steps. Passes 1 and 2 are grass walls, and passes 3 and 4 a rock layer in front; the
 * first of each pair takes straight steps, the second crossing edges. gTerrainVertexShades must be
 * filled before surface vertices are made.
 */
#include "game/builder/terrain/BuilderTerrain.h"

#include "ry2api/ry3d/ryprim.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Cell-top colours already packed for the vertex format. They are refilled at pass 0 of each row,
// because the halving setting comes from the context, and Shade looks them up by a corner's shade
// index.
uint32_t gTerrainVertexShades[kTerrainShades];

namespace {

constexpr uint32_t kContext = 1;
constexpr float kWallV = 0.5468066f; // one texture repeat per 1.8288 m of height
// Wall and layer would otherwise lie in one plane and compete for depth.
constexpr float kLayerOffset = 0.005f;
// The fourth byte is the alpha that Emit doubles into the weight byte: 127 here gives 254, and the
// fade colour's 0 gives 0.
constexpr uint8_t kWallColour[4] = {127, 127, 127, 127};
constexpr uint8_t kFadeColour[4] = {127, 127, 127, 0};

// Directions are packed with 127 as zero, 254 as +1 and 0 as -1, so {127, 127, 254} points along
// +z. The tangents below are the normals' bytes shifted by one place, the same rule Surface uses.
struct Facing {
    uint8_t normal[3];
    uint8_t tangent[3];
    float offset[3]; // where the rock layer stands in front of the wall
};
constexpr Facing kPlusZ = {{127, 127, 254}, {127, 254, 127}, {0, 0, kLayerOffset}};
constexpr Facing kMinusZ = {{127, 127, 0}, {127, 0, 127}, {0, 0, -kLayerOffset}};
constexpr Facing kPlusX = {{254, 127, 127}, {127, 127, 254}, {kLayerOffset, 0, 0}};
constexpr Facing kMinusX = {{0, 127, 127}, {127, 127, 0}, {-kLayerOffset, 0, 0}};

// Surface and Wall fill these members by position, so their order matters there. The buffer layout
// comes from the format's offsets in Emit instead.
struct MeshVertex {
    float p[3];
    uint8_t normal[3];
    uint8_t tangent[3];
    uint32_t colour;
    float u, v;
};

// Appends one vertex to the batch bound to the context; a batch without
// storage or at its capacity takes nothing.
void Emit(const MeshVertex& m)
{
    RyPrimContext& c = g_PrimContext[kContext];
    // A reservedCount of 0 lifts the capacity test; it does not mean a batch with no room.
    if (!c.write || !c.format || (c.reservedCount && c.vertexCount >= c.reservedCount))
        return;
    const PrimVertexFormat& f = *c.format;
    uint8_t* w = c.write;
    std::memcpy(w + f.position, m.p, 12);
    std::memcpy(w + f.normal, m.normal, 3);
    // The weight takes the byte after the three normal bytes. The cap is needed from alpha 128 up,
    // where 2 * 128 = 256 would wrap to 0 in a byte.
    w[f.normal + 3] = uint8_t(std::min<uint32_t>(2 * (m.colour >> 24), 255));
    std::memcpy(w + f.colour, &m.colour, 4);
    std::memcpy(w + f.tangent, m.tangent, 3);
    const float uv[2] = {m.u, m.v};
    std::memcpy(w + f.texcoord, uv, 8);
    // Pointer and count must advance together: the pointer places the next vertex, while the count
    // decides whether there is room for it.
    c.write = w + f.stride;
    ++c.vertexCount;
}

// A corner of a cell; cells beyond the storage are flat at height 0 where
// they would stand.
BuilderTerrainVertex Corner(const BuilderTerrain* t, int32_t r, int32_t c, int32_t k)
{
    // The limit is the storage and not gridSize, so callers may ask for row r + 1 or column c + 1
    // at the border without a check of their own.
    if (r >= 0 && c >= 0 && r < kTerrainStore && c < kTerrainStore)
        return t->vertices[r][c][k];
    BuilderTerrainVertex v;
    // Bit 0 of k steps one row along x and bit 1 one column along z, so corners 0 to 3 are (r, c),
    // (r + 1, c), (r, c + 1) and (r + 1, c + 1). Corner 3 of cell (5, 5) is grid point (6, 6).
    const int32_t pi = r + (k & 1), pj = c + (k >> 1);
    // Ten texture repeats span the whole grid; a grid size of 0 gives 0 instead of dividing by it.
    const float uv = t->gridSize > 0 ? 10.0f / float(t->gridSize) : 0.0f;
    v.x = float(pi) * t->cellSize;
    v.z = float(pj) * t->cellSize;
    v.u = float(pi) * uv;
    v.v = float(pj) * uv;
    return v;
}

uint32_t Shade(uint8_t index) { return gTerrainVertexShades[index < kTerrainShades ? index : 18]; }

MeshVertex Surface(const BuilderTerrainVertex& p)
{
    // Shifting the normal's bytes yields the tangent: the upright {127, 254, 127} becomes {254,
    // 127, 127}, which is +x.
    return {{p.x, p.y, p.z},
            {p.normal[0], p.normal[1], p.normal[2]},
            {p.normal[1], p.normal[2], p.normal[0]},
            Shade(p.shade),
            p.u,
            p.v};
}

// A wall vertex at (x, y, z) facing f; the layer ones stand in front of it.
MeshVertex Wall(float x, float y, float z, float u, const Facing& f, uint32_t colour, bool layer = false)
{
    const float o = layer ? 1.0f : 0.0f;
    // v depends on the height alone, so the texture runs on unbroken between walls of neighbouring
    // cells and from a wall to the layer in front of it.
    return {{x + f.offset[0] * o, y + f.offset[1] * o, z + f.offset[2] * o},
            {f.normal[0], f.normal[1], f.normal[2]},
            {f.tangent[0], f.tangent[1], f.tangent[2]},
            colour,
            u,
            y * kWallV};
}

void Triangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c)
{
    Emit(a);
    Emit(b);
    Emit(c);
}

// Decides which pass draws an edge: the two straight steps go with flag 0 of the generators,
// crossings with flag 1, and level edges need no wall.
enum Step { kFlat, kThisHigher, kNeighbourHigher, kCrossing };

// This cell's edge heights aE, aF against the neighbour's bE, bF.
Step Classify(float aE, float aF, float bE, float bF)
{
    if (aE == bE && aF == bF)
        return kFlat;
    if (aE > bE && aF > bF)
        return kThisHigher;
    if (aE < bE && aF < bF)
        return kNeighbourHigher;
    // Edges that are level at one end also land here. Heights 0 and 3 against 0 and 0 count as a
    // crossing, and CrossingT then gives 0, the level end.
    return kCrossing;
}

// Where the two edges meet, from E (0) to F (1).
float CrossingT(float aE, float aF, float bE, float bF)
{
    // Solves aE + (aF - aE) * s = bE + (bF - bE) * s for s. Ends -3 and 3 against a level 0 give
    // (0 + 3) / 6 = 0.5. Parallel edges make the denominator 0 and have no single meeting point,
    // so they get 0.
    const float den = (aF - aE) - (bF - bE);
    return den != 0.0f ? (bE - aE) / den : 0.0f;
}

float Lerp(float a, float b, float s) { return a + (b - a) * s; }

// Fade band of a wall end of height difference (or depth) d.
float Band(float d)
{
    const float a = std::fabs(d);
    // Half of a small difference, a fixed height for a large one. The two branches meet at
    // 0.24384, half of which is 0.12192, so the band does not jump as a step grows.
    return a <= 0.24384f ? a * 0.5f : 0.12192f;
}

// The two edges of a step between rows (x fixed) or columns (z fixed).
struct Edge {
    // E and F are the same two grid points seen from either cell, so aE is compared with bE and aF
    // with bF.
    BuilderTerrainVertex aE, aF, bE, bF; // this cell's and the neighbour's ends
};

Edge RowEdge(const BuilderTerrain* t, int32_t r, int32_t c)
{
    // Corners 3 and 1 of this cell touch corners 2 and 0 of the cell in the next row.
    return {Corner(t, r, c, 3), Corner(t, r, c, 1), Corner(t, r + 1, c, 2), Corner(t, r + 1, c, 0)};
}

Edge ColumnEdge(const BuilderTerrain* t, int32_t r, int32_t c)
{
    // Corners 3 and 2 of this cell touch corners 1 and 0 of the cell in the next column. E is this
    // cell's corner 3 here too.
    return {Corner(t, r, c, 3), Corner(t, r, c, 2), Corner(t, r, c + 1, 1), Corner(t, r, c + 1, 0)};
}

// A corner's own u follows x, which is constant along a wall between rows and would smear the
// texture, so these walls take u from z.
float RowU(const BuilderTerrain* t, float z) { return z * t->uvPerMetre; }

} // namespace

uint32_t BuilderTerrain_ConvertColour(const uint8_t* rgba, uint32_t halve)
{
    // Only red, green and blue are halved. Alpha keeps its value because Emit derives the weight
    // from it: 127 becomes 63 in a colour channel but stays 127 in alpha.
    const uint32_t s = halve ? 1 : 0;
    return uint32_t(rgba[3]) << 24 | uint32_t(rgba[0] >> s) << 16 | uint32_t(rgba[1] >> s) << 8 | (rgba[2] >> s);
}

// Call this for the columns of a row in rising order: a level cell leaves its far edge to be
// closed by the first two vertices of the next one. Each branch emits an even number of vertices,
// so the next cell starts with the same winding.
void BuilderTerrain_AddSurfaceStrip(BuilderTerrain* t, int32_t r, int32_t c, uint32_t wall)
{
    const BuilderTerrainVertex C0 = Corner(t, r, c, 0), C1 = Corner(t, r, c, 1), C2 = Corner(t, r, c, 2),
                               C3 = Corner(t, r, c, 3);
    const BuilderTerrainVertex N0 = Corner(t, r, c + 1, 0), N1 = Corner(t, r, c + 1, 1);
    if (N0.y == C2.y && N1.y == C3.y) {
        Emit(Surface(C0));
        Emit(Surface(C1));
        // No cell follows the last column, so it closes its own far edge.
        if (c == t->gridSize - 1) {
            Emit(Surface(C2));
            Emit(Surface(C3));
        }
        return;
    }
    for (const BuilderTerrainVertex* p : {&C0, &C1, &C2, &C3})
        Emit(Surface(*p));
    // Walls repeat the corner positions because they need a normal of their own. Where a surface
    // pair is followed by a wall pair at the same positions, the strip makes triangles without
    // area, so the join is not visible.
    auto W = [&](const BuilderTerrainVertex& p, const Facing& f) { return Wall(p.x, p.y, p.z, p.u, f, wall); };
    if (C2.y > N0.y && C3.y > N1.y) {
        for (const BuilderTerrainVertex* p : {&C2, &C3, &C2, &C3, &N0, &N1})
            Emit(W(*p, kPlusZ));
    } else if (N0.y > C2.y && N1.y > C3.y) {
        for (const BuilderTerrainVertex* p : {&C2, &C3, &N0, &N1})
            Emit(W(*p, kMinusZ));
    } else {
        // Zero-area joins carry the strip over the crossing; its wall is in pass 2.
        Emit(Surface(C3));
        // The next cell starts with N0 again, which makes the run C2 C3 C3 N0 N0 N1. Each three in
        // a row repeat a vertex, so nothing is drawn between the cells.
        Emit(Surface(N0));
    }
}

// Closes the z = 0 side where the ground dips below height 0, with a wall from 0 down to the
// cell's edge. flag 0 takes edges with both corners below 0 and flag 1 those with exactly one, so
// the two passes never draw the same edge.
void BuilderTerrain_AddCol0EdgeWall(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall)
{
    if (c != 0)
        return;
    const BuilderTerrainVertex A = Corner(t, r, c, 0), B = Corner(t, r, c, 1);
    if (A.y >= 0 && B.y >= 0)
        return;
    auto W = [&](float x, float y, float z, float u) { return Wall(x, y, z, u, kPlusZ, wall); };
    if (flag == 0) {
        if (A.y < 0 && B.y < 0) {
            Triangle(W(A.x, 0, A.z, A.u), W(B.x, 0, B.z, B.u), W(A.x, A.y, A.z, A.u));
            Triangle(W(B.x, 0, B.z, B.u), W(B.x, B.y, B.z, B.u), W(A.x, A.y, A.z, A.u));
        }
        return;
    }
    if ((A.y < 0) == (B.y < 0))
        return;
    // One height is negative and the other is not, so the divisor cannot be 0. Heights -5 and 2
    // give -5 / -7, about 0.71 of the way from A to B; an A of exactly 0 gives 0 and puts P on A.
    const float s = A.y / (A.y - B.y);
    const float px = Lerp(A.x, B.x, s);
    const MeshVertex P = W(px, 0, B.z, px * t->uvPerMetre);
    if (A.y < 0)
        Triangle(W(A.x, A.y, A.z, A.u), W(A.x, 0, A.z, A.u), P);
    else
        Triangle(W(B.x, 0, B.z, B.u), W(B.x, B.y, B.z, B.u), P);
}

// Same rules as the column 0 wall, for the x = 0 side and corners 0 and 2. A and B swap places in
// the triangles, because x and z run in opposite directions when their walls are seen from the
// front and the winding has to stay the same.
void BuilderTerrain_AddRow0EdgeWall(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall)
{
    if (r != 0)
        return;
    const BuilderTerrainVertex A = Corner(t, r, c, 0), B = Corner(t, r, c, 2);
    if (A.y >= 0 && B.y >= 0)
        return;
    auto W = [&](float x, float y, float z) { return Wall(x, y, z, RowU(t, z), kPlusX, wall); };
    if (flag == 0) {
        if (A.y < 0 && B.y < 0) {
            Triangle(W(B.x, 0, B.z), W(A.x, 0, A.z), W(B.x, B.y, B.z));
            Triangle(W(A.x, 0, A.z), W(A.x, A.y, A.z), W(B.x, B.y, B.z));
        }
        return;
    }
    if ((A.y < 0) == (B.y < 0))
        return;
    const float s = A.y / (A.y - B.y);
    const MeshVertex P = W(B.x, 0, Lerp(A.z, B.z, s));
    if (A.y < 0)
        Triangle(W(A.x, 0, A.z), W(A.x, A.y, A.z), P);
    else
        Triangle(W(B.x, B.y, B.z), W(B.x, 0, B.z), P);
}

void BuilderTerrain_AddRowStepWall(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall)
{
    const Edge e = RowEdge(t, r, c);
    const Step step = Classify(e.aE.y, e.aF.y, e.bE.y, e.bF.y);
    auto W = [&](const BuilderTerrainVertex& p, const Facing& f) { return Wall(p.x, p.y, p.z, RowU(t, p.z), f, wall); };
    if (flag == 0) {
        if (step != kThisHigher && step != kNeighbourHigher)
            return;
        const Facing& f = step == kThisHigher ? kPlusX : kMinusX;
        // One vertex order serves both directions: when the neighbour is higher, the a and b edges
        // swap top and bottom, which reverses the winding together with the facing.
        Triangle(W(e.aE, f), W(e.aF, f), W(e.bE, f));
        Triangle(W(e.aF, f), W(e.bF, f), W(e.bE, f));
        return;
    }
    if (step != kCrossing)
        return;
    const float s = CrossingT(e.aE.y, e.aF.y, e.bE.y, e.bF.y);
    const float py = Lerp(e.aE.y, e.aF.y, s), pz = Lerp(e.aE.z, e.aF.z, s);
    // The higher side changes at the crossing point, so each of the two triangles gets its facing
    // from the heights at its own end.
    const Facing& fF = e.aF.y > e.bF.y ? kPlusX : kMinusX;
    const Facing& fE = e.aE.y > e.bE.y ? kPlusX : kMinusX;
    Triangle(W(e.aF, fF), W(e.bF, fF), Wall(e.bE.x, py, pz, RowU(t, pz), fF, wall));
    Triangle(W(e.bE, fE), W(e.aE, fE), Wall(e.bE.x, py, pz, RowU(t, pz), fE, wall));
}

void BuilderTerrain_AddColumnCrossingWall(BuilderTerrain* t, int32_t r, int32_t c, uint32_t wall)
{
    const Edge e = ColumnEdge(t, r, c);
    // Straight steps between columns are already part of the strip in pass 0; drawing them here
    // would double them.
    if (Classify(e.aE.y, e.aF.y, e.bE.y, e.bF.y) != kCrossing)
        return;
    const float s = CrossingT(e.aE.y, e.aF.y, e.bE.y, e.bF.y);
    const float px = Lerp(e.aE.x, e.aF.x, s), py = Lerp(e.aE.y, e.aF.y, s);
    // C2 = aF, N0 = bF, C3 = aE, N1 = bE.
    const bool firstPlusZ = e.aF.y < e.bF.y || e.bE.y < e.aE.y;
    // Either end can settle both facings, which matters when one end is level: this cell higher at
    // E or lower at F gives +z at E and -z at F. Heights -3 at E and 3 at F against 0 give -z at
    // E.
    const Facing& f1 = firstPlusZ ? kPlusZ : kMinusZ;
    const Facing& f2 = firstPlusZ ? kMinusZ : kPlusZ;
    auto W = [&](const BuilderTerrainVertex& p, const Facing& f) { return Wall(p.x, p.y, p.z, p.u, f, wall); };
    Triangle(W(e.aE, f1), W(e.bE, f1), Wall(px, py, e.bE.z, px * t->uvPerMetre, f1, wall));
    Triangle(W(e.bF, f2), W(e.aF, f2), Wall(px, py, e.bE.z, px * t->uvPerMetre, f2, wall));
}

// Covers the wall of BuilderTerrain_AddCol0EdgeWall under the same conditions. With both corners
// below 0 it has two bands: full weight from height 0 to the band points, then a fade to weight 0
// at the cell's edge.
void BuilderTerrain_AddCol0EdgeRockLayer(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall,
                                         uint32_t fade)
{
    if (c != 0)
        return;
    const BuilderTerrainVertex A = Corner(t, r, c, 0), B = Corner(t, r, c, 1);
    if (A.y >= 0 && B.y >= 0)
        return;
    auto L = [&](const BuilderTerrainVertex& p, float y, uint32_t colour) {
        return Wall(p.x, y, p.z, p.u, kPlusZ, colour, true);
    };
    if (flag == 0) {
        if (!(A.y < 0 && B.y < 0))
            return;
        // Both heights are negative, so adding the band moves up from the corner: a corner at
        // -0.3048 has a band of 0.12192 and its band point at -0.18288.
        const float ab = A.y + Band(A.y), bb = B.y + Band(B.y);
        Triangle(L(A, 0, wall), L(B, 0, wall), L(A, ab, wall));
        Triangle(L(B, 0, wall), L(B, bb, wall), L(A, ab, wall));
        Triangle(L(A, ab, wall), L(B, bb, wall), L(A, A.y, fade));
        Triangle(L(B, bb, wall), L(B, B.y, fade), L(A, A.y, fade));
        return;
    }
    if ((A.y < 0) == (B.y < 0))
        return;
    const float s = A.y / (A.y - B.y);
    const float px = Lerp(A.x, B.x, s);
    // P is built without the layer offset and with the fade colour, so the rock narrows back onto
    // the wall and dies out where the edge reaches height 0.
    const MeshVertex P = Wall(px, 0, B.z, px * t->uvPerMetre, kPlusZ, fade);
    if (A.y >= 0) {
        const float bb = B.y + Band(B.y);
        Triangle(P, L(B, 0, wall), L(B, bb, wall));
        Triangle(P, L(B, bb, wall), L(B, B.y, fade));
    } else {
        const float ab = A.y + Band(A.y);
        Triangle(L(A, 0, wall), P, L(A, ab, wall));
        Triangle(L(A, ab, wall), P, L(A, A.y, fade));
    }
}

void BuilderTerrain_AddRow0EdgeRockLayer(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall,
                                         uint32_t fade)
{
    if (r != 0)
        return;
    const BuilderTerrainVertex A = Corner(t, r, c, 0), B = Corner(t, r, c, 2);
    if (A.y >= 0 && B.y >= 0)
        return;
    auto L = [&](const BuilderTerrainVertex& p, float y, uint32_t colour) {
        return Wall(p.x, y, p.z, RowU(t, p.z), kPlusX, colour, true);
    };
    if (flag == 0) {
        if (!(A.y < 0 && B.y < 0))
            return;
        const float ab = A.y + Band(A.y), bb = B.y + Band(B.y);
        Triangle(L(B, 0, wall), L(A, 0, wall), L(B, bb, wall));
        Triangle(L(A, 0, wall), L(A, ab, wall), L(B, bb, wall));
        Triangle(L(B, bb, wall), L(A, ab, wall), L(B, B.y, fade));
        Triangle(L(A, ab, wall), L(A, A.y, fade), L(B, B.y, fade));
        return;
    }
    if ((A.y < 0) == (B.y < 0))
        return;
    const float s = A.y / (A.y - B.y);
    const float pz = Lerp(A.z, B.z, s);
    const MeshVertex P = Wall(B.x, 0, pz, RowU(t, pz), kPlusX, fade);
    // With B at or above 0 the wall has depth at A alone, so both triangles fan out from P to A's
    // side; the other branch mirrors this.
    if (B.y >= 0) {
        const float ab = A.y + Band(A.y);
        Triangle(P, L(A, 0, wall), L(A, ab, wall));
        Triangle(P, L(A, ab, wall), L(A, A.y, fade));
    } else {
        const float bb = B.y + Band(B.y);
        Triangle(L(B, 0, wall), P, L(B, bb, wall));
        Triangle(L(B, bb, wall), P, L(B, B.y, fade));
    }
}

void BuilderTerrain_AddRowRockLayer(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall,
                                    uint32_t fade)
{
    const Edge e = RowEdge(t, r, c); // E = C3/N2, F = C1/N0
    const Step step = Classify(e.aE.y, e.aF.y, e.bE.y, e.bF.y);
    // The two comparisons must agree: flag 0 with a straight step, any other flag with a crossing.
    // kFlat needs its own test, since it would pass as a step that does not cross.
    if (step == kFlat || (flag == 0) != (step != kCrossing))
        return;
    // Band points of one end: this cell's (Cb) and the neighbour's (Nb).
    struct End {
        const BuilderTerrainVertex *a, *b;
        bool thisHigher;
        float cb, nb;
        const Facing* f;
    };
    auto end = [](const BuilderTerrainVertex& a, const BuilderTerrainVertex& b) {
        const float band = Band(a.y - b.y);
        const bool higher = a.y > b.y;
        // cb is measured from this cell's corner and nb from the neighbour's, each toward the
        // other. A band is at most half the difference, so they cannot pass each other: heights
        // 0.3048 and 0 give cb 0.18288 and nb 0.12192.
        return End{&a, &b, higher, higher ? a.y - band : a.y + band, higher ? b.y + band : b.y - band,
                   higher ? &kPlusX : &kMinusX};
    };
    const End E = end(e.aE, e.bE), F = end(e.aF, e.bF);
    auto L = [&](const End& en, bool neighbour, float y, uint32_t colour) {
        const BuilderTerrainVertex& p = neighbour ? *en.b : *en.a;
        return Wall(p.x, y, p.z, RowU(t, p.z), *en.f, colour, true);
    };
    // In these names F is a corner with the fade colour, W the same corner at full weight, and b
    // the band point of that corner at full weight.
    const MeshVertex C3F = L(E, false, e.aE.y, fade), C3W = L(E, false, e.aE.y, wall);
    const MeshVertex C1F = L(F, false, e.aF.y, fade), C1W = L(F, false, e.aF.y, wall);
    const MeshVertex N2F = L(E, true, e.bE.y, fade), N2W = L(E, true, e.bE.y, wall);
    const MeshVertex N0F = L(F, true, e.bF.y, fade), N0W = L(F, true, e.bF.y, wall);
    const MeshVertex C3b = L(E, false, E.cb, wall), C1b = L(F, false, F.cb, wall);
    const MeshVertex N2b = L(E, true, E.nb, wall), N0b = L(F, true, F.nb, wall);
    // In a straight step weight 0 belongs at the foot, so the fading band lies along this cell's
    // edge when the neighbour is higher and along the neighbour's edge otherwise.
    if (step == kNeighbourHigher) {
        Triangle(C3F, C1F, C3b);
        Triangle(C1F, C1b, C3b);
        Triangle(C3b, C1b, N2W);
        Triangle(C1b, N0W, N2W);
    } else if (step == kThisHigher) {
        Triangle(C3W, C1W, N2b);
        Triangle(C1W, N0b, N2b);
        Triangle(N2b, N0b, N2F);
        Triangle(N0b, N0F, N2F);
    } else {
        const float s = CrossingT(e.aE.y, e.aF.y, e.bE.y, e.bF.y);
        const float py = Lerp(e.aE.y, e.aF.y, s), pz = Lerp(e.aE.z, e.aF.z, s);
        const MeshVertex P = Wall(e.bE.x, py, pz, RowU(t, pz), *E.f, fade);
        if (!E.thisHigher) {
            Triangle(C3F, P, C3b);
            Triangle(C3b, P, N2W);
            Triangle(P, C1W, N0b);
            Triangle(P, N0b, N0F);
        } else {
            Triangle(C3W, P, N2b);
            Triangle(N2b, P, N2F);
            Triangle(P, C1F, C1b);
            Triangle(P, C1b, N0W);
        }
    }
}

void BuilderTerrain_AddColumnRockLayer(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall,
                                       uint32_t fade)
{
    const Edge e = ColumnEdge(t, r, c); // E = C3/N1, F = C2/N0
    const Step step = Classify(e.aE.y, e.aF.y, e.bE.y, e.bF.y);
    // A straight step up toward the next column keeps its grass wall uncovered.
    if (!((flag == 0 && step == kThisHigher) || (flag == 1 && step == kCrossing)))
        return;
    auto facing = [](const BuilderTerrainVertex& a, const BuilderTerrainVertex& b) -> const Facing& {
        return a.y > b.y ? kPlusZ : kMinusZ;
    };
    auto band = [](const BuilderTerrainVertex& a, const BuilderTerrainVertex& b) {
        const float d = Band(a.y - b.y);
        // The band point beside the neighbour's corner, moved toward this cell's height: 0.3048
        // here against 0 there puts it at 0.12192.
        return a.y > b.y ? b.y + d : b.y - d;
    };
    const Facing& fE = facing(e.aE, e.bE);
    const Facing& fF = facing(e.aF, e.bF);
    auto L = [&](const BuilderTerrainVertex& p, float y, const Facing& f, uint32_t colour) {
        return Wall(p.x, y, p.z, p.u, f, colour, true);
    };
    const MeshVertex C2W = L(e.aF, e.aF.y, fF, wall), C3W = L(e.aE, e.aE.y, fE, wall);
    const MeshVertex N0b = L(e.bF, band(e.aF, e.bF), fF, wall), N1b = L(e.bE, band(e.aE, e.bE), fE, wall);
    const MeshVertex N0F = L(e.bF, e.bF.y, fF, fade), N1F = L(e.bE, e.bE.y, fE, fade);
    // Full weight reaches from the top edge down to the band points; the last two triangles fade
    // to 0 at the foot.
    if (step == kThisHigher) {
        Triangle(C2W, C3W, N0b);
        Triangle(C3W, N1b, N0b);
        Triangle(N0b, N1b, N0F);
        Triangle(N1b, N1F, N0F);
        return;
    }
    const float s = CrossingT(e.aE.y, e.aF.y, e.bE.y, e.bF.y);
    const float px = Lerp(e.aE.x, e.aF.x, s), py = Lerp(e.aE.y, e.aF.y, s);
    const MeshVertex P = Wall(px, py, e.bE.z, px * t->uvPerMetre, fE, fade);
    Triangle(C2W, P, N0b);
    Triangle(N0b, P, N0F);
    Triangle(P, C3W, N1b);
    Triangle(P, N1b, N1F);
}

void BuilderTerrain_BuildRowMeshes(BuilderTerrain* t, int32_t firstRow, int32_t firstColumn, int32_t rowCount,
                                   int32_t columnCount)
{
    (void)firstColumn; // whole rows are always rebuilt
    (void)columnCount;
    if (!t)
        return;
    RyPrimContext& ctx = g_PrimContext[kContext];
    const int32_t last = std::min(firstRow + rowCount - 1, kTerrainStore - 1);
    // A row's meshes include the walls toward row r + 1, so a change in firstRow also alters those
    // of the row before it. Asking for row 5 alone rebuilds rows 4 and 5.
    for (int32_t r = std::max(firstRow - 1, 0); r <= last; ++r) {
        for (int32_t pass = 0; pass < kTerrainPasses; ++pass) {
            BuilderTerrainRowMesh& m = t->rowMeshes[r][pass];
            RYMTL* material = pass < 3 ? t->grassMaterial : t->rockMaterial;
            RyPrimBeginMesh(pass == 0 ? 1 : 0, kTerrainVertexFormat, material, m.fill, kTerrainPassCapacity[pass],
                            kContext);
            // Read once the mesh is begun, and again for each mesh, so that the packed colours
            // follow the context's setting for that batch.
            const uint32_t halve = ctx.halveColours;
            const uint32_t wall = BuilderTerrain_ConvertColour(kWallColour, halve);
            const uint32_t fade = BuilderTerrain_ConvertColour(kFadeColour, halve);
            if (pass == 0)
                for (int32_t e = 0; e < kTerrainShades; ++e)
                    gTerrainVertexShades[e] = BuilderTerrain_ConvertColour(gTerrainShadeTable[e], halve);
            for (int32_t c = 0; c < t->gridSize; ++c) {
                switch (pass) {
                case 0:
                    BuilderTerrain_AddSurfaceStrip(t, r, c, wall);
                    break;
                case 1:
                case 2:
                    // pass - 1 turns passes 1 and 2 into flags 0 and 1; the rock generators get
                    // theirs from pass - 3.
                    BuilderTerrain_AddCol0EdgeWall(t, r, c, pass - 1, wall);
                    BuilderTerrain_AddRow0EdgeWall(t, r, c, pass - 1, wall);
                    BuilderTerrain_AddRowStepWall(t, r, c, pass - 1, wall);
                    if (pass == 2)
                        BuilderTerrain_AddColumnCrossingWall(t, r, c, wall);
                    break;
                default:
                    BuilderTerrain_AddCol0EdgeRockLayer(t, r, c, pass - 3, wall, fade);
                    BuilderTerrain_AddRow0EdgeRockLayer(t, r, c, pass - 3, wall, fade);
                    BuilderTerrain_AddRowRockLayer(t, r, c, pass - 3, wall, fade);
                    BuilderTerrain_AddColumnRockLayer(t, r, c, pass - 3, wall, fade);
                    break;
                }
            }
            m.built = RyPrimEndMesh(kContext);
        }
    }
}
