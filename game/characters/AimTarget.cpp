/*
 * Finds the character a shooter's aim settles on, and holds the item hooks for carried effects,
 * flooding, destruction and explosion. The search puts each candidate through state and side
 * filters, a box, a distance window and an angle test, and keeps the nearest that passes. The item
 * hooks reach each other through gItemHookSlots: a flooded item goes to the destroy slot, and
 * destruction goes to the explode slot before the item is sent home. Carried lights take their
 * colour from gFlickerValues, which moves only when FlickerValues_Update is called.
 */
#include "game/characters/AimTarget.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderSurface.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterSight.h"
#include "game/items/GizItem.h"
#include "game/items/ItemEffects.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemUse.h"
#include "game/levels/GameWorld.h"
#include "game/combat/Blasts.h"
#include "game/levels/LevelLightPool.h"
#include "game/actions/FixedActionIds.h"
#include "game/sound/GameSfx.h"
#include "game/combat/ThrownDetonators.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/ryrandom.h"

#include <cmath>

int32_t gAimingDisabled = 0;
int32_t gAimPartnerFallback = 0;
// Each pair starts with its two numbers equal, so the first update draws a new target for all
// four, and the lights start at different brightness.
FlickerPair gFlickerValues[4] = {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}};
// The count sits in the high byte: three items give 0x300.
uint16_t gHeldItemCountWord = 0;

namespace {

// Rejects a candidate for what it is or is doing, before its position is looked at. True means it
// cannot be the target.
bool Skipped(const CharacterInstance* shooter, const CharacterInstance* c, const AimCone& cone, uint32_t sideMask,
             int32_t visibleOnly, int32_t ignoreSides)
{
    // Any bit set in the top byte of the state flags rules the character out.
    if (c == shooter || !(c->stateFlags & kCharActive) || (c->stateFlags >> 24) != 0)
        return true;
    if (visibleOnly && !c->visible)
        return true;
    if ((c->sched & 0x100u) || (c->flags4556 & 0x800000u)) // +4541 bit 0, +4558 bit 7
        return true;
    if (cone.requiresMarked && !(c->flags4564 & 0x2000u))
        return true;
    const int16_t action = c->typeBlock.action.id;
    if (FixedAction_Is(action, gFixedActions.beenTakenOver) || FixedAction_Is(action, gFixedActions.eaten) ||
        FixedAction_Is(action, gFixedActions.getIn))
        return true;
    if (const ActionType* t = ActionType_Get(action))
        if (t->flags & 0x8000u)
            return true;
    // A non-zero mask replaces the side comparison altogether, and ignoreSides then has no effect.
    // A character without an entry fails the mask.
    if (sideMask) {
        if (!c->entry || !(c->entry->kindFlags & sideMask))
            return true;
    } else if (!ignoreSides && (c->sideFlags & 0x10001u) == (shooter->sideFlags & 0x10001u)) {
        return true;
    }
    if (SpecialMove_IsUntargetable(c))
        return true;
    // The link is checked from both ends, so one side's pointer is enough to spare the partner.
    if ((shooter->pairingRole == 1 || shooter->pairingRole == 2) &&
        (shooter->pairPartner == c || c->pairPartner == shooter))
        return true;
    return false;
}

} // namespace

// Without a direction the aim is straight along +Z. A direction that is not flattened is copied as
// it is, so the caller must pass unit length: AimCone_Admits does not normalise the aim.
void AimCone_AimDirection(const AimCone& cone, const float* direction, float out[3])
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 1.0f;
    if (!direction)
        return;
    out[0] = direction[0];
    out[1] = direction[1];
    out[2] = direction[2];
    if (!cone.flatten)
        return;
    out[1] = 0.0f;
    // Flattening (3, 4, 0) gives (1, 0, 0). A vertical direction has no length left, so the
    // division is skipped and the aim stays zero.
    const float l = std::sqrt(out[0] * out[0] + out[2] * out[2]);
    if (l > 0.0f) {
        out[0] /= l;
        out[2] /= l;
    }
}

bool AimCone_Admits(const AimCone& cone, const float offset[3], float d2, const float aim[3], bool useAim)
{
    float a[3] = {aim[0], aim[1], aim[2]};
    // Without an aim, the level heading towards the target itself is used, so the angle only
    // limits how far above or below it may be. For a flattened cone the two directions then
    // coincide.
    if (!useAim) {
        // Angles run 65536 to a full turn, and 10430.378 converts from radians: an offset of (1,
        // 0, 0) gives 16384, a quarter turn.
        const int32_t yaw = (offset[0] == 0.0f) ? (offset[2] >= 0.0f ? 0 : 32768)
                                                : static_cast<int32_t>(std::atan2(offset[0], offset[2]) * 10430.378f);
        a[0] = RySinAngle(yaw);
        a[1] = 0.0f;
        a[2] = RyCosAngle(yaw);
    }
    // The close angle applies only with a real aim; otherwise near targets fall under the middle
    // angle.
    const uint16_t angle = (useAim && d2 < cone.nearSquared) ? cone.closeAngle
                           : d2 < cone.farSquared             ? cone.middleAngle
                                                              : cone.farAngle;
    const float d[3] = {offset[0], cone.flatten ? 0.0f : offset[1], offset[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A target on the origin, or straight above it in a flattened cone, has no direction and is
    // refused rather than divided by zero.
    if (length <= 0.0f)
        return false;
    // Cosine falls as the angle grows, so a larger value than the cone's means inside it.
    return (d[0] * a[0] + d[1] * a[1] + d[2] * a[2]) / length > RyCosAngle(angle);
}

CharacterInstance* Character_FindAimTarget(CharacterInstance* shooter, const float* origin, const float* direction,
                                           float boxHalfSize, float maxSquared, uint32_t sideMask,
                                           int32_t useDirection, int32_t visibleOnly, int32_t boltType,
                                           float minSquared, CharacterInstance* only, int32_t ignoreSides,
                                           uint16_t closeAngle)
{
    if (gAimingDisabled || !shooter || !origin)
        return nullptr;
    AimCone cone;
    // The caller's angle goes in first, so whatever BoltType_AimCone writes to the cone takes
    // precedence.
    cone.closeAngle = closeAngle;
    if (boltType >= 0)
        BoltType_AimCone(boltType, &cone);
    float aim[3] = {0.0f, 0.0f, 1.0f};
    if (useDirection)
        AimCone_AimDirection(cone, direction, aim);
    CharacterInstance* best = nullptr;
    CharacterInstance* fallback = nullptr;
    // The limit shrinks to each accepted target's distance. With a maximum of 100, a hit at 25 is
    // replaced by one at 16, while a later one at 25 is passed over; on a tie the earlier in the
    // pool stays.
    float limit = maxSquared;
    // A single given candidate still has to pass every test below.
    const int32_t count = only ? 1 : gCharacterCount;
    for (int32_t i = 0; i < count; ++i) {
        CharacterInstance* c = only ? only : &gCharacterInstances[i];
        if (!c || Skipped(shooter, c, cone, sideMask, visibleOnly, ignoreSides))
            continue;
        // The box bounds x and z only; height counts through the distance alone.
        if (c->centre[0] < origin[0] - boxHalfSize || c->centre[0] > origin[0] + boxHalfSize ||
            c->centre[2] < origin[2] - boxHalfSize || c->centre[2] > origin[2] + boxHalfSize)
            continue;
        float d[3] = {c->centre[0] - origin[0], c->centre[1] - origin[1], c->centre[2] - origin[2]};
        const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // Both ends are exclusive, so a minimum of 0 still drops a target exactly at the origin.
        if (!(limit > d2 && d2 > minSquared))
            continue;
        if (!AimCone_Admits(cone, d, d2, aim, useDirection != 0))
            continue;
        // The partner is remembered without shrinking the limit, so any other admitted character
        // wins, even one further away.
        if (gAimPartnerFallback && shooter->typeBlock.partnerLink == c) {
            fallback = c;
            continue;
        }
        best = c;
        limit = d2;
    }
    return best ? best : fallback;
}

CharacterInstance* Character_FindTarget(CharacterInstance* shooter, const float* origin, const float* direction,
                                        float boxHalfSize, float maxSquared, uint32_t sideMask, int32_t useDirection,
                                        int32_t visibleOnly, int32_t boltType, float minSquared,
                                        CharacterInstance* only, int32_t ignoreSides, uint16_t closeAngle)
{
    return Character_FindAimTarget(shooter, origin, direction, boxHalfSize, maxSquared, sideMask, useDirection,
                                   visibleOnly, boltType, minSquared, only, ignoreSides, closeAngle);
}

CharacterInstance* Character_FindTargetInCone(CharacterInstance* shooter, const float* origin,
                                              const float* direction, float boxHalfSize, float maxSquared,
                                              uint32_t sideMask, int32_t useDirection, int32_t visibleOnly,
                                              int32_t boltType, float minSquared, CharacterInstance* only,
                                              int32_t ignoreSides, uint16_t closeAngle)
{
    return Character_FindAimTarget(shooter, origin, direction, boxHalfSize, maxSquared, sideMask, useDirection,
                                   visibleOnly, boltType, minSquared, only, ignoreSides, closeAngle);
}

void FlickerValues_Update(float step)
{
    for (FlickerPair& p : gFlickerValues) {
        // A new target is drawn only on exact equality, so this relies on Math_Approach landing on
        // the target rather than stopping just short.
        if (p.current == p.target)
            p.target = RyRandFloat();
        p.current = Math_Approach(p.current, p.target, step);
    }
}

void HeldItemCount_Reset()
{
    gHeldItemCountWord = 0;
}

void HeldItemCount_Add()
{
    // The cast keeps 16 bits, so the 256th item wraps the count to 0.
    gHeldItemCountWord = static_cast<uint16_t>(gHeldItemCountWord + 0x100u);
}

uint32_t ItemHook_FlickerColour(int32_t serial)
{
    // Items share the four values by serial: -5 and 5 both use index 1.
    const float d = gFlickerValues[(serial < 0 ? -serial : serial) % 4].current;
    const uint32_t red = static_cast<uint32_t>(static_cast<int32_t>(70.0f * d) % 256);
    const uint32_t green = static_cast<uint32_t>(static_cast<int32_t>(140.0f * d + 115.0f) % 256);
    const uint32_t blue = static_cast<uint32_t>(static_cast<int32_t>(15.0f * d + 240.0f) % 256);
    // Packed as alpha, blue, green, red from the top byte down. A value of 0.5 gives red 35, green
    // 185 and blue 247, or 0xFFF7B923.
    return 0xFF000000u | (blue << 16) | (green << 8) | red;
}

namespace {

// The first character in use and active within the radius of the point, both
// across and up, other than the holder and what it rides.
bool SomeoneWithin(const float* at, float r, const CharacterInstance* holder)
{
    // While the riding bit is set, controller is the mount, which must not set off its own rider's
    // item.
    const CharacterInstance* ridden = holder && (holder->riding & 1) ? holder->typeBlock.controller : nullptr;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        const CharacterInstance& c = gCharacterInstances[i];
        if ((c.stateFlags & (kCharInUse | kCharActive)) != (kCharInUse | kCharActive) || &c == holder || &c == ridden)
            continue;
        const float dx = c.position[0] - at[0], dz = c.position[2] - at[2];
        if (dx * dx + dz * dz < r * r && std::fabs(c.position[1] - at[1]) < r)
            return true;
    }
    return false;
}

// The carried light at the holder's hand: the type's hand is one of the
// holder type's defined locators.
bool LightAtHand(CharacterInstance* holder, const ItemSlot* entry, const ItemType* type, int32_t serial)
{
    // False makes the caller clear the slot's light bit, so each early return here puts the light
    // out.
    if (!holder || !entry || (entry->lightFlags & kSlotLightPaused) || !(entry->lightFlags & 0xFFu) ||
        !holder->animation.instance)
        return false;
    const CharacterParams* params = holder->entry ? holder->entry->params : nullptr;
    const uint16_t hand = type->hold.locatorId;
    // There are eight locator entries, and 255 marks one the type does not define.
    if (!params || hand >= 8 || params->definedLocators[hand] == 255)
        return false;
    const int32_t locator = params->definedLocators[hand];
    const float* at = nullptr;
    if (!Character_GetLocatorPoint(holder, locator, &at) || !at)
        return false;
    // Without cached locators the point is the model's own place.
    if (!(holder->typeBlock.flags3804 & kCharLocatorsCached))
        at = holder->model + 12;
    // Without a light pool nothing is added, yet the result is still true and the slot stays lit.
    if (gCurrentWorld && gCurrentWorld->lightPool)
        DynamicLights_Add(gCurrentWorld->lightPool, at, 2.0f, ItemHook_FlickerColour(serial));
    return true;
}

} // namespace

void ItemHook_CarriedEffects(CharacterInstance* holder, ItemSlot* entry, GizItem* gizmo, const ItemType* type,
                             const float* soundPosition, float time, int32_t serial)
{
    // The item in the slot decides the type, then the gizmo; the caller's type counts only when
    // neither is there.
    if (entry && entry->item)
        type = entry->item->type;
    else if (gizmo)
        type = gizmo->type;
    if (!type)
        return;
    const uint16_t sound = type->sounds[kItemSfxUpdate];
    // Both 0 and kItemNone mean no sound. A type with a hold time stays silent until time is above
    // 0.
    if (soundPosition && sound != 0 && sound != kItemNone && (time > 0.0f || type->holdTime == 0.0f) &&
        (!type->soundWhileHeldOnly || entry || gizmo))
        GameSfx_PlaySoundDefault(sound, soundPosition, 0);
    // A counted item stops here and reaches neither the proximity trigger nor the light.
    if (type->lightFlags & kItemCounted) {
        HeldItemCount_Add();
        return;
    }
    // The trigger does not explode anything itself; it cuts fade[0] to 0.001. The radius is stored
    // in sixteenths, so 32 means 2.0 units.
    if (!(type->lightFlags & kItemLight)) {
        // The proximity trigger arms half a second after the second fade value and fires once.
        if (gizmo && (type->behaviour & kItemBehaviourExplodeProximity) && gizmo->triggerClock - gizmo->fade[1] > 0.5f &&
            SomeoneWithin(gizmo->current, type->explodeProximity / 16.0f, gizmo->owner))
            gizmo->fade[0] = 0.001f;
        return;
    }
    if (gizmo && gizmo->timedLight && gizmo->lightTimer != 0.0f && gizmo->fade[0] > 1.0f && gizmo->fadeTime > 8.0f) {
        // A timed light that has run its course starts over unlit.
        gizmo->fade[1] = gizmo->fade[0] = 1.0f;
        gizmo->lightTimer = 0.0f;
        gizmo->lightFlags &= ~((1u << 2) | (1u << 9));
    }
    // The call comes first because it is what adds the light; the entry test only guards the write
    // below.
    if (!LightAtHand(holder, entry, type, serial) && entry)
        entry->lightFlags &= ~kSlotLightOn;
}

int32_t ItemHook_CheckFlooded(GizItem* item)
{
    // Only an item lying free: carried, flying or plugged ones are their holders' business.
    if (!item || !(item->itemFlags & kGizItemAvailable) || (item->itemFlags & kGizItemCarried) || item->flight ||
        item->plug)
        return 0;
    if (!Builder_IsBuilderLevelRecord(gCurrentWorld) || gBuilderMode == 1)
        return 0;
    const BuilderSurfaceState& flood = gBuilderSurface;
    // An item exactly level with the surface is not flooded yet.
    if (flood.shownKind <= 0 || !(item->current[1] < flood.currentHeight))
        return 0;
    // Only an answer of 1 means the hook has dealt with the item. With an empty slot or any other
    // answer it is sent home below, and the result is 1 either way.
    if (auto destroy = reinterpret_cast<ItemHookDestroyFn>(gItemHookSlots[kItemHookDestroy]); destroy && destroy(item) == 1)
        return 1;
    GizItem::ReturnHome(item);
    return 1;
}

int32_t ItemHook_Destroy(GizItem* item)
{
    if (!item)
        return 0;
    // The fuse bit alone is enough, even for a type without the explode ability.
    const bool explodes = (item->status & kGizItemFused) || (item->type && (item->type->abilities & kItemAbilityExplode));
    if (explodes) {
        CharacterInstance* holder = item->owner;
        if (holder)
            Character_NoteAttackEvent(holder, item->current, 0);
        // The explosion uses the item's current position and owner, so it has to run before
        // ReturnHome.
        if (auto explode = reinterpret_cast<ItemHookExplodeFn>(gItemHookSlots[kItemHookExplode]))
            explode(item, item->type, item->current, holder);
    }
    GizItem::ReturnHome(item);
    return 1;
}

void ItemHook_Explode(GizItem* item, const ItemType* type, const float* position, CharacterInstance* owner)
{
    // The item's own type overrides the one passed in.
    if (item && item->type)
        type = item->type;
    if (!type || !position)
        return;
    // An identity matrix with the position in elements 12 to 14, so effects play unrotated at the
    // spot.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, position[0], position[1], position[2], 1};
    GizItem_PlayTypeEffects(item, type, m);
    if (type->sounds[kItemSfxDestroy] != kItemNone)
        GameSfx_PlaySoundDefault(type->sounds[kItemSfxDestroy], position, 0);
    if (type->behaviour & kItemBehaviourShake)
        GameCam_SetShake(gGameCamDefault, 2.0f, 1.0f, 2.0f, 0);
    // A fused item whose type lacks this ability gets the effects, sound and shake, but no blast.
    if (!(type->abilities & kItemAbilityExplode))
        return;
    uint32_t options = 0x227;
    if (owner && (owner->stateFlags & kCharPlayerControlled) && ThrownDetonator_SuperOn())
        options = 0x1227;
    if (type->behaviour & kItemBehaviourStun)
        options |= kBlastNoHarm;
    Blast* blast = Game_Explosion(position, options, 0.5f);
    if (!blast || !owner)
        return;
    // Only indices 0 and 1 go into the byte; any other owner, such as one with index -1, is
    // credited by pointer instead.
    if (owner->playerIndex == 0 || owner->playerIndex == 1)
        blast->playerIndex = static_cast<uint8_t>(owner->playerIndex);
    else
        blast->source = owner;
}
