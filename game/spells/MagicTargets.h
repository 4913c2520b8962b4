#pragma once

// A character working a magic target: whether it has the magic the target
// needs, and aiming its magic at it.

struct CharacterInstance;
class GizmoMagic;

// Whether the character may cast the magic of the kind (dark: the target's
// dark-magic flag), as the game's magic interface answers; false without one.
bool MagicTargets_HasMagicFor(const CharacterInstance* character, bool dark);
// Holds the use button on the character's pad (casting is held on it) and
// makes the target the character's magic target.
void MagicTargets_AimMagicAt(CharacterInstance* character, GizmoMagic* target);
