// Owner: E5B
#include "ry2api/ry3d/rymtlregister.h"

#include "platform/foundation/system/Pending.h"

void RyMtlRegister(RYMTL*)
{
    PENDING("RyMtlRegister");
}

int RyMtlDListAcquire(RYMTL*)
{
    PENDING("RyMtlDListAcquire");
    return 0;
}
