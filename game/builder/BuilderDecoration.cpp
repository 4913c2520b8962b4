#include "game/builder/BuilderDecoration.h"

void Builder_DrawCharacterDecoration(CharacterInstance*)
{
    // Built levels mark their characters with nothing beyond what the
    // builder's own cursor and HUD show.
}
