#pragma once

// The callbacks the sound thing gives the engine's sound layer: blocks of
// the sound layer's memory (the framework's sound-sample heap, else the
// global heap) and the reset of the music player's two stream slots.

#include <cstdint>

struct RyMusicPlayer;

// Resizes a block made here (null: a new block; size 0: frees it and gives
// null). The contents are kept up to the smaller size. Null when no memory
// can be had; the old block is then untouched.
void* SoundCb_Realloc(void* block, uint32_t size);
// Frees a block made by SoundCb_Realloc (null: nothing).
void SoundCb_Free(void* block);
// Puts both stream slots of the current music player into the idle state.
void SoundCb_ResetMusic();
// The same for a given player.
void SoundCb_ResetMusicPlayer(RyMusicPlayer* player);
