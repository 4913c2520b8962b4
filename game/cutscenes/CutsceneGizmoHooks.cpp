/*
 * Asks the world's manager for the cutscene gizmo type whether a definition is in use, and answers
 * no when the world, its gizmo system, the type or the manager is absent.
 */
#include "game/cutscenes/CutsceneGizmoHooks.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/gizmos/GizmoCutscene.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/GameWorld.h"

bool Cutscene_GizmosReferTo(WorldInfo* world, const CutsceneDef* d)
{
    if (!world || !world->gizmoSys || gGizmoCutsceneType < 0)
        return false;
    GizmoManager* m = GizmoSys_GetManager(world->gizmoSys, gGizmoCutsceneType);
    return m && GizmoCutscene_UsesDefinition(m, const_cast<CutsceneDef*>(d));
}
