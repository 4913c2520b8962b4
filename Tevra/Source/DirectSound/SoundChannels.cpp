/*
 * Forwards both calls to CSoundMixer and drops their error codes.
 */
#include "Tevra/Source/DirectSound/SoundChannels.h"

#include "Tevra/Source/DirectSound/CSoundMixer.h"

void PauseSoundChannels()
{
    CSoundMixer::PauseAll();
}

void ResumeSoundChannels()
{
    CSoundMixer::ResumeAll();
}
