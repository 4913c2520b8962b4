#include "game/gizmos/ComplexGizmos.h"

#include <cstdio>

// No complex gizmo type is registered yet: a level has no complex gizmos, so
// dotted names fall through to plain look-ups and no flow boxes are held.

GizmoHandle ComplexGizmo_FindChild(GizmoSys*, const char*, const char*) { return nullptr; }

void ComplexGizmos_Teardown(GizmoSys*) {}

int32_t ComplexGizmos_TotalBoxes(GizmoSys*) { return 0; }

void ComplexGizmos_ForEachFlow(GizmoSys*, void (*)(GIZFLOW*, int32_t, void*), void*) {}

void ComplexGizmo_MakeBaseplateName(int32_t cellX, int32_t cellZ, char* buffer, int32_t size)
{
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "BasePlate%dx%d_Comp", cellX / 32, cellZ / 32);
}
