#pragma once

// The set-up and movement routines of the creature swarms: the corridor a
// swarm follows (segments built from a spline whose points carry a width),
// the walker that moves a creature along it at a random place across its
// width, the swarm's grid and direction table, the closed track of a crowd
// pack, and the members' draw matrices.

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/VadadazPacks.h"

#include <cstdint>

// A spline whose points carry a world matrix and a width.
class SwarmSpline {
public:
    virtual ~SwarmSpline() = default;
    virtual const char* Name() const = 0;
    virtual int32_t PointCount() const = 0;
    virtual void PointMatrix(int32_t index, float* out16) const = 0;
    virtual float PointWidth(int32_t index) const = 0;
};

struct SwarmPath;

struct alignas(16) SwarmSegment {
    SwarmSegment* next = nullptr;
    SwarmSegment* prev = nullptr;
    float p[4][4] = {};          // start left, start right, end left, end right
    float leftDirection[4] = {};
    float rightDirection[4] = {};
    float leftNormal[4] = {};
    float rightNormal[4] = {};
    float startMiddle[4] = {};
    float centreDirection[4] = {};
    float centreNormal[4] = {};
    float startWidth = 0.0f, endWidth = 0.0f;
    float leftLength = 0.0f, rightLength = 0.0f;
    uint16_t heading = 0;        // 65536 a turn, from +z towards +x
    float centreLength = 0.0f;
    SwarmPath* path = nullptr;
};

constexpr int32_t kSwarmPathNameBytes = 48;

struct SwarmPath {
    SwarmSegment* head = nullptr;
    SwarmSegment* tail = nullptr;
    int32_t count = 0;
    char name[kSwarmPathNameBytes] = {};
    SwarmPath() = default;
    SwarmPath(const SwarmPath&) = delete;
    SwarmPath& operator=(const SwarmPath&) = delete;
    ~SwarmPath();
};

// A member's place on the corridor.
struct SwarmWalker {
    SwarmSegment* segment = nullptr;
    float speed = 0.0f;    // distance a step
    float distance = 0.0f; // along the current segment
};

struct SwarmGridCell {
    float floorHeight = 0.0f; // sampled when the grid is made
    uint32_t words[16] = {};
};

struct alignas(16) SwarmGrid {
    float origin[4] = {};
    float farCorner[4] = {};
    float cellSize = 0.0f;
    float inverseCellSize = 0.0f;
    int32_t cellsX = 0, cellsZ = 0;
    int32_t lastX = 0, lastZ = 0;
    SwarmGridCell** rows = nullptr; // cellsZ rows of cellsX cells
    struct Swarm* swarm = nullptr;
    float averageFloor = 0.0f; // of every cell's floor height
};

// The member factory of a swarm's settings (the game's).
class SwarmMemberFactory {
public:
    virtual ~SwarmMemberFactory() = default;
};

// A swarm resource set: entries and their count.
struct SwarmResourceSet {
    void** entries = nullptr;
    int32_t count = 0;
};

struct SwarmSettings {
    SwarmMemberFactory* factory = nullptr;
    const char* resourceName = nullptr; // a named resource of the swarm's own
    float cellSize = 0.0f;
    float boxMin[3] = {};
    float boxMax[3] = {};
    float height = 0.0f;
    uint8_t noHeight = 0;
    int32_t resourceIndex = 0;
    const SwarmResourceSet* resources = nullptr;
    const SwarmSpline* spline = nullptr;
};

// The object that owns a swarm: its group word and resource look-up.
class SwarmOwner {
public:
    virtual ~SwarmOwner() = default;
    virtual void* FindResource(const char* name) = 0;
    uint32_t groupWord = 0;
};

constexpr int32_t kSwarmDirections = 256;

struct Swarm {
    Swarm* next = nullptr;
    Swarm* prev = nullptr;
    SwarmOwner* owner = nullptr;
    uint32_t ownerGroup = 0;
    uint8_t drawMembers = 0; // 1: no named resource of its own; the members draw
    void* resource = nullptr;
    SwarmGrid* grid = nullptr;
    const SwarmSettings* settings = nullptr;
    alignas(16) float directions[kSwarmDirections][4] = {};
    int32_t resourceIndex = 0;
    void* resourceWords[2] = {};
    SwarmPath* path = nullptr;
    // The members, stride bytes apart.
    void* members = nullptr;
    int32_t memberStride = 0;
    int32_t memberCount = 0;
    Swarm() = default;
    Swarm(const Swarm&) = delete;
    Swarm& operator=(const Swarm&) = delete;
    ~Swarm();
};

SwarmPath* SwarmPath_Create(Swarm* swarm, const SwarmSpline* spline);
void SwarmPath_Build(SwarmPath* path, const SwarmSpline* spline);
void SwarmPath_Clear(SwarmPath* path);
void SwarmSegment_Init(SwarmSegment* segment, SwarmPath* path, const float* p0, const float* p1, const float* p2,
                       const float* p3);
void SwarmSegment_Evaluate(const SwarmSegment* segment, float distance, float* out16);
void SwarmWalker_Step(SwarmWalker* walker, float* out16);
// The 16-bit heading of a horizontal direction, from +z towards +x.
uint16_t Swarm_Heading(float x, float z);
void Swarm_FillDirections(float (*table)[4]);
void Swarm_Init(Swarm* swarm, SwarmOwner* owner, const SwarmSettings* settings);
// Frees the grid and the path.
void Swarm_Release(Swarm* swarm);
void SwarmGrid_Free(SwarmGrid* grid);
// Builds every member's world matrix from its position and heading and hands
// it to the member (the swarm manager's render walk).
void Swarm_DrawMembers(Swarm* swarm);
// The member's world matrix from the forward axis d: rows (d.z, 0, -d.x),
// (0, 1, 0), d and the position.
void Swarm_MemberMatrix(const float* forward, const float* position, float* out16);

// The closed crowd track of a pack handler over a spline.
void PackTrack_Init(LocatorPath* track, const SwarmSpline* spline);
void PackTrack_Build(LocatorPath* track, const SwarmSpline* spline);

// Samples the floor height of every cell of a swarm's grid from the height
// down (the collision world's).
void SwarmGrid_SampleFloor(SwarmGrid* grid, float height);
// The floor sampling of a new grid (the framework's swarm system); tests put
// a recorder here.
extern void (*gSwarmSampleFloor)(SwarmGrid* grid, float height);
