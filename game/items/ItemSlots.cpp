/*
 * Keeps the items a character carries in a fixed set of slots and decides which of them is in the
 * hand. Adding an item moves a slot from the free list to the item list, and removing it moves the
 * slot back. State changes go through ItemSlot_SetState, which rebuilds the ability masks that the
 * searches check first. Taking an item out puts conflicting ones away, and putting away ends in
 * stowing, which may drop the item, so a slot can be empty after these calls.
 * Character_InitItemSlots has to run before anything is added.
 */
#include "game/items/ItemSlots.h"

#include "game/characters/CharacterInstance.h"
#include "game/items/GizItem.h"
#include "game/items/ItemUse.h"
#include "game/levels/GameWorld.h"
#include "game/app/GameRules.h"


namespace {

// Holding an item with one of these abilities sets weaponHolding.
constexpr uint64_t kWeaponAbilities = kItemAbilityGun | (1ull << 4) | kItemAbilitySword | kItemAbilitySpear;
constexpr uint64_t kTorch = 1ull << 12;
constexpr uint64_t kPartyCantUse = 1ull << 4;
// Filter bits of Character_FindBestItem. Default and out both require an item that is out, so
// combining either with stowed or away finds nothing.
constexpr uint32_t kFilterDefault = 0x1, kFilterOut = 0x2, kFilterStowed = 0x4, kFilterAway = 0x8,
                   kFilterAwayToo = 0x10;

// Joins the two halves of a 64-bit mask: lo 0 with hi 1 gives bit 32.
uint64_t Mask(uint32_t lo, uint32_t hi) { return static_cast<uint64_t>(lo) | (static_cast<uint64_t>(hi) << 32); }
// Accepts a null or empty slot; IsDefault below does not and needs a slot with an item.
const ItemType* TypeOf(const ItemSlot* s) { return s && s->item ? s->item->type : nullptr; }
// An item still being taken out counts as out, so it already competes for the hand.
bool IsOut(const ItemSlot* s) { return s->state == kSlotTakingOut || s->state == kSlotHeld; }
bool IsDefault(const ItemSlot* s) { return (s->item->itemFlags & kGizItemDefault) != 0; }
// A non-default gun with limited ammunition and none left.
bool IsEmptyGun(const ItemSlot* s)
{
    const ItemType* t = TypeOf(s);
    // A type with maxAmmo 0 has no limit, so its gun is never empty. The type test comes first,
    // which protects IsDefault from an empty slot.
    return t && (t->abilities & kItemAbilityGun) && !IsDefault(s) && t->maxAmmo > 0 && s->item->ammo == 0;
}
int32_t Drop(CharacterInstance* c, ItemSlot* s, int32_t withThrow)
{
    return ItemSlots_DropItem(c, s, withThrow);
}
void Show(GizItem* item, int32_t on)
{
    ItemSlots_ShowItem(item, on);
}
void Sound(CharacterInstance* c, const ItemType* t, int32_t which)
{
    if (t && t->sounds[which] != kItemNone)
        ItemSlots_PlaySound(c, t->sounds[which]);
}
// Both blend bits are cleared before the new ones go in, so slow and fast can't be set together:
// 0x41 with kSlotBlendFast becomes 0x81.
void SetBlend(ItemSlot* s, uint8_t mode) { s->flags = static_cast<uint8_t>((s->flags & ~kSlotBlendMask) | mode); }

void Append(ItemSlotList* list, ItemSlot* s)
{
    s->next = nullptr;
    s->previous = list->last;
    if (list->last)
        list->last->next = s;
    else
        list->first = s;
    list->last = s;
}
// Returns null when the list is empty, which for the free list means that every slot is in use.
ItemSlot* PopFirst(ItemSlotList* list)
{
    ItemSlot* s = list->first;
    if (!s)
        return nullptr;
    list->first = s->next;
    if (list->first)
        list->first->previous = nullptr;
    else
        list->last = nullptr;
    s->next = s->previous = nullptr;
    return s;
}
// Where a neighbour is missing, the list's own end is moved instead. The slot has to be in this
// list: the null links of an unlisted slot would wipe both ends.
void Unlink(ItemSlotList* list, ItemSlot* s)
{
    (s->previous ? s->previous->next : list->first) = s->next;
    (s->next ? s->next->previous : list->last) = s->previous;
    s->next = s->previous = nullptr;
}

template <typename F> void ForEach(CharItemArea* a, F&& f)
{
    // A visitor may remove the slot it is given, but the slot after it has to stay in the list,
    // since the walk goes on from there.
    for (ItemSlot* s = a->itemList.first; s;) {
        ItemSlot* next = s->next; // the visit may remove the slot
        f(s);
        s = next;
    }
}

// Whether the hold locators of two types share a locator.
bool HoldsConflict(const ItemType* a, const ItemType* b)
{
    // `occupies` is a bit mask, so 0x3 and 0x2 conflict while 0x1 and 0x2 do not. A type without a
    // hold locator conflicts with nothing.
    return a && b && a->hold.locatorId != kItemNone && b->hold.locatorId != kItemNone &&
           (a->hold.occupies & b->hold.occupies) != 0;
}

// Puts the item in the hand now. Mode 0 shows it at full hold scale at once; another mode blends
// quickly, starting from 0 if the item had no place and from its present scale otherwise. The slot
// must have an item type.
void Hold(CharacterInstance* c, ItemSlot* s, int32_t mode)
{
    const ItemType* t = TypeOf(s);
    ItemSlot_SetState(c, s, kSlotHeld);
    s->holdTimer = t->holdTime;
    if (mode) {
        if (!s->place)
            s->scale = 0.0f;
        SetBlend(s, kSlotBlendFast);
    } else {
        s->scale = t->hold.scale;
    }
    s->place = &t->hold;
    // A gun's muzzle follows its hand from the moment it is held.
    if (t->abilities & kItemAbilityGun) {
        // State and place have to be set before this call, since only a held gun with a place gets
        // its muzzle written.
        float m[16];
        ItemSlot_AttachToLocator(gCurrentWorld, c, s, m, 1);
    }
}

// Whether a candidate takes the place of the best slot so far: preferred
// slots first, then (when asked) non-default items, then a higher rating or
// an item that is out.
bool Beats(const ItemSlot* s, const ItemSlot* best, bool nonDefaultFirst)
{
    if (!best)
        return true;
    // The preferred mark outranks everything below, including the rating.
    const bool sp = (s->flags2 & kSlotPreferred) != 0, bp = (best->flags2 & kSlotPreferred) != 0;
    if (sp != bp)
        return sp;
    if (nonDefaultFirst && IsDefault(s) != IsDefault(best))
        return !IsDefault(s);
    // Being out is enough to win: an item rated 3 in the hand replaces a stowed best rated 5.
    return TypeOf(s)->rating > TypeOf(best)->rating || IsOut(s);
}

} // namespace

CharItemArea* Character_ItemArea(CharacterInstance* c) { return c ? &c->typeBlock.items : nullptr; }

// Resets the area and puts its slots on the free list in array order. Items still in the slots are
// simply forgotten, not released. The lists point into the area itself, so a plain copy of it
// would refer to the original's slots.
void Character_InitItemSlots(CharItemArea* area)
{
    if (!area)
        return;
    *area = CharItemArea{};
    for (ItemSlot& s : area->slots)
        Append(&area->freeList, &s);
}

// Rebuilds the carried and held masks from nothing, since a bit may come from several items and
// can't just be cleared when one leaves. It has to run after each change of a slot's state or
// item.
void Character_UpdateItemMasks(CharacterInstance* c)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a)
        return;
    a->carriedAbilities = a->carriedBehaviour = a->heldAbilities = a->heldBehaviour = 0;
    a->carriedPlugMask = a->throwablePlugMask = 0;
    ForEach(a, [&](ItemSlot* s) {
        const ItemType* t = TypeOf(s);
        // An item that is away adds nothing, so its abilities count as not carried.
        if (!t || s->state == kSlotAway)
            return;
        a->carriedAbilities |= t->abilities;
        a->carriedBehaviour |= t->behaviour;
        const uint16_t plug = GizItem::GetItemFlags(s->item);
        a->carriedPlugMask = static_cast<uint16_t>(a->carriedPlugMask | plug);
        if (t->abilities & kItemAbilityThrow)
            a->throwablePlugMask = static_cast<uint16_t>(a->throwablePlugMask | plug);
        // Only the held state counts here; an item still being taken out is carried but not yet
        // held.
        if (s->state == kSlotHeld) {
            a->heldAbilities |= t->abilities;
            a->heldBehaviour |= t->behaviour;
        }
    });
    a->weaponHolding = (a->heldAbilities & kWeaponAbilities) ? 1 : 0;
}

// Setting each id to -1 makes a second call harmless, as -1 means no effect.
void ItemSlot_StopEffects(ItemSlot* slot)
{
    if (!slot)
        return;
    for (int32_t& e : slot->effects) {
        if (e >= 0)
            ItemSlots_StopEffect(slot, e);
        e = -1;
    }
    slot->flags2 &= static_cast<uint8_t>(~kSlotEffectsPlaced);
}

void ItemSlot_SetState(CharacterInstance* c, ItemSlot* slot, uint8_t state)
{
    if (!slot)
        return;
    slot->state = state;
    // Effects live on only in the two animated states; entering another state ends them.
    if (state != kSlotPuttingAway && state != kSlotTakingOut)
        ItemSlot_StopEffects(slot);
    Character_UpdateItemMasks(c);
}

// Puts an item into a free slot and then in the hand or at a stow place. Returns the slot, or null
// if the item was refused or could not be kept. An item that is not default first clears others
// out of the way, and a player's item gets a lifetime.
ItemSlot* Character_AddItem(CharacterInstance* c, GizItem* item, int32_t takeOut, int32_t hold, int32_t isDefault,
                            float time, int32_t dropIfNoPlace)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a || !item || !item->type)
        return nullptr;
    const ItemType* t = item->type;
    if (!ItemSlots_ItemsAllowed(c))
        return nullptr;
    const bool player = c->playerIndex >= 0;
    if ((t->behaviour & kPartyCantUse) && player)
        return nullptr;
    // Refuses a second item of the same type, except for guns and bit 12 types. The mask test is a
    // quick way out: if some ability of the type is not carried at all, the same type can't be
    // there and the slots need no search.
    if (!(t->abilities & (kItemAbilityGun | kTorch)) && (a->carriedAbilities & t->abilities) == t->abilities) {
        bool same = false;
        ForEach(a, [&](ItemSlot* s) { same = same || TypeOf(s) == t; });
        if (same)
            return nullptr;
    }
    if (!isDefault) {
        if (gItemSettings.specialCyclesItems) {
            // When the special button cycles items, the old ones are put away and stay carried.
            Character_PutAwayItems(c, 0, 1, 1);
        } else {
            ForEach(a, [&](ItemSlot* s) {
                const ItemType* o = TypeOf(s);
                // The XOR is 0 in the left-hand bit when both items use the same hand, so only
                // items that are not default and share the hand are dropped. Guns fall without a
                // throw.
                if (o && !IsDefault(s) && ((o->behaviour ^ t->behaviour) & kItemBehaviourLeftHand) == 0)
                    Drop(c, s, (o->abilities & kItemAbilityGun) ? 0 : 1);
            });
        }
    }
    // Taken only after the drops above, which may have freed the slot that is needed.
    ItemSlot* s = PopFirst(&a->freeList);
    if (!s)
        return nullptr;
    *s = ItemSlot{};
    Append(&a->itemList, s);
    s->flags = kSlotFilled;
    GizmoBase::MarkObjectMoved(item);
    item->itemFlags |= kGizItemCarried;
    item->owner = c;
    item->SetActive(1);
    Show(item, 0);
    s->item = item;
    SetBlend(s, kSlotBlendSlow);
    item->ammo = t->maxAmmo;
    item->itemFlags = static_cast<uint8_t>(isDefault ? item->itemFlags | kGizItemDefault
                                                     : item->itemFlags & ~kGizItemDefault);
    item->flags2 &= static_cast<uint8_t>(~kGizItemToCatcher);
    item->catcher = nullptr;
    item->itemFlags = static_cast<uint8_t>((item->itemFlags | kGizItemRespawnPending) & ~kGizItemThrown);
    // A positive time overrides the type's lifetime. An item given to a character without a player
    // slot keeps the lifetime it had.
    if (player)
        item->lifetime = time > 0.0f ? time : t->lifetime;
    // `hold` also makes the item current, while `takeOut` alone only puts it in the hand. If
    // neither leads to a held item, it is stowed below.
    ItemSlot* held = (takeOut || hold) ? Character_TakeOutItem(c, s, 0, hold, 0) : nullptr;
    if (!held && s->state != kSlotHeld && !ItemSlot_Stow(c, s, 0, dropIfNoPlace))
        return nullptr;
    // Stowing may have dropped the item for want of a place: nothing was added.
    if (s->item != item)
        return nullptr;
    // Needed even after stowing: when no place is free, ItemSlot_Stow leaves the state alone and
    // so does not rebuild the masks, which would then lack the new item.
    Character_UpdateItemMasks(c);
    // The item starts at the scale of its place, without growing into it.
    if (s->place)
        s->scale = s->place->scale;
    return s;
}

// Brings a slot's item to the hand. Mode 0 does it at once, mode 2 starts the take-out action, and
// other modes hold it at once with a blend. Returns the slot if it is held on return, so a started
// animation gives null too.
ItemSlot* Character_TakeOutItem(CharacterInstance* c, ItemSlot* slot, int32_t mode, int32_t makeCurrent,
                                int32_t playSound)
{
    CharItemArea* a = Character_ItemArea(c);
    const ItemType* t = TypeOf(slot);
    if (!a || !t || slot->state == kSlotAway || IsEmptyGun(slot))
        return nullptr;
    // Where fighting is not allowed, default items and guns, swords and spears stay put away.
    if (ItemSlots_NoFightingZone() &&
        (IsDefault(slot) || (t->abilities & (kItemAbilityGun | kItemAbilitySword | kItemAbilitySpear))))
        return nullptr;
    // The item is already in use, so nothing restarts; mode 0 only ends a blend that is still
    // running.
    if (a->current == slot && slot->state == kSlotHeld) {
        if (!mode)
            SetBlend(slot, 0);
        return slot;
    }
    // A running action is completed first, and that may change this very slot's state, which is
    // tested further down.
    Character_FinishItemAction(c);
    // Protects the slot from Character_PutAwayItems while the flag is set, so an item just taken
    // out is not put straight back.
    slot->flags |= kSlotTakenOutThisFrame;
    if (t->hold.locatorId == kItemNone)
        return nullptr;
    SetBlend(slot, kSlotBlendSlow);
    if (slot->state != kSlotHeld) {
        bool refused = false;
        // Every other item that is out and shares a hold locator has to go first. One that can't
        // be put away or dropped refuses the whole request, but the rest are still put away.
        ForEach(a, [&](ItemSlot* o) {
            if (o != slot && IsOut(o) && HoldsConflict(TypeOf(o), t) && !Character_PutAwayItem(c, o, 0, 1, 1))
                refused = true;
        });
        if (refused) {
            if (slot->state == kSlotHeld && makeCurrent)
                a->current = slot;
            return slot->state == kSlotHeld ? slot : nullptr;
        }
        if (mode == 2) {
            // The item is not held yet; completing the action in Character_FinishItemAction makes
            // it so.
            ItemSlot_SetState(c, slot, kSlotTakingOut);
            ItemSlots_StartItemAction(c, slot, 5, makeCurrent);
            Sound(c, t, kItemSfxTakeout);
            return nullptr;
        }
        Hold(c, slot, mode);
        if (playSound)
            Sound(c, t, kItemSfxTakeout);
    } else {
        slot->holdTimer = t->holdTime;
    }
    if (makeCurrent)
        a->current = slot;
    return slot;
}

// Returns 1 when the item no longer blocks the hand: it was not out, is stowed or on its way, or
// was dropped. Returns 0 when it has to stay. `remember` keeps the slot in puttingAway, so that it
// can be taken out again later.
int32_t Character_PutAwayItem(CharacterInstance* c, ItemSlot* slot, int32_t mode, int32_t dropIfStuck,
                              int32_t remember)
{
    CharItemArea* a = Character_ItemArea(c);
    const ItemType* t = TypeOf(slot);
    if (!a || !t || !IsOut(slot))
        return 1;
    if (IsEmptyGun(slot) && Drop(c, slot, 0))
        return 1;
    if (t->behaviour & kItemBehaviourCannotBePutAway) {
        // An item that can't be put away may only be dropped, and a default item is not dropped
        // here.
        if (!dropIfStuck || IsDefault(slot))
            return 0;
        return Drop(c, slot, 1);
    }
    Character_FinishItemAction(c);
    // Set before stowing on purpose: if stowing drops the item, Character_RemoveItem clears the
    // pointer again and it does not refer to an empty slot.
    a->puttingAway = remember ? slot : nullptr;
    Sound(c, t, kItemSfxPutaway);
    if (mode != 2)
        return ItemSlot_Stow(c, slot, mode, 1);
    ItemSlot_SetState(c, slot, kSlotPuttingAway);
    ItemSlots_StartItemAction(c, slot, 4, dropIfStuck);
    return 1;
}

void Character_PutAwayItems(CharacterInstance* c, int32_t mode, int32_t dropIfStuck, int32_t remember)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a)
        return;
    ItemSlot* animated = nullptr;
    // If an item is already being put away with animation, that action is left to run and the
    // others are put away at once, since putting them away in mode 2 would start another action
    // over it.
    const bool puttingAway = mode == 2 && ItemSlots_ItemPhase(c, &animated) == 4;
    ForEach(a, [&](ItemSlot* s) {
        if (!IsOut(s) || (s->flags & kSlotTakenOutThisFrame))
            return;
        if (puttingAway) {
            if (s != animated)
                Character_PutAwayItem(c, s, 0, dropIfStuck, remember);
        } else {
            Character_PutAwayItem(c, s, mode, dropIfStuck, remember);
        }
    });
}

// Returns 1 if no conflicting item is left out. A refusal does not stop the walk, so the remaining
// conflicts are still cleared. `exceptSlot` is left alone.
int32_t Character_PutAwayConflictingItems(CharacterInstance* c, const ItemType* type, ItemSlot* exceptSlot,
                                          int32_t remember)
{
    CharItemArea* a = Character_ItemArea(c);
    int32_t all = 1;
    if (a)
        ForEach(a, [&](ItemSlot* s) {
            if (s != exceptSlot && IsOut(s) && HoldsConflict(TypeOf(s), type) &&
                !Character_PutAwayItem(c, s, 0, 1, remember))
                all = 0;
        });
    return all;
}

// Moves the item to the first of its type's put-away places that is free. Returns 1 if the slot
// was dealt with, and 0 if there is no item or it could be neither placed nor dropped. An empty
// gun is dropped instead of stowed.
int32_t ItemSlot_Stow(CharacterInstance* c, ItemSlot* slot, int32_t keepScale, int32_t dropIfNoPlace)
{
    CharItemArea* a = Character_ItemArea(c);
    const ItemType* t = TypeOf(slot);
    if (!a || !t)
        return 0;
    if (IsEmptyGun(slot) && Drop(c, slot, 0))
        return 1;
    SetBlend(slot, kSlotBlendSlow);
    const int32_t n = ItemType_PutAwayCount(t);
    // The type has no place to be seen at, so the slot keeps none. With keepScale the item shrinks
    // away in a quick blend; otherwise it vanishes at once.
    if (n == 0) {
        ItemSlot_SetState(c, slot, kSlotStowed);
        slot->place = nullptr;
        if (keepScale)
            SetBlend(slot, kSlotBlendFast);
        else
            slot->scale = 0.0f;
    } else {
        uint16_t taken = 0;
        ForEach(a, [&](ItemSlot* o) {
            // Only items at their stow places, or on the way there, block a place; the place of a
            // held item is its hold locator.
            if (o != slot && o->place && (o->state == kSlotStowed || o->state == kSlotPuttingAway))
                taken = static_cast<uint16_t>(taken | o->place->occupies);
        });
        const ItemLocator* place = nullptr;
        // The order of the places is their priority. With 0x1 taken, a first place occupying 0x1
        // is passed over and a second occupying 0x2 is used.
        for (int32_t k = 0; k < n && !place; ++k)
            if (!(t->putAway[k].occupies & taken))
                place = &t->putAway[k];
        if (!place) {
            // With no place free the item is dropped if the caller allows it. If not, the state
            // stays unchanged, which is how Character_FinishItemAction notices that the item was
            // not stowed.
            if (dropIfNoPlace)
                return IsDefault(slot) ? 0 : Drop(c, slot, 1);
            slot->place = nullptr;
        } else {
            ItemSlot_SetState(c, slot, kSlotStowed);
            slot->place = place;
            slot->scale = place->scale;
        }
    }
    if (a->current == slot) {
        a->current = nullptr;
        ItemSlots_ResetIdle(c);
    }
    return 1;
}

// Brings a running put-away (phase 4) or take-out (phase 5) to its end state at once, so that a
// new action starts from a settled slot.
void Character_FinishItemAction(CharacterInstance* c)
{
    ItemSlot* slot = nullptr;
    const int32_t phase = ItemSlots_ItemPhase(c, &slot);
    if (phase != 4 && phase != 5)
        return;
    const ItemType* t = TypeOf(slot);
    if (t) {
        // A put-away that finds no place sends the item back to the hand. If stowing dropped an
        // empty gun, the slot was reset and reads as stowed, so it isn't held again.
        const bool stowed = phase == 4 && ItemSlot_Stow(c, slot, 0, 0) && slot->state == kSlotStowed;
        if (!stowed) {
            ItemSlot_SetState(c, slot, kSlotHeld);
            slot->place = &t->hold;
            slot->holdTimer = t->holdTime;
        }
    }
    ItemSlots_EndItemAction(c);
}

// Takes the item off the character and returns it, or null if it was to go home and could not. The
// slot is emptied and goes to the end of the free list, so callers have to read what they need
// from it first.
GizItem* Character_RemoveItem(CharacterInstance* c, ItemSlot* slot, int32_t returnHome, int32_t returnHome2)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a || !slot || !slot->item)
        return nullptr;
    GizItem* item = slot->item;
    item->itemFlags &= static_cast<uint8_t>(~kGizItemCarried);
    if (a->current == slot)
        a->current = nullptr;
    if (a->puttingAway == slot)
        a->puttingAway = nullptr;
    // Effects are stopped and the slot unlinked before it is reset, because the reset wipes both
    // the effect ids and the links.
    ItemSlot_StopEffects(slot);
    Unlink(&a->itemList, slot);
    *slot = ItemSlot{};
    Append(&a->freeList, slot);
    Character_UpdateItemMasks(c);
    if ((returnHome || returnHome2) && !GizItem::ReturnHome(item))
        return nullptr;
    return item;
}

void Character_RemoveItems(CharacterInstance* c, int32_t withDefault, int32_t withOthers, int32_t returnHome,
                           uint32_t abilitiesLo, uint32_t abilitiesHi)
{
    CharItemArea* a = Character_ItemArea(c);
    const uint64_t m = Mask(abilitiesLo, abilitiesHi);
    if (a)
        ForEach(a, [&](ItemSlot* s) {
            const ItemType* t = TypeOf(s);
            // An empty mask matches every item; otherwise one shared ability is enough, unlike the
            // searches below, which need all the bits.
            if (t && (IsDefault(s) ? withDefault : withOthers) && (!m || (t->abilities & m)))
                Character_RemoveItem(c, s, returnHome, 1);
        });
}

void Character_RemoveItemsOfType(CharacterInstance* c, const ItemType* type, int32_t withDefault,
                                 int32_t withOthers, int32_t returnHome)
{
    CharItemArea* a = Character_ItemArea(c);
    if (a)
        ForEach(a, [&](ItemSlot* s) {
            if (TypeOf(s) == type && (IsDefault(s) ? withDefault : withOthers))
                Character_RemoveItem(c, s, returnHome, 1);
        });
}

// Finds the best carried item that has all the needed abilities and passes the filter, without
// taking it out.
ItemSlot* Character_FindBestItem(CharacterInstance* c, uint32_t needLo, uint32_t needHi, uint32_t exclLo,
                                 uint32_t exclHi, uint32_t filter)
{
    CharItemArea* a = Character_ItemArea(c);
    const uint64_t need = Mask(needLo, needHi), excl = Mask(exclLo, exclHi);
    if (!a || (a->carriedAbilities & need) != need)
        return nullptr;
    ItemSlot* best = nullptr;
    ForEach(a, [&](ItemSlot* s) {
        const ItemType* t = TypeOf(s);
        if (!t || (s->state == kSlotAway && !(filter & (kFilterAway | kFilterAwayToo))))
            return;
        // An item is excluded only if it has all the excluded bits: with 0x3, abilities 0x1 pass
        // and 0x7 do not. An empty exclusion rules out nothing.
        if ((t->abilities & need) != need || (excl && (t->abilities & excl) == excl))
            return;
        if ((filter & kFilterDefault) && !IsDefault(s))
            return;
        if ((filter & kFilterAway) && !(s->state == kSlotAway && (s->flags & kSlotAwayMarker)))
            return;
        if ((filter & kFilterStowed) && s->state != kSlotStowed && s->state != kSlotPuttingAway)
            return;
        if ((filter & (kFilterDefault | kFilterOut)) && !IsOut(s))
            return;
        if (Beats(s, best, false))
            best = s;
    });
    return best;
}

// Picks the best item that can be held, favouring ones that are not default, and takes it out. In
// mode 2 the result is null while the take-out action runs, even though an item was chosen.
ItemSlot* Character_SelectBestItem(CharacterInstance* c, uint32_t needLo, uint32_t needHi, uint32_t exclLo,
                                   uint32_t exclHi, int32_t mode, int32_t makeCurrent)
{
    CharItemArea* a = Character_ItemArea(c);
    const uint64_t need = Mask(needLo, needHi), excl = Mask(exclLo, exclHi);
    if (!a || (a->carriedAbilities & need) != need)
        return nullptr;
    ItemSlot* best = nullptr;
    ForEach(a, [&](ItemSlot* s) {
        const ItemType* t = TypeOf(s);
        if (!t || s->state == kSlotAway || t->hold.locatorId == kItemNone || (t->abilities & need) != need ||
            (excl && (t->abilities & excl) == excl))
            return;
        if (Beats(s, best, true))
            best = s;
    });
    return best ? Character_TakeOutItem(c, best, mode, makeCurrent, 1) : nullptr;
}

ItemSlot* Character_GetHeldItem(CharacterInstance* c) { return c ? c->typeBlock.items.current : nullptr; }
uint64_t Character_GetAbilityMask(CharacterInstance* c) { return c ? c->typeBlock.items.carriedAbilities : 0; }

// A shooter's item routine is the slot update's choice of the item to hold:
// the shooters ask for it with a take-out animation and default items given.
ItemSlot* Character_HandleItem(CharacterInstance* c, int32_t mode, int32_t argument, int32_t giveDefaults,
                               int32_t dontTakeOut)
{
    return Character_TakeOutBestItem(c, mode, argument, giveDefaults, dontTakeOut);
}
// The behaviour bits of what is in the hand (bit 1: held in a hand other than the left).
uint32_t Item_GetHolderState(CharacterInstance* c)
{
    CharItemArea* a = Character_ItemArea(c);
    // Only the lower 32 behaviour bits survive the cast.
    return a ? static_cast<uint32_t>(a->heldBehaviour) : 0;
}
uint64_t Character_GetAltAbilityMask(CharacterInstance* c) { return c ? c->typeBlock.items.heldAbilities : 0; }
uint64_t Character_GetHeldItemAbilities(CharacterInstance* c)
{
    const ItemType* t = TypeOf(Character_GetHeldItem(c));
    return t ? t->abilities : 0;
}
uint64_t Character_GetHeldItemBehaviour(CharacterInstance* c)
{
    const ItemType* t = TypeOf(Character_GetHeldItem(c));
    return t ? t->behaviour : 0;
}
uint16_t Character_GetCarriedPlugMask(CharacterInstance* c) { return c ? c->typeBlock.items.carriedPlugMask : 0; }

// Looks at all slots, so it can be 1 while no item is current.
int32_t Character_IsHoldingItem(CharacterInstance* c)
{
    CharItemArea* a = Character_ItemArea(c);
    int32_t held = 0;
    if (a)
        ForEach(a, [&](ItemSlot* s) { held |= s->state == kSlotHeld; });
    return held;
}

ItemSlot* Character_FindHeldItemOfType(CharacterInstance* c, uint32_t needLo, uint32_t needHi)
{
    CharItemArea* a = Character_ItemArea(c);
    const uint64_t need = Mask(needLo, needHi);
    ItemSlot* found = nullptr;
    if (a)
        ForEach(a, [&](ItemSlot* s) {
            // The first match in the order the items were added wins. An empty mask matches any
            // held item.
            if (!found && s->state == kSlotHeld && TypeOf(s) && (TypeOf(s)->abilities & need) == need)
                found = s;
        });
    return found;
}

ItemSlot* Character_FindSlotByItem(CharacterInstance* c, const GizItem* item)
{
    CharItemArea* a = Character_ItemArea(c);
    ItemSlot* found = nullptr;
    if (a && item)
        ForEach(a, [&](ItemSlot* s) { found = found ? found : (s->item == item ? s : nullptr); });
    return found;
}

ItemSlot* Character_FindSlotByType(CharacterInstance* c, const ItemType* type)
{
    CharItemArea* a = Character_ItemArea(c);
    ItemSlot* found = nullptr;
    if (a && type)
        ForEach(a, [&](ItemSlot* s) { found = found ? found : (TypeOf(s) == type ? s : nullptr); });
    return found;
}

int32_t ItemSlot_HasAmmo(const ItemSlot* slot)
{
    const ItemType* t = TypeOf(slot);
    if (!t || !(t->abilities & kItemAbilityGun))
        return 0;
    // A type without an ammunition limit always has some; an item that is not a gun never does.
    return slot->item->ammo > 0 || t->maxAmmo == 0;
}

// Takes n rounds from the current item, stopping at 0: 2 rounds less 3 leaves 0, not a wrapped
// byte. Default items use none.
void Character_UseAmmo(CharacterInstance* c, int32_t n)
{
    ItemSlot* s = Character_GetHeldItem(c);
    if (!TypeOf(s) || IsDefault(s) || s->item->ammo == 0)
        return;
    s->item->ammo = static_cast<uint8_t>(s->item->ammo > n ? s->item->ammo - n : 0);
    // An emptied item gets a short hold time of 0.5 in place of what was left.
    if (s->item->ammo == 0)
        s->holdTimer = 0.5f;
}

void Character_RefreshHoldTimers(CharacterInstance* c, uint32_t needLo, uint32_t needHi)
{
    CharItemArea* a = Character_ItemArea(c);
    const uint64_t need = Mask(needLo, needHi);
    if (a)
        ForEach(a, [&](ItemSlot* s) {
            const ItemType* t = TypeOf(s);
            // A type with hold time 0 is skipped, so its timer is not touched.
            if (s->state == kSlotHeld && t && (t->abilities & need) == need && t->holdTime > 0.0f)
                s->holdTimer = t->holdTime;
        });
}
