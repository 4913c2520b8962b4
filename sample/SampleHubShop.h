#pragma once

// The hub's shop: a counter pad on the hub's floor whose terrain opens the
// shop's characters counter, the character it sells and the token, lying in
// the hub, whose taking lets the shop sell it.

#include <cstdint>
#include <string>

namespace sample {

// The counter's pad: a low box on the floor, on the terrain entry the hub's
// text file gives the characters counter's flag.
inline constexpr float kHubCounterAt[3] = {-5.0f, 0.05f, -2.0f};
inline constexpr float kHubCounterHalf[3] = {0.75f, 0.05f, 0.75f};
inline constexpr uint8_t kHubCounterTerrain = 14; // the "misc1" entry
inline constexpr uint32_t kPaletteHubCounter = 0xFF7850A0u;

// The character the shop sells and its price in studs; the token that lets it be bought, named for it.
inline constexpr const char* kHubShopCharacter = "prowler";
inline constexpr uint32_t kHubShopCharacterPrice = 10;
inline constexpr float kHubTokenAt[3] = {-2.5f, 0.5f, -2.0f};

// The hub's text file: its character and the counter's terrain flag.
inline constexpr const char* kHubLevelText = "character walker\nsurface misc1 turn_on characters\n";
// The character collection: the walker free, the prowler sold in the shop at its price.
inline std::string SampleHubShop_Collection()
{
    return std::string("collect walker\ncollect ") + kHubShopCharacter + " buy_in_shop " +
           std::to_string(kHubShopCharacterPrice) + "\n";
}

} // namespace sample
