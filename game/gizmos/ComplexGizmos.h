#pragma once

// The complex gizmos as far as the level system and the flows call them.

#include "game/gizmos/GizmoBase.h"

#include <cstdint>

struct GizmoSys;
class GIZFLOW;
struct WorldInfo;

// The child of the complex gizmo named parent; null when there is none.
GizmoHandle ComplexGizmo_FindChild(GizmoSys* gizmoSys, const char* parent, const char* child);
// Binds the flow's gizmo references again by name.
void GIZFLOW_ResolveGizmos(GIZFLOW* flow, WorldInfo* level);
// The complex gizmos release their bookkeeping before the managers go.
void ComplexGizmos_Teardown(GizmoSys* gizmoSys);
// Flow boxes held by every complex gizmo (they follow the level flow's in the progress bits).
int32_t ComplexGizmos_TotalBoxes(GizmoSys* gizmoSys);
// Each complex gizmo's flow with its first progress bit.
void ComplexGizmos_ForEachFlow(GizmoSys* gizmoSys, void (*visit)(GIZFLOW* flow, int32_t flowBase, void* context),
                               void* context);
// "BasePlate" a "x" b "_Comp" from builder cell coordinates (divided by 32, toward zero).
void ComplexGizmo_MakeBaseplateName(int32_t cellX, int32_t cellZ, char* buffer, int32_t size);
