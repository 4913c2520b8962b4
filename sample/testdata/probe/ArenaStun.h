// The walker punches the arena's caster, whose look has a stun: the punch
// stuns it without taking a heart. It turns to face the walker and slides
// straight back, away from it, while it reels; then it stands dazed, and the
// stun ends.
#pragma once

#include <cstdint>

struct CharacterInstance;

namespace probe {

// One frame of the walk, `at` frames into it; true when over (the lines printed).
bool ArenaStun(uint32_t at, CharacterInstance* walker, const CharacterInstance* caster);

} // namespace probe
