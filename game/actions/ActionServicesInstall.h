#pragma once

#include <cstdint>

// The game's effect-id table as the actions read it: 16-bit entries, the index
// halves of the effect slots (entry 2k is slot k's particle type; -1 for none
// or a placed effect).
constexpr int32_t kGameEffectIdCount = 2 * 201;
constexpr int32_t kHomingTrailEffectEntry = 290;
constexpr int32_t kTractorBeamEffectEntry = 314;
int16_t GameEffectId(int32_t entry);
// After the effect slots load: the blade colours' effects, the homing part's
// trail and the tractor beam's particles.
void ActionEffectIds_Install();
