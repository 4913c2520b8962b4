#pragma once

#include <cstdint>

struct CharacterInstance;

// The bolt chosen by the character's items: the bolt type of the gun it holds (-1 none).
int32_t Character_ItemBolt(const CharacterInstance* character);
