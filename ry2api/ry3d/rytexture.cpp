#include "ry2api/ry3d/rytexture.h"

#include "platform/foundation/system/Pending.h"

RyTexture* RyTexCreate(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)
{
    PENDING("RyTexCreate");
    return nullptr;
}

void RyTexDestroy(RyTexture*)
{
    PENDING("RyTexDestroy");
}
