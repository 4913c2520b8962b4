#pragma once

// What the level builder draws over a character on a builder level.

struct CharacterInstance;

void Builder_DrawCharacterDecoration(CharacterInstance* character);
