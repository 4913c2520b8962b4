#include "ry2api/ry3d/PC/rypasstarget_pc.h"

#include "platform/foundation/system/Pending.h"

void RyShadowFilterPasses(const RyLightRenderRecord*)
{
    PENDING("RyShadowFilterPasses");
}
