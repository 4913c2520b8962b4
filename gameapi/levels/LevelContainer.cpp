/*
 * Gives a level container its name and owner, links things to it and hands their process and
 * render registrations to the global manager. Adding a thing puts it in the container's own list;
 * registering one sets its owner but leaves that list alone. The two bit switches walk the list,
 * so they do not reach things that were just registered.
 */
#include "gameapi/levels/LevelContainer.h"

#include "gameapi/framework/BaseThing.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "ry2api/rycore/rypad.h"

#include <cstring>
#include <iterator>
#include <new>

LevelContainer::LevelContainer(const char* containerName, void* containerOwner) : owner(containerOwner)
{
    // A longer name is cut to fit; strncpy writes no terminator then, so the last byte is set by
    // hand. A null name leaves the field at its default.
    if (containerName) {
        std::strncpy(name, containerName, kNameCapacity - 1);
        name[kNameCapacity - 1] = 0;
    }
    RyAddEventCallback(FrameworkEvent_ForwardEngineEvent);
}

LevelContainer::~LevelContainer()
{
    CMListBase::Clear(&listeners);
}

LevelContainer* LevelContainer_Create(const char* name, void* owner)
{
    // Gives null when memory runs out instead of throwing, so the caller has to check.
    return new (std::nothrow) LevelContainer(name, owner);
}

void LevelContainer::AddThing(LevelContainer* container, BaseThing* thing)
{
    thing->owner = container;
    container->things.Append(thing);
}

// The flags say what a thing must not do, so enabling clears the bit and disabling sets it.
static void SetThingsBit(LevelContainer* container, uint32_t bit, int32_t enable)
{
    for (BaseThing* thing = container->things.First(); thing; thing = CSListHeader<BaseThing>::Next(thing)) {
        if (enable)
            thing->thingFlags &= ~bit;
        else
            thing->thingFlags |= bit;
    }
}

void LevelContainer::SetThingsBit1(LevelContainer* container, int32_t enable)
{
    SetThingsBit(container, kThingNoProcess, enable);
}

void LevelContainer::SetThingsBit2(LevelContainer* container, int32_t enable)
{
    SetThingsBit(container, kThingNoRender, enable);
}

AIManager* LevelContainer::GetAIManager(LevelContainer* container)
{
    return container->aiManager;
}

void LevelContainer_AddProcessThing(LevelContainer* container, BaseThing* thing, const int32_t* id, int32_t parameter)
{
    thing->owner = container;
    // Without a manager the thing still gets its owner but is not registered.
    if (gLevelContainerManager)
        gLevelContainerManager->AddProcessThing(thing, id, parameter);
}

void LevelContainer_AddRenderThing(LevelContainer* container, BaseThing* thing, const int32_t* stage,
                                   const int32_t* id, int32_t parameter)
{
    thing->owner = container;
    if (gLevelContainerManager)
        gLevelContainerManager->AddRenderThing(thing, stage, id, parameter);
}

EdClassManager* LevelContainer_GetManager(LevelContainer* container, int32_t index)
{
    if (!container || index < 0 || index >= static_cast<int32_t>(std::size(container->managers)))
        return nullptr;
    return static_cast<EdClassManager*>(container->managers[index]);
}

bool LevelContainer_SetManager(LevelContainer* container, int32_t index, EdClassManager* manager)
{
    if (!container || index < 0 || index >= static_cast<int32_t>(std::size(container->managers)))
        return false;
    // Overwrites the pointer and leaves the previous manager undeleted; null empties the place.
    container->managers[index] = manager;
    return true;
}
