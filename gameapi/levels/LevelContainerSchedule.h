#pragma once

// Moving level containers between the manager's lists, destroying their
// things with their registrations, the game thing, the global container's
// systems and the containers' class managers.

#include <cstdint>

class BaseThing;
class EdClassManager;
class GameFramework;
class LevelContainer;
class LevelContainerManager;

// Takes every update and render registration of the thing out of the schedule.
void LevelContainerManager_RemoveThing(LevelContainerManager* manager, BaseThing* thing);
// Removes the container from whichever container list holds it and pauses its things.
void LevelContainerManager_Detach(LevelContainerManager* manager, LevelContainer* container);
// Detach, append to the active list, run its things.
void LevelContainerManager_Activate(LevelContainerManager* manager, LevelContainer* container);
// Detach, append to the inactive list, pause its things.
void LevelContainerManager_Deactivate(LevelContainerManager* manager, LevelContainer* container);
inline void LevelContainerManager_Retire(LevelContainerManager* manager, LevelContainer* container)
{
    LevelContainerManager_Deactivate(manager, container);
}
// Detach, clear its unload word, destroy its things; the container is kept.
void LevelContainerManager_Unload(LevelContainerManager* manager, LevelContainer* container);
// Detach and delete the held container; the holder is cleared. Nothing for an empty holder.
void LevelContainerManager_Destroy(LevelContainerManager* manager, LevelContainer** holder);
// Unregisters and deletes every thing of the container in list order, then clears its thing list.
void LevelContainer_DestroyThings(LevelContainer* container);

extern BaseThing* gGameThing;

// A new manager of the index for the container, made by the class's own creator (physics
// managers: noPhysics selects no physics scene); null for an index without one.
EdClassManager* LevelContainer_CreateManager(int32_t managerIndex, LevelContainer* container, int32_t noPhysics);
