#include "gameapi/framework/GameFramework.h"
#include "gameapi/sound/SoundInterface.h"

void SoundInterface_Setup(SoundInterface* sound)
{
    if (!sound)
        return;
    if (gGameFramework)
        CMListBase::PushBack(&gGameFramework->listeners, static_cast<IFrameworkEventListener*>(sound));
    sound->soundEngineCallback = reinterpret_cast<void*>(&SoundInterface_EngineCallback);
    // A table that could not be had stays null; the sound thing then finds no samples.
    SoundInterface_InitSampleTable(sound);
}
