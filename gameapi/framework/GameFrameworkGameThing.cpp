/*
 * Swaps the thing held in gGameThing. The old one leaves the schedule and its owner's list before
 * the new one joins, so the two are not registered together. A null thing only removes.
 */
#include "gameapi/framework/GameFrameworkGameThing.h"

#include "gameapi/framework/BaseThing.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelContainerSchedule.h"

#include <utility>

void GameFramework_SetGameThing(GameFramework* framework, BaseThing* thing)
{
    // Without a framework the global manager serves; that may be null too, and then the new thing
    // gets no owner and no schedule entries.
    LevelContainerManager* manager = framework ? &framework->levelContainers : gLevelContainerManager;
    if (gGameThing) {
        BaseThing* old = gGameThing;
        LevelContainerManager_RemoveThing(manager, old);
        if (old->owner)
            old->owner->things.Unlink(old);
        old->owner = nullptr;
        gGameThing = nullptr;
    }
    if (!thing)
        return;
    gGameThing = thing;
    LevelContainer* global = manager ? manager->globalContainer : nullptr;
    if (global)
        LevelContainer::AddThing(global, thing);
    else
        thing->owner = nullptr;
    if (manager) {
        for (int32_t update : {11, 34})
            FrameworkScheduler_AddUpdate(manager, thing, &update, 0);
        const std::pair<int32_t, int32_t> draws[] = {{0, 800},  {4, 2500}, {5, 2600},
                                                      {6, 3000}, {7, 4100}, {8, 5300}};
        for (const auto& draw : draws)
            FrameworkScheduler_AddDraw(manager, thing, &draw.first, &draw.second, 0);
    }
    // Clears both blocking flags last, once the entries are in place.
    thing->thingFlags &= ~(kThingNoProcess | kThingNoRender);
}
