#pragma once

// Hiding gizmos for a while: only the visible state changes (a data entry
// through its type's visibility hook); a type's or the whole system's
// gizmos at once.

#include "game/gizmos/GizmoBase.h"

class GizmoManager;
struct GizmoSys;
struct WorldInfo;

void Gizmo_Hide(GizmoHandle handle, bool hide);
void GizmoManager_HideAll(GizmoManager* manager, bool hide);
void GizmoType_HideAll(WorldInfo* world, int32_t typeIndex, bool hide);
void GizmoSys_HideAll(GizmoSys* gizmoSys, bool hide);
