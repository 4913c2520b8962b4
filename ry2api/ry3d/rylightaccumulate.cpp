// Owner: CV
#include "ry2api/ry3d/rylightaccumulate.h"

#include "platform/foundation/system/Pending.h"

int RyLightAccumulateFirst(const void*, const float*, float*, float*, float*, float*)
{
    PENDING("RyLightAccumulateFirst");
    return 0;
}

int RyLightAccumulateSecond(const void*, const float*, float*, float*, float*, float*)
{
    PENDING("RyLightAccumulateSecond");
    return 0;
}

int RyLightAccumulateThird(const void*, const float*, float*, float*, float*, float*)
{
    PENDING("RyLightAccumulateThird");
    return 0;
}
