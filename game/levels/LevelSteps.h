#pragma once

// The level layer's steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void LevelObjects_ClearFirstByte();
void Area_ScriptHook();
void Level_ScriptHook();
void Area_Step();
void Level_Step();
void Area_EndHook();
void Level_EndHook();
void Area_ExitHook();
void Level_ExitHook();
void LevelLoading_FrameStep();
void DoorWeb_Step();
// The guide's drawing: its debug page, the target's highlight, the marker.
void DoorWeb_Draw();
void Level_DispatchFinished();
void Level_RunEndCallbacks();
void Level_ReleaseThings();
void WorldInfo_ReleaseObjects();
void WorldInfo_ReleaseSounds();
void LevelTable_EndLevel();
void Level_SelectNext();
void Level_PostLevelEnding();
void Level_ClearBumpAllocators();
void Level_RequestLoad();
void Level_StartTitles();
void SpawnGroups_AreaChange();
void SpawnGroups_Reset();
void Area_WriteCounterText();
void Area_LevelStart();
void Level_PostLevelStarted();
void LevelObjects_InitForGame();
void Levels_ConfigureList();
void Areas_ConfigureList();
void Episodes_ConfigureList();
void Surfaces_SaveOriginals();
void Areas_ConfigurePlayersAndResidents();
void Levels_ConfigurePlayersAndResidents();
void Levels_LinkEpisodes();
void Flock_SetValues();
void WorldInfo_InitOnce();
// The system menu's two level choices: the start level, the new-game level.
void LevelTable_FirstStep();
void LevelTable_SecondStep();
void LevelTable_MenuStep();

// The area's counter text the area preparation writes.
constexpr int32_t kAreaCounterChars = 48;
extern char gAreaCounterText[kAreaCounterChars];

// Per-level resets the level start runs.
void SuperCounters_ResetDisplays();
void SuperCounters_InitDisplays();
void SuperCounters_LevelReset(struct WorldInfo* world);
// The lights the scripts changed in the last play get their saved values back.
void LightingEffect_Reset(struct WorldInfo* world);
// The area's clean-up when a level is left (value 1; the restart flag of the leaving).
void Area_Cleanup(int32_t value, int32_t restart);
