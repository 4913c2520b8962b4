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

void AreaPurchase_UpdateBrowse();
void AreaPurchase_UpdateConfirm();
// The next area for sale from the index one way (+1 or -1), wrapping; the
// index itself when no other area is for sale.
int32_t AreaPurchase_NextForSale(int32_t index, int32_t step);
