#include "ry2api/ry3d/ryshadersystem.h"

#include "platform/foundation/system/Pending.h"

const char* RyBuiltInShaderSource(uint32_t* length)
{
    PENDING("RyBuiltInShaderSource");
    if (length)
        *length = 0;
    return nullptr;
}
void RyPostFiltersCreate(uint32_t) { PENDING("RyPostFiltersCreate"); }
void RyDisplayListSwap() { PENDING("RyDisplayListSwap"); }
