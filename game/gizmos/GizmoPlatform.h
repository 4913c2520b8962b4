#pragma once

// Platforms: a column of stock brick pieces at a level position, crowned by
// a top special cloned for each platform so that the top collides, hides,
// keeps its matrix in the special progress and serves the AI as a moving
// platform. One output, "Active"; one property, "Height".

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"
#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

// One column step in world units.
constexpr float kPlatformStep = 0.09144f;
constexpr int32_t kPlatformPieces = 5;
constexpr uint8_t kPlatformMaxStepHeight = 16;

struct PlatformPiece {
    const char* modelName;
    int32_t steps;
};
// "platformtop", then the column pieces of 1, 2, 4 and 8 steps.
extern const PlatformPiece kPlatformPieceTable[kPlatformPieces];

class GizmoPlatform : public GizmoBase {
public:
    ~GizmoPlatform() override;
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetVisible(int32_t on) override;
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
    KuboSpecial* GetSpecial() override { return special; }

    // Up raises to at most 16, down lowers to no less than 1.
    bool Step(bool up, bool down);
    // The top special at the base position raised by the height, turned about y only.
    void PlaceTop();

    KuboSpecial* special = nullptr;
    uint8_t height = 0;
};

class GizmoPlatformManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 4; }
    void LevelStarted(int32_t arg) override;
    // The AI graph's two passes: the top's edges as a moving platform, then its node joins the
    // platform node group.
    void OnGraphBuilt(uint32_t graph) override;
    void OnGraphEvent103(uint32_t graph) override;
    void OnGizmoDeleted(GizmoBase*) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;

    // Sets the save-matrix flag of every top special (once the level is set up).
    void MarkTopsSaveMatrix();

    RyHSpecial pieces[kPlatformPieces] = {};
};

// -1 until registration.
extern int32_t GizmoPlatform_TypeId;

void Platform_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoPlatform_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
// The column (and with drawTop the top model) at a placement; a height override above 0 replaces the height.
// The builder's and templates' preview: column and top at a placement through the current world's
// platform manager; 1.
uint32_t GizmoPlatformManager_DrawAt(GizmoBase* gizmo, const float* position, uint16_t angleX, uint16_t angleY,
                                     uint16_t angleZ, float scale, float heightOverride);
void GizmoPlatformManager_DrawPlatform(GizmoPlatformManager* manager, GizmoBase* gizmo, const float* position,
                                       uint16_t angleX, uint16_t angleY, uint16_t angleZ, float scale, bool drawTop,
                                       float heightOverride);
