// Owner: R2
#include "ry2api/rycore/ryfile/rypak.h"

#include "platform/foundation/system/Pending.h"

int32_t RyPakFindFile(RyPak* pak, const char* name)
{
    (void)pak;
    (void)name;
    PENDING("RyPakFindFile");
    return -1;
}

void* RyPakGetFileData(RyPak* pak, int32_t index, uint32_t* size)
{
    (void)pak;
    (void)index;
    if (size)
        *size = 0;
    PENDING("RyPakGetFileData");
    return nullptr;
}

void RyPakRelease(RyPak* pak)
{
    (void)pak;
    PENDING("RyPakRelease");
}
