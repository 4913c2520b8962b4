#include "gameapi/kine/KillZones.h"

#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/VirtualSplitScreen.h"
#include "platform/foundation/system/Pending.h"
#include "ry2api/rycore/rycamera.h"

KillZoneQuery gKillZoneQuery;

void Framework_ZoneQuerySetup(float range)
{
    KillZoneQuery& q = gKillZoneQuery;
    const RYCAMERA* camera = GameFramework_GetViewCamera(gGameFramework, 0);
    q.range = range > 0.0f ? range : 0.0f;
    q.ready = camera != nullptr;
    if (!camera)
        return;
    for (int32_t i = 0; i < 3; ++i)
        q.centre[i] = camera->world[12 + i];
}

// The level data's kill zones are not read yet: no zone anywhere.
int32_t Collision_InKillZone(int32_t, const float*)
{
    PENDING("Collision_InKillZone");
    return 0;
}
