#pragma once

// Queries of the system-menu flow the game makes every frame, and the
// blocking page pair.

#include "gameapi/framework/FrameworkAPIMenu.h"

#include <cstdint>

// The object a blocking page holds; its answer says whether the page blocks.
class MenuPageBlocker {
public:
    virtual ~MenuPageBlocker() = default;
    virtual uint32_t Blocks() = 0;
};

// The two blocking pages. The first counts only while its mode word is 1;
// the answer always comes from the second page's blocker.
struct MenuBlockingPages {
    GUIPageHandler* first;
    int32_t firstMode;
    GUIPageHandler* second;
    MenuPageBlocker* secondBlocker;
};
extern MenuBlockingPages gMenuBlockingPages;

// The HUD's copy of IsMenuActive.
int32_t APIMenuFlow_IsMenuActiveCopy(const FrameworkAPIMenu::APIMenuFlow* flow);
// The flow word, and its comparisons with 1, 3 and 4.
int32_t* APIMenuFlow_GetStateWord(FrameworkAPIMenu::APIMenuFlow* flow);
int32_t APIMenuState_IsOne(const int32_t* state);
int32_t APIMenuState_IsThree(const int32_t* state);
int32_t APIMenuState_IsFour(const int32_t* state);
void APIMenuFlow_SetHudByte(FrameworkAPIMenu::APIMenuFlow* flow, uint8_t value);
