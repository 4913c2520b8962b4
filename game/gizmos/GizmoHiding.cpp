// Hiding and showing gizmos for a while (a cutscene's "do not draw" lists):
// only the visible state changes, so a gizmo shown again goes on as it was.

#include "game/gizmos/GizmoHiding.h"

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"

// A handle that is a GizmoBase is switched directly. Another handle is reached through its type
// record's setVisible hook, and a type without that hook leaves the entry unchanged.
void Gizmo_Hide(GizmoHandle handle, bool hide)
{
    if (GizmoBase* g = Gizmo_AsBase(handle)) {
        g->SetVisible(hide ? 0 : 1);
        return;
    }
    const GizmoTypeRecord* record = handle ? GizmoTypes_Record(handle->typeIndex) : nullptr;
    if (record && record->hooks.setVisible)
        record->hooks.setVisible(handle, hide ? 0 : 1);
}

void GizmoManager_HideAll(GizmoManager* manager, bool hide)
{
    if (!manager)
        return;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        g->SetVisible(hide ? 0 : 1);
}

namespace {
// A slot's manager takes precedence: when there is one, the slot's data entries are not visited.
// Otherwise the first used entries are switched one by one, and a slot with neither does nothing.
void HideSlot(GizmoSysSlot& slot, bool hide)
{
    if (slot.manager) {
        GizmoManager_HideAll(slot.manager, hide);
        return;
    }
    for (int32_t e = 0; slot.entries && e < slot.used; ++e)
        Gizmo_Hide(&slot.entries[e], hide);
}
} // namespace

void GizmoType_HideAll(WorldInfo* world, int32_t typeIndex, bool hide)
{
    GizmoSys* gizmoSys = world ? world->gizmoSys : nullptr;
    // The slot table is indexed by type, so the index must lie from 0 to the type count minus 1
    // before it is used.
    if (!gizmoSys || !gizmoSys->slots || typeIndex < 0 || typeIndex >= GizmoTypes_Count())
        return;
    HideSlot(gizmoSys->slots[typeIndex], hide);
}

void GizmoSys_HideAll(GizmoSys* gizmoSys, bool hide)
{
    if (!gizmoSys || !gizmoSys->slots)
        return;
    for (int32_t i = 0; i < GizmoTypes_Count(); ++i)
        HideSlot(gizmoSys->slots[i], hide);
}
