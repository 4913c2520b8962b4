#pragma once

// The SpellIt action's own movement: the caster stands still while the pieces fly.

#include <cstdint>

struct SpellItCaster;

// Stops the caster's walk on the ground plane; 1 (handled).
int32_t CharAction_SpellIt(SpellItCaster* c);
