#include "ry2api/rysound3/rystreamplayer.h"

#include "platform/foundation/system/Pending.h"

int32_t RyStreamPlayerRefill(RyStreamPlayer*, uint32_t, uint32_t)
{
    PENDING("RyStreamPlayerRefill");
    return 0;
}

void RyStreamPlayerReformat(RyStreamPlayer*, const WAVEFORMATEX*)
{
    PENDING("RyStreamPlayerReformat");
}
