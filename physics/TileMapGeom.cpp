/*
 * Represents a grid of tiles with four corner heights each and creates triangles from it only when
 * they are needed. Box queries append part ids for the cells in range, and ResolveParts later
 * turns those ids into floor and wall triangles and marks how sharply their shared edges bend. Ray
 * and sphere casts pick cells by their bounds, then make, test and delete the triangles of one
 * cell at a time. The grid is centred on the local origin, so the cached half sizes must follow
 * any change of cell size or count.
 */
#include "physics/ComplexGeom.h"

#include "physics/KineCast.h"
#include "physics/KineEngine.h"
#include "physics/KineVecOps.h"

#include "ry2api/rycore/rymathsconv.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

using kine::Sub;
using kine::Dot;

// The direction follows the vertex order, which the edge codes rely on to tell outward from
// inward.
KineVec4 UnitNormal(const TriangleGeom* t)
{
    KineVec4 n, a = Sub(t->vertices[1], t->vertices[0]), b = Sub(t->vertices[2], t->vertices[0]);
    RyVecCross(n.Data(), a.Data(), b.Data());
    RyVecNormalise(n.Data(), n.Data());
    return n;
}

// Entry distance of a unit ray into a box, in world units; false on a miss.
bool SlabEntry(const KineVec4& o, const KineVec4& u, float length, const KineVec4& min,
               const KineVec4& max, float& entry)
{
    // Starting at zero makes a ray that begins inside the box enter at 0, while a box behind the
    // origin gives a negative tf and so a miss. Callers divide the result by the ray length before
    // comparing it with a fraction.
    float tn = 0.0f, tf = 1.0e9f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(u[i]) < 1.0e-5f) {
            if (o[i] < min[i] || o[i] > max[i])
                return false;
            continue;
        }
        float t0 = (min[i] - o[i]) / u[i], t1 = (max[i] - o[i]) / u[i];
        tn = std::fmax(tn, std::fmin(t0, t1));
        tf = std::fmin(tf, std::fmax(t0, t1));
        if (tn > tf)
            return false;
    }
    if (tn > length)
        return false;
    entry = tn;
    return true;
}

// The low 28 bits hold the cell number and the top four the part: 0 and 1 for the floor, 2 and 3
// for the wall towards +x, 4 and 5 for the wall towards +z. Cell numbers must therefore stay below
// 2^28.
int CellOf(uint32_t id) { return (int)(id & 0x0FFFFFFF); }

// The two overloads let CastCellTriangles serve both ray types with one template.
void CastTriangle(TriangleGeom* t, const KineRay& ray, CastCollector& c) { t->CastRay(ray, c); }
void CastTriangle(TriangleGeom* t, const SphereRay& ray, CastCollector& c) { t->CastSphere(ray, c); }

// Makes a cell's triangles, casts against each and deletes them.
template <class Ray>
void CastCellTriangles(TileMapGeom& map, int ix, int iz, const Ray& ray, CastCollector& c)
{
    // These triangles exist only during this call; the cast lowers the collector's fraction, which
    // the callers use to skip later cells.
    KineLocalList<void, 512> tris;
    map.MakeCellTriangles((uint32_t)(iz * map.countX + ix), tris);
    for (int i = 0; i < tris.count; ++i) {
        TriangleGeom* t = static_cast<TriangleGeom*>(tris.array[i]);
        CastTriangle(t, ray, c);
        delete t;
    }
}

}  // namespace

TileMapGeom::TileMapGeom() : ComplexGeom(GEOM_TILEMAP) {}

TileMapGeom::TileMapGeom(const KineTileGridDesc& d) : ComplexGeom(GEOM_TILEMAP)
{
    if (d.cells && d.countX > 0 && d.countZ > 0) {
        cellSizeX = d.cellSizeX;
        cellSizeZ = d.cellSizeZ;
        countX = d.countX;
        countZ = d.countZ;
        // With copy set the grid owns its cells. Otherwise it borrows the caller's array, which
        // must outlive it and which SetCell writes into directly.
        if (d.copy) {
            int32_t bytes = (int32_t)countX * countZ * (int32_t)sizeof(KineTileCell);
            cells = static_cast<KineTileCell*>(KineAlloc(bytes));
            if (cells) {
                std::memcpy(cells, d.cells, (size_t)bytes);
                ownsCells = 1;
            }
        } else {
            cells = const_cast<KineTileCell*>(d.cells);
        }
    }
    // No usable input or a failed allocation ends as a 0 by 0 grid, which the queries and casts
    // recognise and leave early.
    if (!cells)
        cellSizeX = cellSizeZ = countX = countZ = 0;
    SetHalves();
}

TileMapGeom::~TileMapGeom() { FreeCells(); }

void TileMapGeom::FreeCells()
{
    // The block size comes from the current counts, so this has to run before they change.
    // Borrowed cells are just forgotten.
    if (cells && ownsCells)
        KineFree(cells, (int32_t)countX * countZ * (int32_t)sizeof(KineTileCell));
    cells = nullptr;
    ownsCells = 0;
}

void TileMapGeom::SetHalves()
{
    // Four cells of size 2 give a half size of 4, so the grid runs from -4 to 4.
    halfX = cellSizeX * countX / 2.0f;
    halfZ = cellSizeZ * countZ / 2.0f;
}

void TileMapGeom::SetGrid(float ex, float ez, int16_t cx, int16_t cz)
{
    // Must come before the new counts are stored, since the old ones give the size of the block to
    // free.
    FreeCells();
    countX = cx;
    countZ = cz;
    if (cx > 0 && cz > 0) {
        // ex and ez are the extents of the whole grid: 100 over 50 cells makes cells of size 2.
        // The new cells start with all heights at zero.
        cellSizeX = ex / cx;
        cellSizeZ = ez / cz;
        int32_t bytes = (int32_t)cx * cz * (int32_t)sizeof(KineTileCell);
        cells = static_cast<KineTileCell*>(KineAlloc(bytes));
        if (cells) {
            std::memset(cells, 0, (size_t)bytes);
            ownsCells = 1;
        }
    }
    if (!cells)
        cellSizeX = cellSizeZ = countX = countZ = 0;
    SetHalves();
}

KineTileCell* TileMapGeom::GetCell(int ix, int iz)
{
    if (!cells || ix < 0 || iz < 0 || ix >= countX || iz >= countZ)
        return nullptr;
    // Cells are stored row by row along x, and the part ids use the same numbering.
    return &cells[iz * countX + ix];
}

void TileMapGeom::SetCell(int ix, int iz, const KineTileCell& c)
{
    if (KineTileCell* p = GetCell(ix, iz))
        *p = c;
}

void TileMapGeom::GetGridSize(int16_t& x, int16_t& z) const
{
    x = countX;
    z = countZ;
}

void TileMapGeom::GetCellCorners(int ix, int iz, KineVec4& c0, KineVec4& c1, KineVec4& c2,
                                 KineVec4& c3)
{
    const KineTileCell* c = GetCell(ix, iz);
    static const KineTileCell flat = {};
    // A cell outside the grid gets its extrapolated position with all heights zero.
    if (!c)
        c = &flat;
    float x0 = ix * cellSizeX - halfX, x1 = x0 + cellSizeX;
    float z0 = iz * cellSizeZ - halfZ, z1 = z0 + cellSizeZ;
    // The corners go round the cell in order, so c0 and c2 are opposite each other; the floor is
    // split along that diagonal.
    c0 = KineVec(x0, c->h[0], z0);
    c1 = KineVec(x0, c->h[1], z1);
    c2 = KineVec(x1, c->h[2], z1);
    c3 = KineVec(x1, c->h[3], z0);
}

void TileMapGeom::GetLocalBounds(KineVec4& min, KineVec4& max)
{
    // The height range is left practically unbounded, so changing a cell's heights never makes
    // these bounds out of date.
    min = KineVec(-halfX, -1.0e9f, -halfZ);
    max = KineVec(halfX, 1.0e9f, halfZ);
}

void TileMapGeom::GetCellRange(const KineVec4& min, const KineVec4& max, int& x0, int& z0,
                               int& x1, int& z1) const
{
    auto clampX = [&](float v) {
        // Written as a negated test so that NaN also ends at cell 0 rather than in the integer
        // conversion.
        if (!(v >= 0.0f))
            return 0;
        return v > countX - 1 ? countX - 1 : (int)v;
    };
    auto clampZ = [&](float v) {
        if (!(v >= 0.0f))
            return 0;
        return v > countZ - 1 ? countZ - 1 : (int)v;
    };
    // The 0.005 margin brings in cells the box merely touches. With cell size 2 and halfX 4, a box
    // from x = -2 to 0 gives floor(0.9975) = 0 and ceil(2.0025) - 1 = 2, so the neighbours on both
    // sides are included. A box wholly outside still gets the nearest border cells. The cell sizes
    // must not be zero.
    x0 = clampX(std::floor((min.x + halfX - 0.005f) / cellSizeX));
    z0 = clampZ(std::floor((min.z + halfZ - 0.005f) / cellSizeZ));
    x1 = clampX(std::ceil((max.x + halfX + 0.005f) / cellSizeX) - 1.0f);
    z1 = clampZ(std::ceil((max.z + halfZ + 0.005f) / cellSizeZ) - 1.0f);
    if (x1 < x0)
        x1 = x0;
    if (z1 < z0)
        z1 = z0;
}

void TileMapGeom::QueryBox(const KineVec4& min, const KineVec4& max, KineList<void>& candidates,
                           uint32_t)
{
    if (!cells || countX <= 0 || countZ <= 0)
        return;
    // Height plays no part in the choice. All six ids are added for each cell, even where the
    // border has no wall.
    int x0, z0, x1, z1;
    GetCellRange(min, max, x0, z0, x1, z1);
    for (int ix = x0; ix <= x1; ++ix)
        for (int iz = z0; iz <= z1; ++iz)
            for (uint32_t k = 0; k < 6; ++k)
                candidates.Append(KinePartId((uint32_t)(iz * countX + ix) | (k << 28)));
}

float SegmentClosestPoints(const KineVec4& p0, const KineVec4& d0, const KineVec4& p1,
                           const KineVec4& d1, float& s, float& t)
{
    // Solves for the nearest points of the two infinite lines, then limits s and t to [0, 1]
    // separately. The result is the squared distance between the points at those limited values.
    KineVec4 r = Sub(p0, p1);
    float a = Dot(d0, d0), b = Dot(d0, d1), c = Dot(d1, d1), d = Dot(d0, r), e = Dot(d1, r);
    float det = a * c - b * b;
    // Parallel lines or a segment of zero length have no single solution, so both start points are
    // used.
    if (det == 0.0f) {
        s = t = 0.0f;
    } else {
        s = (b * e - c * d) / det;
        t = (a * e - b * d) / det;
    }
    s = std::fmax(0.0f, std::fmin(1.0f, s));
    if (t < 0.0f || t > 1.0f)
        t = std::fmax(0.0f, std::fmin(1.0f, t));
    KineVec4 q0 = KineVec(p0.x + s * d0.x, p0.y + s * d0.y, p0.z + s * d0.z);
    KineVec4 q1 = KineVec(p1.x + t * d1.x, p1.y + t * d1.y, p1.z + t * d1.z);
    KineVec4 diff = Sub(q0, q1);
    return Dot(diff, diff);
}

void TileMapGeom::MakeWallTriangles(const KineVec4& a, const KineVec4& b, const KineVec4& c,
                                    const KineVec4& d, uint32_t id1, uint32_t id2,
                                    KineList<void>& parts)
{
    float s, t;
    // Corner a lies above or below c, and b above or below d, so both edges are in one vertical
    // plane and the nearest points of crossing edges are the crossing itself. With a at height 2,
    // b at 0, c at 0 and d at 2, s is 0.5 and X has height 1.
    SegmentClosestPoints(a, Sub(b, a), c, Sub(d, c), s, t);
    // Where the two cells have the same height at one end, the triangle there would have no area
    // and is left out.
    bool first = std::fabs(a.y - c.y) > KINE_EPSILON;
    bool second = std::fabs(b.y - d.y) > KINE_EPSILON;
    if (s > 0.0f && s < 1.0f) {
        KineVec4 X = KineVec(a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z));
        if (first)
            MakeMeshTriangle(this, a, c, X, (int32_t)id1, parts);
        if (second)
            MakeMeshTriangle(this, d, b, X, (int32_t)id2, parts);
    } else {
        // Edges that do not cross bound a four-sided wall, split here along the line from b to c.
        if (first)
            MakeMeshTriangle(this, a, c, b, (int32_t)id1, parts);
        if (second)
            MakeMeshTriangle(this, d, b, c, (int32_t)id2, parts);
    }
}

void TileMapGeom::MakeCellTriangles(uint32_t id, KineList<void>& parts)
{
    int e = CellOf(id);
    if (!cells || e >= countX * countZ)
        return;
    int ix = e % countX, iz = e / countX;
    uint32_t base = (uint32_t)e;
    KineVec4 A, B, C, D;
    GetCellCorners(ix, iz, A, B, C, D);
    // The two floor triangles share the diagonal from A to C.
    MakeMeshTriangle(this, A, B, C, (int32_t)base, parts);
    MakeMeshTriangle(this, A, C, D, (int32_t)(base | (1u << 28)), parts);
    float x1 = C.x, z0 = D.z, z1 = C.z, x0 = A.x;
    // A cell makes only the walls towards +x and +z, so a wall between two cells is made once, by
    // the one with the lower index. The last column and row have no neighbour there and make none.
    if (ix < countX - 1) {
        const KineTileCell* n = GetCell(ix + 1, iz);
        KineVec4 E = KineVec(x1, n->h[1], z1), F = KineVec(x1, n->h[0], z0);
        MakeWallTriangles(C, D, E, F, base | (2u << 28), base | (3u << 28), parts);
    }
    if (iz < countZ - 1) {
        const KineTileCell* n = GetCell(ix, iz + 1);
        KineVec4 E = KineVec(x0, n->h[0], z1), F = KineVec(x1, n->h[3], z1);
        MakeWallTriangles(B, C, E, F, base | (4u << 28), base | (5u << 28), parts);
    }
}

void TileMapGeom::ComputeEdgeCodes(KineList<void>& list, int32_t first)
{
    auto tri = [&](int i) { return static_cast<TriangleGeom*>(list.array[i]); };
    // Three fields of five bits hold one bend code per edge, and the top bit is set from the
    // start. Code 0 remains for edges without a matching neighbour.
    for (int i = first; i < list.count; ++i)
        tri(i)->edgeCode = 0x8000;
    auto cellXZ = [](TriangleGeom* t, int countX, int& x, int& z) {
        int e = CellOf((uint32_t)t->userWord);
        x = e % countX;
        z = e / countX;
    };
    for (int i = first; i < list.count; ++i) {
        TriangleGeom* a = tri(i);
        const TileMapGeom* map = static_cast<const TileMapGeom*>(a->parent);
        int ax, az;
        cellXZ(a, map->countX, ax, az);
        for (int j = i + 1; j < list.count; ++j) {
            TriangleGeom* b = tri(j);
            int bx, bz;
            cellXZ(b, map->countX, bx, bz);
            // Triangles more than one cell apart cannot share an edge, and this cheap test avoids
            // comparing their vertices.
            if (std::abs(ax - bx) > 1 || std::abs(az - bz) > 1)
                continue;
            int shared = 0, ia[2] = {0, 0}, ib[2] = {0, 0};
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q) {
                    KineVec4 dv = Sub(a->vertices[p], b->vertices[q]);
                    // Compares squared distance, so vertices count as the same up to about 0.03
                    // units apart.
                    if (Dot(dv, dv) < 0.001f) {
                        if (shared < 2) {
                            ia[shared] = p;
                            ib[shared] = q;
                        }
                        ++shared;
                    }
                }
            if (shared != 2)
                continue;
            TriangleGeom* pair[2] = {a, b};
            const int* idx[2] = {ia, ib};
            for (int s = 0; s < 2; ++s) {
                TriangleGeom* t = pair[s];
                KineVec4 N = UnitNormal(t), N2 = UnitNormal(pair[1 - s]);
                // Finds the vertex where the shared edge starts: indices 0 and 1 give 0, 1 and 2
                // give 1, 0 and 2 give 2.
                int k = (4 - idx[s][0] - idx[s][1]) % 3;
                KineVec4 e = Sub(t->vertices[(k + 1) % 3], t->vertices[k]);
                KineVec4 T, M = KineVec(N.x + N2.x, N.y + N2.y, N.z + N2.z);
                // T lies in the triangle's plane and points outwards across the edge, while M is
                // halfway between the two normals. On a ridge M leans towards T, in a valley away
                // from it.
                RyVecCross(T.Data(), e.Data(), N.Data());
                RyVecNormalise(T.Data(), T.Data());
                RyVecNormalise(M.Data(), M.Data());
                float dot = std::fmax(-1.0f, std::fmin(1.0f, Dot(T, M)));
                float alpha = std::acos(dot);
                // A flat edge has alpha of half pi, just above the constant, so it gets 0, as do
                // valleys. A right-angled ridge has alpha 0.7854, which gives 15.4999, rounded up
                // to 16. Sharper ridges go up to 31.
                float q = std::ceil((1.5707895f - alpha) / 0.050670628f);
                int code = q > 0.0f ? (q > 31.0f ? 31 : (int)q) : 0;
                // The old field is cleared first, so if several triangles meet at an edge the last
                // pair decides its code.
                t->edgeCode = (uint16_t)((t->edgeCode & ~(31u << (5 * k))) | (code << (5 * k)));
            }
        }
    }
}

void TileMapGeom::ResolveParts(KineList<void>& candidates, KineList<void>& parts)
{
    // Parts already in the list may come from elsewhere, so the edge codes are worked out only for
    // those added here.
    int32_t first = parts.count;
    for (int32_t i = 0; i < candidates.count; ++i) {
        uint32_t id = KinePartIdOf(candidates.array[i]);
        // MakeCellTriangles builds the whole cell from one id, so acting on parts 1 to 5 as well
        // would make each triangle six times.
        if ((id >> 28) == 0)
            MakeCellTriangles(id, parts);
    }
    ComputeEdgeCodes(parts, first);
}

void TileMapGeom::GetCellBounds(int ix, int iz, KineVec4& min, KineVec4& max)
{
    KineVec4 c[4];
    GetCellCorners(ix, iz, c[0], c[1], c[2], c[3]);
    float lo = c[0].y, hi = c[0].y;
    for (int i = 1; i < 4; ++i) {
        lo = std::fmin(lo, c[i].y);
        hi = std::fmax(hi, c[i].y);
    }
    // Walls reach to the neighbours' edge heights, so those belong in the bounds. A neighbour
    // outside the grid counts as height zero, which can only enlarge the box.
    const KineTileCell* nx = GetCell(ix + 1, iz);
    const KineTileCell* nz = GetCell(ix, iz + 1);
    float extra[4] = {nx ? nx->h[0] : 0.0f, nx ? nx->h[1] : 0.0f, nz ? nz->h[0] : 0.0f,
                      nz ? nz->h[3] : 0.0f};
    for (float h : extra) {
        lo = std::fmin(lo, h);
        hi = std::fmax(hi, h);
    }
    min = KineVec(c[0].x, lo, c[0].z);
    max = KineVec(c[2].x, hi, c[2].z);
}

bool TileMapGeom::CastRay(const KineRay& ray, CastCollector& c)
{
    if (!cells || countX <= 0 || countZ <= 0)
        return false;
    const KineVec4 &o = ray.origin, &d = ray.displacement;
    float L = std::sqrt(Dot(d, d));
    if (L == 0.0f)
        return false;
    float before = c.fraction;
    KineVec4 u = KineVec(d.x / L, d.y / L, d.z / L);
    // Cell sizes come from the file and rays from anywhere: convert checked.
    auto toInt = [](float v) {
        // Half the integer range leaves room for the later additions to the cell index and the
        // step count.
        return static_cast<int>(std::clamp<int64_t>(RyTruncToInt64(v), INT32_MIN / 2, INT32_MAX / 2));
    };
    int ix = toInt((halfX + o.x) / cellSizeX), iz = toInt((halfZ + o.z) / cellSizeZ);
    int sx = d.x < 0.0f ? -1 : 1, sz = d.z < 0.0f ? -1 : 1;
    // A walk never needs more steps than the grid has rows and columns.
    int steps = countX + countZ + 4 + std::max(0, toInt(std::fabs(o.x) / cellSizeX + std::fabs(o.z) / cellSizeZ));
    for (int n = 0; n < steps; ++n) {
        if (ix >= 0 && iz >= 0 && ix < countX && iz < countZ) {
            KineVec4 bmin, bmax;
            GetCellBounds(ix, iz, bmin, bmax);
            float entry;
            // Skips a cell whose bounds are entered no earlier than the best hit so far.
            if (SlabEntry(o, u, L, bmin, bmax, entry) && entry / L < c.fraction)
                CastCellTriangles(*this, ix, iz, ray, c);
        }
        // The fraction at which the ray leaves this column, worked out afresh from ix so that
        // rounding errors do not add up. With cell size 2, halfX 4, origin x = -3 and d.x = 10,
        // cell 0 is left at (2 - 1) / 10 = 0.1 and cell 1 at 0.3.
        float tx = d.x != 0.0f
                       ? ((ix + (sx > 0 ? 1 : 0)) * cellSizeX - (o.x + halfX)) / d.x
                       : 1.0e9f;
        float tz = d.z != 0.0f
                       ? ((iz + (sz > 0 ? 1 : 0)) * cellSizeZ - (o.z + halfZ)) / d.z
                       : 1.0e9f;
        // Stops once the next border lies beyond the best hit. A border exactly at that fraction
        // is still crossed, because its wall may belong to the next cell. A vertical ray has 1e9
        // for both values and stops after one cell.
        if (std::fmin(tx, tz) > c.fraction)
            break;
        if (tz < tx)
            iz += sz;
        else
            ix += sx;
    }
    return c.fraction < before;
}

bool TileMapGeom::CastSphere(const SphereRay& ray, CastCollector& c)
{
    if (!cells || countX <= 0 || countZ <= 0)
        return false;
    const KineVec4 &o = ray.origin, &d = ray.displacement;
    float L = std::sqrt(Dot(d, d));
    if (L == 0.0f)
        return false;
    float before = c.fraction, r = ray.radius;
    KineVec4 u = KineVec(d.x / L, d.y / L, d.z / L);
    // The box around the whole sweep picks the cells. They are visited in grid order, not by
    // distance, so the fraction test below only saves work when a near hit happens to come early.
    KineVec4 smin, smax;
    for (int i = 0; i < 3; ++i) {
        smin[i] = std::fmin(o[i], o[i] + d[i]) - r;
        smax[i] = std::fmax(o[i], o[i] + d[i]) + r;
    }
    int x0, z0, x1, z1;
    GetCellRange(smin, smax, x0, z0, x1, z1);
    for (int ix = x0; ix <= x1; ++ix)
        for (int iz = z0; iz <= z1; ++iz) {
            KineVec4 bmin, bmax;
            GetCellBounds(ix, iz, bmin, bmax);
            // Growing the bounds by the radius lets the sphere's centre be tested as a plain ray.
            // This admits a little too much at the corners, which the triangle casts then sort
            // out.
            for (int i = 0; i < 3; ++i) {
                bmin[i] -= r;
                bmax[i] += r;
            }
            float entry;
            if (SlabEntry(o, u, L, bmin, bmax, entry) && entry / L < c.fraction)
                CastCellTriangles(*this, ix, iz, ray, c);
        }
    return c.fraction < before;
}
