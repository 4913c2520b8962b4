#include "ry2api/ry3d/ryshadersystem.h"

#include "platform/foundation/system/Pending.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

const char* RyBuiltInShaderSource(uint32_t* length)
{
    if (length)
        *length = uint32_t(ryEmbeddedShaderSourceLength);
    return ryEmbeddedShaderSource;
}
void RyDisplayListSwap() { PENDING("RyDisplayListSwap"); }
