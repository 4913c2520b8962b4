#include "ry2api/ry3d/ryrenderlock.h"

#include "platform/foundation/system/Pending.h"

void RyRenderLock()
{
    PENDING("RyRenderLock");
}

void RyRenderUnlock()
{
    PENDING("RyRenderUnlock");
}

void RyWaitRenderHandle()
{
    PENDING("RyWaitRenderHandle");
}
