/*
 * Keeps a character's carried items up to date each frame, and also picks, hands out, clears and
 * stores them. The slots hang in a linked list in the character's item area, whose current pointer
 * names the slot in use. The frame update walks that list twice, first for hiding and lifetimes,
 * then for scales and slot states, and afterwards repairs the current pointer. Slots can leave the
 * list during either walk, so the next link is read before a slot is worked on. On level exit the
 * player characters' items are copied into persistence records before their slots are removed.
 */
#include "game/items/ItemUse.h"

#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/pickups/PickupsInstall.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/GizItem.h"
#include "game/items/GizItemPersistence.h"
#include "game/items/ItemSlots.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRules.h"

namespace {

// Bits of the word ItemUse_AnimItemFlags returns, so the playing animation can steer the items for
// as long as it runs.
constexpr uint32_t kAnimPutAway = 1u << 20, kAnimBestGun = 1u << 21, kAnimNoScaling = 1u << 22,
                   kAnimTakeOut = 1u << 30, kAnimHideHeld = 1u << 31;
// A default item needs one of these abilities for the caller's take-out and hold requests to reach
// it; others are added with both at 0.
constexpr uint64_t kHandsOut = kItemAbilityGun | kItemAbilityBash | kItemAbilitySmash | kItemAbilityThrow |
                               (1ull << 4); // combo
constexpr uint64_t kBlackSleep = 1ull << 16;

// A slot counts as out from the start of its take-out, not only once the item is in the hand.
bool IsOut(const ItemSlot* s) { return s->state == kSlotTakingOut || s->state == kSlotHeld; }
bool IsDefault(const ItemSlot* s) { return (s->item->itemFlags & kGizItemDefault) != 0; }
// Mode 0 snaps the scale to its target, 1 eases at 2.0 per second and 2 at 6.5 per second.
uint8_t BlendMode(const ItemSlot* s) { return static_cast<uint8_t>((s->flags & kSlotBlendMask) >> 6); }
void SetBlend(ItemSlot* s, uint8_t mode)
{
    s->flags = static_cast<uint8_t>((s->flags & ~kSlotBlendMask) | (mode << 6));
}
bool InAction(const CharacterInstance* c, int16_t id) { return FixedAction_Is(c->typeBlock.action.id, id); }


// The take-out completing: the item is in the hand.
void CompleteTakeOut(CharacterInstance* c, ItemSlot* s)
{
    const ItemType* t = s->item->type;
    ItemSlot_SetState(c, s, kSlotHeld);
    s->place = &t->hold;
    // A full timer matters also when a put-away fails and the item returns here: it gets its whole
    // hold time again instead of being put away on the next frame.
    s->holdTimer = t->holdTime;
}

// Whether a held item's hold timer is kept full this frame.
bool KeepsHolding(CharacterInstance* c)
{
    // Static because ItemAction_Lookup keeps the found id and its table in each entry, which
    // spares a name search per frame.
    static ItemActionName kBusy[] = {{"Magic"}, {"MagicPush"}, {"MagicDeflect"}, {"Choose"}};
    const int16_t id = c->typeBlock.action.id;
    if (InAction(c, gFixedActions.shoot) || InAction(c, gFixedActions.superCarry) || InAction(c, gFixedActions.lightUp))
        return true;
    if (Character_InItemAction(c, kPhaseThrow) || Character_InItemAction(c, kPhaseBash) ||
        Character_InItemAction(c, kPhasePull))
        return true;
    for (ItemActionName& n : kBusy)
        if (id >= 0 && id == ItemAction_Lookup(n))
            return true;
    return false;
}

// Called for held slots only. The order of the tests decides: a no-fighting zone comes first, then
// an empty gun, and only then the ordinary hold timer.
void AutoPutAway(CharacterInstance* c, ItemSlot* s)
{
    const ItemType* t = s->item->type;
    const bool noFighting = ItemSlots_NoFightingZone();
    if (noFighting && (IsDefault(s) || (t->abilities & (kItemAbilityGun | kItemAbilitySword | kItemAbilitySpear)))) {
        Character_PutAwayItem(c, s, 2, 1, 1);
        return;
    }
    // An empty gun that is not a default item is dropped rather than put away. Its countdown
    // ignores the facing lock and busy actions: with 0.5 s left and frames of 0.25 s it goes on
    // the second frame.
    if ((t->abilities & kItemAbilityGun) && t->maxAmmo > 0 && s->item->ammo == 0 && !IsDefault(s)) {
        s->holdTimer -= Game_FrameTime;
        if (s->holdTimer <= 0.0f)
            Character_DropItem(c, s, 0, nullptr);
        return;
    }
    // A hold time of 0 means the timer never puts the item away.
    if (c->facingLock || t->holdTime == 0.0f)
        return;
    if (KeepsHolding(c))
        s->holdTimer = t->holdTime;
    else
        s->holdTimer -= Game_FrameTime;
    if ((s->flags & kSlotTakenOutThisFrame) || s->holdTimer > 0.0f || t->lifetime > 0.0f)
        return;
    s->holdTimer = 0.0f;
    // Index 0 is a character under player control, 1 one with a player index but not under
    // control, 2 anyone else. A nonzero setting keeps the item out, and the timer then rests at 0.
    const int32_t who = (c->stateFlags & kCharPlayerControlled) ? 0 : (c->playerIndex >= 0 ? 1 : 2);
    if (!gItemSettings.autoPutAway[who])
        Character_PutAwayItem(c, s, 2, 0, 0);
}

// The held item explodes: the slot goes, and the carrier dies unless protected.
void Explode(CharacterInstance* c, ItemSlot* s)
{
    GizItem* item = s->item;
    item->lifetime = 0.0f;
    float m[16];
    // The matrix and the item pointer are taken while the slot still holds the item, since the
    // blast needs the hand's place and the slot is removed right after it.
    ItemSlot_GetLocatorMatrix(c, s, m);
    ItemUse_Explode(item, m, nullptr);
    Character_RemoveItem(c, s, 1, 1);
    // Protection spares only the carrier's life and studs; by now the blast has gone off and the
    // item is gone.
    const bool protectedNow = (ItemUse_IsProtected(c)) || c->protectionTimer > 0.0f;
    if (protectedNow)
        return;
    // A player's character first scatters the studs a blow of kind 3 (coins dropped) costs.
    if (c->stateFlags & kCharPlayerControlled)
        Pickups_SpillStuds(c, 3);
    Character_Killed(c, 3, nullptr, 0, 0, 0.0f, 0);
}

} // namespace

void Character_UpdateItems(CharacterInstance* c)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a || (!ItemUse_CanCarry(c)))
        return;
    // These two actions override the animation's put-away and take-out bits, but not its best-gun
    // or hide bits.
    const bool blocked = InAction(c, gFixedActions.lightUp) || InAction(c, gFixedActions.superCarry);
    // Starting from the current slot's flag makes hiding last: once that slot is hidden, each
    // update hides the held slots again until the flag is cleared elsewhere.
    bool hideHeld = a->current && (a->current->flags & kSlotHidden);
    bool skipStates = false;
    const uint32_t animFlags = ItemUse_AnimItemFlags(c);
    if ((animFlags & kAnimPutAway) && !blocked) {
        Character_PutAwayItems(c, 0, 0, 1);
        // Skipping the states leaves the put-aways just begun in progress; otherwise the second
        // walk would finish them in this same frame.
        skipStates = hideHeld = true;
    }
    if (animFlags & kAnimHideHeld)
        hideHeld = true;
    if ((animFlags & kAnimTakeOut) && !blocked)
        Character_TakeOutBestItem(c, 1, 1, 0, 0);
    if (animFlags & kAnimBestGun)
        Character_SelectBestItem(c, static_cast<uint32_t>(kItemAbilityGun), 0, 0, 0, 2, 1);

    for (ItemSlot* s = a->itemList.first; s;) {
        ItemSlot* next = s->next;
        s->flags &= static_cast<uint8_t>(~kSlotTakenOutThisFrame);
        if (s->state == kSlotHeld) {
            s->flags = static_cast<uint8_t>(hideHeld ? s->flags | kSlotHidden : s->flags & ~kSlotHidden);
            if (animFlags & kAnimNoScaling)
                SetBlend(s, 0);
            else if (hideHeld)
                SetBlend(s, 2);
        } else if (s->state == kSlotAway) {
            s->flags |= kSlotHidden;
            SetBlend(s, 0);
        }
        GizItem* item = s->item;
        // A lifetime of 0 means no limit. A non-explosive item is dropped with a second left: 1.5
        // s at 0.25 s a frame reaches 1.0 on the second frame. An explosive one stays in the slot
        // until 0.
        if (item->lifetime > 0.0f) {
            item->lifetime -= Game_FrameTime;
            if (!(item->type->abilities & kItemAbilityExplode)) {
                if (item->lifetime <= 1.0f)
                    Character_DropItem(c, s, 0, nullptr);
            } else if (item->lifetime <= 0.0f) {
                Explode(c, s);
                // The list has changed and the carrier may be dead, so neither the saved next link
                // nor the second walk is used.
                return;
            }
        }
        s = next;
    }

    static ItemActionName barrelAction{"InBarrel"};
    const int16_t inBarrel = ItemAction_Lookup(barrelAction);
    const bool barrel = inBarrel >= 0 && c->typeBlock.action.id == inBarrel;
    // The action's object is a slot in these two phases, whereas a pick-up keeps a GizItem there,
    // so the cast depends on the phase test. The action itself drives this slot's scale and state.
    ItemSlot* actionSlot = nullptr;
    if (Character_InItemAction(c, kPhasePutAway) || Character_InItemAction(c, kPhaseTakeOut))
        actionSlot = static_cast<ItemSlot*>(c->typeBlock.action.object);
    for (ItemSlot* s = a->itemList.first; s;) {
        ItemSlot* next = s->next;
        const ItemType* t = s->item->type;
        if ((t->behaviour & kItemBehaviourHideInside) && !barrel) {
            Character_DropItem(c, s, 0, nullptr);
            s = next;
            continue;
        }
        const uint8_t mode = BlendMode(s);
        if (barrel) {
            // Inside the barrel everything shrinks to nothing; from scale 1.0 an easing slot takes
            // about half a second.
            s->scale = mode ? Math_Approach(s->scale, 0.0f, 2.0f * Game_FrameTime) : 0.0f;
        } else if (s != actionSlot) {
            const float target = (!s->place || (s->flags & kSlotHidden)) ? 0.0f : s->place->scale;
            s->scale = mode == 2   ? Math_Approach(s->scale, target, 6.5f * Game_FrameTime)
                       : mode == 1 ? Math_Approach(s->scale, target, 2.0f * Game_FrameTime)
                                   : target;
        }
        ItemUse_PerItem(c, s, s->item->lifetime);
        if (!skipStates) {
            // A transition that no action is driving completes at once. As the branches exclude
            // each other, an item reaching the hand here starts its hold countdown on the next
            // update.
            if (s->state == kSlotTakingOut && s != actionSlot) {
                CompleteTakeOut(c, s);
            } else if (s->state == kSlotPuttingAway && s != actionSlot) {
                GizItem* item = s->item;
                // A refused stow puts the item back in the hand, but only if the slot still holds
                // that same item.
                if (!ItemSlot_Stow(c, s, 0, 1) && s->item == item)
                    CompleteTakeOut(c, s);
            } else if (s->state == kSlotHeld) {
                AutoPutAway(c, s);
            }
        }
        s = next;
    }

    // A current slot that is stowed or empty gives way to the first held slot in list order, or to
    // none.
    if (!a->current || a->current->state == kSlotStowed || !a->current->item) {
        a->current = nullptr;
        for (ItemSlot* s = a->itemList.first; s && !a->current; s = s->next)
            if (s->state == kSlotHeld)
                a->current = s;
    }
    // The mask blocks a second throw of the same default type within one frame, so it is cleared
    // last.
    a->thrownTypes = 0;
}

// Returns the chosen slot even when nothing is taken out, and null when no slot qualifies. Slots
// that are away or whose type has no hold locator are passed over.
ItemSlot* Character_TakeOutBestItem(CharacterInstance* c, int32_t mode, int32_t argument, int32_t giveDefaults,
                                    int32_t dontTakeOut)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a)
        return nullptr;
    if (!a->itemList.first && giveDefaults)
        Character_GiveDefaultItems(c, 0, 0);
    ItemSlot* best = nullptr;
    int32_t rating = -1;
    bool bestPreferred = false;
    for (ItemSlot* s = a->itemList.first; s; s = s->next) {
        const ItemType* t = s->item ? s->item->type : nullptr;
        if (!t || s->state == kSlotAway || t->hold.locatorId == kItemNone)
            continue;
        const bool preferred = (s->flags2 & kSlotPreferred) != 0;
        if (best && bestPreferred && !preferred)
            continue;
        // A preferred slot beats any other whatever the ratings. Otherwise a higher rating wins,
        // equal ratings keep the earlier slot, and a slot already out replaces the best found
        // before it.
        if (!best || (preferred && !bestPreferred) || t->rating > rating || IsOut(s)) {
            best = s;
            rating = t->rating;
            bestPreferred = preferred;
        }
    }
    if (best && !dontTakeOut && !IsOut(best))
        return Character_TakeOutItem(c, best, mode, argument, 1);
    return best;
}

void Character_GiveDefaultItems(CharacterInstance* c, int32_t takeOut, int32_t hold)
{
    const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
    if (!p)
        return;
    WorldInfo* level = gCurrentWorld;
    bool given = false;
    for (uint16_t index : p->defaultItems) {
        // The entries carry no give-also flag: only the first that gives counts.
        if (index == kItemNone || given)
            continue;
        ItemType* t = ItemType_GetByIndex(level, index);
        if (!t)
            continue;
        if (level && level->level && (level->level->flags2 & 2) && (t->abilities & kBlackSleep)) {
            t = ItemType_FindByName(level, "BottleBlackSleepAI");
            // Without the substitute type the whole hand-out ends, and later entries are not
            // tried.
            if (!t)
                return;
        }
        // Carried items of the type go first, so giving defaults again does not pile up
        // duplicates.
        Character_RemoveItemsOfType(c, t, 1, 1, 1);
        GizItem* item = GizItem_CreateFromType(level, t, 0, 0, nullptr);
        if (!item)
            continue;
        const bool hands = (t->abilities & kHandsOut) != 0;
        // Only a successful add counts as given, so later entries serve as fallbacks when creating
        // or adding fails.
        if (Character_AddItem(c, item, hands ? takeOut : 0, hands ? hold : 0, 1, t->lifetime, 1))
            given = true;
    }
}

void Character_ClearItems(CharacterInstance* c)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a)
        return;
    // Effects are stopped on the whole slot array, not just the linked slots, and for player
    // characters too.
    for (ItemSlot& s : a->slots)
        ItemSlot_StopEffects(&s);
    const CharacterInstance* ctl = c->typeBlock.controller;
    const bool playerControlled = ctl && ctl->playerIndex >= 0;
    // Characters with a player index, or driven by a controller that has one, keep their items and
    // lose only the current pointer, which the next update finds again from a held slot.
    if (c->playerIndex < 0 && !playerControlled) {
        while (a->itemList.first)
            Character_RemoveItem(c, a->itemList.first, 1, 1);
    }
    a->current = nullptr;
}

void GizItemPersistence_StoreCarried(GizItemPersistence* p, WorldInfo* level, const ItemLevelFacts* current,
                                     const ItemLevelFacts* next)
{
    if (!p)
        return;
    // Items are dropped for good when either level is a builder level, or the hub, story hub area
    // or area changes. A current area of -1 skips the area test, while 3 to 4 discards. With no
    // next level, only leaving a builder level discards.
    bool discard = false;
    if (level && current) {
        if (next) {
            if (next->builtByBuilder || current->builtByBuilder)
                discard = true;
            else if (current->hub != next->hub || current->storyHubArea != next->storyHubArea)
                discard = true;
            else if (current->area >= 0 && current->area != next->area)
                discard = true;
        } else {
            discard = current->builtByBuilder != 0;
        }
    }
    if (discard) {
        p->carryOverOff = 1;
        for (GizitemPersistency* r : p->records)
            if (r)
                r->flags &= static_cast<uint8_t>(~kItemRecordInUse);
        for (CharacterInstance* c : PlayerSlots) {
            CharItemArea* a = Character_ItemArea(c);
            while (a && a->itemList.first)
                Character_RemoveItem(c, a->itemList.first, 0, 1);
        }
        return;
    }
    p->carryOverOff = 0;
    // Records from an earlier exit are freed before new ones are written, except hidden ones,
    // which keep their contents and stay taken.
    for (GizitemPersistency* r : p->records)
        if (r && (r->flags & kItemRecordInUse) && !(r->flags & kItemRecordHidden))
            r->flags = 0;
    for (int32_t player = 0; player < kMaxPlayers; ++player) {
        CharacterInstance* c = PlayerSlots[player];
        CharItemArea* a = Character_ItemArea(c);
        if (!a || (c->stateFlags & kCharStateMask) != kCharStateMask)
            continue;
        for (ItemSlot* s = a->itemList.first; s;) {
            GizItem* item = s->item;
            // Default items stay in their slots unrecorded, unless a script gave them.
            if (IsDefault(s) && !(item->status & kGizItemGivenByScript)) {
                s = s->next;
                continue;
            }
            GizitemPersistency* r = GizItemPersistence::FreeRecord(p);
            // With no record free the item stays in its slot instead of being lost.
            if (!r) {
                s = s->next;
                continue;
            }
            *r = GizitemPersistency{};
            r->owner = static_cast<uint16_t>(player);
            r->flags = kItemRecordInUse;
            r->typeId = item->type->typeId;
            r->time = item->lifetime;
            // Whether the item was out and current must be noted before the removal below, which
            // ends the slot's claim to both.
            if (IsOut(s))
                r->flags |= kItemRecordWasOut;
            if (a->current == s)
                r->flags |= kItemRecordWasCurrent;
            if (item->placement.persistent)
                r->placement = item->placement;
            Character_RemoveItem(c, s, 0, 0);
            // The walk restarts at the head because the removed slot's link is no longer usable.
            // Slots skipped before are skipped again, and each restart follows a removal, so it
            // ends.
            s = a->itemList.first;
        }
    }
}
