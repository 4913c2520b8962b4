#include "ry2api/ry3d/rymaterial.h"

#include "platform/foundation/system/Pending.h"

RyMaterial* RyMtlCreate(int, uint8_t, int, int)
{
    PENDING("RyMtlCreate");
    return nullptr;
}

void RyMtlUpdate(RyMaterial*)
{
    PENDING("RyMtlUpdate");
}

int RyTexReadFile(void*, uint32_t, int)
{
    PENDING("RyTexReadFile");
    return -1;
}
