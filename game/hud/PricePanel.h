#pragma once

// The price panel of a buy point: the game panel's purchaser, shown for one
// character id, sliding in and out, and told when the character is bought.

#include <cstdint>

struct PricePanel {
    float shown = 0.0f;      // 1.0 while asked to show
    float appearance = 0.0f; // 1.0 fully shown
    int32_t characterId = -1;
    int32_t price = 0;
    uint8_t purchased = 0;   // set by a purchase, cleared when another character is shown
};
extern PricePanel gPricePanel;

void PricePanel_Show(PricePanel* panel, int32_t characterId, int32_t price);
void PricePanel_Hide(PricePanel* panel);
void PricePanel_NotifyPurchase(PricePanel* panel);
// Moves the appearance towards the shown flag by at most one per second;
// returns it (the purchaser's fade).
float PricePanel_Update(PricePanel* panel, float dt);
