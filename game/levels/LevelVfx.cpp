#include "game/levels/LevelVfx.h"

#include "platform/foundation/system/Pending.h"

int32_t LevelVfx_StartAt(const char* name, const float* position)
{
    (void)name, (void)position;
    PENDING("LevelVfx_StartAt");
    return -1;
}
