#pragma once

// Positional sound: distance attenuation against the nearer of two
// listeners, the listener-relative position, and the start or refresh of the
// 3-D voice that plays the sound.

#include <cstdint>

// Distance settings, set by the caller before each call.
extern float rySound3DNear;
extern float rySound3DFar;
extern int32_t rySound3DRollOff; // 0 inverse square, 1 linear

// The attenuated volume; relative receives the position in the listener's frame.
int32_t RySound3DAttenuate(float* relative, const float* position, int32_t volume);
// Plays or refreshes the sound at position; the voice slot, a negative
// allocation result, or -1 when nothing plays.
int32_t RySound3DPlay(const float* position, uint32_t soundId, int32_t volume, int32_t volume2, int32_t frequency);
