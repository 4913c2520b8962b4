#pragma once

// The shop's codes counter (six letter wheels and the code check) and its
// clip viewer (the story clips already seen, played again).

#include "game/shop/Shop.h"

constexpr int32_t kCodeWheels = 6;
constexpr int32_t kCodeLetters = 36;
constexpr float kCodeMessageSeconds = 5.0f;
constexpr int32_t kShopTextUnlocked = 109;
constexpr int32_t kShopSoundCodeOk1 = 56;
constexpr int32_t kShopSoundCodeOk2 = 59;
constexpr int32_t kShopSoundClipChosen = 69;
extern const char kCodeAlphabet[kCodeLetters + 1]; // "A..Z0..9"

// The codes counter's shared wheels and message.
struct CodeWheelState {
    int32_t positions[kCodeWheels] = {};
    char code[kCodeWheels + 1] = {'A', 'A', 'A', 'A', 'A', 'A', 0};
    const char* message = nullptr;
    float messageTimer = 0.0f;
    uint32_t refused = 0; // 1 after a code that was recognised but refused
};
extern CodeWheelState gCodeWheels;

class ShopCategory_Codes : public ShopCategoryBase {
public:
    ShopCategory_Codes();
    void PrintPrice(uint32_t) override {}
    void PrintLocked() override {}
    uint8_t Update(const MenuPadRecord* pad) override;
    void Draw() override {}
    void DrawHud() override;
    void GetCamera(float* position, float* target) override { CameraFromPath(position, target); }
    int32_t IsSales() const override { return 0; }
    float wheelScale = 1.0f;
    int32_t cursor = 0;
};

class ShopCategory_CutScenesSelect : public ShopCategoryBase {
public:
    ShopCategory_CutScenesSelect();
    void PrintPrice(uint32_t) override {}
    void PrintLocked() override;
    uint8_t Update(const MenuPadRecord* pad) override;
    // No digit models are built for the clip number: nothing is drawn.
    void Draw() override {}
    void GetCamera(float* position, float* target) override { CameraFromPath(position, target); }
    int32_t IsSales() const override { return 0; }
    int32_t currentClip = 0;
    int32_t lastClip = -1;
};

// The counters built so far, by slot; null for the others.
ShopCategoryBase* ShopCategory_CreateBuilt(int32_t slot, ShopSpecialEntry* specials, int32_t count, WorldInfo* world);
