#include "gameapi/lights/MaterialBuild.h"

#include "platform/foundation/system/Pending.h"

RYMTL* MaterialBuild(uint32_t first, uint32_t second)
{
    (void)first;
    (void)second;
    PENDING("MaterialBuild");
    return nullptr;
}
