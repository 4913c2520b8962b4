// Owner: R2
#include "ry2api/ry3d/rymaterial.h"

#include "platform/foundation/system/Pending.h"

int RyTexReadFile(void*, uint32_t, int)
{
    PENDING("RyTexReadFile");
    return -1;
}
