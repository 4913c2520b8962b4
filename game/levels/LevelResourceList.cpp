/*
 * Keeps one game-wide set list, made on first use, and refills it at each area load: the old
 * area's sets are unloaded, then the new list file is read through the cursor into the caller's
 * region. The step and reset entry points pass that same list on together with a world. The
 * broadcast walks a list's sets before it turns to the world's own gizmo system.
 */
#include "game/levels/LevelResourceList.h"

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSets.h"
#include "game/app/NeighbourSteps.h"

#include <new>

void LevelResourceList_Load(LevelSetList* list, const char* path, RyPak* pak, uint8_t** cursor, uint8_t** end)
{
    LevelSets_ReadListFile(list, path, pak, cursor, end);
}

LevelSetList* LevelResourceList_Global()
{
    if (!gBuilderSetList) {
        gBuilderSetList = new (std::nothrow) LevelSetList;
        if (gBuilderSetList)
            LevelSets_InitList(gBuilderSetList, nullptr);
    }
    // Null when the allocation failed; the next call then tries again.
    return gBuilderSetList;
}

void LevelResourceList_ReleaseArea() { LevelSets_UnloadTemporary(gBuilderSetList); }

void LevelResourceList_LoadArea(const char* path, uint8_t** cursor, uint8_t* end)
{
    // The last area's sets lie in the region this load reuses.
    LevelResourceList_ReleaseArea();
    LevelSetList* list = LevelResourceList_Global();
    // The release has already run, so an unusable region still leaves the old area's sets
    // unloaded.
    if (!list || !cursor || !*cursor || !end || *cursor >= end)
        return;
    // The reader borrows file space from the top and gives it back.
    uint8_t* top = end;
    LevelResourceList_Load(list, path, nullptr, cursor, &top);
}

void LevelResourceList_Step(WorldInfo* world) { LevelSets_RegisterWithBuilder(gBuilderSetList, world); }

void LevelResourceList_Reset(WorldInfo* world) { LevelSets_LoadProgress(gBuilderSetList, world); }

namespace {
void ResolveManagers(GizmoSys* gizmoSys, WorldInfo* world)
{
    // A null system ends the loop before its first pass, and types without a manager are passed
    // over.
    for (int32_t type = 0; gizmoSys && type < GizmoTypes_Count(); ++type)
        if (GizmoManager* manager = GizmoSys_GetManager(gizmoSys, type))
            manager->ResolveLinks(world);
}
} // namespace

void GizmoManagers_Broadcast(LevelSetList* list, WorldInfo* world, int32_t)
{
    for (LevelSetNode* n = list ? list->head : nullptr; n; n = n->next)
        ResolveManagers(n->set->gizmoSys, world);
    if (world)
        GizmoSys_ResolveLinks(world);
}

void LevelResources_Step() { LevelResourceList_Step(gCurrentWorld); }
void LevelResources_Reset(WorldInfo* world) { LevelResourceList_Reset(world); }
