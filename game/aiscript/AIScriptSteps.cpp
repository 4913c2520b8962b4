#include "game/aiscript/AIScriptSteps.h"

#include "gameapi/effects/objects/part/Parts.h"

#include "platform/foundation/system/Pending.h"

void AIPathControlSys_Update() { PENDING("AIPathControlSys_Update"); }
void AIPathControl_Reset() { PENDING("AIPathControl_Reset"); }
void AIScript_LoadAll() { PENDING("AIScript_LoadAll"); }
void Parts_Init() { Parts_InitPermanent(0); }

void AIPathControl_SetValue(int32_t value)
{
    (void)value;
    PENDING("AIPathControl_SetValue");
}
