/*
 * Gives the level editor its view of pickups by passing each request to a level's class manager in
 * the slot managedSlot. Counting adds up all loaded containers, while creating and destroying act
 * on the single level that ContainerOf picks from the context.
 */
#include "game/pickups/PickupHelper.h"

#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"

PickupHelper gPickupHelper;

namespace {

LevelContainer* ContainerOf(const EdCreationContext* context)
{
    // A context with a negative slot counts as no context: the current level's container is used,
    // or slot -1 when no level is current.
    if (context && context->sceneSlot >= 0)
        return EdContainer_ForSceneSlot(context->sceneSlot);
    WorldInfo* level = GizmoWorld_CurrentLevel();
    return level ? GizmoWorld_Container(level) : EdContainer_ForSceneSlot(-1);
}

} // namespace

int32_t PickupHelper::GetGizmoType() { return gGizmoPickupType; }

int32_t PickupHelper::CountObjects(void*)
{
    int32_t n = 0;
    LevelContainer* c = gLevelContainerManager ? gLevelContainerManager->containers.First() : nullptr;
    for (; c; c = CSListHeader<LevelContainer>::Next(c))
        if (EdClassManager* m = LevelContainer_GetManager(c, managedSlot))
            n += m->CountObjects(classRecord);
    return n;
}

void* PickupHelper::NextObject(void* current, void* argument) { return KuboClassHelper::NextObject(current, argument); }

void* PickupHelper::CreateObject(const void* parameters, int32_t size, uint32_t flags, uint32_t extra,
                                 const EdCreationContext* context)
{
    EdClassManager* m = LevelContainer_GetManager(ContainerOf(context), managedSlot);
    return m ? m->CreateObject(parameters, size, flags, extra, context) : nullptr;
}

void PickupHelper::DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context)
{
    // A null object ends the call before any lookup. The level comes from the context alone, so
    // the context has to name the one that holds the object.
    if (EdClassManager* m = object ? LevelContainer_GetManager(ContainerOf(context), managedSlot) : nullptr)
        m->DestroyObject(object, a, b, context);
}
