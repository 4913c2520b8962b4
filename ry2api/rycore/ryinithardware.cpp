// Owner: E5A
#include "ry2api/rycore/ryinithardware.h"

#include "platform/foundation/system/Pending.h"

int32_t RyInitHardware(int32_t code, ...)
{
    (void)code;
    PENDING("RyInitHardware");
    return 0;
}
