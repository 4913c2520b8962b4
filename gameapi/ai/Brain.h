#pragma once

// The brain of an AI-driven character: its placement, the point it heads for,
// the direction and speed level it asks the locomotion for, its behaviour,
// route, obstacle steering, group and its tree of tasks. Tasks are small state
// machines run one after another from the brain's root task; every concrete
// task record comes from one shared pool of per-size free lists.

#include "gameapi/framework/CSList.h"

#include <cstddef>
#include <cstdint>
#include <new>

class AIBehaviour;
class AIManager;
class AStarItem;
class Entity;
struct AISystem;
class AIRoute;
class ConvexNode;
class Brain;
class ObjectSteering;
struct AIGroup;
struct AICreature;

enum AITaskState : uint32_t {
    kTaskNotStarted = 0,
    kTaskRunning = 1,
    kTaskDone = 2,
    kTaskFailed = 3,
};

enum AITaskType : uint32_t {
    kTaskManager = 1,
    kTaskFollow = 2,
    kTaskPathToLocator = 3,
    kTaskGeneratePath = 4,
    kTaskReturnToGraph = 5,
    kTaskTraverse = 6,
    kTaskWander = 7,
    kTaskScriptWrapper = 8,
    kTaskFollowGroup = 10,
};

// The shared task pool: blocks of a size come from that size's free list, or
// are carved from the pool when the list is empty. Made on first use.
void TaskPool_Init();
void* TaskPool_Alloc(size_t size);
void TaskPool_Free(void* block, size_t size);
// Blocks carved from the pool so far (freed ones stay carved).
uint64_t TaskPool_CarvedCount();
// The AI object pool under its service name: tasks and route points come
// from it and go back to it.
inline void AIPool_Init() { TaskPool_Init(); }

class AITask;

// The sub-task queue of a task: only the head runs.
struct TaskList {
    AITask* head = nullptr;
    AITask* tail = nullptr;
    int32_t count = 0;
};

class AITask {
public:
    AITask() = default;
    explicit AITask(uint32_t t) : type(t) {}
    AITask(const AITask&) = delete;
    AITask& operator=(const AITask&) = delete;
    // A running task drops its sub-tasks (without their Stop) as it goes.
    virtual ~AITask();
    virtual void AddSubTask(AITask* task, int32_t atFront);
    // Unlinks and deletes the task when it is a sub-task; else nothing.
    virtual void RemoveSubTask(AITask* task);
    virtual void ClearSubTasks();
    virtual void Start();
    virtual void Stop();
    // Runs the sub-task queue; returns an AITaskState.
    virtual uint32_t Update(Brain* brain, const float* frameTime);
    // Pool storage: every concrete task comes from the task pool.
    static void* operator new(size_t size) noexcept { return TaskPool_Alloc(size); }
    static void operator delete(void* block, size_t size) { TaskPool_Free(block, size); }

    AITask* next = nullptr;
    AITask* prev = nullptr;
    TaskList subTasks;
    uint32_t state = kTaskNotStarted;
    uint32_t type = 0;

protected:
    uint32_t RunSubTasks(Brain* brain, const float* frameTime) { return AITask::Update(brain, frameTime); }
};

// The root task embedded in a brain: never stopped by Stop.
class Task_Manager : public AITask {
public:
    Task_Manager() : AITask(kTaskManager) { state = kTaskRunning; }
    void Stop() override {}
};

// Bits of the brain's status flags.
constexpr uint32_t kBrainSpecialMove = 0x1;
constexpr uint32_t kBrainOnGround = 0x2;
constexpr uint32_t kBrainControlAvailable = 0x8;
constexpr uint32_t kBrainHolding = 0x10;        // held at a route point / route driven outside
constexpr uint32_t kBrainOwnControl = 0x20;     // the character's own code has control
constexpr uint32_t kBrainWaitingClosed = 0x80;
constexpr uint32_t kBrainStuck = 0x100;         // waited more than 6 s at a closed edge
constexpr uint32_t kBrainOffRouteNode = 0x200;

// Bits of the brain flags.
constexpr uint32_t kBrainActive = 0x1;
constexpr uint32_t kBrainObstacleSteering = 0x2;
constexpr uint32_t kBrainLowObstacles = 0x4;
constexpr uint32_t kBrainAvoidCharacters = 0x8;
constexpr uint32_t kBrain3D = 0x10;
constexpr uint32_t kBrainWalker = 0x20;
constexpr uint32_t kBrainDefaultFlags = 14;

// Status timers.
enum BrainTimer { kTimerSpare = 0, kTimerOffGraph = 1, kTimerClosedEdge = 2, kTimerRoute = 3, kTimerThink = 4 };

class Brain : public CSListLink<Brain> {
public:
    explicit Brain(AICreature* owner);
    Brain(const Brain&) = delete;
    Brain& operator=(const Brain&) = delete;
    virtual ~Brain();

    void GetMatrix(float* out) const;
    void SetMatrix(const float* in);
    void GetPosition(float* out) const;
    void SetPosition(const float* in);
    const float* Position() const { return matrix + 12; }
    const char* GetClassName() const { return "Brain"; }
    void SetUserWord(int32_t word) { userWord = word; }
    int32_t GetUserWord() const { return userWord; }
    // The manager of the brain list the brain is registered in, or null.
    AIManager* Manager() const { return manager; }

    // Status part.
    uint32_t status = 0;
    float statusWeight = 0.5f; // also the brain's height
    float timers[5] = {};
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float moveTarget[4] = {0, 0, 0, 0};
    float arrivalRadius = 0.25f;
    float bodyRadius = 0.05f;
    float thirdSize = 0.4f;
    uint32_t allowedEdgeFlags = 0;
    uint32_t zoneMask = 1;
    uint8_t spareByte = 0;
    float previousTarget[4] = {};
    float previousRadius = 0.0f;
    float desired[4] = {0, 0, 0, 1};
    uint32_t speedLevel = 1;
    uint32_t previousSpeedLevel = 1;
    AIBehaviour* behaviour = nullptr;
    AIRoute* route = nullptr;
    ObjectSteering* steering = nullptr;
    void* spareBlock = nullptr;
    ConvexNode* currentNode = nullptr;
    ConvexNode* targetNode = nullptr;
    ConvexNode* previousTargetNode = nullptr;
    AIGroup* group = nullptr;
    Task_Manager root;
    uint32_t flags = kBrainDefaultFlags;
    int32_t userWord = -1;
    CSListHeader<Brain>* brainList = nullptr;
    AICreature* owner = nullptr;
    // The per-frame update's own inputs.
    float currentSpeed = 0.0f;
    float probeRaise = 0.0f;
    float extraProbeDepth = 0.0f;
    int8_t graphId = -1;
    AIManager* manager = nullptr;
};

// Status flags 0, weight 0.5, timers 0.
void Brain_ResetStatus(Brain* brain);
// Makes the brain; null on allocation failure.
Brain* Brain_Create(AICreature* owner);
void Brain_Reset(Brain* brain);
void Brain_ResetList(CSListHeader<Brain>* list);
void Brain_Deactivate(Brain* brain);
void Brain_DeactivateList(CSListHeader<Brain>* list);
// Appends the brain to the manager's brain list and marks it active.
void Brain_Register(Brain* brain, AIManager* manager);
void Brain_Unregister(Brain* brain, AIManager* manager);
// The same for a character's brain; nothing for a character without one.
void Character_UnregisterBrain(AICreature* character, AIManager* manager);
// The speed level from the squared distance and radius (the brain's own when
// null), with hysteresis on the previous level.
void Brain_UpdateSpeedLevel(Brain* brain, const float* distanceSquared, const float* radius);
inline void Brain_ChooseMovementMode(Brain* brain, const float* d2, const float* r) { Brain_UpdateSpeedLevel(brain, d2, r); }
// Takes the brain out of its group: a leaving leader hands over to the
// oldest remaining member.
void Brain_LeaveGroup(Brain* brain);
// Joins the group (leaving the old one); leader when it is the only member.
void Brain_JoinGroup(Brain* brain, AIGroup* group);
// The brain of a group member (null when it has none).
Brain* AIGroup_MemberBrain(const AIGroup* group, int32_t index);

// Behaviours (AIBehaviour.h): replaces the brain's behaviour by kind.
void Brain_SetBehaviour(AIManager* manager, AIBehaviour** field, const uint32_t* kind);
// A standing order by mode (0 to 7).
void Brain_SetMode(Brain* brain, const uint32_t* mode);
void Brain_FollowGroupFormation(Brain* brain);

// The game's hooks into the brains, installed by the game because the
// framework never links it (each may be null: the neutral answer).
struct AIBrainHooks {
    // The game drives the crossing of the route's link this frame (its link-control hook).
    int32_t (*hold)(AIManager* manager, AICreature* owner) = nullptr;
    int32_t (*specialMovement)(AICreature* owner) = nullptr;
    // Non-zero and *height written when the game knows the height.
    int32_t (*height)(AICreature* owner, float* height) = nullptr;
    // External control: taken (for the on-ground bit) and available.
    int32_t (*controlTaken)(AICreature* owner, int32_t onGround) = nullptr;
    int32_t (*controlFree)(AICreature* owner) = nullptr;
    // Takes the character over a low obstacle.
    void (*lowObstacle)(AICreature* owner) = nullptr;
    // The character a physics body belongs to.
    AICreature* (*bodyOwner)(Entity* body) = nullptr;
    // Whether self steers round other.
    int32_t (*avoidCharacter)(AICreature* self, AICreature* other) = nullptr;
    // The character a special object's body belongs to.
    AICreature* (*specialOwner)(Entity* body) = nullptr;
};
extern AIBrainHooks gAIBrainHooks;
