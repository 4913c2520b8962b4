/*
 * Steps two pseudo-random generators whose state is either a word kept here or one the caller
 * passes in. The plain functions forward to the state-taking forms, so both share one step and one
 * float conversion.
 */
#include "ry2api/rycore/ryrandom.h"

#include <bit>

namespace {

uint32_t sharedState = 0;
int32_t sharedSeeded = 1;

constexpr uint32_t kMask = 0x075BD924u;

uint32_t Step(uint32_t s) { return s * 1664525u + 1013904223u; }

float ToUnit(uint32_t s) { return std::bit_cast<float>((s & 0x7FFFFFu) | 0x3F800000u) - 1.0f; }

// Unmasks the stored word, steps it and masks it again. Splitting x by the quotient k keeps the
// products within 32 bits; a negative difference is brought back into range by adding the modulus.
int32_t StepSeeded(int32_t stored)
{
    int32_t x = static_cast<int32_t>(static_cast<uint32_t>(stored) ^ kMask);
    const int32_t k = x / 127773;
    x = 16807 * (x - 127773 * k) - 2836 * k;
    if (x < 0)
        x += 2147483647;
    return static_cast<int32_t>(static_cast<uint32_t>(x) ^ kMask);
}

int32_t* Stream(int32_t* state)
{
    if (!state)
        return &sharedSeeded;
    // Only a caller's zero is replaced; the shared stream returns above with whatever word it
    // holds, zero included.
    if (*state == 0)
        *state = 1;
    return state;
}

} // namespace

void RyRandSeed(uint32_t value) { sharedState = value; }

uint32_t RyRand() { return RyRandState(&sharedState); }

uint32_t RyRandState(uint32_t* state)
{
    *state = Step(*state);
    return *state;
}

float RyRandFloat() { return RyRandFloatState(&sharedState); }

float RyRandFloatState(uint32_t* state) { return ToUnit(RyRandState(state)); }

void RyRandSeededSet(int32_t* state, int32_t value) { *(state ? state : &sharedSeeded) = value; }

int32_t RyRandSeeded(int32_t* state)
{
    int32_t* s = Stream(state);
    *s = StepSeeded(*s);
    return *s;
}

float RyRandFloatSeeded(int32_t* state)
{
    return static_cast<float>(RyRandSeeded(state)) * std::bit_cast<float>(0x30000000u);
}
