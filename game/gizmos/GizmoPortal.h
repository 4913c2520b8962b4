#pragma once

// Portal gizmos: one for every visibility portal of the level's scene that
// has an id, made after the gizmo file is read. Opening or closing the gizmo
// opens or closes its portal; "Active" follows the portal record itself.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

struct RyGScene;
struct RyPortal;

class GizmoPortal : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    // Applying: open for 0, closed (the whole flags word cleared) otherwise; 1.
    // Asking: 1 for 0, else 1 only for 1 on an open portal.
    uint32_t Switch(int32_t value, int32_t mode) override;
    bool Open() const;
    void SetOpen(bool open);

    RyPortal* portal = nullptr;
};

class GizmoPortalManager : public GizmoManager {
public:
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    void EndLoad(WorldInfo* level) override;
    void SaveGizmos(WorldInfo*, int32_t) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
};


// -1 until registration.
extern int32_t GizmoPortal_TypeId;
void Portal_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoPortal_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
