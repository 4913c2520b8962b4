/*
 * Reads a character's state for the AI without changing it; a missing entry or params counts as no
 * flags.
 */
#pragma once

// The small character tests the AI passes share.

#include "game/characters/CharacterInstance.h"
#include "game/actions/FixedActionIds.h"

// Any bit in the top byte of the state flags means not alive.
inline bool CharAI_Alive(const CharacterInstance& c) { return (c.stateFlags >> 24) == 0; }
inline uint32_t CharAI_Traits(const CharacterInstance& c)
{
    return c.entry && c.entry->params ? c.entry->params->traits : 0;
}
inline uint32_t CharAI_KindFlags(const CharacterInstance& c) { return c.entry ? c.entry->kindFlags : 0; }
inline bool CharAI_InAction(const CharacterInstance& c, int16_t id) { return FixedAction_Is(c.typeBlock.action.id, id); }
// Squared, so compare it with a squared range: 5 units apart gives 25.
inline float CharAI_DistSqr(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}
