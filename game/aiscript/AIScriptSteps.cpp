#include "game/aiscript/AIScriptSteps.h"

#include "game/aiscript/AIPathSources.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/ai/AIScriptLoader.h"
#include "gameapi/effects/objects/part/Parts.h"

// The current level's controllers, re-decided once a frame; nothing without
// AI data or a system.
void AIPathControlSys_Update()
{
    WorldInfo* world = gCurrentWorld;
    if (world && world->aiData)
        AIPathControlSys_Update(world->pathControl);
}
// The game-wide timer the kind-5 controllers follow starts again at 0.
void AIPathControl_Reset() { gAIPathTimer.current = 0.0f; }
// The global scripts, read once at start-up and kept for the program.
void AIScript_LoadAll() { AIScripts_LoadGlobal("scripts", nullptr); }
void Parts_Init() { Parts_InitPermanent(0); }

// The game event's value is the timer's current frame.
void AIPathControl_SetValue(int32_t value) { gAIPathTimer.current = float(value); }
// While the party follows its leader the game may not pause.
int32_t AIPathControl_IsBlocking()
{
    const WorldInfo* world = gCurrentWorld;
    return world ? AIPathControlSys_IsFollowing(world->pathControl) : 0;
}
