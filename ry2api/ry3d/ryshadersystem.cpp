#include "ry2api/ry3d/ryshadersystem.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

const char* RyBuiltInShaderSource(uint32_t* length)
{
    if (length)
        *length = uint32_t(RyEmbeddedShaderSourceLength);
    return RyEmbeddedShaderSource;
}
// The frame's command blocks live in the frame scratch half the frame code
// flips; what is left here is the material queues: released materials give
// up their records and new ones get their sort entries before the next frame
// records into them.
void RyDisplayListSwap()
{
    RyDListLock();
    RyDListProcessQueues();
    RyDListUnlock();
}
