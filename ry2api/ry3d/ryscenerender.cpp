#include "ry2api/ry3d/ryscenerender.h"

#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rytexanimset.h"

#include "platform/foundation/system/Pending.h"

RyTexAnimSet* ryAnimTexSetList = nullptr;

void RySceneDisplayRegister(RySceneDisplay*)
{
    PENDING("RySceneDisplayRegister");
}

void RySceneDisplayUnregister(RySceneDisplay*)
{
    PENDING("RySceneDisplayUnregister");
}

bool RyTexAnimPlayerAdd(RySceneTexAnim*)
{
    PENDING("RyTexAnimPlayerAdd");
    return false;
}

void RyTexAnimPlayerRemove(RySceneTexAnim*)
{
    PENDING("RyTexAnimPlayerRemove");
}

void RyAnimTexSetListPush(RyTexAnimSet* set)
{
    if (!set)
        return;
    set->listPrevious = nullptr;
    set->listNext = ryAnimTexSetList;
    if (ryAnimTexSetList)
        ryAnimTexSetList->listPrevious = set;
    ryAnimTexSetList = set;
}

void RyAnimTexSetListRemove(RyTexAnimSet* set)
{
    if (!set)
        return;
    bool listed = false;
    for (RyTexAnimSet* s = ryAnimTexSetList; s && !listed; s = s->listNext)
        listed = s == set;
    if (!listed)
        return;
    if (set->listPrevious)
        set->listPrevious->listNext = set->listNext;
    else
        ryAnimTexSetList = set->listNext;
    if (set->listNext)
        set->listNext->listPrevious = set->listPrevious;
    set->listPrevious = set->listNext = nullptr;
}

void RySceneRegister(RyGScene* scene)
{
    if (!scene)
        return;
    auto* set = static_cast<RyTexAnimSet*>(scene->animTexSet);
    if (set && set->version > 3) {
        RyAnimTexSetListPush(set);
        if (scene->displayRecord && scene->displayRecord->materials)
            set->materials = scene->displayRecord->materials;
    }
    // Without a player node the scene's texture animations do not run.
    if (scene->texAnimCount && scene->texAnims)
        RyTexAnimPlayerAdd(scene->texAnims);
    if (scene->displayRecord)
        RySceneDisplayRegister(scene->displayRecord);
}
