#pragma once

// The game layer's own decorations of a drawn character.

struct CharacterInstance;

// The value display, the marker at the model's locator 10 (or the type's
// marker locator) and the further per-character decorations of the game.
void Game_DrawCharacterDecorations(CharacterInstance* character);
