#include "game/sound/GameSfxVoice.h"

#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SoundInterface.h"

void GameSfx_PlayAndSetVoice(const char* name, int32_t sample, float a, float b, float c, const float* position)
{
    if (sample == -1)
        sample = GameSfx_FindSample(name);
    if (sample < 0)
        return;
    // Cleared first, so that a play that starts no voice leaves none to set.
    gSfxSharedHandle = 0;
    Sfx_Play(gSoundSystem, sample, position, &gSfxSharedHandle, 1.0f, 1.0f, -1, 0, 8);
    SfxVoice_SetParams(gSoundSystem, &gSfxSharedHandle, a, b, c);
}
