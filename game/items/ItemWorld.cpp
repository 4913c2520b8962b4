#include "game/items/ItemWorld.h"

#include "game/characters/CharacterInstance.h"
#include "game/items/GizItem.h"
#include "game/levels/GameWorld.h"

#include <cmath>

ItemWorldHooks gItemWorldHooks;

namespace {
constexpr uint8_t kNotFree = kGizItemCarried | kGizItemInMechanism | kGizItemInCarry;
bool Lying(const GizItem* item)
{
    return (item->flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible) &&
           (item->itemFlags & kGizItemAvailable) && !(item->itemFlags & kNotFree);
}
} // namespace

GizItem* GizItem_FindNearest(CharacterInstance* c, const float* point, float* io, int32_t inFront, uint32_t wantLo,
                             uint32_t wantHi, uint32_t exclLo, uint32_t exclHi)
{
    const uint64_t want = static_cast<uint64_t>(wantLo) | (static_cast<uint64_t>(wantHi) << 32);
    const uint64_t excl = static_cast<uint64_t>(exclLo) | (static_cast<uint64_t>(exclHi) << 32);
    float best = io ? *io : 1.0e9f;
    const float* from = point ? point : (c ? c->position : nullptr);
    GizItemManager* m = GizItemManager_Get(gCurrentWorld);
    GizItem* found = nullptr;
    for (GizmoBase* g = m && from ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* item = dynamic_cast<GizItem*>(g);
        if (!item || !item->type || !Lying(item))
            continue;
        const ItemType* t = item->type;
        if ((want && !(t->abilities & want)) || (excl && (t->abilities & excl)))
            continue;
        if ((t->abilities & kItemAbilitySupercarry) && !(gItemWorldHooks.superCarryAllowed && gItemWorldHooks.superCarryAllowed(c)))
            continue;
        if ((t->behaviour & kItemBehaviourHideInside) && gItemWorldHooks.hideForbidden && gItemWorldHooks.hideForbidden(c))
            continue;
        if (item->flight && (item->respawn > 0.0f || (gItemWorldHooks.flightBlocks && gItemWorldHooks.flightBlocks(item))))
            continue;
        const float dx = item->current[0] - from[0], dy = item->current[1] - from[1], dz = item->current[2] - from[2];
        const float d = dx * dx + dy * dy + dz * dz;
        if (d > best)
            continue;
        if (inFront && c) {
            const float yaw = static_cast<float>(c->yaw) * (6.2831853f / 65536.0f);
            if (dx * std::sin(yaw) + dz * std::cos(yaw) <= 0.0f)
                continue;
        }
        best = d;
        found = item;
    }
    if (io)
        *io = best;
    return found;
}

int32_t GizItem_IsAvailable(GizItem* item, float life, int32_t raise)
{
    if (!item || !Lying(item) || item->respawn > 0.0f)
        return 0;
    if (!item->flight || !gItemWorldHooks.flightLife || gItemWorldHooks.flightLife(item) >= life)
        return 1;
    if (!raise)
        return 0;
    if (gItemWorldHooks.setFlightLife)
        gItemWorldHooks.setFlightLife(item, life);
    return 1;
}
