/*
 * Passes AI hint bits to the framework and gives a jump height: 1.2 with mask 2 set, otherwise the
 * configured value.
 */
#include "game/cutscenes/AIHints.h"

#include "gameapi/ai/AIHintTable.h"

float gAIJumpHeight = 1.0f;

void AIHint_RegisterGlobal(const char* displayName, const char* keyName, int32_t bit, int32_t* out)
{
    AIHint_Register(displayName, keyName, static_cast<uint32_t>(bit));
    if (out)
        *out = bit;
}

float AIHint_JumpHeight(uint32_t, uint8_t hintBits) { return (hintBits & 2) ? 1.2f : gAIJumpHeight; }
