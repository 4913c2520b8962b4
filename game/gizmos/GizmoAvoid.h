#pragma once

// Whether characters steer around a gizmo: a state bit of the gizmo, switched
// by script and read by the steering code.

#include <cstdint>

class GizmoBase;
class GizmoManager;

// The avoid bit, in the high half of the gizmo's flags word beside its other state bits.
constexpr uint32_t kGizmoAvoided = 0x4000000;

void Gizmo_SetAvoid(GizmoBase* gizmo, int32_t on);
bool Gizmo_IsAvoided(const GizmoBase* gizmo);
// Every gizmo of the manager; nothing without one.
void GizmoManager_SetAvoidAll(GizmoManager* manager, int32_t on);
// The manager's first gizmo of that name (case-insensitive, or exact with
// matchCase), null when none.
GizmoBase* GizmoManager_FindNamed(GizmoManager* manager, const char* name, bool matchCase);
