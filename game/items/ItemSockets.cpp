/*
 * Offers items to level plugs and retires used ones, both through untyped pointers that the
 * callers must match to the casts.
 */
#include "game/items/ItemSockets.h"

#include "game/gizmos/GizmoPlug.h"
#include "game/items/GizItem.h"
#include "game/items/GizItemPersistence.h"

bool GizItem_OfferToSocket(void* socket, void* item)
{
    auto* p = dynamic_cast<GizmoPlug*>(static_cast<GizmoBase*>(socket));
    GizItem* g = static_cast<GizItem*>(item);
    if (!p || !(p->acceptMask & GizItem::GetItemFlags(g)) || p->pluggedBits)
        return false;
    return GizmoPlug_Insert(p, g->owner, GizItem::GetItemFlags(g), g, g->type) != 0;
}

void GizItem_MarkUsed(void* item)
{
    GizItem* g = static_cast<GizItem*>(item);
    // An item without a type has no id to record, so it is only deactivated.
    if (g->type)
        GizItemPersistence::TakeAway(&gGizItemPersistence, g->type->typeId, g->placement);
    g->SetActive(0);
}
