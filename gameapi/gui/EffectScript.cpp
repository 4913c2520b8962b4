/*
 * Answers false on each call, the result for nothing loaded.
 */
#include "gameapi/gui/EffectScript.h"

#include "platform/foundation/system/Pending.h"

bool EffectScript_LoadOnce()
{
    PENDING("EffectScript_LoadOnce");
    return false;
}
