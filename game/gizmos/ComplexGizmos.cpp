#include "game/gizmos/ComplexGizmos.h"

#include "platform/foundation/system/Pending.h"

GizmoHandle ComplexGizmo_FindChild(GizmoSys*, const char*, const char*)
{
    PENDING("ComplexGizmo_FindChild");
    return nullptr;
}

void GIZFLOW_ResolveGizmos(GIZFLOW*, WorldInfo*) { PENDING("GIZFLOW_ResolveGizmos"); }

void ComplexGizmos_Teardown(GizmoSys*) { PENDING("ComplexGizmos_Teardown"); }
