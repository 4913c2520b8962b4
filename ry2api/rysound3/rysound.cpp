#include "ry2api/rysound3/rysound.h"

#include "platform/foundation/system/Pending.h"

void RyStopAllVoices()
{
    PENDING("RyStopAllVoices");
}

void RyResumeStreams()
{
    PENDING("RyResumeStreams");
}

void RyStreamLock()
{
    PENDING("RyStreamLock");
}

void RyStreamUnlock()
{
    PENDING("RyStreamUnlock");
}
