#include "ry2api/rycore/PC/rypadsystem.h"

#include "platform/foundation/system/Pending.h"

#include <cstring>

void RyPadBuildConfig(RyPadSystem*, int32_t, RyPadConfig* out, int32_t, int32_t, int32_t)
{
    PENDING("RyPadBuildConfig");
    if (out) std::memset(out, 0, sizeof *out);
}
