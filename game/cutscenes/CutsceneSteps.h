#pragma once

// The cutscene system's steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void Cutscene_FrameStart();
void Cutscene_Step();
void Cutscene_TriggerCheck();
void Cutscene_Update();
void StartupCutscene_Step();
void CutScenes_ConfigureList();
void CutScenePlayer_Configure();
void Cutscene_RegisterHandlers();
