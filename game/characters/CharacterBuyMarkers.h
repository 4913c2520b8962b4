#pragma once

// The for-sale marker over characters whose type the shop still sells.

#include <cstdint>

struct CharacterInstance;

// The purchasable bit of a character's state word: shown as for sale in the world.
constexpr uint32_t kPlayerStatePurchasable = 0x200;
// Sets the bit when the character's type is in the collection, not available
// and has a price; clears it when available, priceless or a player's (a type
// outside the collection is left alone).
void Character_UpdateBuyMarker(CharacterInstance* character);
// The same for every character of the level, each in-game frame.
void Characters_UpdateBuyMarkers();
