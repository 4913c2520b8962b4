#pragma once

// The level editor's view of pickups: the class "GizmoPickups", whose objects
// are the pickups of every loaded level's pickup manager.

#include "game/gizmos/GizmoClassHelpers.h"

#include <cstdint>

// The level container's class-manager slot of the pickup managers.
constexpr int32_t kPickupClassId = 20;

class PickupHelper : public GizmoBaseHelper {
public:
    PickupHelper() : GizmoBaseHelper(kPickupClassId) {}
    const char* ClassName() const { return "GizmoPickups"; }
    int32_t GetGizmoType() override;
    // Placed and runtime pickups of every loaded level.
    int32_t CountObjects(void* argument) override;
    // The placed pickups of each loaded level in turn.
    void* NextObject(void* current, void* argument) override;
    // A live runtime pickup in the context's level (null or slot -1: the
    // current one); parameters are not read.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
};
extern PickupHelper gPickupHelper;
