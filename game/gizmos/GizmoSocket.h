#pragma once

// Sockets: the wiring points of builder pieces. An in-socket carries its
// piece's signal into the wiring; an out-socket powers once every wired
// in-socket has been on for its delay and then its own delay has run out.

#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

class KuboSpecial;
#include <vector>

class GizmoSocket : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override { return index == 0 ? "Active" : nullptr; }
    uint32_t Switch(int32_t value, int32_t mode) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void LoadExtraData(WorldInfo* level, int32_t sectionVersion) override;
    void SaveExtraData(WorldInfo* level) override;
    int32_t GetNumProperties() override { return 1; }
    int32_t GetActiveProperty() override { return 0; }
    bool GetPropertyPosition(int32_t index, float* out) override;
    float GetProperty(int32_t index) override { return index == 0 ? delay : 0.0f; }
    void SetProperty(int32_t index, float value) override;
    bool StepProperty(int32_t index, float direction) override;
    // Deleting a socket deletes its piece's gizmo with its children.
    void ReleaseAttached() override;
    bool In() const { return direction == 1; }

    uint8_t direction = 0; // 1 in, 0 out
    uint8_t countedSources = 0;
    uint8_t otherSources = 0;
    bool powered = false;
    bool edited = false;
    float delay = 0.0f;
    float charge = 0.0f;
    GizmoBase* linked = nullptr;
    char linkedName[32] = {};
    std::vector<GizmoSocket*> wires; // an out-socket's in-sockets
};

class GizmoSocketManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 2; }
    // The builder's view of the wiring: socket models, wires to their pieces and delay texts.
    void Draw(WorldInfo* level, float frameTime) override;
    // The socket models "ConnectionIn" and "ConnectionOut".
    void BeginLoad(WorldInfo* level) override;
    // The ghost: the direction's model at the placement; 0 without socket or model.
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t colour, int32_t, int32_t) override;
    void EndLoad(WorldInfo* level) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;
    GizmoSocket* FindByObject(const GizmoBase* object);

    KuboSpecial* inModel = nullptr;
    KuboSpecial* outModel = nullptr;
};

void GizmoSocket_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoManager* GizmoSocketManager_Create(WorldInfo* level);
void GizmoSocket_ResetProgress(WorldInfo* level, GizmoProgress* progress);
// An instance of the direction's template ("ConnectionIn_So" / "ConnectionOut_So") linked to the
// object and joined in the flow graph; null without manager, object, valid direction or template.
GizmoSocket* GizmoSocket_Create(WorldInfo* level, int32_t direction, const float* position, uint16_t angle,
                                GizmoBase* object);
void GizmoSocket_RelinkAll(WorldInfo* level);
// The gizmo another one belongs to, through its links: a socket's linked
// object, else the leader of the gizmo's group; null for none.
GizmoBase* Gizmo_FindOwner(GizmoBase* gizmo);
void GizmoSocket_UpdateWiring(WorldInfo* level);
