/*
 * Holds the storage of the shader-constants flag and the two shader-state words, all zero at
 * start, beside uniform functions whose only return values are -1, false and 0.
 */
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"

#include "platform/foundation/system/Pending.h"

uint8_t ryShaderConstantsManaged = 0;
uint32_t ryShaderStateWords[2] = {};

HRESULT RyShaderSetUniform(uintptr_t, uint32_t, const void*)
{
    PENDING("RyShaderSetUniform");
    return -1;
}

HRESULT RyShaderSetUniformArray(uint32_t, uint32_t, uint32_t, const float*)
{
    PENDING("RyShaderSetUniformArray");
    return -1;
}

bool RyShaderHasUniform(uint32_t)
{
    PENDING("RyShaderHasUniform");
    return false;
}

uint32_t RyShaderOutputFlags(int32_t)
{
    PENDING("RyShaderOutputFlags");
    return 0;
}
