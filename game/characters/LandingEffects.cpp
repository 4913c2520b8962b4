#include "game/characters/LandingEffects.h"

#include "game/characters/CharacterSplash.h"

// The movement step's splash is the water code's: the same sound, rumble and
// splash effect by the water's depth.
void Character_Splash(CharacterInstance* c, const float* position, int32_t side, int32_t effect, int32_t withSound)
{
    Character_WaterSplash(c, position, side, effect, withSound);
}

// The footsteps and impacts come from the animation's triggers; the game
// adds nothing after the move.
void Character_UpdateLandingEffects(CharacterInstance*) {}
