/*
 * Refuses a missing position, so that no ring slot is used up, and otherwise forwards to
 * Blast_Add.
 */
#include "game/combat/AreaHits.h"

Blast* AreaHit_Add(const float* position, float radius, float duration, CharacterInstance* source, int32_t sparkEffect,
                   uint32_t options, int32_t kind)
{
    if (!position)
        return nullptr;
    return Blast_Add(position, radius, duration, source, sparkEffect, options, kind);
}
