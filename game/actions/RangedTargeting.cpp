/*
 * Holds the ranged-targeting settings and service table, and answers a picker's questions about
 * bolt range, muzzle, aim and animations from the bolt table and the character's type data.
 */
#include "game/actions/RangedTargeting.h"

#include "game/actions/BoltTypes.h"
#include "game/characters/BoltFiring.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"

RangedTargetingSettings gRangedTargeting;

// A bolt reaches as far as it flies in its life.
float Ranged_BoltRange(int32_t boltType)
{
    const BoltType* type = BoltType_Get(boltType);
    // An unknown bolt type is measured as the default bolt, so the caller still gets a range: a
    // speed of 20 with a duration of 0.5 would reach 10.
    if (!type)
        type = &kDefaultBoltType;
    return type->speed * type->duration;
}

void Ranged_AimOrigin(CharacterInstance* c, int32_t boltType, float origin[3], float direction[3])
{
    Character_GetMuzzlePosition(c, origin);
    Character_GetAimYaw(c, direction, BoltType_Get(boltType));
}

bool Ranged_HasAnim(const CharacterInstance* c, int32_t animation) { return CharDef_HasAnim(c->record, animation) != 0; }

float Ranged_AnimLength(const CharacterInstance* c, int32_t animation, int32_t subtractBlend)
{
    // A missing type gives 0 here, before its definition is read.
    return c->record ? CharDef_EntryTime(CharDef_AnimEntry(c->record->definition, animation), 0.0f, 0.0f, subtractBlend)
                     : 0.0f;
}

RangedServices RangedServices_Defaults()
{
    RangedServices s;
    return s;
}
RangedServices gRangedServices = RangedServices_Defaults();

namespace {

uint8_t gSkipCharacters = 0;

} // namespace

uint8_t Targeting_GetSkipCharacters() { return gSkipCharacters; }
void Targeting_SetSkipCharacters(uint8_t value) { gSkipCharacters = value; }
