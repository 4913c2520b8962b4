// The walker's spell bolt cast from afar at the arena's caster: it turns to
// the caster, casts, and a frame read back while the bolt is on its way shows
// it where its position projects; then the bolt takes the caster's heart.
#pragma once

#include <cstdint>

struct CharacterInstance;

namespace probe {

// One frame of the cast, `at` frames into it; true when over (the lines printed).
bool ArenaFarCast(uint32_t at, CharacterInstance* walker, const CharacterInstance* caster);

} // namespace probe
