#include "ry2api/ry3d/ryshaderprogram.h"

#include "platform/foundation/system/Pending.h"

int32_t RyShaderProgramCreate(const uint32_t*, const uint32_t*)
{
    PENDING("RyShaderProgramCreate");
    return 0;
}
