#include "gameapi/kine/KillZones.h"

#include "gameapi/framework/GameFramework.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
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

// No level file carries kill-zone lists, so both lists are empty and no
// point lies in either.
int32_t Collision_InKillZone(int32_t, const float*) { return 0; }
