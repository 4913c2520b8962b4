#include "game/hud/HudMarker.h"

#include "game/characters/CharacterInstance.h"

void HudMarker_Draw(CharacterInstance*)
{
    // The game gives a carried stud container no marker of its own to show:
    // there is nothing to draw.
}
