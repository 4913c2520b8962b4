#pragma once

// The level's editor paths: named splines laid out in the level editor,
// each with a kind and optionally attached to a special so that it moves
// with it, read from the level's ".spl" file into the world's path table;
// lookups by name and kind, the nearest path to a point, and the per-frame
// follow of attached paths.

#include <cstdint>

struct RySceneSpline;
struct WorldInfo;
class KuboSpecial;

struct PathRecord {
    RySceneSpline* path;
    RySceneSpline* offsetPath; // attached paths: the points relative to the special
    KuboSpecial* attached;
    uint16_t kind;
    uint8_t alwaysFollow; // bit 0: follow even while the special is not animating
};

// The kind values beside the table's ids.
constexpr int32_t kPathKindAny = -2;
constexpr int32_t kPathKindNone = -1;
constexpr int32_t kPathKindScene = 0;

struct PathKindRow {
    const char* name;
    int32_t* id;
};
// The game's eight kind ids, numbered 1.. by registration (-1 before).
extern int32_t gPathKindFlock, gPathKindClimb, gPathKindPushObstacle, gPathKindWalkingBomb, gPathKindGhostDovan,
    gPathKindBugSwarm, gPathKindParachute, gPathKindWander;
extern const PathKindRow kGamePathKinds[];

void PathKinds_Register(const PathKindRow* table);
// The id of the row named so (case-insensitive); 0 when none.
int32_t PathKinds_FindByName(const char* name);

// Reads "<name>" into the world's path table from the bump region; the
// header's spline count, or 0 (no table, cursor put back) for a missing or
// malformed file or one that does not fit.
int32_t Paths_LoadSplineFile(WorldInfo* world, const char* fileName, uint8_t** cursor, uint8_t* const* end);
int32_t Paths_Count(const WorldInfo* world);
int32_t Paths_GetKind(const WorldInfo* world, int32_t index);
RySceneSpline* Paths_GetSpline(const WorldInfo* world, int32_t index);

RySceneSpline* Level_FindNamedObject(WorldInfo* world, const char* name);
int32_t Paths_CollectByName(WorldInfo* world, const char* name, RySceneSpline** out, int32_t maximum);
RySceneSpline* Path_FindNearest(WorldInfo* world, const float* point, float* outDistanceSq, float* outNearest,
                                int32_t kind, PathRecord** outRecord);
// The squared distance to the nearest point of the path (1.0e9 with no segment).
float Path_NearestPoint(const RySceneSpline* path, const float* point, float* outNearest, int32_t* outNear,
                        int32_t* outFar, float* outSegmentFraction, float* outPathFraction, float* outLength);
// A path as a closed polygon in the X-Z plane (its last point may repeat the
// first): with inside 0 succeeds only when the position lies outside it, with
// inside 1 only when inside (crossing number; a lone point contains nothing).
// Then gives the edge from the polygon point nearest the position to the
// nearer of its two neighbours, its ends in point order: b the earlier, a the
// later (either may be null). 0 on failure or without a position or path.
int32_t Spline_NearestPoint(const float* position, const RySceneSpline* path, float* a, float* b, int32_t inside);
// A point-list view of a level path for the path walker (empty for null);
// the view reads the path's own points, so it lives no longer than the path.
void Path_SplineView(const RySceneSpline* path, struct RySpline* out);
void Path_ApplyObjectMatrix(PathRecord* record);
void Paths_UpdateAttached(WorldInfo* world);
// Gives the level scene one (empty) spline when it has none.
void Scene_EnsureSplineSlot(WorldInfo* world);
