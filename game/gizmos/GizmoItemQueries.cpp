// What the plug and the mixer ask of the items they hold: an item's persistent
// ordinal, the item of an ordinal, and the item or item type drawn at a matrix.

#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoPlug.h"

#include "game/items/GizItem.h"
#include "game/items/ItemEffects.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryspecial.h"

// An ingredient still owed floats over the rim as its type's model (ids are the global indices).
void GizmoMixer_DrawItemModel(int32_t id, const float* matrix, float opacity)
{
    const ItemType* t = ItemType_GetByIndex(gCurrentWorld, id);
    if (!t)
        return;
    const RyHSpecial model{static_cast<RyGScene*>(t->sceneObject.scene), static_cast<RySpecial*>(t->sceneObject.special)};
    if (RySpecialIsValid(&model))
        RySpecialDrawFaded(&model, matrix, opacity, nullptr);
}

int32_t GizmoPlug_PersistentOrdinal(GizmoBase* item)
{
    auto* i = dynamic_cast<GizItem*>(item);
    return i && i->placement.persistent ? i->placement.ordinal : -1;
}

GizmoBase* GizmoPlug_FindItemByOrdinal(WorldInfo* level, int32_t ordinal)
{
    return GizItem_FindByOrdinal(level, ordinal);
}

// A plug shows the item it keeps, with its type's extras.
void GizmoPlug_DrawItemAt(GizmoBase* item, const float* matrix)
{
    if (auto* i = dynamic_cast<GizItem*>(item))
        GizItem_DrawAt(i, matrix);
}
