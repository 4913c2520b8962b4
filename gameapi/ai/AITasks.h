#pragma once

// The concrete tasks a brain runs: standing orders (follow, wander, follow
// the group), the path tasks that ask for a route and walk it, the task that
// brings an off-graph brain back, and the wrapper that reports a script's
// order. Each carries its type id so that an order given twice is seen.

#include "gameapi/ai/Brain.h"

class ConvexNode;
class AIConvexLocator;

class Task_GeneratePath : public AITask {
public:
    Task_GeneratePath() : AITask(kTaskGeneratePath) {}
    uint32_t Update(Brain* brain, const float* frameTime) override;
};

class Task_Traverse : public AITask {
public:
    Task_Traverse() : AITask(kTaskTraverse) {}
    uint32_t Update(Brain* brain, const float* frameTime) override;
    // Aims an off-graph brain at the nearest node.
    void ReenterGraph(Brain* brain);
    uint32_t passThrough = 0;
};

class Task_ReturnToGraph : public AITask {
public:
    Task_ReturnToGraph() : AITask(kTaskReturnToGraph) {}
    uint32_t Update(Brain* brain, const float* frameTime) override;
};

// A never-ending cycle: ask for the route, walk it, again.
class Task_Follow : public AITask {
public:
    Task_Follow() : AITask(kTaskFollow) {}
    void Start() override;
    uint32_t Update(Brain* brain, const float* frameTime) override;
    uint32_t word = 0;
    uint32_t words[2] = {};
};

class Task_Wander : public AITask {
public:
    Task_Wander() : AITask(kTaskWander) {}
    uint32_t Update(Brain* brain, const float* frameTime) override;
    float heading[4] = {};
    float wander[4] = {};
    float displacement[4] = {};
    float lookAhead = 0.8f;
    float jitter = 0.2f;
    uint32_t modeFlags = 0x80; // low 7 bits a mode, bit 7 keep away
    uint32_t speedLevel = 4;
};

class Task_ScriptWrapper : public AITask {
public:
    explicit Task_ScriptWrapper(uint32_t* resultWord = nullptr) : AITask(kTaskScriptWrapper), result(resultWord) {}
    uint32_t Update(Brain* brain, const float* frameTime) override;
    uint32_t* result;
};

// Arrival modes of a path-to-location task.
enum PathArrivalMode : uint32_t { kArriveBodyAndRadius = 0, kArriveRadius = 1, kArriveExact = 2, kArriveAndFace = 3 };

class Task_PathToLocation : public AITask {
public:
    Task_PathToLocation(uint32_t t = 0) : AITask(t) {}
    void Start() override;
    uint32_t Update(Brain* brain, const float* frameTime) override;
    float target[4] = {0, 0, 0, 1};
    float radius = 0.1f;
    uint32_t arrival = kArriveBodyAndRadius;
    ConvexNode* node = nullptr;
    uint32_t speedLevel = 3;
    float yaw = 0.0f; // radians, for the facing arrival

protected:
    uint32_t Arrive(Brain* brain, const float* frameTime);
    bool setUp = false;
};

class Task_PathToLocator : public Task_PathToLocation {
public:
    explicit Task_PathToLocator(AIConvexLocator* l = nullptr) : Task_PathToLocation(kTaskPathToLocator), locator(l) {}
    void Start() override;
    uint32_t Update(Brain* brain, const float* frameTime) override;
    AIConvexLocator* locator;
};

class Task_FollowGroup : public Task_PathToLocation {
public:
    Task_FollowGroup() : Task_PathToLocation(kTaskFollowGroup) {}
    uint32_t Update(Brain* brain, const float* frameTime) override;
};

// The probe of a wander's look-ahead against the walls of the graph: true
// when p + a leaves the walkable area; the wall's normal (towards p) and the
// fraction along a where it is met.
bool Graph_ProbeWall(ConvexNode* start, const float* p, const float* a, float* normal, float* fraction,
                     uint32_t zoneMask);
// The parametric segment test in the ground plane: '1' a proper crossing,
// 'v' an end on the other segment, 'e' collinear overlap, '?' touching
// otherwise, 0 none.
char Seg_IntersectCode(const float* a, const float* b, const float* c, const float* d, float* onAB, float* onCD);

// The goal clamp length of path generation (fixed by the first brain);
// tests give it back.
void Task_ResetGoalClamp();
