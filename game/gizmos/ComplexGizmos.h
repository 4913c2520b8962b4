#pragma once

// The complex gizmos and the flow graphs' gizmo binding, as far as the core
// calls them.

#include "game/gizmos/GizmoBase.h"

struct GizmoSys;
class GIZFLOW;
struct WorldInfo;

// The child of the complex gizmo named parent; null when there is none.
GizmoHandle ComplexGizmo_FindChild(GizmoSys* gizmoSys, const char* parent, const char* child);
// Binds the flow's gizmo references again when its resolve flag is set.
void GIZFLOW_ResolveGizmos(GIZFLOW* flow, WorldInfo* level);
// The complex gizmos release their bookkeeping before the managers go.
void ComplexGizmos_Teardown(GizmoSys* gizmoSys);
