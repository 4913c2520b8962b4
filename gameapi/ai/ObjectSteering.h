#pragma once

// Steering round obstacles: the bodies near a brain's way become arcs of
// heading angles seen from the brain, widened by its body radius; arcs close
// together form clusters sorted by angle; the steering bends the brain's
// desired direction towards the nearer edge of the cluster across its
// heading, keeps a side for a while and agrees on one with a character that
// avoids it in turn. One store serves every brain, one brain at a time.

#include <cstdint>

class AIManager;
class Brain;
class Entity;
struct KineScene;

constexpr int32_t kObstacleListSize = 64;
constexpr int32_t kObstacleClusters = 16;
constexpr int32_t kClusterEntries = 64;

enum ObstacleKind : uint8_t { kObstaclePlain = 1, kObstacleSpecial = 4, kObstacleCharacter = 7 };

struct ObstacleEntry {
    Entity* body;
    float radius;
    float cornerA[4];
    float cornerB[4];
    float start;
    float end;
};

struct ObstacleCluster {
    ObstacleEntry entries[kClusterEntries];
    int32_t count;
    int32_t widest;
    uint8_t encircles;
    float startPoint[4];
    float endPoint[4];
    uint8_t blocking;
};

struct ObstacleListEntry {
    Entity* body;
    uint8_t kind;
};

struct ObstacleStore {
    float boxCentre[4];
    float boxHalf[4];
    ObstacleListEntry list[kObstacleListSize];
    int32_t count;
    ObstacleCluster clusters[kObstacleClusters];
};
// The one store; main thread only.
extern ObstacleStore gObstacleStore;
// Empties every cluster, counter and the obstacle list.
void ObstacleStore_Clear();

enum AvoidSide : uint32_t { kSideNone = 0, kSideEnd = 1, kSideStart = 2, kSideBlocked = 3 };

class ObjectSteering {
public:
    explicit ObjectSteering(Brain* owner = nullptr);
    ObjectSteering(const ObjectSteering&) = delete;
    ObjectSteering& operator=(const ObjectSteering&) = delete;
    // Clears the shared store.
    virtual ~ObjectSteering();

    AIManager* manager = nullptr;
    KineScene* scene = nullptr;
    Brain* brain = nullptr;
    uint32_t side = kSideNone;
    float timeOnSide = 0.0f;
    float freeTime = 0.0f;
    float countdown = 0.0f;
    uint8_t switchCount = 0;
    Entity* obstacleBody = nullptr;
};

// atan2(x, z): 0 along +z, pi/2 along +x.
float HeadingAngle(float x, float z);

// The oriented box of a body (row-vector matrix, translation in row 3).
void ObjectSteering_ObstacleBox(Entity* body, float* matrix, float* halfExtents);
// The two box corners that bound the box as seen from the viewpoint; the
// angles (radians) when asked.
void ObjectSteering_BoxSilhouette(const float* matrix, const float* half, const float* viewpoint, float* cornerA,
                                  float* cornerB, float* angleA, float* angleB);
void ObjectSteering_EntryArc(ObstacleEntry* entry, const float* viewpoint);
// The query box round the brain and its way ahead.
void ObjectSteering_BuildQueryBox(ObjectSteering* steering);
// The bodies in the box worth steering round (at most 64).
void ObjectSteering_GatherObstacles(ObjectSteering* steering);
void ObjectSteering_BuildClusters(ObjectSteering* steering);
// Marks the clusters that leave no gap round the brain, rotates wrapped
// ones to start after their gap and places the edge points.
void ObjectSteering_FinishClusters(ObjectSteering* steering);
void ObjectSteering_Steer(ObjectSteering* steering, float frameTime);
// One obstacle pass (skipped while the countdown runs).
void ObjectSteering_Update(ObjectSteering* steering, const float* frameTime);

inline void ObjectSteering_BuildQueryVolume(ObjectSteering* s) { ObjectSteering_BuildQueryBox(s); }
inline void ObjectSteering_CollectObstacles(ObjectSteering* s) { ObjectSteering_GatherObstacles(s); }
inline void ObjectSteering_BuildObstacleGroups(ObjectSteering* s) { ObjectSteering_BuildClusters(s); }
inline void ObjectSteering_PrepareObstacleGroups(ObjectSteering* s) { ObjectSteering_FinishClusters(s); }
inline void ObjectSteering_ChooseDirection(ObjectSteering* s, float dt) { ObjectSteering_Steer(s, dt); }
