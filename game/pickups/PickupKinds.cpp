/*
 * Holds the built-in pickup kinds twice: a constant set of rows, and a working copy that the rest
 * of the game reads through gPickupKinds. Installing copies the rows and then works out the
 * collect sizes, so the working values can be changed during play and are put back by the next
 * install. Until an install for game type 1, and after one for another type, lookups by index give
 * null.
 */
#include "game/pickups/PickupKinds.h"

#include "game/pickups/PickupCollect.h"
#include "game/basics/GameRandom.h"

// Points at the working copy or is null, so code that reads it directly has to test it first;
// Pickups_Kind does that test.
PickupKind* gPickupKinds = nullptr;

namespace {

// clang-format off
const PickupKind kKinds[kPickupKindCount] = {
    {"Silver Coin", nullptr, "PickupCoin", 0x240, 's', 4, {223, 223, 223}, 0, 180, 0.045f, 0.045f, 10.0f,
     Pickups_CollectCoinPickup, -1, -1, 10, -1, -1, -1, 0, 0, 0.0f, nullptr},
    {"Gold Coin", nullptr, "PickupCoin", 0x240, 'g', 4, {255, 223, 0}, 0, 188, 0.045f, 0.045f, 10.0f,
     Pickups_CollectCoinPickup, -1, -1, 100, -1, -1, -1, 0, 0, 0.0f, nullptr},
    {"Blue Coin", "PickupCoinB", "PickupCoinB", 0x740, 'b', 4, {95, 127, 255}, 0, 196, 0.045f, 0.045f, 6.0f,
     Pickups_CollectCoinPickup, -1, -1, 1000, -1, 144, 65, 0, 0, 0.0f, nullptr},
    {"Purple Coin", "PickupCoinB", "PickupCoinB", 0x740, 'p', 4, {255, 95, 255}, 0, 227, 0.045f, 0.045f, 6.0f,
     Pickups_CollectCoinPickup, -1, -1, 10000, -1, 144, 66, 0, 0, 0.0f, nullptr},
    {"Zorezir", "MK-Appear", nullptr, 0x145, 'm', 0, {255, 255, 255}, 0, 204, 0.125f, 0.15f, 2.0f,
     Pickups_CollectZorezir, 205, 206, 0, -1, 150, -1, 0, 0, 0.05f, nullptr},
    {"Heart", nullptr, nullptr, 0x182, 'h', 0, {255, 255, 255}, 0, 200, 0.1f, 0.08f, 4.0f,
     Pickups_CollectHeart, -1, -1, 0, 146, 146, -1, 0, 0, 0.0f, nullptr},
    {"Health", nullptr, nullptr, 0x182, 'e', 0, {255, 255, 255}, 0, 200, 0.1f, 0.08f, 4.0f,
     Pickups_CollectHealth, -1, -1, 0, 146, 146, -1, 0, 0, 0.0f, nullptr},
    {"Red Brick", "MK-Appear", nullptr, 0x149, 'r', 0, {255, 255, 255}, 0, 312, 0.12f, 0.06f, 2.0f,
     Pickups_CollectNothing, -1, -1, 0, 146, 146, -1, 0, 0, 0.1f, nullptr},
    {"Charkit", "MK-Appear", "MK-Pickup", 0x121, 'c', 0, {255, 255, 255}, 0, 208, 0.125f, 0.15f, 2.0f,
     Pickups_CollectCharkit, -1, -1, 0, 149, 150, -1, 0, 0, 0.05f, nullptr},
    {"Torpedo", nullptr, nullptr, 0x102, 't', 0, {255, 255, 255}, 0, 130, 0.1f, 0.1f, 5.0f,
     nullptr, -1, -1, 0, -1, -1, -1, 0, 0, 0.05f, nullptr},
    {"GoodieFlag", "MK-Appear", nullptr, 0x101, 'f', 0, {255, 255, 255}, 0, 203, 0.125f, 0.15f, 2.0f,
     nullptr, 205, 206, 0, -1, 150, -1, 0, 0, 0.05f, nullptr},
    {"BaddieFlag", "MK-Appear", nullptr, 0x101, 'x', 0, {255, 255, 255}, 0, 203, 0.125f, 0.15f, 2.0f,
     nullptr, 205, 206, 0, -1, 150, -1, 0, 0, 0.05f, nullptr},
    {"Crest 1", "MK-Appear", "MK-Pickup", 0xC0940, 'z', 0, {255, 255, 255}, 0, 345, 0.125f, 0.15f, 2.0f,
     Pickups_CollectCrest, 205, 206, 0, -1, 150, -1, 0, 0, 0.05f, nullptr},
    {"Crest 2", "MK-Appear", "MK-Pickup", 0xC0940, 'q', 0, {255, 255, 255}, 0, 347, 0.125f, 0.15f, 2.0f,
     Pickups_CollectCrest, 205, 206, 0, -1, 150, -1, 0, 0, 0.05f, nullptr},
    {"Crest 3", "MK-Appear", "MK-Pickup", 0xC0940, 'w', 0, {255, 255, 255}, 0, 349, 0.125f, 0.15f, 2.0f,
     Pickups_CollectCrest, 205, 206, 0, -1, 150, -1, 0, 0, 0.05f, nullptr},
    {"Crest 4", "MK-Appear", "MK-Pickup", 0xC0940, 'o', 0, {255, 255, 255}, 0, 351, 0.125f, 0.15f, 2.0f,
     Pickups_CollectCrest, 205, 206, 0, -1, 150, -1, 0, 0, 0.05f, nullptr},
    {"GhostPickup", "MK-Appear", "PickupGhostCoin", 0x740, 'i', 4, {255, 255, 255}, 0, 499, 0.045f, 0.045f, 2.0f,
     Pickups_CollectCoinPickup, -1, -1, 1000, 197, -1, -1, 0, 0, 0.2f, nullptr},
    {"CharacterPickUp", "MK-Appear", "PickupToken", 0x200141, 'd', 0, {255, 255, 255}, 0, 358, 0.125f, 0.15f, 2.0f,
     Pickups_CollectToken, 205, 206, 0, -1, 150, -1, 0, 0, 0.05f, nullptr},
    {"Gold Brick", "MK-Appear", "MK-Pickup", 0x100141, 'G', 0, {255, 255, 255}, 0, 222, 0.12f, 0.06f, 2.0f,
     Pickups_CollectGoldBrick, 205, 206, 0, 146, 146, -1, 0, 0, 0.1f, nullptr},
};
// clang-format on

PickupKind gTable[kPickupKindCount];

} // namespace

// Any change made to the working rows is lost here, because every row is copied again from the
// constant ones.
void Pickups_InstallKinds(int32_t gameType)
{
    if (gameType != 1) {
        gPickupKinds = nullptr;
        return;
    }
    for (int32_t i = 0; i < kPickupKindCount; ++i)
        gTable[i] = kKinds[i];
    gPickupKinds = gTable;
    // The built rows carry 0 for both collect sizes, so without this step no pickup would have any
    // reach.
    Pickups_ApplyRangeFactors();
}

PickupKind* Pickups_Kind(int32_t kind)
{
    // The result points into the working table, so writing through it changes the kind for
    // everyone. kPickupNone (255) lies past the 19 rows and gives null.
    return gPickupKinds && kind >= 0 && kind < kPickupKindCount ? &gPickupKinds[kind] : nullptr;
}

int32_t Pickups_KindFromLetter(uint8_t letter)
{
    // Searches the constant rows, so it works even with no table installed. Case matters: 'g'
    // gives 1, the gold coin, and 'G' gives 18, the gold brick. An unknown letter gives 0, which a
    // caller can't tell from a real 's'.
    for (int32_t i = 0; i < kPickupKindCount; ++i)
        if (kKinds[i].letter == letter)
            return i;
    return 0;
}

void Pickups_ApplyRangeFactors()
{
    if (!gPickupKinds)
        return;
    for (int32_t i = 0; i < kPickupKindCount; ++i) {
        PickupKind& k = gPickupKinds[i];
        // Worked out from the base radius each time, so repeated calls don't add up. A silver coin
        // gets 0.045 x 10 = 0.45, a blue one 0.045 x 6 = 0.27.
        k.collectRadius = k.radius * k.rangeFactor;
        k.collectHalfHeight = k.halfHeight * k.rangeFactor;
    }
}

bool Pickups_IsStudKind(int32_t kind) { return kind >= kPickupSilver && kind <= kPickupPurple; }

// Each kind owns a quarter of the 16-bit range: 0 to 16383 gives silver, 49152 and above gives
// purple.
int32_t Pickups_RandomStudKind() { return kPickupStudKinds[(Game_Random() >> 14) & 3]; }
