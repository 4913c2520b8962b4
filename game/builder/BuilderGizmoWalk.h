#pragma once

// Every gizmo of a level, manager by manager in registry order and each
// manager's list in order: the walk the builder's queries share.

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"

// visit(gizmo) answers false to stop the walk.
template <class Visit>
void Builder_ForEachGizmo(WorldInfo* world, Visit&& visit)
{
    GizmoSys* sys = world ? world->gizmoSys : nullptr;
    if (!sys || !sys->slots)
        return;
    for (int32_t t = 0; t < GizmoTypes_Count(); ++t) {
        GizmoManager* manager = sys->slots[t].manager;
        if (!manager)
            continue;
        for (GizmoBase* g = manager->gizmos.First(); g;) {
            GizmoBase* next = CSListHeader<GizmoBase>::Next(g);
            if (!visit(g))
                return;
            g = next;
        }
    }
}
