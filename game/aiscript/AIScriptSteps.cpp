#include "game/aiscript/AIScriptSteps.h"

#include "gameapi/ai/AIScriptLoader.h"
#include "gameapi/effects/objects/part/Parts.h"

#include "platform/foundation/system/Pending.h"

void AIPathControlSys_Update() { PENDING("AIPathControlSys_Update"); }
void AIPathControl_Reset() { PENDING("AIPathControl_Reset"); }
// The global scripts, read once at start-up and kept for the program.
void AIScript_LoadAll() { AIScripts_LoadGlobal("scripts", nullptr); }
void Parts_Init() { Parts_InitPermanent(0); }

void AIPathControl_SetValue(int32_t value)
{
    (void)value;
    PENDING("AIPathControl_SetValue");
}
