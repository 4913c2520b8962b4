/*
 * Both shader services report through PENDING and then answer null or false, whatever arguments
 * they receive.
 */
#include "ry2api/ry3d/ryshadermanager.h"

#include "platform/foundation/system/Pending.h"

RyShaderEntry* RyShaderRequest(RyShaderTable*, const RYMTLDESC*, RYMTL*, uint32_t)
{
    PENDING("RyShaderRequest");
    return nullptr;
}

bool RyShaderHasSemantic(const RyShaderEntry*, uint32_t)
{
    PENDING("RyShaderHasSemantic");
    return false;
}
