#pragma once

// The HUD marker of what a character carries.

struct CharacterInstance;

// Draws the marker of the stud container the character carries (+3072) while
// the container asks for it.
void HudMarker_Draw(CharacterInstance* character);
