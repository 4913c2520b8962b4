#include "ry2api/ry3d/ryrenderlock.h"

#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/rycore/rythread_gen.h"

// The render lock comes before the OpenGL-context section, as everywhere.
void RyRenderLock()
{
    if (ryRenderLockId > 0)
        RyCriticalSectionEnter(ryRenderLockId, 1);
    RyGLContextAcquire();
}

void RyWaitRenderHandle()
{
    if (!RyRenderThreadWaitIdle())
        return;
    // The frame in flight has left the render critical section once this passes.
    if (ryRenderLockId > 0) {
        RyCriticalSectionEnter(ryRenderLockId, 1);
        RyCriticalSectionLeave(ryRenderLockId);
    }
}

void RyRenderUnlock()
{
    RyGLContextRelease();
    if (ryRenderLockId > 0)
        RyCriticalSectionLeave(ryRenderLockId);
}
