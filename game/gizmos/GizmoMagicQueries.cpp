#include "game/gizmos/GizmoMagic.h"

#include "game/characters/CharacterInstance.h"

int32_t GizmoMagic_TargetsCharacter(GizmoMagic* gizmo, CharacterInstance* character)
{
    if (!gizmo || !character || !gizmo->targetsListedOnly)
        return 0;
    // Only the character's own physics object id counts: the physics bodies give no kind of
    // ground object to stand on.
    const int32_t id = character->physicsObjectId;
    if (id == -1 || id == -2)
        return 0;
    for (const GizmoMagicTargetEntry& e : gizmo->targetList) {
        if (e.flags & kMagicTargetEntryOff)
            continue;
        if (e.id == id)
            return 1;
    }
    return 0;
}

int32_t GizmoMagic_IsComplete(GizmoMagic* gizmo)
{
    if (!gizmo || (gizmo->magicState & kMagicDisabled))
        return 0;
    return gizmo->GetOutput(6, 1) ? 1 : 0;
}

int32_t GizmoMagic_IsAtFinish(GizmoMagic* gizmo)
{
    return !gizmo || gizmo->AtEnd() ? 1 : 0;
}
