#include "ry2api/ry3d/ryprim.h"

#include "platform/foundation/system/Pending.h"

void RyPrimBegin(int32_t, int32_t, RyMaterial*, const float*, int32_t, int32_t, int32_t, int32_t)
{
    PENDING("RyPrimBegin");
}

void RyPrimEnd(int32_t) { PENDING("RyPrimEnd"); }

int32_t RyPrimReserve(int32_t, int32_t)
{
    PENDING("RyPrimReserve");
    return 0;
}

void RyPrimVertex(int32_t, const float*, uint32_t) { PENDING("RyPrimVertex"); }
