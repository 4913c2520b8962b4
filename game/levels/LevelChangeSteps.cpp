// The level layer's steps of the level change (leaving the world, choosing
// the next level and area, asking for its load), of the area preparation and
// the level start, and the two level choices the system menu's start makes.

#include "game/levels/LevelSteps.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/SpecialNames.h"
#include "game/levels/WorldLoad.h"
#include "game/app/KuboGameThingHooks.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/sound/SoundObject.h"

#include <cstdio>

char gAreaCounterText[kAreaCounterChars] = {};

namespace {

// The menu flow's save operation while a new save is made.
constexpr int32_t kSaveOperationCreate = 2;

const LevelRecord* LevelAtIndex(int32_t index)
{
    return gLevels && index >= 0 && index < gLevelCount ? &gLevels[index] : nullptr;
}

// The area a level is played in: its first area once the game has set it,
// else the area the level table gives it.
int32_t AreaOfLevel(const LevelRecord* level)
{
    if (!level)
        return -1;
    if (level->firstArea >= 0)
        return level->firstArea;
    return level->areaIndex == 255 ? -1 : level->areaIndex;
}

// Levels whose change leaves the game's play state: the demo, the status and
// story-scene levels, and the credits.
bool LeavesPlay(const LevelRecord* level)
{
    if (!level)
        return false;
    return (level->flags & (kLevelStatus | kLevelIntro | kLevelMidtro | kLevelOutro)) || level == gCreditsLevel;
}

} // namespace

// The things of the level left stop being processed and drawn while the
// change runs; the level start turns them on again.
void Level_ReleaseThings()
{
    WorldInfo* world = gCurrentWorld;
    if (!world || !world->container)
        return;
    LevelContainer::SetThingsBit1(world->container, 0);
    LevelContainer::SetThingsBit2(world->container, 0);
}

// The world's handles of named scene objects no longer resolve: the scene
// they name may be gone before the next level resolves them again.
void WorldInfo_ReleaseObjects()
{
    WorldInfo* world = gCurrentWorld;
    if (!world || !world->specialHandles)
        return;
    const int32_t count = SpecialNames_Count();
    for (int32_t i = 0; i < count; ++i) {
        world->specialHandles[i].resolved = 0;
        world->specialHandles[i].objectId = -1;
    }
}

// No sound of the level left keeps playing into the next one.
void WorldInfo_ReleaseSounds() { SoundObjects_DestroyAll(); }

// The level table's per-level timers end with the level.
void LevelTable_EndLevel()
{
    gLevelSelection.countdown = 0.0f;
    gLevelSelection.countdownStep = -1;
    gLevelSelection.titleTimer = 0.0f;
}

// The next level: the door destination, else the pending level, else the
// level the change asked for, else the titles level. The area globals follow
// it, and the exit state says whether the change leaves ordinary play.
void Level_SelectNext()
{
    const WorldInfo* world = gCurrentWorld;
    const int32_t asked = gCurrentLevelIndex;
    const LevelRecord* left = world ? world->level : nullptr;
    if (left)
        gLevelFlow.lastLevel = left->index;
    int32_t next = -1;
    if (gDoorDestination >= 0 && LevelAtIndex(gDoorDestination))
        next = gDoorDestination;
    else if (gPendingLevel)
        next = gPendingLevel->index;
    else if (LevelAtIndex(asked))
        next = asked;
    else if (gTitlesLevel)
        next = gTitlesLevel->index;
    gCurrentLevelIndex = next;
    const LevelRecord* target = LevelAtIndex(next);
    gLastArea = world && world->areaIndex >= 0 ? world->areaIndex : gLastArea;
    gNextArea = AreaOfLevel(target);
    gCurrentAreaIndex = gNextArea;
    gNewGame.exitState = gLevelFlow.demoFlag || LeavesPlay(left) || LeavesPlay(target) ? 2 : 1;
}

// Worlds that hold no level start their next load with their whole buffer.
void Level_ClearBumpAllocators()
{
    for (WorldInfo* world : {WorldInfo_A(), WorldInfo_B()})
        if (world && !world->inUse)
            world->bufferCursor = world->bufferStart;
}

// The next level is the one the area start loads.
void Level_RequestLoad() { gRequestedLevel = gCurrentLevelIndex; }

// The area's counter text: the next area, the current level and the door
// destination (-1 where none).
void Area_WriteCounterText()
{
    std::snprintf(gAreaCounterText, sizeof gAreaCounterText, "%d %d %d", gNextArea, gCurrentLevelIndex,
                  gDoorDestination);
}

// A restart skips the choice of the next area: the level start takes the
// area back from the world it plays.
void Area_LevelStart()
{
    const WorldInfo* world = gCurrentWorld;
    if (gCurrentAreaIndex == -1 && world && world->areaIndex >= 0)
        gCurrentAreaIndex = world->areaIndex;
}

void LevelTable_FirstStep() { Level_SelectStartLevel(); }
void LevelTable_SecondStep() { Level_SelectNewGameLevel(); }

// A game started with saves: a save being made starts the story from its
// first level; a loaded or opened save goes on from the start level.
void LevelTable_MenuStep()
{
    const FrameworkAPIMenu::APIMenuFlow* flow = gAPIMenuFlow;
    if (!flow)
        return;
    if (flow->saveOperation == kSaveOperationCreate)
        LevelTable_SecondStep();
    else
        LevelTable_FirstStep();
}
