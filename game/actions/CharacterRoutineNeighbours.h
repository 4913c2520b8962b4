#pragma once

// Per-character routines the action routine list calls: the Choose action,
// the cloak and the wand light.

#include "game/characters/Cloak.h"
#include "game/spells/SpellSelect.h"
#include "game/actions/WandLight.h"
