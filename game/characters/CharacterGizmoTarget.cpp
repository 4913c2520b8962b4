// The character's gizmo target search over the level's gizmo types.

#include "game/characters/CharacterGizmoTarget.h"

#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/items/GizItem.h"
#include "game/characters/CharacterPredicates.h"

#include <cstring>

uint8_t gGizmoTargetCycling = 0;
uint32_t gGizmoTargetForget = 0;
int32_t gGizmoLocomoteType = -1;

namespace {

// A null list excludes nothing; a list that is given must end in a negative value, or the walk
// runs on past it.
bool Excluded(const int32_t* excluded, int32_t typeId)
{
    for (const int32_t* e = excluded; e && *e >= 0; ++e)
        if (*e == typeId)
            return true;
    return false;
}

struct Candidate {
    GizmoHead* target = nullptr;
    float distance = 0.0f;
    float point[3] = {};
    float normal[3] = {};
    uint8_t extra = 0;
};

} // namespace

// Asks the gizmo types in registry order, keeps the nearest answer and writes it into the
// character's interaction fields. On a 0 return those fields stay as they were, so an earlier
// target is not cleared here.
int32_t Character_FindGizmoTarget(GizmoSys* gizmoSys, uintptr_t, CharacterInstance* character,
                                  const GizmoTargetSearch* search, const int32_t* excluded)
{
    if (!gGizmoTypes || !gizmoSys || !gizmoSys->slots || !character ||
        !(Character_GetTargetFlags(character) & kTargetPlayerOrStance27))
        return 0;
    Candidate best, fallback;
    // A start value that the first closer candidate replaces. The comparison is strict, so of
    // equal distances the earlier type stays.
    best.distance = 1000000000.0f;
    for (int32_t t = 0; t < gGizmoTypes->count; ++t) {
        // Slots run parallel to the type registry, so there must be at least gGizmoTypes->count of
        // them.
        GizmoSysSlot& slot = gizmoSys->slots[t];
        Candidate c;
        // The record's callback is asked only where the slot has no manager, and the exclusion
        // list is matched against managers only.
        if (GizmoManager* manager = slot.manager) {
            if (Excluded(excluded, manager->typeIndex))
                continue;
            c.target = manager->FindTarget(character, search, &c.distance, c.point, c.normal, &c.extra);
        } else if (GizmoTypeRecord* record = GizmoTypes_Record(t); record && record->hooks.findTarget) {
            c.target = record->hooks.findTarget(&slot, &c.distance, c.point, c.normal, character, search);
        }
        if (!c.target)
            continue;
        // While cycling, the last target only stands in when nothing else is found.
        if (gGizmoTargetCycling && c.target == character->lastInteractionTarget)
            fallback = c;
        else if (c.distance < best.distance)
            best = c;
    }
    const Candidate& chosen = best.target ? best : fallback;
    if (!chosen.target)
        return 0;

    // Only the low 14 bits are replaced. The 1 is provisional and stays when the chosen type has
    // no kind.
    character->interactionWord = (character->interactionWord & ~0x3FFFu) | 1u;
    character->interactionBytes[0] = character->interactionBytes[1] = 0;
    character->interactionTarget = chosen.target;
    const int32_t type = chosen.target->typeIndex;
    uint32_t kind;
    if (type == gBlowUpTypeId)
        kind = kInteractBlowUp;
    else if (type == gGizItemType)
        kind = kInteractItem;
    else if (type == GizmoObstacle_TypeId)
        kind = kInteractObstacle;
    else if (gGizmoLocomoteType >= 0 && type == gGizmoLocomoteType)
        kind = kInteractLocomote;
    else {
        // A type with no interaction kind: nothing is kept.
        character->interactionTarget = nullptr;
        // The contact data, the last target and kCharStateHasInteraction keep their earlier values
        // on this way out.
        return 1;
    }
    character->interactionWord = (character->interactionWord & ~0x3FFFu) | kind;
    if (kind == kInteractLocomote)
        character->interactionBytes[0] = chosen.extra;
    character->stateFlags |= kCharStateHasInteraction;
    std::memcpy(character->contactPoint, chosen.point, sizeof chosen.point);
    std::memcpy(character->contactNormal, chosen.normal, sizeof chosen.normal);
    character->lastInteractionTarget = gGizmoTargetForget ? nullptr : chosen.target;
    return 1;
}
