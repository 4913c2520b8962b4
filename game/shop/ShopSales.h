#pragma once

// The shop's gold-brick and spell counters.

#include "game/front-end/SpellTable.h"
#include "game/shop/Shop.h"

constexpr int32_t kShopGoldBricks = 12;
constexpr uint32_t kGoldBrickPriceStep = 100000;
constexpr int32_t kGoldBrickSpin = 131072; // two full turns
constexpr int32_t kShopTextGoldBrick = 215;
constexpr int32_t kShopMessageSpellBought = 35;

// The counters keep what is bought in the save block: the gold-brick set
// (the shop part's first word) and the characters' owned bytes.

class ShopCategory_GoldBricks : public ShopCategoryBase {
public:
    ShopCategory_GoldBricks();
    void PrintPrice(uint32_t price) override;
    void PrintLocked() override {}
    uint8_t Update(const MenuPadRecord* pad) override;
    void Draw() override {}
    void GetCamera(float* position, float* target) override { CameraFromPath(position, target); }
    uint8_t Buy(ShopItemBase* item) override;
    void SetStatesFromSave();
};

class ShopCategory_Spells : public ShopCategoryBase {
public:
    ShopCategory_Spells();
    void PrintPrice(uint32_t price) override;
    void PrintLocked() override {}
    uint8_t Update(const MenuPadRecord* pad) override;
    void Draw() override {}
    void GetCamera(float* position, float* target) override { CameraFromPath(position, target); }
    uint8_t Buy(ShopItemBase* item) override;
    uint8_t IsUnlocked(ShopItemBase* item) override;
    uint8_t IsOwned(ShopItemBase* item) override;
    SpellListRecord list;
    uint8_t listArea[sizeof(SpellListEntry) * (kSpellCount + 1) + 4] = {};
    uint32_t spellsBought = 0;
    int16_t window[3] = {-1, 0, 1};
    int16_t previousWindow[3] = {-1, 0, 1};
    float scrollProgress = 1.0f;
    float itemScale = 0.75f;
};

class ShopCategory_Characters : public ShopCategoryBase {
public:
    // The characters the collection sells in the shop ("buy_in_shop"), in its order, one row.
    ShopCategory_Characters();
    void PrintPrice(uint32_t price) override;
    void PrintLocked() override;
    uint8_t Update(const MenuPadRecord* pad) override;
    void Draw() override {}
    void GetCamera(float* position, float* target) override { CameraFromPath(position, target); }
    uint8_t Buy(ShopItemBase* item) override;
    uint8_t IsUnlocked(ShopItemBase* item) override;
    uint8_t IsOwned(ShopItemBase* item) override;
    int16_t window[3] = {-1, 0, 1};
    int16_t previousWindow[3] = {-1, 0, 1};
    float scrollProgress = 1.0f;
    float boughtTimer = 0.0f;
    float itemScale = 0.25f;
};

// The extras counter as far as its records exist: an empty counter leaves at once.
class ShopCategory_Extras : public ShopCategoryBase {
public:
    ShopCategory_Extras() : ShopCategoryBase("Extras") {}
    void PrintPrice(uint32_t price) override;
    void PrintLocked() override {}
    uint8_t Update(const MenuPadRecord* pad) override;
    void Draw() override {}
    void GetCamera(float* position, float* target) override { CameraFromPath(position, target); }
};
