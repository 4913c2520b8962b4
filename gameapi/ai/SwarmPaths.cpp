/*
 * Builds the corridor a swarm follows, moves walkers along it and turns members into draw
 * matrices. Swarm_Init drops what the swarm held, makes a grid round the settings' box, has its
 * floor sampled through a replaceable hook, fills the direction table and builds the path from the
 * spline. Walkers then step from segment to segment until none is left, while drawing looks up
 * each member's direction in the table. The swarm owns its grid and path, but borrows its settings
 * and members. The pack track routines use the same kind of spline and need no swarm.
 */
#include "gameapi/ai/SwarmPaths.h"

#include "gameapi/framework/ShortString.h"
#include "gameapi/framework/cVadadazManagerBaseThing.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"

#include <cmath>
#include <cstring>
#include <new>

void (*gSwarmSampleFloor)(SwarmGrid* grid, float height) = SwarmGrid_SampleFloor;

namespace {

constexpr float kHeadingScale = 10430.378f; // 65536 / 2 pi
// Stands in for the height when the settings ask for none; the sampling casts then start at -999.
constexpr float kNoFloorHeight = -1000.0f;

// The unit horizontal direction from a to b and the horizontal length.
float Horizontal(const float* a, const float* b, float* direction)
{
    const float dx = b[0] - a[0];
    const float dz = b[2] - a[2];
    const float length = std::sqrt(dx * dx + dz * dz);
    // Two points above one another or equal have no direction, so a zero vector is given instead
    // of dividing by zero.
    direction[0] = length > 0.0f ? dx / length : 0.0f;
    direction[1] = 0.0f;
    direction[2] = length > 0.0f ? dz / length : 0.0f;
    direction[3] = 0.0f;
    return length;
}

// Turns a horizontal direction about y: (0, 0, 1) becomes (1, 0, 0), and (1, 0, 0) becomes (0, 0,
// -1).
void QuarterTurn(const float* d, float* out)
{
    out[0] = d[2];
    out[1] = 0.0f;
    out[2] = -d[0];
    out[3] = 0.0f;
}

void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// A plain cast rounds towards zero and would put -0.5 in cell 0; the floor puts it in cell -1, so
// cells stay equally wide across zero.
int32_t FloorIndex(float v) { return static_cast<int32_t>(std::floor(v)); }

} // namespace

SwarmPath::~SwarmPath() { SwarmPath_Clear(this); }

Swarm::~Swarm() { Swarm_Release(this); }

// Walkers hold bare pointers to these segments, so none may be stepped on the old path once it is
// cleared. The path itself can be filled again.
void SwarmPath_Clear(SwarmPath* path)
{
    if (!path)
        return;
    for (SwarmSegment* s = path->head; s;) {
        SwarmSegment* next = s->next;
        delete s;
        s = next;
    }
    path->head = path->tail = nullptr;
    path->count = 0;
}

uint16_t Swarm_Heading(float x, float z)
{
    if (x == 0.0f)
        return z >= 0.0f ? 0 : 32768;
    // Negative angles wrap to the upper half: (-1, 0) gives -16384, stored as 49152. The cast goes
    // through a signed integer because converting a negative float straight to unsigned is
    // undefined.
    return static_cast<uint16_t>(static_cast<int32_t>(std::atan2(x, z) * kHeadingScale));
}

// The corners come as start left, start right, end left, end right. Just three floats are read
// from each, and w is set here.
void SwarmSegment_Init(SwarmSegment* s, SwarmPath* path, const float* p0, const float* p1, const float* p2,
                       const float* p3)
{
    if (!s)
        return;
    const float* corners[4] = {p0, p1, p2, p3};
    for (int32_t c = 0; c < 4; ++c) {
        for (int32_t k = 0; k < 3; ++k)
            s->p[c][k] = corners[c][k];
        s->p[c][3] = 1.0f;
    }
    // Lengths and directions are horizontal, so a difference in height between the two ends adds
    // nothing to them.
    s->leftLength = Horizontal(p0, p2, s->leftDirection);
    s->rightLength = Horizontal(p1, p3, s->rightDirection);
    QuarterTurn(s->leftDirection, s->leftNormal);
    QuarterTurn(s->rightDirection, s->rightNormal);
    float endMiddle[4];
    for (int32_t k = 0; k < 3; ++k) {
        s->startMiddle[k] = (p0[k] + p1[k]) * 0.5f;
        endMiddle[k] = (p2[k] + p3[k]) * 0.5f;
    }
    s->startMiddle[3] = endMiddle[3] = 1.0f;
    s->centreLength = Horizontal(s->startMiddle, endMiddle, s->centreDirection);
    QuarterTurn(s->centreDirection, s->centreNormal);
    float unused[4];
    s->startWidth = Horizontal(p0, p1, unused);
    s->endWidth = Horizontal(p2, p3, unused);
    s->heading = Swarm_Heading(s->centreDirection[0], s->centreDirection[2]);
    s->path = path;
}

void SwarmPath_Build(SwarmPath* path, const SwarmSpline* spline)
{
    if (!path)
        return;
    // Clearing first lets the same path be built again, and a null spline leaves it empty and
    // without a name.
    SwarmPath_Clear(path);
    path->name[0] = 0;
    if (!spline)
        return;
    if (const char* name = spline->Name()) {
        std::strncpy(path->name, name, kSwarmPathNameBytes - 1);
        // strncpy writes no terminator when the name fills the space, so names are cut at 47
        // characters and closed here.
        path->name[kSwarmPathNameBytes - 1] = 0;
    }
    float previous[2][4] = {};
    for (int32_t i = 0; i < spline->PointCount(); ++i) {
        float m[16];
        spline->PointMatrix(i, m);
        const float w = spline->PointWidth(i);
        float left[4], right[4];
        for (int32_t k = 0; k < 3; ++k) {
            // The width is applied to both sides along the point's x axis: a width of 1.5 at x = 0
            // gives edges at 1.5 and -1.5.
            left[k] = m[12 + k] + m[k] * w;
            right[k] = m[12 + k] - m[k] * w;
        }
        left[3] = right[3] = 1.0f;
        // The first point only supplies an edge, so n points make n - 1 segments, each starting at
        // the edge where the last one ended.
        if (i > 0) {
            SwarmSegment* s = new (std::nothrow) SwarmSegment;
            // Running out of memory leaves a shorter path whose links and count still agree.
            if (!s)
                return;
            SwarmSegment_Init(s, path, previous[0], previous[1], left, right);
            s->prev = path->tail;
            (path->tail ? path->tail->next : path->head) = s;
            path->tail = s;
            ++path->count;
        }
        std::memcpy(previous[0], left, sizeof left);
        std::memcpy(previous[1], right, sizeof right);
    }
}

// The caller owns the result, which is null only when the allocation fails; a null spline still
// gives an empty path.
SwarmPath* SwarmPath_Create(Swarm* swarm, const SwarmSpline* spline)
{
    (void)swarm;
    SwarmPath* path = new (std::nothrow) SwarmPath;
    if (path)
        SwarmPath_Build(path, spline);
    return path;
}

void SwarmSegment_Evaluate(const SwarmSegment* s, float distance, float* out)
{
    if (!s || !out)
        return;
    // A segment of no length keeps its walkers at its start edge.
    const float t = s->centreLength > 0.0f ? distance / s->centreLength : 0.0f;
    float a[3], b[3];
    for (int32_t k = 0; k < 3; ++k) {
        // Each side is scaled by its own length, so t = 1 reaches both end corners even where the
        // sides differ. The directions have no y, so the place keeps the height of the start edge.
        a[k] = s->p[0][k] + s->leftLength * t * s->leftDirection[k];
        b[k] = s->p[1][k] + s->rightLength * t * s->rightDirection[k];
    }
    // The place across the width is drawn anew on each call, so a walker does not hold a lane from
    // step to step. A value of 0 is the left side and 1 the right.
    const float u = RyRandFloat();
    // The matrix carries no turn; a caller that needs the facing takes it from the segment's
    // heading.
    Identity(out);
    for (int32_t k = 0; k < 3; ++k)
        out[12 + k] = a[k] + u * (b[k] - a[k]);
}

void SwarmWalker_Step(SwarmWalker* w, float* out)
{
    if (!w || !w->segment)
        return;
    // The place is taken before the advance, so the first step yields the walker's starting
    // distance.
    SwarmSegment_Evaluate(w->segment, w->distance, out);
    w->distance += w->speed;
    // Segments of no length are passed over, never divided by.
    while (w->segment && w->distance >= w->segment->centreLength) {
        w->distance -= w->segment->centreLength;
        w->segment = w->segment->next;
    }
}

void Swarm_FillDirections(float (*table)[4])
{
    for (int32_t i = 0; i < kSwarmDirections; ++i) {
        // Entries are 256 units apart starting at half a turn back, so entry 0 faces -z, 128 faces
        // +z and 192 faces +x.
        const int32_t angle = i * 256 - 32768;
        table[i][0] = RySinAngle(angle);
        table[i][1] = 0.0f;
        table[i][2] = RyCosAngle(angle);
        table[i][3] = 0.0f;
    }
}

// Also takes a half-built grid: rows not yet allocated are null, and deleting null does nothing.
void SwarmGrid_Free(SwarmGrid* grid)
{
    if (!grid)
        return;
    if (grid->rows)
        for (int32_t z = 0; z < grid->cellsZ; ++z)
            delete[] grid->rows[z];
    delete[] grid->rows;
    delete grid;
}

namespace {

SwarmGrid* MakeGrid(Swarm* swarm, const SwarmSettings& s)
{
    SwarmGrid* g = new (std::nothrow) SwarmGrid;
    if (!g)
        return nullptr;
    g->swarm = swarm;
    const float c = s.cellSize;
    g->cellSize = c;
    // A cell size of zero makes every index below 0, which leaves a grid of one cell instead of a
    // division by zero.
    g->inverseCellSize = c != 0.0f ? 1.0f / c : 0.0f;
    const float minX = s.boxMin[0] - c, minZ = s.boxMin[2] - c;
    const float maxX = s.boxMax[0] + c, maxZ = s.boxMax[2] + c;
    // The box is grown by one cell on each side and snapped outwards to whole cells. With a cell
    // size of 4, x from -2 to 2 grows to -6 to 6, giving cells -2 to 1: four cells from -8 to 8.
    const int32_t x0 = FloorIndex(minX * g->inverseCellSize), z0 = FloorIndex(minZ * g->inverseCellSize);
    const int32_t x1 = FloorIndex(maxX * g->inverseCellSize), z1 = FloorIndex(maxZ * g->inverseCellSize);
    // A box whose corners are the wrong way round still gets one cell, so the array sizes stay
    // positive.
    g->cellsX = x1 >= x0 ? x1 - x0 + 1 : 1;
    g->cellsZ = z1 >= z0 ? z1 - z0 + 1 : 1;
    g->origin[0] = static_cast<float>(x0) * c;
    g->origin[2] = static_cast<float>(z0) * c;
    g->origin[3] = g->farCorner[3] = 1.0f;
    g->farCorner[0] = g->origin[0] + static_cast<float>(g->cellsX) * c;
    g->farCorner[2] = g->origin[2] + static_cast<float>(g->cellsZ) * c;
    g->lastX = g->cellsX - 1;
    g->lastZ = g->cellsZ - 1;
    // The trailing parentheses set the row pointers to null, which the clean-up relies on if a
    // later row fails.
    g->rows = new (std::nothrow) SwarmGridCell*[static_cast<size_t>(g->cellsZ)]();
    if (!g->rows) {
        SwarmGrid_Free(g);
        return nullptr;
    }
    for (int32_t z = 0; z < g->cellsZ; ++z)
        if (!(g->rows[z] = new (std::nothrow) SwarmGridCell[static_cast<size_t>(g->cellsX)]())) {
            SwarmGrid_Free(g);
            return nullptr;
        }
    return g;
}

} // namespace

void Swarm_Release(Swarm* swarm)
{
    if (!swarm)
        return;
    SwarmGrid_Free(swarm->grid);
    // Nulling the pointers lets the destructor or another set-up release the swarm again without
    // freeing twice.
    swarm->grid = nullptr;
    delete swarm->path;
    swarm->path = nullptr;
}

void Swarm_Init(Swarm* swarm, SwarmOwner* owner, const SwarmSettings* settings)
{
    if (!swarm || !settings)
        return;
    // Must come before the fields are set, since a swarm set up a second time still owns its old
    // grid and path.
    Swarm_Release(swarm);
    swarm->next = swarm->prev = nullptr;
    swarm->owner = owner;
    swarm->ownerGroup = owner ? owner->groupWord : 0;
    // Only the pointer is kept, so the settings must outlive the swarm's use of them.
    swarm->settings = settings;
    swarm->drawMembers = 1;
    swarm->resource = nullptr;
    if (settings->resourceName && owner) {
        swarm->resource = owner->FindResource(settings->resourceName);
        // Naming a resource turns member drawing off even if the look-up finds nothing.
        swarm->drawMembers = 0;
    }
    swarm->grid = MakeGrid(swarm, *settings);
    if (swarm->grid && gSwarmSampleFloor)
        gSwarmSampleFloor(swarm->grid, settings->noHeight ? kNoFloorHeight : settings->height);
    Swarm_FillDirections(swarm->directions);
    swarm->resourceIndex = settings->resourceIndex;
    swarm->resourceWords[0] = swarm->resourceWords[1] = nullptr;
    if (const SwarmResourceSet* set = settings->resources) {
        const int32_t i = settings->resourceIndex;
        swarm->resourceWords[0] = set->entries && i >= 0 && i < set->count ? set->entries[i] : nullptr;
        // The second word holds the set's count as a pointer-sized number and must not be
        // dereferenced.
        swarm->resourceWords[1] = reinterpret_cast<void*>(static_cast<intptr_t>(set->count));
    }
    // An index out of range and an empty entry both end here, with the index back at 0.
    if (!swarm->resourceWords[0])
        swarm->resourceIndex = 0;
    if (settings->spline)
        swarm->path = SwarmPath_Create(swarm, settings->spline);
}

void Swarm_MemberMatrix(const float* d, const float* position, float* m)
{
    // Row 0 is the forward axis turned a quarter, and row 2 is the forward itself: facing +x, they
    // are (0, 0, -1) and (1, 0, 0).
    const float rows[16] = {d[2], 0.0f, -d[0], 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                            d[0], d[1], d[2],  0.0f, position[0], position[1], position[2], 1.0f};
    std::memcpy(m, rows, sizeof rows);
}

void Swarm_DrawMembers(Swarm* swarm)
{
    if (!swarm || !swarm->settings || !swarm->settings->factory || !swarm->drawMembers)
        return;
    // Members are of some larger derived type, so the walk goes by bytes and the stride. The base
    // must lie at the start of each member for the cast to hold.
    uint8_t* at = static_cast<uint8_t*>(swarm->members);
    for (int32_t k = 0; at && k < swarm->memberCount; ++k, at += swarm->memberStride) {
        KreepyKrawlyComplexBase* member = reinterpret_cast<KreepyKrawlyComplexBase*>(at);
        float m[16];
        Swarm_MemberMatrix(swarm->directions[member->direction], member->position, m);
        member->Draw(m);
    }
    // Reached even when there are no members, but not after the early return above.
    RyMeshDrawStateReset();
    RySetRenderParams3(nullptr);
}

void PackTrack_Build(LocatorPath* track, const SwarmSpline* spline)
{
    if (!track)
        return;
    const int32_t count = spline ? spline->PointCount() : 0;
    if (count <= 0) {
        LocatorPath_FillTrack(track, 0, nullptr, nullptr);
        return;
    }
    // The track's points are the spline's from point 1 on; an open spline
    // gets a closing point.
    struct Source {
        const SwarmSpline* spline;
        // Holds the matrix of the point last asked for. The pointer handed back leads into it, so
        // the next call overwrites that point.
        float m[16];
    } source{spline, {}};
    auto at = [](const void* from, size_t i) -> const float* {
        Source* s = const_cast<Source*>(static_cast<const Source*>(from));
        s->spline->PointMatrix(static_cast<int32_t>(i) + 1, s->m);
        return &s->m[12];
    };
    size_t n = static_cast<size_t>(count - 1);
    float first[16], last[16];
    spline->PointMatrix(0, first);
    spline->PointMatrix(count - 1, last);
    const float dx = last[12] - first[12], dy = last[13] - first[13], dz = last[14] - first[14];
    // Height counts in this distance. Four points whose ends lie 0.1 or more apart ask for 4 track
    // points, while ends closer than that ask for 3, because the last point already closes the
    // loop.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) >= 0.1f)
        n = static_cast<size_t>(count);
    LocatorPath_FillTrack(track, n, at, &source);
}

void PackTrack_Init(LocatorPath* track, const SwarmSpline* spline)
{
    if (!track)
        return;
    ShortString_Free(&track->name);
    if (spline && spline->Name())
        track->name = ShortString_Create(spline->Name());
    track->points.clear();
    PackTrack_Build(track, spline);
}

void SwarmGrid_SampleFloor(SwarmGrid* grid, float height)
{
    if (!grid || !grid->rows || grid->cellsX <= 0 || grid->cellsZ <= 0)
        return;
    // A cast from one unit above the height to one unit below it.
    constexpr float kAbove = 1.0f, kReach = 2.0f;
    // Summed in double so that a large grid does not lose small heights to rounding.
    double sum = 0.0;
    for (int32_t z = 0; z < grid->cellsZ; ++z) {
        SwarmGridCell* row = grid->rows[z];
        if (!row)
            continue;
        for (int32_t x = 0; x < grid->cellsX; ++x) {
            // Each cast goes down through the middle of its cell, hence the half-cell offset.
            const float start[3] = {grid->origin[0] + (static_cast<float>(x) + 0.5f) * grid->cellSize, height + kAbove,
                                    grid->origin[2] + (static_cast<float>(z) + 0.5f) * grid->cellSize};
            float down[3] = {0.0f, -kReach, 0.0f};
            const bool hit = Collision_CastRay(start, down, 0.0f, 0.0f, 0, 0, 0xFFFFu) != 0;
            // After a hit, down holds the way to the floor: from a start at 2, a y of -1.5 means a
            // floor at 0.5. A miss takes the cast's lowest point, so each sampled cell gets a
            // height.
            row[x].floorHeight = hit ? start[1] + down[1] : height - kAbove;
            sum += row[x].floorHeight;
        }
    }
    grid->averageFloor = static_cast<float>(sum / (static_cast<double>(grid->cellsX) * grid->cellsZ));
}
