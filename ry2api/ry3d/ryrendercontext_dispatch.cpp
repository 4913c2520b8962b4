// Owner: C2
#include "ry2api/ry3d/ryrendercontext_gen.h"

#include "platform/foundation/system/Pending.h"

void RyRenderContextBeginFrame()
{
    // RyDrawFrame pops one event at frame end if the index rose since this call.
    PENDING("RyRenderContextBeginFrame");
}

void RyRenderContextDrawLayer(const RyLayerEntry*)
{
    PENDING("RyRenderContextDrawLayer");
}
