#pragma once

// The game's names for a character-system instance used as a character's
// own animation state (a portrait model, a rider's or cart's controller, a
// linked character or cloak): the same instance routines, under the names
// the game's callers use.

#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharInstance.h"

#include <cstdint>

// Makes the state an instance of the definition found in the resource
// context. Like the game's characters it names no level container: the
// context is no container, and the effect and attachment services read that
// word as one.
inline void CharAnimState_Init(CharInst* state, CharDefinition* definition, void* /*context*/, uint32_t /*flags*/)
{
    CharInst_Init(state, definition, nullptr, nullptr);
}
// Releases its queued animations, attachments and joint buffers before the
// caller frees it.
inline void CharAnimState_Release(CharInst* state) { CharInst_Release(state); }
inline void CharAnimState_Evaluate(CharInst* state) { CharInst_Evaluate(state); }
// Draws it at the matrix (its own world matrix for null).
inline int32_t CharAnimState_Update(CharInst* state, const float* matrix, const float* overrideMatrix,
                                    const float* alpha)
{
    return CharInst_Draw(state, matrix, overrideMatrix, alpha);
}
