#pragma once

// The shop's level-select counter: the player points at a pin on the
// level-select board and enters that episode's level through the
// level-entry menu.

#include "game/shop/Shop.h"

class LevelSelectMap;

constexpr uint32_t kLevelEntryMenuId = 21;
constexpr int32_t kShopSoundAccept = 69;
constexpr int32_t kShopSoundBack = 70;

// The first location of the board's table whose level name equals the name
// (case-sensitive); when none does, the number of locations scanned (all,
// or up to the first without a name); -1 for null.
int32_t LevelMap_FindLocation(const char* levelName);

class ShopCategory_LevelSelectMap : public ShopCategoryBase {
public:
    ShopCategory_LevelSelectMap();
    void PrintPrice(uint32_t) override {}
    void PrintLocked() override {}
    uint8_t Update(const MenuPadRecord* pad) override;
    void Draw() override {}
    void DrawHud() override;
    void GetCamera(float*, float*) override {}
    uint8_t UsesShopCamera() override { return 0; }
    int32_t IsSales() const override { return 0; }

    LevelSelectMap* map = nullptr;
    float cornerFade = 0.0f;
};
