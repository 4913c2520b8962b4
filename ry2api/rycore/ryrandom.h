#pragma once

#include <cstdint>

// The engine's two generators.
//
// Linear congruential: state = state * 1664525 + 1013904223 (mod 2^32). One
// shared state (starting at 0), or a caller's own state word.
//
// Park-Miller minimal standard (16807, 2^31 - 1, Schrage's 127773 and 2836):
// each stream keeps a stored word, the value XOR 0x075BD924. The shared
// stream starts with the stored word 1. A null state pointer means the shared
// stream.
//
// The shared states take no lock: step each from one thread at a time.

void RyRandSeed(uint32_t value);
uint32_t RyRand();
uint32_t RyRandState(uint32_t* state);
// [0, 1) from the low 23 bits of the stepped state.
float RyRandFloat();
float RyRandFloatState(uint32_t* state);

void RyRandSeededSet(int32_t* state, int32_t value);
// Steps the stream and returns the new stored word (never negative).
int32_t RyRandSeeded(int32_t* state);
// Steps the stream and returns stored word * 2^-31, in [0, 1] (1.0 possible).
float RyRandFloatSeeded(int32_t* state);

// The name other callers use for the same service.
inline int32_t RyRandInt(int32_t* state) { return RyRandSeeded(state); }
