#include "platform/foundation/system/SystemInfo.h"

#include "platform/foundation/system/Pending.h"

uint32_t GetSystemVersion()
{
    PENDING("GetSystemVersion");
    return 0;
}

int GetProcessorCount()
{
    PENDING("GetProcessorCount");
    return 0;
}
