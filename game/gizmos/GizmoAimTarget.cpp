/*
 * Picks what an aimed bolt would hit by giving one packed search to each gizmo type in turn and
 * keeping the nearest answer that has a target kind. A type answers through its manager or,
 * without one, through its record's hook. The winner is copied into the caller's record only after
 * the loop, so a search that finds nothing leaves that record untouched.
 */
#include "game/gizmos/GizmoAimTarget.h"

#include "game/actions/TargetRecord.h"
#include "game/characters/CharacterGizmoTarget.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/items/GizItem.h"

#include <cstring>

namespace {

// The target kind of a gizmo type, kTargetNone for a type nothing aims at.
int32_t GizmoKind(int32_t type)
{
    if (type == gBlowUpTypeId)
        return kTargetDestroyable;
    if (type == GizmoObstacle_TypeId)
        return kTargetObstacle;
    if (type == gGizItemType)
        return kTargetItem;
    // A negative id matches nothing here, so a head with a negative type index cannot pass for a
    // construction.
    if (gGizmoLocomoteType >= 0 && type == gGizmoLocomoteType)
        return kTargetConstruction;
    return kTargetNone;
}

} // namespace

bool Gizmos_FindAimTarget(GizmoSys* gizmos, CharacterInstance* shooter, const float origin[3], const float direction[3],
                          float range, int32_t boltType, TargetRecord* out)
{
    if (!gizmos || !gizmos->slots || !out || !origin || !direction)
        return false;
    GizmoAimSearch aim;
    aim.origin = origin;
    aim.direction = direction;
    aim.range = range;
    aim.maxSquared = range * range;
    aim.aimMode = 1;
    aim.boltType = boltType;
    const GizmoTargetSearch search = GizmoAimSearch_Pack(aim);
    GizmoHead* best = nullptr;
    float bestDistance = 0.0f, bestPoint[3] = {};
    int32_t bestKind = kTargetNone;
    for (int32_t t = 0; t < GizmoTypes_Count(); ++t) {
        GizmoSysSlot& slot = gizmos->slots[t];
        float distance = 0.0f, point[3] = {}, normal[3] = {};
        uint8_t extra = 0;
        GizmoHead* h = nullptr;
        if (slot.manager)
            h = slot.manager->FindTarget(shooter, &search, &distance, point, normal, &extra);
        else if (GizmoTypeRecord* record = GizmoTypes_Record(t); record && record->hooks.findTarget)
            h = record->hooks.findTarget(&slot, &distance, point, normal, shooter, &search);
        const int32_t kind = h ? GizmoKind(h->typeIndex) : kTargetNone;
        // Only a strictly smaller distance replaces the best, so the earlier type wins a tie: with
        // distances 9, 4 and 4 the second type is kept.
        if (kind == kTargetNone || (best && !(distance < bestDistance)))
            continue;
        best = h;
        bestDistance = distance;
        bestKind = kind;
        std::memcpy(bestPoint, point, sizeof point);
    }
    if (!best)
        return false;
    *out = TargetRecord{};
    GizmoBase* g = Gizmo_AsBase(best);
    out->object = g ? static_cast<void*>(g) : static_cast<void*>(best);
    out->word = static_cast<uint32_t>(bestKind);
    std::memcpy(out->position, bestPoint, sizeof bestPoint);
    // A point at (5, 2, 0) on a gizmo at (4, 0, 0) gives (1, 2, 0); a head without a GizmoBase
    // gives zeros.
    for (int i = 0; i < 3; ++i)
        out->second[i] = g ? bestPoint[i] - g->position[i] : 0.0f;
    return true;
}
