#include "Tevra/Source/DirectSound/SoundChannels.h"

#include "platform/foundation/system/Pending.h"

void PauseSoundChannels()
{
    PENDING("PauseSoundChannels");
}

void ResumeSoundChannels()
{
    PENDING("ResumeSoundChannels");
}
