/*
 * Sells gold bricks, spells and characters for studs and keeps what was bought in the save data. A
 * counter's Update runs its animations from the shared frame time even when it gets no pad, then
 * turns presses into selection moves and, at the three selling counters, into Buy; it returns 1
 * when the counter is to be left. Buy goes through the base class's Purchase and records the item
 * only after that succeeds, so a refusal leaves the saved sets as they were. Bricks and characters
 * are kept in gSaveData, spells in the mask behind BoughtSpells_Get.
 */
#include "game/shop/ShopSales.h"

#include "game/chartypes/CharCollection.h"
#include "game/chartypes/CharList.h"
#include "game/front-end/SpellWheel.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/StudValues.h"
#include "game/shop/ShopCodes.h"
#include "game/progress/SaveData.h"
#include "game/shop/ShopRules.h"
#include "game/progress/GameData.h"
#include "game/sound/GameSfx.h"

#include <cstdio>
#include <new>

namespace {

// The gold-bricks-bought set is the first word of the save block's shop part.
uint32_t GoldBricksBought()
{
    const RyLoadedBlock& b = gSaveData.block;
    // Without a loaded block the set reads as empty, so the bricks show as for sale.
    return b.data ? b.U32(SaveLayout::kShopBlock) : 0;
}

void SetGoldBricksBought(uint32_t bits)
{
    const RyLoadedBlock& b = gSaveData.block;
    if (b.data)
        b.SetU32(SaveLayout::kShopBlock, bits);
}

// A character's owned byte of the save block (null outside it or without it).
uint8_t* OwnedByte(int32_t character)
{
    return gSaveData.characterBytes && character >= 0 &&
                   static_cast<uint32_t>(character) < SaveLayout::kCharacterByteCount
               ? gSaveData.characterBytes + character
               : nullptr;
}



float Dt() { return gGameDataTimes.frameTime; }

void Ease(ShopCategoryBase* c, float dt)
{
    // Both values are clamped at 1, so a long frame can't carry them past it. A pulse of 1 is at
    // rest: the 1.5 set by an accept press shrinks back to it.
    c->fade = c->fade + kShopPulseRate * dt > 1.0f ? 1.0f : c->fade + kShopPulseRate * dt;
    if (c->captionPulse > 1.0f)
        c->captionPulse = c->captionPulse - kShopPulseRate * dt < 1.0f ? 1.0f : c->captionPulse - kShopPulseRate * dt;
}

void PrintStuds(const ShopCategoryBase* c, uint32_t price)
{
    // In gold, with its spinning stud icons.
    Pickups_DrawStudCounter(price, -0.745f, c->captionPulse, 0, c->fade, 255, 191, 0);
}

} // namespace

// ---- gold bricks -----------------------------------------------------------

ShopCategory_GoldBricks::ShopCategory_GoldBricks() : ShopCategoryBase("Gold Bricks")
{
    const char* label = GameText_Get(kShopTextGoldBrick);
    // The index is both the save bit and the price factor, while the name counts from 1: i = 2
    // gives brick 3 at 200,000 studs on bit 2, and i = 0 is free.
    for (int32_t i = 0; i < kShopGoldBricks; ++i) {
        char itemName[64];
        std::snprintf(itemName, sizeof itemName, "%s %d", label, i + 1);
        if (!AddItem(itemName, kGoldBrickPriceStep * static_cast<uint32_t>(i), i))
            break;
    }
    // Without the shop scene's carousel path the carousel stays still.
    gShopShared.goldBrickCarouselOff = this;
    SetStatesFromSave();
}

void ShopCategory_GoldBricks::SetStatesFromSave()
{
    const uint32_t bits = GoldBricksBought();
    // The range test comes before the shift because shifting a 32-bit value by 32 or more is
    // undefined; an index outside the set reads as for sale.
    for (ShopItemBase* it = items.First(); it; it = CSListHeader<ShopItemBase>::Next(it))
        it->state = it->index >= 0 && it->index < 32 && (bits >> it->index & 1) ? kShopItemOwned : kShopItemForSale;
}

void ShopCategory_GoldBricks::PrintPrice(uint32_t price) { PrintStuds(this, price); }

uint8_t ShopCategory_GoldBricks::Update(const MenuPadRecord* pad)
{
    Ease(this, Dt());
    if (!pad)
        return 0;
    // A turning brick holds the selection until its spin is back to 0, and the ends are tested
    // here so that a right or left press there never reaches MoveSelection. Up and down skip both
    // tests.
    if (pad->right && selected && selected->spin == 0 && selected != items.Last())
        MoveSelection(kShopRight, 1);
    else if (pad->left && selected && selected->spin == 0 && selected != items.First())
        MoveSelection(kShopLeft, 1);
    else if (pad->up)
        MoveSelection(kShopUp, 1);
    else if (pad->down)
        MoveSelection(kShopDown, 1);
    if (pad->accept && selected) {
        captionPulse = 1.5f;
        Buy(selected);
    }
    if (pad->back)
        return 1;
    SetStatesFromSave();
    return 0;
}

uint8_t ShopCategory_GoldBricks::Buy(ShopItemBase* item)
{
    if (!item || !Purchase(item, 1))
        return 0;
    // Adds one bit to the set read back from the save so earlier bricks stay: owning bit 0 and
    // buying index 2 turns 1 into 5.
    if (item->index >= 0 && item->index < 32)
        SetGoldBricksBought(GoldBricksBought() | 1u << item->index);
    item->spin = kGoldBrickSpin;
    return 1;
}

// ---- spells ----------------------------------------------------------------

ShopCategory_Spells::ShopCategory_Spells() : ShopCategoryBase("Spells")
{
    uint8_t* bump = listArea;
    SpellList_Build("Shop Abilities", &list, 0, &bump, 0, 0.6f);
    for (uint16_t i = 0; i < list.count; ++i) {
        // Entries give positions in gSpells, but the item keeps the spell's id, since ownership is
        // a mask bit looked up by id.
        const SpellRecord& r = gSpells[list.entries[i].position];
        if (!AddItem(r.lessonText ? r.lessonText : r.name, r.price, r.id))
            break;
    }
    columns = static_cast<int32_t>(items.count);
    RefreshItemStates();
}

void ShopCategory_Spells::PrintPrice(uint32_t price) { PrintStuds(this, price); }

// The item plays no part: one reveal bit in the bought-spell mask opens the whole counter.
uint8_t ShopCategory_Spells::IsUnlocked(ShopItemBase*) { return (BoughtSpells_Get() >> kSpellRevealBit & 1) ? 1 : 0; }

uint8_t ShopCategory_Spells::IsOwned(ShopItemBase* item)
{
    return item && item->index >= 0 && item->index < 64 && (BoughtSpells_Get() >> item->index & 1) ? 1 : 0;
}

uint8_t ShopCategory_Spells::Update(const MenuPadRecord* pad)
{
    const float dt = Dt();
    Ease(this, dt);
    scrollProgress = scrollProgress + 4.0f * dt > 1.0f ? 1.0f : scrollProgress + 4.0f * dt;
    if (!pad)
        return 0;
    // A new move waits for the scroll to finish, a quarter of a second at 4 per second. The exact
    // comparison works because the clamp above stores 1.0 itself. When both directions are
    // pressed, right wins.
    if ((pad->right || pad->left) && scrollProgress == 1.0f) {
        const int32_t direction = pad->right ? kShopRight : kShopLeft;
        if (MoveSelection(direction, 1)) {
            // Reached only if the selection really moved. The old window is kept beside the new
            // one: from {-1, 0, 1} a move right gives {0, 1, 2}.
            for (int i = 0; i < 3; ++i) {
                previousWindow[i] = window[i];
                window[i] = static_cast<int16_t>(window[i] + (pad->right ? 1 : -1));
            }
            scrollProgress = 0.0f;
        }
    } else if (pad->up) {
        MoveSelection(kShopUp, 1);
    } else if (pad->down) {
        MoveSelection(kShopDown, 1);
    }
    if (pad->accept && selected) {
        captionPulse = 1.5f;
        Buy(selected);
    }
    if (pad->back) {
        if (spellsBought) {
            spellsBought = 0;
            if (gCurrentWorld && gCurrentWorld->shop)
                gCurrentWorld->shop->bought = 1;
        }
        // Buy leaves the wheel alone; these two calls bring a new spell to its users on the way
        // out, and they run whether or not this visit bought one.
        Spells_RefreshAllowed();
        SpellWheel_Rebuild(nullptr);
        return 1;
    }
    return 0;
}

uint8_t ShopCategory_Spells::Buy(ShopItemBase* item)
{
    if (!item || IsOwned(item))
        return 0;
    // Spells refuse without the refused sound; the counter still flashes.
    if (!Purchase(item, 0))
        return 0;
    BoughtSpells_Set(BoughtSpells_Get() | uint64_t{1} << item->index);
    gPendingLessonSpell = item->index; // the lesson the hub teaches next
    // No hub message page is built: the purchase shows no message.
    spellsBought = 1;
    return IsOwned(item);
}

// ---- characters ------------------------------------------------------------

ShopCategory_Characters::ShopCategory_Characters() : ShopCategoryBase("Character Select")
{
    for (int32_t i = 0; Collection_IsLoaded() && i < gCollection.count; ++i) {
        const CollectionRecord& r = gCollection.records[i];
        // Skips records not sold in the shop and types outside gCharList; the type serves both as
        // the row there and as the index of the character's owned byte.
        if (!(r.flags & kCollectBuyInShop) || r.type < 0 || r.type >= gCharListCount || !gCharList)
            continue;
        const CharListEntry& c = gCharList[r.type];
        if (!AddItem(c.displayName ? c.displayName : c.name, r.price, r.type))
            break;
    }
    columns = static_cast<int32_t>(items.count);
    RefreshItemStates();
}

void ShopCategory_Characters::PrintPrice(uint32_t price) { PrintStuds(this, price); }

void ShopCategory_Characters::PrintLocked()
{
    PrintCaption(GameText_Get(kShopTextLocked), 1, 0x0000FF);
}

uint8_t ShopCategory_Characters::IsUnlocked(ShopItemBase* item)
{
    return item && SaveData_CharacterUnlocked(item->index) ? 1 : 0;
}

uint8_t ShopCategory_Characters::IsOwned(ShopItemBase* item)
{
    const uint8_t* owned = item ? OwnedByte(item->index) : nullptr;
    return owned && *owned ? 1 : 0;
}

uint8_t ShopCategory_Characters::Update(const MenuPadRecord* pad)
{
    const float dt = Dt();
    Ease(this, dt);
    if (gShopShared.lockedPulse > 1.0f)
        gShopShared.lockedPulse = gShopShared.lockedPulse - kShopPulseRate * dt < 1.0f
                                      ? 1.0f
                                      : gShopShared.lockedPulse - kShopPulseRate * dt;
    scrollProgress = scrollProgress + 4.0f * dt > 1.0f ? 1.0f : scrollProgress + 4.0f * dt;
    boughtTimer = boughtTimer - dt > 0.0f ? boughtTimer - dt : 0.0f;
    if (!pad)
        return 0;
    if ((pad->right || pad->left) && scrollProgress == 1.0f && MoveSelection(pad->right ? kShopRight : kShopLeft, 1)) {
        for (int i = 0; i < 3; ++i) {
            previousWindow[i] = window[i];
            window[i] = static_cast<int16_t>(window[i] + (pad->right ? 1 : -1));
        }
        scrollProgress = 0.0f;
    }
    if (pad->accept && selected) {
        captionPulse = 1.5f;
        Buy(selected);
    }
    return pad->back ? 1 : 0;
}

uint8_t ShopCategory_Characters::Buy(ShopItemBase* item)
{
    if (!item || IsOwned(item))
        return 0;
    // Checked before Purchase so that a locked character costs nothing even when the studs would
    // cover it; the refused sound is played here because Purchase is never reached.
    if (!IsUnlocked(item)) {
        GameSfx_Play(kShopSoundRefused, nullptr, 0);
        gShopShared.lockedPulse = 1.5f;
        return 0;
    }
    if (!Purchase(item, 1))
        return 0;
    if (uint8_t* owned = OwnedByte(item->index))
        *owned = 1;
    boughtTimer = 0.35f;
    return 1;
}

// ---- extras ----------------------------------------------------------------

void ShopCategory_Extras::PrintPrice(uint32_t price) { PrintStuds(this, price); }

uint8_t ShopCategory_Extras::Update(const MenuPadRecord* pad)
{
    Ease(this, Dt());
    // An empty counter asks to be left even when no pad is given, which is why this test comes
    // before the null check.
    if (items.count == 0)
        return 1;
    if (!pad)
        return 0;
    if (pad->right)
        MoveSelection(kShopRight, 1);
    else if (pad->left)
        MoveSelection(kShopLeft, 1);
    else if (pad->up)
        MoveSelection(kShopUp, 1);
    else if (pad->down)
        MoveSelection(kShopDown, 1);
    return pad->back ? 1 : 0;
}
