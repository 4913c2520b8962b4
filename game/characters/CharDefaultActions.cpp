/*
 * Rebuilds a character's whole table of default action slots on each call, then runs the timed
 * wait action. The slots are filled in layers, each writing over the one before: the game-wide
 * ids, the type's own actions, the held item, the water, take-over or stance sets, and last the
 * one-shot pending overrides. Item and situation layers go through a check that the character's
 * definition has the animation, so a rejected id leaves the earlier layer's value standing. The
 * other layers write their ids unchecked.
 */
#include "game/characters/Players.h"
#include "game/characters/CharDefaultActions.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"

CharDefaultActionIds CharDefaultActionIds_None()
{
    // The struct holds nothing but int16_t fields, so it can be filled as one flat array; a field
    // of another type would break this loop.
    CharDefaultActionIds ids;
    int16_t* all = reinterpret_cast<int16_t*>(&ids);
    for (size_t i = 0; i < sizeof ids / sizeof(int16_t); ++i)
        all[i] = -1;
    ids.slots[kDefIdle] = kAnimIdle;
    return ids;
}
CharDefaultActionIds gCharDefaultActionIds = CharDefaultActionIds_None();

int16_t* Character_DefaultActionSlot(CharacterInstance* c, int32_t slot)
{
    if (!c || slot < 0 || slot >= kDefSlotCount)
        return nullptr;
    // Slot 0 lives in its own field, so the array is shifted by one: slot 11 (kDefJump) is
    // defaultActions[10], which Character_JumpAnim reads directly.
    return slot == 0 ? &c->baseIdle : &c->defaultActions[slot - 1];
}

int16_t Character_JumpAnim(const CharacterInstance* c) { return c ? c->defaultActions[10] : int16_t{-1}; }
int16_t Character_LandingAnim(const CharacterInstance* c) { return c ? c->defaultActions[11] : int16_t{-1}; }

namespace {

const ItemType* HeldItemType(CharacterInstance* c)
{
    const ItemSlot* slot = Character_GetHeldItem(c);
    return slot && slot->item ? slot->item->type : nullptr;
}

// Turns the item's "none" marker into -1, which Offer and the pair test both reject as negative.
int16_t ItemAction(uint16_t action) { return action == kItemNone ? int16_t(-1) : int16_t(action); }

struct Slots {
    CharacterInstance* c;
    // Dereferences without a check, so the character must be non-null and the index within 0 to
    // kDefSlotCount - 1.
    int16_t& operator[](int32_t i) const { return *Character_DefaultActionSlot(c, i); }
    // A replacement only when the character's definition has it.
    void Offer(int32_t i, int16_t action) const
    {
        if (action >= 0 && CharDef_HasAnim(c->record, action))
            (*this)[i] = action;
    }
};

void HeldItem(const Slots& s, const ItemType* t, const CharDefaultActionIds& ids)
{
    // The order must match slots kDefIdle to kDefOut, because the loop uses the array index as the
    // slot offset.
    const uint16_t first[] = {t->idleAction, t->tiptoeAction, t->walkAction, t->runAction, t->inAction,
                              t->outAction};
    for (int32_t i = 0; i < 6; ++i)
        s.Offer(kDefIdle + i, ItemAction(first[i]));
    s.Offer(kDefJump, ItemAction(t->jumpAction));
    s.Offer(kDefLand, ItemAction(t->landAction));
    // The pair is all or nothing and is assigned directly, so one missing half clears both slots,
    // including any game-wide ids already there.
    const int16_t a = ItemAction(t->lungeActions[0]), b = ItemAction(t->lungeActions[1]);
    const bool both = a >= 0 && b >= 0 && CharDef_HasAnim(s.c->record, a) && CharDef_HasAnim(s.c->record, b);
    s[kDefPairA] = both ? a : int16_t(-1);
    s[kDefPairB] = both ? b : int16_t(-1);
    if (t->behaviour & 0x1) {
        const uint16_t shoot[] = {t->shootAction, t->shootBackAction, t->shootLeftAction, t->shootRightAction,
                                  t->shootQuickdrawAction};
        for (int32_t i = 0; i < 5; ++i)
            s.Offer(kDefShoot + i, ItemAction(shoot[i]));
    }
    // Offer writes only on success, so without this clearing a refused id would leave the
    // game-wide value in a held slot.
    for (int32_t i = 0; i < 6; ++i)
        s[kDefHeld + i] = -1;
    // The first block action alone decides between the item's six actions and the game-wide
    // fallbacks. With behaviour 0x10 and fallbacks 24, 25 and an unavailable 30, the six slots end
    // as 24, 25, -1, -1, -1, -1.
    if (t->blockActions[0] == kItemNone) {
        const int32_t n = (t->behaviour & 0x10) ? 3 : 1;
        for (int32_t i = 0; i < n; ++i)
            s.Offer(kDefHeld + i, ids.heldItem[i]);
        return;
    }
    for (int32_t i = 0; i < 6; ++i)
        s.Offer(kDefHeld + i, ItemAction(t->blockActions[i]));
}

void MovementSet(const Slots& s, int16_t idle, int16_t tiptoe, int16_t walk, int16_t run)
{
    s.Offer(kDefIdle, idle);
    s.Offer(kDefTiptoe, tiptoe);
    s.Offer(kDefWalk, walk);
    s.Offer(kDefRun, run);
}

} // namespace

void Character_SetDefaultActions(CharacterInstance* c, int32_t keepSituation)
{
    if (!c)
        return;
    const CharDefaultActionIds& ids = gCharDefaultActionIds;
    const Slots s{c};
    for (int32_t i = 0; i < kDefSlotCount; ++i)
        s[i] = ids.slots[i];

    // The type's own actions.
    if (const CharacterParams* p = c->entry ? c->entry->params : nullptr) {
        const struct {
            int32_t param, slot;
        } own[] = {{kParamsActionIdle, kDefIdle}, {kParamsActionTiptoe, kDefTiptoe}, {kParamsActionWalk, kDefWalk},
                   {kParamsActionRun, kDefRun}, {kParamsActionTurn, kDefTurn}, {kParamsActionJump, kDefJump},
                   {kParamsActionShoot, kDefShoot}};
        for (const auto& o : own)
            if (p->actions[o.param] >= 0)
                s[o.slot] = p->actions[o.param];
    }

    CharActionBlock& action = c->typeBlock.action;
    // A non-zero keepSituation skips the item, water, take-over and stance layers, but the slots
    // have already been refilled above, so their previous contents are not preserved.
    if (!keepSituation) {
        // The second test matters when no cut-scene action is installed: an action id of -1 would
        // otherwise equal it and the held item would be ignored.
        if (action.id != ids.cutsceneAction || ids.cutsceneAction < 0)
            if (const ItemType* t = HeldItemType(c))
                HeldItem(s, t, ids);
        const uint32_t state = c->flags4548;
        // At most one of these three branches applies. Bit 6 wins over the rest, and bit 18 blocks
        // the take-over set even when takeOverState matches.
        if (state & (1u << 6)) {
            const int16_t* set = Character_InFlaggedZone(c) ? ids.waterInZone : ids.water;
            MovementSet(s, set[0], set[1], set[2], set[3]);
        } else if (!(state & (1u << 18)) && (c->takeOverState & 0xFF) == 1 && (c->takeOverState & (1u << 16))) {
            // This set stores walk before tiptoe, while MovementSet takes tiptoe first, hence the
            // swapped indexes below.
            const int16_t* t = ids.takenOver; // idle, walk, tiptoe, run
            MovementSet(s, t[0], t[2], t[1], t[3]);
        } else if (state & (1u << 18)) {
            s.Offer(kDefIdle, ids.stateIdle);
        }
        // The stance bits are the upper half of flags4544, so bit 7 here is bit 23 there. Both
        // stances can apply, and the second then wins wherever its animations are available.
        const uint32_t stance = c->flags4544 >> 16;
        if (stance & (1u << 7))
            MovementSet(s, ids.stancePairA[0], ids.stancePairA[1], ids.stancePairA[1], ids.stancePairA[1]);
        if (stance & (1u << 4))
            MovementSet(s, ids.stancePairB[0], ids.stancePairB[1], ids.stancePairB[1], ids.stancePairB[1]);
    }

    // Pending overrides.
    uint32_t& pending = c->pendingActionFlags;
    if (pending & (1u << 24))
        s[kDefIdle] = c->pendingActions[0];
    if (pending & (1u << 25))
        s[kDefJump] = c->pendingActions[1];
    if (pending & (1u << 27))
        s[kDefLand] = c->pendingActions[3];
    // Clears bits 24 to 28 so an override lasts for one call; the lower bits are left as they
    // were.
    pending &= ~(0x1Fu << 24);

    // Waiting.
    const int16_t wait = ids.waitAction;
    if (c->flags4548 & (1u << 8)) {
        if (wait >= 0 && action.id != wait && ids.waitAnimation >= 0 &&
            CharDef_HasAnim(c->record, ids.waitAnimation) && action.animation != ids.waitAnimation) {
            CharAnim_SetNow(&c->animation, ids.waitAnimation);
            Character_SetAction(&action, wait);
            action.animation = ids.waitAnimation;
            if (action.timer == 0.0f)
                action.timer = CharDef_EntryTime(
                    CharDef_AnimEntry(c->record ? c->record->definition : nullptr, ids.waitAnimation), 0.0f, 0.0f, 1);
        } else if (wait >= 0 && action.id == wait) {
            // Each call takes off one frame's time, so calling twice in a frame would end the wait
            // early. The call that starts the wait does not count down.
            action.timer -= Game_FrameTime;
            if (action.timer <= 0.0f)
                Character_SetAction(&action, -1);
        }
    } else if (wait >= 0 && action.id == wait) {
        Character_SetAction(&action, -1);
    }
}
