/*
 * Writes each hit at a shared cursor that wraps round, so a full ring never refuses one.
 */
#include "game/support/AreaHits.h"

#include <cstring>

AreaHitRing gAreaHits;

AreaHit* AreaHit_Add(const float* position, float radius, float strength, void* source, int32_t sourceIndex,
                     int32_t kind, int32_t extra)
{
    // Returning before the cursor moves means a null position overwrites no queued hit.
    if (!position)
        return nullptr;
    AreaHit& h = gAreaHits.entries[gAreaHits.next];
    gAreaHits.next = (gAreaHits.next + 1) % kAreaHits;
    std::memcpy(h.position, position, sizeof h.position);
    h.radius = radius;
    h.strength = strength;
    h.source = source;
    h.sourceIndex = sourceIndex;
    h.kind = kind;
    h.extra = extra;
    h.used = true;
    return &h;
}

void AreaHits_Clear() { gAreaHits = AreaHitRing{}; }
