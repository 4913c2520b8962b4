#pragma once

// Keeping a character hanging on its grapple.

struct CharacterInstance;

// One frame of the hang: the character stays on its grapple's rope and
// climbs by its climb byte.
void Grapple_UpdateHang(CharacterInstance* character);
