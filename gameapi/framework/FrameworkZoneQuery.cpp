/*
 * Refreshes the shared kill-zone query from the given range and view camera 0; without a camera
 * the old centre stays and only the range and the ready mark change.
 */
#include "gameapi/framework/FrameworkZoneQuery.h"

#include "gameapi/framework/GameFramework.h"
#include "gameapi/kine/KillZones.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/rycamera.h"

void Framework_ZoneQuerySetup(float range)
{
    KillZoneQuery& q = gKillZoneQuery;
    const RYCAMERA* camera = GameFramework_GetViewCamera(gGameFramework, 0);
    // Written this way round, the test also turns a NaN range into 0.
    q.range = range > 0.0f ? range : 0.0f;
    q.ready = camera != nullptr;
    if (!camera)
        return;
    for (int32_t i = 0; i < 3; ++i)
        q.centre[i] = camera->world[12 + i];
}
