/*
 * Answers ray, sphere and ground queries against one current world and builds height grids from
 * them. Cast and ground results go into a shared result block, four ground slots and a copy of the
 * last ray; the getters read what the latest query left there, so they must be called before the
 * next one. Height probes use their own collector and change only the last ray. A grid is linked,
 * sampled with short downward casts and then turned into patches over its cell corners.
 */
#include "gameapi/kine/CollisionQueries.h"

#include "physics/Entity.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"

#include <cmath>
#include <cstring>
#include <vector>

// Refreshed at the end of each Collision_FindGround, also when nothing was found.
GroundCopies gGroundCopies = {};

namespace {

KineScene* gWorld = nullptr;
// Stored for the getters below; the queries here run against gWorld instead.
KineScene* gCollisionScene = nullptr;
int32_t gCollisionSceneIndex = -1;
uint16_t gCollisionSceneMode = 3;
float gLastNormal[3] = {};
// Motion mask for the next ground search: Collision_SetHitFlag lowers it to 1, and
// Collision_FindGround puts it back to 3 when it ends.
uint32_t gProbeOption = 3;
// Slots 0 and 1 hold the ground and ceiling of the first search, slots 2 and 3 those of the
// second, which also accepts tagged surfaces.
GroundSlot gGround[4] = {{kCollisionNoGround, {0.0f, 1.0f, 0.0f}, -1},
                         {kCollisionNoGround, {0.0f, 1.0f, 0.0f}, -1},
                         {kCollisionNoGround, {0.0f, 1.0f, 0.0f}, -1},
                         {kCollisionNoGround, {0.0f, 1.0f, 0.0f}, -1}};
KineRay gLastRay;

// One object for the whole run, so a pointer from Collision_GetResultBlock stays valid while its
// contents change with each query.
FirstPointCollector& Block()
{
    static FirstPointCollector block;
    return block;
}

void ResetBlock()
{
    // A fraction of 1 means no hit; the getters and casts test for a value below it.
    FirstPointCollector& b = Block();
    b.fraction = 1.0f;
    b.entity = nullptr;
    b.geometry = nullptr;
    b.Reset();
}

void ResetSlots()
{
    for (GroundSlot& s : gGround) {
        s.height = kCollisionNoGround;
        s.normal[0] = 0.0f, s.normal[1] = 1.0f, s.normal[2] = 0.0f;
        s.surface = -1;
    }
}

// Copies the result fields one by one and leaves the hit's next link behind, since the list
// belongs to the search's local collector.
void CopyHit(const FirstPointCollector& hit)
{
    FirstPointCollector& b = Block();
    b.fraction = hit.fraction;
    b.entity = hit.entity;
    b.geometry = hit.geometry;
    b.material = hit.material;
    b.surfaceTag = hit.surfaceTag;
    b.groupBits = hit.groupBits;
    b.point = hit.point;
    b.normal = hit.normal;
}

// The surface is passed separately because slots 0 and 1 store the material, but slots 2 and 3 the
// surface tag.
void Fill(GroundSlot& slot, const FirstPointCollector& hit, int32_t surface)
{
    slot.height = hit.point.y;
    slot.normal[0] = hit.normal.x, slot.normal[1] = hit.normal.y, slot.normal[2] = hit.normal.z;
    slot.surface = surface;
}

// The lowest downward-facing hit above y and below limit, then the highest
// upward-facing hit below the limit it leaves.
struct Search {
    // Both point into the collector's hits and are valid only as long as it exists.
    const FirstPointCollector* ceiling = nullptr;
    const FirstPointCollector* ground = nullptr;
};
template <class Accept>
Search SearchHits(const std::vector<const FirstPointCollector*>& hits, float y, float ceilingReach, float limit,
                  Accept accept)
{
    // With y = 0 and both reaches at 2, undersides at 3 and 1.5 and floors at 1.8 and 0.2 give the
    // ceiling 1.5 and the ground 0.2. The floor at 1.8 lies above that ceiling and is out of
    // reach. Comparisons are strict, so a hit exactly at a limit doesn't count.
    Search s;
    float lowest = ceilingReach;
    for (const FirstPointCollector* h : hits)
        if (accept(*h) && h->normal.y < 0.0f && h->point.y > y && h->point.y < lowest) {
            lowest = h->point.y;
            s.ceiling = h;
        }
    if (s.ceiling && s.ceiling->point.y < limit) limit = s.ceiling->point.y;
    for (const FirstPointCollector* h : hits)
        if (accept(*h) && h->normal.y > 0.0f && h->point.y < limit && (!s.ground || h->point.y > s.ground->point.y))
            s.ground = h;
    return s;
}

} // namespace

void Collision_SetWorld(KineScene* world)
{
    gWorld = world;
}

KineScene* Collision_GetWorld()
{
    return gWorld;
}

void RySetCollisionScene(KineScene* scene, int32_t index, uint16_t mode)
{
    gCollisionScene = scene;
    gCollisionSceneIndex = index;
    gCollisionSceneMode = mode;
}
KineScene* RyGetCollisionScene() { return gCollisionScene; }
int32_t RyGetCollisionSceneIndex() { return gCollisionSceneIndex; }
uint16_t RyGetCollisionSceneMode() { return gCollisionSceneMode; }

// The displacement is input and output: a hit shortens it to end at the contact, a miss leaves it
// alone. Returns 0 for a miss, 1 for a hit and 17 when the cast touches at its very start. Without
// a world or with a null pointer it returns before the reset, so the getters still show the
// previous query.
int32_t Collision_CastRay(const float* start, float* displacement, float radius, float, int32_t exclude,
                          uint32_t categoryMask, uint32_t groupMask)
{
    if (!gWorld || !start || !displacement) return 0;
    // categoryMask names the layers to leave out and is inverted below, so a mask of 0 tests all
    // 16 layers; a nonzero exclude drops the layer of the top bit too.
    if (exclude) categoryMask |= 0x8000u;
    SphereRay ray;
    ray.origin = KineVec(start[0], start[1], start[2], 1.0f);
    ray.displacement = KineVec(displacement[0], displacement[1], displacement[2], 1.0f);
    ray.flags = CAST_NORMAL | CAST_POINT;
    ray.entityTypeMask = groupMask & 0xFFFFu;
    ray.layerMask = ~categoryMask & 0xFFFFu;
    ray.radius = radius;
    gLastRay = ray;
    ResetBlock();
    FirstPointCollector& b = Block();
    const bool hit = radius == 0.0f ? gWorld->CastRay(ray, b) : gWorld->CastSphere(ray, b);
    if (!hit || !(b.fraction < 1.0f)) return 0;
    const float f = b.fraction;
    // With a displacement of (0, -2, 0) and a fraction of 0.25 the caller gets (0, -0.5, 0), so
    // start plus displacement is the end of the free path.
    for (int a = 0; a < 3; ++a) displacement[a] *= f;
    gLastNormal[0] = b.normal.x, gLastNormal[1] = b.normal.y, gLastNormal[2] = b.normal.z;
    return f == 0.0f ? 17 : 1;
}

// The mask again lists layers to leave out; no group is filtered.
int32_t Collision_CastSphere(const float* start, float* displacement, float radius, float unused, uint32_t mask)
{
    return Collision_CastRay(start, displacement, radius, unused, 0, mask, 0xFFFF);
}

intptr_t Collision_GetLastHitObject()
{
    const FirstPointCollector& b = Block();
    // Fixed entities count as no object, so a hit on one gives -1 just like a miss.
    if (!b.entity || b.entity->motion == MOTION_FIXED || !(b.fraction < 1.0f)) return -1;
    return reinterpret_cast<intptr_t>(b.entity);
}

intptr_t Collision_GetLastHitObject2()
{
    return Collision_GetLastHitObject();
}

int32_t Collision_GetLastHitSurface()
{
    return Block().material;
}

void Collision_GetLastHitNormal(float* out)
{
    if (!out) return;
    const FirstPointCollector& b = Block();
    out[0] = b.normal.x, out[1] = b.normal.y, out[2] = b.normal.z;
}

FirstPointCollector* Collision_GetResultBlock()
{
    return &Block();
}

const KineRay* Collision_GetLastRay()
{
    return &gLastRay;
}

// Holds for one ground search only, which then restores the normal mask.
void Collision_SetHitFlag()
{
    gProbeOption = 1;
}

const GroundSlot* Collision_GetGroundSlot(int32_t slot)
{
    return slot >= 0 && slot < 4 ? &gGround[slot] : nullptr;
}

// Collects every hit on a vertical ray from 50 above p to 50 below it and searches the list twice.
// The result is the height of slot 0, or kCollisionNoGround; the other findings are read from the
// slots or gGroundCopies.
float Collision_FindGround(const float* p, int32_t, float upReach, float upReach2, uint8_t mask)
{
    ResetBlock();
    ResetSlots();
    if (gWorld && p) {
        KineRay ray;
        ray.origin = KineVec(p[0], p[1] + 50.0f, p[2], 1.0f);
        ray.displacement = KineVec(0.0f, -100.0f, 0.0f, 1.0f);
        // CAST_EXIT also reports surfaces the ray leaves through; their normals can point down,
        // which the ceiling search needs.
        ray.flags = CAST_NORMAL | CAST_POINT | CAST_EXIT;
        ray.layerMask = 1;
        ray.motionMask = gProbeOption;
        gLastRay = ray;
        AllPointCollector all;
        gWorld->CastRay(ray, all);
        std::vector<const FirstPointCollector*> hits;
        for (const FirstPointCollector* h = all.hits; h; h = h->next) hits.push_back(h);

        const float y = p[1];
        // The first search takes untagged surfaces only.
        const Search first =
            SearchHits(hits, y, y + upReach, y + upReach, [](const FirstPointCollector& h) { return h.surfaceTag == 0; });
        if (first.ground) {
            Fill(gGround[0], *first.ground, first.ground->material);
            CopyHit(*first.ground);
        }
        if (first.ceiling) Fill(gGround[1], *first.ceiling, first.ceiling->material);

        // The second search also takes surfaces whose tag shares a bit with the mask, and has its
        // own ceiling reach. Its ground goes into the result block after the first one's, so the
        // block ends with the second ground if there is one. Its ceiling is recorded only when it
        // found no ground.
        const Search second = SearchHits(hits, y, y + upReach2, y + upReach, [mask](const FirstPointCollector& h) {
            return h.surfaceTag == 0 || (h.surfaceTag & mask) != 0;
        });
        if (second.ground) {
            Fill(gGround[2], *second.ground, second.ground->surfaceTag);
            CopyHit(*second.ground);
        } else if (second.ceiling) {
            Fill(gGround[3], *second.ceiling, second.ceiling->surfaceTag);
        }
    }
    // The height of slot 0 has no copy here, as it is the return value.
    GroundCopies& c = gGroundCopies;
    std::memcpy(c.normal0, gGround[0].normal, sizeof c.normal0);
    c.height2 = gGround[2].height;
    std::memcpy(c.normal2, gGround[2].normal, sizeof c.normal2);
    c.height1 = gGround[1].height;
    std::memcpy(c.normal1, gGround[1].normal, sizeof c.normal1);
    c.height3 = gGround[3].height;
    std::memcpy(c.normal3, gGround[3].normal, sizeof c.normal3);
    gProbeOption = 3;
    return gGround[0].height;
}

int32_t Collision_GetGroundSurface()
{
    return Collision_GetGroundSlot(0)->surface;
}

// Reads slot 2, so the result is a surface tag and not a material.
int32_t Collision_GetGroundSurface3()
{
    return Collision_GetGroundSlot(2)->surface;
}

// Height of the first surface within depth below the point. From y = 60 with depth 100, a fraction
// of 0.25 gives 35. A hit at the very start counts as none, and the default comes back unchanged,
// so callers can use a special value to detect a miss.
float Collision_ProbeHeight(float depth, float x, float y, float z, float defaultHeight, int32_t fullMode)
{
    if (!gWorld) return defaultHeight;
    KineRay ray;
    ray.origin = KineVec(x, y, z, 1.0f);
    ray.displacement = KineVec(0.0f, -depth, 0.0f, 1.0f);
    ray.flags = CAST_NORMAL | CAST_POINT;
    // Full mode adds the second layer to the first.
    ray.layerMask = fullMode ? 3u : 1u;
    gLastRay = ray;
    FirstPointCollector hit;
    if (!gWorld->CastRay(ray, hit) || !(hit.fraction < 1.0f) || hit.fraction == 0.0f) return defaultHeight;
    return y - depth * hit.fraction;
}

namespace {

// Null stands for a position outside the grid or a row without cells, so callers can ask for
// neighbours beyond the edge.
HeightGridCell* CellAt(HeightGrid* g, int32_t row, int32_t column)
{
    if (!g->rowCells || row < 0 || column < 0 || row >= g->rows || column >= g->columns) return nullptr;
    return g->rowCells[row] ? &g->rowCells[row][column] : nullptr;
}

} // namespace

// Besides joining the neighbours it sets each cell's height back to the base and clears its words
// and flags, so it has to run before heights are sampled.
void HeightGrid_Link(HeightGrid* g)
{
    if (!g) return;
    g->linked = 1;
    const float base = g->owner ? g->owner->baseHeight : 0.0f;
    for (int32_t r = 0; r < g->rows; ++r)
        for (int32_t c = 0; c < g->columns; ++c) {
            HeightGridCell* cell = CellAt(g, r, c);
            if (!cell) continue;
            cell->words[0] = cell->words[1] = 0;
            cell->flags = 0;
            cell->height = base;
            cell->up = r > 0 ? CellAt(g, r - 1, c) : nullptr;
            cell->right = c + 1 < g->columns ? CellAt(g, r, c + 1) : nullptr;
            cell->down = r + 1 < g->rows ? CellAt(g, r + 1, c) : nullptr;
            cell->left = c > 0 ? CellAt(g, r, c - 1) : nullptr;
        }
}

void HeightGrid_SampleGround(HeightGridOwner* owner, float offset)
{
    if (!owner || !owner->grid) return;
    HeightGrid* g = owner->grid;
    HeightGrid_Link(g);
    float sum = 0.0f;
    int32_t count = 0;
    if (g->rows > 0) {
        for (int32_t r = 0; r < g->rows; ++r)
            for (int32_t c = 0; c < g->columns; ++c) {
                HeightGridCell* cell = CellAt(g, r, c);
                if (!cell) continue;
                cell->height = owner->baseHeight;
                // An offset of exactly -1000 skips the casts and treats every cell as missed.
                if (offset == -1000.0f) {
                    cell->height = 1000.0f;
                    continue;
                }
                // The cast starts at the cell's centre: with origin 10 and cell size 4, column 2
                // gives 10 + 2.5 * 4 = 20. It runs from 1 above the base height to 1 below it.
                const float start[3] = {g->originX + (static_cast<float>(c) + 0.5f) * g->cellSize,
                                        owner->baseHeight + 1.0f,
                                        g->originZ + (static_cast<float>(r) + 0.5f) * g->cellSize};
                float d[3] = {0.0f, -2.0f, 0.0f};
                if (Collision_CastRay(start, d, 0.0f, 1.0f, 0, 0, 0xFFFF)) {
                    // The cast has shortened d, so start plus d is the ground height: base 5 and a
                    // hit after 0.5 give 6 - 0.5 = 5.5, plus the offset.
                    cell->height = offset + start[1] + d[1];
                    sum += cell->height;
                    ++count;
                } else {
                    cell->height = 1000.0f;
                }
            }
        // 1000 marks a missed cell until now. Missed cells drop to 1 below the base and must do so
        // before the patches are built, because those may average the cell heights. They don't
        // enter the owner's average.
        for (int32_t r = 0; r < g->rows; ++r)
            for (int32_t c = 0; c < g->columns; ++c)
                if (HeightGridCell* cell = CellAt(g, r, c); cell && cell->height == 1000.0f)
                    cell->height = owner->baseHeight - 1.0f;
        HeightGrid_BuildPatches(g, 1);
    }
    owner->averageHeight = count > 0 ? sum / static_cast<float>(count) : owner->defaultAverage;
}

void HeightGrid_BuildPatches(HeightGrid* g, int32_t probe)
{
    if (!g) return;
    // Start values beyond the expected range, so the first probed corner replaces them; only
    // probing narrows them.
    g->lowest = 10000.0f;
    g->highest = -10000.0f;
    if (g->rows <= 0 || g->columns <= 0 || !g->rowCells) return;
    // Neighbouring cells share their corners, so the grid has one more corner row and column than
    // cells.
    const int32_t cr = g->rows + 1, cc = g->columns + 1;
    std::vector<float> corner(static_cast<size_t>(cr) * static_cast<size_t>(cc), 0.0f);
    auto at = [&](int32_t r, int32_t c) -> float& { return corner[static_cast<size_t>(r) * cc + c]; };
    const bool probing = probe && g->owner && g->owner->probeCorners;
    if (probing) {
        const float top = g->owner->baseHeight + 50.0f;
        constexpr float kMiss = -1.0e30f;
        for (int32_t r = 0; r < cr; ++r)
            for (int32_t c = 0; c < cc; ++c) {
                const float x = g->originX + static_cast<float>(c) * g->cellSize;
                const float z = g->originZ + static_cast<float>(r) * g->cellSize;
                float h = Collision_ProbeHeight(100.0f, x, top, z, kMiss, 0);
                // A missed corner copies the one in the row above. The first row has none, so it
                // probes again with both layers and then copies the corner to its left; the very
                // first corner keeps 2000 if that fails as well.
                if (h == kMiss) {
                    if (r > 0)
                        h = at(r - 1, c);
                    else {
                        h = Collision_ProbeHeight(100.0f, x, top, z, 2000.0f, 1);
                        if (h == 2000.0f && c > 0) h = at(r, c - 1);
                    }
                }
                at(r, c) = h;
                if (h < g->lowest) g->lowest = h;
                if (h > g->highest) g->highest = h;
            }
    } else {
        for (int32_t r = 0; r < cr; ++r)
            for (int32_t c = 0; c < cc; ++c) {
                float sum = 0.0f;
                int32_t n = 0;
                // A corner is the mean of the cells that meet there: four inside the grid, two
                // along a side, one at an outer corner.
                for (int32_t dr = -1; dr <= 0; ++dr)
                    for (int32_t dc = -1; dc <= 0; ++dc)
                        if (const HeightGridCell* cell = CellAt(g, r + dr, c + dc)) {
                            sum += cell->height;
                            ++n;
                        }
                at(r, c) = n ? sum / static_cast<float>(n) : 0.0f;
            }
    }
    for (int32_t r = 0; r < g->rows; ++r)
        for (int32_t c = 0; c < g->columns; ++c) {
            HeightGridCell* cell = CellAt(g, r, c);
            if (!cell) continue;
            const float h00 = at(r, c), h10 = at(r, c + 1), h01 = at(r + 1, c), h11 = at(r + 1, c + 1);
            // With u along the columns and v along the rows, the height is c0 + c1 * u + c2 * v +
            // c3 * u * v. Corners 1, 2, 3 and 6 give 1, 1, 2 and 2: at u = v = 1 that is 6 again,
            // and in the middle 1 + 0.5 + 1 + 0.5 = 3. Shared corners make neighbouring patches
            // meet without a step.
            cell->coefficients[0] = h00;
            cell->coefficients[1] = h10 - h00;
            cell->coefficients[2] = h01 - h00;
            cell->coefficients[3] = h11 - h01 - (h10 - h00);
        }
}
