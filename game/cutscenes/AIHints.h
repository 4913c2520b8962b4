#pragma once

// The game's side of the AI movement hints: named hint bits kept in game
// globals, and how high a creature jumps for a set of hint bits.

#include <cstdint>

// The game's configured jump height for the AI.
extern float gAIJumpHeight;

// Registers the hint with the framework and stores the bit at out (when not
// null) whether or not the framework took it.
void AIHint_RegisterGlobal(const char* displayName, const char* keyName, int32_t bit, int32_t* out);
// Another name for the same service.
inline void AI_RegisterLinkFlagInto(const char* displayName, const char* keyName, int32_t bit, int32_t* out)
{
    AIHint_RegisterGlobal(displayName, keyName, bit, out);
}
float AIHint_JumpHeight(uint32_t creature, uint8_t hintBits);
