/*
 * Gives the two sound variant ids their storage, both starting unset.
 */
#include "game/app/GameIds.h"

int16_t gSoundVariantCharacter = -1;
int32_t gSoundVariantExtra = -1;
