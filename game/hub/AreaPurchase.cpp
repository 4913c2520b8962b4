/*
 * Prices, sells and closes the hub's purchase area, all on the shared gAreaPurchase. Accept checks
 * the offer and opens the question, Confirm checks again, takes the studs and marks the area's
 * save entry, and Close asks for the save. Accept and Confirm do nothing while the slide timer
 * runs, so Tick has to be called for input to resume.
 */
#include "game/hub/AreaPurchase.h"

#include "game/hud/StatusDisplay.h"
#include "game/app/PlayModes.h"

#include "game/levels/Episodes.h"
#include "game/pickups/PickupHooks.h"
#include "game/sound/GameSfx.h"
#include "game/app/PlayFrameSteps.h"
#include "gameapi/sound/SfxPlayer.h"

AreaPurchaseState gAreaPurchase;

namespace {

constexpr int32_t kSoundClose = 70;
constexpr int32_t kSoundBought = 278;
constexpr float kStudPulse = 1.5f;

// The area's save entry: the collectable count in byte 7, the flag word in bytes 8 to 11.
uint8_t Collectables(int32_t area)
{
    // With no area or no record the count is 0, which gives the full price of 10000 before any
    // purchase.
    const uint8_t* record = area >= 0 ? AreaSave_Record(area) : nullptr;
    return record ? record[7] : uint8_t(0);
}

uint32_t Flags(int32_t area)
{
    const uint8_t* e = area >= 0 ? AreaSave_Entry(area) : nullptr;
    return e ? uint32_t(e[8]) | uint32_t(e[9]) << 8 | uint32_t(e[10]) << 16 | uint32_t(e[11]) << 24 : 0;
}

void MarkBought(int32_t area)
{
    uint8_t* e = area >= 0 ? AreaSave_Entry(area) : nullptr;
    if (!e)
        return;
    const uint32_t flags = Flags(area) | kAreaBought;
    for (int32_t i = 0; i < 4; ++i)
        e[8 + i] = uint8_t(flags >> (8 * i));
}

// The stud counter's flash, as the shop sets it.
void Pulse() { gStatusDisplay.counterFlash = kStudPulse; }

} // namespace

uint32_t AreaPurchase_Price(uint32_t collectables, uint32_t purchases)
{
    // With 7 collected and 2 purchases made, m is 25 and the price 3 x 1000 x 25 = 75000. Ten or
    // more collected gives 0.
    uint32_t m = 1;
    for (uint32_t i = 0; i < purchases && i < 4; ++i)
        m *= 5;
    const uint32_t left = collectables < 10 ? 10 - collectables : 0;
    return left * 1000u * m;
}

int32_t AreaPurchase_CanBuy()
{
    const int32_t area = gAreaPurchase.area;
    // Stored before the refusals below, so GetPrice is up to date even when the area cannot be
    // bought.
    gAreaPurchase.price = AreaPurchase_Price(Collectables(area), gAreaPurchase.purchasesMade);
    if (area < 0 || (Flags(area) & (kAreaNoPurchase | kAreaBought)))
        return 0;
    return gPickupGame.sharedStuds > gAreaPurchase.price ? 1 : 0;
}

uint32_t AreaPurchase_GetPrice() { return gAreaPurchase.price; }

int32_t AreaPurchase_IsBought(int32_t area) { return (Flags(area) & kAreaBought) ? 1 : 0; }

int32_t AreaPurchase_Accept()
{
    if (!gAreaPurchase.offer || gAreaPurchase.slideTimer > 0.0f || gAreaPurchase.confirmOpen)
        return 0;
    if (AreaPurchase_CanBuy()) {
        gAreaPurchase.confirmOpen = 1;
        return 1;
    }
    // An area already bought is refused silently.
    if (!AreaPurchase_IsBought(gAreaPurchase.area)) {
        Pulse();
        Sfx_PlayNamed("Shop_NotEnufMuny", nullptr);
    }
    return 0;
}

void AreaPurchase_Confirm(int32_t item)
{
    if (!gAreaPurchase.confirmOpen || gAreaPurchase.slideTimer > 0.0f)
        return;
    // Re-checked here: the studs may have changed while the question was up.
    if (item == 0 && AreaPurchase_CanBuy()) {
        // CanBuy has just refreshed the price and found the studs above it, so this cannot wrap
        // below zero.
        gPickupGame.sharedStuds -= gAreaPurchase.price;
        MarkBought(gAreaPurchase.area);
        // Stops at 255, as a wrap to 0 would bring the price back to its lowest.
        if (gAreaPurchase.purchasesMade < 255)
            ++gAreaPurchase.purchasesMade;
        Pulse();
        ++gAreaPurchase.boughtHere;
        GameSfx_Play(kSoundBought, nullptr, 0);
    }
    gAreaPurchase.confirmOpen = 0;
}

void AreaPurchase_Close()
{
    // Has to come before area and boughtHere are cleared, since both decide whether to save.
    if (AreaPurchase_IsBought(gAreaPurchase.area) && gAreaPurchase.boughtHere > 0)
        FrameworkSave_RequestKind3();
    gAreaPurchase.boughtHere = 0;
    GameSfx_Play(kSoundClose, nullptr, 0);
    gAreaPurchase.area = -1;
    gAreaPurchase.browseFade = 0.0f;
    gAreaPurchase.confirmOpen = 0;
}

void AreaPurchase_Tick(float dt)
{
    gAreaPurchase.slideTimer = gAreaPurchase.slideTimer > dt ? gAreaPurchase.slideTimer - dt : 0.0f;
}

void AreaPurchase_SetOffer(int32_t area, int32_t offer)
{
    gAreaPurchase.area = area;
    gAreaPurchase.offer = offer;
}
