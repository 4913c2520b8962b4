/*
 * Runs what a character does with carried and lying items: picking up, throwing, bashing, stowing,
 * plugging and aiming. Character_UpdateItemUse turns button state into attack and use intents and
 * starts one phase, whose data sits in the character's action block. On later frames UpdatePhases
 * counts the block's timer down and hands it to the handler for that phase, which acts at an
 * animation key frame and then ends the action. Targets go through the use link: a pass offers an
 * object, and a throw, plug or pick-up starts from the link's current object.
 * Character_FindThrowTarget leaves its result in the item area, where both the throw pass and the
 * aiming action read it.
 */
#include "game/items/ItemUse.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/Combo.h"
#include "game/characters/AttackTargets.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/CharacterHits.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/MixerCharacter.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/GizItem.h"
#include "game/items/GizItemPersistence.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemWorld.h"
#include "game/levels/GameWorld.h"
#include "game/characters/GroundProbe.h"
#include "game/actions/Barrel.h"
#include "game/specials/KuboSpecial.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterPredicates.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRules.h"
#include "game/actions/Targets.h"
#include "game/actions/AimCursor.h"
#include "game/characters/Aiming.h"
#include "game/transitions/FrameFx.h"
#include "ry2api/rycore/ryrandom.h"

#include <cmath>
#include <cstring>

namespace {

// A use target offered as a destroyable is taken only when it is one of the level's.
BlowUp* LevelBlowUp(void* record) { return BlowUp_FromRecord(BlowUp_ManagerOf(gCurrentWorld), record); }
// The record is looked up again in the current world at the moment of the blow, because it was
// stored when the bash began, some frames earlier.
int32_t HitBlowUp(void* record, CharacterInstance* c, ItemSlot* s, GizItem* item, int32_t mode)
{
    return BlowUp_HitWithItem(LevelBlowUp(record), c, s, item, mode);
}

constexpr uint32_t kPadAttack = 0x80, kPadUse = 0x20;
// Targets this close are not thrown at (0.74 units, squared as the distances are).
constexpr float kNearest = 0.74f * 0.74f;
// These masks belong to two different fields. kPartyCantUse is tested against a type's behaviour
// word and the others against abilities, so its sharing bit 4 with kCombo does not make them the
// same thing.
constexpr uint64_t kCombo = 1ull << 4, kBanana = 1ull << 13, kAiCanThrow = (1ull << 3) | (1ull << 36),
                   kThrowWithAttack = 1ull << 37, kPartyCantUse = 1ull << 4, kAbility26 = 1ull << 26,
                   kAbility27 = 1ull << 27, kTorch = 1ull << 12, kWand = 1ull << 20, kBashWhenBehind = 1ull << 28;

ItemUseServices& S() { return gItemUseServices; }
// One block serves all the phases, so its fields change meaning with the phase: velocityX, targetY
// and velocityZ hold a throw's offset or a plug's position, and the first two hold the screen
// cursor during aiming.
CharActionBlock& B(CharacterInstance* c) { return c->typeBlock.action; }
bool PlayerControlled(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }
bool HasPad(const CharacterInstance* c) { return c->typeBlock.control != nullptr; }
// A character without a pad counts as holding no button, so callers need no pad test of their own.
bool Held(const CharacterInstance* c, uint32_t bit) { return HasPad(c) && (c->typeBlock.control->words[1] & bit); }
// Ability masks are 64 bits wide, while the slot and target searches take them as two 32-bit
// halves.
uint32_t Lo(uint64_t m) { return static_cast<uint32_t>(m); }
uint32_t Hi(uint64_t m) { return static_cast<uint32_t>(m >> 32); }

int32_t Anim(const char* name) { return CharAnim_FindActionByName(name); }
bool HasAnim(CharacterInstance* c, int32_t anim) { return anim >= 0 && ItemUse_HasAnim(c, anim); }
int32_t TypeAnim(CharacterInstance* c, uint16_t typeAnim, const char* fallback)
{
    // The type's own animation is used if it is set and the character has it. The fallback name is
    // looked up without that second test, so the result can be an action the character has no
    // animation for.
    return typeAnim != kItemNone && HasAnim(c, typeAnim) ? typeAnim : Anim(fallback);
}

// Tells whether the animation has reached one of its key frames. A key of 1 or less counts as not
// set and gives false, so a phase that must act in any case also needs the timer. With a key of
// 12, frame 11.5 gives false and frame 12 gives true.
bool FrameCome(CharacterInstance* c, int32_t which)
{
    const int32_t anim = B(c).animation;
    if (anim < 0)
        return false;
    const float k = ItemUse_KeyFrame(c, anim, which);
    return k > 1.0f && ItemUse_FrameOf(c, anim) >= k;
}
// The moment a phase does its work: key frame 0, or the timer running out if there is no such key.
// It stays true on the frames after that, so a handler must clear its object or target to act just
// once.
bool Acts(CharacterInstance* c) { return FrameCome(c, 0) || B(c).remaining <= 0.0f; }
void End(CharacterInstance* c) { Character_SetAction(&B(c), -1); }

// Turns the character at once, in the ground plane: the height p[1] is not used. Both yaws are
// written together so that the shown facing does not lag behind the heading.
void Face(CharacterInstance* c, const float* p)
{
    if (c->facingLock)
        return;
    c->yaw = Action_YawTowards(p[0] - c->position[0], p[2] - c->position[2]);
    c->facingYaw = c->yaw;
}

void TakeBackPrevious(CharacterInstance* c)
{
    // puttingAway is the slot to bring back once the throw or blow is over. An attack press during
    // the action has set the latch by then, and that changes the mode given to the take-out from 2
    // to 0.
    CharItemArea* a = Character_ItemArea(c);
    if (a->puttingAway)
        Character_TakeOutItem(c, a->puttingAway, (a->inputFlags & kItemInputActionLatch) ? 0 : 2, 1, 1);
}
// Throws and blows end on their timer and take the previous item back.
void EndTakingBackOnTimeOut(CharacterInstance* c)
{
    if (B(c).remaining > 0.0f)
        return;
    // The action is ended before the take-out, so that End cannot cancel an action the take-out
    // may start.
    End(c);
    TakeBackPrevious(c);
}
void MarkBusy(ItemSlot* s)
{
    if (s)
        s->flags |= kSlotTakenOutThisFrame;
}
// Puts a slot in the hand and restarts its hold timer. The place becomes a pointer to the type's
// own hold entry, and TakeOutPhase compares against that address to see whether this has been
// done.
void Hold(CharacterInstance* c, ItemSlot* s)
{
    const ItemType* t = s->item->type;
    ItemSlot_SetState(c, s, kSlotHeld);
    s->place = &t->hold;
    s->holdTimer = t->holdTime;
}
// An item can be taken while it is both active and visible, is flagged available and has no
// respawn time left. Null is accepted and gives false.
bool Available(const GizItem* item)
{
    return item && (item->flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible) &&
           (item->itemFlags & kGizItemAvailable) && item->respawn <= 0.0f;
}
UseLinkRecord* Link(CharacterInstance* c) { return Character_UseLink(c); }
void Offer(CharacterInstance* c, int32_t kind, void* object, int32_t sub)
{
    Character_CheckUseReach(c, kind, object, sub, 0);
}

// The scale of a slot blended between two places by the key frames.
void BlendScale(CharacterInstance* c, ItemSlot* s, float from, float to)
{
    const int32_t anim = B(c).animation;
    // Without an animation both keys read 0, which sends the code into the timed approach below.
    const float hit = anim >= 0 ? ItemUse_KeyFrame(c, anim, 0) : 0.0f;
    const float end = anim >= 0 ? ItemUse_KeyFrame(c, anim, 1) : 0.0f;
    if (anim < 0 || hit < 1.0f || end <= hit) {
        // Without two usable keys in rising order the scale moves towards its goal by 2.0 per unit
        // of time instead. This branch also keeps the division below from meeting a zero or
        // negative span.
        s->scale = Math_Approach(s->scale, to, 2.0f * Game_FrameTime);
        return;
    }
    const float f = ItemUse_FrameOf(c, anim);
    if (f < 0.0f) {
        s->scale = from;
        return;
    }
    // With keys at 10 and 20 and a blend from 0 to 1, frame 15 gives (15 - 10) / 10 = 0.5. Frames
    // before the first key hold the starting scale and frames after the second hold the final one.
    float k = (f - hit) / (end - hit);
    k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
    s->scale = from + (to - from) * k;
}
// A type with no put-away place shrinks to nothing when stowed and grows from nothing when taken
// out.
float FirstPutAwayScale(const ItemType* t) { return ItemType_PutAwayCount(t) ? t->putAway[0].scale : 0.0f; }

void TryPickUp(CharacterInstance* c);
void PickUpPhase(CharacterInstance* c)
{
    TryPickUp(c);
    // TryPickUp may have ended the action itself, so the phase is checked again before the timer
    // is allowed to end it.
    if (Character_InItemAction(c, kPhasePickUp) && B(c).remaining <= 0.0f)
        End(c);
}
// Takes the block's item at the act frame. Before that frame it watches that the item can still be
// had; after it, the frames left just let the animation run out.
void TryPickUp(CharacterInstance* c)
{
    CharActionBlock& b = B(c);
    CharItemArea* a = Character_ItemArea(c);
    auto* item = static_cast<GizItem*>(b.object);
    // Once the pick-up has been reached, pushing the stick cuts the rest of the animation short so
    // the player can walk on.
    if ((b.flags & kItemActionPickedUp) && HasPad(c) && c->typeBlock.control->stickMagnitude > 0.0f) {
        End(c);
        return;
    }
    if (!item)
        return;
    if (!Acts(c)) {
        if (!Available(item)) {
            // The item went away before the hand got there. Its mark is removed and the object
            // dropped, so the animation finishes with nothing taken.
            item->status &= static_cast<uint16_t>(~kGizItemBeingPickedUp);
            b.object = nullptr;
        }
        return;
    }
    if (!Available(item))
        return;
    float time = item->type->lifetime;
    if (item->flight) {
        // An item caught in flight brings the flight's own time instead of its type's lifetime. It
        // has to be read before the flight is released.
        time = ItemUse_FlightTime(item);
        ItemUse_ReleaseFlight(item);
        item->flight = nullptr;
    }
    item->status &= static_cast<uint16_t>(~kGizItemBeingPickedUp);
    b.flags |= kItemActionPickedUp;
    if (!Character_AddItem(c, item, 1, 1, 0, time, 0))
        return; // no slot: tried again next frame
    b.object = nullptr;
    item->flags2 |= kGizItemPickedUp;
    Character_PlayItemPickupSound(c, item->type);
    // Starts a countdown of 5.0 for guns, bash items and throwables; Character_UpdateItemUse runs
    // it down to zero.
    if (item->type->abilities & (kItemAbilityGun | kItemAbilityBash | kItemAbilityThrow))
        a->weaponPickupTimer = 5.0f;
}

void ThrowPhase(CharacterInstance* c)
{
    CharActionBlock& b = B(c);
    auto* s = static_cast<ItemSlot*>(b.object);
    if (s) {
        MarkBusy(s);
        // The target is offered again on each frame until the item leaves the hand. A destroyable
        // comes before a character, and a character before a plug, though starting the phase sets
        // at most one of them.
        if (b.itemTargets[0])
            Offer(c, GLOW_THROW_BLOWUP, b.itemTargets[0], 0);
        else if (b.target)
            Offer(c, GLOW_THROW_OBJ, b.target, 0);
        else if (b.itemTargets[1])
            Offer(c, GLOW_THROW_PLUG, b.itemTargets[1], 0);
        if (Acts(c)) {
            // Without a target the throw is given class 0, whatever the item area's word still
            // says from the last search.
            const bool targets = b.itemTargets[0] || b.target || b.itemTargets[1];
            const float offset[4] = {b.velocityX, b.targetY, b.velocityZ, 1.0f};
            Character_ThrowItem(c, s, targets ? ThrowTarget_Class(c->typeBlock.items.throwWord) : 0, nullptr,
                                offset, b.itemFuse);
            b.itemFuse = 0.0f;
            // With the object gone the item cannot be thrown a second time, while the animation
            // still runs to its end.
            b.object = nullptr;
        }
    }
    EndTakingBackOnTimeOut(c);
}

// A blow at a character in reach and not immune to the item: 1 when delivered,
// whether or not it landed.
bool HitCharacter(CharacterInstance* c, ItemSlot* s, CharacterInstance* target)
{
    const ItemType* t = s->item->type;
    // Being out of reach or immune to one of the item's hit kinds means the blow was not
    // delivered, so BashPhase keeps trying on the following frames.
    if (!Character_CanReachTarget(c, target, gFightSettings.punchGapCharacters) ||
        (target->immunityMask & t->hitKinds))
        return false;
    // 0xA000 is the common 0x2000 with 0x8000 added, so a whip's blow differs from the others by
    // that one bit.
    const uint32_t flags = Character_GetTargetFlags(c) | ((t->abilities & kItemAbilityWhip) ? 0xA000u : 0x2000u);
    // Against a character with a player index the damage is cut to one point: a type with damage 5
    // takes 1 there and 5 from anyone else. A type with damage 0 stays at 0 for both.
    const int32_t damage = target->playerIndex >= 0 ? (t->damage ? 1 : 0) : t->damage;
    if (Character_TakeHit(c, target, damage, flags, 0) == 1)
        Character_DropItemsOnHit(target, 1);
    return true;
}

// Starts striking at the act frame and repeats on later frames until a blow is delivered or the
// time is up, so a target that comes into reach late in the swing is still hit.
void BashPhase(CharacterInstance* c)
{
    CharActionBlock& b = B(c);
    auto* s = static_cast<ItemSlot*>(b.object);
    if (s && s->item && Acts(c)) {
        Character_TakeOutItem(c, s, 0, 1, 0);
        MarkBusy(s);
        // If the search stored both a destroyable and a character, the destroyable gets the blow
        // and the character is left alone.
        const bool delivered = b.itemTargets[0] ? HitBlowUp(b.itemTargets[0], c, s, s->item, 1) != 0
                                                : b.target && HitCharacter(c, s, b.target);
        if (delivered) {
            // An item that smashes goes off where the hand holds it, so the locator matrix is read
            // while the item is still in its slot.
            if (s->item->type->abilities & kItemAbilitySmash) {
                float m[16];
                ItemSlot_GetLocatorMatrix(c, s, m);
                ItemUse_Explode(s->item, m, c);
                b.object = nullptr;
                // A default item stays with the character and is merely put away after it has gone
                // off; other items are removed from the slot.
                if (s->item->itemFlags & kGizItemDefault)
                    Character_PutAwayItem(c, s, 0, 0, 0);
                else
                    Character_RemoveItem(c, s, 1, 1);
            } else {
                b.object = nullptr;
            }
        }
    }
    EndTakingBackOnTimeOut(c);
}

// Shrinks the item between the two key frames and stows it at the second one, or when the timer
// runs out if that key is not set.
void PutAwayPhase(CharacterInstance* c)
{
    CharActionBlock& b = B(c);
    auto* s = static_cast<ItemSlot*>(b.object);
    if (s && s->item) {
        const ItemType* t = s->item->type;
        BlendScale(c, s, s->place ? s->place->scale : t->hold.scale, FirstPutAwayScale(t));
        if (FrameCome(c, 1) || b.remaining <= 0.0f) {
            // The item is remembered because stowing may change what the slot holds. The slot goes
            // back into the hand only if stowing failed and the same item is still in it.
            GizItem* item = s->item;
            const bool stowed = ItemSlot_Stow(c, s, 1, b.itemMakeCurrent) && s->state == kSlotStowed;
            if (!stowed && s->item == item)
                Hold(c, s);
            b.object = nullptr;
        }
    }
    if (b.remaining <= 0.0f)
        End(c);
}

void TakeOutPhase(CharacterInstance* c)
{
    CharActionBlock& b = B(c);
    auto* s = static_cast<ItemSlot*>(b.object);
    if (s && s->item) {
        const ItemType* t = s->item->type;
        BlendScale(c, s, FirstPutAwayScale(t), t->hold.scale);
        // The object is not cleared in this phase. The test on the place keeps Hold from running
        // again on each later frame, which would keep restarting the hold timer.
        if (Acts(c) && (s->flags & kSlotFilled) && s->place != &t->hold) {
            Hold(c, s);
            if (b.itemMakeCurrent)
                Character_ItemArea(c)->current = s;
        }
    }
    if (b.remaining <= 0.0f)
        End(c);
}

void PlugPhase(CharacterInstance* c)
{
    CharActionBlock& b = B(c);
    auto* s = static_cast<ItemSlot*>(b.object);
    auto* plug = static_cast<GizmoBase*>(b.targetRecord);
    // The slot or the plug can be gone by now; the phase then does nothing more than wait for its
    // timer.
    if (s && plug && Acts(c)) {
        MarkBusy(s);
        Character_PlugItem(plug, c, s, nullptr, 0);
        b.object = nullptr;
    }
    if (b.remaining <= 0.0f)
        End(c);
}

// An item handed over for good: recorded as taken (a non-persistent one is
// hidden), held by the mechanism and gone from the character without going home.
void UseUp(CharacterInstance* c, ItemSlot* s)
{
    GizItem* item = s->item;
    if (item->placement.persistent)
        GizItemPersistence::TakeAway(&gGizItemPersistence, item->type->typeId, item->placement);
    else
        item->SetVisible(0);
    item->itemFlags |= kGizItemInMechanism;
    Character_RemoveItem(c, s, 0, 0);
}

// Hands the slot's item over as a crank. If the target is not a techno gizmo, or already has a
// crank, the character keeps the item and the phase simply runs out.
void TechnoPhase(CharacterInstance* c)
{
    CharActionBlock& b = B(c);
    auto* s = static_cast<ItemSlot*>(b.object);
    // The checked cast gives null for a gizmo of another class, and for a null record as well.
    auto* techno = dynamic_cast<GizmoTechno*>(static_cast<GizmoBase*>(b.targetRecord));
    if (s && s->item) {
        MarkBusy(s);
        if (Acts(c)) {
            if (techno && !techno->CrankAttached()) {
                GizmoTechno_AttachCrank(techno);
                UseUp(c, s);
            }
            b.object = nullptr;
        }
    }
    if (b.remaining <= 0.0f)
        End(c);
}

void MixerPhase(CharacterInstance* c)
{
    CharActionBlock& b = B(c);
    auto* s = static_cast<ItemSlot*>(b.object);
    auto* mixer = static_cast<GizmoMixer*>(static_cast<GizmoBase*>(b.targetRecord));
    if (s && s->item && mixer) {
        MarkBusy(s);
        // Set again on each frame of the phase for as long as the slot still has its item.
        mixer->mixerFlags |= kMixerInUse;
        // This tests the key frame alone and not the timer. If the animation has no first key, the
        // phase ends with the ingredient still in the character's slot.
        if (FrameCome(c, 0)) {
            GizItem* item = s->item;
            if (GizmoMixer_NeedsIngredient(mixer, item)) {
                GizmoMixer_AddIngredient(mixer, item);
                UseUp(c, s);
            } else {
                GizmoMixer_RejectIngredient(mixer, item);
                // Out of the hand, up and off to a random side.
                float v[4] = {RyRandFloat() * 2.0f - 1.0f, 2.0f, RyRandFloat() * 2.0f - 1.0f, 1.0f};
                // The upward part of 2 means the length cannot be zero. It also keeps the throw
                // steep: with both side parts at 1 the length is about 2.45, which gives roughly
                // 0.41, 0.82, 0.41.
                const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                for (int k = 0; k < 3; ++k)
                    v[k] /= l;
                Character_ThrowItem(c, s, 0, v, nullptr, 0.0f);
            }
            b.object = nullptr;
        }
    }
    if (b.remaining <= 0.0f)
        End(c);
}

// Takes the item out of its plug and gives it to the character at the act frame. The phase has no
// slot as its object, so clearing targetRecord is what keeps it from ejecting twice.
void UnclipPhase(CharacterInstance* c)
{
    CharActionBlock& b = B(c);
    auto* plug = static_cast<GizmoBase*>(b.targetRecord);
    if (plug && Acts(c)) {
        if (GizItem* item = dynamic_cast<GizItem*>(GizmoPlug_Eject(static_cast<GizmoPlug*>(plug)))) {
            // The item's links to the plug are undone, and its placement is returned to the
            // persistence record, before the character receives it.
            item->status &= static_cast<uint16_t>(~(kGizItemBeingPickedUp | kGizItemInPlug));
            item->plug = nullptr;
            GizItemPersistence::Return(&gGizItemPersistence, item->placement);
            Character_AddItem(c, item, 1, 1, 0, item->type->lifetime, 0);
        }
        b.targetRecord = nullptr;
    }
    if (b.remaining <= 0.0f)
        End(c);
}

// Lasts as long as the button is held and not for a set time, so the remaining time is not looked
// at. It ends when the item's flight is over, or when the button is let go, which stops the flight
// first.
void PullPhase(CharacterInstance* c, int32_t attackForPull)
{
    CharActionBlock& b = B(c);
    auto* item = static_cast<GizItem*>(b.object);
    if (Held(c, attackForPull ? kPadAttack : kPadUse)) {
        if (!item || !item->flight)
            End(c);
        else
            Offer(c, GLOW_MAGICPULL_GIZITEM, item, 0);
        return;
    }
    if (item && item->flight)
        ItemUse_StopFlight(item);
    End(c);
}

void UpdatePhases(CharacterInstance* c, int32_t attack)
{
    CharActionBlock& b = B(c);
    // The timer is lowered before the handler runs, so a phase whose time runs out in this frame
    // also acts and ends in this frame.
    b.remaining -= Game_FrameTime;
    switch (b.subState) {
    case kPhasePickUp: PickUpPhase(c); break;
    case kPhaseThrow: ThrowPhase(c); break;
    case kPhaseBash: BashPhase(c); break;
    case kPhasePutAway: PutAwayPhase(c); break;
    case kPhaseTakeOut: TakeOutPhase(c); break;
    case kPhasePlug: PlugPhase(c); break;
    case kPhaseUnclip: UnclipPhase(c); break;
    case kPhaseTechno: TechnoPhase(c); break;
    case kPhaseMixer: MixerPhase(c); break;
    case kPhasePull: PullPhase(c, 0); break;
    default:
        if (b.remaining <= 0.0f)
            End(c);
        break;
    }
    CharItemArea* a = Character_ItemArea(c);
    // A press during an action is remembered for the moment it ends, where TakeBackPrevious reads
    // it. It is stored after the handler has run, so it counts from the next frame on.
    if (attack) {
        a->inputFlags |= kItemInputActionLatch;
        a->inputFlags &= static_cast<uint8_t>(~kItemInputAttackLatch);
    }
}

// A character of radius 0.4 and an item of radius 0.2 reach 1.1. The caller squares this to 1.21,
// since the search reports squared distances.
float PickUpReach(const CharacterInstance* c, const GizItem* item) { return c->scaledRadius + item->radius + 0.5f; }

// The nearest lying item in reach that the character would take.
GizItem* PickUpOffer(CharacterInstance* c, int32_t inFront)
{
    float d = 1.0e9f;
    // The search returns one item. If that one is refused below, no item further away is tried.
    GizItem* item = GizItem_FindNearest(c, nullptr, &d, inFront, 0, 0, 0, 0);
    if (!item)
        return nullptr;
    const float r = PickUpReach(c, item);
    if (d > r * r)
        return nullptr;
    CharItemArea* a = Character_ItemArea(c);
    const ItemSlot* same = Character_FindSlotByType(c, item->type);
    // A type the character already carries is normally not offered. With pickUpGetOut on it is,
    // unless that type is the current item, because the use press will then take the carried one
    // out.
    if (same && (!S().pickUpGetOut || (a->current && a->current->item->type == item->type)))
        return nullptr;
    if (c->playerIndex >= 0 && (item->type->behaviour & kPartyCantUse))
        return nullptr;
    return item;
}

// Null when there is no world, when the world has no gizmo system, or when the plug type has not
// been registered (a negative type).
GizmoManager* Plugs()
{
    WorldInfo* w = gCurrentWorld;
    return w && w->gizmoSys && gGizmoPlugType >= 0 ? GizmoSys_GetManager(w->gizmoSys, gGizmoPlugType) : nullptr;
}
// The distance is squared, so a reach of 1.5 covers values up to 2.25. A null plug covers nothing.
bool Covers(const GizmoPlug* p, float d) { return p && d <= p->reach * p->reach; }
// The empty plug nearest to the character that takes one of the bits (only: that plug alone).
GizmoPlug* AcceptingPlug(CharacterInstance* c, uint16_t bits, GizmoPlug* only)
{
    float d = 0.0f;
    GizmoPlug* p = GizmoPlug_FindNearest(Plugs(), c->position, &d, true, true, bits, true, false, only);
    return Covers(p, d) ? p : nullptr;
}
// Looks just at the plug the search returns. If its item belongs to one of the three kinds that
// cannot be carried in a slot, the answer is null even if another plug is in reach.
GizmoPlug* UnclipPlug(CharacterInstance* c)
{
    float d = 0.0f;
    GizmoPlug* p = GizmoPlug_FindNearest(Plugs(), c->position, &d, true, false, 0, false, true, nullptr);
    auto* item = p ? dynamic_cast<GizItem*>(p->item) : nullptr;
    if (!item || !item->type || (item->type->abilities & (kItemAbilitySupercarry | kAbility26 | kAbility27)))
        return nullptr;
    return Covers(p, d) ? p : nullptr;
}

void PlugOffers(CharacterInstance* c, UseLinkRecord* link)
{
    // Nothing is offered while the link already has a requested object.
    if (!Plugs() || (link && link->requestedObject))
        return;
    const uint16_t bits = Character_GetCarriedPlugMask(c);
    if (GizmoPlug* p = bits ? AcceptingPlug(c, bits, nullptr) : nullptr)
        Offer(c, GLOW_PLUG_ITEM, p, 0);
    if (GizmoPlug* p = UnclipPlug(c))
        Offer(c, GLOW_UNCLIP_ITEM, p, 0);
}

// Plugging the matching item into the use-target plug, or taking the plug's item out.
bool PlugOrUnclip(CharacterInstance* c, UseLinkRecord* link)
{
    // Only the plug offers hold a plug: other use targets (a switch's handle, a character) are no gizmo to cast.
    const int32_t kind = link ? UseInfo_Kind(link->currentInfo) : -1;
    // A missing link has been turned into -1 and leaves here, so the lines below can use the link
    // without testing it.
    if (kind != GLOW_PLUG_ITEM && kind != GLOW_UNCLIP_ITEM)
        return false;
    auto* plug = dynamic_cast<GizmoPlug*>(static_cast<GizmoBase*>(link->currentObject));
    if (!plug)
        return false;
    CharItemArea* a = Character_ItemArea(c);
    if (UseInfo_Kind(link->currentInfo) == GLOW_PLUG_ITEM) {
        // The link's target can come from an earlier offer, so this plug is asked again whether it
        // is in reach and takes something that is carried now.
        if (!AcceptingPlug(c, Character_GetCarriedPlugMask(c), plug))
            return false;
        ItemSlot *held = nullptr, *first = nullptr;
        // Looks for a matching item that is already in the hand and otherwise settles for the
        // first match in the list, which saves taking an item out needlessly.
        for (ItemSlot* s = a->itemList.first; s; s = s->next) {
            if (!(GizItem::GetItemFlags(s->item) & plug->acceptMask))
                continue;
            first = first ? first : s;
            if (s->state == kSlotHeld)
                held = s;
        }
        ItemSlot* s = held ? held : first;
        // A stowed item must come out before it can be plugged. If that fails, no action is
        // started and the press stays free for other uses.
        if (!s || !(s->state == kSlotHeld ? s : Character_TakeOutItem(c, s, 2, 1, 1)))
            return false;
        // Without the staff animation the phase has none, so Character_StartItemAction gives it a
        // time of 0.5 and the item goes in when that has run out.
        const int32_t anim = (s->item->type->abilities & (1ull << 15)) ? Anim("staff_attach") : -1;
        Character_StartItemAction(c, kPhasePlug, s, anim);
        CharActionBlock& b = B(c);
        b.targetRecord = plug;
        // The position is stored in the three floats that Character_FaceItemActionTarget turns the
        // character towards during the plug phase.
        b.velocityX = plug->position[0], b.targetY = plug->position[1], b.velocityZ = plug->position[2];
        Face(c, plug->position);
        return true;
    }
    if (UseInfo_Kind(link->currentInfo) != GLOW_UNCLIP_ITEM)
        return false;
    auto* item = dynamic_cast<GizItem*>(plug->item);
    if (!item)
        return false;
    item->status |= kGizItemBeingPickedUp;
    // With something in hand this press just puts it away. It still counts as handled, and the
    // unclipping itself takes another use press with empty hands.
    if (Character_IsHoldingItem(c)) {
        Character_PutAwayItems(c, 2, 1, 1);
        return true;
    }
    Character_StartItemAction(c, kPhaseUnclip, nullptr, -1);
    CharActionBlock& b = B(c);
    b.targetRecord = plug;
    b.velocityX = plug->position[0], b.targetY = plug->position[1], b.velocityZ = plug->position[2];
    Face(c, plug->position);
    return true;
}

} // namespace

// Begins the throw animation for a slot and stores its target; ThrowPhase lets the item go later.
// It returns 0 and starts nothing without an item, or if the item's type is marked in thrownTypes.
int32_t Character_StartThrowPhase(CharacterInstance* c, ItemSlot* s)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a || !s || !s->item)
        return 0;
    const ItemType* t = s->item->type;
    // The mask has one bit for each type id from 0 to 63, so id 5 tests bit 5. Higher ids have no
    // bit and are not held back; the range test also keeps the shift within the width of the mask.
    if (t->typeId < 64 && (a->thrownTypes & (1ull << t->typeId)))
        return 0;
    UseLinkRecord* link = Link(c);
    Character_StartItemAction(c, kPhaseThrow, s, TypeAnim(c, t->throwAction, "throw_bottle"));
    CharActionBlock& b = B(c);
    b.flags &= ~0x20000u;
    b.target = nullptr;
    // Targets of an earlier action are wiped first, so at most one of the three is set below. A
    // link of any other kind leaves them empty, and the item is thrown without a target.
    b.itemTargets[0] = b.itemTargets[1] = nullptr;
    // The target comes from the use link and not from the item area's search result, so the throw
    // goes to what was confirmed for use.
    switch (link ? UseInfo_Kind(link->currentInfo) : -1) {
    case GLOW_THROW_OBJ: b.target = static_cast<CharacterInstance*>(link->currentObject); break;
    case GLOW_THROW_BLOWUP: b.itemTargets[0] = link->currentObject; break;
    case GLOW_THROW_PLUG: b.itemTargets[1] = link->currentObject; break;
    default: break;
    }
    return 1;
}

namespace {

void ThrowPass(CharacterInstance* c, int32_t attackIntent, int32_t useIntent)
{
    CharItemArea* a = Character_ItemArea(c);
    const bool player = PlayerControlled(c);
    uint64_t need = player ? kItemAbilityThrow : kAiCanThrow;
    // With targeting switched on, throws are prepared by Character_UpdateThrowAiming, so this pass
    // stays out of the way.
    if (!(a->carriedAbilities & need) || !HasPad(c) || !Character_ActionAllowsUse(c) || S().usingTargeting)
        return;
    UseLinkRecord* link = Link(c);
    if (!player || (link && link->requestedObject))
        return;
    if (Character_FindThrowTarget(nullptr, c, Lo(need), Hi(need))) {
        // The low four bits of the word hold the kind of target. The far and blocked marks are
        // kept apart from it, and ThrowTarget_Class reads them.
        const uint8_t kind = a->throwWord & 0x0F;
        const int32_t glow = kind == kThrowTargetCharacter ? GLOW_THROW_OBJ
                             : kind == kThrowTargetBlowUp  ? GLOW_THROW_BLOWUP
                                                           : GLOW_THROW_PLUG;
        Offer(c, glow, a->throwTarget, ThrowTarget_Class(a->throwWord));
    } else if (a->heldAbilities & kItemAbilityThrow) {
        // A use is only recorded with an object: a throw without target names the thrower.
        Offer(c, GLOW_THROW_NO_TGT, c, 0);
    }
    // An attack press also accepts items that are thrown with attack, while a use press accepts
    // ordinary throwables alone. With neither press the pass ends once the target has been
    // offered.
    if (attackIntent)
        need |= kThrowWithAttack;
    else if (!useIntent)
        return;
    if (!link || !link->currentObject)
        return;
    const bool blowUp = UseInfo_Kind(link->currentInfo) == GLOW_THROW_BLOWUP;
    ItemSlot* s = Character_SelectBestItem(c, Lo(need), Hi(need), blowUp ? Lo(kBanana) : 0, 0, 2, 1);
    if (s)
        Character_StartThrowPhase(c, s);
}

} // namespace

// Keeps the id found for a name until the action table's address changes, so callers can ask on
// each frame without a search by name. A name that was not found is remembered in the same way
// until then.
int16_t ItemAction_Lookup(ItemActionName& action)
{
    if (action.table != gActionTypes) {
        action.table = gActionTypes;
        action.id = static_cast<int16_t>(ActionType_FindByName(action.name));
    }
    return action.id;
}

int16_t ItemAction_Id()
{
    static ItemActionName item{"GizItem"};
    return ItemAction_Lookup(item);
}

// A negative phase asks for any phase of the item action. The test on id matters: without it, a
// missing action type of -1 could match a character whose action was ended with -1.
int32_t Character_InItemAction(const CharacterInstance* c, int32_t phase)
{
    const int16_t id = ItemAction_Id();
    return c && id >= 0 && c->typeBlock.action.id == id && (phase < 0 || c->typeBlock.action.subState == phase);
}

// Does nothing if the item action is not registered, so a caller that depends on the start has to
// check with Character_InItemAction. Targets are left to the caller, which sets them after this
// returns.
void Character_StartItemAction(CharacterInstance* c, uint8_t phase, void* actionItem, int32_t anim)
{
    const int16_t id = ItemAction_Id();
    if (!c || id < 0)
        return;
    CharActionBlock& b = B(c);
    Character_SetAction(&b, id);
    b.subState = phase;
    b.object = actionItem;
    b.animation = static_cast<int16_t>(anim);
    const float length = anim >= 0 ? ItemUse_AnimLength(c, anim) : 0.0f;
    // The phase lasts as long as its animation. With no animation, or one without a length, it
    // gets 0.5, so that its timer still triggers the act and the end.
    b.remaining = length > 0.0f ? length : 0.5f;
    if (anim >= 0)
        ItemUse_PlayAnim(c, anim);
}

// Starts the pick-up; the item changes hands later, in TryPickUp. It returns 0 if the character
// cannot carry items, the type does not go into a slot, or something in the way cannot be put away
// yet.
int32_t Character_BeginPickUp(CharacterInstance* c, GizItem* item)
{
    if (!c || !item || !item->type || (!ItemUse_CanCarry(c)))
        return 0;
    const ItemType* t = item->type;
    if (t->abilities & (kItemAbilitySupercarry | kAbility26 | kAbility27))
        return 0;
    if (!Character_PutAwayConflictingItems(c, t, nullptr, 0))
        return 0;
    int32_t anim;
    // An item above the character's centre is grabbed from the air, one at or below it is picked
    // up from the ground. With the centre at 0.9, an item at 1.2 uses the grab.
    if (item->current[1] > c->centre[1])
        anim = Anim((t->behaviour & kItemBehaviourLeftHand) ? "item_grab_left" : "item_grab");
    else if (t->behaviour & kItemBehaviourLeftHand)
        anim = TypeAnim(c, t->pickupLeftAction, "item_pickup_left");
    else
        anim = TypeAnim(c, t->pickupAction, "item_pickup");
    Character_StartItemAction(c, kPhasePickUp, item, anim);
    // Marks the item as spoken for. TryPickUp removes the mark when the item is taken or is lost
    // on the way.
    item->status |= kGizItemBeingPickedUp;
    Face(c, item->current);
    return 1;
}

// Keeps the character turned to the target of the running phase. It returns 1 for a throw or a
// pick-up it could turn to, and 0 otherwise, including the plug phase, where it does turn the
// character.
int32_t Character_FaceItemActionTarget(CharacterInstance* c)
{
    if (!Character_InItemAction(c, -1))
        return 0;
    CharActionBlock& b = B(c);
    float p[3];
    switch (b.subState) {
    case kPhaseThrow:
        // The object is cleared when the item is thrown, so the turning stops at that point.
        if (!b.object)
            return 0;
        // The destroyable is looked up afresh on each call. If it is no longer one of the level's,
        // the code goes on to the other targets and then gives up.
        if (BlowUp* target = b.itemTargets[0] ? LevelBlowUp(b.itemTargets[0]) : nullptr) {
            for (int i = 0; i < 3; ++i)
                p[i] = target->centre[i];
        } else if (b.target) {
            p[0] = b.target->centre[0], p[1] = b.target->centre[1], p[2] = b.target->centre[2];
        } else if (b.itemTargets[1]) {
            ItemUse_PlugPosition(static_cast<GizmoBase*>(b.itemTargets[1]), p);
        } else {
            return 0;
        }
        Face(c, p);
        return 1;
    case kPhasePlug:
        // This reads three floats starting at velocityX, so velocityX, targetY and velocityZ must
        // stay next to each other in this order in the action block.
        Face(c, &b.velocityX);
        return 0;
    case kPhasePickUp: {
        auto* item = static_cast<GizItem*>(b.object);
        if (!item || (item->flags & (kGizmoActive | kGizmoVisible)) != (kGizmoActive | kGizmoVisible))
            return 0;
        Face(c, item->current);
        return 1;
    }
    default: return 0;
    }
}

// Returns 1 when it has set the movement for the phase and 0 when normal movement should go on. It
// reads the phase without checking which action is running, so it is meant for a character in the
// item action.
int32_t GizItemAction_Update(CharacterInstance* c)
{
    if (!c || c->facingLock)
        return 0;
    CharActionBlock& b = B(c);
    switch (b.subState) {
    case kPhasePull:
        // The character stands still on the ground while pulling; its vertical velocity is left
        // alone.
        c->velocity[0] = c->velocity[2] = 0.0f;
        return 1;
    case kPhaseTechno:
        // The speed is five times the distance still to go: 0.4 away gives 2.0, and 0.1 away gives
        // 0.5. The character slows down as it settles on the spot.
        c->velocity[0] = 5.0f * (b.velocityX - c->position[0]);
        c->velocity[2] = 5.0f * (b.velocityZ - c->position[2]);
        return 1;
    // The mixer phase moves as the cauldron's own action does: onto its ring.
    case kPhaseMixer: return MixerAction_MoveCharacter(c, 0, nullptr, 0.0f, nullptr) != 0 ? 1 : 0;
    default: return 0;
    }
}

namespace {
// Can hold a character, a destroyable, both or neither. AttackPass stores both in the action
// block, and BashPhase picks between them.
struct MeleeFound {
    CharacterInstance* character = nullptr;
    void* blowUp = nullptr;
    bool Any() const { return character || blowUp; }
};
// The game's melee search: characters first, then (for players) the destroyables ahead.
MeleeFound Melee(CharacterInstance* c, float distance, float spread)
{
    AttackTargetResult found;
    Character_FindAttackTarget(c, distance, spread, 0, 0, &found, kAttackTargetBreakables);
    return MeleeFound{found.character, found.breakable};
}
// A destroyable of the level whose scene object is fire-protected.
bool FireProtected(void* record)
{
    const BlowUp* b = LevelBlowUp(record);
    return b && b->data && (b->data->typeFlags & kBreakableFire);
}

ItemSlot* FirstHeld(CharItemArea* a, uint64_t ability)
{
    // Goes by list order, so with two held items that qualify, the earlier one is used.
    for (ItemSlot* s = a->itemList.first; s; s = s->next)
        if (s->state == kSlotHeld && (s->item->type->abilities & ability))
            return s;
    return nullptr;
}

// The target character faces away from the attacker standing behind it.
bool Behind(const CharacterInstance* c, const CharacterInstance* target)
{
    // A full turn is 65536 yaw units. A target with yaw 0 faces (0, 1), so an attacker one unit
    // behind it on z gives -1 and counts as behind. Standing exactly to the side gives 0 and does
    // not.
    const float fx = std::sin(target->yaw * (6.2831853f / 65536.0f)), fz = std::cos(target->yaw * (6.2831853f / 65536.0f));
    return (c->position[0] - target->position[0]) * fx + (c->position[2] - target->position[2]) * fz < 0.0f;
}

bool StartCombo(CharacterInstance* c, ItemSlot* s)
{
    if (!s || !CharAction_StartCombo(c))
        return false;
    MarkBusy(s);
    return true;
}

// The attack of pass 0: a combo, else a bash at what the melee search found.
// True when the pass ends here.
bool AttackPass(CharacterInstance* c, bool attackIntent)
{
    CharItemArea* a = Character_ItemArea(c);
    ItemSlot* slot = nullptr;
    MeleeFound found;
    const uint64_t carried = a->carriedAbilities, held = a->heldAbilities;
    // There are two rule sets. Without item cycling, the carried items count and a stowed weapon
    // may be chosen; with cycling, the choice is made among what is already in the hand.
    if (!gItemSettings.specialCyclesItems) {
        if (attackIntent && (carried & kCombo)) {
            // A held wand without the wand combo ends the pass here, so the press does not turn
            // into a bash either.
            if ((held & kWand) && !S().wandCombo)
                return false;
            // Someone who carries a gun does not draw a stowed combo weapon by pressing attack:
            // the combo item has to be in the hand already.
            if ((held & kCombo) || !(carried & kItemAbilityGun)) {
                slot = Character_SelectBestItem(c, Lo(kCombo), Hi(kCombo), 0, 0, 0, 1);
                if (StartCombo(c, slot))
                    return true;
            }
        }
        if (carried & kItemAbilityBash) {
            // This search also runs for a use press. Such a press bashes only if something is
            // found; swinging at nothing below needs an attack press.
            found = Melee(c, 2.0f, 0.6f);
            if (found.Any())
                slot = Character_SelectBestItem(c, Lo(kItemAbilityBash), 0, 0, 0, 0, 1);
            else if (attackIntent && (held & kItemAbilityBash) && !(carried & (kItemAbilityGun | kThrowWithAttack)))
                slot = Character_SelectBestItem(c, Lo(kItemAbilityBash), 0, 0, 0, 2, 1);
            else if (attackIntent && (carried & kTorch))
                slot = Character_SelectBestItem(c, Lo(kItemAbilityBash), 0, 0, 0, 2, 1);
            else
                slot = nullptr;
        }
    } else {
        if (!attackIntent)
            return false;
        ItemSlot* combo = nullptr;
        if ((held & kCombo) && !(held & kItemAbilityGun)) {
            bool behind = false;
            // A character not under player control that stands behind its target and carries an
            // item with kBashWhenBehind skips the combo, so the bash further down can be chosen.
            if (!PlayerControlled(c) && (carried & kBashWhenBehind)) {
                const MeleeFound f = Melee(c, 0.8f, 1.0f);
                behind = f.character && Behind(c, f.character);
            }
            if (!behind) {
                combo = a->current && (a->current->item->type->abilities & kCombo) ? a->current : FirstHeld(a, kCombo);
                if (StartCombo(c, combo))
                    return true;
            }
        }
        if (held & (kItemAbilityBash | kBashWhenBehind)) {
            found = Melee(c, 2.0f, 0.6f);
            // With nothing near to hit and a throwable in hand, no bash weapon is picked. The slot
            // is then the combo weapon that did not start, or none, and with none the pass returns
            // false.
            if (!found.Any() && (held & kItemAbilityThrow)) {
                slot = combo;
            } else {
                slot = FirstHeld(a, kItemAbilityBash);
                if (!slot)
                    slot = FirstHeld(a, kBashWhenBehind);
                // A fire-protected destroyable cannot be bashed with an item that does not destroy
                // fire, so the blow is dropped before any animation starts.
                if (slot && found.blowUp && FireProtected(found.blowUp) &&
                    !(slot->item->type->abilities & kItemAbilityDestroyFire))
                    slot = nullptr;
            }
        } else {
            slot = combo;
        }
    }
    if (!slot || !slot->item)
        return false;
    Character_StartItemAction(c, kPhaseBash, slot, TypeAnim(c, slot->item->type->bashAction, "supercarry_bash"));
    // The start can fail without notice, and the targets below must not be written into the block
    // of some other action.
    if (!Character_InItemAction(c, kPhaseBash))
        return false;
    CharActionBlock& b = B(c);
    b.target = found.character;
    b.itemTargets[0] = found.blowUp;
    b.flags &= ~kItemActionPickedUp;
    MarkBusy(slot);
    Character_PlayActionSfx(c);
    return true;
}
} // namespace

// Called several times for a character with different pass numbers. Pass 0 runs the current phase
// or starts a pick-up, plugging or attack; pass 1 handles throws; pass 2 does nothing.
void Character_UpdateItemUse(CharacterInstance* c, int32_t attack, int32_t use, int32_t pass)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a || ItemAction_Id() < 0 || (!ItemUse_CanCarry(c)) || pass == 2)
        return;
    // A character inside a barrel moves with it first.
    if (pass == 0)
        Barrel_Update(c);
    a->weaponPickupTimer = a->weaponPickupTimer > Game_FrameTime ? a->weaponPickupTimer - Game_FrameTime : 0.0f;
    // While an item action runs, no new one is started: pass 0 advances it and the other passes
    // leave at once.
    if (Character_InItemAction(c, -1)) {
        if (pass == 0)
            UpdatePhases(c, attack);
        return;
    }
    // The latch is cleared only once no item action is running, so a press made during an action
    // survives until that action has ended.
    if (pass == 0)
        a->inputFlags &= static_cast<uint8_t>(~kItemInputActionLatch);
    const bool player = PlayerControlled(c);
    const bool pad = HasPad(c);
    int32_t attackIntent = 0, useIntent = 0;
    static ItemActionName jumpAction{"Jump"};
    const int16_t jump = ItemAction_Lookup(jumpAction);
    // A jump counts as a state in which the attack and use buttons give intents, even if the jump
    // itself does not allow item use.
    const bool mayAct = (jump >= 0 && B(c).id == jump) || Character_ActionAllowsUse(c);
    if (mayAct) {
        // A latched button acts when it is let go: the latch is still set and the button is no
        // longer down.
        if (pad && (a->inputFlags & kItemInputAttackLatch) && !Held(c, kPadAttack))
            attackIntent = 1;
        if (pad && (a->inputFlags & kItemInputUseLatch) && !Held(c, kPadUse))
            useIntent = 1;
        if (attack && pad) {
            if (S().usingTargeting && player) {
                const uint64_t aimed = kItemAbilityGun | kItemAbilityThrow | kItemAbilityWhip;
                // With targeting on, a press does not act at once if a gun, throwable or whip is
                // in the hand, or if the hands are empty and one is carried. It sets the latch, so
                // a release acts and a longer hold can become aiming.
                if ((a->heldAbilities & aimed) || (!Character_IsHoldingItem(c) && (a->carriedAbilities & aimed))) {
                    a->inputFlags |= kItemInputAttackLatch;
                } else {
                    attackIntent = 1;
                    a->inputFlags &= static_cast<uint8_t>(~kItemInputAttackLatch);
                }
            } else {
                attackIntent = 1;
                a->inputFlags &= static_cast<uint8_t>(~kItemInputAttackLatch);
            }
        } else if (use && (pad || gItemSettings.specialCyclesItems)) {
            useIntent = 1;
        }
    }
    if (pass == 0 && player && pad && Character_ActionAllowsUse(c)) {
        UseLinkRecord* link = Link(c);
        // The offer looks only in front of the character. Starting the pick-up further down
        // searches without that limit, because the target has been confirmed by then.
        if (GizItem* offer = (!link || !link->requestedObject) ? PickUpOffer(c, 1) : nullptr)
            Offer(c, GLOW_PICKUP_ITEM, offer, 0);
        if (useIntent && link && UseInfo_Kind(link->currentInfo) == GLOW_PICKUP_ITEM &&
            Available(static_cast<GizItem*>(link->currentObject))) {
            GizItem* target = static_cast<GizItem*>(link->currentObject);
            ItemSlot* same = S().pickUpGetOut ? Character_FindSlotByType(c, target->type) : nullptr;
            // The character already carries this type, so the use press takes the carried one out
            // and leaves the other lying.
            if (same) {
                Character_TakeOutItem(c, same, 2, 1, 1);
            } else {
                float d = 1.0e9f;
                if (GizItem_FindNearest(c, nullptr, &d, 0, 0, 0, 0, 0)) {
                    GizItem* item = a->pickupCandidate ? a->pickupCandidate : PickUpOffer(c, 0);
                    if (item && Character_BeginPickUp(c, item))
                        return;
                }
            }
        }
        PlugOffers(c, link);
        // Plugging is tried before the attack pass, so a use press at a plug is not spent on a
        // bash.
        if (useIntent && PlugOrUnclip(c, link))
            return;
    }
    // A use press gets this far only with a pad and without item cycling. AttackPass is then told
    // there is no attack intent, which rules out combos and swings at nothing.
    if (pass == 0 && (attackIntent || (useIntent && pad && !gItemSettings.specialCyclesItems)) &&
        AttackPass(c, attackIntent != 0))
        return;
    if (pass == 1)
        ThrowPass(c, attackIntent, useIntent);
    // The latches are dropped once their buttons are up and no item action has begun, so one
    // release does not give an intent again on later frames.
    if (!Character_InItemAction(c, -1)) {
        if (!(a->inputFlags & kItemInputActionLatch) && !Held(c, kPadAttack))
            a->inputFlags &= static_cast<uint8_t>(~kItemInputAttackLatch);
        if (!Held(c, kPadUse))
            a->inputFlags &= static_cast<uint8_t>(~kItemInputUseLatch);
    }
}

namespace {

// Whether a sight ray's hit belongs to the throw target: an object decides by its own hit test;
// a character or a plug when the hit is its body, or lies within its radius (a plug's the aim
// tolerance of 0.1) of the aimed point.
bool ThrowTargetHitBy(uint8_t kind, void* target, const float* aimed, const float* hit, intptr_t object)
{
    // An object of -1 means the ray's hit named none, and it is passed on to the hit test as null.
    if (kind == kThrowTargetBlowUp)
        return static_cast<BlowUp*>(target)->IsHitBy(nullptr, hit, object != -1 ? reinterpret_cast<const void*>(object) : nullptr) != 0;
    if (kind == kThrowTargetCharacter) {
        const auto* o = static_cast<const CharacterInstance*>(target);
        return Target_IsWithinRadius(o, hit, aimed, reinterpret_cast<intptr_t>(o->body), object, o->scaledRadius) != 0;
    }
    auto* p = static_cast<GizmoPlug*>(target);
    KuboSpecial* special = p->GetSpecial();
    const intptr_t body = special ? reinterpret_cast<intptr_t>(special->GetEngineObject()) : -1;
    return Target_IsWithinRadius(p, hit, aimed, body, object, 0.1f) != 0;
}

} // namespace

// Picks the best target for the carried items that have a needed ability. It returns 1 with
// throwTarget and throwWord set in the item area. The world argument is not used; the current
// world is searched.
int32_t Character_FindThrowTarget(WorldInfo*, CharacterInstance* c, uint32_t needLo, uint32_t needHi)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a)
        return 0;
    const uint64_t need = static_cast<uint64_t>(needLo) | (static_cast<uint64_t>(needHi) << 32);
    bool banana = false, other = false;
    // Sorts the matching items into those with kBanana and the rest. The first kind opens up
    // characters on the thrower's own side, the second is needed for ordinary destroyables.
    for (const ItemSlot* s = a->itemList.first; s; s = s->next) {
        const ItemType* t = s->item->type;
        if (!(t->abilities & need))
            continue;
        (t->abilities & kBanana ? banana : other) = true;
    }
    static ItemActionName aimAction{"Throw_Targeting"};
    const int16_t aiming = ItemAction_Lookup(aimAction);
    const bool screen = S().usingTargeting && aiming >= 0 && B(c).id == aiming;
    // This return comes before the old result is wiped, so throwTarget and throwWord keep their
    // values. The returns further down leave them empty.
    if (S().usingTargeting && !screen && !S().quickTargeting)
        return 0;
    a->throwTarget = nullptr;
    a->throwWord = kThrowTargetNone;
    if (!banana && !other)
        return 0;
    const float fx = std::sin(c->yaw * (6.2831853f / 65536.0f)), fz = std::cos(c->yaw * (6.2831853f / 65536.0f));
    // Both limits are squares: 16 is 4 units in the world, and 0.0225 is 0.15 on the screen. The
    // screen limit is tighter than the 0.2 allowed upwards, so a point 0.16 straight above the
    // cursor is refused.
    float best = screen ? 0.0225f : 16.0f;
    // 5461 of the 65536 units of a full turn is about 30 degrees, so a target must lie within that
    // angle to either side of the heading.
    int32_t bestAngle = 5461;
    void* found = nullptr;
    uint8_t kind = kThrowTargetNone;
    const auto headingOff = [&](float dx, float dz) {
        // The casts wrap the difference to the shorter way round: from a yaw of 65000 to 500 gives
        // 1036 and not 64500.
        const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>(Action_YawTowards(dx, dz) - c->yaw));
        return diff < 0 ? -diff : diff;
    };
    const uint16_t plugBits = gItemSettings.specialCyclesItems
                                  ? (a->current ? GizItem::GetItemFlags(a->current->item) : uint16_t(0))
                                  : a->throwablePlugMask;
    if (plugBits && !screen && Plugs()) {
        float d = 0.0f;
        GizmoPlug* p = GizmoPlug_FindNearest(Plugs(), c->centre, &d, true, true, plugBits, true, false, nullptr);
        const float dx = p ? p->position[0] - c->centre[0] : 0.0f, dz = p ? p->position[2] - c->centre[2] : 0.0f;
        // A plug that is accepted sets the distance and angle that characters and destroyables
        // then have to beat.
        if (p && d < best && d > kNearest && dx * fx + dz * fz > 0.0f && headingOff(dx, dz) <= 5460) {
            best = d;
            bestAngle = headingOff(dx, dz);
            found = p;
            kind = kThrowTargetPlug;
        }
    }
    // Aiming on the screen: every shown, active and empty plug taking the bits, nearest the aim point.
    if (plugBits && screen && Plugs())
        GizmoManager_ForEachOf<GizmoPlug>(Plugs(), [&](GizmoPlug* p) {
            float q[2];
            if (!p->IsOn() || p->pluggedBits || !(p->acceptMask & plugBits) ||
                !Player_ProjectToScreenXY(c, p->position, q))
                return;
            const float sx = q[0] - B(c).velocityX, sy = q[1] - B(c).targetY;
            const float sd = sx * sx + sy * sy;
            if (std::fabs(sx) > 0.1f || std::fabs(sy) > 0.2f || sd >= best)
                return;
            best = sd;
            found = p;
            kind = kThrowTargetPlug;
        });
    // Every character of the pool.
    const int32_t n = gCharacterInstances ? gCharacterCount : 0;
    for (int32_t i = 0; i < n; ++i) {
        CharacterInstance* o = &gCharacterInstances[i];
        if (o == c || (o->stateFlags & kCharStateMask) != kCharStateMask)
            continue;
        if (!ItemUse_Targetable(c, o))
            continue;
        // Without a kBanana item, a character whose two masked side bits both equal the thrower's
        // is passed over. A difference in either bit makes it a target.
        if (!banana && ((o->sideFlags ^ c->sideFlags) & 0x10001u) == 0)
            continue;
        const float dx = o->centre[0] - c->centre[0], dy = o->centre[1] - c->centre[1],
                    dz = o->centre[2] - c->centre[2];
        const float d = dx * dx + dy * dy + dz * dz;
        if (screen) {
            // Nearest to the aim point on the screen, within 0.1 across and 0.2 up.
            float p[2];
            if (!Player_ProjectToScreenXY(c, o->centre, p))
                continue;
            const float sx = p[0] - B(c).velocityX, sy = p[1] - B(c).targetY;
            const float sd = sx * sx + sy * sy;
            if (std::fabs(sx) > 0.1f || std::fabs(sy) > 0.2f || sd >= best)
                continue;
            best = sd;
            found = o;
            kind = kThrowTargetCharacter;
            continue;
        }
        // The height counts towards the distance but not towards the angle or the test for being
        // in front.
        if (d >= best || d <= kNearest || dx * fx + dz * fz <= 0.0f)
            continue;
        const int32_t diff = headingOff(dx, dz);
        // A new target must be both nearer and closer to the heading than the best so far. With
        // the best at 1000 units of angle, a nearer character at 2000 does not replace it, so the
        // order of the pool matters.
        if (diff >= bestAngle)
            continue;
        best = d;
        bestAngle = diff;
        found = o;
        kind = kThrowTargetCharacter;
    }
    // Destroyables the carried (or, cycling items, held) throwables may break.
    const uint64_t able = gItemSettings.specialCyclesItems ? a->heldAbilities : a->carriedAbilities;
    GizmoManager_ForEachOf<BlowUp>(BlowUp_ManagerOf(gCurrentWorld), [&](BlowUp* b) {
        const uint32_t flags = b->data ? b->data->typeFlags : 0;
        if (!b->data || (b->state & (kBlowUpBroken | kBlowUpBlownUp)) || !b->special ||
            (b->flags & (kGizmoActive | kGizmoVisible)) != (kGizmoActive | kGizmoVisible) ||
            (flags & kBreakableRefusesThrown))
            return;
        // Shiny is tested before fire, so an object with both flags asks for the shiny ability
        // alone. An ordinary one must be breakable by bash or shot and needs a matching item
        // without kBanana.
        if ((flags & kBreakableShiny) ? !(able & kItemAbilityDestroyShiny)
            : (flags & kBreakableFire) ? !(able & kItemAbilityDestroyFire)
                                        : !((flags & (kBreakableBash | kBreakableShot)) && other))
            return;
        const float dx = b->centre[0] - c->centre[0], dy = b->centre[1] - c->centre[1], dz = b->centre[2] - c->centre[2];
        if (screen) {
            float p[2];
            if (!Player_ProjectToScreenXY(c, b->centre, p))
                return;
            const float sx = p[0] - B(c).velocityX, sy = p[1] - B(c).targetY;
            const float sd = sx * sx + sy * sy;
            if (std::fabs(sx) > 0.1f || std::fabs(sy) > 0.2f || sd >= best)
                return;
            best = sd;
            found = b;
            kind = kThrowTargetBlowUp;
            return;
        }
        const float d = dx * dx + dy * dy + dz * dz;
        // Outside screen aiming, an object more than 1.5 above the thrower is out of the question;
        // there is no such limit downwards.
        if (dy > 1.5f || d >= best || d <= kNearest || dx * fx + dz * fz <= 0.0f || headingOff(dx, dz) >= bestAngle)
            return;
        best = d;
        bestAngle = headingOff(dx, dz);
        found = b;
        kind = kThrowTargetBlowUp;
    });
    if (!found)
        return 0;
    // The point the throw aims at: a character's chest, a destroyable's centre, or the plug.
    float to[3];
    bool sightCheck = true;
    if (kind == kThrowTargetCharacter) {
        const auto* o = static_cast<const CharacterInstance*>(found);
        // The height is halfway between the centre and the top of the box: a centre at 1.0 and a
        // top at 1.8 give 1.4.
        to[0] = o->centre[0], to[1] = o->centre[1] + 0.5f * (o->boxMax[1] - o->centre[1]), to[2] = o->centre[2];
    } else if (kind == kThrowTargetBlowUp) {
        const auto* b = static_cast<const BlowUp*>(found);
        to[0] = b->centre[0], to[1] = b->centre[1], to[2] = b->centre[2];
        sightCheck = !(b->data->typeFlags & kBreakableNoSightCheck);
    } else {
        const auto* p = static_cast<const GizmoPlug*>(found);
        to[0] = p->position[0], to[1] = p->position[1], to[2] = p->position[2];
    }
    uint8_t word = kind;
    // The distance to a character is taken to its centre, although the throw aims higher, so that
    // it agrees with the distance used in the search.
    const float* at = kind == kThrowTargetCharacter ? static_cast<const CharacterInstance*>(found)->centre : to;
    const float dx = at[0] - c->centre[0], dy = at[1] - c->centre[1], dz = at[2] - c->centre[2];
    // 36 is 6 units squared. The search in the world stops at 4 units, so this matters for targets
    // found on the screen. A far target gets no sight ray, so far and blocked are not both set.
    if (dx * dx + dy * dy + dz * dz >= 36.0f) {
        word |= kThrowTargetFar;
    } else if (sightCheck) {
        // A ray that meets something is blocked unless what it met is the target itself.
        const float from[3] = {c->centre[0], c->centre[1] + 0.5f * (c->boxMax[1] - c->centre[1]), c->centre[2]};
        float hit[3];
        intptr_t object = -1;
        if (Target_CastSightRay(from, to, hit, &object) && !ThrowTargetHitBy(kind, found, to, hit, object))
            word |= kThrowTargetBlocked;
    }
    a->throwTarget = found;
    a->throwWord = word;
    return 1;
}

namespace {

int32_t ThrowGlow(uint8_t kind)
{
    return kind == kThrowTargetCharacter ? GLOW_THROW_OBJ
           : kind == kThrowTargetBlowUp  ? GLOW_THROW_BLOWUP
           : kind == kThrowTargetPlug    ? GLOW_THROW_PLUG
                                         : GLOW_THROW_NO_TGT;
}

// The aim point is the action's first two floats (the screen cursor), its
// speed the two spare floats; the remembered target's lock is the action value.
void MoveAimPoint(CharacterInstance* c)
{
    CharActionBlock& b = B(c);
    // The cursor lives in two separate fields while the helper works on an array of two floats, so
    // it is copied out and written back.
    float cursor[2] = {b.velocityX, b.targetY};
    Character_MoveAimPoint(c, cursor, b.floats);
    b.velocityX = cursor[0];
    b.targetY = cursor[1];
}
void ClampAimPoint(CharacterInstance* c)
{
    CharActionBlock& b = B(c);
    float cursor[2] = {b.velocityX, b.targetY};
    ScreenCursor_ClampToSafeArea(cursor, b.floats);
    b.velocityX = cursor[0];
    b.targetY = cursor[1];
}
// The marker at a point with the target's class (0 clear, 1 blocked, 2 far), or the cursor alone.
void ShowAimMarker(CharacterInstance* c, const float* point, int32_t targetClass)
{
    TargetMarkers_DrawAt(c, point, targetClass);
}
// The final marker: the cursor in its larger style.
void FlashAimMarker(CharacterInstance* c) { TargetMarkers_Draw(c, nullptr, B(c).itemTargetClass, 1); }

// One frame inside the aiming action.
void Aim(WorldInfo* world, CharacterInstance* c)
{
    CharActionBlock& b = B(c);
    CharItemArea* a = Character_ItemArea(c);
    if (!PlayerControlled(c)) {
        End(c);
        return;
    }
    // The game object keeps no input-freeze word: aiming always answers the pad.
    if (!Held(c, kPadAttack) && b.timer >= 1.0f) {
        FlashAimMarker(c);
        return;
    }
    const bool aimAnim = b.animation >= 0 && HasAnim(c, b.animation);
    // A negative frame means the aiming animation is not running yet. The cursor is shown but does
    // not move, and the timer does not advance.
    if (aimAnim && ItemUse_FrameOf(c, b.animation) < 0.0f) {
        ClampAimPoint(c);
        ShowAimMarker(c, nullptr, 0);
        return;
    }
    b.timer += Game_FrameTime;
    MoveAimPoint(c);
    UseLinkRecord* link = Link(c);
    // This is what the link holds before this frame's offer, so a newly found target is offered
    // first and can be confirmed on a later frame.
    void* confirmed = link ? link->currentObject : nullptr;
    // The remembered target: the object, its glow kind and the aim lock.
    float& lock = b.value;
    if (Character_FindThrowTarget(world, c, Lo(kItemAbilityThrow), Hi(kItemAbilityThrow))) {
        // The link needs no test here: the search has just set a target that is not null, so a
        // match means that confirmed, and with it the link, is not null either.
        if (a->throwTarget == confirmed && UseInfo_Kind(link->currentInfo) == ThrowGlow(a->throwWord & 0x0F)) {
            b.itemTargetClass = static_cast<uint8_t>(ThrowTarget_Class(a->throwWord));
            b.targetRecord = a->throwTarget;
            b.words[0] = static_cast<uint32_t>(ThrowGlow(a->throwWord & 0x0F));
            std::memcpy(b.point, link->aimPoint, sizeof b.point); // where its marker stays while locked
            lock = 1.0f;
        } else {
            ShowAimMarker(c, nullptr, 0);
        }
        Offer(c, ThrowGlow(a->throwWord & 0x0F), a->throwTarget, ThrowTarget_Class(a->throwWord));
    } else if (b.targetRecord) {
        // The target has slipped from the search. It is still offered for about 1.0 of time after
        // it was last confirmed, so a brief loss does not drop it; after that it is forgotten.
        lock -= Game_FrameTime;
        if (lock > 0.0f) {
            Offer(c, static_cast<int32_t>(b.words[0]), b.targetRecord, b.itemTargetClass);
        } else {
            b.targetRecord = nullptr;
            b.words[0] = GLOW_THROW_NO_TGT;
            FlashAimMarker(c);
        }
    }
    ClampAimPoint(c);
    // The marker sticks to the target only while the link still confirms the remembered one;
    // otherwise it follows the cursor. confirmed is tested first, which also makes link->aimPoint
    // valid in the next line.
    const bool same = confirmed && confirmed == b.targetRecord;
    ShowAimMarker(c, same ? link->aimPoint : nullptr, same ? b.itemTargetClass : 0);
}

} // namespace

// Starts the aiming action when attack is held long enough and runs it on the frames after that.
// Holding a whip keeps it out altogether, even with a throwable carried.
void Character_UpdateThrowAiming(WorldInfo* world, CharacterInstance* c)
{
    static ItemActionName aiming{"Throw_Targeting"};
    const int16_t aimId = ItemAction_Lookup(aiming);
    CharItemArea* a = Character_ItemArea(c);
    if (!a || !S().usingTargeting || aimId < 0 || ItemAction_Id() < 0 || (!ItemUse_CanCarry(c)) ||
        (a->heldAbilities & kItemAbilityWhip))
        return;
    if (B(c).id == aimId) {
        Aim(world, c);
        return;
    }
    if (!PlayerControlled(c) || !HasPad(c) || !Character_ActionAllowsUse(c) ||
        !(a->carriedAbilities & kItemAbilityThrow))
        return;
    const float held = c->tapTimers[0]; // the attack control's hold time
    // True only on the frame in which the hold time passes 0.25. With a frame time of 0.1, a hold
    // of 0.3 starts aiming, while 0.4 does not, because the frame before was already past the
    // limit.
    if (held < 0.25f || held - Game_FrameTime >= 0.25f)
        return;
    // A throwable is drawn only into empty hands. If something else is held, or none can be
    // selected, holding attack does not lead to aiming.
    if (!(a->heldAbilities & kItemAbilityThrow) &&
        (Character_IsHoldingItem(c) || !Character_SelectBestItem(c, Lo(kItemAbilityThrow), 0, 0, 0, 0, 1)))
        return;
    // The current slot is read after the selection above, which may have just changed it.
    const ItemSlot* s = a->current;
    const int32_t anim = s && s->item ? TypeAnim(c, s->item->type->targetAction, "throw_target") : Anim("throw_target");
    // The action is set before its animation is stored, since the index belongs to the new action
    // and Aim later reads the frame through it.
    Character_SetAction(&B(c), aimId);
    B(c).animation = static_cast<int16_t>(anim);
    if (anim >= 0)
        ItemUse_PlayAnim(c, anim);
    Character_BeginAiming(c, c->yaw);
}
