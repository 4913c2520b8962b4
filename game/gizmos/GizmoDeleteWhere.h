#pragma once
// Deleting the gizmos of a manager that a test picks, safely against the list
// changing: a template's deletion takes its instances with it, so no saved
// next gizmo survives it and the walk starts again after each deletion.

#include "game/gizmos/GizmoManager.h"

template <typename Pick>
void GizmoManager_DeleteWhere(GizmoManager* manager, Pick pick)
{
    for (GizmoBase* g = manager ? manager->gizmos.First() : nullptr; g;) {
        if (pick(g)) {
            GizmoManager::DeleteGizmo(manager, g, 0);
            g = manager->gizmos.First();
        } else {
            g = CSListHeader<GizmoBase>::Next(g);
        }
    }
}
