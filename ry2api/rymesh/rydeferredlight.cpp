// Owner: V2
#include "ry2api/rymesh/rydeferredlight.h"

#include "platform/foundation/system/Pending.h"

void RyDeferredLightDraw(RyDeferredFilter*, const RyLightRenderRecord*, bool, bool)
{
    PENDING("RyDeferredLightDraw");
}

void RyDeferredShadowResolve(RyDeferredFilter*, const RyLightRenderRecord*, bool)
{
    PENDING("RyDeferredShadowResolve");
}
