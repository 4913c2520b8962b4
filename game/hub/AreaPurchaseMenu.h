#pragma once

// The area purchase screen's two menus: browsing the areas for sale
// (menu 18) and the yes/no confirmation (menu 19).

#include <cstdint>

constexpr int32_t kMenuAreaPurchase = 18;
constexpr int32_t kMenuAreaPurchaseConfirm = 19;
constexpr uint32_t kAreaForSale = 0x10;
constexpr float kPurchaseSlideTime = 1.0f;
constexpr float kPurchaseTriggerDelay = 0.6f;

// One present player's presses this frame: the hub menus' pad reading (game/hub/HubMenus.h).
struct HubMenuPad;
using AreaPurchasePlayerInput = HubMenuPad;

// What the menus reach (null: skipped, or the neutral answer).
struct AreaPurchaseMenuServices {
    void (*readPlayers)(AreaPurchasePlayerInput players[2]);
    // The menu's accept this frame and its selected item (false: none).
    bool (*menuAccept)(int32_t* item);
    int32_t (*areaCount)();
    uint32_t (*areaFlags)(int32_t area); // the area record's flags
    void (*snapshotPlayers)();
    void (*dismissHint)();
    void (*push)(int32_t menu, int32_t item);
    void (*pop)();
    void (*resetMenus)();
    void (*browseSound)();
    void (*armTrigger)(float delay); // the purchase-screen trigger latch
};
extern AreaPurchaseMenuServices gAreaPurchaseMenuServices;
// Puts the area table and the menu stack into the services still empty.
void AreaPurchaseMenuServices_Install();

void AreaPurchase_UpdateBrowse();
void AreaPurchase_UpdateConfirm();
// The next area for sale from the index one way (+1 or -1), wrapping; the
// index itself when no other area is for sale.
int32_t AreaPurchase_NextForSale(int32_t index, int32_t step);
