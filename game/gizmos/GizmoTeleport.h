#pragma once

// Teleports: small access hatches a character crawls into and out of at
// another hatch linked by name (a random free one), or at the nearest other
// hatch when none is named. This is the gizmo: its data, section, outputs,
// destination choice, search, flaps, marker and AI links.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>
#include <vector>

class KuboSpecial;
class GizmoTeleport;

constexpr uint32_t kTeleportDirect = 0x2;
constexpr uint32_t kTeleportOccupied = 0x100;
constexpr float kTeleportReach = 0.35f;

struct TeleportDestination {
    char name[32];
    GizmoTeleport* teleport;
    void* aiLink;
};

class GizmoTeleport : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 2; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    uint32_t Switch(int32_t value, int32_t mode) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void LoadExtraData(WorldInfo* level, int32_t sectionVersion) override;
    void SaveExtraData(WorldInfo* level) override;
    void OnPlacementChanged() override { Reset(nullptr); }

    uint32_t options = 0;
    float outerPoint[3] = {};
    float innerPoint[3] = {};
    uint16_t flapAngle = 0;
    uint16_t flapTarget = 0;
    uint16_t slopeX = 0;
    uint16_t slopeZ = 0;
    std::vector<TeleportDestination> destinations;
    GizmoTeleport* partner = nullptr;
    void* partnerLink = nullptr;
    float markerFade = 0.0f;
    KuboSpecial* flapBase = nullptr;
};

class GizmoTeleportManager : public GizmoManager {
public:
    void Update(WorldInfo* level, float frameTime) override;
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 3; }
    void EndLoad(WorldInfo* level) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    void OnGraphBuilt(uint32_t graph) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;

    KuboSpecial* frameTemplate = nullptr; // "FlapBase_01"
    KuboSpecial* flapTemplate = nullptr;  // "Flap_01"
};

bool GizmoTeleport_OwnModels(WorldInfo* level);
void GizmoTeleport_DrawMarker(const float* point, uint16_t slopeX, uint16_t slopeZ, float alpha);
extern int32_t gGizmoTeleportType;

void Teleport_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoManager* GizmoTeleportManager_Create(WorldInfo* level);
void GizmoTeleport_ResetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
// A random free destination, the hatch itself when none is free; without names the partner.
GizmoTeleport* GizmoTeleport_PickDestination(GizmoTeleport* hatch);
// The usable hatch whose outer point is nearest the point within reach (0: 0.35).
GizmoTeleport* GizmoTeleport_FindAt(GizmoManager* manager, const float* point, float reach, GizmoTeleport* only,
                                    GizmoTeleport* excluded);
