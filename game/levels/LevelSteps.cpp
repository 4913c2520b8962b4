#include "game/levels/LevelSteps.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/front-end/FrontEndView.h"
#include "game/hud/WorldText.h"
#include "game/front-end/FrontEndLevels.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
#include "game/progress/ProgressCounters.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/LevelLights.h"
#include "game/levels/LevelTable.h"
#include "game/app/PlayFrame.h"
#include "game/levels/WorldLoad.h"
#include "game/levels/FightGroups.h"
#include "game/levels/Flocks.h"
#include "game/levels/GuideManager.h"
#include "game/basics/GameMaths.h"
#include "game/progress/SaveData.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/SpecialNames.h"


void LevelObjects_ClearFirstByte()
{
    if (gCurrentWorld && gCurrentWorld->specialHandles)
        gCurrentWorld->specialHandles[0].resolved = 0;
}

// The scripts' every-frame hooks, which run while a cutscene plays too.
void Area_ScriptHook() { Area_CallSlot(gCurrentWorld, kSlotUpdate); }
void Level_ScriptHook() { Level_CallSlot(gCurrentWorld, kSlotUpdate); }
// The area script's main per-frame work; the level's is Level_Step.
void Area_Step() { Area_CallHook4(gCurrentWorld); }
// The level's per-frame step for the current world.
void Level_Step() { Level_FrameUpdate(gCurrentWorld); }
// The end of every world update, paused or not.
void Area_EndHook() { Area_CallSlot(gCurrentWorld, kSlotLateUpdate); }
void Level_EndHook() { Level_CallSlot(gCurrentWorld, kSlotLateUpdate); }
// Leaving the world: the scripts pick the next level and undo their changes.
void Area_ExitHook() { Area_CallSlot(gCurrentWorld, kSlotExit); }
void Level_ExitHook() { Level_CallSlot(gCurrentWorld, kSlotExit); }
void LevelLoading_FrameStep() { Level_UpdateStreaming(gActiveWorld); }
// The guide's frame.
void DoorWeb_Step()
{
    if (gGuideManager)
        gGuideManager->Update(Game_FrameTime, gCurrentWorld);
}
void DoorWeb_Draw()
{
    if (gGuideManager)
        gGuideManager->Draw(gCurrentWorld);
}
void Level_DispatchFinished() { Level_PostFinished(gCurrentWorld); }
void Level_RunEndCallbacks()
{
    gPlayFrame.levelEnding = 1;
    // Stud icons still flying are counted now, all at once and without their sound.
    gPickupGame.flush = 1;
    WorldText_FinishByEnd(Pickups_CountStud);
    WorldText_RunPendingEnds();
    gPickupGame.flush = 0;
    gPlayFrame.levelEnding = 0;
    // The players' pending studs reach the total only through a bank: the status
    // level banks them itself, a replay keeps them; any other next level (a door
    // back to the hub, a quit) would drop them, so they are banked here.
    const LevelRecord* next = LevelTable_GetRecord(gCurrentLevelIndex);
    if (!gRestartPending && !(next && next == gStatusLevel))
        Progress_BankPendingStuds();
}
// The level start with the titles level and no start menu.
void Level_StartTitles()
{
    if (gTitlesLevel)
        Level_RequestChange(gTitlesLevel, -1, -1);
}
void SpawnGroups_AreaChange()
{
    if (gFightGroupManager)
        FightGroupManager_Reset(gFightGroupManager);
}
// A level of the same area: hub groups keep their definitions.
void SpawnGroups_Reset()
{
    if (gFightGroupManager)
        FightGroupManager_ResetKeepHub(gFightGroupManager);
}
// The game's two extra spawned flocks of up to 50 boids.
void Flock_SetValues()
{
    Flock_SetExtraFlocks(2);
    Flock_SetExtraBoids(50);
}
// The areas keep no state of their own past their scenes, which the leave
// sequence releases itself: there is nothing more to clean up.
void Area_Cleanup(int32_t, int32_t) {}
void LightingEffect_Reset(struct WorldInfo* world) { LevelLights_RestoreBackup(world); }
