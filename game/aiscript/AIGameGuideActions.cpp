// The script's "SpawnGuide": hands a task of the level's area to the guide.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"

#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"

using namespace aigame;

// Returns 0 while there is no current world, so the row is not done and the request is not lost.
// It does not look at first: the call that finds a world hands over the task and ends the row.
int32_t AIAct_SpawnGuide(RY_AIACT_ARGS)
{
    (void)instance, (void)creature, (void)first;
    WorldInfo* world = gCurrentWorld;
    if (!world)
        return 0;
    const char* taskName = nullptr;
    const char* locatorName = nullptr;
    const char* scriptOverride = nullptr;
    bool force = false, atNextDoor = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* v = After(w, "task="))
            taskName = v;
        else if (const char* v = After(w, "locator="))
            locatorName = v;
        else if (const char* v = After(w, "script_override="))
            scriptOverride = v;
        if (Holds(w, "force_spawn"))
            force = true;
        if (Holds(w, "at_next_door"))
            atNextDoor = true;
        // Words are read in order, so the last of the two placement words wins: "at_next_door"
        // then "with_party" leaves atNextDoor false.
        if (Holds(w, "with_party"))
            atNextDoor = false;
    }
    AreaTask* task = Task_FindInWorldArea(world, taskName);
    void* locator = locatorName && system ? AIGame_FindLocator(system, locatorName) : nullptr;
    // With no guide manager the request is dropped, yet the row still ends.
    if (gGuideManager)
        gGuideManager->SetScriptedTask(world, task, locator, atNextDoor, force, scriptOverride);
    return 1;
}
