#include "game/support/GameMusic.h"

#include "platform/foundation/system/Pending.h"

int32_t GameMusic_FindTrack(uint32_t kind, const char* name)
{
    (void)kind;
    (void)name;
    PENDING("GameMusic_FindTrack");
    return -1;
}
