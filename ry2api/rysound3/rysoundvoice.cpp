#include "ry2api/rysound3/rysoundvoice.h"

#include "platform/foundation/system/Pending.h"

int32_t RySoundVoiceAlloc(RySoundVoiceTable*, uint32_t, bool)
{
    PENDING("RySoundVoiceAlloc");
    return -1;
}

int32_t RySoundVoiceSetPosition(RySoundVoiceTable*, int32_t, const float*, int32_t)
{
    PENDING("RySoundVoiceSetPosition");
    return -1;
}

void RySoundVoiceStart(RySoundVoiceTable*, int32_t, uint8_t, float, int32_t)
{
    PENDING("RySoundVoiceStart");
}
