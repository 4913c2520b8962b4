// The avoid switch of gizmos, one at a time or over a manager.

#include "game/gizmos/GizmoAvoid.h"

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoManager.h"

#include <cstring>

void Gizmo_SetAvoid(GizmoBase* gizmo, int32_t on)
{
    if (gizmo)
        gizmo->SetFlag(kGizmoAvoided, on);
}

bool Gizmo_IsAvoided(const GizmoBase* gizmo) { return gizmo && (gizmo->flags & kGizmoAvoided); }

void GizmoManager_SetAvoidAll(GizmoManager* manager, int32_t on)
{
    for (GizmoBase* g = manager ? manager->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        Gizmo_SetAvoid(g, on);
}

GizmoBase* GizmoManager_FindNamed(GizmoManager* manager, const char* name, bool matchCase)
{
    if (!matchCase)
        return GizmoManager::FindGizmo(manager, name);
    for (GizmoBase* g = manager && name ? manager->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (std::strcmp(g->name, name) == 0)
            return g;
    return nullptr;
}
