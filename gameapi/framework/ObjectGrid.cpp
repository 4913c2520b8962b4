/*
 * Finds the objects of a set that lie in a shape, and builds and releases the cell grid that
 * narrows the search. ObjectGrid_Build chains each object into one cell through the object's own
 * nextInCell, by its position at that moment. Cylinder and box queries walk those chains in the
 * cells under the shape's bounds, while slab and everything queries read the flat array and need
 * no grid. ObjectGrid_ApplyToShape runs the query over a linked list of sets and calls the effect
 * of each object found.
 */
#include "gameapi/framework/ObjectGrid.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kFloatMax = 3.4028235e38f;

// Maps a coordinate to a cell index from 0 to highest. With origin 0, cells of 10 and highest 3,
// 25 gives 2 and 62 gives 3. Building and querying clamp alike, so objects beyond the grid are
// kept in, and found through, its edge cells.
int32_t Cell(float coordinate, float origin, float inverse, int32_t highest)
{
    float c = (coordinate - origin) * inverse;
    if (!(c > 0.0f)) // negative or not a number
        return 0;
    // Compared as floats first, because converting a float too large for int32_t is undefined.
    if (c >= float(highest))
        return highest;
    int32_t i = int32_t(c);
    return i > highest ? highest : i;
}

// The stride may exceed sizeof(GridObject), so objects can head larger records.
GridObject* ObjectAt(const ObjectGridSet* set, int32_t i)
{
    return reinterpret_cast<GridObject*>(set->first + size_t(i) * set->stride);
}

void Offset(const GridObject* o, const QueryShape* s, float d[3])
{
    for (int a = 0; a < 3; ++a)
        d[a] = o->position[a] - s->centre[a];
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The exact test behind the coarse cell search; limits are inclusive. The cylinder compares
// squared horizontal distances, which saves a square root, and checks height separately.
bool Inside(const GridObject* o, const QueryShape* s)
{
    float d[3];
    Offset(o, s, d);
    switch (s->kind) {
    case QUERY_CYLINDER:
        return std::fabs(d[1]) <= s->halfHeight && d[0] * d[0] + d[2] * d[2] <= s->radiusSquared;
    case QUERY_BOX:
    case QUERY_BOX_2: {
        // Along axis A the box may be lopsided (low to high), along axis B it is symmetric. The
        // axes need unit length for these limits to be distances.
        float along = Dot(d, s->axisA);
        return std::fabs(d[1]) <= s->halfHeight && std::fabs(Dot(d, s->axisB)) <= s->halfWidthB && s->low <= along &&
               along <= s->high;
    }
    case QUERY_SLAB:
        return std::fabs(Dot(d, s->normal)) <= s->halfWidth;
    default:
        return false;
    }
}

void SetInfiniteBounds(QueryShape* shape)
{
    for (int a = 0; a < 3; ++a) {
        shape->boundsMin[a] = -kFloatMax;
        shape->boundsMax[a] = kFloatMax;
    }
    shape->boundsMin[3] = shape->boundsMax[3] = 1.0f;
}

} // namespace

// Returns how many objects were written to out, never more than capacity; unusable arguments give
// 0.
int32_t ObjectGrid_Query(const ObjectGridSet* set, const QueryShape* shape, GridObject** out, int32_t capacity)
{
    if (!set || !shape || !out || capacity < 1)
        return 0;
    // The first hit is the first in visiting order, not the nearest.
    if (shape->firstHitOnly)
        capacity = 1;
    int32_t n = 0;
    switch (shape->kind) {
    case QUERY_CYLINDER:
    case QUERY_BOX:
    case QUERY_BOX_2: {
        const ObjectGrid* g = set->grid;
        if (!g || !g->rows)
            return 0;
        // Only cells under the bounds are searched, so bounds tighter than the shape hide objects.
        // A maximum cell below the minimum leaves the loops empty.
        int32_t x0 = Cell(shape->boundsMin[0], g->origin[0], g->inverseCellSize, g->maxX);
        int32_t x1 = Cell(shape->boundsMax[0], g->origin[0], g->inverseCellSize, g->maxX);
        int32_t z0 = Cell(shape->boundsMin[2], g->origin[2], g->inverseCellSize, g->maxZ);
        int32_t z1 = Cell(shape->boundsMax[2], g->origin[2], g->inverseCellSize, g->maxZ);
        for (int32_t z = z0; z <= z1; ++z) {
            if (!g->rows[z])
                continue;
            for (int32_t x = x0; x <= x1; ++x) {
                for (GridObject* o = g->rows[z][x].first; o; o = o->nextInCell) {
                    if (!Inside(o, shape))
                        continue;
                    out[n++] = o;
                    // Checked after storing; capacity is at least 1 here, so the first store
                    // always fits.
                    if (n >= capacity)
                        return n;
                }
            }
        }
        return n;
    }
    case QUERY_SLAB:
    case QUERY_EVERYTHING:
        if (!set->first)
            return 0;
        for (int32_t i = 0; i < set->count; ++i) {
            GridObject* o = ObjectAt(set, i);
            if (shape->kind == QUERY_SLAB && !Inside(o, shape))
                continue;
            out[n++] = o;
            if (n >= capacity)
                return n;
        }
        return n;
    default:
        return 0;
    }
}

// Stops at the first set with a hit and returns 1, even if none of its objects has an effect. At
// most 512 objects of that set are reached.
int32_t ObjectGrid_ApplyToShape(ObjectGridSet* list, const QueryShape* shape, void* argument)
{
    GridObject* found[OBJECT_GRID_APPLY_MAX];
    for (ObjectGridSet* set = list; set; set = set->next) {
        int32_t n = ObjectGrid_Query(set, shape, found, OBJECT_GRID_APPLY_MAX);
        if (n == 0)
            continue;
        for (int32_t i = 0; i < n; ++i)
            if (found[i]->objectClass && found[i]->objectClass->effect)
                found[i]->objectClass->effect(found[i], argument);
        return 1;
    }
    return 0;
}

void QueryShape_SetSlab(QueryShape* shape, int32_t kind, uint8_t firstHitOnly, const float* centre,
                        const float* direction, float halfWidth)
{
    if (!shape)
        return;
    // Stored before the kind is checked, so a call with another kind still changes the flag and
    // nothing else.
    shape->firstHitOnly = firstHitOnly;
    if (kind != QUERY_SLAB || !centre || !direction)
        return;
    shape->kind = QUERY_SLAB;
    std::memcpy(shape->centre, centre, sizeof shape->centre);
    // The direction turned a quarter turn in the horizontal plane: (1, 0, 0) gives (0, 0, -1). The
    // slab thus runs along the direction and ignores height.
    shape->normal[0] = direction[2];
    shape->normal[1] = 0.0f;
    shape->normal[2] = -direction[0];
    shape->normal[3] = 1.0f;
    shape->halfWidth = halfWidth;
    SetInfiniteBounds(shape);
}

void QueryShape_SetEverything(QueryShape* shape, int32_t kind, uint8_t firstHitOnly)
{
    if (!shape)
        return;
    shape->firstHitOnly = firstHitOnly;
    if (kind != QUERY_EVERYTHING)
        return;
    shape->kind = QUERY_EVERYTHING;
    SetInfiniteBounds(shape);
}

// Frees the grid, handle and node list but not the objects. Each pointer is cleared afterwards, so
// a second call finds nothing to do.
void ObjectGrid_Release(ObjectGridSet* set)
{
    if (!set)
        return;
    if (ObjectGrid* g = set->grid) {
        if (g->rows) {
            // maxZ is the highest row index, not the row count, hence the inclusive end.
            for (int32_t z = 0; z <= g->maxZ; ++z)
                RyMemFree(0, g->rows[z]);
            RyMemFree(0, g->rows);
        }
        RyMemFree(0, g);
        set->grid = nullptr;
    }
    if (set->handle) {
        if (set->owner && set->owner->release)
            set->owner->release(set->owner, set->handle);
        set->handle = nullptr;
        set->handleWord = 0;
    }
    if (GridSetNodeList* list = set->nodes) {
        for (GridSetNode* n = list->first; n;) {
            // Read before the node is freed, as the link lies inside it.
            GridSetNode* next = n->next;
            RyMemFree(0, n);
            n = next;
        }
        RyMemFree(0, list);
        set->nodes = nullptr;
    }
}

void ObjectGrid_ReleaseSet(ObjectGridSet* set) { ObjectGrid_Release(set); }

ObjectGrid* ObjectGrid_Build(ObjectGridSet* set, const float* origin, float cellSize, int32_t cellsX, int32_t cellsZ)
{
    // The negated comparison also turns away a cell size that is not a number.
    if (!set || !origin || !(cellSize > 0.0f) || cellsX < 1 || cellsZ < 1)
        return nullptr;
    auto* g = static_cast<ObjectGrid*>(RyMemAlloc(0, sizeof(ObjectGrid), 16, "object grid"));
    if (!g)
        return nullptr;
    std::memcpy(g->origin, origin, sizeof g->origin);
    g->inverseCellSize = 1.0f / cellSize;
    g->maxX = cellsX - 1;
    g->maxZ = cellsZ - 1;
    g->rows = static_cast<GridCell**>(RyMemAlloc(0, uint32_t(sizeof(GridCell*) * size_t(cellsZ)), 16, "grid rows"));
    for (int32_t z = 0; g->rows && z < cellsZ; ++z)
        g->rows[z] = static_cast<GridCell*>(RyMemAlloc(0, uint32_t(sizeof(GridCell) * size_t(cellsX)), 16, "grid row"));
    for (int32_t i = 0; set->first && i < set->count; ++i) {
        GridObject* o = ObjectAt(set, i);
        int32_t x = Cell(o->position[0], g->origin[0], g->inverseCellSize, g->maxX);
        int32_t z = Cell(o->position[2], g->origin[2], g->inverseCellSize, g->maxZ);
        if (!g->rows || !g->rows[z])
            continue;
        // Appended, so each cell keeps array order.
        GridObject** link = &g->rows[z][x].first;
        while (*link)
            link = &(*link)->nextInCell;
        // Cuts any link left from an earlier grid before the object becomes the end of its chain.
        o->nextInCell = nullptr;
        *link = o;
    }
    set->grid = g;
    return g;
}
