#pragma once

// The sound-effect player: every sound effect of the game starts here. A
// played effect is a sound object in the current level container, filed in
// one of 128 voice slots; the caller's handle (slot in the low 16 bits,
// generation in the high 16) refreshes the same voice later.

#include <cstdint>

class SoundInterface;

// The handle the fire-and-forget wrappers share; a play through it always
// starts a new voice.
extern uint32_t gSfxSharedHandle;

inline uint32_t SfxHandle_Make(uint32_t slot, uint32_t generation)
{
    return (slot & 0xFFFF) | (generation << 16);
}
inline uint32_t SfxHandle_Slot(uint32_t handle)
{
    return handle & 0xFFFF;
}
inline uint32_t SfxHandle_Generation(uint32_t handle)
{
    return handle >> 16;
}

void Sfx_Play(SoundInterface* sound, int32_t sampleIndex, const float* position, uint32_t* handle,
              float volumeFactor, float pitchFactor, int32_t sceneSlot, uint32_t userWord, int32_t keepAliveFrames);
void Sfx_PlayIndex(int32_t sampleIndex, const float* position);
// Stops the voice a handle names, when it is still live, and clears the
// handle; the sound object goes at its next update.
void Sfx_VoiceStop(SoundInterface* sound, uint32_t* handle);
// Stores three values in the voice a handle names while that voice is live;
// otherwise the handle is cleared.
void SfxVoice_SetParams(SoundInterface* sound, uint32_t* handle, float a, float b, float c);
void Sfx_PlayIndexVolume(int32_t sampleIndex, const float* position, float volumeFactor);
void Sfx_PlayNamed(const char* name, const float* position);
void Sfx_PlayNamedVolume(const char* name, const float* position, float volumeFactor);
