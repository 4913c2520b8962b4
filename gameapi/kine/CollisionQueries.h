#pragma once

// Collision queries of the current level's physics world: ray and sphere
// casts sharing one last-hit block, the ground probe with its four ground
// slots, height probes, and the height grid that AI movement samples.
// Main thread only: the result blocks are global.

#include <cstdint>

struct KineScene;
struct KineRay;
class FirstPointCollector;

constexpr float kCollisionNoGround = 2000000.0f;

// The physics world the queries ask (null: none; every query answers its default).
void Collision_SetWorld(KineScene* world);
KineScene* Collision_GetWorld();
// Whether the queries have a physics world to ask.
inline bool Physics_HasWorld() { return Collision_GetWorld() != nullptr; }
// The engine's current collision scene, with its index and 16-bit mode
// (null, -1, 3: none).
void RySetCollisionScene(KineScene* scene, int32_t index, uint16_t mode);
KineScene* RyGetCollisionScene();
int32_t RyGetCollisionSceneIndex();
uint16_t RyGetCollisionSceneMode();

// Sweeps a sphere (a ray when radius is 0) from start along the displacement;
// the displacement becomes the offset to the hit. 0 no hit (or no world), 1 a
// hit, 17 a hit at fraction 0. The exclude flag adds category bit 15.
int32_t Collision_CastRay(const float* start, float* displacement, float radius, float unused, int32_t exclude,
                          uint32_t categoryMask, uint32_t groupMask);
// Collision_CastRay without the exclude flag, every group.
int32_t Collision_CastSphere(const float* start, float* displacement, float radius, float unused, uint32_t mask);
// The last hit's object, or -1 (none, a fixed-motion object, or no hit).
intptr_t Collision_GetLastHitObject();
intptr_t Collision_GetLastHitObject2();
int32_t Collision_GetLastHitSurface();
void Collision_GetLastHitNormal(float* out);
FirstPointCollector* Collision_GetResultBlock();
// The last physics ray a query built (its filters and flags).
const KineRay* Collision_GetLastRay();
// The next ground probe passes ray flags 1 instead of 3.
void Collision_SetHitFlag();

struct GroundSlot {
    float height;     // 2,000,000.0 none
    float normal[3];  // (0, 1, 0) none
    int32_t surface;  // -1 none
};
// 0 ground, 1 its ceiling, 2 the ground when flagged surfaces of the mask
// count, 3 the ceiling of that search when it found no ground.
const GroundSlot* Collision_GetGroundSlot(int32_t slot);
// Copies published for other callers after every ground probe.
struct GroundCopies {
    float normal0[3];
    float height2;
    float normal2[3];
    float height1;
    float normal1[3];
    float height3;
    float normal3[3];
};
extern GroundCopies gGroundCopies;

// Returns slot 0's height (2,000,000.0 when no ground).
float Collision_FindGround(const float* position, int32_t unused, float upReach, float upReach2, uint8_t mask);
int32_t Collision_GetGroundSurface();
int32_t Collision_GetGroundSurface3();
float Collision_ProbeHeight(float depth, float x, float y, float z, float defaultHeight, int32_t fullMode);

struct HeightGridCell {
    HeightGridCell* up;
    HeightGridCell* right;
    HeightGridCell* down;
    HeightGridCell* left;
    uint32_t words[2];
    uint32_t flags;
    float coefficients[4]; // h00, along x, along z, cross term
    float height;
};

struct HeightGrid;
// The AI movement object that owns a grid.
struct HeightGridOwner {
    HeightGrid* grid;
    float baseHeight;
    float defaultAverage;
    float averageHeight;
    uint8_t probeCorners;  // measure corner heights with height probes
};

struct HeightGrid {
    float originX;
    float originZ;
    float cellSize;
    int32_t columns;
    int32_t rows;
    int32_t maxColumn;
    int32_t maxRow;
    HeightGridCell** rowCells; // rows pointers, columns cells each
    HeightGridOwner* owner;
    uint8_t linked;
    float lowest;
    float highest;
};

void HeightGrid_Link(HeightGrid* grid);
void HeightGrid_SampleGround(HeightGridOwner* owner, float offset);
void HeightGrid_BuildPatches(HeightGrid* grid, int32_t probe);
