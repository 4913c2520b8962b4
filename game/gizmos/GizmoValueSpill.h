#pragma once

#include <cstdint>

class GizmoBase;
// A gizmo's stud value spilled at point + offset, thrown up tilted by pitch
// about X and turned by yaw about Y; for an instance the offset and the
// direction are turned by the gizmo's own angles.
void Gizmo_SpawnValueAt(GizmoBase* gizmo, uint64_t value, int32_t hearts, const float* point, const float* offset,
                        uint16_t pitch, uint16_t yaw);
