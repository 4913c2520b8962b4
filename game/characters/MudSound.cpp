#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/GroundContact.h"
#include "game/sound/GameSfx.h"

namespace {
// What the landing rules read of the character: its ground and its terrain's surface.
GroundContact ContactOf(const CharacterInstance* c)
{
    GroundContact contact;
    contact.groundHeight = c->groundHeight;
    contact.layerHeight = c->terrainHeight;
    return contact;
}
} // namespace

bool Character_IsInShallows(const CharacterInstance* c)
{
    return c && c->groundHeight != kNoHeight && Character_LandingSound(ContactOf(c), c->halfHeight, 0) >= 106;
}

void Character_PlayMudSound(CharacterInstance* c, int32_t big)
{
    if (c)
        GameSfx_Play(Character_LandingSound(ContactOf(c), c->halfHeight, big), c->centre, 0);
}
