// Owner: S4
#include "ry2api/ry3d/rylightset.h"

#include "platform/foundation/system/Pending.h"

int32_t RyLightSetPositional(const float*, const float*)
{
    PENDING("RyLightSetPositional");
    return 0;
}

void RyMtlSetupLighting(const RYMTL*) { PENDING("RyMtlSetupLighting"); }
