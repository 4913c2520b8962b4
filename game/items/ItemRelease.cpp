/*
 * Lets go of the items a character carries, by dropping, throwing, passing or plugging them, and
 * sends loose items into flight. Drops and throws each work out a launch matrix and a velocity,
 * then meet in Character_ReleaseItem, which detaches the item, resets its flags and creates the
 * flight. Character_DetachItem gives up the item itself, or a fresh copy when the slot holds a
 * default item, which the carrier keeps. What is needed from the slot has to be read before
 * detaching, because removing an item resets its slot. The locator helpers also place and draw
 * carried items and update the gun muzzle.
 */
#include "game/items/ItemUse.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"

#include "game/sound/GameSfx.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoBase.h"
#include "game/items/GizItem.h"
#include "game/items/GizItemPersistence.h"
#include "game/items/ItemSlots.h"
#include "game/items/ThrownItems.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/Targets.h"
#include "game/basics/GameRandom.h"
#include "game/app/GameServices.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>
#include <cstring>

ItemUseServices gItemUseServices;

namespace {

// Radians per step of a 16-bit angle, where 65536 steps make a full turn: 16384 steps give about
// 1.571, a quarter turn.
constexpr float kTurn = 6.2831853f / 65536.0f;
// Behaviour bits.
constexpr uint64_t kAiCanDropDefault = 1ull << 6;
constexpr uint64_t kCanPickupThrown = 1ull << 7;
constexpr uint64_t kTargetAutoCollects = 1ull << 23;

bool IsDefault(const ItemSlot* s) { return (s->item->itemFlags & kGizItemDefault) != 0; }
bool HasPlayerSlot(const CharacterInstance* c) { return c->playerIndex >= 0; }
bool PlayerControlled(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }

void Identity(float m[16])
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}
// Matrices here keep their axes in elements 0-2, 4-6 and 8-10 and their position in 12-14; the
// other helpers rely on that layout.
void Translation(float m[16], const float* p)
{
    Identity(m);
    m[12] = p[0];
    m[13] = p[1];
    m[14] = p[2];
}
// The launch matrix (a translation to the fallback without one), raised by the item's centre height.
void LaunchMatrix(float m[16], const float* matrix, const float* fallback, float height)
{
    if (matrix)
        std::memcpy(m, matrix, 16 * sizeof(float));
    else
        Translation(m, fallback);
    // The height is added along the world's up axis, whatever way the matrix is turned.
    m[13] += height;
}
// Takes the scale out of the three axes, so that a scaled hand locator does not scale what is
// launched from it. An axis of zero length is left as it is, which avoids dividing by zero.
void NormaliseRows(float m[16])
{
    for (int r = 0; r < 3; ++r) {
        const float l = std::sqrt(m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2]);
        if (l > 0.0f)
            for (int k = 0; k < 3; ++k)
                m[r * 4 + k] /= l;
    }
}
int32_t LocatorOf(const CharacterInstance* c, const ItemSlot* slot)
{
    // A slot without a place still goes through the lookup, with kItemNone as its id.
    const uint16_t id = slot && slot->place ? slot->place->locatorId : kItemNone;
    return ItemUse_ItemLocator(c, id);
}
bool LocatorMatrix(CharacterInstance* c, int32_t locator, float out[16])
{
    // A negative locator fails before the lookup, so each caller has to supply its own fallback
    // matrix.
    return locator >= 0 && ItemUse_LocatorMatrix(c, locator, out);
}
bool RayHits(const float* from, const float* to)
{
    float hit[3];
    intptr_t object = -1;
    return Target_CastSightRay(from, to, hit, &object) != 0;
}
// The horizontal push from the hand toward the centre, replacing the velocity's.
void PushToCentre(CharacterInstance* c, float m[16], float* v, float speed)
{
    // Used when something lies between the body and the hand: the launch point moves back to the
    // centre, and the push points from the hand toward it. With the hand 1 unit along +x from the
    // centre, dx is -1, the angle is minus a quarter turn and v becomes (-speed, v[1], 0). Height
    // and vertical speed stay as they were.
    const float dx = c->centre[0] - m[12], dz = c->centre[2] - m[14];
    const float a = std::atan2(dx, dz);
    m[12] = c->centre[0];
    m[14] = c->centre[2];
    v[0] = speed * std::sin(a);
    v[2] = speed * std::cos(a);
}

} // namespace

namespace {
// The rotation of a place's three angles.
void PlaceRotation(const ItemLocator* p, float r[16])
{
    Gizmo_MatrixFromAngles(r, static_cast<uint16_t>(p->rotation[0]), static_cast<uint16_t>(p->rotation[1]),
                           static_cast<uint16_t>(p->rotation[2]));
}
// The frame turned by the rotation (its translation kept) and moved by the offset in its own space.
void TurnAndMove(float m[16], const float* rotation, const float* offset)
{
    if (rotation) {
        // The products go into a separate array because each new axis needs all three old ones;
        // writing straight into m would mix turned and unturned axes.
        float axes[12];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                axes[4 * r + k] = rotation[4 * r] * m[k] + rotation[4 * r + 1] * m[4 + k] + rotation[4 * r + 2] * m[8 + k];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                m[4 * r + k] = axes[4 * r + k];
    }
    // This runs after the turn, so the offset follows the turned axes. Its length also follows any
    // scale those axes carry.
    if (offset)
        for (int k = 0; k < 3; ++k)
            m[12 + k] += offset[0] * m[k] + offset[1] * m[4 + k] + offset[2] * m[8 + k];
}
} // namespace

void ItemSlot_GetLocatorMatrix(CharacterInstance* c, const ItemSlot* slot, float out[16])
{
    // Without a usable locator the character's model matrix is returned as it stands, and the
    // place's rotation and offset are not applied.
    if (!LocatorMatrix(c, LocatorOf(c, slot), out)) {
        std::memcpy(out, c->model, sizeof c->model);
        return;
    }
    const ItemLocator* p = slot ? slot->place : nullptr;
    float r[16];
    if (p && (p->flags & kItemLocatorRotation))
        PlaceRotation(p, r);
    TurnAndMove(out, p && (p->flags & kItemLocatorRotation) ? r : nullptr,
                p && (p->flags & kItemLocatorOffset) ? p->offset : nullptr);
}

// Draws the object at a locator and returns 1, or returns 0 with `out` untouched when there is no
// character or valid object. The matrix comes from the caller's array if given, 16 floats per
// locator, else from the character's locator, else from the model matrix.
int32_t Game_DrawAtCharacterLocator(WorldInfo*, CharacterInstance* c, int32_t, const RyHSpecial* object,
                                    int32_t locator, int32_t, const float* locatorMatrices, const float* rotation,
                                    const float* offset, float scale, int32_t, float* out)
{
    float local[16];
    float* m = out ? out : local;
    if (!c || !object || !RySpecialIsValid(object))
        return 0;
    if (locatorMatrices && locator >= 0)
        std::memcpy(m, locatorMatrices + 16 * locator, 16 * sizeof(float));
    else if (!LocatorMatrix(c, locator, m))
        std::memcpy(m, c->model, sizeof c->model);
    TurnAndMove(m, rotation, offset);
    // Scaling comes last and touches only the axes, so the offset above is not shrunk with the
    // object. A caller that passes `out` receives the scaled matrix.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            m[4 * r + k] *= scale;
    RySpecialDraw(object, m, nullptr);
    return 1;
}

// Draws a slot's item at its place and returns 1, or 0 if there is nothing to show. Pass `out`
// with withMatrix set to get the drawn matrix back; for a held gun that also refreshes the muzzle
// position.
int32_t ItemSlot_AttachToLocator(WorldInfo* level, CharacterInstance* c, ItemSlot* slot, float* out, int32_t withMatrix)
{
    if (!c || !slot || !slot->item || !slot->item->type)
        return 0;
    const ItemType* t = slot->item->type;
    const ItemLocator* place = slot->place;
    // A stowed item with no place and scale 0 is fully hidden. With no place but some scale left
    // it is still shrinking, and is drawn at the hold locator until it reaches 0.
    if (slot->state == kSlotStowed) {
        // A stowed item still blending toward its place shows at the hand until the scales meet.
        if (!place && slot->scale == 0.0f)
            return 0;
        if (!place || place->scale != slot->scale)
            place = &t->hold;
    } else if (!place) {
        return 0;
    }
    // An icon character's item shows the type's scene object, any other the item's own.
    RyHSpecial object{};
    if (t->iconCharacter >= 0)
        object = {static_cast<RyGScene*>(t->sceneObject.scene), static_cast<RySpecial*>(t->sceneObject.special)};
    else if (slot->item->special && slot->item->special->object)
        object = slot->item->special->object->drawn.special;
    if (!RySpecialIsValid(&object))
        return 0;
    const int32_t locator = ItemUse_ItemLocator(c, place->locatorId);
    float rotation[16];
    if (place->flags & kItemLocatorRotation)
        PlaceRotation(place, rotation);
    float local[16];
    float* m = withMatrix && out ? out : local;
    Game_DrawAtCharacterLocator(level, c, -1, &object, locator, -1, nullptr,
                                (place->flags & kItemLocatorRotation) ? rotation : nullptr,
                                (place->flags & kItemLocatorOffset) ? place->offset : nullptr, slot->scale, 1, m);
    // The muzzle is the shoot offset carried through the drawn matrix, so it shrinks with the
    // item: at scale 0.5 an offset of 2 along an axis of unit length moves it 1 unit.
    if (withMatrix && out && slot->state == kSlotHeld && (t->abilities & kItemAbilityGun)) {
        CharItemArea* a = Character_ItemArea(c);
        for (int k = 0; k < 3; ++k)
            a->muzzle[k] = t->shootOffset[0] * m[k] + t->shootOffset[1] * m[4 + k] + t->shootOffset[2] * m[8 + k] + m[12 + k];
    }
    return 1;
}

// Lets the item fall near the character. Without a given velocity it gets the character's own,
// plus 0.5 in the direction of its yaw and 0.5 upward. Returns the released item, which for a
// default item is a copy, or null if nothing was released.
GizItem* Character_DropItem(CharacterInstance* c, ItemSlot* slot, int32_t withThrow, const float* velocity)
{
    if (!c || !slot || !slot->item)
        return nullptr;
    if (Character_InItemAction(c, -1))
        Character_SetAction(&c->typeBlock.action, -1);
    float m[16];
    bool hit = false;
    if (LocatorMatrix(c, LocatorOf(c, slot), m)) {
        NormaliseRows(m);
        // The sight ray starts on the centre line at three quarters of the box height, 1.5 for a
        // box from 0 to 2, and ends at the hand. A hit means the hand reaches through something,
        // and launching there would put the item on the far side.
        const float from[3] = {c->centre[0], c->boxMin[1] + 0.75f * (c->boxMax[1] - c->boxMin[1]), c->centre[2]};
        hit = RayHits(from, &m[12]);
    } else {
        Translation(m, c->centre);
    }
    float v[4] = {0, 0, 0, 1};
    if (velocity) {
        std::memcpy(v, velocity, 3 * sizeof(float));
    } else {
        v[0] = c->velocity[0] + 0.5f * std::sin(c->yaw * kTurn);
        v[2] = c->velocity[2] + 0.5f * std::cos(c->yaw * kTurn);
        v[1] = 0.5f;
    }
    if (hit)
        PushToCentre(c, m, v, 0.5f);
    const ItemType* t = slot->item->type;
    // Types with the hide-inside behaviour are released as thrown whatever the caller asked for.
    const int32_t mode = (t->behaviour & kItemBehaviourHideInside) ? kReleaseThrown : (withThrow ? 1 : 0);
    // The remaining lifetime is read from the slot's item here, so a copy made during the release
    // carries on with the same time.
    return Character_ReleaseItem(c, slot, mode, m, v, nullptr, nullptr, slot->item->lifetime);
}

// Takes the item out of the character's keeping and returns the object to release. A normal item
// leaves its slot; a default item stays there, stowed, and a new item of its type is returned in
// its place.
GizItem* Character_DetachItem(CharacterInstance* c, ItemSlot* slot)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a || !slot || !slot->item)
        return nullptr;
    if (!IsDefault(slot))
        return Character_RemoveItem(c, slot, 0, 0);
    GizItem* copy = GizItem_CreateFromType(gCurrentWorld, slot->item->type, 0, 1, c->position);
    ItemSlot_Stow(c, slot, 0, 0);
    // For a player who is not a baddie the slot is remembered as put away, so it can be taken out
    // again, as Character_PlugItem does. For others the slot goes to the away state, which keeps
    // it out of the ability masks and out of normal selection.
    if (HasPlayerSlot(c) && !(c->sideFlags & kCharSideBaddie)) {
        a->puttingAway = slot;
        a->current = nullptr;
    } else {
        ItemSlot_SetState(c, slot, kSlotAway);
        a->current = a->puttingAway = nullptr;
    }
    return copy;
}

// The common end of drops and throws: detaches the item, sets its flags from `mode`, and starts
// its flight from the matrix or, without one, from the character's centre. Returns null if there
// was nothing to detach.
GizItem* Character_ReleaseItem(CharacterInstance* c, ItemSlot* slot, int32_t mode, const float* matrix,
                               const float* velocity, const ItemFlightTarget* target, CharacterInstance* catcher,
                               float time)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a || !slot || !slot->item)
        return nullptr;
    // Both facts have to be taken before detaching: it clears `current`, and for a normal item it
    // empties the slot, after which IsDefault would read through a null item.
    const bool wasDefault = IsDefault(slot);
    const bool wasCurrent = a->current == slot;
    GizItem* item = Character_DetachItem(c, slot);
    if (!item)
        return nullptr;
    if (wasCurrent)
        a->current = nullptr;
    if ((mode & kReleaseThrown) && wasDefault) {
        // The marker tells a slot whose default item was thrown from others that are away; the
        // away filter of Character_FindBestItem asks for it.
        slot->flags |= kSlotAwayMarker;
        // The mask has 64 bits, so larger type ids are left out instead of being shifted out of
        // range. Type 5 sets 0x20.
        if (item->type->typeId < 64)
            a->thrownTypes |= 1ull << item->type->typeId;
    }
    // A type that can be picked up after a throw, or a throw to a catcher, forces the pickable bit
    // on. The exception is a default-flagged item thrown by a character without a player slot,
    // which loses it. In other cases the caller's bit stands.
    if ((item->type->behaviour & kCanPickupThrown) || catcher) {
        if (!HasPlayerSlot(c) && (mode & kReleaseThrown) && (item->itemFlags & kGizItemDefault))
            mode &= ~kReleasePickable;
        else
            mode |= kReleasePickable;
    }
    item->flags2 |= kGizItemPickedUp;
    // The old state bits are cleared first, so that thrown and available afterwards depend on
    // `mode` alone.
    item->itemFlags &= static_cast<uint8_t>(~(kGizItemInCarry | kGizItemThrown | kGizItemAvailable |
                                              kGizItemRespawnPending));
    if (mode & kReleaseThrown)
        item->itemFlags |= kGizItemThrown;
    if (mode & kReleasePickable)
        item->itemFlags |= kGizItemAvailable;
    item->flags2 = static_cast<uint8_t>(catcher ? item->flags2 | kGizItemToCatcher : item->flags2 & ~kGizItemToCatcher);
    item->owner = c;
    item->catcher = catcher;
    item->lifetime = time;
    item->respawn = 0.0f;
    float m[16];
    // The launch point is raised by the item's centre height, and the item's current position is
    // set to that same point so that it and the flight start together.
    LaunchMatrix(m, matrix, c->centre, item->centreHeight);
    item->current[0] = m[12];
    item->current[1] = m[13];
    item->current[2] = m[14];
    item->flight = ThrownItems_CreateFlight(c, m, velocity, item, mode, target, time);
    // Character_AddItem hid the item when it went into a slot, so it has to be shown again here.
    item->SetVisible(1);
    return item;
}

// Throws from the hand at the target chosen by the action block. A given velocity supplies only
// the direction, and a positive fuse replaces the lifetime. `handOffset` is added along world
// axes, and only if the hand locator was found.
void Character_ThrowItem(CharacterInstance* c, ItemSlot* slot, int32_t targetClass, const float* velocity,
                         const float* handOffset, float fuse)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a || !slot || !slot->item)
        return;
    float m[16];
    bool behindWall = false;
    const int32_t hand = ItemUse_ThrowHandLocator(c);
    if (LocatorMatrix(c, hand, m)) {
        NormaliseRows(m);
        if (handOffset)
            for (int k = 0; k < 3; ++k)
                m[12 + k] += handOffset[k];
        const float from[3] = {c->centre[0], c->boxMin[1] + 0.75f * (c->boxMax[1] - c->boxMin[1]), c->centre[2]};
        behindWall = RayHits(from, &m[12]);
    } else {
        Translation(m, c->centre);
    }
    const CharActionBlock& b = c->typeBlock.action;
    ItemFlightTarget target;
    CharacterInstance* catcher = nullptr;
    // The targets are tried in a fixed order: something to blow up, then a character, then a plug.
    if (b.itemTargets[0]) {
        target = {b.itemTargets[0], kThrowTargetBlowUp};
    } else if (b.target) {
        target = {b.target, kThrowTargetCharacter};
        // A character target becomes the catcher only on a pass input or for a type that its
        // target collects by itself. The pass input is used up here, so one press gives one pass.
        if ((a->inputFlags & kItemInputPass) || (slot->item->type->behaviour & kTargetAutoCollects)) {
            a->inputFlags &= static_cast<uint8_t>(~kItemInputPass);
            catcher = b.target;
        }
    } else if (b.itemTargets[1]) {
        target = {b.itemTargets[1], kThrowTargetPlug};
    }
    // A nonzero target class throws without handing a target to the flight.
    if (targetClass)
        target = {};
    float v[4] = {0, 0, 0, 1};
    if (!velocity) {
        v[0] = 2.0f * c->facing[0] + c->velocity[0];
        v[2] = 2.0f * c->facing[2] + c->velocity[2];
        v[1] = 2.0f;
    } else {
        // The given velocity is brought to length 2: (3, 0, 4) has length 5 and becomes (1.2, 0,
        // 1.6). A zero vector stays zero instead of being divided by 0.
        const float l = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
        for (int k = 0; k < 3 && l > 0.0f; ++k)
            v[k] = 2.0f * velocity[k] / l;
    }
    if (behindWall)
        PushToCentre(c, m, v, 2.0f);
    GizItem* item = Character_ReleaseItem(c, slot, kReleaseThrown, m, v, target.object ? &target : nullptr, catcher,
                                          slot->item->lifetime);
    // The fuse goes on after the release because Character_ReleaseItem writes the lifetime itself
    // and would overwrite it.
    if (item && fuse > 0.0f) {
        item->status |= kGizItemFused;
        item->lifetime = fuse;
        ItemUse_SetFlightFlags(item, 0x400, nullptr);
    }
    ItemUse_PlayGameSound(c, 152);
    ItemUse_Rumble(c);
}

// Puts an item into a plug and returns 1, or returns 0 if the plug will not take it. The item
// comes from the slot when one is given, otherwise from `item`. Flag 2 leaves the slot alone and
// plugs the item without detaching it.
int32_t Character_PlugItem(GizmoBase* plug, CharacterInstance* c, ItemSlot* slot, GizItem* item, int32_t flags)
{
    if (slot)
        item = slot->item;
    if (!plug || !item)
        return 0;
    const uint16_t bits = GizItem::GetItemFlags(item);
    auto* socket = static_cast<GizmoPlug*>(plug);
    // One shared bit is enough: a mask of 0x6 accepts an item with 0x2. A plug that already holds
    // something refuses, and an item that flew into it has its flight stopped.
    if (!(socket->acceptMask & bits) || socket->pluggedBits) {
        if (item->flight)
            ItemUse_StopFlight(item);
        return 0;
    }
    if (item->flight)
        ItemUse_ReleaseFlight(item);
    item->flight = nullptr;
    if (!(flags & 2) && slot && c) {
        // From here on `item` may be a copy, when the slot holds a default item. A slot remembered
        // as put away is then taken out again with its animation, so the player gets that item
        // back in hand.
        item = Character_DetachItem(c, slot);
        CharItemArea* a = Character_ItemArea(c);
        if (a->puttingAway)
            Character_TakeOutItem(c, a->puttingAway, 2, 1, 1);
    }
    if (!item)
        return 0;
    GizmoPlug_Insert(socket, c, bits, item, item->type);
    item->plug = plug;
    item->status |= kGizItemInPlug;
    if (item->placement.persistent)
        GizItemPersistence::TakeAway(&gGizItemPersistence, item->type->typeId, item->placement);
    // An item that is not persistent goes home at once when the plug has no link; otherwise it
    // stays where it is.
    if (!(ItemUse_PlugHasLink(plug)) && !item->placement.persistent)
        GizItem::ReturnHome(item);
    return 1;
}

GizItem* Character_DropCurrentItem(CharacterInstance* c, int32_t mode, const float* velocity)
{
    return c ? Character_DropItem(c, c->typeBlock.items.current, mode, velocity) : nullptr;
}

// Drops the item in a random horizontal direction on top of the character's own motion, unless a
// velocity is given.
void Character_DropItemRandomly(CharacterInstance* c, ItemSlot* slot, int32_t cause, const float* velocity)
{
    if (!c || !slot || !slot->item)
        return;
    float v[4] = {0, 0, 0, 1};
    if (velocity) {
        std::memcpy(v, velocity, 3 * sizeof(float));
    } else {
        const float speed = (slot->item->type->abilities & kItemAbilityGun) ? 1.5f : 1.25f;
        // The low 16 bits cover one full turn. A draw of 0x4000 is a quarter turn, so a gun flies
        // off at about (1.5, 1.5, 0) plus the character's velocity.
        const float angle = static_cast<float>(Game_Random() & 0xFFFF) * kTurn;
        v[0] = speed * std::sin(angle) + c->velocity[0];
        v[2] = speed * std::cos(angle) + c->velocity[2];
        v[1] = speed;
    }
    Character_DropItem(c, slot, 1, v);
    // This test has to follow the drop, which rebuilds the carried masks: another sword still
    // carried keeps the immunity. Cause 3 leaves the immunity as it is.
    if (cause != 3 && (c->typeBlock.items.dropFlags & kItemDropLosesImmunity) &&
        !(c->typeBlock.items.carriedAbilities & kItemAbilitySword))
        c->immunityMask = 0;
}

// Makes a computer-run character lose items when hit (cause 1), stunned (2) or killed (3). The
// first two affect only the current item; the last goes through all carried slots.
void Character_DropItemsOnHit(CharacterInstance* c, int32_t cause)
{
    CharItemArea* a = Character_ItemArea(c);
    if (!a || HasPlayerSlot(c) || PlayerControlled(c) || (ItemUse_IsProtected(c)))
        return;
    const uint8_t drops = a->dropFlags;
    // Default items are dropped only if their type has the behaviour bit for it; others may always
    // go.
    const auto mayDrop = [](const ItemSlot* s) {
        return !IsDefault(s) || (s->item->type->behaviour & kAiCanDropDefault);
    };
    if (cause == 1 || cause == 2) {
        if (!(drops & (cause == 1 ? kItemDropOnHit : kItemDropOnStun)))
            return;
        ItemSlot* s = a->current;
        if (s && s->item && s->state != kSlotAway && mayDrop(s))
            Character_DropItemRandomly(c, s, cause, nullptr);
        return;
    }
    if (cause != 3)
        return;
    for (ItemSlot* s = a->itemList.first; s;) {
        // The next slot is read first, because dropping a normal item moves its slot to the free
        // list and changes its links.
        ItemSlot* next = s->next;
        // A persistent item falls on death even without the on-death flag.
        if (s->state != kSlotAway && ((drops & kItemDropOnDeath) || s->item->placement.persistent) && mayDrop(s))
            Character_DropItemRandomly(c, s, cause, nullptr);
        s = next;
    }
}

void Character_PlayItemPickupSound(CharacterInstance* c, const ItemType* type)
{
    if (!c || !type || !ItemUse_GamePlaying())
        return;
    // Both kItemNone and 0 mean that the type has no pickup sound of its own, and the general one
    // is played.
    if (type->sounds[kItemSfxPickup] != kItemNone && type->sounds[kItemSfxPickup] != 0) {
        GameSfx_PlaySoundDefault(type->sounds[kItemSfxPickup], c->centre, 0);
    } else {
        ItemUse_PlayGameSound(c, 153);
    }
    ItemUse_Rumble(c);
}

// Starts an item flying that no character is releasing. Returns 0 if it has no velocity, is
// already in flight or belongs to a mechanism. Without a matrix it starts from its current
// position.
int32_t GizItem_Launch(GizItem* item, int32_t thrown, const ItemFlightTarget* target, const float* matrix,
                       const float* velocity, CharacterInstance* catcher, float time)
{
    if (!item || !velocity || item->flight || (item->itemFlags & kGizItemInMechanism))
        return 0;
    float m[16];
    if (!matrix) {
        Translation(m, item->current);
        matrix = m;
    }
    // In these flags 1 makes the item available for pickup and 4 marks it as thrown, so a thrown
    // item gets both.
    GizItem_StartFlight(item, thrown ? 5 : 1, matrix, velocity, target, catcher, time);
    return 1;
}

// Sets the item's state and creates a flight with no thrower. Available and thrown are written
// both ways from `flags`, so neither survives from an earlier flight.
void GizItem_StartFlight(GizItem* item, int32_t flags, const float* matrix, const float* velocity,
                         const ItemFlightTarget* target, CharacterInstance* catcher, float time)
{
    if (!item)
        return;
    if ((item->type && (item->type->behaviour & kCanPickupThrown)) || catcher)
        flags |= 1;
    item->itemFlags = static_cast<uint8_t>((flags & 1) ? item->itemFlags | kGizItemAvailable
                                                       : item->itemFlags & ~kGizItemAvailable);
    item->itemFlags = static_cast<uint8_t>((flags & 4) ? item->itemFlags | kGizItemThrown
                                                       : item->itemFlags & ~kGizItemThrown);
    item->lifetime = time;
    item->respawn = 0.0f;
    if (matrix && velocity) {
        item->itemFlags &= static_cast<uint8_t>(~kGizItemRespawnPending);
        item->flags2 = static_cast<uint8_t>(catcher ? item->flags2 | kGizItemToCatcher
                                                    : item->flags2 & ~kGizItemToCatcher);
        item->catcher = catcher;
    } else {
        // Without both a matrix and a velocity the respawn time is set to 5, and the
        // pending-respawn bit and the catcher keep their values.
        item->respawn = 5.0f;
    }
    float m[16];
    LaunchMatrix(m, matrix, item->current, item->centreHeight);
    item->flight = ThrownItems_CreateFlight(nullptr, m, velocity, item, flags, target, time);
    item->SetVisible(1);
}

// Returns the class number, counted from 1, for an exact lower-case word: "super" gives 3. Null or
// an unknown word gives 0.
int32_t ItemWeaponClass_FromWord(const char* word)
{
    static const char* const kWords[] = {"standard", "advanced", "super", "sniper"};
    for (int32_t i = 0; word && i < 4; ++i)
        if (std::strcmp(word, kWords[i]) == 0)
            return i + 1;
    return 0;
}

// Sets the weapon class and what follows from it: behaviour bits, hit immunity and weapon bytes. A
// class outside 0 to 4 changes nothing, which also keeps the table index in range.
void Character_SetWeaponClass(CharacterInstance* c, int32_t weaponClass, const uint8_t definitionBytes[2])
{
    static const uint32_t kImmunity[5] = {0, 0, 256, 1981, 736};
    CharItemArea* a = Character_ItemArea(c);
    if (!a || weaponClass < 0 || weaponClass > 4)
        return;
    a->weaponClass = static_cast<uint8_t>(weaponClass);
    // Assigned, not added to, so the bits of the previous class go. Class 0 ends with 0x7, class 3
    // with 0xC if a sword is carried, and the rest with 0x4.
    a->behaviourByte = 0x4;
    if (weaponClass == 0)
        a->behaviourByte |= 0x3;
    if (weaponClass == 3 && (a->carriedAbilities & kItemAbilitySword))
        a->behaviourByte |= 0x8;
    c->immunityMask = kImmunity[weaponClass];
    if (weaponClass != 0) {
        a->weaponBytes[0] = a->weaponBytes[1] = 4;
    } else if (c->playerIndex < 0 && definitionBytes) {
        // Only class 0 uses the bytes of the definition, and only for a character without a player
        // slot.
        a->weaponBytes[0] = definitionBytes[0];
        a->weaponBytes[1] = definitionBytes[1];
    }
}
