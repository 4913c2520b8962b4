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

    // Targets from the special's animation: count = frame count & 7, target k at time k + 1.
    void ComputeTargets();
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
    void Update(WorldInfo* level, float frameTime) override;
    // The ghost: the block's special at the placement, faded to the colour's top byte.
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t colour, int32_t, int32_t) override;
    // The AI graph: each block's dynamic node is a movable object; its area gets links around the block.
    void OnGraphEvent103(uint32_t graph) override;
    void OnGraphBuilt(uint32_t graph) override;

    int32_t blockCount = 0;
};

// The level's collision ground under a point (probe size, every layer): its height from the untagged
// ground, its surface, and the collision material of the tagged layer over it; false when nothing is hit.
bool GizmoPushblock_ProbeGround(const float* point, float size, float* height, int32_t* surface, uint8_t* material);
// The engine object a block is known by: its special's body (-1 without one).
int32_t GizmoPushblock_EngineObject(KuboSpecial* special);
// The special's animation frame count (0 without one) and the translation its tracks add at a time (false
// without an animation): the object's own animation, else the keys of the scene's locator its special follows.
float GizmoPushblock_AnimFrameCount(KuboSpecial* special);
bool GizmoPushblock_AnimTranslation(KuboSpecial* special, float time, float* out);
// The special at a placement, turned by the three angles, faded to the alpha.
void GizmoPushblock_DrawGhost(KuboSpecial* special, const float* position, uint16_t ax, uint16_t ay, uint16_t az,
                              float alpha);
// The special's world translation, written to move it; null without a scene object.
float* GizmoPushblock_Translation(KuboSpecial* special);
// Keeps the special at its current rotation at the position, as its placement.
void GizmoPushblock_Place(KuboSpecial* special, const float* position);
// The special's matrix set back (its body placed where the block stands), its animation one frame on and its
// body woken.
void GizmoPushblock_AdvanceAnimation(KuboSpecial* special);
// The engine special's box relative to the special's position; false without one. Its bounding
// sphere's radius (0 without a scene object).
bool GizmoPushblock_SpecialBounds(KuboSpecial* special, float* min, float* max);
float GizmoPushblock_SphereRadius(KuboSpecial* special);
// An instance of the level's special at the position, turned by the y angle, for the owner, its animation
// playing; null without the level's specials.
KuboSpecial* GizmoPushblock_InstanceSpecial(WorldInfo* level, KuboSpecial* special, const float* position,
                                            uint16_t angleY, int32_t owner);
extern int32_t gGizmoPushblockType;

// The ground from the level's tables: whether a collision material is push ground, and whether a
// surface is slippery (its friction given for every surface in range).
bool GizmoPushblock_IsPushMaterial(uint8_t material);
bool GizmoPushblock_SlipperySurface(int32_t surface, float* friction);
// The game clock the push rumble pulses by, and the push loop at the block (at a volume above 0).
float GizmoPushblock_Clock();
void GizmoPushblock_PlayLoop(int32_t sound, const float* position, float volume, uint32_t* handle);

void PushBlocks_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoPushblockManager* GizmoPushblock_GetManager(WorldInfo* level);
// Every active and visible bit set, locked bits and completion bytes cleared.
void GizmoPushblock_ResetProgress(WorldInfo* level, GizmoProgress* progress);

// Flag 2 on every block's special.
void GizmoPushblock_MarkSpecials(GizmoPushblockManager* manager);

// The character's "Push" action asks each frame; 1 when it pushes a block now.
int32_t GizmoPushblock_TryPush(WorldInfo* level, CharacterInstance* character);
// The block the character may push (squared horizontal distance below the limit), or null.
GizmoPushblock* GizmoPushblock_FindPushable(GizmoPushblockManager* manager, WorldInfo* level,
                                            CharacterInstance* character, float limitSquared);
// Level start: targets of instanced blocks, resets, offsets, corner probes, blocks lowered to the ground.
void GizmoPushblock_InitLevel(GizmoPushblockManager* manager, WorldInfo* level);
// The first other block whose box overlaps this one's; null when none.
GizmoPushblock* GizmoPushblock_FindCollision(GizmoPushblockManager* manager, GizmoPushblock* block);
// The facing angle's push axis: 0 +z, 1 +x, 2 -z, 3 -x; -1 off every axis by more than the tolerance.
int32_t GizmoPushblock_PushDirection(uint16_t facing);
// Whether every bottom corner stands on push ground, and the corner test on four probed materials.
bool GizmoPushblock_CornersOnPush(const uint8_t* materials);
// The push axis a character's velocity chooses: true for x (|vx| > |vz|), false for z.
inline bool GizmoPushblock_PushAlongX(float vx, float vz) { return (vx < 0 ? -vx : vx) > (vz < 0 ? -vz : vz); }
