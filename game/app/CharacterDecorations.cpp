#include "game/app/CharacterDecorations.h"

void Game_DrawCharacterDecorations(CharacterInstance*)
{
    // This game shows no value, marker or further decoration over its
    // characters besides what the character draw itself places.
}
