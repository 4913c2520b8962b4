#include "game/support/LandingEffects.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/GroundContact.h"

void Character_Splash(CharacterInstance* c, const float*, int32_t, int32_t, int32_t rumble)
{
    // The splash's look comes from the surface particles; the landing is felt
    // only where the water is shallow.
    if (rumble && c && c->playerIndex >= 0 && Character_IsInShallows(c) && gCharacterServices.rumblePlayer)
        gCharacterServices.rumblePlayer(c->playerIndex, 2);
}

// The footsteps and impacts come from the animation's triggers; the game
// adds nothing after the move.
void Character_UpdateLandingEffects(CharacterInstance*) {}
