#pragma once

// Flow graphs: boxes joined by parent and child links. A gizmo box names a
// set of gizmos, a condition box combines its inputs, an action box runs
// named actions. These are the objects and the run-time wiring edits.

#include "gameapi/framework/CSList.h"

#include <cstdint>

struct GizmoSys;
struct GizmoHead;
struct WorldInfo;
class GizmoBase;

class FLOWBOX;
class GIZFLOW;
class GizmoListItem;
class GizmoProgress;

class FLOWLINK : public CSListLink<FLOWLINK> {
public:
    virtual ~FLOWLINK() = default;
    FLOWBOX* box = nullptr; // the box at the other end
    uint8_t port = 0;
    uint16_t boxIndex = 0;
};

class FLOWBOXDATA {
public:
    virtual ~FLOWBOXDATA() = default;
};

class FLOWGIZMO : public CSListLink<FLOWGIZMO> {
public:
    FLOWGIZMO() = default;
    FLOWGIZMO(const FLOWGIZMO&) = delete;
    FLOWGIZMO& operator=(const FLOWGIZMO&) = delete;
    virtual ~FLOWGIZMO();
    GizmoHead* gizmo = nullptr;
    char* name = nullptr; // owned, unless the marker value 1
    uint8_t typeIndex = 0;
    // A complex gizmo definition's extracted logic: the part this reference stands for.
    GizmoListItem* part = nullptr;
};

class FLOWGIZMOSET : public FLOWBOXDATA {
public:
    ~FLOWGIZMOSET() override;
    CSListHeader<FLOWGIZMO> gizmos;
};

class FLOWCONDITION_BOX : public FLOWBOXDATA {
public:
    uint8_t kind = 0;
    uint8_t count = 255;
};

// One row of the flow-box action table: a named action, run when its box
// fires, and a hook called once its arguments are read.
using GizmoActionFn = void (*)(GIZFLOW* flow, FLOWBOX* box, char** argv, int32_t argc);
struct GizmoActionRow {
    const char* name; // null ends the table
    GizmoActionFn handler;
    GizmoActionFn parse;
};

class GIZACTION : public FLOWBOXDATA {
public:
    GIZACTION() = default;
    GIZACTION(const GIZACTION&) = delete;
    GIZACTION& operator=(const GIZACTION&) = delete;
    ~GIZACTION() override;
    GIZACTION* next = nullptr;
    char** argv = nullptr;
    int32_t argc = 0;
    const GizmoActionRow* action = nullptr;
};

// Box flag bits.
constexpr uint16_t kFlowPending = 1u << 0;
constexpr uint16_t kFlowOutput = 1u << 1;
constexpr uint16_t kFlowStartInvisible = 1u << 2;
constexpr uint16_t kFlowFinishedInvisible = 1u << 3;
constexpr uint16_t kFlowFinishedDeactive = 1u << 4;
constexpr uint16_t kFlowFinishPending = 1u << 5;
constexpr uint16_t kFlowReverse = 1u << 6;
constexpr uint16_t kFlowRevInvis = 1u << 7;
constexpr uint16_t kFlowReverseArmed = 1u << 8;
constexpr uint16_t kFlowMonitorInputs = 1u << 9;
constexpr uint16_t kFlowIgnoreLoopInputs = 1u << 10;
constexpr uint16_t kFlowHasFired = 1u << 11;
constexpr uint16_t kFlowOutputOnly = 1u << 12;
constexpr uint16_t kFlowInFreePlay = 1u << 13;
constexpr uint16_t kFlowInStory = 1u << 14;
constexpr uint16_t kFlowSharedPayload = 1u << 15;

constexpr uint8_t kFlowBoxGizmo = 0;
constexpr uint8_t kFlowBoxCondition = 1;
constexpr uint8_t kFlowBoxAction = 2;

// Condition kinds; kCondUnset is the kind of a box read without a Type line.
enum : uint8_t { kCondAll = 0, kCondAny = 1, kCondNot = 2, kCondSum = 3, kCondLoop = 4, kCondExactly = 5, kCondUnset = 255 };

class FLOWBOX : public CSListLink<FLOWBOX> {
public:
    FLOWBOX() = default;
    FLOWBOX(const FLOWBOX&) = delete;
    FLOWBOX& operator=(const FLOWBOX&) = delete;
    virtual ~FLOWBOX();

    uint8_t loopPaths = 0;
    uint8_t kind = kFlowBoxGizmo;
    uint8_t aiAssistId = 0;
    uint8_t updateMark = 0;
    uint8_t walkMark = 0;
    uint16_t flags = 0;
    FLOWBOXDATA* payload = nullptr;
    CSListHeader<FLOWLINK> parents;
    CSListHeader<FLOWLINK> children;
    char* name = nullptr; // owned
    float x = 0.0f;
    float y = 0.0f;
    uint16_t compositeFlags = 0;
    uint16_t index = 0;
    uint16_t compositeIndex = 0;
    uint16_t componentCount = 0;
    // Set while the box is being processed: a box is never re-entered from below itself.
    uint8_t processing = 0;
};

class GIZFLOW {
public:
    GIZFLOW() = default;
    GIZFLOW(const GIZFLOW&) = delete;
    GIZFLOW& operator=(const GIZFLOW&) = delete;
    virtual ~GIZFLOW();

    GizmoSys* gizmoSys = nullptr;
    void* owner = nullptr; // the complex gizmo of its own flow; null for a level flow
    CSListHeader<FLOWBOX> boxes;
    uint8_t updateCounter = 0;
    uint8_t loaded = 0;
    uint8_t changed = 0;
    float nextFreeX = 0.0f;
};

// The name of boxes made at run time (spelt as the level files have it).
constexpr const char* kDynamicFlowBoxName = "DyncamicFlowBox";

// A copy on the heap (delete[]); null for null text or without memory.
char* GizmoFlow_CopyText(const char* text);
// Every link's box from its box index; null past the last box.
void GIZFLOW_ResolveLinks(GIZFLOW* flow);

FLOWBOX* GIZFLOW_FindBoxByName(GIZFLOW* flow, const char* name);
FLOWBOX* GIZFLOW_FindBoxForGizmo(GIZFLOW* flow, GizmoHead* gizmo);
bool GIZFLOW_WireGizmos(WorldInfo* level, GizmoBase* source, GizmoBase* target);
bool GIZFLOW_Unlink(GIZFLOW* flow, FLOWBOX* a, FLOWBOX* b);
bool GIZFLOW_UnwireGizmos(GIZFLOW* flow, GizmoBase* a, GizmoBase* b);
void GIZFLOW_RemoveGizmo(GIZFLOW* flow, GizmoBase* gizmo, GizmoHead* other);
void GIZFLOW_PruneUnlinkedBoxes(GIZFLOW* flow);

// The level's flow (null without one).
GIZFLOW* GizmoWorld_LevelFlow(WorldInfo* level);
// The socket type's index (compared with a wire's target; -1 unknown).
extern int32_t gGizmoSocketType;
// The timer, random and special types' indices (-1 unknown).
extern int32_t gGizmoTimerType;
extern int32_t gGizmoRandomType;
extern int32_t gGizmoSpecialType;

// Evaluation.
void GIZFLOW_Update(GIZFLOW* flow);
void GIZFLOW_Reset(GIZFLOW* flow, GizmoProgress* progress, int32_t baseIndex);
void GIZFLOW_SaveProgress(GIZFLOW* flow, GizmoProgress* progress, int32_t baseIndex);
GizmoProgress* GIZFLOW_CreateProgress(WorldInfo* world);
void GIZFLOW_ResetProgress(WorldInfo* world, GizmoProgress* progress);
void GIZFLOW_PrepareActionTargets(GIZFLOW* flow, WorldInfo* world);
void Level_PrepareFlowActionTargets(WorldInfo* world);
void GIZFLOW_RevealBuilderGizmos(WorldInfo* world);
int32_t GIZFLOW_CountLoopPaths(FLOWBOX* root, FLOWBOX* box, int32_t count, uint8_t mark);
void GIZFLOW_ProcessBox(GIZFLOW* flow, FLOWBOX* box, uint8_t counter);
void GIZFLOW_FinishParents(GIZFLOW* flow, FLOWBOX* box);
void GIZFLOW_DeactivateDownstream(GIZFLOW* flow, FLOWBOX* root, FLOWBOX* box, uint8_t mark);
// Whether input i of the box is on (false past its last parent link).
bool GIZFLOW_InputOn(GIZFLOW* flow, FLOWBOX* box, FLOWLINK* link);

// Text: the reader and the writer of the flow file, and the action table.
GIZFLOW* GIZFLOW_Load(WorldInfo* world, GizmoSys* gizmoSys, const char* path, int32_t, int32_t, void* memory,
                      uint32_t memorySize);
int32_t GIZFLOW_WriteText(GIZFLOW* flow, const char* path, void* memory, uint32_t memorySize);
void GIZFLOW_SetActionTable(const GizmoActionRow* table);
const GizmoActionRow* GIZFLOW_FindAction(const char* name);
