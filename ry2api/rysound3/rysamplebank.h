#pragma once

// The sample bank as the game framework's sound thing sees it: sample files
// registered by path, the needed set that the loader keeps resident, voices
// started from a sample handle, and the listener query.

#include <cstdint>

struct RySoundListener;

// Registers a sound file and returns its handle (0 to 0x7FFE): stream tracks
// play from disk, other samples are loaded while the needed set names them.
// -1 when the name cannot be registered; a null path finishes the bank.
int32_t RySampleLoad(const char* path, int32_t stream, int32_t global);
// (Re)initialises the bank over the sample table (null: the registered files).
void RySoundBankInit(const void* table);
// The set of needed handles: one bit per handle in 16-bit words.
void RySampleSetNeededSet(const uint16_t* bits, int32_t words);
// Copies the needed set into the loader's working set and refreshes the bank.
void RySoundApplyNeeded(int32_t flag);
// 1 when the handle's sample data is resident.
int32_t RySampleIsLoaded(uint32_t handle);
// The native rate of a sample; 0 when it is not resident.
int32_t RySampleRate(uint32_t handle);

// Starts a voice of the sample, positioned when a position is given (with the
// distance settings of rysound3d.h); the voice, or -1.
int32_t RySoundPlay(const float* position, uint32_t handle, int32_t left, int32_t right, int32_t frequency);
// The same for a voice that loops until stopped.
int32_t RySoundPlayLooping(const float* position, uint32_t handle, int32_t volume, int32_t frequency);
// Non-zero while the voice plays.
int32_t RyVoiceIsPlaying(int32_t voice);
// Stops the voice and frees its slot.
void RyVoiceStop(int32_t voice);
// Sets a playing voice's volume (0 to 16383) and rate.
void RyVoiceSetVolumeAndRate(int32_t voice, int32_t volume, int32_t frequency);

// 1 with the nearest active listener, 0 when none is active.
int32_t RySoundFindListener(RySoundListener** out, const float* position, float farDistance);
