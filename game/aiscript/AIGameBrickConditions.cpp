// Conditions on the level's build-it piles and dig spots, named by the word.

#include "game/aiscript/AIGameConditions.h"

#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"

float AICond_BuildItComplete(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)setup;
    const GizmoBuildIt* pile = GizmoBuildIt_FindByName(GizmoWorld_CurrentLevel(), word);
    // State 2 is the finished one. A pile that is not found counts as not complete.
    return AIGame_Truth(pile && pile->state == 2);
}

float AICond_DigComplete(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)setup;
    GizmoSys* gizmos = GizmoWorld_GizmoSys(GizmoWorld_CurrentLevel());
    // The lookup is not limited to dig spots, so the cast turns a gizmo of another kind into null,
    // and the condition is then false, as it is for a null word.
    const auto* spot = dynamic_cast<GizmoDig*>(word ? GizmoSys_FindManagedGizmo(gizmos, -1, word) : nullptr);
    return AIGame_Truth(spot && (spot->digState & kDigComplete));
}
