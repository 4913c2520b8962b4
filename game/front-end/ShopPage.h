#pragma once

// The shop's menu page (17): entering opens the world's shop, the frame hands the menu's pad
// record to it, and leaving closes it, with one save when something was bought.

#include <cstdint>

struct MenuState;
struct Shop;

constexpr int32_t kShopPageSoundLeave = 70;
constexpr float kShopPageIconX = 0.775f, kShopPageIconY = 0.745f, kShopPageIconScale = 0.16f;
constexpr float kShopPageHudHold = 0.6f;
constexpr float kShopPageHudBrowsed = 2.0f;

// Two words other code sets: a request to close the shop, and a save wanted on leaving whatever
// was bought.
struct ShopPageState {
    uint8_t closeRequest = 0;
    uint8_t saveRequest = 0;
};
extern ShopPageState gShopPage;

void ShopPage_Enter(MenuState* state);
void ShopPage_Draw(MenuState* state);
void ShopPage_Frame(MenuState* state);
// Closes the shop and every menu with it, the top page's selection remembered.
void ShopPage_Close();
