#include "game/characters/DeflectSparks.h"


// The sparks run along the type's own blade locators; no type data names them, so a deflect shows none.
void Character_BladeDeflectSparks(CharacterInstance*) {}
