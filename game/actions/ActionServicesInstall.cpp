/*
 * Views the effect slots as a flat run of 16-bit entries and hands out particle types from it as
 * plain values, so a later change to the slots reaches the homing trail and the beam only through
 * another install.
 */
#include "game/actions/ActionServicesInstall.h"

#include "game/characters/BladeSweep.h"
#include "game/actions/HomingPart.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/TractorBeam.h"
#include "game/levels/EffectSlots.h"

static_assert(kGameEffectIdCount == 2 * kEffectSlots, "two 16-bit entries per effect slot");

int16_t GameEffectId(int32_t entry)
{
    if (entry < 0 || entry >= kGameEffectIdCount)
        return -1;
    const EffectRef& slot = gEffectSlots[entry / 2];
    if (entry & 1)
        return int16_t(slot.flags);
    // Index 12 without the placed flag gives 12.
    return slot.index == kEffectNone || (slot.flags & kEffectRefVfx) ? int16_t(-1) : int16_t(slot.index);
}

void ActionEffectIds_Install()
{
    int16_t ids[kGameEffectIdCount];
    for (int32_t i = 0; i < kGameEffectIdCount; ++i)
        ids[i] = GameEffectId(i);
    BladeColours_Install(ids, kGameEffectIdCount);
    gHomingPartTrailEffect = ids[kHomingTrailEffectEntry];
    gTractorBeamEffect = ids[kTractorBeamEffectEntry];
}
