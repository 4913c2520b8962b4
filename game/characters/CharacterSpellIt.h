#pragma once

// A character as the spell-it casting code sees it: the view is filled from
// the character's own fields before a casting call and what the call changed
// is taken back after it.

#include "game/gizmos/GizmoSpellIt.h"

struct CharacterInstance;

void Character_FillSpellItCaster(CharacterInstance* character, SpellItCaster* out);
void Character_TakeSpellItCaster(CharacterInstance* character, const SpellItCaster& view);
