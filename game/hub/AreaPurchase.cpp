#include "game/hub/AreaPurchase.h"

#include "game/hud/StatusDisplay.h"
#include "game/app/PlayModes.h"

#include "game/levels/Episodes.h"
#include "game/pickups/PickupHooks.h"
#include "game/sound/GameSfx.h"
#include "game/app/PlayFrameSteps.h"
#include "gameapi/sound/SfxPlayer.h"

AreaPurchaseState gAreaPurchase;
AreaPurchaseServices gAreaPurchaseServices = {};

namespace {

constexpr int32_t kSoundClose = 70;
constexpr int32_t kSoundBought = 278;
constexpr float kStudPulse = 1.5f;

AreaPurchaseServices& S() { return gAreaPurchaseServices; }

uint32_t Flags(int32_t area)
{
    const uint32_t* f = S().areaFlags && area >= 0 ? S().areaFlags(area) : nullptr;
    return f ? *f : 0;
}

void Pulse()
{
    if (S().pulseStudCounter)
        S().pulseStudCounter(kStudPulse);
}

} // namespace

uint32_t AreaPurchase_Price(uint32_t collectables, uint32_t purchases)
{
    uint32_t m = 1;
    for (uint32_t i = 0; i < purchases && i < 4; ++i)
        m *= 5;
    const uint32_t left = collectables < 10 ? 10 - collectables : 0;
    return left * 1000u * m;
}

int32_t AreaPurchase_CanBuy()
{
    const int32_t area = gAreaPurchase.area;
    const uint32_t count = S().collectables && area >= 0 ? S().collectables(area) : 0;
    gAreaPurchase.price = AreaPurchase_Price(count, S().purchasesMade ? *S().purchasesMade : 0);
    if (area < 0 || (Flags(area) & (kAreaNoPurchase | kAreaBought)))
        return 0;
    return S().studs && *S().studs > gAreaPurchase.price ? 1 : 0;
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
    if (!AreaPurchase_IsBought(gAreaPurchase.area)) {
        Pulse();
        if (S().playNamedSound)
            S().playNamedSound("Shop_NotEnufMuny");
    }
    return 0;
}

void AreaPurchase_Confirm(int32_t item)
{
    if (!gAreaPurchase.confirmOpen || gAreaPurchase.slideTimer > 0.0f)
        return;
    // Re-checked here: the studs may have changed while the question was up.
    if (item == 0 && AreaPurchase_CanBuy()) {
        *S().studs -= gAreaPurchase.price;
        if (uint32_t* flags = S().areaFlags ? S().areaFlags(gAreaPurchase.area) : nullptr)
            *flags |= kAreaBought;
        if (S().purchasesMade && *S().purchasesMade < 255)
            ++*S().purchasesMade;
        Pulse();
        ++gAreaPurchase.boughtHere;
        if (S().playSound)
            S().playSound(kSoundBought);
    }
    gAreaPurchase.confirmOpen = 0;
}

void AreaPurchase_Close()
{
    if (AreaPurchase_IsBought(gAreaPurchase.area) && gAreaPurchase.boughtHere > 0 && S().requestSave)
        S().requestSave();
    gAreaPurchase.boughtHere = 0;
    if (S().playSound)
        S().playSound(kSoundClose);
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

void AreaPurchaseServices_Install()
{
    AreaPurchaseServices& s = gAreaPurchaseServices;
    if (!s.studs)
        s.studs = &gPickupGame.sharedStuds;
    // The collectable count is byte 7 of the area's save record.
    if (!s.collectables)
        s.collectables = [](int32_t area) {
            const uint8_t* record = AreaSave_Record(area);
            return record ? record[7] : uint8_t(0);
        };
    // The flag word is bytes 8 to 11 of the area's save entry.
    if (!s.areaFlags)
        s.areaFlags = [](int32_t area) {
            uint8_t* entry = AreaSave_Entry(area);
            return entry ? reinterpret_cast<uint32_t*>(entry + 8) : nullptr;
        };
    // The stud counter's flash, as the shop sets it.
    if (!s.pulseStudCounter)
        s.pulseStudCounter = [](float value) { gStatusDisplay.counterFlash = value; };
    if (!s.requestSave)
        s.requestSave = [] { FrameworkSave_RequestKind3(); };
    if (!s.playSound)
        s.playSound = [](int32_t id) { GameSfx_Play(id, nullptr, 0); };
    if (!s.playNamedSound)
        s.playNamedSound = [](const char* name) { Sfx_PlayNamed(name, nullptr); };
}
