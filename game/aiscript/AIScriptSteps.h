#pragma once

// The AI's steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void AIPathControlSys_Update();
void AIPathControl_Reset();
void AIScript_LoadAll();
void Parts_Init();
// Built with the game hooks (game/aiscript/AIGameHooks.h).
int32_t AIGame_Register();
void AIPathControl_SetValue(int32_t value);
// Non-zero while the path controllers' follow or tag state forbids pausing.
int32_t AIPathControl_IsBlocking();

