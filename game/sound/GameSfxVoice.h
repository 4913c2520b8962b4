#pragma once

// A game sound started on the shared handle whose voice then takes three
// values of the caller.

#include <cstdint>

// Plays the sample (found by name when the index is -1) and stores a, b and c
// in the voice it started; nothing without a sample or when no voice starts.
void GameSfx_PlayAndSetVoice(const char* name, int32_t sample, float a, float b, float c, const float* position);
