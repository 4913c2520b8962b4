#pragma once

// Ladders: a vertical climbing aid drawn every frame as a stack of stock
// pieces (a base, greedy rungs of 1, 2, 4 and 8 steps, a top). A hidden
// ladder grows back from nothing when shown again; a linked ladder follows its
// moving object.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

class KuboSpecial;

constexpr float kLadderStep = 0.0762f;
constexpr int32_t kLadderPieces = 6; // base, top, 1, 2, 4, 8

struct LadderType {
    char name[16];
    // Base, top, then the rungs of 1, 2, 4 and 8 steps.
    const char* pieceNames[kLadderPieces];
    uint8_t index;
};

class GizmoLadder : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t) override { return "Active"; }
    void SetActive(int32_t on) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void LoadExtraData(WorldInfo* level, int32_t version) override;
    void SaveExtraData(WorldInfo* level) override;
    int32_t GetNumProperties() override { return 2; }
    int32_t GetActiveProperty() override { return 0; }
    bool GetPropertyPosition(int32_t index, float* out) override;
    const char* GetPropertyName(int32_t index) override;
    float GetProperty(int32_t index) override;
    void SetProperty(int32_t index, float value) override;
    bool StepProperty(int32_t index, float direction) override;

    // Up to at most 50, down to no less than 6.
    bool Step(bool up, bool down);
    bool DragProperty(const float* delta) override;
    bool HasBuildPieces() override { return true; }
    // The bricks a build-it pile assembles the ladder from: base, one-step rungs, top;
    // scattered the same way every time. Mode 1 raises them out of the ground instead.
    GizBuildItArray* BuildPieces(WorldInfo* level, GizBuildItArray* existing, int32_t mode) override;

    char typeName[16] = {};
    const LadderType* type = nullptr;
    uint8_t height = 0;
    uint8_t showFlags = 0;
    float climbHeight = 0.0f;
    float appearScale = 1.0f;
};

class GizmoLadderManager : public GizmoManager {
public:
    ~GizmoLadderManager() override;
    void PostUpdate(WorldInfo* level, float frameTime) override;
    // The AI climb routes, once the graph is ready for links.
    void OnGraphBuilt(uint32_t graph) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 5; }
    void OnGizmoDeleted(GizmoBase*) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;

    // One record of six piece specials per type row; null without a type table.
    KuboSpecial* (*pieces)[kLadderPieces] = nullptr;
    uint32_t regrow = 0;
};

extern int32_t GizmoLadder_TypeId;

// Installs a type table ended by a row with an empty name and numbers its rows; an empty
// table (or null) leaves none.
void GizmoLadder_SetTypes(LadderType* table);
// The game's one-row table ("default").
void Ladder_InitDefault();
// The installed row of that name (case-insensitive); null when none.
const LadderType* GizmoLadder_FindType(const char* name);
void GizmoLadder_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void Ladder_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoLadder_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
// The stack of pieces for a height: calls piece(row, offset) for each, base first.
void GizmoLadder_Stack(int32_t height, float scale, void (*piece)(void* context, int32_t row, float offset),
                       void* context);
// The builder preview through the current level's ladder manager; 0 without pieces or a type.
uint32_t GizmoLadderManager_DrawAt(GizmoBase* gizmo, const float* position, uint16_t angleX, uint16_t angleY,
                                   uint16_t angleZ, float scale, uint32_t colour, float heightOverride);
