#include "ry2api/ry3d/ryrenderframe.h"

#include "platform/foundation/system/Pending.h"

void RyRenderFrameEnd()
{
    PENDING("RyRenderFrameEnd");
}
