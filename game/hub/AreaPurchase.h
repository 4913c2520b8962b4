#pragma once

// The hub's area purchase: the price rule, whether the purchase area can be
// bought now, the purchase itself on the confirmation's yes, and leaving the
// screen (one save request when something was bought).

#include <cstdint>

struct AreaPurchaseState {
    uint32_t price = 0;
    int32_t area = -1;         // the purchase area (-1 none)
    int32_t offer = 0;         // the accept button acts only while set
    int32_t browseIndex = 0;
    float browseFade = 0.0f;
    float slideDirection = 1.0f;
    float slideTimer = 0.0f;   // input waits while above 0
    int32_t confirmOpen = 0;
    int32_t boughtHere = 0;    // purchases since the screen opened
    uint8_t purchasesMade = 0; // the game's purchases so far; the screen never resets it
};
extern AreaPurchaseState gAreaPurchase;

constexpr uint32_t kAreaNoPurchase = 0x100;
constexpr uint32_t kAreaBought = 0x2000;

// The price of an area after n purchases: (10 - count) x 1000 x 5^min(n, 4).
uint32_t AreaPurchase_Price(uint32_t collectables, uint32_t purchases);
// Stores the purchase area's price; 1 when it is not excluded or bought and
// the studs exceed the price.
int32_t AreaPurchase_CanBuy();
uint32_t AreaPurchase_GetPrice();
int32_t AreaPurchase_IsBought(int32_t area);
// The refusal or nothing when it cannot be bought; else 1 (the confirmation opens).
int32_t AreaPurchase_Accept();
// The confirmation's answer: item 0 buys.
void AreaPurchase_Confirm(int32_t item);
// Leaves the screen: a save when something was bought while it was open.
void AreaPurchase_Close();
// Runs the slide timer down by the frame time.
void AreaPurchase_Tick(float dt);
// For tests and the sample level: the purchase area and the offer flag.
void AreaPurchase_SetOffer(int32_t area, int32_t offer);
