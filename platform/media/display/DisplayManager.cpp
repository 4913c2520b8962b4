#include "platform/media/display/DisplayManager.h"

#include "platform/foundation/system/Pending.h"

CDisplayRef GetCurrentDisplay()
{
    PENDING("GetCurrentDisplay");
    return CDisplayRef();
}

bool IsDisplayFullScreen()
{
    PENDING("IsDisplayFullScreen");
    return false;
}

uint32_t GetDisplayVideoMemory(const CDisplayRef&)
{
    PENDING("GetDisplayVideoMemory");
    return 0;
}

uint32_t GetDisplayTextureMemory(const CDisplayRef&)
{
    PENDING("GetDisplayTextureMemory");
    return 0;
}

void GetDisplayGPUInfo(const CDisplayRef&, DisplayGPUInfo&)
{
    PENDING("GetDisplayGPUInfo");
}
