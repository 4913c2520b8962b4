// The front end's share of the game's frame, level change and level start:
// each step hands the moment to the front-end unit that owns it.

#include "game/front-end/FrontEndSteps.h"

#include "game/front-end/AreaLoading.h"
#include "game/front-end/FrontEndEvents.h"
#include "game/front-end/LevelEnd.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "game/basics/GameMaths.h"
#include "game/progress/ProgressStore.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/GameFramework.h"

namespace {

int32_t AreaOfLevel(const LevelRecord* level) { return level && level->areaIndex != 255 ? level->areaIndex : -1; }

const LevelRecord* LevelAt(int32_t index) { return gLevels && index >= 0 && index < gLevelCount ? &gLevels[index] : nullptr; }

// The level the change is heading for: the door's, else the pending one.
const LevelRecord* NextLevel()
{
    if (const LevelRecord* door = LevelAt(gDoorDestination))
        return door;
    return gPendingLevel;
}

} // namespace

// The titles level keeps the system menu's front end up to date.
void FrontEnd_TitlesLevelStep() { GameFrontend_Update(gGameFrontend); }

// The titles level keeps its display: the system menu's pending page is
// brought back instead of clearing it.
void FrontEnd_RefreshStep()
{
    if (gGameFramework)
        gGameFramework->apiMenuFlow.ApplySelection();
}

int32_t FrontEnd_NextArea() { return AreaOfLevel(NextLevel()); }

// Leaving the area (or starting the demo) notes the hub to return to, then
// releases what the area held and resets the items before the next area's load.
void FrontEnd_SetUpNextArea()
{
    const LevelRecord* here = gCurrentWorld ? gCurrentWorld->level : nullptr;
    const LevelRecord* next = NextLevel();
    const bool areaChange = next && AreaOfLevel(next) != AreaOfLevel(here);
    if (!gLevelFlow.demoFlag && !areaChange)
        return;
    Level_FindReturnHub();
    Area_ReleaseBeforeChange();
    Items_ResetForArea(AreaOfLevel(next), 1);
}

// The next area's load starts from a clean slate: the screens of the area
// start wait for the loader to report again.
void FrontEnd_AreaLoader()
{
    gAreaLoad.areaLoaded.store(0, std::memory_order_release);
    gAreaLoad.levelStartMark = 0;
}

// A game started in a hub area returns to that hub.
void FrontEnd_HubAreaStart()
{
    gAreaLoad.hubReturnSet = 1;
    gAreaLoad.hubReturnArea = gCurrentAreaIndex;
    gAreaLoad.hubReturnLevel = gCurrentLevelIndex;
}

// The front-end sequence empties the progress store's second region.
void FrontEnd_SequenceStart()
{
    if (gProgressStore)
        gProgressStore->regions[1] = ProgressRegion{};
}

// A new area (or the demo) starts: the area's per-start resets run.
void FrontEnd_LoadAreaData()
{
    if (gLevelFlow.demoFlag || gNextArea != gLastArea)
        Area_ResetPlayState();
}
