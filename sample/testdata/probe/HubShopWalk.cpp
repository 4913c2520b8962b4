// The hub's shop: on the first visit the walker takes the token of the
// character the shop sells; after the hub's doors it steps onto the characters counter, which
// opens the shop page over the hub, buys the character with Return and
// leaves with the pad's back button. Before the shop, on that later visit,
// it takes the hub's silver stud. Each step prints the studs, whether the
// character is unlocked, owned and in the collection, and the completion.
// The purchase alone, without the frames read back, serves other boots.
#include "sample/testdata/probe/Probe.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharCollection.h"
#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "game/progress/Completion.h"
#include "game/progress/ProgressCounters.h"
#include "game/progress/SaveData.h"
#include "game/shop/Shop.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/MenuStack.h"

#include <cstdio>
#include <string>

namespace probe {
namespace {

enum class ShopStep { BeforeShot, Counter, OpenShot, Buy, Leave, Closed };
ShopStep gShopStep = ShopStep::BeforeShot;
uint32_t gShopFrom = 0;
int32_t gCharacter = -1;
bool gAsked = false;

// The sample's shop: its character, the token's place and the counter's pad.
constexpr const char* kSold = "prowler";
constexpr float kTokenAt[3] = {-2.5f, 0.0f, -2.0f};
constexpr float kCounterAt[3] = {-5.0f, 0.1f, -2.0f};

// The hub's silver stud, taken on a later visit.
constexpr const char* kStud = "hub_stud";
constexpr float kStudAt[3] = {1.0f, 0.0f, -7.5f};
uint64_t gStudsFrom = 0;
bool gStudSeen = false;

bool ShopOpen() { return Menu_GetCurrentWord() == kShopMenuId; }

// The studs, the character's unlock bit, owned byte and place in the collection, and the completion.
std::string State()
{
    const uint8_t* owned = gSaveData.characterBytes && gCharacter >= 0 ? gSaveData.characterBytes + gCharacter : nullptr;
    char text[200];
    std::snprintf(text, sizeof text, "studs %llu unlocked %s owned %s available %d completion %u of %u",
                  static_cast<unsigned long long>(Progress_StudTotal()),
                  SaveData_CharacterUnlocked(gCharacter) ? "yes" : "no", owned && *owned ? "yes" : "no",
                  CharType_IsAvailable(gCharacter, -1, 0), unsigned(Completion_Points()), gCompletion.maximum);
    return text;
}

// The shop's gold, in which it prints the price under the caption, and the caption's white.
bool Gold(uint32_t rgb)
{
    const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return r >= 220 && g >= 150 && g <= 220 && b <= 70;
}
bool White(uint32_t rgb) { return (rgb >> 16 & 0xFF) >= 235 && (rgb >> 8 & 0xFF) >= 235 && (rgb & 0xFF) >= 235; }

// The pixels of a colour in the frame's rows between two screen heights (-1 foot, 1 top).
int BandPixels(bool (*is)(uint32_t), float top, float bottom)
{
    const auto row = [](float y) { return UINT((1.0f - y) * 0.5f * float(gShotHeight)); };
    int n = 0;
    for (UINT y = row(top); y < row(bottom) && y < gShotHeight; ++y)
        for (UINT x = 0; x < gShotWidth; ++x)
            n += is(gShot[size_t(y) * gShotWidth + x]) ? 1 : 0;
    return n;
}
// The caption's band (its line at -0.595) and the price's (at -0.745).
std::string ShopBands()
{
    return "caption white " + std::to_string(BandPixels(White, -0.52f, -0.66f)) + " price gold " +
           std::to_string(BandPixels(Gold, -0.68f, -0.82f));
}

// The current counter's selected item as the shop holds it.
std::string Selected()
{
    const Shop* shop = gCurrentWorld ? gCurrentWorld->shop : nullptr;
    const ShopCategoryBase* c = shop ? shop->current : nullptr;
    const ShopItemBase* item = c ? c->selected : nullptr;
    if (!item)
        return std::string("counter ") + (c ? c->name : "none") + " item none";
    static const char* const kStates[] = {"locked", "for-sale", "owned"};
    return std::string("counter ") + c->name + " item " + item->name + " price " + std::to_string(item->price) +
           " state " + (item->state < 3 ? kStates[item->state] : "?");
}

} // namespace

bool HubTokenWalk(uint32_t at)
{
    CharacterInstance* walker = PlayerSlots[0];
    if (!walker || !gCurrentWorld) {
        Saw("token taken", "no walker");
        return true;
    }
    // Put down on the character's token, the walker takes it.
    if (at == 1) {
        gCharacter = CharList_FindByName(kSold);
        // The game's own recount, so that the completion read is the save's as it stands.
        Completion_RecountCurrent();
        Saw("token before", State());
        Character_PlaceAt(walker, kTokenAt, 0, 1);
    }
    if (at > 1 && SaveData_CharacterUnlocked(gCharacter)) {
        Saw("token taken", State());
        return true;
    }
    if (at > 600) {
        const GizmoPickup* t = Pickups_FindByName(gCurrentWorld, kSold);
        Saw("token taken", "never taken, " + State() + " walker at " + PositionText(walker->position) +
                              (t ? " token drawn " + std::string(t->Has(kPickupDrawn) ? "yes" : "no") : " no token"));
        return true;
    }
    return false;
}

bool HubStudWalk(uint32_t at)
{
    CharacterInstance* walker = PlayerSlots[0];
    GizmoPickup* stud = gCurrentWorld ? Pickups_FindByName(gCurrentWorld, kStud) : nullptr;
    if (!walker || !stud) {
        Saw("hub stud", walker ? "no stud" : "no walker");
        return true;
    }
    // First drawn where it lies, then taken by the walker put down on it.
    if (at == 1)
        gStudsFrom = Progress_StudTotal() + Progress_PendingStuds(-1);
    if (!gStudSeen) {
        if (stud->Has(kPickupDrawn)) {
            gStudSeen = true;
            Saw("hub stud drawn", "yes");
            Character_PlaceAt(walker, kStudAt, 0, 1);
        } else if (at > 300) {
            Saw("hub stud drawn", "never");
            return true;
        }
        return false;
    }
    const uint64_t studs = Progress_StudTotal() + Progress_PendingStuds(-1);
    if (stud->Has(kPickupCollected) && studs > gStudsFrom) {
        Saw("hub stud taken", "studs +" + std::to_string(studs - gStudsFrom));
        return true;
    }
    if (at > 600) {
        Saw("hub stud taken", "never, walker at " + PositionText(walker->position));
        return true;
    }
    return false;
}

namespace {

// Whether the walk reads back the frames before and after the shop opens.
bool gShopShots = true;

bool ShopWalk(uint32_t in)
{
    static bool started = false;
    if (!started) {
        started = true;
        gShopFrom = in - 1; // its first frame is the walk's frame 1, as after each step
    }
    const uint32_t at = in - gShopFrom;
    const auto step = [&](ShopStep next) {
        gShopStep = next;
        gShopFrom = in;
    };
    CharacterInstance* walker = PlayerSlots[0];
    if (!walker || !gCurrentWorld) {
        Saw("shop", "no walker");
        return true;
    }
    if (!gCurrentWorld->shop) {
        Saw("shop", "the hub has none");
        return true;
    }
    switch (gShopStep) {
    case ShopStep::BeforeShot:
        // The frame before the shop opens, the walker away from the counter.
        if (at == 1) {
            Completion_RecountCurrent();
            Saw("shop ready", State());
            Character_PlaceAt(walker, kTokenAt, 0, 1);
            if (!gShopShots) {
                step(ShopStep::Counter);
                return false;
            }
            PlayerViewShotReady();
            return false;
        }
        if (!PlayerViewShotReady())
            return false;
        Saw("shop shot before", ShopBands());
        step(ShopStep::Counter);
        return false;
    case ShopStep::Counter:
        // On the counter's pad the shop page opens over the hub.
        if (at == 1)
            Character_PlaceAt(walker, kCounterAt, 0, 1);
        if (at > 1 && ShopOpen()) {
            Saw("shop open", Selected() + " " + State());
            step(gShopShots ? ShopStep::OpenShot : ShopStep::Buy);
        } else if (at > 600) {
            Saw("shop open", "never, menu " + std::to_string(Menu_GetCurrentWord()) + " terrain " +
                                 std::to_string(walker->terrain) + " at " + PositionText(walker->position));
            return true;
        }
        return false;
    case ShopStep::OpenShot: {
        // The caption and the price fade in at 3 a second: the shot waits for the counter's fade.
        const Shop* shop = gCurrentWorld->shop;
        const bool shown = shop && shop->current && shop->current->fade >= 1.0f;
        if (!gAsked && shown) {
            gAsked = true;
            PlayerViewShotReady();
        } else if (gAsked && PlayerViewShotReady()) {
            Saw("shop shot open", ShopBands());
            step(ShopStep::Buy);
        } else if (at > 600) {
            Saw("shop shot open", "the counter never faded in");
            return true;
        }
        return false;
    }
    case ShopStep::Buy:
        // Pressed once a second until the character is bought: a press the menu missed is made again.
        if (at % 60 == 1)
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
        if (at % 60 == 5)
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
        if (at > 5 && gSaveData.characterBytes && gSaveData.characterBytes[gCharacter]) {
            Saw("shop bought", Selected() + " " + State());
            step(ShopStep::Leave);
        } else if (at > 300) {
            Saw("shop bought", "never, " + Selected() + " " + State());
            return true;
        }
        return false;
    case ShopStep::Leave:
        // The pad's back button leaves the shop; leaving after a purchase saves the game.
        if (at == 1)
            PadB(true);
        if (at == 5)
            PadB(false);
        if (at > 5 && !ShopOpen()) {
            Saw("shop closed", "menu " + std::to_string(Menu_GetCurrentWord()) + " " + State());
            step(ShopStep::Closed);
        } else if (at > 300) {
            Saw("shop closed", "never, menu " + std::to_string(Menu_GetCurrentWord()));
            return true;
        }
        return false;
    case ShopStep::Closed: {
        // Leaving after a purchase saves the game through the system menu's pages; the walk goes on once
        // they are gone.
        const bool system = gAPIMenuFlow && gAPIMenuFlow->IsMenuActive();
        if (at > 1 && !system) {
            Saw("shop saved", "after " + std::to_string(at) + " frames");
            return true;
        }
        if (at > 3000) {
            Saw("shop saved", "never, system page " + std::to_string(gAPIMenuFlow ? gAPIMenuFlow->currentPage : -1));
            return true;
        }
        return false;
    }
    }
    return true;
}

} // namespace

bool HubShopWalk(uint32_t in) { return ShopWalk(in); }

bool HubShopBuyWalk(uint32_t in)
{
    gShopShots = false;
    return ShopWalk(in);
}

} // namespace probe
