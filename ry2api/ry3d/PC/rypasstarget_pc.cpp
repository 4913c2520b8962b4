#include "ry2api/ry3d/PC/rypasstarget_pc.h"

#include "platform/foundation/system/Pending.h"

int32_t ryPassMode = 0;
RyTexture* ryPass5Colour = nullptr;
RyTexture* ryPass5Depth = nullptr;
int32_t ryPass5Level = 0;

void RySelectPassTarget(int32_t)
{
    PENDING("RySelectPassTarget");
}

void RyPass5TargetBind(RyTexture*, RyTexture*, int32_t, int32_t)
{
    PENDING("RyPass5TargetBind");
}

HRESULT RyBindSlotTarget(int32_t, RyTexture*, uint32_t)
{
    PENDING("RyBindSlotTarget");
    return -1;
}

void RySamplerPairApply(uint32_t, const uint32_t*)
{
    PENDING("RySamplerPairApply");
}

void RyPostFilterPhase(int32_t)
{
    PENDING("RyPostFilterPhase");
}

void RyPostFiltersRun(bool)
{
    PENDING("RyPostFiltersRun");
}

void RyShadowFilterPasses(const RyLightRenderRecord*)
{
    PENDING("RyShadowFilterPasses");
}

HRESULT RyNvidiaFrameStep()
{
    PENDING("RyNvidiaFrameStep");
    return -1;
}
