/*
 * Runs the action of a character hiding inside an item, in three phases kept in subState: climbing
 * in, being inside, climbing out. Barrel_Enter begins at phase 0, while Barrel_Resume goes
 * straight to phase 1 with an item already in a slot. Barrel_Update advances the phases, and
 * Barrel_Move and Barrel_Steer set velocity and facing to suit the current one. The action's
 * object pointer is a GizItem in phase 0 and an ItemSlot from phase 1 on, so it must be read
 * according to the phase.
 */
#include "game/actions/Barrel.h"
#include "game/items/ItemUse.h"

#include "game/characters/CharacterContacts.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemWorld.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/basics/GameAngles.h"
#include "game/actions/SuperCarryInternal.h"

using namespace supercarry;

namespace {

int32_t AnimOf(uint16_t id) { return id == kItemNone ? -1 : static_cast<int32_t>(id); }

bool InBarrel(const CharacterInstance* c) { return c && gContactActions.inBarrel >= 0 && A(c).id == gContactActions.inBarrel; }

// The slot kept in the word after the carried item, as index + 1 (0 none).
ItemSlot* PendingSlot(CharacterInstance* c)
{
    const uint32_t i = A(c).words3[0];
    // Slot index 2 is stored as 3. Zero or a number past the last slot reads as none.
    return i >= 1 && i <= static_cast<uint32_t>(kItemSlots) ? &c->typeBlock.items.slots[i - 1] : nullptr;
}
void SetPendingSlot(CharacterInstance* c, ItemSlot* slot)
{
    ItemSlot* first = c->typeBlock.items.slots;
    // A pointer outside this character's own slot array is stored as 0.
    A(c).words3[0] = slot && slot >= first && slot < first + kItemSlots ? static_cast<uint32_t>(slot - first) + 1 : 0;
}

// Valid from phase 1 on only; in phase 0 the same pointer is the loose item.
ItemSlot* Slot(CharacterInstance* c) { return static_cast<ItemSlot*>(A(c).object); }
GizItem* SlotItem(CharacterInstance* c) { return Slot(c) ? Slot(c)->item : nullptr; }

const ItemType* TypeOf(CharacterInstance* c)
{
    // While climbing in, the type comes from the loose item, and after the pickup from the pending
    // slot.
    if (Phase(c) == 0) {
        if (const auto* item = static_cast<GizItem*>(A(c).object))
            return item->type;
        const ItemSlot* s = PendingSlot(c);
        return s && s->item ? s->item->type : nullptr;
    }
    const GizItem* item = SlotItem(c);
    return item ? item->type : nullptr;
}

bool Moment(const CharacterInstance* c)
{
    const int32_t key = KeyFrame(c, A(c).animation, 0);
    const float frame = FrameCounter(c);
    // With a key frame of 12 this holds from frame 12 on; a key of 0 or 1 waits for the timer. It
    // stays true afterwards, so callers have to guard work that must happen once.
    return (key > 1 && frame >= static_cast<float>(key)) || A(c).timer <= 0.0f;
}

bool PushedOut(const CharacterInstance* c)
{
    if (PlayerControlled(c))
        return false;
    const float* v = c->velocity;
    const float stop = c->entry && c->entry->params ? c->entry->params->stopSpeed : 0.0f;
    const float limit = stop * c->scale;
    // Compares squares to avoid a root, with vertical speed included. A stop speed of 0.5 at scale
    // 2 gives a limit of 1.
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > limit * limit;
}

// Phase 1 with the barrel's slot: standing inside, idle.
void SitInside(CharacterInstance* c, ItemSlot* slot)
{
    CharActionBlock& a = A(c);
    const ItemType* type = slot->item ? slot->item->type : nullptr;
    // Pointer and phase change together here, because the phase decides how the pointer is cast.
    a.object = slot;
    a.subState = 1;
    a.animation = static_cast<int16_t>(type ? AnimOf(type->idleAction) : -1);
    a.timer = AnimTime(c, a.animation, false);
    c->targetYaw = c->yaw;
    FaceTo(c, c->yaw);
    // Holds the idle for 0.1 seconds before Inside may change the animation.
    a.remaining = 0.1f;
}

void ClimbIn(CharacterInstance* c)
{
    CharActionBlock& a = A(c);
    if (auto* barrel = static_cast<GizItem*>(a.object)) {
        // Taken only while it lies free and available with its respawn run out.
        if (!GizItem_IsAvailable(barrel, 0.0f, 0)) {
            a.object = nullptr;
            EndAction(c);
            return;
        }
    }
    a.timer -= Game_FrameTime;
    if (!Moment(c))
        return;
    if (auto* barrel = static_cast<GizItem*>(a.object)) {
        Character_PlayItemPickupSound(c, barrel->type);
        const float lifetime = barrel->type ? barrel->type->lifetime : 0.0f;
        ItemSlot* slot = Character_AddItem(c, barrel, 1, 1, 0, lifetime, 1);
        SetPendingSlot(c, slot);
        // Clearing the pointer makes the pickup happen once, although Moment stays true while the
        // animation plays out.
        a.object = nullptr;
    }
    if (a.timer > 0.0f)
        return;
    ItemSlot* slot = PendingSlot(c);
    // No slot is pending if adding the item gave none; the action then ends, but only after the
    // animation has finished.
    if (!slot) {
        EndAction(c);
        return;
    }
    SetPendingSlot(c, nullptr);
    SitInside(c, slot);
}

void Inside(CharacterInstance* c)
{
    CharActionBlock& a = A(c);
    const ItemType* type = TypeOf(c);
    if (!SlotItem(c)) {
        EndAction(c);
        return;
    }
    // Tested before the hold time below, so leaving never waits for it.
    if (PushedOut(c) || Pressed(c, gSuperCarry.specialButton)) {
        a.subState = 2;
        a.animation = static_cast<int16_t>(type ? AnimOf(type->outAction) : -1);
        a.flags &= ~kCarryInHands;
        a.timer = PlayTime(c, a.animation);
        return;
    }
    // A newly chosen animation is held for 0.2 seconds, so a flickering stick cannot switch it on
    // every update.
    if (a.remaining > 0.0f) {
        a.remaining -= Game_FrameTime;
        return;
    }
    int32_t wanted;
    if (Stick(c) > 0.0f) {
        wanted = type ? AnimOf(type->walkAction) : -1;
    } else {
        wanted = type ? AnimOf(type->idleAction) : -1;
        c->targetYaw = c->yaw;
        FaceTo(c, c->yaw);
    }
    if (wanted != a.animation) {
        a.animation = static_cast<int16_t>(wanted);
        a.remaining = 0.2f;
    }
}

void ClimbOut(CharacterInstance* c)
{
    CharActionBlock& a = A(c);
    a.timer -= Game_FrameTime;
    if (!Moment(c))
        return;
    // If the drop fails the pointer stays, and the next update tries again until the timer ends
    // the action.
    if (Slot(c) && Character_DropItem(c, Slot(c), 0, nullptr))
        a.object = nullptr;
    if (a.timer <= 0.0f)
        EndAction(c);
}

bool Walking(CharacterInstance* c)
{
    const ItemType* type = TypeOf(c);
    return type && type->walkAction != kItemNone && A(c).animation == static_cast<int16_t>(type->walkAction);
}

} // namespace

bool Barrel_Enter(CharacterInstance* character, GizItem* barrel)
{
    const ItemType* type = barrel ? barrel->type : nullptr;
    // Returns before anything is changed, so a refused character keeps its current action.
    if (!character || !type || !(type->behaviour & kItemBehaviourHideInside) || gContactActions.inBarrel < 0)
        return false;
    CharActionBlock& a = A(character);
    Character_SetAction(&a, gContactActions.inBarrel);
    a.subState = 0;
    a.object = barrel;
    SetPendingSlot(character, nullptr);
    a.animation = static_cast<int16_t>(AnimOf(type->inAction));
    a.flags &= ~kCarryInHands;
    a.timer = PlayTime(character, a.animation);
    const uint16_t yaw = Angle_YawOfXZ(barrel->current[0] - character->position[0],
                                       barrel->current[2] - character->position[2]);
    character->targetYaw = yaw;
    FaceTo(character, yaw);
    return true;
}

void Barrel_Resume(CharacterInstance* character, ItemSlot* slot)
{
    if (!character || !slot || !slot->item || gContactActions.inBarrel < 0)
        return;
    Character_SetAction(&A(character), gContactActions.inBarrel);
    SitInside(character, slot);
}

void Barrel_Update(CharacterInstance* character)
{
    if (!InBarrel(character))
        return;
    // The phase is read once per call, so a phase entered here is first handled on the next
    // update.
    switch (Phase(character)) {
    case 0: ClimbIn(character); break;
    case 1: Inside(character); break;
    case 2: ClimbOut(character); break;
    default: break;
    }
}

int32_t Barrel_Move(CharacterInstance* character)
{
    CharacterInstance* c = character;
    if (!c)
        return 1;
    // Cleared first, so that branches which set nothing, such as phase 2, leave the character
    // standing. The vertical part is untouched.
    c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
    const uint8_t phase = Phase(c);
    // After the pickup the climb is driven by the animation's own speeds, turned to the
    // character's facing.
    if (phase == 0 && !A(c).object) {
        float x = 0.0f, z = 0.0f;
        if (c->record && CharDef_GetAnimSpeeds(c->record, A(c).animation, &x, &z)) {
            const float v[3] = {x, 0.0f, z};
            float turned[3];
            TurnY(turned, v, c->facingYaw);
            c->desiredVelocity[0] = turned[0];
            c->desiredVelocity[2] = turned[2];
        }
    } else if (phase == 0) {
        const GizItem* barrel = static_cast<GizItem*>(A(c).object);
        float dx = c->position[0] - barrel->position[0], dz = c->position[2] - barrel->position[2];
        const float len = std::sqrt(dx * dx + dz * dz);
        if (len > 0.0f)
            dx /= len, dz /= len;
        // The goal is 0.245 from the item's centre on the character's side, approached at five
        // times the gap. With the item at x = 0 and the character at x = 1, the velocity is (0.245
        // - 1) * 5 = -3.775. At zero distance the goal is the centre itself.
        const float stand[2] = {barrel->position[0] + dx * 0.245f, barrel->position[2] + dz * 0.245f};
        c->desiredVelocity[0] = (stand[0] - c->position[0]) * 5.0f;
        c->desiredVelocity[2] = (stand[1] - c->position[2]) * 5.0f;
    } else if (phase == 1 && SlotItem(c)) {
        SlotItem(c)->status |= kGizItemBeingPickedUp;
        if (Walking(c)) {
            float speed = ActionAsk_AnimZSpeed(c, A(c).animation);
            // Falls back to the barrel walk speed when the animation gives no forward speed.
            if (speed <= 0.0f)
                speed = Barrel_WalkSpeed(c);
            c->desiredVelocity[0] = Angle_Sin16(c->facingYaw) * speed;
            c->desiredVelocity[2] = Angle_Cos16(c->facingYaw) * speed;
        }
    }
    return 1;
}

uint32_t Barrel_ActionMove(CharacterInstance* character, uint16_t, GamePadState*, float, float*)
{
    return static_cast<uint32_t>(Barrel_Move(character));
}

int32_t Barrel_Steer(CharacterInstance* character)
{
    CharacterInstance* c = character;
    if (!InBarrel(c) || Phase(c) != 1)
        return 0;
    if (SlotItem(c) && Walking(c))
        FaceTo(c, Barrel_ControlYaw(c));
    // Returns 1 throughout phase 1, even when standing still, where the facing is left alone.
    return 1;
}

void Barrel_Release(CharacterInstance* character)
{
    CharacterInstance* c = character;
    if (!InBarrel(c))
        return;
    CharItemArea& items = c->typeBlock.items;
    // Only a current item of the hide-inside kind is deselected. Its slot is not emptied, and any
    // other current item stays selected.
    if (items.current && items.current->item && items.current->item->type &&
        (items.current->item->type->behaviour & kItemBehaviourHideInside))
        items.current = nullptr;
    Character_SetAction(&A(c), gFixedActions.takeHit);
}
