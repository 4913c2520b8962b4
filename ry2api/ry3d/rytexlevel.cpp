#include "ry2api/ry3d/rytexlevel.h"

#include "platform/foundation/system/Pending.h"

void* RyTexLockLevel(RyTexture*, uint32_t, uint32_t)
{
    PENDING("RyTexLockLevel");
    return nullptr;
}

void RyTexUnlockLevels(RyTexture*)
{
    PENDING("RyTexUnlockLevels");
}

void* RyTexPaletteMemory(RyTexture*)
{
    PENDING("RyTexPaletteMemory");
    return nullptr;
}
