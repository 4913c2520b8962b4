/*
 * Forwards random draws, animation lengths, immediate playback and change effects to the general
 * character and random routines.
 */
#include "game/actions/MagicAnims.h"

#include "game/basics/GameRandom.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRelease.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"

uint32_t Magic_Random() { return Game_Random(); }

float Magic_AnimLength(const CharacterInstance* c, int32_t anim, int32_t lessBlendOut)
{
    // Both pointers are tested before the definition is read; without a character or record the
    // length is 0.
    return c && c->record ? CharDef_EntryTime(CharDef_AnimEntry(c->record->definition, anim), 0.0f, 0.0f, lessBlendOut)
                          : 0.0f;
}

void Magic_PlayNow(CharacterInstance* c, int32_t anim)
{
    CharAnim_SetNow(&c->animation, anim);
}

void Magic_ChangeEffect(CharacterInstance* c)
{
    Character_SpawnChangeEffect(c, nullptr);
}
