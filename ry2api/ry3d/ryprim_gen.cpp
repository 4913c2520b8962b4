// Owner: C10
#include "ry2api/ry3d/ryprim_gen.h"

#include "platform/foundation/system/Pending.h"

RyPrim2DContext ryPrim2DContexts[4] = {
    {{1.0f, 1.0f}, {0.0f, 0.0f}, 0},
    {{1.0f, 1.0f}, {0.0f, 0.0f}, 0},
    {{1.0f, 1.0f}, {0.0f, 0.0f}, 0},
    {{1.0f, 1.0f}, {0.0f, 0.0f}, 0},
};

void* RyPrimBegin2D(int32_t, int32_t, RYMTL*, int32_t, int32_t)
{
    PENDING("RyPrimBegin2D");
    return nullptr;
}

void RyPrimQuadEnd(int32_t)
{
    PENDING("RyPrimQuadEnd");
}

void RyPrimEnd2D(int32_t)
{
    PENDING("RyPrimEnd2D");
}

void RyDrawRect(int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t)
{
    PENDING("RyDrawRect");
}
