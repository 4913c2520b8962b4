#pragma once

// Path controllers: each ties one named edge group of the level's AI
// manager to a target object and a rule, and the level's system opens or
// closes the group every frame by setting and clearing flag masks on its
// edges. The target objects are the game's: it finds and tests them through
// the hooks below.

#include <cstdint>

struct AILevelData;
class EdgeGroup;

// Target kinds.
enum AIPathKind : uint8_t {
    kAIPathSpecial = 0,
    kAIPathCutscene = 1,
    kAIPathBrickPile = 2,
    kAIPathGizmo = 3,
    kAIPathBlowup = 4,
    kAIPathTimer = 5, // the game's one global timer; its raw value must be 0
    kAIPathFlowBox = 6,
    kAIPathMagic = 7,
    kAIPathObstacle = 8,
    kAIPathObject = 9,
    kAIPathGrapple = 10,
    kAIPathDigSpot = 11,
    kAIPathNever = 12,
    kAIPathLift = 13,
};

constexpr int32_t kAIPathMaxFrames = 1024;
constexpr uint8_t kAIPathOptionActive = 0x1; // kind 0: the special must be active
constexpr uint32_t kAIPathOpenState = 0x800;

// The game's side of the targets, installed by the game because the framework
// never links it (any entry may be null: no target, never open, frame 0).
struct AIPathTargetHooks {
    // The target of a kind by name, or null.
    void* (*find)(int32_t kind, const char* name) = nullptr;
    // The kind's own test: for kind 0 whether the special exists and (with
    // option bit 0) is active, for kind 3 the output test (index < 0: none),
    // for the kinds without frames the whole rule.
    int32_t (*test)(int32_t kind, void* target, int16_t index, uint8_t options) = nullptr;
    // The target's current frame and frame count (kinds 0, 1, 3 and 5).
    float (*frame)(int32_t kind, void* target) = nullptr;
    float (*frameCount)(int32_t kind, void* target) = nullptr;
};
extern AIPathTargetHooks gAIPathTargetHooks;

// One bit per frame of the target, at most 1024.
struct AIFrameMask {
    uint32_t words[kAIPathMaxFrames / 32];
    bool Test(int32_t bit) const { return bit >= 0 && bit < kAIPathMaxFrames && (words[bit >> 5] >> (bit & 31)) & 1; }
    void Set(int32_t bit)
    {
        if (bit >= 0 && bit < kAIPathMaxFrames)
            words[bit >> 5] |= 1u << (bit & 31);
    }
};

class AIPathController {
public:
    AIPathController() = default;
    AIPathController(const AIPathController&) = delete;
    AIPathController& operator=(const AIPathController&) = delete;
    // Destroys the frame mask.
    virtual ~AIPathController();

    bool IsOpen() const { return (state & kAIPathOpenState) != 0; }

    EdgeGroup* edgeGroup = nullptr;
    void* target = nullptr;     // null for kind 5 (its raw value is 0) and kind 12
    AIFrameMask* frameMask = nullptr;
    int16_t index = -1;
    uint32_t openMask = 0;      // set while open, cleared while closed
    uint32_t closedMask = 0;    // set while closed, cleared while open
    uint8_t kind = 0;
    uint8_t options = 0;
    uint32_t state = 0;         // kAIPathOpenState while open
    float range = 0.0f;         // kind 12: the horizontal range a script gave
};

class AIPathControlSys {
public:
    struct Node {
        Node* next;
        Node* prev;
        AIPathController* controller;
    };
    AIPathControlSys() = default;
    AIPathControlSys(const AIPathControlSys&) = delete;
    AIPathControlSys& operator=(const AIPathControlSys&) = delete;
    // Deletes every controller.
    virtual ~AIPathControlSys();

    Node* head = nullptr;
    Node* tail = nullptr;
    int32_t count = 0;
    // The party's follow state: in mode 1 with following on, the party follows its
    // leader at the follow distance.
    int32_t followMode = 0;
    uint8_t following = 0;
    float followDistance = 0.0f;
};

// A new empty system.
AIPathControlSys* AIPathControlSys_Create();
// The controller, linked into the system, or null (no system, AI data,
// edge group name, edge group or target; kind 5 with a raw value other than 0).
AIPathController* AIPathController_Create(AIPathControlSys* system, AILevelData* data, uint32_t reserved1,
                                          uint32_t reserved2, const char* edgeGroupName, int32_t kind,
                                          const char* targetName, int32_t rawValue, int32_t index, void* target);
// Marks frames first..last (from 1; -1 is the last frame, -2 the one before)
// as open, making the mask on first use.
void AIPathController_SetFrameRange(AIPathController* controller, int32_t first, int32_t last);
// Whether the controller's rule holds now.
bool AIPathController_Decide(const AIPathController* controller);
// Re-decides every controller and switches its edge group's flags.
void AIPathControlSys_Update(AIPathControlSys* system);
// Deletes every controller and empties the list.
void AIPathControlSys_Clear(AIPathControlSys* system);
// Deletes the system when there is one.
void AIPathControlSys_Delete(AIPathControlSys* system);
// 1 while the system follows the leader (mode 1 with following on), else 0 (also without a system).
int32_t AIPathControlSys_IsFollowing(const AIPathControlSys* system);
// A controller whose edge group is being deleted keeps switching nothing.
void AIPathControl_ForgetEdgeGroup(const EdgeGroup* group);
