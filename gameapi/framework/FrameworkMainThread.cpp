#include "gameapi/framework/FrameworkMainThread.h"

#include "gameapi/levels/LevelContainerManager.h"
#include "ry2api/rycore/PC/bgproc_pc.h"

void Framework_RunOnMainThread(void (*step)(void*), void* arg)
{
    RyBgProcRunOnMainThread(step, arg);
}

void Framework_RunHandedOverSteps()
{
    if (RyBgProcIsThread())
        return;
    // The steps change the lists themselves, under the lock.
    RyBgProcRunHandedSteps();
    // A running job may still be setting up the things it registered.
    if (!RyBgProcGetState())
        LevelContainerManager_TakeWaiting(gLevelContainerManager);
}

bool Framework_HandOverWaiting()
{
    return RyBgProcHandedStepsWaiting();
}
