/*
 * Reads a level's spline file into path records in the level's bump buffer, finds paths by index,
 * name, kind or distance, and moves the ones attached to specials. The kind table must be
 * registered before a load, because each record stores the id its kind name has at that moment. A
 * load is all or nothing: one bad entry discards every record and gives the buffer space back.
 * After a good load, Wander paths are also turned into AI splines. An attached path keeps its file
 * points separately as offsets, from which its world points are recomputed when the special moves.
 */
#include "game/levels/LevelPaths.h"

#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/basics/CheckedDataReader.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "gameapi/scene/WanderSpline.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryspline.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// These hold -1 until PathKinds_Register fills them, so code that runs earlier can tell that a
// kind has no id yet.
int32_t gPathKindFlock = -1, gPathKindClimb = -1, gPathKindPushObstacle = -1, gPathKindWalkingBomb = -1,
        gPathKindGhostDovan = -1, gPathKindBugSwarm = -1, gPathKindParachute = -1, gPathKindWander = -1;

// Ids follow row order starting from 1, so "Flock" becomes 1 and "Wander" 8. The row with a null
// name ends the table.
const PathKindRow kGamePathKinds[] = {
    {"Flock", &gPathKindFlock},
    {"Climb", &gPathKindClimb},
    {"PushObstacle", &gPathKindPushObstacle},
    {"WalkingBomb", &gPathKindWalkingBomb},
    {"ghost_dovan", &gPathKindGhostDovan},
    {"Bug_Swarm", &gPathKindBugSwarm},
    {"Parachute", &gPathKindParachute},
    {"Wander", &gPathKindWander},
    {nullptr, nullptr},
};

namespace {

// Exactly 12 characters without a terminator, so it must be compared with memcmp and not as a
// string.
constexpr char kMagic[12] = {'E', 'D', 'S', 'P', 'L', 'I', 'N', 'E', ' ', 'v', '.', ' '};
// Compared with squared distances, so a path more than about 31,600 units away counts as not
// found.
constexpr float kNoDistance = 1.0e9f;
// A length must stay below this size, so the zeroed buffer keeps a terminator.
constexpr int32_t kAttachedNameBytes = 256;
// The length is read as a signed byte, at most 127, so the zeroed buffer still ends in a zero.
constexpr int32_t kKindNameBytes = 128;

// The registered table is kept by pointer and must stay alive while kinds are looked up.
const PathKindRow* gKinds = nullptr;

// The points of a path, all or nothing.
bool ReadPoints(CheckedDataReader& in, RySceneSpline* s, int32_t n)
{
    // The floats are read past the checked reader, so the bytes for all points, 12 each, have to
    // be confirmed first.
    if (!in.Has(int64_t(n) * 12))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        RyPoint3& p = s->points.data[i];
        p.x = BufferedDataFile_ReadF32();
        p.y = BufferedDataFile_ReadF32();
        p.z = BufferedDataFile_ReadF32();
    }
    return true;
}

// Takes the spline, its name and its points from the bump buffer as three blocks. On failure the
// blocks already taken are not returned here; Paths_LoadSplineFile rewinds the cursor for the
// whole load. Zero points are valid and need no data block.
RySceneSpline* NewSpline(uint8_t** cursor, uint8_t* const* end, int32_t nameBytes, int32_t points)
{
    auto* s = static_cast<RySceneSpline*>(Game_BumpAlloc(cursor, end, sizeof(RySceneSpline)));
    char* name = static_cast<char*>(Game_BumpAlloc(cursor, end, size_t(nameBytes)));
    auto* data = static_cast<RyPoint3*>(Game_BumpAlloc(cursor, end, sizeof(RyPoint3) * size_t(points)));
    if (!s || !name || (points && !data))
        return nullptr;
    new (s) RySceneSpline;
    s->name = name;
    s->points.arena = nullptr; // the level buffer backs it
    s->points.data = data;
    s->points.count = s->points.capacity = uint32_t(points);
    // The cast keeps the value because ReadEntry refuses more than 0x7FFF points.
    s->pointCount = int16_t(points);
    return s;
}

// Wander paths the level's AI data does not know yet become its AI splines.
void MakeAISplines(WorldInfo* world)
{
    // Below 1 means the Wander kind was never registered, so no record can be matched against it.
    if (!world->container || gPathKindWander < 1)
        return;
    const int32_t slot = world->sceneSlots[0];
    AIManager* data = AI_GetSlotData(slot);
    if (!data)
        return;
    for (int32_t i = 0; i < world->pathCount; ++i) {
        const PathRecord& r = world->paths[i];
        if (r.kind != gPathKindWander || !r.path->name)
            continue;
        bool known = false;
        // Names are compared without case, and a spline the AI data already has is left as it is.
        for (AISpline* s = data->splines.First(); s && !known; s = CSListHeader<AISpline>::Next(s))
            known = s->name && RyStrICmp(s->name, r.path->name) == 0;
        if (known)
            continue;
        EdCreationContext context;
        context.sceneSlot = slot;
        AISpline* spline = AISpline_FromObject(AISplineHelper_Get()->CreateObject(nullptr, 0, 0, 0, &context));
        if (!spline)
            continue;
        const size_t n = std::strlen(r.path->name) + 1;
        // The new name is allocated before the old one is freed, so a failed allocation leaves the
        // spline with the name it had.
        if (char* name = static_cast<char*>(RyMemAlloc(0, uint32_t(n), 1, "AISpline"))) {
            std::memcpy(name, r.path->name, n);
            RyMemFree(0, spline->name);
            spline->name = name;
        }
        // The call that creates a point is not given the spline, so the owner is set around the
        // loop. It must be cleared afterwards, or points created later elsewhere would still find
        // this owner.
        AISplinePoint_SetCreationOwner(spline);
        for (uint32_t p = 0; p < r.path->points.count; ++p)
            if (auto* point = static_cast<AISplinePoint*>(AISplinePointHelper_Get()->CreateObject(nullptr, 0, 0, 0,
                                                                                                 &context)))
                std::memcpy(point->position, &r.path->points.data[p], sizeof point->position);
        AISplinePoint_SetCreationOwner(nullptr);
    }
}

// Reads one entry in file order: a byte, two lengths, the name, from version 2 the attached
// special's name, the points, and from version 3 the kind name. Any false result makes the caller
// drop the whole file.
bool ReadEntry(CheckedDataReader& in, WorldInfo* world, int32_t version, PathRecord* record, uint8_t** cursor,
               uint8_t* const* end)
{
    // The value is not used, but the byte has to be consumed to reach the lengths.
    in.S8();
    const int32_t nameBytes = in.S32();
    const int32_t points = in.S32();
    // The record keeps a 16-bit count; a name needs at least its terminator.
    if (!in.ok || nameBytes < 1 || points < 0 || points > 0x7FFF || !in.Has(nameBytes))
        return false;
    RySceneSpline* path = NewSpline(cursor, end, nameBytes, points);
    if (!path || !in.Bytes(const_cast<char*>(path->name), nameBytes))
        return false;
    // nameBytes includes the terminator; forcing it to zero keeps the name a valid string whatever
    // the file holds.
    const_cast<char*>(path->name)[nameBytes - 1] = 0;
    *record = PathRecord{path, nullptr, nullptr, 0, 0};
    RySceneSpline* target = path;
    if (version >= 2) {
        const int16_t length = in.S16();
        char attached[kAttachedNameBytes] = {};
        if (length < 0 || length >= kAttachedNameBytes || !in.Bytes(attached, length))
            return false;
        // With an empty name, no special system or no match, the path stays unattached and its
        // points are read as they stand.
        KuboSpecial* special =
            length && world->specialSystem ? SpecialSystem_FindSpecial(world->specialSystem, attached, 1) : nullptr;
        if (special) {
            // nameBytes already counts one terminator, so only the 7 characters of the suffix are
            // added: "Rope" takes 5 bytes and "Rope_offset" takes 12.
            const int32_t offsetBytes = nameBytes + int32_t(sizeof "_offset") - 1;
            RySceneSpline* offset = NewSpline(cursor, end, offsetBytes, points);
            if (!offset)
                return false;
            std::snprintf(const_cast<char*>(offset->name), size_t(offsetBytes), "%s_offset", path->name);
            record->attached = special;
            record->offsetPath = offset;
            // The file's points are relative to the special, so they go into the offset spline and
            // the path's own points are computed from them below.
            target = offset;
        }
    }
    if (!ReadPoints(in, target, points))
        return false;
    // Has to follow ReadPoints, since the offsets are its input.
    if (record->attached)
        Path_ApplyObjectMatrix(record);
    if (version >= 3) {
        const int8_t length = in.S8();
        char kind[kKindNameBytes] = {};
        if (length < 0 || !in.Bytes(kind, length))
            return false;
        // A name that is not in the registered table is stored as kind 0 and does not fail the
        // load.
        record->kind = uint16_t(PathKinds_FindByName(kind));
    }
    return in.ok;
}

} // namespace

// Writes each row's position plus one through its id pointer. Passing null removes the table, but
// ids written earlier keep their values.
void PathKinds_Register(const PathKindRow* table)
{
    gKinds = table;
    for (int32_t i = 0; table && table[i].name; ++i)
        if (table[i].id)
            *table[i].id = i + 1;
}

int32_t PathKinds_FindByName(const char* name)
{
    // The answer is 0 for a null name, no table, no match, or a matching row without an id
    // pointer. Real ids start at 1, so the two cannot be confused.
    for (int32_t i = 0; gKinds && name && gKinds[i].name; ++i)
        if (RyStrICmp(gKinds[i].name, name) == 0)
            return gKinds[i].id ? *gKinds[i].id : 0;
    return 0;
}

int32_t Paths_LoadSplineFile(WorldInfo* world, const char* fileName, uint8_t** cursor, uint8_t* const* end)
{
    if (!world)
        return 0;
    // Cleared before the other checks, so every later failure leaves the world without paths.
    world->paths = nullptr;
    world->pathCount = 0;
    if (!fileName || !cursor || !*cursor || !end || !*end)
        return 0;
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    if (!BufferedDataFile_Open(fileName, 0))
        return 0;
    // Kept so that a failed load can hand back everything its entries took from the buffer.
    uint8_t* const start = *cursor;
    CheckedDataReader in;
    char magic[12];
    int32_t count = 0;
    bool ok = in.Bytes(magic, 12) && std::memcmp(magic, kMagic, 12) == 0;
    if (ok) {
        const int32_t version = in.S32();
        count = in.S32();
        // Two header values are skipped; the entries start right after them.
        in.S32();
        in.S32();
        // Each entry takes at least its nine fixed bytes: a larger count cannot be true.
        ok = in.ok && version >= 1 && version <= 3 && count >= 0 && in.Has(int64_t(count) * 9);
        auto* records = ok && count ? static_cast<PathRecord*>(Game_BumpAlloc(cursor, end, sizeof(PathRecord) *
                                                                                               size_t(count)))
                                    : nullptr;
        // A file with a count of 0 is valid and needs no record block.
        ok = ok && (count == 0 || records);
        world->paths = records;
        for (int32_t i = 0; ok && i < count; ++i) {
            ok = ReadEntry(in, world, version, &records[i], cursor, end);
            // The count grows only after an entry has been read completely, so it never covers a
            // record that is not filled in.
            if (ok)
                world->pathCount = i + 1;
        }
    }
    BufferedDataFile_Close();
    // If the third of five entries is bad, the first two go as well, and rewinding the cursor
    // makes their space available again.
    if (!ok) {
        world->paths = nullptr;
        world->pathCount = 0;
        *cursor = start;
        return 0;
    }
    // Works from world->paths and pathCount, so it has to wait until the whole file has been
    // accepted.
    MakeAISplines(world);
    return count;
}

int32_t Paths_Count(const WorldInfo* world) { return world ? world->pathCount : 0; }

int32_t Paths_GetKind(const WorldInfo* world, int32_t index)
{
    return world && index >= 0 && index < world->pathCount ? world->paths[index].kind : kPathKindNone;
}

RySceneSpline* Paths_GetSpline(const WorldInfo* world, int32_t index)
{
    return world && index >= 0 && index < world->pathCount ? world->paths[index].path : nullptr;
}

// The level's file paths take precedence over the level scene's splines, and those over the common
// scene's. Names are compared without case, and the first match wins.
RySceneSpline* Level_FindNamedObject(WorldInfo* world, const char* name)
{
    if (!world || !name)
        return nullptr;
    for (int32_t i = 0; i < world->pathCount; ++i)
        if (world->paths[i].path->name && RyStrICmp(world->paths[i].path->name, name) == 0)
            return world->paths[i].path;
    if (RySceneSpline* s = RySceneFindSpline(world->levelScene, name))
        return s;
    return RySceneFindSpline(world->commonScene, name);
}

// Returns every path with the name, not just the first, and stops at maximum. File paths come
// first, then the level scene's splines; the common scene is not searched.
int32_t Paths_CollectByName(WorldInfo* world, const char* name, RySceneSpline** out, int32_t maximum)
{
    if (!world || !name || !out)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < world->pathCount && n < maximum; ++i)
        if (world->paths[i].path->name && RyStrICmp(world->paths[i].path->name, name) == 0)
            out[n++] = world->paths[i].path;
    RyGScene* scene = world->levelScene;
    for (uint32_t i = 0; scene && i < scene->splines.count && n < maximum; ++i) {
        RySceneSpline& s = scene->splines.data[i];
        if (s.name && RyStrICmp(s.name, name) == 0)
            out[n++] = &s;
    }
    return n;
}

// Treats the path as a closed polygon seen from above, using x and z only. It returns 0 unless the
// position lies on the side that inside asks for. Otherwise b and a receive the two ends of the
// edge beside the nearest corner, in path order with b first.
int32_t Spline_NearestPoint(const float* position, const RySceneSpline* path, float* a, float* b, int32_t inside)
{
    if (!position || !path || !path->points.data || path->points.count == 0)
        return 0;
    const RyPoint3* p = path->points.data;
    int32_t n = int32_t(path->points.count);
    // The closing point repeats the first: the polygon's own points are the others.
    if (n > 1 && p[n - 1].x == p[0].x && p[n - 1].z == p[0].z)
        --n;
    const float x = position[0], z = position[2];
    // Counts the edges crossed by a ray towards +x; an odd number means inside. For the square
    // (0,0), (10,0), (10,10), (0,10) and the point (5,5), only the edge at x = 10 is crossed, so
    // it is inside. Edges with both ends on the same side of z are skipped, which also keeps the
    // division from having a zero divisor.
    bool contains = false;
    for (int32_t i = 0, j = n - 1; n > 1 && i < n; j = i++)
        if ((p[i].z > z) != (p[j].z > z) && x < (p[j].x - p[i].x) * (z - p[i].z) / (p[j].z - p[i].z) + p[i].x)
            contains = !contains;
    if (contains != (inside != 0))
        return 0;
    auto d2 = [&](int32_t i) {
        const float dx = p[i].x - x, dz = p[i].z - z;
        return dx * dx + dz * dz;
    };
    int32_t near = 0;
    for (int32_t i = 1; i < n; ++i)
        if (d2(i) < d2(near))
            near = i;
    // Neighbours wrap around the polygon, and adding n keeps the remainder from going negative:
    // with 4 points and near = 0, before is 3 and after is 1.
    const int32_t before = (near + n - 1) % n, after = (near + 1) % n;
    // Chooses the edge towards the closer neighbour. For the same square and the point (4,-1),
    // corner 0 is nearest at squared distance 17. Corner 1 at 37 beats corner 3 at 137, so b gets
    // (0,0) and a gets (10,0).
    const bool forward = d2(after) <= d2(before);
    const RyPoint3& first = forward ? p[near] : p[before];
    const RyPoint3& second = forward ? p[after] : p[near];
    if (b) {
        b[0] = first.x, b[1] = first.y, b[2] = first.z;
    }
    if (a) {
        a[0] = second.x, a[1] = second.y, a[2] = second.z;
    }
    return 1;
}

// Finds the closest point on an open polyline in three dimensions and returns the squared
// distance. Each output pointer may be null, and none is written when kNoDistance is returned.
float Path_NearestPoint(const RySceneSpline* path, const float* point, float* outNearest, int32_t* outNear,
                        int32_t* outFar, float* outSegmentFraction, float* outPathFraction, float* outLength)
{
    if (!path || !point)
        return kNoDistance;
    const int32_t n = int32_t(path->points.count);
    float best = kNoDistance, bestAt[3] = {}, before = 0.0f, bestBefore = 0.0f, bestLength = 0.0f;
    int32_t bestSegment = -1;
    for (int32_t i = 1; i < n; ++i) {
        const RyPoint3& a = path->points.data[i - 1];
        const RyPoint3& b = path->points.data[i];
        const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const float lengthSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // Stays 0 for two equal points, which avoids dividing by a zero length.
        float t = 0.0f;
        if (lengthSq > 0.0f) {
            t = ((point[0] - a.x) * d[0] + (point[1] - a.y) * d[1] + (point[2] - a.z) * d[2]) / lengthSq;
            // Without the clamp, the result could lie on the line beyond the ends of the segment.
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        }
        const float at[3] = {a.x + d[0] * t, a.y + d[1] * t, a.z + d[2] * t};
        const float e[3] = {point[0] - at[0], point[1] - at[1], point[2] - at[2]};
        const float distSq = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
        const float length = std::sqrt(lengthSq);
        // Strictly less, so at a shared corner the earlier segment is kept.
        if (distSq < best) {
            best = distSq;
            std::memcpy(bestAt, at, sizeof at);
            bestSegment = i;
            bestBefore = before;
            bestLength = length;
        }
        // Added after the comparison, so bestBefore holds the length up to the start of the best
        // segment.
        before += length;
    }
    // Reached with fewer than two points, or when the whole path lies beyond the distance limit.
    if (bestSegment < 0)
        return kNoDistance;
    if (outNearest)
        std::memcpy(outNearest, bestAt, sizeof bestAt);
    // After the loop, before holds the length of the whole path.
    if (outLength)
        *outLength = before;
    const RyPoint3& a = path->points.data[bestSegment - 1];
    const RyPoint3& b = path->points.data[bestSegment];
    const float da[3] = {bestAt[0] - a.x, bestAt[1] - a.y, bestAt[2] - a.z};
    const float db[3] = {bestAt[0] - b.x, bestAt[1] - b.y, bestAt[2] - b.z};
    const float fromA = std::sqrt(da[0] * da[0] + da[1] * da[1] + da[2] * da[2]);
    const float fromB = std::sqrt(db[0] * db[0] + db[1] * db[1] + db[2] * db[2]);
    const bool nearA = fromA <= fromB;
    if (outNear)
        *outNear = nearA ? bestSegment - 1 : bestSegment;
    if (outFar)
        *outFar = nearA ? bestSegment : bestSegment - 1;
    if (outSegmentFraction)
        *outSegmentFraction = bestLength > 0.0f ? fromA / bestLength : 0.0f;
    // For the path (0,0,0), (10,0,0), (10,0,5) and the point (10,1,2), the nearest point is
    // (10,0,2) on the second segment. The segment fraction is 2/5 = 0.4, the path fraction is (10
    // + 2)/15 = 0.8, the near index is 1 and the returned value is 1.
    if (outPathFraction)
        *outPathFraction = before > 0.0f ? (bestBefore + fromA) / before : 0.0f;
    return best;
}

RySceneSpline* Path_FindNearest(WorldInfo* world, const float* point, float* outDistanceSq, float* outNearest,
                                int32_t kind, PathRecord** outRecord)
{
    // Cleared ahead of the checks, so it is null on every failure. The distance and nearest-point
    // outputs are left untouched when nothing is found.
    if (outRecord)
        *outRecord = nullptr;
    // The level scene is required even when the kind asked for exists only among the file paths.
    if (!world || !world->levelScene || !point || kind == kPathKindNone)
        return nullptr;
    float best = kNoDistance, bestAt[3] = {};
    RySceneSpline* found = nullptr;
    PathRecord* foundRecord = nullptr;
    auto consider = [&](RySceneSpline* path, PathRecord* record) {
        float at[3];
        const float d = Path_NearestPoint(path, point, at, nullptr, nullptr, nullptr, nullptr, nullptr);
        // The local point is unset when Path_NearestPoint returns kNoDistance, but best starts at
        // that value, so the strict comparison keeps it from being copied. At equal distance the
        // path considered first stays, which favours file paths over scene splines.
        if (d < best) {
            best = d;
            std::memcpy(bestAt, at, sizeof at);
            found = path;
            foundRecord = record;
        }
    };
    for (int32_t i = 0; i < world->pathCount; ++i)
        if (kind == kPathKindAny || world->paths[i].kind == kind)
            consider(world->paths[i].path, &world->paths[i]);
    if (kind == kPathKindAny || kind == kPathKindScene) {
        RyGScene* scene = world->levelScene;
        // Scene splines have no record, so a match here gives a null outRecord. Going backwards
        // lets the higher index win a tie.
        for (int32_t i = int32_t(scene->splines.count) - 1; i >= 0; --i)
            consider(&scene->splines.data[i], nullptr);
    }
    if (!found)
        return nullptr;
    if (outDistanceSq)
        *outDistanceSq = best;
    if (outNearest)
        std::memcpy(outNearest, bestAt, sizeof bestAt);
    if (outRecord)
        *outRecord = foundRecord;
    return found;
}

// Fills a view that shares the path's name and points without copying, so it is valid only while
// the path and its point array stay in place. A null or empty path gives a default view.
void Path_SplineView(const RySceneSpline* path, RySpline* out)
{
    if (!out)
        return;
    *out = RySpline{};
    if (!path || !path->points.data)
        return;
    out->name = path->name;
    out->points = const_cast<float*>(&path->points.data[0].x);
    // The view's count is 16 bits, so a path of 40,000 points is shown as its first 32,767.
    out->pointCount = static_cast<int16_t>(path->points.count > 32767u ? 32767u : path->points.count);
}

void Path_ApplyObjectMatrix(PathRecord* record)
{
    if (!record || !record->attached || !record->offsetPath)
        return;
    const float* m = record->attached->GetMatrix();
    if (!m)
        return;
    RySceneSpline* path = record->path;
    const RySceneSpline* offset = record->offsetPath;
    // Both arrays were made for the file's point count.
    const uint32_t n = offset->points.count < path->points.capacity ? offset->points.count : path->points.capacity;
    // Always computed from the stored offsets and not from the last result, so repeated calls do
    // not add up movement.
    for (uint32_t i = 0; i < n; ++i)
        RyVecMtxMul(&path->points.data[i].x, &offset->points.data[i].x, m);
    path->points.count = n;
}

void Paths_UpdateAttached(WorldInfo* world)
{
    for (int32_t i = 0; world && i < world->pathCount; ++i) {
        PathRecord& r = world->paths[i];
        // An attached path is recomputed if its own follow bit is set or its special reports the
        // flag; the others keep their last points.
        if (r.attached && ((r.alwaysFollow & 1) || r.attached->IsAnimFlag24()))
            Path_ApplyObjectMatrix(&r);
    }
}

// Gives a level scene without splines one default-constructed entry. A scene that already has
// splines is left alone, so calling it again has no effect.
void Scene_EnsureSplineSlot(WorldInfo* world)
{
    RyGScene* scene = world ? world->levelScene : nullptr;
    if (!scene || scene->splines.count > 0)
        return;
    RyArenaArray<RySceneSpline>& a = scene->splines;
    // Space the array already has is reused; otherwise room for a single spline is allocated.
    if (a.capacity < 1 || !a.data) {
        RyArena* arena = a.arena ? a.arena : &ryDefaultArena;
        auto* data = static_cast<RySceneSpline*>(
            RyMemArenaAlloc(arena, sizeof(RySceneSpline), alignof(RySceneSpline), "UNKNOWN"));
        if (!data)
            return;
        if (!arena->cursor) {
            // A heap-arena scene frees its blocks from its list.
            auto* list = static_cast<void**>(
                RyMemAlloc(0, (scene->heapBlockCount + 1) * uint32_t(sizeof(void*)), alignof(void*), "RyGScene"));
            // If the list cannot grow, the scene would have no record of the block to free, so the
            // block is released and the scene stays unchanged.
            if (!list) {
                RyMemFree(0, data);
                return;
            }
            // The copy is skipped for an empty list, whose pointer may be null.
            if (scene->heapBlockCount)
                std::memcpy(list, scene->heapBlocks, scene->heapBlockCount * sizeof(void*));
            list[scene->heapBlockCount] = data;
            RyMemFree(0, scene->heapBlocks);
            scene->heapBlocks = list;
            ++scene->heapBlockCount;
        }
        // Set only after every step that can fail, so an early return leaves the array as it was.
        a.data = data;
        a.capacity = 1;
    }
    // The memory is raw, so the spline is constructed before the count makes it visible.
    new (&a.data[0]) RySceneSpline;
    a.count = 1;
}
