#include "gameapi/kine/KillZones.h"

#include "platform/foundation/system/Pending.h"

// The level data's kill zones are not read yet: no zone anywhere.
void Framework_ZoneQuerySetup(float) { PENDING("Framework_ZoneQuerySetup"); }
int32_t Collision_InKillZone(int32_t, const float*)
{
    PENDING("Collision_InKillZone");
    return 0;
}
