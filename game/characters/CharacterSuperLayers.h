#pragma once

// The layers of a super character: its layer word and its animation
// controller's layer mask, both bit n for layer n (1 to 31).

#include <cstdint>

struct CharacterInstance;

struct CharacterSuperLayers {
    const CharacterInstance* owner = nullptr;
    uint32_t layers = 0;
    uint32_t animationMask = 0;
};

// Sets (or clears) layer n in both words; a layer outside 1-31 changes nothing.
void Character_SetSuperCharLayer(CharacterInstance* character, int32_t layer, int32_t on);
// The character's record (empty for one never set); null without a character.
CharacterSuperLayers* Character_SuperLayers(const CharacterInstance* character);
