#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/GroundContact.h"

bool Character_IsInShallows(const CharacterInstance* c)
{
    if (!c || c->terrainHeight == kNoHeight || c->groundHeight == kNoHeight)
        return false;
    const float depth = c->terrainHeight - c->groundHeight;
    return depth >= 0.0f && depth < c->halfHeight * (2.0f / 3.0f);
}

void Character_PlayMudSound(CharacterInstance* c, int32_t)
{
    constexpr int32_t kMudShallow = 106, kMudDeep = 104;
    if (c && gCharacterServices.playSound)
        gCharacterServices.playSound(Character_IsInShallows(c) ? kMudShallow : kMudDeep, c->centre);
}
