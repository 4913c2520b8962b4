#pragma once

// Push blocks: a scene special a character shoves across push ground. Its
// own keyframe animation gives up to seven target points; a block that
// reaches one reports it complete through its outputs. Up to two attached
// specials travel with it.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

class KuboSpecial;
struct CharacterInstance;

// Run-time state bits.
constexpr uint32_t kPushPushed = 0x1;
constexpr uint32_t kPushPushedLast = 0x2;
constexpr uint32_t kPushCarried = 0x4;
constexpr uint32_t kPushFalling = 0x8;
constexpr uint32_t kPushFallingLast = 0x10;
constexpr uint32_t kPushSliding = 0x20;
constexpr uint32_t kPushFinished = 0x40;
constexpr uint32_t kPushIntoTarget = 0x80;
constexpr uint32_t kPushUnsafe = 0x100;
constexpr uint32_t kPushLanded = 0x200;
constexpr uint32_t kPushSettled = 0x400;
constexpr uint32_t kPushLocked = 0x800;
constexpr uint32_t kPushTargetShift = 12; // 3 bits: the current target
constexpr uint32_t kPushTargetMask = 0x7000;
// Stored options.
constexpr uint32_t kPushLockZ = 0x10000;
constexpr uint32_t kPushLockX = 0x20000;
constexpr uint32_t kPushNoNegative = 0x40000;
constexpr uint32_t kPushNoPositive = 0x80000;
constexpr uint32_t kPushStayPut = 0x100000;
constexpr uint32_t kPushOptionB = 0x200000;
constexpr uint32_t kPushRepeatable = 0x400000;
constexpr uint32_t kPushKeepCompletion = 0x800000;
constexpr uint32_t kPushReverseAttached = 0x1000000;
constexpr uint32_t kPushAlwaysAnimateAttached = 0x2000000;
constexpr uint32_t kPushNoAttachedControl = 0x4000000;
// Attached-animation options.
constexpr uint8_t kPushAnimateWhileComplete = 0x1;
constexpr uint8_t kPushAnimateWhilePushed = 0x2;

constexpr int32_t kPushMaxTargets = 8;
constexpr int32_t kPushMaxAttached = 2;

class GizmoPushblock : public GizmoBase {
public:
    ~GizmoPushblock() override;
    int32_t GetNumOutputs() override { return outputCount; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void OnPlacementChanged() override;
    KuboSpecial* GetSpecial() override { return special; }

    int32_t CurrentTarget() const { return static_cast<int32_t>((state & kPushTargetMask) >> kPushTargetShift); }

    KuboSpecial* special = nullptr;
    CharacterInstance* pushingCharacter = nullptr;
    int32_t engineObject = -1;
    float snapRadius = 0.1f;
    char specialName[32] = {};
    float fallHeight = 0.0f;
    float groundHeight = 0.0f;
    float slideTimer = 0.0f;
    float landingHeight = 0.0f;
    uint8_t cornerMaterials[4] = {};
    uint8_t safeCornerMaterials[4] = {};
    int8_t cornerSurfaces[4] = {};
    float targets[kPushMaxTargets][3] = {};
    float* placement = nullptr; // the special's translation (a fixed zero vector without one)
    float animSpeed = 1.0f;
    KuboSpecial* attached[kPushMaxAttached] = {};
    float attachedOffsets[kPushMaxAttached][3] = {};
    float attachedSlideStarts[kPushMaxAttached][3] = {};
    float velocity[3] = {};
    float wantedVelocity[3] = {};
    float anchor[3] = {};
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    uint32_t pushSound = 0;
    uint32_t state = 0;
    int32_t targetCount = 0;
    int32_t outputCount = 0;
    uint8_t attachedCount = 0;
    uint8_t completion = 0;
    uint8_t attachedOptions = kPushAnimateWhilePushed;
};

class GizmoPushblockManager : public GizmoManager {
public:
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 10; }
    void EndLoad(WorldInfo* level) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;

    int32_t blockCount = 0;
};

// What push blocks need of the scene specials, the AI and the obstacles;
// their owners install them. A missing hook answers as an absent neighbour.
struct GizmoPushblockHooks {
    const char* (*specialName)(KuboSpecial* special);
    int32_t (*engineObject)(KuboSpecial* special); // -1 without one
    // The special's world translation, written to move it; null when unknown.
    float* (*translation)(KuboSpecial* special);
    // Bounds relative to the special's position; false without any.
    bool (*bounds)(KuboSpecial* special, float* min, float* max);
    void (*setVisible)(KuboSpecial* special, int32_t on);
    // The special's animation: frame count (0 without one) and its translation at a time.
    float (*animFrameCount)(KuboSpecial* special);
    bool (*animTranslation)(KuboSpecial* special, float time, float* out);
    // Keeps the special at its current rotation at the position, as its placement.
    void (*place)(KuboSpecial* special, const float* position);
    // Marks the level's special-table entry holding the special (flag 0x10000).
    void (*markSpecialEntry)(WorldInfo* level, KuboSpecial* special);
    // An instance of the special at the position, turned by the y angle, for the owner.
    KuboSpecial* (*instanceSpecial)(WorldInfo* level, KuboSpecial* special, const float* position, uint16_t angleY,
                                    int32_t owner);
    void (*releaseSpecial)(KuboSpecial* special);
    // The AI: navigation edges tied to the block opened or closed, and the object group's present bit.
    void (*setEdgesOpen)(GizmoPushblock* block, int32_t open);
    void (*setGroupPresent)(int32_t engineObject, int32_t present);
    // The obstacle table's push-block marker.
    void (*clearObstacleMarker)(WorldInfo* level);
};
extern GizmoPushblockHooks gGizmoPushblock;
extern int32_t gGizmoPushblockType;

void PushBlocks_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoPushblockManager* GizmoPushblock_GetManager(WorldInfo* level);
// Every active and visible bit set, locked bits and completion bytes cleared.
void GizmoPushblock_ResetProgress(WorldInfo* level, GizmoProgress* progress);
