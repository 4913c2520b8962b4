// The compile step of shader object creation.

#include "ry2api/shaderbuilder/d3d/ryshaderobject_pc.h"

#include "platform/foundation/system/Pending.h"

int32_t RyShaderCompile(const char*, uint32_t, const char*, const char*, uint32_t, Tevra::ID3DXBuffer** code,
                        Tevra::ID3DXConstantTable** constants)
{
    PENDING("RyCompileShaderCg");
    // Null outputs are skipped; the others are cleared, so a caller that releases them after the
    // error does not touch a stale pointer.
    if (code)
        *code = nullptr;
    if (constants)
        *constants = nullptr;
    return int32_t(0x88760B59u);
}
