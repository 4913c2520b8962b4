// The workshop's pot, looked at after the store's studs: the item placed in
// the level's gizmo file, with the type the level's item-type file gives it
// and its own model.
#include "sample/testdata/probe/Probe.h"

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "sample/SampleWorkshopStore.h"

#include <cstdio>

namespace probe {

void WorkshopPotSeen()
{
    GizmoSys* sys = GizmoWorld_GizmoSys(gCurrentWorld);
    GizmoManager* m = sys && gGizItemType >= 0 ? GizmoSys_GetManager(sys, gGizItemType) : nullptr;
    auto* pot = dynamic_cast<GizItem*>(GizmoManager::FindGizmo(m, sample::kWorkshopPotName));
    if (!pot) {
        Saw("pot", "not in the level");
        return;
    }
    const ItemType* type = ItemType_FindByName(gCurrentWorld, sample::kWorkshopPotType);
    char text[200];
    std::snprintf(text, sizeof text, "type %s the level's %s throws %d model %s at %.2f %.2f %.2f",
                  pot->type ? pot->type->name : "none", pot->type && pot->type == type ? "yes" : "no",
                  pot->type && (pot->type->abilities & kItemAbilityThrow) ? 1 : 0,
                  pot->special ? "yes" : "none", pot->current[0],
                  pot->current[1], pot->current[2]);
    Saw("pot", text);
}

} // namespace probe
