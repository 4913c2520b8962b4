// Super-character layer records, one per character-pool place; a record
// left by an earlier character of the place is cleared when another asks.

#include "game/characters/CharacterSuperLayers.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"

namespace {

CharacterSuperLayers gSuperLayers[kCharacterPoolSize];

} // namespace

CharacterSuperLayers* Character_SuperLayers(const CharacterInstance* character)
{
    if (!character || character->index >= kCharacterPoolSize)
        return nullptr;
    CharacterSuperLayers& r = gSuperLayers[character->index];
    if (r.owner != character) {
        r = CharacterSuperLayers{};
        r.owner = character;
    }
    return &r;
}

void Character_SetSuperCharLayer(CharacterInstance* character, int32_t layer, int32_t on)
{
    CharacterSuperLayers* r = layer >= 1 && layer <= 31 ? Character_SuperLayers(character) : nullptr;
    if (!r)
        return;
    const uint32_t bit = 1u << layer;
    r->layers = on ? (r->layers | bit) : (r->layers & ~bit);
    r->animationMask = on ? (r->animationMask | bit) : (r->animationMask & ~bit);
}
