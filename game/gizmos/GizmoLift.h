#pragma once

// Lifts: a platform riding up and down a fixed height above its level
// position, on a base, with a strut below the platform moving with it. The
// three pieces are the lift's own instances of level specials; the lift moves
// them and draws nothing itself. It cycles by itself while on, or in hold mode
// rises while on and comes down when switched off.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"
#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

class KuboSpecial;

constexpr float kLiftStep = 0.09144f;
constexpr int32_t kLiftParts = 3;
constexpr int32_t kLiftStrutPieces = 4;
constexpr uint8_t kLiftHoldMode = 2;

struct LiftPart {
    const char* sceneName;
    float verticalOffset;
};
// Platform "lift", base "liftbase", strut "liftstrut".
extern const LiftPart kLiftPartTable[kLiftParts];

enum LiftState : uint8_t { kLiftBottom = 0, kLiftRising = 1, kLiftTop = 2, kLiftLowering = 3 };

class GizmoLift : public GizmoBase {
public:
    ~GizmoLift() override;
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetVisible(int32_t on) override;
    void SetInstanceByte(uint8_t value, int32_t keepHigher) override;
    void SetCollisionLayer(int32_t value) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void LoadExtraData(WorldInfo* level, int32_t version) override;
    void SaveExtraData(WorldInfo* level) override;
    void OnPlacementChanged() override;
    int32_t GetNumProperties() override { return 1; }
    int32_t GetActiveProperty() override { return 0; }
    bool GetPropertyPosition(int32_t index, float* out) override;
    const char* GetPropertyName(int32_t index) override;
    float GetProperty(int32_t index) override;
    void SetProperty(int32_t index, float value) override;
    bool StepProperty(int32_t index, float direction) override;
    KuboSpecial* GetSpecial() override { return parts[0]; }

    // Without the query: active := !value, 1. With it: 1 when the value would change the active bit.
    uint32_t SetDisabled(int32_t value, int32_t query);
    // Up to at most 16, down to no less than 4.
    bool Step(bool up, bool down);
    // Drag up or down steps the height; true when it changed.
    bool DragProperty(const float* delta) override;
    bool HoldMode() const { return socketState == kLiftHoldMode; }
    // One frame of the state machine; the parts move when the offset changed.
    void Advance(float dt);

    KuboSpecial* parts[kLiftParts] = {};
    uint8_t height = 0;
    float offset = 0.0f;
    float timer = 0.0f;
    float duration = 0.0f;
    uint8_t state = kLiftBottom;
    uint16_t moveSound[2] = {};
    // The height a descent starts from: the full travel, or the offset a hold-mode lift was switched off at.
    float descentFrom = 0.0f;
};

class GizmoLiftManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo*, float) override {}
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 4; }
    void OnGraphBuilt(uint32_t graph) override;
    void OnGraphEvent103(uint32_t graph) override;
    void OnGizmoDeleted(GizmoBase*) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;

    RyHSpecial partHandles[kLiftParts] = {};
    // 1, 2, 4 and 8 units; the builder preview's strut column.
    KuboSpecial* strutPieces[kLiftStrutPieces] = {};
};

constexpr int32_t kLiftSoundStart = 0x108;
constexpr int32_t kLiftSoundMove = 0x109;
constexpr int32_t kLiftSoundStop = 0x10A;

// -1 until registration.
extern int32_t GizmoLift_TypeId;

void GizmoLift_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
// The type table's name for the same routine.
void Lift_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoLift_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
void GizmoLift_PlaceParts(GizmoLift* lift);
// The builder preview; 1.
uint32_t GizmoLiftManager_DrawAt(GizmoLiftManager* manager, GizmoBase* gizmo, const float* position, uint16_t angleX,
                                 uint16_t angleY, uint16_t angleZ, float scale, uint32_t colour, int32_t partsOnly,
                                 float heightOverride);
