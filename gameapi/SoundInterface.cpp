#include "gameapi/SoundInterface.h"

#include "platform/foundation/system/Pending.h"

SoundInterface::SoundInterface()
{
    PENDING("SoundInterface::SoundInterface");
}

SoundInterface::~SoundInterface() = default;

int32_t SoundInterface::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    (void)type;
    (void)event;
    PENDING("SoundInterface::HandleEvent");
    return 1;
}

void SoundInterface_EngineCallback()
{
    PENDING("SoundInterface_EngineCallback");
}
