#include "ry2api/shaderbuilder/d3d/ryshadergenerate_pc.h"

#include "ry2api/ry3d/rymaterial.h"

#include "platform/foundation/system/Pending.h"

void RyShaderBuilderSetUp(RyShaderManagerPC* manager, const char*, uint32_t)
{
    PENDING("ShaderBuilderGen::ParseSource");
    if (manager)
        manager->builder = nullptr;
}

int32_t RyShaderBuilderLevel(const RyShaderManagerPC*) { return ryShaderLevel; }

bool RyShaderBuilderReducedOutput(const RyShaderManagerPC*) { return false; }

bool RyShaderGenerateSources(RyShaderManagerPC*, const ShaderMtlDescFilter&, uint8_t, RyShaderSources* out)
{
    PENDING("ShaderBuilderGen::Generate");
    if (out)
        *out = {};
    return false;
}
