#pragma once

// The game's 16-bit pseudo-random generator. The seed is a plain global that
// callers may save, set to a stored value, draw from and put back; the
// permanent load draws from it on the background thread, so it is atomic.

#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> Game_RandomSeed;
// The game's state word for the engine's float generator.
extern uint32_t Game_RandomFloatState;

// seed = (seed * 9421 + 1) & 0xFFFF; returns the new seed.
uint32_t Game_Random();
// Back to the start values (C library generator seeded with 0, seed 12345,
// float state 523948671, the engine's generators reset).
void Game_ResetRandom();
uint32_t Game_GetRandomSeed();
void Game_SetRandomSeed(uint32_t seed);
