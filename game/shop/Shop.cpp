/*
 * Runs the shop of a hub level: it builds the categories, keeps one of them current and passes
 * input, HUD and camera queries on to it. Shop_CreateForLevel attaches the shop to the world,
 * Shop_SelectCategory picks a category, Shop_Open refreshes its item states, Shop_Close lets go of
 * it and Shop_Destroy frees the whole shop. HUD, camera and browsing calls act only while the shop
 * menu is on top in plain play, whereas ticking and drawing reach every filled slot. The category
 * base supplies the selection grid, captions and purchase rule, and gShopShared carries state that
 * outlasts a single shop.
 */
#include "game/shop/Shop.h"

#include "game/app/PlayModes.h"
#include "game/camera/GameCamera.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/StatusDisplay.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/progress/ProgressCounters.h"
#include "gameapi/gui/GUITextPrint.h"
#include "game/front-end/SpellTable.h"
#include "game/shop/ShopRules.h"
#include "game/shop/ShopCodes.h"
#include "game/levels/GameWorld.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstdio>
#include <new>

ShopShared gShopShared;

namespace {

constexpr float kCaptionSpacing = 1.7f;
constexpr float kCaptionY = -0.595f;
constexpr float kCaptionEmphasisedY = -0.67f;
constexpr float kPriceY = -0.745f;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGold = 0x00BFFF; // (255, 191, 0)
constexpr float kCameraGlideSeconds = 0.5f;

uint32_t MenuOnTop() { return Menu_GetCurrentWord(); }
int32_t HasLevelSelectDisplay()
{
    return theInteractiveDisplayManager.FindByType("LevelSelectMap", 0) ? 1 : 0;
}

// Colours are packed red in the lowest byte, then green, then blue.
uint8_t Red(uint32_t c) { return static_cast<uint8_t>(c); }
uint8_t Green(uint32_t c) { return static_cast<uint8_t>(c >> 8); }
uint8_t Blue(uint32_t c) { return static_cast<uint8_t>(c >> 16); }

// The stud total the purchases are paid from, where the HUD panel shows its counter.
void DrawStudTotal() { Pickups_DrawStudCounter(Progress_StudTotal(), 0.79f, 0.75f, 1, 0.7f, 255, 191, 0); }

// The shop menu is up and no play mode runs: the forwarding operations act.
bool ShopInFront()
{
    return MenuOnTop() == kShopMenuId && Game_IsPlainPlay();
}

void Play(int32_t sound) { GameSfx_Play(sound, nullptr, 0); }

int32_t IndexOf(const CSListHeader<ShopItemBase>& items, const ShopItemBase* item)
{
    int32_t i = 0;
    for (ShopItemBase* it = items.First(); it; it = CSListHeader<ShopItemBase>::Next(it), ++i)
        if (it == item)
            return i;
    return -1;
}

// Gives null when the index lies past the end, which MoveSelection relies on for the gaps in a
// last row that is not full.
ShopItemBase* ItemAt(const CSListHeader<ShopItemBase>& items, int32_t index)
{
    ShopItemBase* it = items.First();
    for (int32_t i = 0; it && i < index; ++i)
        it = CSListHeader<ShopItemBase>::Next(it);
    return it;
}

} // namespace

void* ShopHeapObject::operator new(size_t size, const std::nothrow_t&) noexcept
{
    // The size is passed on as 32 bits, so a larger request fails here instead of being cut short
    // by the cast.
    return size <= UINT32_MAX ? RyMemAlloc(0, static_cast<uint32_t>(size), 16, "Shop") : nullptr;
}

void* ShopHeapObject::operator new(size_t size)
{
    if (void* block = operator new(size, std::nothrow))
        return block;
    throw std::bad_alloc();
}

void ShopHeapObject::operator delete(void* block) noexcept
{
    if (block)
        RyMemFree(0, block);
}

void ShopHeapObject::operator delete(void* block, const std::nothrow_t&) noexcept { operator delete(block); }

MenuPadRecord MenuPadRecord_FromMenu(const MenuState* state)
{
    MenuPadRecord r;
    if (!state)
        return r;
    // The input step's outputs 8 to 13: up, down, left, right steps, accept, back.
    const int32_t* o = state->outputs;
    r.up = o[8] != 0;
    r.down = o[9] != 0;
    r.left = o[10] != 0;
    r.right = o[11] != 0;
    r.accept = o[12] != 0;
    r.back = o[13] != 0;
    return r;
}

void Shop_PrintCentred(const char* text, float x, float y, float size, float spacing, float opacity, uint32_t colour)
{
    // Clamped before the cast below, since converting a float that does not fit uint8_t is
    // undefined.
    const float alpha = opacity < 0.0f ? 0.0f : opacity > 255.0f ? 255.0f : opacity;
    GUIText_PrintBoxEx(text, x, y, 0.0f, size, size, 1.0f, 0, Red(colour), Green(colour), Blue(colour), spacing,
                       kGUITextBoxLines, nullptr, false, static_cast<uint8_t>(alpha), -1, 0, true);
}

// ---- categories ------------------------------------------------------------

ShopCategoryBase::~ShopCategoryBase()
{
    // Unlinked before it is deleted, so First() never reads a freed item.
    while (ShopItemBase* item = items.First()) {
        items.Unlink(item);
        delete item;
    }
    items = CSListHeader<ShopItemBase>{};
    selected = nullptr;
}

void ShopCategoryBase::AddItem(ShopItemBase* item)
{
    if (!item)
        return;
    items.Append(item);
    if (!selected)
        selected = item;
}

bool ShopCategoryBase::AddItem(const char* itemName, uint32_t price, int32_t index)
{
    auto* item = new (std::nothrow) ShopItemBase;
    if (!item)
        return false;
    std::snprintf(item->name, sizeof item->name, "%s", itemName ? itemName : "");
    item->price = price;
    item->index = index;
    AddItem(item);
    return true;
}

void ShopCategoryBase::RefreshItemStates()
{
    for (ShopItemBase* it = items.First(); it; it = CSListHeader<ShopItemBase>::Next(it)) {
        if (it->index == -1)
            continue;
        // Owned first: an owned item never shows as locked.
        it->state = IsOwned(it) ? kShopItemOwned : IsUnlocked(it) ? kShopItemForSale : kShopItemLocked;
    }
}

void ShopCategoryBase::DrawStudCounters() { DrawStudTotal(); }

void ShopCategoryBase::PrintCaption(const char* text, int32_t emphasised, uint32_t colour)
{
    if (!text)
        return;
    const float y = emphasised ? kCaptionEmphasisedY : kCaptionY;
    // Only an emphasised caption follows captionPulse. A fade of 0.5 gives an opacity of 64, half
    // of the opaque 128.
    const float size = emphasised ? 0.8f * captionPulse : 0.6f;
    Shop_PrintCentred(text, 0.0f, y, size, kCaptionSpacing, 128.0f * fade, colour);
}

void ShopCategoryBase::DrawHud()
{
    if (selected) {
        switch (selected->state) {
        case kShopItemForSale:
            PrintCaption(selected->name, 0, 0xFFFFFF);
            PrintPrice(selected->price);
            break;
        case kShopItemOwned:
            PrintCaption(selected->name, 0, 0xFFFFFF);
            break;
        default:
            captionPulse = gShopShared.lockedPulse;
            PrintCaption(GameText_Get(kShopTextLocked), 0, kRed);
            break;
        }
    }
    DrawStudCounters();
}

int32_t ShopCategoryBase::MoveSelection(int32_t direction, int32_t resetFade)
{
    // A selection that is not in the list stops the move. Past this check the list has at least
    // one item, so c cannot be zero in the divisions below.
    const int32_t index = selected ? IndexOf(items, selected) : -1;
    if (index < 0)
        return 0;
    const int32_t n = static_cast<int32_t>(items.count);
    const int32_t c = columns > 0 ? columns : n;
    // Rounds up so that a part-filled last row counts: 7 items in 3 columns make 3 rows. From
    // index 5 (row 1, column 2), down leads to row 2, column 2, which is index 8; no item is there
    // and the selection stays.
    const int32_t rows = (n + c - 1) / c;
    int32_t row = index / c;
    int32_t column = index % c;
    switch (direction) {
    case kShopLeft: --column; break;
    case kShopRight: ++column; break;
    case kShopUp: --row; break;
    case kShopDown: ++row; break;
    default: return 0;
    }
    if (!wrap) {
        // Without wrap, a row off the grid is clamped back to the same item, and a column off the
        // grid ends the move. With wrap, a column comes back on the other side of the same row.
        row = row < 0 ? 0 : row >= rows ? rows - 1 : row;
        if (column < 0 || column >= c)
            return 0;
    } else {
        row = row < 0 ? row + rows : row % rows;
        column = column < 0 ? column + c : column % c;
    }
    const int32_t next = row * c + column;
    ShopItemBase* item = next < n ? ItemAt(items, next) : nullptr;
    if (!item || item == selected)
        return 0;
    selected = item;
    if (resetFade)
        fade = 0.0f;
    Play(kShopSoundMove);
    // The default camera glides (no delay, angles too).
    GameCam_StartBlend(nullptr, kCameraGlideSeconds, 0.0f, 1);
    return 1;
}

// Tests ownership and price only; whether the item is unlocked is left to the caller.
uint8_t ShopCategoryBase::Purchase(ShopItemBase* item, int32_t refusedSound)
{
    // The stored state is only as fresh as the last RefreshItemStates, so IsOwned is asked too.
    if (!item || item->state == kShopItemOwned || IsOwned(item))
        return 0;
    const uint64_t studs = Progress_StudTotal();
    // A total equal to the price is enough and leaves 0; a smaller one is turned away here, so the
    // unsigned subtraction below cannot wrap.
    if (studs < item->price) {
        gStatusDisplay.counterFlash = kShopStudFlashSeconds;
        if (refusedSound)
            Play(kShopSoundRefused);
        return 0;
    }
    gPickupGame.sharedStuds = studs - item->price;
    Play(kShopSoundBought);
    GameCam_JoltSmall(nullptr);
    GamePad_RumbleAllPlayers(0.0f, 0.0f, 2);
    gStatusDisplay.counterFlash = kShopStudFlashSeconds;
    // Marks the item at once, so the HUD drops its price. The next RefreshItemStates asks IsOwned
    // again, so a category must also record the purchase where its IsOwned looks.
    item->state = kShopItemOwned;
    // Leaving the shop saves the game only when this flag is set.
    if (gCurrentWorld && gCurrentWorld->shop)
        gCurrentWorld->shop->bought = 1;
    return 1;
}

// Shop paths are not built: no path gives the camera its points, and it stays put.
void ShopCategoryBase::CameraFromPath(float*, float*) const {}

// ---- the shop --------------------------------------------------------------

void Shop_Create(Shop* shop, ShopSpecialEntry* specials, int32_t count, WorldInfo* world)
{
    // The blank Shop assigned below overwrites the slots without deleting their categories, so a
    // filled shop has to pass through Shop_Destroy first.
    if (!shop)
        return;
    *shop = Shop{};
    // May still point at a category of an earlier shop, so it is cleared before new ones are
    // built.
    gShopShared.goldBrickCarouselOff = nullptr;
    static const int32_t kOrder[] = {kShopSlotExtras, kShopSlotClips,  kShopSlotCharacters,
                                     kShopSlotSpells, kShopSlotCodes, kShopSlotGoldBricks};
    // Slots not named in kOrder stay null, apart from level select, which is built when its
    // display exists. The loops over the slots therefore test each pointer.
    for (int32_t slot : kOrder)
        shop->slots[slot] = ShopCategory_CreateBuilt(slot, specials, count, world);
    if (HasLevelSelectDisplay())
        shop->slots[kShopSlotLevelSelect] = ShopCategory_CreateBuilt(kShopSlotLevelSelect, specials, count, world);
    shop->slotCount = kShopSlots;
    shop->current = nullptr;
}

void Shop_CreateForLevel(WorldInfo* world, ShopSpecialEntry* specials, int32_t count)
{
    if (!world || !world->level || !(world->level->flags & kLevelShopFlag) || world->shop)
        return;
    Shop* shop = new (std::nothrow) Shop;
    if (!shop)
        return;
    Shop_Create(shop, specials, count, world);
    world->shop = shop;
}

void Shop_Destroy(WorldInfo* world)
{
    if (!world || !world->shop)
        return;
    for (ShopCategoryBase*& c : world->shop->slots) {
        // The shop's current pointer is an alias of one of these slots and is not deleted
        // separately. c is a reference, so the null lands in the slot itself.
        delete c;
        c = nullptr;
    }
    delete world->shop;
    world->shop = nullptr;
}

int32_t Shop_SelectCategory(Shop* shop, int32_t n)
{
    if (!shop || n < 0 || n >= kShopSlots)
        return 0;
    // An empty slot clears the current category and gives 0, while a number out of range returns
    // above and keeps the old one.
    shop->current = shop->slots[n];
    return shop->current ? 1 : 0;
}

void Shop_Open(Shop* shop)
{
    if (!shop)
        return;
    shop->bought = 0;
    for (int32_t& w : gShopShared.levelMapCorner)
        w = 0;
    for (int32_t& w : gShopShared.levelMapSelection)
        w = 0;
    // Only the current category is refreshed, so Shop_SelectCategory has to run before this.
    if (shop->current)
        shop->current->RefreshItemStates();
    if (shop->current && shop->current == shop->slots[kShopSlotClips] && gShopShared.returningFromClip) {
        if (shop->clipViewerMessage)
            *shop->clipViewerMessage = 1.0f;
        gShopShared.chosenClip = 0;
    }
}

void Shop_Close(Shop* shop)
{
    // Cleared even when there is no shop, because these fields live in the shared state.
    gShopShared.returningFromClip = 0;
    gShopShared.chosenClip = 0;
    if (!shop)
        return;
    if (shop->current && shop->current == shop->slots[kShopSlotClips] && shop->clipViewerMessage)
        *shop->clipViewerMessage = 0.0f;
    if (shop->current && shop->current == shop->slots[kShopSlotLevelSelect])
        for (int32_t& w : gShopShared.levelMapSelection)
            w = 0;
    // Dropped last, as the checks above compare it with the clip and level-select slots.
    shop->current = nullptr;
}

uint8_t Shop_Update(Shop* shop, const MenuPadRecord* pad)
{
    // Gives 1 when no category is current; otherwise the category's own result is passed on.
    return shop && shop->current ? shop->current->Update(pad) : 1;
}

void Shop_TickAll(Shop* shop)
{
    for (int32_t i = 0; shop && i < kShopSlots; ++i)
        if (shop->slots[i])
            shop->slots[i]->Tick();
}

void Shop_DrawAll(Shop* shop)
{
    for (int32_t i = 0; shop && i < kShopSlots; ++i)
        if (shop->slots[i])
            shop->slots[i]->Draw();
}

void Shop_DrawHud(Shop* shop)
{
    if (shop && shop->current && ShopInFront())
        shop->current->DrawHud();
}

int32_t Shop_UsesShopCamera(Shop* shop)
{
    return shop && shop->current && ShopInFront() ? shop->current->UsesShopCamera() : 0;
}

void Shop_GetCamera(Shop* shop, float* position, float* target)
{
    // When the shop is not in front nothing is written, so the caller's position and target keep
    // their values.
    if (shop && shop->current && ShopInFront())
        shop->current->GetCamera(position, target);
}

int32_t Shop_IsBrowsing(Shop* shop)
{
    return shop && shop->current && ShopInFront() && shop->current->IsSales() ? 1 : 0;
}

int32_t Shop_IsClipViewer(Shop* shop)
{
    return shop && shop->current && shop->current == shop->slots[kShopSlotClips] ? 1 : 0;
}

int32_t Shop_IsLevelSelect(Shop* shop)
{
    return shop && shop->current && shop->current == shop->slots[kShopSlotLevelSelect] ? 1 : 0;
}

// The shop's entries are the spell table's records; an entry the shop sells is enabled.
int32_t ShopCharacters_IsEnabled(int32_t entry)
{
    return entry >= 0 && entry < kSpellCount && gSpells[entry].soldInShop ? 1 : 0;
}
int32_t ShopCharacters_IsBought(int32_t entry) { return SpellShop_IsBought(entry); }
